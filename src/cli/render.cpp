#include "cardmanager.h"
#include "console.h"
#include "exitcode.h"
#include "setfile.h"
#include "verbs.h"

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>

namespace kartelo::cli {

int Render(const QStringList &args)
{
    if (args.size() != 2) {
        PrintError(Usage());
        return kExitUsage;
    }
    TCardManager set;
    if (const int status = LoadSet(args[0], set); status != kExitOk)
        return status;
    const QDir out(args[1]);
    if (!QDir().mkpath(out.path())) {
        PrintError(QStringLiteral(u"%1: the folder cannot be made").arg(QDir::toNativeSeparators(out.path())));
        return kExitFailed;
    }
    for (qsizetype k = 0; k < set.Count(); ++k) {
        TCardHolder &holder = *set.Items(k);
        for (qsizetype c = 0; c < holder.Count(); ++c) {
            const QString path = out.filePath(QStringLiteral(u"%1-%2.png").arg(k + 1).arg(c + 1));
            QSaveFile file(path);
            QImageWriter writer(&file, "png");
            const bool written = file.open(QIODevice::WriteOnly)
                && writer.write(holder.Items(c)->RenderPreview().Image()) && file.commit();
            if (!written) {
                const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
                PrintError(QStringLiteral(u"%1: %2").arg(QDir::toNativeSeparators(path), reason));
                return kExitFailed;
            }
        }
    }
    return kExitOk;
}

} // namespace kartelo::cli
