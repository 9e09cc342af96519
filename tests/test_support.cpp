/*
 * Gives the tests a private environment, writes image fixtures to disk and stands in for the user
 * and the desktop. Fixture writers return the path with native separators and mostly end the
 * program when a file cannot be written, since a test without its fixture proves nothing. Modal
 * dialogs are answered from a timer, which notes what each one showed before closing it. The
 * guards for permissions and file size change the state of the running thread or process when
 * constructed and put it back when destroyed, so they have to be scoped around the code under
 * test.
 */
#include "test_support.h"

#include "branding/brand_dialog.h"
#include "editing/metadata_module.h"
#include "update/network_module.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QColorSpace>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTextDocument>

#include <exiv2/exiv2.hpp>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#endif
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace glimra::test {

// Has to run before anything reads these variables. Both folders are static so that they last
// until the program ends and are removed then.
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
#ifdef GLIMRA_METADATA_MODULE
    use_metadata_module(QStringLiteral(GLIMRA_METADATA_MODULE));
#endif
#ifdef GLIMRA_NETWORK_MODULE
    use_network_module(QStringLiteral(GLIMRA_NETWORK_MODULE));
#endif
}

// With a null format, QImage picks one from the file name's extension.
QString write_image(const QString& dir, const QString& name, QSize size, QColor color,
                    const char* format) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    const QString path = QDir(dir).absoluteFilePath(name);
    if (!img.save(path, format))
        qFatal("could not write fixture %s", qPrintable(path));
    return QDir::toNativeSeparators(path);
}

