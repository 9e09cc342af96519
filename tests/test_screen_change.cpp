// Two screens side by side, the right one of scale 2, as on a laptop with a
// high-density panel and a plain monitor.
#include "test_support.h"

#include "browser/browser.h"
#include "viewer/image_view.h"

#include <QGraphicsPixmapItem>
#include <QListWidget>
#include <QScreen>

using namespace glimra;
using T = glimra::test::TestAccess;

// Has its own main instead of the shared test macro, because the two screens must be described to
// Qt before QApplication exists.
class TestScreenChange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void logo_follows_the_screen();
    void cards_decoded_again_on_a_denser_screen();
};

// Runs first and stops the run if the screen description was not taken. The plain screen covers x
// 0 to 799 and the dense one 800 to 1599, so x 10 and x 900 land on different screens.
void TestScreenChange::initTestCase() {
    QCOMPARE(QGuiApplication::screenAt(QPoint(10, 10))->devicePixelRatio(), 1.0);
    QCOMPARE(QGuiApplication::screenAt(QPoint(900, 10))->devicePixelRatio(), 2.0);
}

void TestScreenChange::logo_follows_the_screen() {
    ImageView view;
    view.setGeometry(10, 10, 300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(T::logo(view)->pixmap().size(), QSize(96, 96));
    view.move(900, 10);
    // The screen change arrives through the event loop, hence the retry. 96 x 2 = 192 device
    // pixels, while the bounding rectangle below stays 96 because the pixmap carries its ratio.
    QTRY_COMPARE(T::logo(view)->pixmap().size(), QSize(192, 192));
    QCOMPARE(T::logo(view)->boundingRect().size(), QSizeF(96, 96));
    view.move(10, 10);
    QTRY_COMPARE(T::logo(view)->pixmap().size(), QSize(96, 96));
}

void TestScreenChange::cards_decoded_again_on_a_denser_screen() {
    QTemporaryDir dir;
    test::write_image(dir.path(), "wide.png", QSize(600, 400));
    Browser b;
    b.setGeometry(10, 10, 700, 500);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    b.navigate(dir.path());
    QTRY_VERIFY(!T::loading(b));
    QListWidgetItem* card = T::grid(b)->item(1);
    // Fitted to 256 wide: 400 x 256 / 600 = 170.67, cut to 170. On the dense screen the width is
    // 512 and the height 341.33, cut to 341.
    QCOMPARE(card->data(THUMB_ROLE).value<QPixmap>().size(), QSize(256, 170));
    T::grid(b)->setCurrentRow(1);
    QTRY_COMPARE(T::_pm(T::preview(b)).size(), QSize(600, 400));

    b.move(900, 10);
    // The item pointer is kept across the move, so the grid must refresh its cards in place;
    // rebuilding them would leave it dangling.
    QTRY_COMPARE(card->data(THUMB_ROLE).value<QPixmap>().size(), QSize(512, 341));
    QCOMPARE(T::grid(b)->currentRow(), 1);
    // The preview was never enlarged: 600 x 400 is all the file has.
    QTRY_COMPARE(T::_preview_job(b), quint64(0));
    QCOMPARE(T::_pm(T::preview(b)).size(), QSize(600, 400));
    QCOMPARE(T::_pm(T::preview(b)).devicePixelRatio(), 1.0);
}

int main(int argc, char** argv) {
    glimra::test::isolate_environment();
    QTemporaryDir config_dir;
    const QString config = config_dir.filePath(QStringLiteral("screens.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(R"({ "synchronousWindowSystemEvents": false, "windowFrameMargins": false, "screens": [
        { "name": "plain", "x": 0, "y": 0, "width": 800, "height": 600,
          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
        { "name": "dense", "x": 800, "y": 0, "width": 800, "height": 600,
          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2 } ] })");
    f.close();
    // Read while QApplication is constructed, so the variable must be set, and the file closed and
    // flushed, before that.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    TestScreenChange tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_screen_change.moc"
