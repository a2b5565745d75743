#pragma once

#include "setcommand.h"

#include <memory>

namespace kartelo {

class TCard;
class TCardHolder;

// The steps that add, remove and move kinds and cards. Each holds the kind or card it took
// out of the set (and owns it) while that is out, and puts the same object back, so that
// every field, picture and byte comes back as it was.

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

// Delete card.
class TDeleteCardCommand : public TSetCommand
{
public:
    TDeleteCardCommand(TSetHistory &history, const TSetPlace &card);
    ~TDeleteCardCommand() override;
    void CollectPictures(TPictureSet &pictures) const override;

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    TSetPlace place_;
    std::unique_ptr<TCard> held_;
};

// Duplicate card: a copy of the card (every field, the picture shared) right after it.
class TDuplicateCardCommand : public TSetCommand
{
public:
    TDuplicateCardCommand(TSetHistory &history, const TSetPlace &card);
    ~TDuplicateCardCommand() override;
    void CollectPictures(TPictureSet &pictures) const override;

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    TSetPlace source_;
    std::unique_ptr<TCard> held_;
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

// Moves a card to another place in its kind; the cards between shift by one.
class TMoveCardCommand : public TSetCommand
{
public:
    TMoveCardCommand(TSetHistory &history, qsizetype holder, qsizetype from, qsizetype to);
    bool ChangesNothing() const override { return from_ == to_; }

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    TSetChange Moved(qsizetype from, qsizetype to);

    qsizetype holder_, from_, to_;
};

// Moves a card to the end of a kind (a card row dropped on a kind row), its own or another.
class TMoveCardToHolderCommand : public TSetCommand
{
public:
    TMoveCardToHolderCommand(TSetHistory &history, const TSetPlace &card, qsizetype target);
    bool ChangesNothing() const override { return from_ == to_; }

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    TSetPlace from_, to_;
};

} // namespace kartelo
