// Reads arbitrary bytes as an icon file and as a metafile file, as the picture import does.
#include "errors.h"
#include "icon.h"
#include "metafile.h"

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
    return 0;
}
