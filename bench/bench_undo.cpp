// The undo history's figures, each beside its natural limit:
//   undoing and redoing the deletion of a card in the middle of a kind of 3,000 and of 30,000
//   cards       vs taking the same card out of the kind and putting it back, in the model
//   a keystroke merged into the message's step
//               vs storing the same message with the card's setter
//   the pictures a history of 1,000 loads and clears of one 1 MB picture holds (and the
//   heap it takes)
//               vs that one picture
// Run: bench_undo [--short] [benchmark flags]
#include "cardmanager.h"
#include "cardscommands.h"
#include "editcommands.h"
#include "sethistory.h"

#include "benchtable.h"

#include <QImage>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace kartelo;
using namespace Qt::Literals::StringLiterals;

namespace {

// A set of one kind of the given number of cards, each with a name and a message.
void FillKind(TCardManager &m, int cards)
{
    auto *kind = new TCardHolder(&m);
    for (int i = 0; i < cards; ++i) {
        auto *card = new TCard(kind);
        card->SetName(ToAnsi(u"カード %1"_s.arg(i)));
        card->SetMsg("grumble");
    }
}

void BM_UndoRedoDeleteCard(benchmark::State &state)
{
    TCardManager m;
    FillKind(m, int(state.range(0)));
    TSetHistory h(m);
    h.Push<TCardsCommand>(u"カード削除"_s, TSetPlace{0, state.range(0) / 2}, TSetPlace{});
    for (auto _ : state) {
        h.Undo();
        h.Redo();
    }
}

void BM_TakeCardOutAndBack(benchmark::State &state)
{
    TCardManager m;
    FillKind(m, int(state.range(0)));
    TCardHolder *kind = m.Items(0);
    const qsizetype middle = state.range(0) / 2;
    for (auto _ : state) {
        std::unique_ptr<TCard> card = kind->Extract(middle);
        kind->Add(card.release());
        kind->Move(kind->Count() - 1, middle);
        benchmark::DoNotOptimize(kind->Items(middle));
    }
}

void BM_TypeInMessage(benchmark::State &state)
{
    TCardManager m;
    FillKind(m, 1);
    TSetHistory h(m);
    AnsiString text;
    for (auto _ : state) {
        text += 'a';
        if (text.size() > 200)
            text.clear();
        h.Push<TEditFieldCommand>(TSetPlace{0, 0}, TSetField::Msg, text);
    }
}

void BM_SetMessage(benchmark::State &state)
{
    TCardManager m;
    FillKind(m, 1);
    TCard *card = m.Items(0)->Items(0);
    AnsiString text;
    for (auto _ : state) {
        text += 'a';
        if (text.size() > 200)
            text.clear();
        card->SetMsg(text);
        benchmark::DoNotOptimize(card->Msg.data());
    }
}

BENCHMARK(BM_UndoRedoDeleteCard)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TakeCardOutAndBack)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetMessage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args = benchtable::ReadCommandLine(argc, argv).args;
    int count = int(args.size());

    // A history of 1,000 loads and clears of a 1 MB picture, each load a fresh decoding of
    // the same file, measured before any benchmark warms the heap up.
    QImage image(592, 592, QImage::Format_RGB32);
    image.fill(qRgb(30, 120, 210));
    const QByteArray file = TBitmap::FromImage(image).ToBytes();
    image = QImage();
    const qint64 pictureBytes = TPictureSet::BytesOf(*TBitmap::FromFileBytes(file).Data());
    malloc_trim(0);
    const size_t heapBefore = benchtable::HeapInUse();
    qint64 heldBytes = 0;
    size_t heap = 0;
    {
        TCardManager m;
        FillKind(m, 1);
        TSetHistory h(m);
        for (int i = 0; i < 1000; ++i) {
            h.Push<TEditFieldCommand>(TSetPlace{0, 0}, TSetField::Bitmap, TBitmap::FromFileBytes(file));
            h.Push<TEditFieldCommand>(TSetPlace{0, 0}, TSetField::Bitmap, TBitmap());
        }
        heldBytes = h.HeldPictures().Bytes();
        malloc_trim(0);
        heap = benchtable::HeapInUse() - heapBefore;
    }

    benchmark::Initialize(&count, args.data());
    benchtable::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    benchtable::Header();
    for (const char *cards : {"3000", "30000"})
        benchtable::Timed(collector, std::string("undo + redo: delete a card of ") + cards,
                          std::string("BM_UndoRedoDeleteCard/") + cards,
                          "the card out and back: ", std::string("BM_TakeCardOutAndBack/") + cards,
                          "< 5 ms, flat beside it");
    benchtable::Timed(collector, "a keystroke merged into the message's step", "BM_TypeInMessage",
                      "SetMsg: ", "BM_SetMessage", "(for information)");
    const double one = double(pictureBytes);
    benchtable::Row("1,000 loads + clears of 1 MB: pictures held", benchtable::Megabytes(double(heldBytes), 2),
                    "one picture: " + benchtable::Megabytes(one, 2), double(heldBytes) / one, "<= 1.00x");
    benchtable::Row("  the same history: heap in use", benchtable::Megabytes(double(heap), 2),
                    "one picture: " + benchtable::Megabytes(one, 2), double(heap) / one, "<= 2.00x");
    return 0;
}
