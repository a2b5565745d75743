// Showing a card never changes it. Values a detail control cannot take as they are (an
// ability outside 0..999, an attribute byte other than 0 and 1, a message with bare CR or LF
// line breaks or NUL bytes) are shown as stored and stay as stored, whichever way the card
// comes to be shown, until the user edits that field; the edit then changes that field alone,
// as an edit of the field always does.
#include "checkbox.h"
#include "mainformfixture.h"
#include "statsform.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <limits>

namespace kartelo {

using namespace testutil;

namespace {

const char16_t *const kAbilities[] = {u"AddRes", u"Serious", u"Arashi", u"Dqn", u"Aori", u"Matari"};
const char16_t *const kAttributes[] = {u"Sage", u"Trip", u"Kotehan"};
int32_t TCard::*const kAbilityMembers[] = {&TCard::AddRes, &TCard::Serious, &TCard::Arashi,
                                           &TCard::Dqn,    &TCard::Aori,    &TCard::Matari};
uint8_t TCard::*const kAttributeMembers[] = {&TCard::Sage, &TCard::Trip, &TCard::Kotehan};

// The index of the name in the list; the list's size when it is not there.
template <size_t N>
int Index(const char16_t *const (&names)[N], const QString &name)
{
    const auto found = std::find_if(std::begin(names), std::end(names),
                                    [&name](const char16_t *n) { return name == QString::fromUtf16(n); });
    return int(found - std::begin(names));
}
int AbilityIndex(const QString &name) { return Index(kAbilities, name); }
int AttributeIndex(const QString &name) { return Index(kAttributes, name); }

// Sets the field named ("Msg", an ability or an attribute) of the card.
void SetField(TCard *card, const QString &field, qint64 value, const QByteArray &msg)
{
    if (field == u"Msg")
        card->Msg = msg.toStdString();
    else if (AbilityIndex(field) < 6)
        card->*kAbilityMembers[AbilityIndex(field)] = int32_t(value);
    else
        card->*kAttributeMembers[AttributeIndex(field)] = uint8_t(value);
}

// A card holding what no control takes as it is, in every field at once.
void MakeOdd(TCard *card)
{
    card->AddRes = 5000;
    card->Serious = -7;
    card->Arashi = std::numeric_limits<int32_t>::max();
    card->Dqn = -3;
    card->Aori = std::numeric_limits<int32_t>::min();
    card->Matari = 1000;
    card->Sage = 2;
    card->Trip = 255;
    card->Kotehan = 0;
    card->Msg = "one\ntwo\rthree\r\n\nfour";
}

bool SameFields(const TCard *a, const TCard *b)
{
    for (auto field : kAbilityMembers)
        if (a->*field != b->*field)
            return false;
    for (auto field : kAttributeMembers)
        if (a->*field != b->*field)
            return false;
    return a->Name == b->Name && a->Msg == b->Msg;
}

} // namespace

class TestMainFormShow : public MainFormFixture
{
    Q_OBJECT

private:
    TSpinEdit *Spin(int i) const { return Control<TSpinEdit>(QString::fromUtf16(kAbilities[i]) + u"SpinEdit"_s); }
    TCheckBox *Box(int i) const { return Control<TCheckBox>(QString::fromUtf16(kAttributes[i]) + u"CheckBox"_s); }
    TMemo *Memo() const { return Control<TMemo>(u"CardMsgMemo"_s); }

    // Ctrl+S, and the bytes of the file it wrote.
    QByteArray Saved()
    {
        Shortcut(Qt::CTRL | Qt::Key_S);
        return ReadFile(FileName());
    }
    bool UndoAvailable()
    {
        Idle();
        return Action(u"EditUndo"_s)->isEnabled();
    }

