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
    } catch (const KarteloError &) {
    }
    try {
        const TMetafile metafile = TMetafile::FromFileBytes(bytes);
        if (metafile.Width() < 0 || metafile.Height() < 0)
            __builtin_trap();
    } catch (const KarteloError &) {
    }
    for (const char *format : {"png", "jpeg", "gif", "webp"}) {
        try {
            const TRasterImage picture = TRasterImage::FromFileBytes(bytes, format);
            if (picture.Image().format() != QImage::Format_RGB32)
                __builtin_trap();
        } catch (const KarteloError &) {
        }
    }
    return 0;
}
