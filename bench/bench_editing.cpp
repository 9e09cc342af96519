// Mosaic and blur of a large selection, and the safe in-place save, bare and
// with a camera's metadata carried over, beside a bare QImage::save of the same
// image into the same folder.
#include "app/startup.h"
#include "editing/image_edits.h"
#include "editing/save_rules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <algorithm>

using namespace glimra;

namespace {

// Smooth gradients with some grain, so the encoder works as on a photo.
const QImage& photo() {
    static const QImage im = [] {
        QImage out(6000, 4000, QImage::Format_RGB32);
        quint32 seed = 12345;
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 28) - 8;
                line[x] = qRgb(std::clamp(x * 255 / 6000 + grain, 0, 255),
                               std::clamp(y * 255 / 4000 + grain, 0, 255),
                               std::clamp((x + y) * 255 / 10000 + grain, 0, 255));
            }
        }
        return out;
    }();
    return im;
}

const QRect SELECTION(1500, 1000, 3000, 2000);

// The floor of every operation: one new full-size image.
void BM_CopyWhole(benchmark::State& state) {
    for (auto _ : state) {
        QImage out = photo().copy();
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_Mosaic(benchmark::State& state) {
    const QImage& im = photo();
    const int block = mosaic_block_size(std::max(im.width(), im.height()));
    for (auto _ : state) {
        QImage out = paint_patch(im, SELECTION.topLeft(), mosaic_patch(im.copy(SELECTION), block));
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_Blur(benchmark::State& state) {
    const QImage& im = photo();
    for (auto _ : state) {
        QImage out = paint_patch(im, SELECTION.topLeft(), blur_patch(im.copy(SELECTION)));
        benchmark::DoNotOptimize(out.constBits());
    }
}

QTemporaryDir& folder() {
    // Beside the build, on a real disk rather than a memory file system.
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-save-XXXXXX"));
    return dir;
}

void BM_SaveSafe(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("safe.jpg"));
    for (auto _ : state)
        if (!write_image_file(photo(), path))
            state.SkipWithError("write failed");
}

// A 24 MP camera JPEG: EXIF with date, GPS and a thumbnail, IPTC and XMP.
QString camera_photo() {
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("camera.jpg"));
        photo().save(p, nullptr, SAVE_QUALITY);
        QByteArray thumb;
        {
            QBuffer buffer(&thumb);
            buffer.open(QIODevice::WriteOnly);
            photo().scaled(160, 120).save(&buffer, "jpeg");
        }
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(p).toStdString());
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        exif["Exif.Image.Make"] = "Tavrik";
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:04 10:20:30";
        exif["Exif.Photo.PixelXDimension"] = uint32_t(6000);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(4000);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        Exiv2::ExifThumb(exif).setJpegThumbnail(
            reinterpret_cast<const Exiv2::byte*>(thumb.constData()), thumb.size());
        image->iptcData()["Iptc.Application2.City"] = "Seoul";
        image->xmpData()["Xmp.dc.creator"] = "Tavrik";
        image->writeMetadata();
        return p;
    }();
    return path;
}

// An in-place save: the metadata comes from the file that is replaced.
void BM_SaveWithMetadata(benchmark::State& state) {
    const QString path = camera_photo();
    for (auto _ : state)
        if (!write_image_file(photo(), path, path))
            state.SkipWithError("write failed");
}

void BM_SaveBare(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("bare.jpg"));
    for (auto _ : state)
        if (!photo().save(path, nullptr, SAVE_QUALITY))
            state.SkipWithError("write failed");
}

} // namespace

BENCHMARK(BM_CopyWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mosaic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBare)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SaveSafe)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SaveWithMetadata)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SaveBare)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SaveSafe)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SaveWithMetadata)->Unit(benchmark::kMillisecond)->MinTime(3.0);
