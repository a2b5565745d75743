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

void CheckRender(const Arguments &arguments) { RefuseStandardStream(arguments, 1, u"OUTDIR"_s); }

int Render(const Arguments &arguments)
{
    TCardManager set;
    if (const int status = LoadSet(arguments.positional[0], set); status != kExitOk)
        return status;
    const QDir out(arguments.positional[1]);
    if (WriteResult failure = MakeOutputFolder(out.path())) {
        PrintError(failure->message);
        return failure->status;
    }
    for (qsizetype k = 0; k < set.Count(); ++k) {
        TCardHolder &holder = *set.Items(k);
        for (qsizetype c = 0; c < holder.Count(); ++c) {
            const QString path = out.filePath(u"%1-%2.png"_s.arg(k + 1).arg(c + 1));
            const WriteResult failure = WritePngFile(path, holder.Items(c)->RenderPreview().Image());
            // Each preview goes once written, so memory stays flat however many cards there are.
            holder.Items(c)->ReleasePreview();
            if (failure) {
                PrintError(failure->message);
                return failure->status;
            }
        }
    }
    return kExitOk;
}

} // namespace kartelo::cli
