#include "app/main_window.h"

#include "app/settings.h"
#include "branding/icons.h"

#include <QMessageBox>

namespace glimra {

QString about_text() {
    return QStringLiteral(
               "<b style='font-size:15pt'>%1</b> &nbsp;v%2<br>Tavrik Snapra 패밀리 이미지 뷰어")
        .arg(QString::fromLatin1(APP_NAME), QString::fromLatin1(APP_VERSION));
}

void MainWindow::show_about() {
    QMessageBox box(this);
    box.setWindowTitle(QString::fromLatin1(APP_NAME) + QStringLiteral(" 정보"));
    box.setIconPixmap(make_logo(80));
    box.setTextFormat(Qt::RichText);
    box.setText(about_text());
    box.exec();
}

} // namespace glimra
