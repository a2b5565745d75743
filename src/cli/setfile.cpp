#include "setfile.h"

#include "cardmanager.h"
#include "console.h"
#include "errors.h"
#include "exitcode.h"

namespace kartelo::cli {

namespace {

void ReportOpenFailure(const QString & /*caption*/, const QString &text) { PrintError(text); }

// Runs the set's load or save (`operation` returns whether the file could be opened) with
// open failures reported on standard error, and gives its exit status.
template <typename F>
int RunFileOperation(TCardManager &set, F operation)
{
    set.OnOpenFailure = ReportOpenFailure;
    try {
        return operation() ? kExitOk : kExitCannotOpen;
    } catch (const KarteloError &e) {
        PrintError(e.Message());
        return kExitFailed;
    }
}

} // namespace

int LoadSet(const QString &path, TCardManager &set)
{
    return RunFileOperation(set, [&] { return set.LoadFromFile(path); });
}

int SaveSet(const QString &path, TCardManager &set)
{
    return RunFileOperation(set, [&] { return set.SaveToFile(path); });
}

} // namespace kartelo::cli
