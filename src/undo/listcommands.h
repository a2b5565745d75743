#pragma once

#include "setcommand.h"

#include <memory>

namespace kartelo {

class TCard;
class TCardHolder;

// The steps that add, remove and move kinds, and the one that adds a card (cards deleted,
// duplicated and moved are TCardsCommand steps). Each holds the kind or card it took out of
// the set (and owns it) while that is out, and puts the same object back, so that every
// field, picture and byte comes back as it was.

// Add kind: a new kind named "新規種類" at the end of the set.
class TAddHolderCommand : public TSetCommand
{
public:
    explicit TAddHolderCommand(TSetHistory &history);
    ~TAddHolderCommand() override;
    void CollectPictures(TPictureSet &pictures) const override;

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    qsizetype index_;
    std::unique_ptr<TCardHolder> held_;
};

// Add card: a new card named "新規カード" at the end of the kind.
class TAddCardCommand : public TSetCommand
{
public:
    TAddCardCommand(TSetHistory &history, qsizetype holder);
    ~TAddCardCommand() override;
    void CollectPictures(TPictureSet &pictures) const override;

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    TSetPlace place_;
    std::unique_ptr<TCard> held_;
};

// Delete kind, with its cards; named as the command that takes it (種類削除 unless given).
class TDeleteHolderCommand : public TSetCommand
{
public:
    TDeleteHolderCommand(TSetHistory &history, qsizetype holder, const QString &name = QString());
    ~TDeleteHolderCommand() override;
    void CollectPictures(TPictureSet &pictures) const override;

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    qsizetype index_;
    std::unique_ptr<TCardHolder> held_;
};

// Moves a kind to another place in the set; the kinds between shift by one.
class TMoveHolderCommand : public TSetCommand
{
public:
    TMoveHolderCommand(TSetHistory &history, qsizetype from, qsizetype to);
    bool ChangesNothing() const override { return from_ == to_; }

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    TSetChange Moved(qsizetype from, qsizetype to);

    qsizetype from_, to_;
};

} // namespace kartelo
