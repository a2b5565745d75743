#include "cardquery.h"

#include "cardmanager.h"

#include <string_view>

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

enum Op { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual };

struct NumberName
{
    QString Long, Short;
    int32_t TCard::*Field;
};

const NumberName kNumberNames[] = {
    {u"addres"_s, u"r"_s, &TCard::AddRes}, {u"serious"_s, u"s"_s, &TCard::Serious},
    {u"arashi"_s, u"a"_s, &TCard::Arashi}, {u"dqn"_s, u"d"_s, &TCard::Dqn},
    {u"aori"_s, u"o"_s, &TCard::Aori},     {u"matari"_s, u"m"_s, &TCard::Matari},
};

bool Compare(int64_t value, int op, int64_t against)
{
    switch (op) {
    case Less:
        return value < against;
    case LessOrEqual:
        return value <= against;
    case Greater:
        return value > against;
    case GreaterOrEqual:
        return value >= against;
    case Equal:
        return value == against;
    default:
        return value != against;
    }
}

bool IsAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The words of the query; a quoted word is marked by a leading '"' kept on it.
QStringList Words(const QString &query)
{
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (const QChar c : query) {
        if (c == u'"') {
            if (!quoted && !inWord)
                word = u"\""_s;
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

} // namespace

QString FoldForFind(const QString &text, bool matchCase, bool kanaAlike)
{
    QString folded = IsAscii(text) ? text : text.normalized(QString::NormalizationForm_KC);
    if (!matchCase)
        folded = folded.toCaseFolded();
    if (kanaAlike) {
        for (QChar &c : folded) // katakana ァ (U+30A1) to ヶ (U+30F6) as hiragana
            if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
                c = QChar(char16_t(c.unicode() - 0x60));
    }
    return folded;
}

TCardQuery::TCardQuery(const QString &query, const TFindOptions &options) : options_(options)
{
    static const QRegularExpression condition(u"^([A-Za-z]+)(<=|>=|<>|!=|==|<|>|=)([-+]?[0-9]+)$"_s);
    static const QStringList ops{u"<"_s, u"<="_s, u">"_s, u">="_s, u"="_s, u"!="_s};
    const QString widthFolded = query.normalized(QString::NormalizationForm_KC);
    for (const QString &word : Words(widthFolded)) {
        if (word.startsWith(u'"')) {
            if (word.size() > 1)
                words_ << FoldForFind(word.mid(1), options.MatchCase, options.KanaAlike);
            continue;
        }
        if (const QRegularExpressionMatch m = condition.match(word); m.hasMatch()) {
            const QString name = m.captured(1).toLower();
            int32_t TCard::*field = nullptr;
            for (const NumberName &n : kNumberNames)
                if (name == n.Long || name == n.Short)
                    field = n.Field;
            bool ok = false;
            const int64_t value = m.captured(3).toLongLong(&ok);
            if (field && ok) {
                QString op = m.captured(2);
                if (op == u"=="_s)
                    op = u"="_s;
                else if (op == u"<>"_s)
                    op = u"!="_s;
                numbers_.push_back({field, int(ops.indexOf(op)), value});
                continue;
            }
        }
        const bool negated = word.size() > 1 && (word.startsWith(u'!') || word.startsWith(u'-'));
        const QString attribute = (negated ? word.mid(1) : word).toLower();
        if (attribute == u"sage"_s || attribute == u"trip"_s || attribute == u"kotehan"_s) {
            uint8_t TCard::*field = attribute == u"sage"_s ? &TCard::Sage
                : attribute == u"trip"_s                   ? &TCard::Trip
                                                           : &TCard::Kotehan;
            attributes_.push_back({field, !negated});
            continue;
        }
        words_ << FoldForFind(word, options.MatchCase, options.KanaAlike);
    }
    // Every folding makes more texts alike, and each maps a text a character at a time, so a
    // word found as asked is found with every folding on too: the kept texts pass over the
    // cards that cannot match.
    // The kept texts are the answer when every folding is asked, unless a word holds half a
    // character, which UTF-8 cannot tell from the replacement character of a text.
    foldedAnswers_ = !options.MatchCase && options.KanaAlike;
    for (const QString &word : std::as_const(words_)) {
        foldedAnswers_ = foldedAnswers_ && word.isValidUtf16();
        QByteArray bytes = FoldForFind(word, false, true).toUtf8();
        QByteArrayMatcher matcher(bytes);
        folded_.push_back({std::move(bytes), std::move(matcher)});
    }
}

bool TCardQuery::Matches(const TCard &card) const
{
    for (const NumberCondition &n : numbers_)
        if (!Compare(card.*n.Field, n.Op, n.Value))
            return false;
    for (const AttributeCondition &a : attributes_)
        if ((card.*a.Field != 0) != a.Ticked)
            return false;
    if (words_.isEmpty())
        return true;
    return MatchesFolded(card) && (foldedAnswers_ || MatchesAsAsked(card));
}

bool TCardQuery::MatchesFolded(const TCard &card) const
{
    const TFindText::Views texts = card.FindText();
    auto has = [](std::string_view text, const FoldedWord &word) {
        return word.Matcher.indexIn(text.data(), qsizetype(text.size())) >= 0;
    };
    for (const FoldedWord &word : folded_)
        if (!(options_.Names && has(texts.Name, word)) && !(options_.Messages && has(texts.Msg, word)))
            return false;
    return true;
}

bool TCardQuery::MatchesAsAsked(const TCard &card) const
{
    // Each word on its own, in the name or the message: a word never spans the two.
    QString name, msg;
    if (options_.Names)
        name = FoldForFind(FromAnsi(card.Name), options_.MatchCase, options_.KanaAlike);
    if (options_.Messages)
        msg = FoldForFind(FromAnsi(card.Msg), options_.MatchCase, options_.KanaAlike);
    for (const QString &word : words_)
        if (!(options_.Names && name.contains(word)) && !(options_.Messages && msg.contains(word)))
            return false;
    return true;
}

std::optional<TFindResult> FindCard(const TCardManager &set, const TCardQuery &query, TCardPosition from, bool backward)
{
    // The cards in set order, counted from 0; the search starts after (before) the card at
    // `from`, which comes last.
    qsizetype total = 0;
    qsizetype start = -1; // the number of the card at from, or of the place before it
    for (qsizetype k = 0; k < set.Count(); ++k) {
        if (k == from.Holder)
            start = from.Card >= 0 ? total + from.Card : (backward ? total : total - 1);
        total += set.Items(k)->Count();
    }
    if (total == 0)
        return std::nullopt;
    if (start < 0 && from.Holder < 0)
        start = backward ? total : -1;
    // Walks kind by kind so that each step is a constant cost.
    qsizetype k = 0, c = 0;
    auto place = [&](qsizetype number) {
        k = 0;
        while (number >= set.Items(k)->Count()) {
            number -= set.Items(k)->Count();
            ++k;
        }
        c = number;
    };
    const qsizetype step = backward ? -1 : 1;
    qsizetype number = ((start + step) % total + total) % total;
    place(number);
    for (qsizetype i = 0; i < total; ++i) {
        if (query.Matches(*set.Items(k)->Items(c))) {
            const bool wrapped = backward ? number >= start : number <= start;
            return TFindResult{{k, c}, wrapped};
        }
        number += step;
        if (number == total) {
            // Round to the set's first card, past the kinds without one.
            number = 0;
            place(number);
        } else if (number < 0) {
            number = total - 1;
            k = set.Count() - 1;
            while (set.Items(k)->Count() == 0)
                --k;
            c = set.Items(k)->Count() - 1;
        } else if (backward) {
            --c;
            while (c < 0) {
                --k;
                c = set.Items(k)->Count() - 1;
            }
        } else {
            ++c;
            while (c >= set.Items(k)->Count()) {
                ++k;
                c = 0;
            }
        }
    }
    return std::nullopt;
}

} // namespace kartelo