// Expects a JPEG that starts with its two-byte start marker, and a value that fits in one byte.
// The pixels are not touched.
QByteArray with_exif_orientation(const QByteArray& jpeg, int value) {
    // Little-endian TIFF: header, IFD0 at 8 with the one Orientation SHORT, no next IFD.
    const QByteArray tiff("II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    // The value's low byte follows the 18 fixed bytes. The seven zeros fill the other three bytes
    // of the value field and the four of the next-IFD offset, for a TIFF part of 26 bytes.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff + char(value) + QByteArray(7, '\0');
    // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, written
    // high byte first as 0x00 0x22.
    const int length = int(payload.size()) + 2;
    QByteArray app1("\xff\xe1", 2);
    app1.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    // The new segment goes directly behind the start marker and before all the others.
    return jpeg.left(2) + app1 + jpeg.mid(2);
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

// Handles at most one dialog per tick. The timer also fires inside a dialog's own event loop, so a
// dialog opened by answering another is caught on a later tick.
void ModalAnswerer::poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        // Copied before the answer, because a click may close and destroy the box.
        Box seen{box->windowTitle(),
                 box->text(),
                 box->icon(),
                 box->textFormat(),
                 box->iconPixmap().size(),
                 {},
                 _window && _window->isVisible() && !_window->isMinimized()};
        for (QAbstractButton* b : box->buttons())
            seen.buttons << box->standardButton(b);
        seen.parent = box->parentWidget();
        boxes << seen;
        // A box that lacks the wanted button is rejected, so that the test does not hang in its
        // event loop.
        if (QAbstractButton* b = box->button(_button))
            b->click();
        else
            box->reject();
    } else if (auto* dlg = qobject_cast<QFileDialog*>(w); dlg && dlg->isVisible()) {
        dialogs << Dialog{
            dlg->windowTitle(), QDir::toNativeSeparators(dlg->directory().absolutePath()),
            QDir::toNativeSeparators(dlg->selectedFiles().value(0)), dlg->nameFilters()};
        // Without a file the dialog is cancelled, as a user would do it.
        if (_file.isEmpty()) {
            dlg->reject();
        } else {
            dlg->selectFile(_file);
            // QFileDialog::accept, reached through QDialog's public slot.
            static_cast<QDialog*>(dlg)->accept();
        }
    } else if (auto* other = qobject_cast<BrandDialog*>(w); other && other->isVisible()) {
        // Relies on the dialog having a label with the object name "title". These dialogs are
        // always rejected, whatever button was asked for.
        other_titles << other->findChild<QLabel*>(QStringLiteral("title"))->text();
        other_parents << other->parentWidget();
        other->reject();
    } else if (auto* input = qobject_cast<QInputDialog*>(w); input && input->isVisible()) {
        inputs << Input{input->windowTitle(), input->labelText(), input->textValue()};
        // Null and empty differ here: a null string cancels the dialog, an empty one is entered
        // and accepted.
        if (_input.isNull()) {
            input->reject();
        } else {
            input->setTextValue(_input);
            input->accept();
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

// One entry for each message box, in the order they appeared: whether the watched window was
// visible and not minimized at that time.
QList<bool> ModalAnswerer::windows_in_view() const {
    QList<bool> out;
    for (const Box& b : boxes)
        out << b.window_in_view;
    return out;
}

// Under RichText, "<b>a</b> &amp; b" comes back as "a & b"; under PlainText it stays as written.
// AutoText goes by Qt's own guess, the one its labels use.
QString text_as_shown(const QString& text, Qt::TextFormat format) {
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

bool running_as_root() {
#ifdef Q_OS_UNIX
    // The effective id, not the real one: it changes with seteuid().
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// The file stores 40 by 30 pixels, but orientation 6 asks for a quarter turn clockwise, so it is
// shown as 30 by 40.
QString write_camera_jpeg(const QString& dir, const QString& name) {
    QImage sideways(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < sideways.height(); ++y)
        for (int x = 0; x < sideways.width(); ++x)
            sideways.setPixel(x, y, qRgb(x * 6, y * 8, 90));
    // Tags the image with the profile and leaves the pixel values as they are.
    sideways.setColorSpace(QColorSpace::AdobeRgb);
    const QString path = QDir(dir).absoluteFilePath(name);
    if (!sideways.save(path, "jpeg"))
        qFatal("could not write fixture %s", qPrintable(path));

    QByteArray thumb;
    {
        QBuffer buffer(&thumb);
        buffer.open(QIODevice::WriteOnly);
        // 8 by 6 keeps the 4:3 shape of the stored picture, so the thumbnail lies sideways as
        // well.
        sideways.scaled(8, 6).save(&buffer, "jpeg");
    }
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "Tavrik";
    // The C++ type decides the type of the stored tag, and Orientation has to be a 16-bit SHORT.
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:04 10:20:30";
    exif["Exif.Photo.PixelXDimension"] = uint32_t(40);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(30);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    Exiv2::URationalValue latitude;
    latitude.read("37/1 33/1 59/1");
    exif["Exif.GPSInfo.GPSLatitude"] = latitude;
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()),
                                            thumb.size());
    image->iptcData()["Iptc.Application2.City"] = "Seoul";
    image->xmpData()["Xmp.dc.creator"] = "Tavrik";
    // Repeats the Exif orientation, so code that turns the picture has two places to keep in step.
    image->xmpData()["Xmp.tiff.Orientation"] = "6";
    // Until this call the changes exist only in memory.
    image->writeMetadata();
    return QDir::toNativeSeparators(path);
}

// The last argument is the output name; the others resolve against dir as working folder. An empty
// result covers a missing program, a timeout and a failed conversion alike.
QString convert_with_imagemagick(const QString& dir, QStringList args) {
    const QString out = QDir(dir).absoluteFilePath(args.takeLast());
    QProcess convert;
    convert.setWorkingDirectory(dir);
    convert.start(QStringLiteral("convert"), args << out);
    if (!convert.waitForFinished(30000) || convert.exitStatus() != QProcess::NormalExit ||
        convert.exitCode() != 0 || !QFile::exists(out))
        return {};
    return QDir::toNativeSeparators(out);
}

#ifdef Q_OS_LINUX
namespace {

// The two capabilities that let root read and write files regardless of their permission bits.
constexpr quint32 OVERRIDE_BITS = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The low word of this thread's effective capabilities; the others stay as they are.
bool effective_caps(quint32* out, const quint32* in) {
    // Version 3 of the interface splits the sets over two structs, so the array needs both
    // elements. Pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    if (out)
        *out = data[0].effective;
    if (!in)
        return true;
    // Only the effective set is changed. The permitted set goes back as it was read, which is what
    // allows the destructor to raise the bits again.
    data[0].effective = *in;
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace
#endif

// An ordinary user is bound by permission bits anyway, so there is nothing to drop.
PermissionBitsApply::PermissionBitsApply() {
    if (!running_as_root())
        return;
#ifdef Q_OS_LINUX
    _active = effective_caps(&_old_effective, nullptr);
    const quint32 reduced = _old_effective & ~OVERRIDE_BITS;
    // Skipped if the capabilities could not be read, as the mask would then rest on a value that
    // was never filled in.
    _active = _active && effective_caps(nullptr, &reduced);
    _dropped = _active;
#else
    _active = false;
#endif
}

PermissionBitsApply::~PermissionBitsApply() {
#ifdef Q_OS_LINUX
    if (_dropped)
        effective_caps(nullptr, &_old_effective);
#endif
}

namespace {

const QString FILE_MANAGER = QStringLiteral("org.freedesktop.FileManager1");

} // namespace

FileManagerStandIn::FileManagerStandIn() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name is claimed, so whoever finds the service also finds
    // the object. Stays false without a session bus or when another program holds the name.
    _registered = bus.isConnected() &&
                  bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                     QDBusConnection::ExportAllSlots) &&
                  bus.registerService(FILE_MANAGER);
}

FileManagerStandIn::~FileManagerStandIn() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Undone in reverse, the name first, so that no caller reaches a service without its object.
    bus.unregisterService(FILE_MANAGER);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

// Called over D-Bus through ExportAllSlots, so its name and parameters are part of the interface.
// It only records the URIs and opens nothing.
void FileManagerStandIn::ShowItems(const QStringList& uris, const QString& startup_id) {
    Q_UNUSED(startup_id);
    shown << uris;
}

#ifdef Q_OS_UNIX
// Applies to the whole process: once the limit is in force, a write beyond that size in any file
// fails with EFBIG.
FileSizeLimit::FileSizeLimit(qint64 bytes) {
    rlimit lim{};
    if (::getrlimit(RLIMIT_FSIZE, &lim) != 0)
        return;
    _old_cur = qint64(lim.rlim_cur);
    // Without this the kernel's SIGXFSZ would end the test instead of failing the write.
    _old_handler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so even an unprivileged process can
    // raise the soft one again.
    lim.rlim_cur = rlim_t(bytes);
    _active = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    rlimit lim{};
    if (_active && ::getrlimit(RLIMIT_FSIZE, &lim) == 0) {
        lim.rlim_cur = rlim_t(_old_cur);
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    // Comes after the limit is lifted, so no write can meet the old handler while the limit still
    // holds.
    std::signal(SIGXFSZ, _old_handler);
}
#endif

} // namespace glimra::test
