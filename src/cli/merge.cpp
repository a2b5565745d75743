// merge A B OUT: one set of two, the kinds of B after those of A.
#include "cardmanager.h"
#include "exitcode.h"
#include "setfile.h"
#include "verbs.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

void CheckMerge(const Arguments &arguments)
{
    if (arguments.Positional[0] == u"-"_s && arguments.Positional[1] == u"-"_s)
        throw UsageError{u"A and B cannot both be standard input (-)"_s};
    RefuseStandardStream(arguments, 2, u"OUT"_s);
}

// B is read into the same set after A, as the loader appends the kinds it reads: every kind,
// card, text and picture of both goes to OUT as the files store it. B's file would also give
// the set its card back and mask; those stay A's.
int Merge(const Arguments &arguments)
{
    TCardManager set;
    if (const int status = LoadSet(arguments.Positional[0], set); status != kExitOk)
        return status;
    TBitmap back, mask;
    back.Assign(&set.BackBitmap);
    mask.Assign(&set.MaskBitmap);
    if (const int status = LoadSet(arguments.Positional[1], set); status != kExitOk)
        return status;
    set.BackBitmap.Assign(&back);
    set.MaskBitmap.Assign(&mask);
    return SaveSet(arguments.Positional[2], set);
}

} // namespace kartelo::cli
