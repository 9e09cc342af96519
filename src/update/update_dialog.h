#pragma once

#include "branding/brand_dialog.h"

#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace glimra {

// The change notes of a version document, one entry per line: the "ko" entry
// of an object, a list, or a single string.
QStringList update_notes(const QVariantMap& info);

// "지금 쓰는 버전: {current}", with " · 출시일 {date}" when the document has a date.
QString update_sub_line(const QVariantMap& info);

// The address the download button opens: the document's "page" only when it is
// an absolute http or https address, since any other scheme could start a
// program on this machine; DOWNLOAD_PAGE otherwise.
QUrl download_page(const QVariantMap& info);

// "새 버전 {version}이 나왔어요. 눌러서 확인하세요.", the tray balloon.
QString update_balloon_text(const QVariantMap& info);

// The notice of a newer version: skip it, later, or open the download page.
class UpdateDialog : public BrandDialog {
    Q_OBJECT
public:
    explicit UpdateDialog(const QVariantMap& info, QWidget* parent = nullptr);

private:
    friend struct test::TestAccess;

    void _skip();

    QVariant version;
};

} // namespace glimra
