// Build-time tool: writes the desktop entry, the AppStream file and the hicolor
// logos, so the repository holds templates and code but no pictures.
#include "app/settings.h"
#include "branding/icons.h"
#include "integration/desktop_files.h"
#include "viewer/image_list.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

namespace {

// Replaces any existing content. True needs the open, a full-length write and the flush to
// succeed; without the flush, a full disk might only show when the destructor closes the file,
// where the error is lost.
bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
           f.flush();
}

// Gives an empty string both for a file that cannot be opened and for an empty one; main stops on
// either.
QString read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Returns the exit status, so main can report and leave in one statement.
int fail(const QString& what) {
    std::fprintf(stderr, "glimra-desktop-files: %s\n", qPrintable(what));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Painting needs a GUI application, a build machine need not have a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so the variable must be set before it runs.
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    if (args.size() != 3)
        return fail(QStringLiteral("usage: glimra-desktop-files TEMPLATE_DIR OUT_DIR SITE"));
    const QDir templates(args[0]), out(args[1]);
    const QString site = args[2];
    const QString name = QString::fromLatin1(glimra::DESKTOP_FILE_NAME);

    QStringList extensions(glimra::SUPPORTED().cbegin(), glimra::SUPPORTED().cend());
    const QStringList types = glimra::mime_types_of_extensions(extensions);
    const QMap<QString, QString> values = {
        {QStringLiteral("SITE"), site},
        {QStringLiteral("APPSTREAM_ID"), glimra::appstream_id(site)}};
    for (const QString& file :
         {name + QStringLiteral(".desktop"), name + QStringLiteral(".metainfo.xml")}) {
        // Each template is named after its output plus ".in".
        const QString text = read_file(templates.filePath(file + QStringLiteral(".in")));
        if (text.isEmpty())
            return fail(QStringLiteral("cannot read the template of ") + file);
        // mkpath(".") creates OUT_DIR itself, parents included, and also succeeds if it exists.
        if (!out.mkpath(QStringLiteral(".")) ||
            !write_file(out.filePath(file),
                        glimra::fill_desktop_template(text, types, values).toUtf8()))
            return fail(QStringLiteral("cannot write ") + out.filePath(file));
    }
    for (int size : glimra::DESKTOP_ICON_SIZES) {
        // arg() replaces both %1 marks: 48 would give icons/hicolor/48x48/apps.
        const QString dir = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        const QString path = out.filePath(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        // save() creates no directories, so mkpath comes first. A failure ends the run but leaves
        // earlier outputs in place.
        if (!out.mkpath(dir) || !glimra::make_logo(size).save(path, "PNG"))
            return fail(QStringLiteral("cannot write ") + path);
    }
    return 0;
}
