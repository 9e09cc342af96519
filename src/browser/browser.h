#pragma once

#include <QString>
#include <QWidget>

namespace glimra {

// The page of list mode: folder tree, card grid and preview.
class Browser : public QWidget {
    Q_OBJECT
public:
    explicit Browser(QWidget* parent = nullptr);

    void navigate(const QString& folder, const QString& select = QString(), bool record = true);
    // Publishes the three status texts through statusChanged.
    void emit_status();
    // Gives the keyboard focus to the card grid.
    void focus_grid();

Q_SIGNALS:
    void imageActivated(const QString& path);
    void statusChanged(const QString& dims, const QString& sel, const QString& total);
};

} // namespace glimra
