/*
 * Decides when to ask for the version document, judges the reply and announces the result through
 * signals. start() arms a repeating timer and one early shot, both leading to _maybe_check(),
 * which applies the user's setting and the time since the last check. check() gets the transfer
 * functions from network_functions(), and its outcomes, a module that did not load included, come
 * back through _on_reply(). The manual flag travels with the request to the end, where it decides
 * whether a failure or the lack of a newer version is reported.
 */
#include "update/update_checker.h"

#include "update/network_module.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTimer>

#include <optional>

namespace glimra {

namespace {

// Too large for 64 bits counts as unreadable, like letters.
std::optional<qint64> parse_piece(QStringView piece) {
    piece = piece.trimmed();
    qsizetype i = 0;
    if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-'))
        ++i;
    // An empty piece or a lone sign is no number, so "1..2" is unreadable as a whole.
    if (i == piece.size())
        return std::nullopt;
    // With only ASCII digits left after the sign, the conversion below can fail only by overflow.
    for (qsizetype j = i; j < piece.size(); ++j)
        if (piece[j] < u'0' || piece[j] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 n = piece.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString version_text(const QVariant& v) {
    return v.toString();
}

// The document as an object, or nothing when it is not UTF-8 JSON with a "version".
std::optional<QVariantMap> read_document(const QByteArray& body) {
    // Qt's JSON reader would skip a byte-order mark; the site never sends one.
    if (body.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    // Decoded only for the error flag; the text is thrown away. Stateless makes a character cut
    // off at the end of the body an error instead of input still waiting for its rest.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(body));
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject obj = doc.object();
    if (!obj.contains(QLatin1String("version")))
        return std::nullopt;
    return obj.toVariantMap();
}

} // namespace

QString user_agent() {
#ifdef Q_OS_WIN
    const char* platform = "Windows";
#else
    const char* platform = "Linux";
#endif
    return QStringLiteral("%1/%2 (%3)")
        .arg(QString::fromLatin1(APP_NAME), QString::fromLatin1(APP_VERSION),
             QString::fromLatin1(platform));
}

QList<qint64> parse_version(const QVariant& text) {
    QString s = version_text(text).trimmed();
    // Drops each leading v, so "v1.10.0" reads as {1, 10, 0} and ranks above "1.9.3", which a
    // comparison as text would not give.
    while (s.startsWith(u'v'))
        s.remove(0, 1);
    QList<qint64> out;
    for (QStringView piece : QStringView(s).split(u'.')) {
        const std::optional<qint64> n = parse_piece(piece);
        // One bad piece discards the numbers already read: "2.0-beta" becomes {0}, not {2}, and so
        // never ranks above a version such as 1.0.
        if (!n)
            return {0};
        out << *n;
    }
    return out;
}

bool is_newer(const QVariant& remote, const QVariant& local) {
    // QList compares element by element, a proper prefix being the lower.
    return parse_version(remote) > parse_version(local);
}

UpdateChecker::UpdateChecker(QObject* parent, const QString& address)
    : QObject(parent)
    , url(address.isEmpty() ? QString::fromLatin1(UPDATE_URL) : address)
    , timer(new QTimer(this))
    , _now([] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }) {
    timer->setInterval(UPDATE_TIMER_MS);
    connect(timer, &QTimer::timeout, this, &UpdateChecker::_maybe_check);
}

void UpdateChecker::start() {
    timer->start();
    QTimer::singleShot(FIRST_CHECK_MS, this, &UpdateChecker::_maybe_check);
}

void UpdateChecker::_maybe_check() {
    if (!setting_bool(Setting::UpdateNotify))
        return;
    // The stored time moves only when _on_reply() has read a document, so after a failed check the
    // next timer tick tries again.
    if (_now() - setting_double(Setting::LastUpdateCheck) >= CHECK_EVERY_S)
        check(false);
}

void UpdateChecker::check(bool manual) {
    const NetworkFunctions* functions = network_functions();
    if (!functions) {
        // Like any other failed fetch: from the event loop, and only a manual check says so.
        const QString error = network_module_error();
        QTimer::singleShot(0, this, [this, manual, error] {
            VersionReply failed;
            failed.failed = true;
            failed.error = error;
            _on_reply(failed, manual);
        });
        return;
    }
    // Made once and reused by later checks; as a child of the checker it goes when the checker
    // does.
    if (!network)
        network = functions->make_access_manager(this);
    functions->fetch_version_document(
        network, url, user_agent(), _transfer_timeout_ms, this,
        [this, manual](const VersionReply& reply) { _on_reply(reply, manual); });
}

void UpdateChecker::_on_reply(const VersionReply& reply, bool manual) {
    const QString unreadable = QStringLiteral("업데이트 정보를 읽지 못했어요.");
    if (reply.failed) {
        if (manual)
            emit checked(
                QStringLiteral("업데이트 정보를 가져오지 못했어요.\n(%1)").arg(reply.error));
        return;
    }
    // The fetch hands over up to one byte more than the bound, so the size test catches a body
    // that is too long even when too_large was not set.
    const std::optional<QVariantMap> info =
        reply.too_large || reply.body.size() > VERSION_DOC_MAX_BYTES ? std::nullopt
                                                                     : read_document(reply.body);
    if (!info) {
        if (manual)
            emit checked(unreadable);
        return;
    }
    // Written before the versions are compared, so a readable document counts as a check even when
    // it brings nothing new. The failures above return first and leave the old time.
    write_setting(Setting::LastUpdateCheck, _now());
    const QVariant version = info->value(QStringLiteral("version"));
    // A skipped version stays quiet only in automatic checks, and only while its text is exactly
    // the stored one: skipping "1.2.0" does not silence "1.2.1".
    if (is_newer(version) &&
        (manual || version_text(version) != setting_text(Setting::SkipVersion))) {
        emit available(*info, manual);
        return;
    }
    if (manual)
        emit checked(QStringLiteral("지금 쓰는 %1이 최신 버전이에요.")
                         .arg(QString::fromLatin1(APP_VERSION)));
}

} // namespace glimra
