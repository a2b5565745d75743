// sheet SET OUTDIR: the cards' previews laid out in grid images of a fixed size, the form
// tabletop simulators import a deck from.
#include "cardmanager.h"
#include "console.h"
#include "copies.h"
#include "exitcode.h"
#include "filename.h"
#include "options.h"
#include "outputfile.h"
#include "setfile.h"
#include "verbs.h"

#include <QDir>
#include <QPainter>

#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

constexpr int kDefaultColumns = 10;
constexpr int kDefaultRows = 7;
constexpr int kMostCells = 1000; // a sheet of 1,000 cells holds about 80 MB of pixels

// Progress on standard error, only when a person watches it there.
class Progress
{
public:
    explicit Progress(qsizetype total) : total_(total), shown_(isatty(STDERR_FILENO) && total > 0) {}
    ~Progress() { Done(); }
    // Ends the progress line.
    void Done()
    {
        if (shown_)
            std::fputs("\n", stderr);
        shown_ = false;
    }
    void Card(qsizetype done, qsizetype sheet)
    {
        if (!shown_ || (done % 25 != 0 && done != total_))
            return;
        std::fprintf(stderr, "\rsheet %lld: %lld of %lld cards", static_cast<long long>(sheet),
                     static_cast<long long>(done), static_cast<long long>(total_));
        std::fflush(stderr);
    }

private:
    qsizetype total_;
    bool shown_;
};

// Writes the image as a PNG file (outputfile.h); its exit status after saying why it could not.
int WritePng(const QString &path, const QImage &image)
{
    const WriteResult failure = WritePngFile(path, image);
    if (failure)
        PrintError(failure->Message);
    return failure ? failure->Status : kExitOk;
}

// The cards that go on the sheets, each as many times as the deck holds it: one list in set
// order, or one list per kind.
QList<QList<TCard *>> Groups(TCardManager &set, const TCopies &copies, bool byKind)
{
    QList<QList<TCard *>> groups;
    for (qsizetype k = 0; k < set.Count(); ++k) {
        TCardHolder &holder = *set.Items(k);
        if (byKind || groups.isEmpty())
            groups.append(QList<TCard *>());
        for (qsizetype c = 0; c < holder.Count(); ++c)
            groups.last().insert(groups.last().size(), copies.Of(k, c), holder.Items(c));
    }
    return groups;
}

struct SheetRequest
{
    QString set;
    QString folder;
    int columns = kDefaultColumns;
    int rows = kDefaultRows;
    bool byKind = false;
};

// What the arguments ask for; throws UsageError when they do not fit the usage.
SheetRequest RequestOf(const Arguments &arguments)
{
    SheetRequest request;
    request.columns = kColumnsOption.Number(arguments, 1, kMostCells, kDefaultColumns);
    request.rows = kRowsOption.Number(arguments, 1, kMostCells, kDefaultRows);
    if (request.columns * request.rows > kMostCells)
        throw UsageError{u"a sheet holds at most %1 cells; %2 x %3 is too many"_s.arg(kMostCells)
                             .arg(request.columns)
                             .arg(request.rows)};
    RefuseStandardStream(arguments, 1, u"OUTDIR"_s);
    request.set = arguments.Positional[0];
    request.folder = arguments.Positional[1];
    request.byKind = arguments.Has(kByKindOption);
    return request;
}

} // namespace

void CheckSheet(const Arguments &arguments)
{
    RequestOf(arguments);
    TCopies::Check(arguments);
}

int Sheet(const Arguments &arguments)
{
    const std::optional<SheetRequest> request = RequestOf(arguments);
    const int columns = request->columns, rows = request->rows;
    TCardManager set;
    if (const int status = LoadSet(request->set, set); status != kExitOk)
        return status;
    const TCopies copies = TCopies::FromArguments(arguments, set);
    const QDir out(request->folder);
    if (WriteResult failure = MakeOutputFolder(out.path())) {
        PrintError(failure->Message);
        return failure->Status;
    }

    const bool byKind = request->byKind;
    const QList<QList<TCard *>> groups = Groups(set, copies, byKind);
    qsizetype total = 0;
    for (const QList<TCard *> &group : groups)
        total += group.size();
    Progress progress(total);
    QStringList written;
    QImage sheet(columns * kCardWidth, rows * kCardHeight, QImage::Format_RGB32);
    const qsizetype perSheet = qsizetype(columns) * rows;
    qsizetype done = 0, sheetNumber = 0;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QList<TCard *> &cards = groups[g];
        for (qsizetype first = 0; first < cards.size(); first += perSheet) {
            ++sheetNumber;
            sheet.fill(Qt::white);
            const qsizetype count = std::min(perSheet, cards.size() - first);
            {
                QPainter painter(&sheet);
                for (qsizetype i = 0; i < count; ++i) {
                    TCard &card = *cards[first + i];
                    painter.drawImage(int(i % columns) * kCardWidth, int(i / columns) * kCardHeight,
                                      card.RenderPreview().Image());
                    // The sheet keeps the pixels; the set need not, once the card's copies are drawn.
                    if (i + 1 == count || cards[first + i + 1] != &card)
                        card.ReleasePreview();
                    progress.Card(++done, sheetNumber);
                }
            }
            const QString name = byKind ? u"sheet-%1-%2.png"_s.arg(g + 1).arg(first / perSheet + 1)
                                        : u"sheet-%1.png"_s.arg(first / perSheet + 1);
            if (const int status = WritePng(out.filePath(name), sheet); status != kExitOk)
                return status;
            written.append(u"%1: %2"_s.arg(name, count == 1 ? u"1 card"_s : u"%1 cards"_s.arg(count)));
        }
    }
    if (!set.BackBitmap.Empty()) {
        // The back as a card face shows it: its top-left 120 x 170 pixels on white.
        QImage back(kCardWidth, kCardHeight, QImage::Format_RGB32);
        back.fill(Qt::white);
        QPainter(&back).drawImage(0, 0, set.BackBitmap.TopLeft());
        if (const int status = WritePng(out.filePath(u"back.png"_s), back); status != kExitOk)
            return status;
        written.append(u"back.png"_s);
    }
    progress.Done();
    if (!written.isEmpty())
        PrintLine(written.join(u'\n'));
    return kExitOk;
}

} // namespace kartelo::cli
