#include "setfile.h"

#include "cardmanager.h"
#include "console.h"
#include "errors.h"
#include "exitcode.h"

namespace kartelo::cli {

namespace {

void ReportOpenFailure(const QString & /*caption*/, const QString &text) { PrintError(text); }

} // namespace

int LoadSet(const QString &path, TCardManager &set)
{
    set.OnOpenFailure = ReportOpenFailure;
    try {
        return set.LoadFromFile(path) ? kExitOk : kExitCannotOpen;
    } catch (const KarteloError &e) {
        PrintError(e.Message());
        return kExitFailed;
    }
}

int SaveSet(const QString &path, TCardManager &set)
{
    set.OnOpenFailure = ReportOpenFailure;
    try {
        return set.SaveToFile(path) ? kExitOk : kExitCannotOpen;
    } catch (const KarteloError &e) {
        PrintError(e.Message());
        return kExitFailed;
    }
}

} // namespace kartelo::cli
