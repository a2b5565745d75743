// Loads one picture file as the editor does and prints what came of it, with its address space
// limited, so that a load that tries to hold the size a header claims fails here instead of
// taking the machine's memory.
//
// Usage: pictureload HEADROOM_MB fitted|plain PATH
// Prints "WxH" for a plain load, where the pixels that are not white lie on the card for a fitted
// one, "refused: MESSAGE" for a refusal and "out of memory" when an allocation failed.

#include "errors.h"
#include "picture.h"
#include "picturebombs.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/resource.h>

#include <cstdio>
#include <new>

using namespace Qt::Literals::StringLiterals;
using namespace kartelo;

namespace {

// The process's address space, in bytes.
qint64 AddressSpace()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

QString Load(bool fitted, const QString &path)
{
    try {
        if (!fitted) {
            const TBitmap bitmap = ImportPictureFile(path);
            return u"%1x%2"_s.arg(bitmap.Width()).arg(bitmap.Height());
        }
        const QImage card = ImportFittedPictureFile(path).ToImage();
        if (card.size() != QSize(kCardWidth, kCardHeight))
            return u"%1x%2"_s.arg(card.width()).arg(card.height());
        return picturebombs::NonWhiteArea(card);
    } catch (const EKarteloError &e) {
        return u"refused: "_s + e.Message();
    } catch (const std::bad_alloc &) {
        return u"out of memory"_s;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args[2] != u"fitted"_s && args[2] != u"plain"_s)) {
        std::fputs("usage: pictureload HEADROOM_MB fitted|plain PATH\n", stderr);
        return 64;
    }
    const rlim_t size = rlim_t(AddressSpace() + (args[1].toLongLong() << 20));
    const rlimit limit{size, size};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        std::perror("setrlimit");
        return 1;
    }
    std::fputs(Load(args[2] == u"fitted"_s, args[3]).toUtf8().constData(), stdout);
    return 0;
}
