// Reads arbitrary bytes as a BMP picture file. An accepted picture must decode, and its stored
// form must read back from a card set file to the same bytes, stopping exactly at its end.
#include "bitmap.h"
#include "errors.h"
#include "stream.h"

#include <cstdio>
#include <cstdlib>

using namespace kartelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TBitmap picture;
    try {
        picture = TBitmap::FromFileBytes(QByteArrayView(data, qsizetype(size)));
    } catch (const EKarteloError &) {
        return 0;
    }
    if (picture.Empty())
        return 0;
    (void)picture.TopLeft();
    const QByteArray stored = picture.ToBytes();
    TMemoryStream in(stored + QByteArray("\x0C", 1));
    TBitmap back;
    back.ReadFromStream(in);
    if (back.ToBytes() != stored || in.Remaining() != 1) {
        std::fprintf(stderr, "a stored picture does not read back the same\n");
        std::abort();
    }
    return 0;
}
