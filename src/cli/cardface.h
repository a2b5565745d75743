#pragma once

// A card face at print size, for a printed page or an image file: the picture's top-left
// 120 x 170 pixels (on white) scaled by one factor on both axes, the largest with which they
// fit the card, centred on it, with their edge pixels repeated out to the card's edges and
// bleed; the two lines of ability values as text in the character cells the preview gives
// them, sharp at any size.

#include <QImage>
#include <QRectF>

class QPainter;

namespace kartelo {
class TCard;
} // namespace kartelo

namespace kartelo::cli {

// Where the picture's 120 x 170 pixels lie on a card whose edges are `trim`: centred, each
// pixel a square.
QRectF PictureRect(const QRectF &trim);

// The face as an image for a page of `trim` (with `bleed` around it): each pixel of the picture
// made a square of factor x factor, with as many of its edge pixels repeated all round as cover
// the rest of the card and the bleed. `drawn` is where the image goes.
struct EnlargedFace
{
    QImage Image;
    QRectF Drawn;
};
EnlargedFace EnlargeFace(const QImage &topLeft, int factor, const QRectF &trim, double bleed);

// The face in `size` pixels, the card's edges at `trim` within it (the rest is bleed): every
// pixel takes the colour of the picture pixel nearest to it, the edge pixels' beyond the
// picture.
QImage ScaledFace(const QImage &topLeft, const QSize &size, const QRectF &trim);

// Draws the card's two lines of values on a face whose picture lies at `picture`, each
// character in its cell, on white, cut at the picture's right edge.
void DrawValues(QPainter &painter, const TCard &card, const QRectF &picture);

} // namespace kartelo::cli
