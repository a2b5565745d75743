// Find sees a card's name and message as they are now, whichever way they were written after
// an earlier search folded and kept them: the setters, a copy from another card, a card read
// again from a stream, a field edit of the history (a rename, an edited message) done, undone
// and redone. And the kept forms fold as the find box asks, case and kana included.
#include "cardmanager.h"
#include "cardquery.h"
#include "editcommands.h"
#include "sethistory.h"
#include "stream.h"

#include <QtTest>

#include <functional>

using namespace kartelo;
using namespace Qt::Literals::StringLiterals;

namespace {

// The set every row starts from: one kind of two cards, the first named "古い名前" with the
// message "古い本文", the second "ほか" with no message.
struct Fixture
{
    Fixture() : history(set)
    {
        auto *kind = new TCardHolder(&set);
        first = new TCard(kind);
        first->SetName(ToAnsi(u"古い名前"_s));
        first->SetMsg(ToAnsi(u"古い本文"_s));
        (new TCard(kind))->SetName(ToAnsi(u"ほか"_s));
        other = new TCard(new TCardHolder(&otherSet));
    }
    // The card the words of the query are found in first from the set's start, or none.
    const TCard *Find(const QString &words, TFindOptions options = {}) const
    {
        const auto found = FindCard(set, TCardQuery(words, options), {0, 1}, false);
        return found ? set.Items(found->Found.Holder)->Items(found->Found.Card) : nullptr;
    }
    void Edit(TSetField field, const QString &text)
    {
        history.Push<TEditFieldCommand>(TSetPlace{0, 0}, field, TFieldValue(ToAnsi(text)));
    }

