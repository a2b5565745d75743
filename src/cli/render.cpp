// render SET OUTDIR: every card's preview as a PNG file, or with --dpi every card at print
// size for a print service: the card (63 x 88 mm unless --size says) and its bleed at that
// resolution, the picture's pixels scaled by nearest neighbour and the values drawn as text at
// that resolution, and the back once as back.png at the same size.
#include "cardface.h"
#include "cardmanager.h"
#include "console.h"
#include "copies.h"
#include "exitcode.h"
#include "filename.h"
#include "outputfile.h"
#include "printoptions.h"
#include "setfile.h"
#include "verbs.h"

#include <QDir>
#include <QPainter>

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

const QString &kDpi = kDpiOption.Name;
const QString &kBleed = kBleedOption.Name;
const QString &kSize = kSizeOption.Name;

constexpr QSizeF kDefaultCard(63.0, 88.0);
constexpr int kLeastDpi = 72;
constexpr int kMostDpi = 1200;
// The most pixels an image at print size may have (a card of 100 x 150 mm at 1200 dpi has
// some 35 million).
constexpr double kMostPixels = 64.0 * 1024 * 1024;

// A card at print size: the whole image in pixels, and the card's edges within it.
struct PrintSize
{
    QSize image;
    QRectF trim;
};

std::optional<PrintSize> PrintSizeOf(const Arguments &arguments)
{
    if (!arguments.Has(kDpi)) {
        for (const QString &option : {kBleed, kSize})
            if (arguments.Has(option))
                throw UsageError{u"%1 is for --dpi"_s.arg(option)};
        return std::nullopt;
    }
    const int dpi = WholeNumber(kDpi, arguments.Value(kDpi), kLeastDpi, kMostDpi);
    const QSizeF card = CardSizeOption(arguments, kDefaultCard);
    const double bleed = BleedOption(arguments);
    const double perMillimetre = dpi / kMillimetresPerInch;
    const QSize image(int(std::lround((card.width() + 2 * bleed) * perMillimetre)),
                      int(std::lround((card.height() + 2 * bleed) * perMillimetre)));
    if (double(image.width()) * image.height() > kMostPixels)
        throw UsageError{
            u"a card of %1 x %2 pixels is too large; at most %3 million pixels are drawn"_s.arg(image.width())
                .arg(image.height())
                .arg(kMostPixels / 1e6, 0, 'f', 0)};
    const QSizeF trim = card * perMillimetre;
    return PrintSize{image,
                     QRectF(QPointF((image.width() - trim.width()) / 2, (image.height() - trim.height()) / 2), trim)};
}

// "K-C.png" for the first copy of card C of kind K (both counted from 1), "K-C-copyN.png" for
// the Nth.
QString FileNameOf(qsizetype kind, qsizetype card, int copy)
{
    return copy == 1 ? u"%1-%2.png"_s.arg(kind + 1).arg(card + 1)
                     : u"%1-%2-copy%3.png"_s.arg(kind + 1).arg(card + 1).arg(copy);
}

QImage PrintFace(const TCard &card, const PrintSize &size)
{
    QImage face = ScaledFace(card.Bitmap.TopLeft(), size.image, size.trim);
    card.Bitmap.ReleaseDecoded();
    QPainter painter(&face);
    DrawValues(painter, card, PictureRect(size.trim));
    return face;
}

} // namespace

void CheckRender(const Arguments &arguments)
{
    RefuseStandardStream(arguments, 1, u"OUTDIR"_s);
    PrintSizeOf(arguments);
    TCopies::Check(arguments);
}

int Render(const Arguments &arguments)
{
    const std::optional<PrintSize> size = PrintSizeOf(arguments);
    TCardManager set;
    if (const int status = LoadSet(arguments.Positional[0], set); status != kExitOk)
        return status;
    // Each card as many times as the deck holds it: the files of copies from the second on are
    // named K-C-copyN.png (FileNameOf), which print services' uploaders count.
    const TCopies copies = TCopies::FromArguments(arguments, set);
    const QDir out(arguments.Positional[1]);
    if (WriteResult failure = MakeOutputFolder(out.path())) {
        PrintError(failure->Message);
        return failure->Status;
    }
    const auto write = [&](const QString &name, const QImage &image) {
        const WriteResult failure = WritePngFile(out.filePath(name), image);
        if (failure)
            PrintError(failure->Message);
        return failure ? failure->Status : kExitOk;
    };
    for (qsizetype k = 0; k < set.Count(); ++k) {
        TCardHolder &holder = *set.Items(k);
        for (qsizetype c = 0; c < holder.Count(); ++c) {
            TCard &card = *holder.Items(c);
            const QImage image = size ? PrintFace(card, *size) : card.RenderPreview().Image();
            // Each picture goes once written, so memory stays flat however many cards there are.
            card.ReleasePreview();
            for (int copy = 1; copy <= copies.Of(k, c); ++copy)
                if (const int status = write(FileNameOf(k, c, copy), image); status != kExitOk)
                    return status;
        }
    }
    if (size) {
        const QImage back = ScaledFace(set.BackBitmap.TopLeft(), size->image, size->trim);
        set.BackBitmap.ReleaseDecoded();
        if (const int status = write(u"back.png"_s, back); status != kExitOk)
            return status;
    }
    return kExitOk;
}

} // namespace kartelo::cli
