#include "test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace glimra::test {

void isolate_environment() {
    static QTemporaryDir home;
    const QString root = home.path();
    QDir(root).mkpath(QStringLiteral("config"));
    QDir(root).mkpath(QStringLiteral("Pictures"));
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_PICTURES_DIR", (root + QStringLiteral("/Pictures")).toLocal8Bit());
    // The instance socket lives here: a test's program never reaches another one's.
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
}

QString write_image(const QString& dir, const QString& name, QSize size, QColor color,
                    const char* format) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    const QString path = QDir(dir).absoluteFilePath(name);
    if (!img.save(path, format))
        qFatal("could not write fixture %s", qPrintable(path));
    return QDir::toNativeSeparators(path);
}

QString write_bytes(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir).absoluteFilePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("could not write fixture %s", qPrintable(path));
    return QDir::toNativeSeparators(path);
}

ModalAnswerer::ModalAnswerer(QMessageBox::StandardButton button, const QString& file)
    : _button(button)
    , _file(file) {
    // Polled, because each modal box runs its own event loop that a one-shot
    // answer queued before it may miss.
    _timer.setInterval(0);
    connect(&_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    _timer.start();
}

void ModalAnswerer::poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        Box seen{box->windowTitle(),       box->text(), box->icon(), box->textFormat(),
                 box->iconPixmap().size(), {}};
        for (QAbstractButton* b : box->buttons())
            seen.buttons << box->standardButton(b);
        boxes << seen;
        if (QAbstractButton* b = box->button(_button))
            b->click();
        else
            box->reject();
    } else if (auto* dlg = qobject_cast<QFileDialog*>(w); dlg && dlg->isVisible()) {
        dialogs << Dialog{
            dlg->windowTitle(), QDir::toNativeSeparators(dlg->directory().absolutePath()),
            QDir::toNativeSeparators(dlg->selectedFiles().value(0)), dlg->nameFilters()};
        if (_file.isEmpty()) {
            dlg->reject();
        } else {
            dlg->selectFile(_file);
            // QFileDialog::accept, reached through QDialog's public slot.
            static_cast<QDialog*>(dlg)->accept();
        }
    }
}

QStringList ModalAnswerer::box_titles() const {
    QStringList out;
    for (const Box& b : boxes)
        out << b.title;
    return out;
}

QStringList ModalAnswerer::box_texts() const {
    QStringList out;
    for (const Box& b : boxes)
        out << b.text;
    return out;
}

QStringList ModalAnswerer::dialog_titles() const {
    QStringList out;
    for (const Dialog& d : dialogs)
        out << d.title;
    return out;
}

QStringList ModalAnswerer::dialog_starts() const {
    QStringList out;
    for (const Dialog& d : dialogs)
        out << d.start;
    return out;
}

bool running_as_root() {
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

#ifdef Q_OS_UNIX
FileSizeLimit::FileSizeLimit(qint64 bytes) {
    rlimit lim{};
    if (::getrlimit(RLIMIT_FSIZE, &lim) != 0)
        return;
    _old_cur = qint64(lim.rlim_cur);
    // Without this the kernel's SIGXFSZ would end the test instead of failing the write.
    _old_handler = std::signal(SIGXFSZ, SIG_IGN);
    lim.rlim_cur = rlim_t(bytes);
    _active = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    rlimit lim{};
    if (_active && ::getrlimit(RLIMIT_FSIZE, &lim) == 0) {
        lim.rlim_cur = rlim_t(_old_cur);
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    std::signal(SIGXFSZ, _old_handler);
}
#endif

} // namespace glimra::test