    TCardManager set;
    TSetHistory history;
    TCard *first = nullptr;
    TCardManager otherSet; // a set of one card to copy from
    TCard *other = nullptr;
};

// A change of the first card's name or message to the new text "ネコ New"; `search` is called
// where the change can find texts kept by an earlier search.
using Change = std::function<void(Fixture &, const std::function<void()> &search)>;

const QString kNew = u"ネコ New"_s;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestFindText : public QObject
{
    Q_OBJECT

private slots:
    void findSeesNewText_data();
    void findSeesNewText();
    void foldsAsAsked_data();
    void foldsAsAsked();
    void halfCharacterIsNoReplacement();
};

void TestFindText::findSeesNewText_data()
{
    QTest::addColumn<bool>("message"); // the message changes, else the name
    QTest::addColumn<Change>("change");

    auto setter = [](bool message) {
        return Change([message](Fixture &f, const std::function<void()> &search) {
            search();
            message ? f.first->SetMsg(ToAnsi(kNew)) : f.first->SetName(ToAnsi(kNew));
        });
    };
    QTest::newRow("name through its setter") << false << setter(false);
    QTest::newRow("message through its setter") << true << setter(true);
    QTest::newRow("copied from another card") << false << Change([](Fixture &f, const std::function<void()> &search) {
        f.other->SetName(ToAnsi(kNew));
        search();
        f.first->Assign(f.other);
        f.first->Holder = f.set.Items(0);
    });
    QTest::newRow("read again from a stream") << true << Change([](Fixture &f, const std::function<void()> &search) {
        TMemoryStream stream;
        {
            TCardManager source;
            auto *card = new TCard(new TCardHolder(&source));
            card->SetName(f.first->Name);
            card->SetMsg(ToAnsi(kNew));
            card->SaveToStream(stream);
        }
        search();
        stream.SetPosition(0);
        f.first->LoadFromStream(stream);
    });
    for (const bool message : {false, true}) {
        const TSetField field = message ? TSetField::Msg : TSetField::CardName;
        const char *what = message ? "message" : "name (a rename)";
        QTest::newRow(qPrintable(u"%1 edited as a step"_s.arg(QLatin1StringView(what))))
            << message << Change([field](Fixture &f, const std::function<void()> &search) {
                   search();
                   f.Edit(field, kNew);
               });
        QTest::newRow(qPrintable(u"%1 edit undone"_s.arg(QLatin1StringView(what))))
            << message << Change([field, message](Fixture &f, const std::function<void()> &search) {
                   // The card holds the new text before a step writes the old one over it.
                   message ? f.first->SetMsg(ToAnsi(kNew)) : f.first->SetName(ToAnsi(kNew));
                   f.Edit(field, message ? u"古い本文"_s : u"古い名前"_s);
                   search();
                   f.history.Undo();
               });
        QTest::newRow(qPrintable(u"%1 edit redone"_s.arg(QLatin1StringView(what))))
            << message << Change([field](Fixture &f, const std::function<void()> &search) {
                   f.Edit(field, kNew);
                   f.history.Undo();
                   search();
                   f.history.Redo();
               });
    }
}

void TestFindText::findSeesNewText()
{
    QFETCH(bool, message);
    QFETCH(Change, change);
    Fixture f;
    bool searched = false;
    change(f, [&] {
        // Every kind of query folds and keeps the card's texts.
        QCOMPARE(f.Find(u"古い"_s), f.first);
        QCOMPARE(f.Find(u"new"_s), nullptr);
        searched = true;
    });
    QVERIFY(searched);
    TFindOptions names, messages, kana;
    names.Messages = false;
    messages.Names = false;
    kana.KanaAlike = true;
    QCOMPARE(f.Find(u"new"_s), f.first);
    QCOMPARE(f.Find(u"NEW"_s, message ? messages : names), f.first);
    QCOMPARE(f.Find(u"new"_s, message ? names : messages), nullptr);
    QCOMPARE(f.Find(u"ねこ"_s, kana), f.first);
    QCOMPARE(f.Find(u"ねこ"_s), nullptr); // katakana and hiragana differ unless asked
    QCOMPARE(f.Find(message ? u"古い本文"_s : u"古い名前"_s), nullptr);
}

void TestFindText::foldsAsAsked_data()
{
    QTest::addColumn<QString>("text"); // the card's message
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("kanaAlike");
    QTest::addColumn<bool>("found");

    QTest::newRow("case alike") << u"Hello World"_s << u"hello"_s << false << false << true;
    QTest::newRow("case asked") << u"Hello World"_s << u"hello"_s << true << false << false;
    QTest::newRow("case asked, same case") << u"Hello World"_s << u"Hello"_s << true << false << true;
    QTest::newRow("widths alike") << u"ＡＢＣ１２３"_s << u"abc123"_s << false << false << true;
    QTest::newRow("half-width kana") << u"ｶﾞｲｼｭﾂ"_s << u"ガイシュツ"_s << false << false << true;
    QTest::newRow("kana differ") << u"ガイシュツ"_s << u"がいしゅつ"_s << false << false << false;
    QTest::newRow("kana alike") << u"ガイシュツ"_s << u"がいしゅつ"_s << false << true << true;
    QTest::newRow("kana alike, case asked") << u"ネコ ABC"_s << u"ねこ abc"_s << true << true << false;
    QTest::newRow("kana alike, case asked, same") << u"ネコ ABC"_s << u"ねこ ABC"_s << true << true << true;
    QTest::newRow("plain lower-case ASCII, kept as itself")
        << u"line one\r\nline two"_s << u"two"_s << false << false << true;
    QTest::newRow("word over the line break") << u"one\r\ntwo"_s << u"\"e\r\nt\""_s << false << false << true;
}

void TestFindText::foldsAsAsked()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(bool, matchCase);
    QFETCH(bool, kanaAlike);
    QFETCH(bool, found);
    Fixture f;
    f.first->SetMsg(ToAnsi(text));
    TFindOptions options;
    options.MatchCase = matchCase;
    options.KanaAlike = kanaAlike;
    // Twice: the first search folds the texts, the second reads what it kept.
    for (int pass = 0; pass < 2; ++pass)
        QCOMPARE(f.Find(word, options), found ? f.first : nullptr);
}

void TestFindText::halfCharacterIsNoReplacement()
{
    // A word ending in half a character (a lone surrogate) is in no card, not even one whose
    // bytes do not decode and show the replacement character, or a question mark.
    Fixture f;
    TFindOptions options;
    options.KanaAlike = true; // every folding asked: the kept texts alone would decide
    const QString word = u"a"_s + QChar(0xD800);
    for (const AnsiString &bytes : {AnsiString("a\xff"), AnsiString("a\xa0"), AnsiString("a?")}) {
        f.first->SetMsg(bytes);
        QCOMPARE(f.Find(word, options), nullptr);
    }
}

QTEST_GUILESS_MAIN(TestFindText)
#include "tst_findtext.moc"
