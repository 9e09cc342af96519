/*
 * Lets through column 0 of the source model, whatever the parent row.
 */
#include "browser/name_column_model.h"

namespace glimra {

NameColumnModel::NameColumnModel(QObject* parent) : QSortFilterProxyModel(parent) {}

bool NameColumnModel::filterAcceptsColumn(int source_column, const QModelIndex&) const {
    return source_column == 0;
}

} // namespace glimra
