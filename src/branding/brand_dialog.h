#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace glimra {

namespace test {
struct TestAccess;
}

// A button label and what its click does; the handler decides whether the
// dialog closes.
using BrandButton = QPair<QString, std::function<void()>>;

// The branded message dialog: logo, heading and grey sub line, an optional
// rich-text body, and a button row whose last right-hand button is the default.
class BrandDialog : public QDialog {
    Q_OBJECT
public:
    BrandDialog(const QString& window_title, const QString& title, const QString& sub,
                const QString& body, const QList<BrandButton>& left,
                const QList<BrandButton>& right, QWidget* parent = nullptr);

private:
    friend struct test::TestAccess;

    // The dialog's own style sheet, separate from the main window's.
    static const QString STYLE;
};

} // namespace glimra
