#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

#include <atomic>
#include <optional>

namespace glimra {

// A JPEG decoded smaller than it is, upright, in its own colour space.
struct ReducedJpeg {
    QImage image;
    // The file's own width and height, orientation applied.
    QSize full_size;
    // What the file holds, whatever the decoded picture became: grey or colour.
    QImage::Format header_format = QImage::Format_Invalid;
};

// The orientation an EXIF block (the APP1 payload from "Exif\0\0" on) asks
// for, as the image reader names it; none when it names none or is damaged.
QImageIOHandler::Transformations exif_orientation(QByteArrayView app1);

// Decodes `data` straight through libjpeg to fit `bound` (device pixels, the
// box swapped for pictures stored on their side), the same picture the image
// reader makes when asked for that size. Runs without the application object
// or any image plug-in, so a launch can start it before Qt is up. Empty when
// it is not a grey or colour JPEG larger than the bound, when its declared
// size is over the reader's allocation limit, when it is damaged, or when
// `cancel` is set while it runs: the reader then decodes it and reports why.
std::optional<ReducedJpeg> decode_reduced_jpeg(const QByteArray& data, QSize bound,
                                               const std::atomic<bool>* cancel = nullptr);

// The same for a regular file, read a large piece at a time as the decoder
// needs it: the reader's small reads cost a sixth of the decode.
std::optional<ReducedJpeg> decode_reduced_jpeg_file(const QString& path, QSize bound,
                                                    const std::atomic<bool>* cancel = nullptr);

// Loads libjpeg now rather than at the first decode, where the program loads
// it itself; false when it cannot be loaded. A launch's head start calls it
// first thing, before Qt's loading of its own libraries holds the loader's lock.
bool load_jpeg_decoder();

// Whether `path` is a regular file that decode_reduced_jpeg_file may take on
// before the application object exists: a JPEG, in a build with libjpeg.
bool decodes_before_qt(const QString& path);

} // namespace glimra
