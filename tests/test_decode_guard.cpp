#include "test_support.h"

#include "app/main_window.h"
#include "app/startup.h"
#include "browser/browser.h"
#include "browser/listing.h"
#include "browser/thumbnails.h"
#include "viewer/decode_guard.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QListWidget>
#include <QStatusBar>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace glimra;
using glimra::test::TA;

namespace {

// The decoder limit lowered for the length of a test, so that a picture that is
// quick to write and decode stands for one too large to decode.
class AllocationLimit {
public:
    explicit AllocationLimit(int mb) : _old(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(mb);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(_old); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int _old;
};

const QString GDK_PIXBUF_TESTS = QStringLiteral("/usr/libexec/installed-tests/gdk-pixbuf");

} // namespace

class TestDecodeGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void allocation_limit_data();
    void allocation_limit();
    void special_files_reach_no_decoder_data();
    void special_files_reach_no_decoder();
    void sizes_past_the_limit_are_refused_from_the_header();
    void installed_decompression_bombs_data();
    void installed_decompression_bombs();
    void browser_lists_no_links_to_special_files();

private:
    QTemporaryDir tmp;
};

void TestDecodeGuard::initTestCase() {
    configure_image_reader();
    QVERIFY(tmp.isValid());
}

void TestDecodeGuard::allocation_limit_data() {
    QTest::addColumn<QSize>("declared");
    QTest::addColumn<int>("limit_mb");
    QTest::addColumn<bool>("within");
    QTest::newRow("camera photo") << QSize(8000, 6000) << 1024 << true;
    QTest::newRow("exactly the limit") << QSize(16384, 16384) << 1024 << true;
    QTest::newRow("one row past it") << QSize(16384, 16385) << 1024 << false;
    QTest::newRow("PNG bomb") << QSize(20000, 20000) << 1024 << false;
    // Would overflow 32 bits on the way.
    QTest::newRow("progressive JPEG") << QSize(22500, 33300) << 1024 << false;
    QTest::newRow("no limit") << QSize(60000, 60000) << 0 << true;
}

void TestDecodeGuard::allocation_limit() {
    QFETCH(QSize, declared);
    QFETCH(int, limit_mb);
    QFETCH(bool, within);
    QCOMPARE(within_allocation_limit(declared, limit_mb), within);
}

void TestDecodeGuard::special_files_reach_no_decoder_data() {
    QTest::addColumn<QString>("path");
#ifdef Q_OS_UNIX
    const QString dir = tmp.path() + "/special";
    QDir().mkpath(dir);
    const QString fifo = dir + "/pipe";
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Named like images, so only their type can keep them away from a reader.
    QVERIFY(QFile::link(fifo, dir + "/to-pipe.png"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir + "/to-zero.png"));
    QVERIFY(QFile::link(dir + "/to-pipe.png", dir + "/to-link.png"));
    QTest::newRow("link to a FIFO") << dir + "/to-pipe.png";
    QTest::newRow("link to a device") << dir + "/to-zero.png";
    QTest::newRow("link to a link to a FIFO") << dir + "/to-link.png";
    QTest::newRow("FIFO itself") << fifo;
#endif
    QDir().mkpath(tmp.path() + "/folder.png");
    QTest::newRow("folder") << tmp.path() + "/folder.png";
}

void TestDecodeGuard::special_files_reach_no_decoder() {
    QFETCH(QString, path);
    // A reader that opened any of these would block here for good.
    QImageReader reader(path);
    QVERIFY(!decode_refusal(reader).isEmpty());
    QVERIFY(read_thumb(path).isNull());
    QVERIFY(read_thumb(path, PREVIEW_MAX).isNull());
    QCOMPARE(image_bits(path), QString());
}

void TestDecodeGuard::sizes_past_the_limit_are_refused_from_the_header() {
    // 3000 x 2000 at 4 bytes a pixel is 23 MB: past a 16 MB limit. The scaled
    // reads of cards and preview never allocate that much, so only the header
    // check stops them from decoding the whole file.
    const QString jpeg = test::write_image(tmp.path(), "wide.jpg", QSize(3000, 2000));
    const QString png = test::write_image(tmp.path(), "wide.png", QSize(3000, 2000));
    const QString fits = test::write_image(tmp.path(), "fits.jpg", QSize(1500, 1000));
    const AllocationLimit limit(16);
    for (const QString& path : {jpeg, png}) {
        QImageReader reader(path);
        QVERIFY(!decode_refusal(reader).isEmpty());
        QVERIFY(read_thumb(path).isNull());
        QVERIFY(read_thumb(path, PREVIEW_MAX).isNull());
        // The header itself is harmless; the status still gives the size.
        QCOMPARE(image_bits(path), QStringLiteral("3000 x 2000 x 24"));
    }
    QCOMPARE(read_thumb(fits).size(), QSize(256, 170));

    // View mode refuses it with the same words as any other undecodable file.
    MainWindow w;
    w.open_path(jpeg);
    QVERIFY(TA::settle(w));
    QVERIFY(TA::image(w).isNull());
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("열 수 없음: ") +
                 QCoreApplication::translate("QImageReader", "Unable to read image data"));
    w.open_path(fits);
    QVERIFY(TA::settle(w));
    QCOMPARE(TA::image(w).size(), QSize(1500, 1000));
}

void TestDecodeGuard::installed_decompression_bombs_data() {
    QTest::addColumn<QString>("name");
    // A progressive JPEG of 22500 x 33300 (its decoder holds every coefficient,
    // 4 GB, even for a scaled read) and a PNG of 25200 x 33300 in 2.5 MB.
    QTest::newRow("progressive JPEG") << "large.jpg";
    QTest::newRow("PNG") << "large.png";
}

void TestDecodeGuard::installed_decompression_bombs() {
    QFETCH(QString, name);
    const QString path = GDK_PIXBUF_TESTS + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path))
        QSKIP("the gdk-pixbuf test images are not installed");
    QVERIFY(read_thumb(path).isNull());
    QVERIFY(read_thumb(path, PREVIEW_MAX).isNull());
}

void TestDecodeGuard::browser_lists_no_links_to_special_files() {
#ifdef Q_OS_UNIX
    const QString dir = tmp.path() + "/browse";
    QDir().mkpath(dir);
    QCOMPARE(::mkfifo(QFile::encodeName(tmp.path() + "/outside-pipe").constData(), 0600), 0);
    QVERIFY(QFile::link(tmp.path() + "/outside-pipe", dir + "/a-pipe.png"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir + "/b-zero.png"));
    test::write_image(dir, "c-real.png");
    Browser b;
    b.show();
    b.navigate(dir);
    // Links to what is no file get no card; the loader and the preview only
    // ever see the real picture.
    QCOMPARE(TA::grid(b)->count(), 2);
    QCOMPARE(TA::grid(b)->item(1)->text(), QStringLiteral("c-real.png"));
    QTRY_VERIFY(!TA::loading(b));
    QVERIFY(TA::grid(b)->item(1)->data(THUMB_ROLE).isValid());
#else
    QSKIP("no FIFOs here");
#endif
}

GLIMRA_TEST_MAIN(TestDecodeGuard)
#include "test_decode_guard.moc"