    // The panel shows the card's fields as the card `stored` holds them (numbers unclamped, an
    // attribute ticked when not 0, the message with CR LF line breaks), and the preview shows
    // its stored numbers.
    void VerifyShownAsStored(const TCard *stored)
    {
        QVERIFY(Card());
        for (int i = 0; i < 6; ++i)
            QCOMPARE(Spin(i)->text(), QString::number(stored->*kAbilityMembers[i]));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Box(i)->Checked(), stored->*kAttributeMembers[i] != 0);
        QCOMPARE(Memo()->Text(), TMemo::NormalizeLineBreaks(FromAnsi(stored->Msg)));
        TCardManager copySet;
        auto *copy = new TCard(new TCardHolder(&copySet));
        copy->Assign(stored);
        QCOMPARE(Control<TImage>(u"CardPreviewImage"_s)->Pixels(), copy->RenderPreview().Image());
    }

    QWidget *FindBox() const { return form->findChild<QWidget *>(u"FindForm"_s); }

private slots:
    void storedValuesKeptUntilEdited_data();
    void storedValuesKeptUntilEdited();
    void everyWayOfShowingKeepsTheCard_data();
    void everyWayOfShowingKeepsTheCard();
    void findVisitsEveryMatchInTurn();
    void hugeMessageOfNulsSavedWhole();
};

// The card "odd" holds one value no control takes as it is; "busy" and "plain" around it
// make every control change as the cards are clicked in turn. Shown from the blank panel,
// after the other cards, by a click and by the keyboard: the set saves byte for byte as
// opened and Undo stays greyed; the focus passing through the field changes nothing. Then one
// edit of the field changes that field alone, as the field's own rules say (a step clamps
// into 0..999, a click ticks off, the memo's whole text is taken with CR LF line breaks).
void TestMainFormShow::storedValuesKeptUntilEdited_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("msg");
    for (const char16_t *name : kAbilities) {
        const QString field = QString::fromUtf16(name);
        QTest::addRow("%s -3", qPrintable(field)) << field << qint64(-3) << QByteArray();
        QTest::addRow("%s 5000", qPrintable(field)) << field << qint64(5000) << QByteArray();
    }
    QTest::newRow("Dqn smallest") << u"Dqn"_s << qint64(std::numeric_limits<int32_t>::min()) << QByteArray();
    QTest::newRow("AddRes largest") << u"AddRes"_s << qint64(std::numeric_limits<int32_t>::max()) << QByteArray();
    QTest::newRow("AddRes 1000") << u"AddRes"_s << qint64(1000) << QByteArray();
    for (const char16_t *name : kAttributes) {
        const QString field = QString::fromUtf16(name);
        QTest::addRow("%s 2", qPrintable(field)) << field << qint64(2) << QByteArray();
        QTest::addRow("%s 255", qPrintable(field)) << field << qint64(255) << QByteArray();
    }
    QTest::newRow("message, LF") << u"Msg"_s << qint64(0) << QByteArray("one\ntwo");
    QTest::newRow("message, CR alone") << u"Msg"_s << qint64(0) << QByteArray("one\rtwo");
    QTest::newRow("message, CR LF, LF and CR mixed") << u"Msg"_s << qint64(0) << QByteArray("a\r\nb\nc\rd\n\re");
    QTest::newRow("message, LF at the end") << u"Msg"_s << qint64(0) << QByteArray("last\n");
    QTest::newRow("message, CR CR LF") << u"Msg"_s << qint64(0) << QByteArray("a\r\r\nb");
    QTest::newRow("message, NULs inside") << u"Msg"_s << qint64(0) << QByteArray("a\0b\0\0c", 6);
    QTest::newRow("message, NULs alone") << u"Msg"_s << qint64(0) << QByteArray(5, '\0');
    QTest::newRow("message, NUL and LF") << u"Msg"_s << qint64(0) << QByteArray("\0\n\0", 3);
    QTest::newRow("message, bytes of no character, LF") << u"Msg"_s << qint64(0) << QByteArray("ab\x81\xFF\ncd");
}

