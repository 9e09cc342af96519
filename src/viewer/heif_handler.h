#pragma once

#include <QByteArray>
#include <QColorSpace>
#include <QImageIOHandler>
#include <QSize>

#include <memory>

struct heif_context;
struct heif_image_handle;

namespace glimra {

// Whether the first bytes of a file (at least 12) open a HEIF or AVIF file.
bool is_heif_header(const QByteArray& head);

// An embedded thumbnail stands in for the picture when it is at least as large
// as the size asked for, so a card never shows a thumbnail enlarged.
bool thumbnail_covers(QSize thumbnail, QSize wanted);

// The colour space that the coded colour description names; invalid for a
// combination this program does not know, which then shows as sRGB.
QColorSpace nclx_color_space(int primaries, int transfer);

// Reads HEIF, HEIC and AVIF through libheif. The decoder applies the file's
// rotation and mirroring itself, so the reader must not transform again.
class HeifHandler : public QImageIOHandler {
public:
    HeifHandler();
    ~HeifHandler() override;

    bool canRead() const override;
    bool read(QImage* image) override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant& value) override;
    bool supportsOption(ImageOption option) const override;

private:
    bool _open();
    heif_image_handle* _source_for(QSize wanted) const;

    struct Context;
    std::unique_ptr<Context> _ctx;
    bool _opened = false;
    QSize _scaled;
};

} // namespace glimra
