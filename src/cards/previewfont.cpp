/*
 * Finds the preview's font by trial: each candidate family is built at falling pixel sizes, and
 * its cell height and character advances are measured. Instance() runs the search once and keeps
 * the result. Width() then relies on the advance found, or measures the text when there is none.
 */
#include "previewfont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

constexpr int kSmallestPixelSize = 6;
constexpr int kLargestPixelSize = 16;

QFont Candidate(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    // Kerning would shift some pairs of characters, and a line would no longer be its length times
    // the advance.
    font.setKerning(false);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// The common whole-pixel advance of every printed character, also along a whole line;
// 0 when the characters differ or the advance is not a whole number of pixels.
int FixedAdvance(const QFontMetricsF &metrics)
{
    const QString printed = QString::fromUtf16(TPreviewFont::kPrinted);
    const qreal advance = metrics.horizontalAdvance(printed.at(0));
    if (advance < 1 || advance != std::floor(advance))
        return 0;
    for (const QChar c : printed)
        if (metrics.horizontalAdvance(c) != advance)
            return 0;
    // Equal single advances do not prove that a line adds up, so the whole string is measured too:
    // 19 characters of 6 pixels must give exactly 114.
    if (metrics.horizontalAdvance(printed) != advance * printed.size())
        return 0;
    return int(advance);
}

} // namespace

int TPreviewFont::Width(const QString &text) const
{
    // With an advance of 6, a line of 17 characters is 102 pixels wide.
    if (advance_ > 0)
        return advance_ * int(text.size());
    return int(std::ceil(QFontMetricsF(font_).horizontalAdvance(text)));
}

TPreviewFont TPreviewFont::Choose(const QStringList &families)
{
    QStringList candidates = families;
    candidates.append(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    for (const QString &family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family))
            candidates.append(family);

    TPreviewFont closest;
    for (const QString &family : candidates) {
        for (int size = kLargestPixelSize; size >= kSmallestPixelSize; --size) {
            const QFont font = Candidate(family, size);
            const QFontMetricsF metrics(font);
            const int cell = int(std::lround(metrics.ascent() + metrics.descent()));
            // A cell must fit and be strictly taller than the best so far, so on a tie the earlier
            // candidate stays. With 10 held, another 10 is passed over, 11 replaces it and 12 ends
            // the search.
            if (cell > kCellHeight || cell <= closest.cell_)
                continue;
            const int advance = FixedAdvance(metrics);
            if (advance == 0)
                continue;
            closest.font_ = font;
            closest.ascent_ = int(std::lround(metrics.ascent()));
            closest.cell_ = cell;
            closest.advance_ = advance;
            if (cell == kCellHeight)
                return closest;
        }
    }
    // advance_ stays 0 on this path, which makes Width() measure and keeps Exact() false even if
    // the cell is 12 pixels high.
    if (closest.advance_ == 0) {
        // No fixed-pitch font at all: the system's fixed font as it is, measured per line.
        closest.font_ = Candidate(QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), 10);
        const QFontMetricsF metrics(closest.font_);
        closest.ascent_ = int(std::lround(metrics.ascent()));
        closest.cell_ = int(std::lround(metrics.ascent() + metrics.descent()));
    }
    return closest;
}

const TPreviewFont &TPreviewFont::Instance()
{
    // The search runs on the first call, so QGuiApplication must exist by then.
    static const TPreviewFont font = Choose({u"ＭＳ ゴシック"_s, u"IPAGothic"_s});
    return font;
}

} // namespace kartelo
