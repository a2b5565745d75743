/*
 * Records one write, or a pair of picture writes, as an undoable step holding the value before and
 * the value after. The constructors read the current values, so a step must be built while the set
 * still holds them; the set changes only when Do writes the new values or Revert the old. Both
 * return a report of the field written, and for a single field also the place to select. Pictures
 * are interned on the way in, which lets later comparisons look at shared contents alone.
 */
#include "editcommands.h"

#include "cardmanager.h"
#include "errors.h"
#include "fieldwrite.h"
#include "picturepool.h"
#include "sethistory.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// The id QUndoStack compares before it asks a step to merge: only typing merges.
constexpr int kTypingId = 1;

bool IsTyped(TSetField field) { return field == TSetField::Msg || IsAbility(field); }

// The step's name in the edit menu: what the user changed.
QString StepName(TSetField field, const TFieldValue &value)
{
    // There is no default case, so a compiler can warn when a field added to the enum has no name
    // here.
    switch (field) {
    case TSetField::HolderName:
        return u"種類の名前の変更"_s;
    case TSetField::CardName:
        return u"カードの名前の変更"_s;
    case TSetField::Bitmap:
        return std::get<TBitmap>(value).Empty() ? u"画像消去"_s : u"画像読み込み"_s;
    case TSetField::AddRes:
        return u"追加レス数の変更"_s;
    case TSetField::Serious:
        return u"まじれす度の変更"_s;
    case TSetField::Arashi:
        return u"荒らし度の変更"_s;
    case TSetField::Dqn:
        return u"DQN度の変更"_s;
    case TSetField::Aori:
        return u"あおり度の変更"_s;
    case TSetField::Matari:
        return u"またーり度の変更"_s;
    case TSetField::Sage:
        return u"sageの変更"_s;
    case TSetField::Trip:
        return u"トリップの変更"_s;
    case TSetField::Kotehan:
        return u"こてはんの変更"_s;
    case TSetField::Msg:
        return u"ぼやきの変更"_s;
    case TSetField::None:
    case TSetField::SetPictures:
        break;
    }
    return {};
}

} // namespace

TEditFieldCommand::TEditFieldCommand(TSetHistory &history, const TSetPlace &place, TSetField field, TFieldValue value)
    : TSetCommand(history)
{
    // This comes first because the std::get calls below and in StepName throw on a value of
    // another type.
    KARTELO_ASSERT(FitsField(field, value), u"TEditFieldCommand ... 項目と値の型が違います"_s);
    // A kind's name belongs to no card, so the card index is dropped and the place compares equal
    // whichever card was current.
    const TSetPlace at = field == TSetField::HolderName ? TSetPlace{place.Holder, -1} : place;
    TFieldValue before = ReadField(Manager(), at, field); // checks the indexes
    if (field == TSetField::AddRes) {
        // The card's own check, with its own message; the card keeps its value.
        TCard &card = CardAt(Manager(), at);
        // The setter is called only for its check. The old number is put back directly, since it
        // may itself be one the setter refuses.
        const int32_t kept = card.AddRes;
        card.SetAddRes(std::get<int32_t>(value));
        card.AddRes = kept;
    }
    // Equal pictures come out sharing contents, so loading the same image again gives a step that
    // changes nothing.
    if (field == TSetField::Bitmap) {
        before = history.InternPicture(std::get<TBitmap>(before));
        value = history.InternPicture(std::get<TBitmap>(value));
    }
    // The name is taken before the value is moved from on the next line.
    setText(StepName(field, value));
    write_ = TFieldWrite{at, field, std::move(before), std::move(value)};
}

bool TEditFieldCommand::ChangesNothing() const { return SameValue(write_.Before, write_.After); }

void TEditFieldCommand::CollectPictures(TPictureSet &pictures) const
{
    if (write_.Field != TSetField::Bitmap)
        return;
    pictures.Add(std::get<TBitmap>(write_.Before));
    pictures.Add(std::get<TBitmap>(write_.After));
}

// QUndoStack never tries to merge a step whose id is -1.
int TEditFieldCommand::id() const { return IsTyped(write_.Field) ? kTypingId : -1; }

bool TEditFieldCommand::mergeWith(const QUndoCommand *other)
{
    // The cast relies on the ids being equal, so no other class of step may return kTypingId.
    const auto *next = static_cast<const TEditFieldCommand *>(other);
    if (next->write_.Field != write_.Field || next->write_.Place != write_.Place || !MayMergeWith(*next))
        return false;
    // Before stays as it is: "a" to "ab" joined by "ab" to "abc" becomes "a" to "abc". Nothing is
    // written, as the stack has already redone the newer step.
    write_.After = next->write_.After;
    // Typing 5 to 7 and then 7 to 5 ends where it began, and the stack then deletes the obsolete
    // step.
    setObsolete(ChangesNothing());
    return true;
}

TSetChange TEditFieldCommand::Do()
{
    write_.Apply(Manager());
    return Touched();
}

TSetChange TEditFieldCommand::Revert()
{
    write_.Revert(Manager());
    return Touched();
}

TSetChange TEditFieldCommand::Touched() const
{
    TSetChange change;
    change.Field = write_.Field;
    change.Select = write_.Place;
    return change;
}

// The old pictures are interned before the new, so a new picture with the same contents takes over
// the old one's.
TManagerPicturesCommand::TManagerPicturesCommand(TSetHistory &history, const TBitmap &back, const TBitmap &mask)
    : TSetCommand(history), oldBack_(history.InternPicture(history.Manager().BackBitmap)),
      oldMask_(history.InternPicture(history.Manager().MaskBitmap)), newBack_(history.InternPicture(back)),
      newMask_(history.InternPicture(mask))
{
    setText(u"カード裏画像とマスクの変更"_s);
}

bool TManagerPicturesCommand::ChangesNothing() const
{
    return oldBack_.Data() == newBack_.Data() && oldMask_.Data() == newMask_.Data();
}

void TManagerPicturesCommand::CollectPictures(TPictureSet &pictures) const
{
    // Contents shared by several of the four are counted once by the set.
    for (const TBitmap *picture : {&oldBack_, &oldMask_, &newBack_, &newMask_})
        pictures.Add(*picture);
}

TSetChange TManagerPicturesCommand::Do() { return Write(newBack_, newMask_); }

TSetChange TManagerPicturesCommand::Revert() { return Write(oldBack_, oldMask_); }

TSetChange TManagerPicturesCommand::Write(const TBitmap &back, const TBitmap &mask)
{
    Manager().BackBitmap.Assign(&back);
    Manager().MaskBitmap.Assign(&mask);
    TSetChange change;
    change.Field = TSetField::SetPictures;
    return change;
}

} // namespace kartelo
