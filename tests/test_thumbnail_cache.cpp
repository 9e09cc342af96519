/*
 * Tests the thumbnail cache on disk, using colour to tell which source was read: the photos are
 * red or blue, a planted entry is green. cached_thumb_image is the path a card takes, while
 * read_cached_thumb and write_cached_thumb reach the cache directly, to look at its state or to
 * plant an entry. Each test gets its own temporary folder, so no entry survives into the next one.
 */
#include "test_support.h"

#include "app/startup.h"
#include "browser/thumbnail_cache.h"
#include "browser/thumbnails.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace glimra;

class TestThumbnailCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { configure_image_reader(); }
    void init() {
        dir = new QTemporaryDir();
        // Only the path is set. The cache folder does not exist yet, so a first write also has to
        // make the missing folders.
        root = dir->filePath(QStringLiteral("cache/thumbnails"));
        pics = dir->filePath(QStringLiteral("pics"));
        QDir().mkpath(pics);
    }
    void cleanup() { delete dir; }

    void names_data();
    void names();
    void written_once_then_read();
    void stale_entry_made_anew();
    void special_file_in_the_cache_is_passed_by();
    void unreadable_file_noted_once();
    void small_pictures_and_the_cache_itself_stay_out();

private:
    QTemporaryDir* dir = nullptr;
    QString root, pics;
};

void TestThumbnailCache::names_data() {
    QTest::addColumn<int>("edge");
    QTest::addColumn<QString>("folder");
    // An edge goes to the smallest folder that holds it: 128 still fits normal, 320 is past 256
    // and moves up to x-large, and 2000 ends in the last one.
    QTest::newRow("100") << 100 << "normal";
    QTest::newRow("128") << 128 << "normal";
    QTest::newRow("256") << 256 << "large";
    QTest::newRow("320") << 320 << "x-large";
    QTest::newRow("512") << 512 << "x-large";
    QTest::newRow("2000") << 2000 << "xx-large";
}

void TestThumbnailCache::names() {
    QFETCH(int, edge);
    QFETCH(QString, folder);
    QCOMPARE(thumbnail_size_folder(edge), folder);
    // The thumbnail standard's own example of a name.
    QCOMPARE(thumbnail_cache_file(QStringLiteral("/c"), QStringLiteral("large"),
                                  QStringLiteral("file:///home/jens/photos/me.png")),
             QStringLiteral("/c/large/c6ee772d9e49320e97ec29a7eb5b1697.png"));
    // The cache name is the MD5 of this URI, so the escaping has to match byte for byte: the blank
    // becomes %20, the syllable its UTF-8 bytes EA B0 80, and the slashes stay.
    QCOMPARE(thumbnail_uri(QStringLiteral("/tmp/a b/가.png")),
             QStringLiteral("file:///tmp/a%20b/%EA%B0%80.png"));
}

