#pragma once

// The set the benchmarks measure: one kind per 100 cards, each card with a picture of its own
// (filled with a colour of its own, so no two pictures share their bytes), an ability value
// and a two-line message.

#include "card.h"
#include "cardholder.h"
#include "cardmanager.h"

#include <QImage>
#include <QSize>

namespace benchset {

inline void FillSet(kartelo::TCardManager &m, int cards, QSize picture)
{
    QImage image(picture, QImage::Format_RGB32);
    kartelo::TCardHolder *kind = nullptr;
    for (int i = 0; i < cards; ++i) {
        if (i % 100 == 0)
            kind = new kartelo::TCardHolder(&m);
        image.fill(qRgb(i % 256, (i / 256) % 256, 128));
        auto *card = new kartelo::TCard(kind);
        const kartelo::TBitmap bitmap = kartelo::TBitmap::FromImage(image);
        card->Bitmap.Assign(&bitmap);
        card->SetAddRes(i % 1000);
        card->SetMsg("message\r\nline two");
    }
}

} // namespace benchset
