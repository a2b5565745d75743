// Reads arbitrary bytes as a picture embedded in a card set file, as the loader does.
#include "bitmap.h"
#include "errors.h"
#include "stream.h"

using namespace kartelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TMemoryStream in(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    TBitmap picture;
    try {
        picture.ReadFromStream(in);
    } catch (const EKarteloError &) {
        return 0;
    }
    (void)picture.TopLeft();
    (void)picture.DecodeRegion(QRect(picture.Width() / 2, picture.Height() / 2, 64, 64));
    return 0;
}
