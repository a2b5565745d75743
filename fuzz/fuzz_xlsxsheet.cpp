// Reads arbitrary bytes as a workbook. Whatever set a workbook builds must write a workbook
// that builds the same set again.
#include "cardmanager.h"
#include "errors.h"
#include "sheetfuzz.h"
#include "stream.h"
#include "xlsxset.h"

#include <cstdio>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace kartelo::fuzz;
using namespace kartelo::cli;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TCardManager set;
    try {
        xlsx::XlsxToSet(bytes, set, AnyPicture);
    } catch (const EKarteloError &) {
        return 0;
    }
    const QByteArray workbook = xlsx::SetToXlsx(set, [](const TBitmap &, const QString &) { return u"p.bmp"_s; });
    TCardManager again;
    xlsx::XlsxToSet(workbook, again, AnyPicture); // must not throw
    if (Save(again) != Save(set)) {
        std::fprintf(stderr, "a written workbook does not build the same set\n");
        std::abort();
    }
    return 0;
}
