// Reads arbitrary bytes as a sheet in both encodings. Whatever set a sheet builds must write
// a sheet that builds the same set again, through either encoding.
#include "cardmanager.h"
#include "csvcodec.h"
#include "csvset.h"
#include "errors.h"
#include "sheetfuzz.h"
#include "stream.h"

#include <cstdio>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace kartelo::fuzz;
using namespace kartelo::cli::csv;

namespace {

void RoundTrip(const TCardManager &set, Encoding encoding)
{
    const QByteArray sheet =
        Encode(SetToCsv(set, [](const TBitmap &, const QString &) { return u"p.bmp"_s; }), encoding);
    TCardManager again;
    CsvToSet(Decode(sheet, encoding), again, AnyPicture); // must not throw
    if (Save(again) != Save(set)) {
        std::fprintf(stderr, "a written sheet does not build the same set\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Cp932}) {
        TCardManager set;
        try {
            CsvToSet(Decode(bytes, encoding), set, AnyPicture);
        } catch (const EKarteloError &) {
            continue;
        }
        RoundTrip(set, Encoding::Utf8);
        RoundTrip(set, Encoding::Cp932);
    }
    return 0;
}
