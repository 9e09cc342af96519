/*
 * Builds the texts that desktop integration files need: a MIME type list, a reverse-DNS id and a
 * filled-in template.
 */
#include "integration/desktop_files.h"

#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>

namespace glimra {

QStringList mime_types_of_extensions(const QStringList& extensions) {
    const QMimeDatabase db;
    QStringList types;
    // The database matches whole file names, so ".png" is looked up as "x.png".
    for (const QString& ext : extensions)
        for (const QMimeType& t : db.mimeTypesForFileName(QStringLiteral("x") + ext))
            types << t.name();
    // unique() drops only neighbouring duplicates, so the sort must come first.
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
}

QString appstream_id(const QString& site) {
    // Without a scheme QUrl finds no host, and the id is then just "tavrik_glimra".
    QStringList parts = QUrl(site).host().toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    std::reverse(parts.begin(), parts.end());
    parts << QStringLiteral("tavrik_glimra");
    return parts.join(QLatin1Char('.')).replace(QLatin1Char('-'), QLatin1Char('_'));
}

QString fill_desktop_template(const QString& text, const QStringList& mime_types,
                              const QMap<QString, QString>& values) {
    QString desktop_list;
    QStringList xml_lines;
    for (const QString& t : mime_types) {
        desktop_list += t + QLatin1Char(';');
        xml_lines << QStringLiteral("<mediatype>%1</mediatype>").arg(t.toHtmlEscaped());
    }
    QString out = text;
    out.replace(QStringLiteral("@MIME_TYPES_XML@"), xml_lines.join(QStringLiteral("\n    ")));
    out.replace(QStringLiteral("@MIME_TYPES@"), desktop_list);
    // Keys come without their @ signs; a placeholder that has no key here stays in the text.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.replace(QLatin1Char('@') + it.key() + QLatin1Char('@'), it.value().toHtmlEscaped());
    return out;
}

} // namespace glimra
