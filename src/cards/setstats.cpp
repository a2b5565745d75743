/*
 * Reduces cards to counts, averages and histograms. The holder and set overloads only collect card
 * pointers for the vector overload, which passes one ability's values at a time to AbilityOf and,
 * through it, to HistogramOf. The whole set is computed afresh from all its cards, since medians
 * and bars of single kinds cannot be merged. The pointers are borrowed for the call and no state
 * outlives it.
 */
#include "setstats.h"

#include "cardmanager.h"

#include <algorithm>

namespace kartelo {

namespace {

// Rounds down to a multiple of the width, for negative values too.
int64_t FloorTo(int64_t value, int64_t width)
{
    const int64_t q = value / width;
    // Division truncates toward zero: for -7 and width 5, q is -1 and -5 lies above the value, so
    // q drops to -2 and the result is -10.
    return (q * width > value ? q - 1 : q) * width;
}

std::optional<TAbilityFigures> AbilityOf(std::vector<int32_t> values)
{
    if (values.empty())
        return std::nullopt;
    TAbilityFigures figures;
    std::sort(values.begin(), values.end());
    figures.Min = values.front();
    figures.Max = values.back();
    int64_t sum = 0;
    for (const int32_t value : values)
        sum += value;
    const size_t n = values.size();
    figures.Mean = double(sum) / double(n);
    // Relies on the sort above. Four values average indexes 1 and 2, converted to double before
    // adding so that the sum cannot overflow int32_t.
    figures.Median = n % 2 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2.0;
    figures.Histogram = HistogramOf(values);
    return figures;
}

} // namespace

std::vector<THistogramBin> HistogramOf(const std::vector<int32_t> &values)
{
    if (values.empty())
        return {};
    const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
    // Widened to 64 bits because max - min can exceed the int32_t range.
    const int64_t min = *minIt, max = *maxIt;
    constexpr int64_t kMostBins = 10;
    int64_t width = 1;
    // Tries widths 1, 2, 5, 10, 20 and so on until the bars are few enough, counting from the
    // rounded-down start. Values 3 to 27 need 25 bars at width 1, 13 at width 2 (from 2) and 6 at
    // width 5 (from 0), so 5 is taken.
    for (int64_t scale = 1;; scale *= 10) {
        bool fits = false;
        for (const int64_t step : {1, 2, 5}) {
            width = step * scale;
            if ((max - FloorTo(min, width)) / width + 1 <= kMostBins) {
                fits = true;
                break;
            }
        }
        // The break above leaves only the loop over steps; the flag ends the outer one.
        if (fits)
            break;
    }
    const int64_t first = FloorTo(min, width);
    std::vector<THistogramBin> bins(size_t((max - first) / width + 1));
    for (size_t i = 0; i < bins.size(); ++i) {
        bins[i].From = first + int64_t(i) * width;
        bins[i].To = bins[i].From + width - 1;
    }
    // No index falls outside, as first <= value <= max: with first 0 and width 5, 27 goes to bar
    // 5, which covers 25 to 29.
    for (const int32_t value : values)
        ++bins[size_t((value - first) / width)].Cards;
    return bins;
}

TCardFigures FiguresOf(const std::vector<const TCard *> &cards)
{
    TCardFigures figures;
    figures.Cards = qsizetype(cards.size());
    for (size_t a = 0; a < kAbilityFields.size(); ++a) {
        std::vector<int32_t> values;
        values.reserve(cards.size());
        for (const TCard *card : cards)
            values.push_back(card->*kAbilityFields[a].Field);
        // The slot follows the position in kAbilityFields, so both arrays must keep the same order
        // and length; it stays nullopt when there are no cards.
        figures.Abilities[a] = AbilityOf(std::move(values));
    }
    for (const TCard *card : cards) {
        if (!card->Bitmap.Empty())
            ++figures.WithPicture;
        for (size_t a = 0; a < kAttributeFields.size(); ++a)
            if (card->*kAttributeFields[a].Field)
                ++figures.Attributes[a];
    }
    return figures;
}

TCardFigures FiguresOf(const TCardHolder &holder)
{
    std::vector<const TCard *> cards;
    cards.reserve(size_t(holder.Count()));
    for (qsizetype c = 0; c < holder.Count(); ++c)
        cards.push_back(holder.Items(c));
    return FiguresOf(cards);
}

TSetFigures FiguresOf(const TCardManager &set)
{
    TSetFigures figures;
    figures.Kinds = set.Count();
    std::vector<const TCard *> all;
    for (qsizetype k = 0; k < set.Count(); ++k) {
        const TCardHolder &holder = *set.Items(k);
        figures.PerKind.push_back(FiguresOf(holder));
        for (qsizetype c = 0; c < holder.Count(); ++c)
            all.push_back(holder.Items(c));
    }
    figures.All = FiguresOf(all);
    return figures;
}

} // namespace kartelo
