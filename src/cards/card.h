#pragma once

#include "bitmap.h"
#include "findtext.h"
#include "persistent.h"
#include "raster.h"
#include "text.h"

#include <cstdint>

namespace kartelo {

class TCardHolder;
class TStream;

// One card of a kind. Other code reads the fields directly and changes texts, numbers and
// attributes only through the setters, which store and do nothing else but drop the folded
// forms a search keeps of the name and message.
class TCard : public TPersistent
{
public:
    // Appends the new card to the owner's cards; the owner frees it.
    explicit TCard(TCardHolder *owner);
    ~TCard() override;
    TCard(const TCard &) = delete;
    TCard &operator=(const TCard &) = delete;

    QString ClassName() const override;
    // Copies every field but Preview from another card. Holder becomes the source's kind
    // (the reference only). Anything else raises the assignment error.
    void Assign(const TPersistent *source) override;

    void SetName(const AnsiString &value)
    {
        Name = value;
        findText_.Forget();
    }
    // Asserts value >= 0; AddRes keeps its value when the assertion fails.
    void SetAddRes(int32_t value);
    void SetSerious(int32_t value) { Serious = value; }
    void SetArashi(int32_t value) { Arashi = value; }
    void SetDqn(int32_t value) { Dqn = value; }
    void SetAori(int32_t value) { Aori = value; }
    void SetMatari(int32_t value) { Matari = value; }
    void SetSage(uint8_t value) { Sage = value; }
    void SetTrip(uint8_t value) { Trip = value; }
    void SetKotehan(uint8_t value) { Kotehan = value; }
    void SetMsg(const AnsiString &value)
    {
        Msg = value;
        findText_.Forget();
    }

    // The name and message as a search compares them (TFindText), folded on first use and
    // kept until either text is written again.
    TFindText::Views FindText() const { return findText_.Get(Name, Msg); }
    // The bytes the folded forms hold beside the texts.
    size_t FindTextBytes() const { return findText_.HeldBytes(); }

    // Draws the card face into Preview and returns it: the top-left of the picture with the
    // six ability values printed in two lines.
    const TRaster &RenderPreview();
    // Frees what a render leaves behind, the preview's pixels and the picture's decoded
    // top-left, for a card that is not shown any more; the next render makes them again.
    void ReleasePreview();

    // The card's records in a card set file.
    void LoadFromStream(TStream &stream);
    void SaveToStream(TStream &stream) const;

    AnsiString Name;
    TCardHolder *Holder = nullptr; // the kind it was created in or moved to; Assign copies the source's
    TBitmap Bitmap;                // the card's picture, any size, possibly empty
    int32_t AddRes = 0;            // replies added to the opponent
    int32_t Serious = 0;
    int32_t Arashi = 0;
    int32_t Dqn = 0;
    int32_t Matari = 0;
    int32_t Aori = 0;
    uint8_t Sage = 0; // attribute bytes: 0 off, anything else on, kept as read
    uint8_t Trip = 0;
    uint8_t Kotehan = 0;
    TRaster Preview{kCardWidth, kCardHeight}; // the card face; pixels made by the first render
    AnsiString Msg;                           // lines separated by CR LF

private:
    mutable TFindText findText_;
};

} // namespace kartelo
