#pragma once

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kartelo {

class TCard;
class TCardManager;

// Where the find box looks and how it compares.
struct TFindOptions
{
    bool Names = true;
    bool Messages = true;
    bool MatchCase = false; // else upper and lower case letters are alike
    bool KanaAlike = false; // hiragana and katakana alike
};

// The text as it is compared: full- and half-width forms made one (NFKC: "Ａ１" is "A1",
// half-width katakana are full-width), lower case unless the case matters, and katakana as
// hiragana when the two are alike.
QString FoldForFind(const QString &text, bool matchCase, bool kanaAlike);

// A query of the find box: words to find in a card's name or message, and conditions on
// its numbers and attributes, all of which a card must meet.
//
// The query is read after folding its widths, so "Ｒ＞＝１００" is "R>=100". Words are
// separated by blanks; "..." keeps blanks in a word and never makes it a condition. A word of
// the form FIELD OP NUMBER is a condition on an ability: FIELD is AddRes (R), Serious (S),
// Arashi (A), Dqn (D), Aori (O) or Matari (M), in any case; OP is <, <=, >, >=, = (==) or
// != (<>). The words sage, trip and kotehan (any case) ask for the attribute ticked, with a
// leading ! or - for it unticked. Any other word is text that must appear in the name or the
// message (as the options say), each word on its own.
class TCardQuery
{
public:
    TCardQuery() = default;
    TCardQuery(const QString &query, const TFindOptions &options);

    // Nothing to look for: no words and no conditions.
    bool Empty() const { return words_.isEmpty() && numbers_.empty() && attributes_.empty(); }
    bool Matches(const TCard &card) const;

private:
    struct NumberCondition
    {
        int32_t TCard::*Field;
        int Op; // one of the comparisons, by index (see the .cpp)
        int64_t Value;
    };
    struct AttributeCondition
    {
        uint8_t TCard::*Field;
        bool Ticked;
    };

    // The words as the card's kept texts are folded (every folding on, in UTF-8), each with
    // its matcher: a card without them all is passed over at once. With fewer foldings
    // asked, a card that has them is checked against words_ folded as asked.
    struct FoldedWord
    {
        QByteArray Bytes;
        QByteArrayMatcher Matcher;
    };
    bool MatchesFolded(const TCard &card) const;
    bool MatchesAsAsked(const TCard &card) const;

    TFindOptions options_;
    QStringList words_; // folded as the options ask
    std::vector<FoldedWord> folded_;
    bool foldedAnswers_ = false; // the folded words alone decide
    std::vector<NumberCondition> numbers_;
    std::vector<AttributeCondition> attributes_;
};

// A card's place in the set: its kind and its index there.
struct TCardPosition
{
    qsizetype Holder = -1;
    qsizetype Card = -1;
};

struct TFindResult
{
    TCardPosition Found;
    bool Wrapped = false; // the search went past the set's end (or start) to get there
};

// The next card after the one at `from` (or the one before it, backward) that the query
// matches, in set order and around past the end; the card at `from` itself comes last. From a
// kind without a card (Card -1) the search begins with that kind's first card (last, going
// backward, from the kind before it); from no kind (Holder -1), at the set's start (end).
std::optional<TFindResult> FindCard(const TCardManager &set, const TCardQuery &query, TCardPosition from,
                                    bool backward);

} // namespace kartelo
