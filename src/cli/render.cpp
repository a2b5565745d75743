#include "cardmanager.h"
#include "console.h"
#include "exitcode.h"
#include "filename.h"
#include "outputfile.h"
#include "setfile.h"
#include "verbs.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

bool RenderArgumentsFit(const QStringList &args) { return args.size() == 2; }

int Render(const QStringList &args)
{
    if (!RenderArgumentsFit(args)) {
        PrintError(Usage());
        return kExitUsage;
    }
    TCardManager set;
    if (const int status = LoadSet(args[0], set); status != kExitOk)
        return status;
    const QDir out(args[1]);
    if (!MakeFolders(out.path())) {
        PrintError(u"%1: the folder cannot be made"_s.arg(ShownFileName(out.path())));
        return kExitFailed;
    }
    for (qsizetype k = 0; k < set.Count(); ++k) {
        TCardHolder &holder = *set.Items(k);
        for (qsizetype c = 0; c < holder.Count(); ++c) {
            const QString path = out.filePath(u"%1-%2.png"_s.arg(k + 1).arg(c + 1));
            const QString failure = WritePngFile(path, holder.Items(c)->RenderPreview().Image());
            // Each preview goes once written, so memory stays flat however many cards there are.
            holder.Items(c)->ReleasePreview();
            if (!failure.isEmpty()) {
                PrintError(failure);
                return kExitFailed;
            }
        }
    }
    return kExitOk;
}

} // namespace kartelo::cli
