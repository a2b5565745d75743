// Loads arbitrary bytes as a card set file. Whatever was read must save, and the saved set
// must load again without an error into exactly the same bytes.
#include "cardmanager.h"
#include "errors.h"
#include "stream.h"

#include <cstdio>
#include <cstdlib>

using namespace kartelo;

namespace {
QByteArray Save(const TCardManager &m)
{
    TMemoryStream out;
    m.SaveToStream(out);
    return out.Bytes();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TCardManager m;
    TMemoryStream in(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        m.LoadFromStream(in);
    } catch (const EKarteloError &) {
        // loading stopped; what was read stays
    }
    const QByteArray first = Save(m);
    TCardManager again;
    TMemoryStream reread(first);
    again.LoadFromStream(reread); // must not throw
    if (Save(again) != first) {
        std::fprintf(stderr, "a saved set does not load back the same\n");
        std::abort();
    }
    return 0;
}
