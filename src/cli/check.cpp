/*
 * Loads a card set, prints how many kinds and cards it holds, and points out pictures larger than
 * the card. One pass over the back, the mask and the cards' pictures both counts and collects; the
 * collected entries are then sorted by stored size and the head of the list is printed. A set that
 * does not load ends the command with the loader's status.
 */
#include "bitmap.h"
#include "card.h"
#include "cardmanager.h"
#include "console.h"
#include "exitcode.h"
#include "setfile.h"
#include "text.h"
#include "verbs.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

// How many of the pictures larger than the card check names.
constexpr qsizetype kLargestShown = 10;

// Holds figures and a label rather than the bitmap, so sorting moves no pixels.
struct TLargePicture
{
    qint64 Bytes;
    int Width;
    int Height;
    QString Place;
};

} // namespace

// Besides the counts, names the largest pictures that are larger than the card, which the
// card shows only the top-left of and which make the file large.
int Check(const Arguments &arguments)
{
    TCardManager set;
    if (const int status = LoadSet(arguments.Positional[0], set, true); status != kExitOk)
        return status;
    qsizetype cards = 0;
    QList<TLargePicture> large;
    const auto note = [&large](const TBitmap &bitmap, const QString &place) {
        // One side over is enough: 121 x 100 is noted, exactly 120 x 170 is not.
        if (bitmap.Width() > kCardWidth || bitmap.Height() > kCardHeight)
            large.append({bitmap.StoredSize(), bitmap.Width(), bitmap.Height(), place});
    };
    note(set.BackBitmap, u"card back"_s);
    note(set.MaskBitmap, u"card mask"_s);
    for (qsizetype k = 0; k < set.Count(); ++k) {
        const TCardHolder *holder = set.Items(k);
        cards += holder->Count();
        for (qsizetype c = 0; c < holder->Count(); ++c) {
            const TCard *card = holder->Items(c);
            // Kinds and cards are numbered from 1 in the report, from 0 in the set.
            note(card->Bitmap,
                 u"kind %1 \"%2\", card %3 \"%4\""_s.arg(k + 1)
                     .arg(FromAnsi(holder->Name))
                     .arg(c + 1)
                     .arg(FromAnsi(card->Name)));
        }
    }
    PrintLine(u"%1 kinds, %2 cards"_s.arg(set.Count()).arg(cards));
    if (large.isEmpty())
        return kExitOk;
    // Stable, so pictures of equal size stay in the order noted: back, mask, then the cards in set
    // order.
    std::stable_sort(large.begin(), large.end(),
                     [](const TLargePicture &a, const TLargePicture &b) { return a.Bytes > b.Bytes; });
    // Gives the full number even when fewer are listed: with 25 large pictures it says 25 and ten
    // lines follow.
    PrintLine(u"%1 larger than the card (%2 x %3), the largest first:"_s
                  .arg(large.size() == 1 ? u"1 picture is"_s : u"%1 pictures are"_s.arg(large.size()))
                  .arg(kCardWidth)
                  .arg(kCardHeight));
    // first() must not be asked for more entries than the list has, hence the min.
    for (const TLargePicture &picture : large.first(std::min(large.size(), kLargestShown)))
        PrintLine(
            u"  %1 bytes  %2 x %3  %4"_s.arg(picture.Bytes).arg(picture.Width).arg(picture.Height).arg(picture.Place));
    return kExitOk;
}

} // namespace kartelo::cli
