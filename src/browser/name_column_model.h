#pragma once

#include <QSortFilterProxyModel>

namespace glimra {

// The name column of a model alone, rows in the model's own order. The folder
// tree shows no other column, and a view with hidden columns still offers them
// to screen readers, which then read sizes, types and dates between the names.
class NameColumnModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit NameColumnModel(QObject* parent = nullptr);

protected:
    bool filterAcceptsColumn(int source_column, const QModelIndex& source_parent) const override;
};

} // namespace glimra
