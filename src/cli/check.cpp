#include "cardmanager.h"
#include "console.h"
#include "exitcode.h"
#include "setfile.h"
#include "verbs.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

int Check(const QStringList &args)
{
    if (args.size() != 1) {
        PrintError(Usage());
        return kExitUsage;
    }
    TCardManager set;
    if (const int status = LoadSet(args[0], set); status != kExitOk)
        return status;
    qsizetype cards = 0;
    for (qsizetype k = 0; k < set.Count(); ++k)
        cards += set.Items(k)->Count();
    PrintLine(u"%1 kinds, %2 cards"_s.arg(set.Count()).arg(cards));
    return kExitOk;
}

} // namespace kartelo::cli
