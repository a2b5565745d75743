#pragma once

#include "setcommand.h"

namespace kartelo {

// Writes one value: a kind's name (HolderName, the place's card ignored), or a card's name,
// picture (Bitmap: loading a picture, or clearing it with an empty one), ability, attribute
// byte or message. A value of another type than the field's is a programming error and
// raises an assertion; so does a negative AddRes, as SetAddRes raises it.
//
// Typing merges: an ability or message edit pushed right after one of the same field of the
// same card, with no CloseMerge between them, joins it as one step; a step joined back to the
// value it started from is no step at all. Names, attributes and pictures never merge.
class TEditFieldCommand : public TSetCommand
{
public:
    TEditFieldCommand(TSetHistory &history, const TSetPlace &place, TSetField field, TFieldValue value);

    bool ChangesNothing() const override;
    void CollectPictures(TPictureSet &pictures) const override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    TSetChange Touched() const;

    TFieldWrite write_;
};

// The set properties dialog closed with OK: the set's back and mask pictures, as one step.
class TManagerPicturesCommand : public TSetCommand
{
public:
    TManagerPicturesCommand(TSetHistory &history, const TBitmap &back, const TBitmap &mask);

    bool ChangesNothing() const override;
    void CollectPictures(TPictureSet &pictures) const override;

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    TSetChange Write(const TBitmap &back, const TBitmap &mask);

    TBitmap oldBack_, oldMask_, newBack_, newMask_;
};

} // namespace kartelo