void TestMainFormShow::storedValuesKeptUntilEdited()
{
    QFETCH(QString, field);
    QFETCH(qint64, value);
    QFETCH(QByteArray, msg);

    TCardManager set;
    TCardHolder *kind = AddKind(set, u"k", {{u"odd"}, {u"busy", 7, A(u"いそがしい"), 1}, {u"plain"}});
    TCard *busy = kind->Items(1);
    for (auto ability : kAbilityMembers)
        busy->*ability = 7;
    busy->Trip = busy->Kotehan = 1;
    SetField(kind->Items(0), field, value, msg);
    const QString path = OpenSet(set);
    const QByteArray opened = ReadFile(path);
    const TCard *stored = kind->Items(0);

    ClickRow(CardListView(), 0);
    VerifyShownAsStored(stored);
    for (int row : {1, 0, 2, 0}) {
        ClickRow(CardListView(), row);
        QVERIFY(SameFields(Set().Items(0)->Items(0), stored));
    }
    CardListView()->setFocus();
    QTest::keyClick(CardListView(), Qt::Key_Down);
    QTest::keyClick(CardListView(), Qt::Key_Up);
    Idle();
    QCOMPARE(Card(), Set().Items(0)->Items(0));
    VerifyShownAsStored(stored);
    QCOMPARE(Saved(), opened);
    QVERIFY(!UndoAvailable());

    // The focus entering and leaving the field is no edit.
    QWidget *control = field == u"Msg" ? static_cast<QWidget *>(Memo())
        : AbilityIndex(field) < 6      ? static_cast<QWidget *>(Spin(AbilityIndex(field)))
                                       : static_cast<QWidget *>(Box(AttributeIndex(field)));
    control->setFocus(Qt::TabFocusReason);
    Spin(field == u"Serious" ? 0 : 1)->setFocus(Qt::TabFocusReason);
    Idle();
    QCOMPARE(Saved(), opened);
    QVERIFY(!UndoAvailable());

    // One edit of the field.
    qint64 expected = 0;
    QByteArray expectedMsg;
    if (field == u"Msg") {
        Memo()->setFocus();
        Memo()->moveCursor(QTextCursor::End);
        QTest::keyClick(Memo(), Qt::Key_X);
        expectedMsg = QByteArray::fromStdString(ToAnsi(Memo()->Text()));
        QVERIFY(expectedMsg.endsWith('x'));
        QCOMPARE(expectedMsg.count('\r'), expectedMsg.count("\r\n"));
        QCOMPARE(expectedMsg.count('\n'), expectedMsg.count("\r\n"));
    } else if (AbilityIndex(field) < 6) {
        TSpinEdit *edit = Spin(AbilityIndex(field));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Up);
        expected = std::clamp<qint64>(value + 1, 0, 999);
        QCOMPARE(edit->text(), QString::number(expected));
    } else {
        QTest::mouseClick(Box(AttributeIndex(field)), Qt::LeftButton, {}, QPoint(6, 8));
        expected = 0;
    }
    TCardManager edited;
    TCardHolder *editedKind = AddKind(edited, u"k", {{u"odd"}, {u"busy", 7, A(u"いそがしい"), 1}, {u"plain"}});
    for (auto ability : kAbilityMembers)
        editedKind->Items(1)->*ability = 7;
    editedKind->Items(1)->Trip = editedKind->Items(1)->Kotehan = 1;
    SetField(editedKind->Items(0), field, expected, expectedMsg);
    QCOMPARE(Saved(), BytesOf(edited));
    QVERIFY(UndoAvailable());
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(Saved(), opened);
    VerifyShownAsStored(stored);
}