void TestThumbnailCache::written_once_then_read() {
    const QString photo =
        test::write_image(pics, QStringLiteral("p.png"), QSize(800, 400), Qt::red);
    // The long edge is brought to 256 and the short one follows: 400 * 256 / 800 = 128.
    const QImage first = cached_thumb_image(root, photo, THUMB_MAX, 1.0, QColorSpace::SRgb);
    QCOMPARE(first.size(), QSize(256, 128));
    const QString entry = thumbnail_cache_file(root, QStringLiteral("large"), thumbnail_uri(photo));
    QVERIFY(QFileInfo::exists(entry));
    // Qt's permission bits are hex digits, not octal: 0x0777 keeps user, group and other and drops
    // the owner digit 0x7000, which Qt reports as well. Only 0x0600 may be left.
    QCOMPARE(QFileInfo(entry).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(QFileInfo(entry).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFileDevice::Permissions());
    const QImage stored(entry);
    QCOMPARE(stored.text(QStringLiteral("Thumb::URI")), thumbnail_uri(photo));
    QCOMPARE(stored.text(QStringLiteral("Thumb::MTime")),
             QString::number(QFileInfo(photo).lastModified().toSecsSinceEpoch()));
    QCOMPARE(QDir(QFileInfo(entry).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(),
             1); // no temporary file left beside it

    // What is in the cache is what the card gets: a green entry for a red file
    // shows green while the file is unchanged.
    QImage green(256, 128, QImage::Format_RGB32);
    green.fill(Qt::green);
    QVERIFY(write_cached_thumb(root, photo, 256, green));
    QCOMPARE(cached_thumb_image(root, photo, THUMB_MAX, 1.0, QColorSpace::SRgb).pixelColor(5, 5),
             QColor(Qt::green));
    // A denser screen reads its own, larger size folder.
    const QImage dense = cached_thumb_image(root, photo, THUMB_MAX, 2.0, QColorSpace::SRgb);
    // Ratio 2.0 asks for 512 pixels. Red shows that the picture was made from the file and not
    // enlarged from the green entry in large.
    QCOMPARE(dense.size(), QSize(512, 256));
    QCOMPARE(dense.pixelColor(5, 5), QColor(Qt::red));
    QVERIFY(QFileInfo::exists(
        thumbnail_cache_file(root, QStringLiteral("x-large"), thumbnail_uri(photo))));
}

void TestThumbnailCache::special_file_in_the_cache_is_passed_by() {
#ifdef Q_OS_UNIX
    const QString photo =
        test::write_image(pics, QStringLiteral("p.png"), QSize(800, 400), Qt::red);
    const QString entry = thumbnail_cache_file(root, QStringLiteral("large"), thumbnail_uri(photo));
    QDir().mkpath(QFileInfo(entry).absolutePath());
    // Read as an entry, it would block the window for good.
    QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
    // Missing, not Failed: the thumbnail is then made from the photo as if there were no entry.
    QCOMPARE(read_cached_thumb(root, photo, 256).state, CacheState::Missing);
    QCOMPARE(cached_thumb_image(root, photo, THUMB_MAX, 1.0, QColorSpace::SRgb).pixelColor(5, 5),
             QColor(Qt::red));
#else
    QSKIP("no FIFOs here");
#endif
}

void TestThumbnailCache::stale_entry_made_anew() {
    const QString photo =
        test::write_image(pics, QStringLiteral("p.png"), QSize(800, 400), Qt::red);
    QImage green(256, 128, QImage::Format_RGB32);
    green.fill(Qt::green);
    QVERIFY(write_cached_thumb(root, photo, 256, green));
    QFile f(photo);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The entry is now newer than the photo and still stale, since the times have to be equal. An
    // hour is far more than the one-second grain of Thumb::MTime.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                          QFileDevice::FileModificationTime));
    f.close();
    QCOMPARE(read_cached_thumb(root, photo, 256).state, CacheState::Missing);
    QCOMPARE(cached_thumb_image(root, photo, THUMB_MAX, 1.0, QColorSpace::SRgb).pixelColor(5, 5),
             QColor(Qt::red));
    const CachedThumb again = read_cached_thumb(root, photo, 256);
    QCOMPARE(again.state, CacheState::Found);
    QCOMPARE(again.image.pixelColor(5, 5), QColor(Qt::red));
}

void TestThumbnailCache::unreadable_file_noted_once() {
    const QString broken = test::write_bytes(pics, QStringLiteral("bad.jpg"), "not a picture");
    QVERIFY(cached_thumb_image(root, broken, THUMB_MAX, 1.0, QColorSpace::SRgb).isNull());
    const QString fail = thumbnail_fail_file(root, thumbnail_uri(broken));
    QVERIFY(fail.contains(QStringLiteral("/fail/tavrik-glimra-")));
    QVERIFY(QFileInfo::exists(fail));
    // Failed, unlike Missing, says that the file as it stands was already tried in vain.
    QCOMPARE(read_cached_thumb(root, broken, 256).state, CacheState::Failed);
    // Mended, the file is read again: the note no longer matches its time.
    test::write_image(pics, QStringLiteral("bad.jpg"), QSize(600, 300), Qt::blue, "jpeg");
    QFile f(broken);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // A rewrite within the same second would keep the same whole-second time and the note would
    // still match, so the time is moved two minutes on.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(120),
                          QFileDevice::FileModificationTime));
    f.close();
    QCOMPARE(cached_thumb_image(root, broken, THUMB_MAX, 1.0, QColorSpace::SRgb).size(),
             QSize(256, 128));
}

void TestThumbnailCache::small_pictures_and_the_cache_itself_stay_out() {
    // At 40 x 30 the picture already fits in 256, so it comes back unscaled and no entry is
    // written.
    const QString small = test::write_image(pics, QStringLiteral("s.png"), QSize(40, 30));
    QCOMPARE(cached_thumb_image(root, small, THUMB_MAX, 1.0, QColorSpace::SRgb).size(),
             QSize(40, 30));
    QVERIFY(!QFileInfo::exists(
        thumbnail_cache_file(root, QStringLiteral("large"), thumbnail_uri(small))));

    QDir().mkpath(root + QStringLiteral("/large"));
    // A picture inside the cache gets a thumbnail but no entry; otherwise the cache would fill
    // with thumbnails of its own thumbnails. The one file counted below is x.png itself.
    const QString own = test::write_image(root + QStringLiteral("/large"), QStringLiteral("x.png"),
                                          QSize(800, 400));
    QCOMPARE(cached_thumb_image(root, own, THUMB_MAX, 1.0, QColorSpace::SRgb).size(),
             QSize(256, 128));
    QCOMPARE(QDir(root + QStringLiteral("/large")).entryList(QDir::Files).size(), 1);
}

GLIMRA_TEST_MAIN(TestThumbnailCache)
#include "test_thumbnail_cache.moc"
