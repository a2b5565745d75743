#pragma once

#include <QString>

#include <array>

namespace kartelo {

class TCard;

// One of the two lines of ability values a card preview prints: its text and the top-left
// corner of its first character cell, in preview pixels. The preview draws them in pixels;
// a printed card draws the same lines as vector text at the same places.
struct TPreviewLine
{
    int X = 0;
    int Y = 0;
    QString Text;
};

// "R:%3d M:%3d I:%3d" at (10, 120) and "G:%3d D:%3d C:%3d" at (10, 132), one character cell
// (TPreviewFont::kCellHeight) below.
std::array<TPreviewLine, 2> PreviewLines(const TCard &card);

} // namespace kartelo
