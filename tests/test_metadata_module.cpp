// The program's way to its metadata functions on Linux: through the module it
// loads on the first save. This test links the loader, not the functions.
#include "test_support.h"

#include "editing/save_rules.h"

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

GLIMRA_TEST_MAIN(TestMetadataModule)
#include "test_metadata_module.moc"
