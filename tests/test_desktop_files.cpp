/*
 * Checks the text functions behind the desktop integration files: extensions become MIME types, a
 * site address becomes an AppStream id, and both kinds of value fill @NAME@ fields in templates.
 * All of them take strings and return strings, so no files or environment are set up.
 */
#include "test_support.h"

#include "integration/desktop_files.h"

using namespace glimra;

class TestDesktopFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mime_types_data();
    void mime_types();
    void appstream_ids_data();
    void appstream_ids();
    void fills_templates();
};

void TestDesktopFiles::mime_types_data() {
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QStringList>("types");
    // Four extensions share one type, so the result must hold it once.
    QTest::newRow("spellings of one type, once")
        << QStringList{".jpg", ".jpeg", ".jpe", ".jfif"} << QStringList{"image/jpeg"};
    QTest::newRow("sorted") << QStringList{".png", ".gif", ".bmp"}
                            << QStringList{"image/bmp", "image/gif", "image/png"};
    // The type is kept although it does not begin with image/.
    QTest::newRow("filed under video, still opened")
        << QStringList{".mng"} << QStringList{"video/x-mng"};
    QTest::newRow("unknown extension") << QStringList{".nosuchformat"} << QStringList{};
}

void TestDesktopFiles::mime_types() {
    QFETCH(QStringList, extensions);
    QFETCH(QStringList, types);
    QCOMPARE(mime_types_of_extensions(extensions), types);
}

void TestDesktopFiles::appstream_ids_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("id");
    QTest::newRow("host reversed") << "https://glimra.example.com"
                                   << "com.example.glimra.tavrik_glimra";
    // The host is lower-cased, its hyphen becomes an underscore and its labels are reversed:
    // My-Site.example.org gives org.example.my_site.
    QTest::newRow("port and path dropped, hyphens and capitals made safe")
        << "https://My-Site.example.org:8443/apps"
        << "org.example.my_site.tavrik_glimra";
}

void TestDesktopFiles::appstream_ids() {
    QFETCH(QString, site);
    QFETCH(QString, id);
    QCOMPARE(appstream_id(site), id);
}

void TestDesktopFiles::fills_templates() {
    const QStringList types = {"image/png", "image/svg+xml"};
    // Every type ends with a semicolon, the last one included.
    QCOMPARE(fill_desktop_template(QStringLiteral("MimeType=@MIME_TYPES@\n"), types),
             QStringLiteral("MimeType=image/png;image/svg+xml;\n"));
    // The indentation before the field is repeated for each further element.
    QCOMPARE(fill_desktop_template(QStringLiteral("  <provides>\n    @MIME_TYPES_XML@\n"), types),
             QStringLiteral("  <provides>\n    <mediatype>image/png</mediatype>\n"
                            "    <mediatype>image/svg+xml</mediatype>\n"));
    // Values land in XML, so markup in them is escaped; unknown fields stay.
    QCOMPARE(
        fill_desktop_template(QStringLiteral("<url>@SITE@/x</url> @OTHER@"), {},
                              {{QStringLiteral("SITE"), QStringLiteral("https://a.b/?p=1&q=<2>")}}),
        QStringLiteral("<url>https://a.b/?p=1&amp;q=&lt;2&gt;/x</url> @OTHER@"));
    // No types leave the value empty, without a stray semicolon.
    QCOMPARE(fill_desktop_template(QStringLiteral("MimeType=@MIME_TYPES@"), {}),
             QStringLiteral("MimeType="));
}

GLIMRA_TEST_MAIN(TestDesktopFiles)
#include "test_desktop_files.moc"
