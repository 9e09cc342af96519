// A save reaches the metadata functions through the module it loads on the
// first save, and refuses to drop the metadata when the module is missing.
#include "test_support.h"

#include "editing/metadata_module.h"
#include "editing/save_rules.h"

#include <QFileInfo>

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <exiv2/exiv2.hpp>

using namespace glimra;

class TestMetadataModule : public QObject {
    Q_OBJECT
private slots:
    void save_keeps_metadata_through_module();
    void save_without_module_is_refused();
};

// A crop saved as JPEG keeps the camera's EXIF and colour profile, which only
// the module can read and write.
void TestMetadataModule::save_keeps_metadata_through_module() {
    QTemporaryDir dir;
    const QString source = test::write_camera_jpeg(dir.path(), QStringLiteral("camera.jpg"));
    QImageReader reader(source);
    reader.setAutoTransform(true);
    const QImage edited = reader.read().copy(0, 0, 30, 36);
    const QString path = dir.filePath(QStringLiteral("out.jpg"));
    QVERIFY(write_image_file(edited, path, source));

    QCOMPARE(QImageReader(path).read().colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    const auto make = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Make"));
    QVERIFY(make != image->exifData().end());
    QCOMPARE(QString::fromStdString(make->toString()), QStringLiteral("Tavrik"));
    const auto height = image->exifData().findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"));
    QVERIFY(height != image->exifData().end());
    QCOMPARE(QString::fromStdString(height->toString()), QStringLiteral("36"));
}

// Without the module the camera's data would be lost unseen: nothing is
// written, and a save that carries nothing over still works.
void TestMetadataModule::save_without_module_is_refused() {
    QTemporaryDir dir;
    const QString source = test::write_camera_jpeg(dir.path(), QStringLiteral("camera.jpg"));
    const QImage edited = QImageReader(source).read();
    use_metadata_module(dir.filePath(QStringLiteral("missing.so")));
    const QString path = dir.filePath(QStringLiteral("out.jpg"));
    const bool saved = write_image_file(edited, path, source);
    const bool plain_saved = write_image_file(edited, dir.filePath(QStringLiteral("new.png")), {});
    use_metadata_module(QStringLiteral(GLIMRA_METADATA_MODULE));
    QVERIFY(!saved);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(plain_saved);
    QVERIFY(metadata_functions());
}

GLIMRA_TEST_MAIN(TestMetadataModule)
#include "test_metadata_module.moc"
