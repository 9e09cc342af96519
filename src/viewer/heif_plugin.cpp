/*
 * Offers HeifHandler to Qt's image reader, by format name or, when none is given, by the first
 * bytes, and creates one for each request.
 */
#include "viewer/heif_plugin.h"

#include "viewer/heif_handler.h"

namespace glimra {

QImageIOPlugin::Capabilities HeifPlugin::capabilities(QIODevice* device,
                                                      const QByteArray& format) const {
    const QByteArray f = format.toLower();
    if (f == "heic" || f == "heif" || f == "avif")
        return CanRead;
    // A name that is given but unknown ends here; only an empty one leads to the bytes.
    if (!format.isEmpty() || !device || !device->isOpen() || !device->isReadable())
        return {};
    return is_heif_header(device->peek(12)) ? Capabilities(CanRead) : Capabilities();
}

QImageIOHandler* HeifPlugin::create(QIODevice* device, const QByteArray& format) const {
    auto* handler = new HeifHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}

} // namespace glimra
