/*
 * Builds, copies, frees, saves and loads a single card. Saving writes a tag byte before each value
 * and closes with kEnd, which makes the loader return to its caller. Loading goes by tag, not by
 * position, and overwrites just the fields whose tags turn up. Code here that writes Name or Msg
 * directly must also drop the folded search texts.
 */
#include "card.h"

#include "cardholder.h"
#include "cardio.h"
#include "errors.h"
#include "stream.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {
// "新規カード" in code page 932.
const char kNewCardName[] = "\x90\x56\x8B\x4B\x83\x4A\x81\x5B\x83\x68";

// These values are the bytes stored in the file, so renumbering them would make existing files
// load into the wrong fields.
enum CardTag : uint8_t {
    kEnd = 0,
    kName,
    kBitmap,
    kAddRes,
    kSerious,
    kArashi,
    kDqn,
    kAori,
    kSage,
    kTrip,
    kKotehan,
    kMatari,
    kMsg,
};
} // namespace

TCard::TCard(TCardHolder *owner) : Name(kNewCardName), Holder(owner) { owner->Add(this); }

QString TCard::ClassName() const { return u"TCard"_s; }

TCard::~TCard()
{
    Bitmap.Clear();
    Preview.Release();
}

void TCard::SetAddRes(int32_t value)
{
    KARTELO_ASSERT(value >= 0, u"TCard::SetAddRes ... ０以上でなければいけません"_s);
    AddRes = value;
}

void TCard::Assign(const TPersistent *source)
{
    // The cast gives null for a null source as well as for another type, so both go to the base
    // class.
    const auto *card = dynamic_cast<const TCard *>(source);
    if (!card) {
        TPersistent::Assign(source);
        return;
    }
    Name = card->Name;
    // The list that owns this card is not touched. TCardHolder::InsertCopy copies within one kind,
    // so list and Holder agree there.
    Holder = card->Holder;
    Bitmap.Assign(&card->Bitmap);
    AddRes = card->AddRes;
    Serious = card->Serious;
    Arashi = card->Arashi;
    Dqn = card->Dqn;
    Aori = card->Aori;
    Matari = card->Matari;
    Sage = card->Sage;
    Trip = card->Trip;
    Kotehan = card->Kotehan;
    Msg = card->Msg;
    findText_.Forget();
}

void TCard::SaveToStream(TStream &stream) const
{
    using namespace cardio;
    WriteTag(stream, kName);
    WriteString(stream, Name);
    if (!Bitmap.Empty()) {
        WriteTag(stream, kBitmap);
        Bitmap.WriteToStream(stream);
    }
    // Records carry no length, so each width must match the loader's: four bytes here, one for the
    // attributes below. An AddRes of 300 is saved as 03 2C 01 00 00.
    const std::pair<uint8_t, int32_t> numbers[] = {
        {kAddRes, AddRes}, {kSerious, Serious}, {kArashi, Arashi}, {kDqn, Dqn}, {kAori, Aori}};
    for (const auto &[tag, value] : numbers) {
        WriteTag(stream, tag);
        WriteInt(stream, value);
    }
    const std::pair<uint8_t, uint8_t> attributes[] = {{kSage, Sage}, {kTrip, Trip}, {kKotehan, Kotehan}};
    for (const auto &[tag, value] : attributes) {
        WriteTag(stream, tag);
        WriteByte(stream, value);
    }
    WriteTag(stream, kMatari);
    WriteInt(stream, Matari);
    WriteTag(stream, kMsg);
    WriteString(stream, Msg);
    WriteTag(stream, kEnd);
}

void TCard::LoadFromStream(TStream &stream)
{
    using namespace cardio;
    // Dropped before the first read, so no stale form survives a read that throws halfway.
    findText_.Forget();
    uint8_t tag;
    while (ReadTag(stream, tag)) {
        switch (tag) {
        case kEnd:
            return;
        case kName:
            ReadString(stream, Name);
            break;
        case kBitmap:
            Bitmap.ReadFromStream(stream);
            break;
        case kAddRes:
            ReadInt(stream, AddRes);
            break;
        case kSerious:
            ReadInt(stream, Serious);
            break;
        case kArashi:
            ReadInt(stream, Arashi);
            break;
        case kDqn:
            ReadInt(stream, Dqn);
            break;
        case kAori:
            ReadInt(stream, Aori);
            break;
        case kSage:
            ReadByte(stream, Sage);
            break;
        case kTrip:
            ReadByte(stream, Trip);
            break;
        case kKotehan:
            ReadByte(stream, Kotehan);
            break;
        case kMatari:
            ReadInt(stream, Matari);
            break;
        case kMsg:
            ReadString(stream, Msg);
            break;
        default:
            break; // unknown tag: skipped as one byte
        }
    }
}

} // namespace kartelo