// Each way a card comes to be shown leaves it as stored: the keyboard in the card list, an
// undo and a redo, a duplicate and a paste of it (the copy shown), and a double click in the
// statistics window's list of a bar's cards.
void TestMainFormShow::everyWayOfShowingKeepsTheCard_data()
{
    QTest::addColumn<QString>("way");
    for (const char *way : {"keyboard", "undo", "redo", "duplicate", "paste", "statistics"})
        QTest::newRow(way) << QString::fromLatin1(way);
}

void TestMainFormShow::everyWayOfShowingKeepsTheCard()
{
    QFETCH(QString, way);
    TCardManager set;
    TCardHolder *kind = AddKind(set, u"k", {{u"plain"}, {u"odd"}, {u"busy", 3, "x", 1}});
    MakeOdd(kind->Items(1));
    AddKind(set, u"other", {{u"elsewhere", 20}});
    OpenSet(set);
    const TCard *stored = kind->Items(1);

    if (way == u"keyboard") {
        ClickRow(CardListView(), 0);
        QTest::keyClick(CardListView(), Qt::Key_Down);
    } else if (way == u"undo" || way == u"redo") {
        // The card deleted and the deletion undone: the undo shows it; redone and undone again.
        ClickRow(CardListView(), 1);
        Shortcut(Qt::CTRL | Qt::Key_D);
        QCOMPARE(Set().Items(0)->Count(), 2);
        ClickRow(HolderListView(), 1);
        Shortcut(Qt::CTRL | Qt::Key_Z);
        if (way == u"redo") {
            Shortcut(Qt::CTRL | Qt::Key_Y);
            Shortcut(Qt::CTRL | Qt::Key_Z);
        }
    } else if (way == u"duplicate") {
        ClickRow(CardListView(), 1);
        ChooseFromMenu(u"C1"_s, u"DuplicateCard"_s);
        QCOMPARE(Set().Items(0)->Count(), 4);
    } else if (way == u"paste") {
        ClickRow(CardListView(), 1);
        Shortcut(Qt::CTRL | Qt::Key_C);
        ClickRow(HolderListView(), 1);
        ClickRow(CardListView(), 0);
        Shortcut(Qt::CTRL | Qt::Key_V);
        QCOMPARE(Set().Items(1)->Count(), 2);
    } else {
        ClickRow(HolderListView(), 1);
        ChooseFromMenu(u"V1"_s, u"ShowStatistics"_s);
        auto *stats = form->findChild<TStatsForm *>(u"StatsForm"_s);
        QVERIFY(stats);
        stats->Refresh();
        auto *list = Child<QListWidget>(stats, u"BinCardsList"_s);
        // Matari 1000 lies in the last bar of まったり度 or beyond it: look for the card in each.
        QListWidgetItem *found = nullptr;
        for (int ability = 0; ability < 6 && !found; ++ability)
            for (int bin = 0; bin < 64 && !found; ++bin) {
                stats->ShowBinCards(ability, bin);
                for (int row = 0; row < list->count() && !found; ++row)
                    if (list->item(row)->text().startsWith(u"odd "_s))
                        found = list->item(row);
            }
        QVERIFY(found);
        list->setCurrentItem(found);
        emit list->itemDoubleClicked(found);
    }
    Idle();

    QVERIFY(Card());
    QCOMPARE(FromAnsi(Card()->Name), u"odd"_s);
    VerifyShownAsStored(stored);
    for (qsizetype k = 0; k < Set().Count(); ++k)
        for (qsizetype c = 0; c < Set().Items(k)->Count(); ++c)
            if (Set().Items(k)->Items(c)->Name == "odd")
                QVERIFY(SameFields(Set().Items(k)->Items(c), stored));
    // Moving on and back changes nothing either.
    const QByteArray before = SetBytes();
    const int row = int(Holder()->IndexOf(const_cast<TCard *>(Card())));
    ClickRow(CardListView(), row == 0 ? 1 : 0);
    ClickRow(CardListView(), row);
    QCOMPARE(SetBytes(), before);
}

