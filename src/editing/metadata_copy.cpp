#include "editing/metadata_copy.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <exception>
#include <string>

namespace glimra {

namespace {

// Debian 12 has Exiv2 0.27; Windows builds get 0.28, which renamed these.
#if EXIV2_TEST_VERSION(0, 28, 0)
using ExivImage = Exiv2::Image::UniquePtr;
using ExivSize = size_t;
const Exiv2::byte* buf_data(const Exiv2::DataBuf& b) {
    return b.c_data();
}
size_t buf_size(const Exiv2::DataBuf& b) {
    return b.size();
}
#else
using ExivImage = Exiv2::Image::AutoPtr;
using ExivSize = long;
const Exiv2::byte* buf_data(const Exiv2::DataBuf& b) {
    return b.pData_;
}
size_t buf_size(const Exiv2::DataBuf& b) {
    return size_t(b.size_);
}
#endif

void init_exiv2() {
    // The program keeps no log; the XMP toolkit must be set up before first use.
    static const bool done = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        return true;
    }();
    Q_UNUSED(done);
}

template <typename Data, typename Key, typename Value>
void replace_if_present(Data& data, const char* key, const Value& value) {
    const auto it = data.findKey(Key(key));
    if (it != data.end())
        *it = value;
}

void bring_exif_up_to_date(Exiv2::ExifData& exif, QSize pixels) {
    using K = Exiv2::ExifKey;
    replace_if_present<Exiv2::ExifData, K>(exif, "Exif.Image.Orientation", uint16_t(1));
    for (auto [key, value] : {std::pair{"Exif.Photo.PixelXDimension", pixels.width()},
                              std::pair{"Exif.Photo.PixelYDimension", pixels.height()},
                              std::pair{"Exif.Image.ImageWidth", pixels.width()},
                              std::pair{"Exif.Image.ImageLength", pixels.height()}})
        replace_if_present<Exiv2::ExifData, K>(exif, key, uint32_t(value));
    Exiv2::ExifThumb(exif).erase();
}

void bring_xmp_up_to_date(Exiv2::XmpData& xmp, QSize pixels) {
    using K = Exiv2::XmpKey;
    replace_if_present<Exiv2::XmpData, K>(xmp, "Xmp.tiff.Orientation", std::string("1"));
    for (auto [key, value] : {std::pair{"Xmp.exif.PixelXDimension", pixels.width()},
                              std::pair{"Xmp.exif.PixelYDimension", pixels.height()},
                              std::pair{"Xmp.tiff.ImageWidth", pixels.width()},
                              std::pair{"Xmp.tiff.ImageLength", pixels.height()}})
        replace_if_present<Exiv2::XmpData, K>(xmp, key, std::to_string(value));
}

bool writable(const Exiv2::Image& image, Exiv2::MetadataId kind) {
    return (image.checkMode(kind) & Exiv2::amWrite) != 0;
}

// Exiv2 reads from a mapping of the file, so that only the parts that hold
// metadata are touched. Null when the file cannot be read or parsed.
class MappedImage {
public:
    explicit MappedImage(const QString& path) : _file(path) {
        if (!_file.open(QIODevice::ReadOnly) || _file.size() == 0)
            return;
        const uchar* mapped = _file.map(0, _file.size());
        if (!mapped)
            return;
        _image = Exiv2::ImageFactory::open(mapped, ExivSize(_file.size()));
        _image->readMetadata();
    }
    Exiv2::Image* operator->() const { return _image.get(); }
    explicit operator bool() const { return _image.get() != nullptr; }

private:
    QFile _file;
    ExivImage _image;
};

} // namespace

QByteArray colour_profile_of(const QString& source) {
    init_exiv2();
    try {
        const MappedImage from(source);
        if (!from || !from->iccProfileDefined())
            return {};
        const Exiv2::DataBuf* icc = from->iccProfile();
        return QByteArray(reinterpret_cast<const char*>(buf_data(*icc)), qsizetype(buf_size(*icc)));
    } catch (const std::exception&) {
        // Exiv2 throws on metadata it cannot parse, and not only its own errors.
        return {};
    }
}

bool write_with_metadata_of(const QString& source, const QByteArray& encoded, QSize pixels,
                            const std::function<bool(const QByteArray&)>& write) {
    init_exiv2();
    // Outlives the bytes handed to `write`, which are a view of its buffer.
    ExivImage to;
    QByteArray bytes = encoded;
    try {
        const MappedImage from(source);
        if (!from)
            return write(encoded);
        Exiv2::ExifData exif = from->exifData();
        Exiv2::XmpData xmp = from->xmpData();
        const Exiv2::IptcData& iptc = from->iptcData();
        if (exif.empty() && xmp.empty() && iptc.empty())
            return write(encoded);
        bring_exif_up_to_date(exif, pixels);
        bring_xmp_up_to_date(xmp, pixels);

        to = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded.constData()),
                                       ExivSize(encoded.size()));
        // Keeps what the encoder wrote itself, such as the colour profile.
        to->readMetadata();
        bool changed = false;
        if (!exif.empty() && writable(*to, Exiv2::mdExif)) {
            to->setExifData(exif);
            changed = true;
        }
        if (!iptc.empty() && writable(*to, Exiv2::mdIptc)) {
            to->setIptcData(iptc);
            changed = true;
        }
        if (!xmp.empty() && writable(*to, Exiv2::mdXmp)) {
            to->setXmpData(xmp);
            changed = true;
        }
        if (!changed)
            return write(encoded);
        to->writeMetadata();
        Exiv2::BasicIo& io = to->io();
        // A view rather than a copy: the file is several megabytes.
        if (io.open() == 0)
            bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(io.mmap()),
                                            qsizetype(io.size()));
    } catch (const std::exception&) {
        // Metadata that Exiv2 cannot parse or place is left behind; the pixels
        // are what the user asked to save.
        bytes = encoded;
    }
    return write(bytes);
}

} // namespace glimra
