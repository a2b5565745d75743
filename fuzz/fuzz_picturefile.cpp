// Reads arbitrary bytes as an icon file, as a metafile file and as a PNG, JPEG, GIF and WebP
// file, as the picture import does.
#include "errors.h"
#include "icon.h"
#include "metafile.h"
#include "rasterimage.h"

using namespace kartelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const TIcon icon = TIcon::FromFileBytes(bytes);
        (void)icon.Image();
    } catch (const EKarteloError &) {
    }
    try {
        const TMetafile metafile = TMetafile::FromFileBytes(bytes);
        if (metafile.Width() < 0 || metafile.Height() < 0)
            __builtin_trap();
    } catch (const EKarteloError &) {
    }
    for (const char *format : {"png", "jpeg", "gif", "webp"}) {
        // A header may claim a picture the import takes (up to 256 MB of pixels); a few bytes
        // that claim one would only measure the fuzzer's memory limit, not the readers.
        const QSize size = TRasterImage::HeaderSize(bytes, format);
        const qint64 claimed = qint64(size.width()) * size.height();
        if (claimed > 4096 * 4096)
            continue;
        try {
            const TRasterImage picture = TRasterImage::FromFileBytes(bytes, format);
            if (picture.Image().format() != QImage::Format_RGB32)
                __builtin_trap();
        } catch (const EKarteloError &) {
        }
        // Fitted to a card: decoded at that size where the format allows it.
        try {
            const TRasterImage fitted = TRasterImage::FromFileBytesToFit(bytes, format, QSize(120, 170));
            if (fitted.Image().size() != QSize(120, 170) || fitted.Image().format() != QImage::Format_RGB32)
                __builtin_trap();
        } catch (const EKarteloError &) {
        }
    }
    return 0;
}
