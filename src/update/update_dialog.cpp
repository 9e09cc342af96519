/*
 * Turns the fields of a version document into the words and the link of the update notice. The
 * free functions read the document's map and fall back to a default or to nothing when a field is
 * missing or of the wrong type. The UpdateDialog constructor hands their results to BrandDialog
 * along with the button actions, while update_balloon_text() words the tray balloon.
 */
#include "update/update_dialog.h"

#include "app/settings.h"

#include <QDesktopServices>

namespace glimra {

namespace {

QString version_of(const QVariantMap& info) {
    return info.value(QStringLiteral("version")).toString();
}

// A string gives one line. From a list only the strings are kept, so ["a", 3, "b"] gives a and b;
// other types, a missing value included, give no lines.
QStringList lines_of(const QVariant& v) {
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    QStringList out;
    if (v.typeId() == QMetaType::QVariantList)
        for (const QVariant& entry : v.toList())
            if (entry.typeId() == QMetaType::QString)
                out << entry.toString();
    return out;
}

} // namespace

QStringList update_notes(const QVariantMap& info) {
    const QVariant notes = info.value(QStringLiteral("notes"));
    // An object without a "ko" entry gives no notes; its other entries are not tried.
    if (notes.typeId() == QMetaType::QVariantMap)
        return lines_of(notes.toMap().value(QStringLiteral("ko")));
    return lines_of(notes);
}

QString update_sub_line(const QVariantMap& info) {
    QString sub = QStringLiteral("지금 쓰는 버전: %1").arg(QString::fromLatin1(APP_VERSION));
    const QString date = info.value(QStringLiteral("date")).toString();
    if (!date.isEmpty())
        sub += QStringLiteral(" · 출시일 %1").arg(date);
    return sub;
}

QUrl download_page(const QVariantMap& info) {
    const QVariant page = info.value(QStringLiteral("page"));
    if (page.typeId() == QMetaType::QString) {
        const QUrl url(page.toString(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
            !url.host().isEmpty())
            return url;
    }
    return QUrl(QString::fromLatin1(DOWNLOAD_PAGE));
}

QString update_balloon_text(const QVariantMap& info) {
    return QStringLiteral("새 버전 %1이 나왔어요. 눌러서 확인하세요.").arg(version_of(info));
}

namespace {

QString body_of(const QStringList& lines) {
    QString body;
    // The notes are the site's own markup and render as such.
    for (const QString& line : lines)
        body += QStringLiteral("• %1<br>").arg(line);
    return body;
}

} // namespace

UpdateDialog::UpdateDialog(const QVariantMap& info, QWidget* parent)
    : BrandDialog(QString::fromLatin1(APP_NAME) + QStringLiteral(" 업데이트"),
                  QStringLiteral("새 버전 %1이 나왔어요").arg(version_of(info)),
                  update_sub_line(info), body_of(update_notes(info)),
                  {{QStringLiteral("이 버전 건너뛰기"), [this] { _skip(); }}},
                  {{QStringLiteral("나중에"), [this] { reject(); }},
                   {QStringLiteral("다운로드 페이지 열기"),
                    [this, page = download_page(info)] {
                        QDesktopServices::openUrl(page);
                        accept();
                    }}},
                  parent)
    , version(info.value(QStringLiteral("version"))) {}

// Stores the same toString() form that UpdateChecker::_on_reply() compares with, so the two texts
// match at the next automatic check.
void UpdateDialog::_skip() {
    write_setting(Setting::SkipVersion, version.toString());
    reject();
}

} // namespace glimra