// The README's example "D<0 sage" (a negative DQN度 and sage ticked) finds each such card in
// turn with F3, round the set and round again: showing a card found leaves it found.
void TestMainFormShow::findVisitsEveryMatchInTurn()
{
    TCardManager set;
    TCardHolder *first = AddKind(set, u"雑談", {{u"a", 5000, "one\ntwo", 2}, {u"b", 1, {}, 1}, {u"c", 0, {}, 1}});
    first->Items(0)->Dqn = -3;
    first->Items(0)->Serious = -7;
    first->Items(1)->Dqn = 4;
    first->Items(2)->Dqn = -1;
    AddKind(set, u"空", {});
    TCardHolder *third = AddKind(set, u"厨", {{u"d", 0, {}, 255}, {u"e", 0, {}, 0}});
    third->Items(0)->Dqn = std::numeric_limits<int32_t>::min();
    third->Items(1)->Dqn = -2;
    const QString path = OpenSet(set);
    const QByteArray opened = ReadFile(path);

    Shortcut(Qt::CTRL | Qt::Key_F);
    QWidget *box = FindBox();
    QVERIFY(box && box->isVisible());
    Child<QLineEdit>(box, u"FindEdit"_s)->setText(u"D<0 sage"_s);
    form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), form.get());
    const QStringList expected = {u"a"_s, u"c"_s, u"d"_s};
    QStringList visited;
    for (int i = 0; i < 2 * int(expected.size()); ++i) {
        Shortcut(Qt::Key_F3);
        QVERIFY(Card());
        visited << FromAnsi(Card()->Name);
        QCOMPARE(SetBytes(), opened);
    }
    QCOMPARE(visited, expected + expected);
    QVERIFY(!UndoAvailable());
    QCOMPARE(Saved(), opened);
}

// A message of 300 MB of NUL bytes: opened, shown (cut, read-only), left for another card
// and shown again, saved: the file comes back byte for byte. The file is sparse: the message
// is a hole that costs no disk.
void TestMainFormShow::hugeMessageOfNulsSavedWhole()
{
    constexpr qint64 kSize = 300'000'000;
    const AnsiString placeholder = "@@HUGE@@";
    TCardManager set;
    AddKind(set, u"k", {{u"前", 1, "a\nb"}, {u"長い", 2, placeholder, 2}, {u"後", 3}});
    const QByteArray bytes = BytesOf(set);
    const QByteArray counted = Le32(quint32(placeholder.size())) + QByteArray::fromStdString(placeholder);
    const qsizetype at = bytes.indexOf(counted);
    QVERIFY(at > 0);
    const QString path = Path(u"nuls.kar");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(bytes.left(at) + Le32(quint32(kSize))) > 0);
        QVERIFY(file.seek(at + 4 + kSize));
        QVERIFY(file.write(bytes.mid(at + counted.size())) > 0);
    }
    const QByteArray tail = bytes.mid(at + counted.size());

    Open(path);
    for (int row : {1, 0, 1, 2, 1}) {
        ClickRow(CardListView(), row);
        QCOMPARE(Card(), Set().Items(0)->Items(row));
    }
    QVERIFY(Memo()->isReadOnly());
    QCOMPARE(Card()->Msg.size(), size_t(kSize));
    QVERIFY(!UndoAvailable());
    Shortcut(Qt::CTRL | Qt::Key_S);

    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.size(), at + 4 + kSize + tail.size());
    QCOMPARE(saved.read(at + 4), bytes.left(at) + Le32(quint32(kSize)));
    constexpr qint64 kSlice = 16 << 20;
    const QByteArray zeros(kSlice, '\0');
    for (qint64 left = kSize; left > 0; left -= kSlice) {
        const QByteArray slice = saved.read(std::min(left, kSlice));
        QVERIFY(slice == zeros.left(slice.size()));
    }
    QCOMPARE(saved.readAll(), tail);
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormShow)
#include "tst_mainformshow.moc"
