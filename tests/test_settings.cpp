/*
 * Checks the settings store through its typed read, write and remove helpers and, beside them,
 * through raw QSettings keys, so a helper and its key name cannot drift apart unnoticed. The store
 * is emptied before each test, which makes the tests independent of their order and lets the first
 * one see pure defaults. The last test compares the release constants and does not read the store.
 */
#include "test_support.h"

#include "app/settings.h"
#include "app/version.h"

using namespace glimra;

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { app_settings()->clear(); }
    void defaults_of_an_empty_store();
    void writes_are_seen_by_later_objects();
    void skip_version_is_exact_text();
    void unreadable_number_reads_as_zero();
    void release_constants();
};

void TestSettings::defaults_of_an_empty_store() {
    // Two of the switches default to on, so an absent key must not simply read as false.
    QCOMPARE(setting_bool(Setting::UpdateNotify), true);
    QCOMPARE(setting_double(Setting::LastUpdateCheck), 0.0);
    QCOMPARE(setting_text(Setting::SkipVersion), QString());
    QCOMPARE(setting_bool(Setting::CloseToTray), true);
    QCOMPARE(setting_bool(Setting::DefaultPromptNever), false);
    QCOMPARE(setting_bool(Setting::DefaultPromptSkipOnce), false);
    QCOMPARE(app_settings()->organizationName(), QStringLiteral("Tavrik"));
    QCOMPARE(app_settings()->applicationName(), QStringLiteral("Tavrik Glimra"));
}

void TestSettings::writes_are_seen_by_later_objects() {
    write_setting(Setting::CloseToTray, false);
    write_setting(Setting::DefaultPromptSkipOnce, true);
    // The quarter second shows that the fraction survives storage; a value cut to whole seconds
    // would fail the comparison below.
    write_setting(Setting::LastUpdateCheck, 1766265600.25);
    QCOMPARE(setting_bool(Setting::CloseToTray), false);
    QCOMPARE(setting_bool(Setting::DefaultPromptSkipOnce), true);
    QCOMPARE(setting_double(Setting::LastUpdateCheck), 1766265600.25);
    QCOMPARE(app_settings()->value(QStringLiteral("close_to_tray")).toBool(), false);

    remove_setting(Setting::DefaultPromptSkipOnce);
    // Removal deletes the key itself, so the next read falls back to the default instead of
    // finding a stored false.
    QVERIFY(!app_settings()->contains(QStringLiteral("default_prompt_skip_once")));
    QCOMPARE(setting_bool(Setting::DefaultPromptSkipOnce), false);
}

void TestSettings::skip_version_is_exact_text() {
    // The leading space must come back untrimmed.
    write_setting(Setting::SkipVersion, QStringLiteral(" v1.2.0"));
    QCOMPARE(setting_text(Setting::SkipVersion), QStringLiteral(" v1.2.0"));
    write_setting(Setting::SkipVersion, QStringLiteral("1.3.0"));
    QCOMPARE(setting_text(Setting::SkipVersion), QStringLiteral("1.3.0"));
}

void TestSettings::unreadable_number_reads_as_zero() {
    // Written past the typed helper, because that one would not normally store text under this
    // key.
    app_settings()->setValue(QStringLiteral("last_update_check"), QStringLiteral("yesterday"));
    QCOMPARE(setting_double(Setting::LastUpdateCheck), 0.0);
}

void TestSettings::release_constants() {
    // Configure refuses a site that is not https or ends in a slash.
    const QString site = QString::fromLatin1(SITE);
    QCOMPARE(QString::fromLatin1(DOWNLOAD_PAGE), site + QStringLiteral("/tavrik-glimra.html"));
    QCOMPARE(QString::fromLatin1(UPDATE_URL),
             site + QStringLiteral("/download/tavrik-glimra/version.json"));
    QCOMPARE(QString::fromLatin1(APP_VERSION), QStringLiteral("1.0.0"));
}

GLIMRA_TEST_MAIN(TestSettings)
#include "test_settings.moc"
