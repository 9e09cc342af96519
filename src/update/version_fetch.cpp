// The only part of the program that speaks HTTP. On Linux it is built into the
// network module, so Qt Network and the Kerberos and proxy libraries under it
// are loaded on the first update check rather than before main on every start.
#include "update/version_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace glimra {

QObject* make_access_manager(QObject* parent) {
    return new QNetworkAccessManager(parent);
}

void fetch_version_document(QObject* manager, const QString& url, const QString& user_agent,
                            int timeout_ms, QObject* context,
                            const std::function<void(const VersionReply&)>& done) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, user_agent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(timeout_ms);
    QNetworkReply* reply = static_cast<QNetworkAccessManager*>(manager)->get(request);
    // A hostile or broken server must not make the program hold an endless body.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply](qint64 received, qint64 total) {
                         if (received > VERSION_DOC_MAX_BYTES || total > VERSION_DOC_MAX_BYTES) {
                             reply->setProperty("glimra_too_large", true);
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done] {
        reply->deleteLater();
        VersionReply outcome;
        outcome.too_large = reply->property("glimra_too_large").toBool();
        outcome.failed = !outcome.too_large && reply->error() != QNetworkReply::NoError;
        if (outcome.failed)
            outcome.error = reply->errorString();
        else if (!outcome.too_large)
            outcome.body = reply->read(VERSION_DOC_MAX_BYTES + 1);
        done(outcome);
    });
}

} // namespace glimra
