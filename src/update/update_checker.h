#pragma once

#include "app/settings.h"
#include "update/version_fetch.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QTimer;

namespace glimra {

namespace test {
struct TestAccess;
}

// "Tavrik Glimra/1.0.0 (Windows)", naming the platform the program runs on.
QString user_agent();

// A version as its numbers; text that does not read as one gives {0}.
QList<qint64> parse_version(const QVariant& text);

// Whether `remote` is a strictly higher version than `local`.
bool is_newer(const QVariant& remote,
              const QVariant& local = QVariant(QString::fromLatin1(APP_VERSION)));

// Fetches the version document, hourly when due and on request, and reports
// what it found; it shows nothing itself.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit UpdateChecker(QObject* parent, const QString& url = {});

    // The hourly timer and one look shortly after start-up.
    void start();
    // A manual check reports every outcome; an automatic one only an announcement.
    void check(bool manual = true);

signals:
    void available(const QVariantMap& info, bool manual);
    void checked(const QString& message);

private:
    friend struct test::TestAccess;

    void _maybe_check();
    void _on_reply(const VersionReply& reply, bool manual);

    QString url;
    // The QNetworkAccessManager, made on the first check.
    QObject* network = nullptr;
    QTimer* timer = nullptr;
    int _transfer_timeout_ms = 10000;
    // Seconds since 1970-01-01 UTC; the wall clock unless a test sets another.
    std::function<double()> _now;
};

} // namespace glimra
