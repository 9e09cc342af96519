#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

namespace glimra {

// A version document larger than this is refused unread: the site's real one
// is a few hundred bytes.
inline constexpr qint64 VERSION_DOC_MAX_BYTES = 1024 * 1024;

// What fetching the version document came to.
struct VersionReply {
    // The transfer failed; `error` says why in Qt's words.
    bool failed = false;
    QString error;
    // The body went past VERSION_DOC_MAX_BYTES and was dropped unread.
    bool too_large = false;
    // At most VERSION_DOC_MAX_BYTES + 1 bytes, so the caller sees one past the bound.
    QByteArray body;
};

// The QNetworkAccessManager the fetches go through, a child of `parent`.
QObject* make_access_manager(QObject* parent);

// Fetches `url` through `manager` over the network only, never from a cache,
// sending `user_agent` and giving up after `timeout_ms` without data; `done`
// is called once, unless `context` is gone by then.
void fetch_version_document(QObject* manager, const QString& url, const QString& user_agent,
                            int timeout_ms, QObject* context,
                            const std::function<void(const VersionReply&)>& done);

} // namespace glimra
