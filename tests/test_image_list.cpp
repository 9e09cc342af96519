#include "test_support.h"

#include "viewer/image_list.h"

using namespace glimra;

class TestImageList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void supported_set();
    void is_image_data();
    void is_image();
    void open_dialog_filter_text();
};

void TestImageList::supported_set() {
    const auto& s = SUPPORTED();
    for (const char* e : {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".dib", ".jpe", ".jfif"})
        QVERIFY2(s.contains(QString::fromLatin1(e)), e);
    QVERIFY(!s.contains(QStringLiteral(".pdf")));
}

void TestImageList::is_image_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");
    QTest::newRow("upper-case extension") << "photo.JPG" << true;
    QTest::newRow("only an extension") << ".png" << false;
    QTest::newRow("dots only before") << "..png" << false;
    QTest::newRow("trailing dot") << "a." << false;
    QTest::newRow("hidden image") << ".hidden.png" << true;
    QTest::newRow("double extension") << "archive.tar.png" << true;
    QTest::newRow("no extension") << "README" << false;
    QTest::newRow("unsupported") << "notes.txt" << false;
    QTest::newRow("backslash folder with dot") << "C:\\my.pics\\file" << false;
    QTest::newRow("slash path") << "/home/u/x.gif" << true;
}

void TestImageList::is_image() {
    QFETCH(QString, path);
    QFETCH(bool, expected);
    QCOMPARE(glimra::is_image(path), expected);
}

void TestImageList::open_dialog_filter_text() {
    QCOMPARE(open_dialog_filter({".png", ".bmp", ".jpg", ".jfif"}),
             QStringLiteral("이미지 (*.bmp *.jfif *.jpg *.png);;모든 파일 (*)"));
}

GLIMRA_TEST_MAIN(TestImageList)
#include "test_image_list.moc"
