#pragma once

#include <QFont>
#include <QStringList>

namespace kartelo {

// The font a card preview prints its ability values in: regular, drawn without smoothing,
// fully hinted so that every character the preview prints advances by the same whole
// number of pixels, with a character cell (ascent + descent) of kCellHeight pixels.
class TPreviewFont
{
public:
    static constexpr int kCellHeight = 12;
    // Every character a preview line can hold.
    static constexpr char16_t kPrinted[] = u"0123456789-: RMIGDC";

    // The first candidate that gives such a font at some pixel size, at the largest such
    // size. Candidates: the families given, in order, then the system's fixed font, then
    // every installed fixed-pitch family. When none has a cell of exactly kCellHeight,
    // the fixed-pitch candidate whose cell comes closest below it (Exact() is false then).
    // Needs a QGuiApplication.
    static TPreviewFont Choose(const QStringList &families);
    // "ＭＳ ゴシック", for which Debian's IPAGothic stands in; chosen once per process.
    static const TPreviewFont &Instance();

    const QFont &Font() const { return font_; }
    int Ascent() const { return ascent_; }
    int CellHeight() const { return cell_; }
    // The advance of every printed character; 0 when no fixed-pitch font was found at all.
    int Advance() const { return advance_; }
    bool Exact() const { return cell_ == kCellHeight && advance_ > 0; }
    // The width of a line of printed characters.
    int Width(const QString &text) const;

private:
    QFont font_;
    int ascent_ = 0;
    int cell_ = 0;
    int advance_ = 0;
};

} // namespace kartelo
