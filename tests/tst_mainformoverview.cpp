// Seeing the whole set from the main window: the find box, sorting a kind, and the statistics
// window following the set as it is edited.
#include "errors.h"
#include "findform.h"
#include "mainformfixture.h"
#include "statsform.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

namespace kartelo {

// A kind and a card by their indexes; -1 for none.
using Place = QPair<int, int>;

class TestMainFormOverview : public MainFormFixture
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void findKeys();
    void findPastEmptyKinds_data();
    void findPastEmptyKinds();
    void findBoxKeepsItsPlace();
    void handlerErrorsShown();
    void sortByKey_data();
    void sortByKey();
    void sortNamesInJapaneseOrder();
    void sortUndo();
    void statisticsFollowEdits();
    void statisticsCharts();
    void statisticsKindBar();

private:
    // Kinds "雑談" (名無しさん, ＡＢＣ１２３, コテハン), "空" (no cards) and "厨" (厨房, abc).
    void OpenFindSet();
    // Shows the card (or the kind alone, card -1) as clicks on their rows do.
    void ShowCard(int holder, int card);
    QPair<int, int> Shown() const;
    QWidget *FindForm() const { return form->findChild<QWidget *>(u"FindForm"_s); }
    // The names of the current kind's cards, in order.
    QStringList CardNames() const;
    TStatsForm *StatsForm() const { return form->findChild<TStatsForm *>(u"StatsForm"_s); }
    // Answers the next error box, checking its text; sets `shown` when it has.
    void ExpectErrorBox(const QString &text, bool *shown);
    // The bars of the chart in that view.
    static QBarSet *Bars(QWidget *stats, const QString &view);
};

void TestMainFormOverview::ExpectErrorBox(const QString &text, bool *shown)
{
    testutil::WhenModal<QMessageBox>([text, shown](QMessageBox *box) {
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->text(), text);
        *shown = true;
        box->accept();
    });
}

QBarSet *TestMainFormOverview::Bars(QWidget *stats, const QString &view)
{
    const QList<QAbstractSeries *> series = testutil::Child<QChartView>(stats, view)->chart()->series();
    if (series.size() != 1)
        return nullptr;
    const QList<QBarSet *> sets = static_cast<QBarSeries *>(series.first())->barSets();
    return sets.size() == 1 ? sets.first() : nullptr;
}

void TestMainFormOverview::OpenFindSet()
{
    TCardManager set;
    AddKind(set, u"雑談",
            {{u"名無しさん", 10, A(u"ｶﾞｲｼｭﾂ です")},
             {u"ＡＢＣ１２３", 120, A(u"さげ進行で"), 1},
             {u"コテハン", 0, A(u"Hello World")}});
    AddKind(set, u"空", {});
    TCardHolder *third = AddKind(set, u"厨", {{u"厨房", 200, A(u"ｷﾀｰ")}, {u"abc", 5, A(u"がいしゅつ")}});
    third->Items(1)->Dqn = -5;
    OpenSet(set, u"find.kar"_s);
}

void TestMainFormOverview::ShowCard(int holder, int card)
{
    if (HolderListView()->Selected() != HolderListView()->Item(holder))
        ClickRow(HolderListView(), holder);
    if (card >= 0)
        ClickRow(CardListView(), card);
}

QPair<int, int> TestMainFormOverview::Shown() const
{
    const int holder = Holder() ? int(Set().IndexOf(Holder())) : -1;
    return {holder, Card() ? int(Holder()->IndexOf(Card())) : -1};
}

QStringList TestMainFormOverview::CardNames() const
{
    QStringList names;
    for (qsizetype c = 0; c < Holder()->Count(); ++c)
        names << FromAnsi(Holder()->Items(c)->Name);
    return names;
}

void TestMainFormOverview::find_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("where"); // 0 names and messages, 1 names, 2 messages
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("kana");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QPair<int, int>>("from");
    QTest::addColumn<QPair<int, int>>("found"); // the card shown afterwards
    QTest::addColumn<QString>("status");

    using P = QPair<int, int>;
    QTest::newRow("name, from a kind without a card shown")
        << u"名無し"_s << 0 << false << false << false << P(0, -1) << P(0, 0) << QString();
    QTest::newRow("half-width query, full-width name")
        << u"abc"_s << 0 << false << false << false << P(0, 0) << P(0, 1) << QString();
    QTest::newRow("full-width query, half-width name")
        << u"ＡＢＣ"_s << 1 << false << false << false << P(0, 1) << P(2, 1) << QString();
    QTest::newRow("katakana alike half-width katakana, wrapping")
        << u"ガイシュツ"_s << 0 << false << false << false << P(0, 1) << P(0, 0)
        << u"末尾まで検索したので、先頭から検索しました。"_s;
    QTest::newRow("hiragana alike katakana")
        << u"ガイシュツ"_s << 0 << false << true << false << P(0, 1) << P(2, 1) << QString();
    QTest::newRow("messages only") << u"hello"_s << 2 << false << false << false << P(0, 0) << P(0, 2) << QString();
    QTest::newRow("names only, nothing found")
        << u"hello"_s << 1 << false << false << false << P(0, 0) << P(0, 0) << u"見つかりませんでした。"_s;
    QTest::newRow("case matters") << u"ABC"_s << 0 << true << false << false << P(2, 1) << P(0, 1)
                                  << u"末尾まで検索したので、先頭から検索しました。"_s;
    QTest::newRow("case matters, nothing found")
        << u"Abc"_s << 0 << true << false << false << P(0, 0) << P(0, 0) << u"見つかりませんでした。"_s;
    QTest::newRow("number condition") << u"R>=100"_s << 0 << false << false << false << P(0, 1) << P(2, 0) << QString();
    QTest::newRow("full-width number condition")
        << u"Ｒ＞＝２００"_s << 0 << false << false << false << P(0, 0) << P(2, 0) << QString();
    QTest::newRow("negative value") << u"D<0"_s << 0 << false << false << false << P(0, 0) << P(2, 1) << QString();
    QTest::newRow("condition and attribute, the only card")
        << u"R>=100 sage"_s << 0 << false << false << false << P(0, 1) << P(0, 1)
        << u"ほかには見つかりませんでした。"_s;
    QTest::newRow("text and condition") << u"ｷﾀｰ r>100"_s << 0 << false << false << false << P(0, 0) << P(2, 0)
                                        << QString();
    QTest::newRow("unticked attribute, backward")
        << u"!sage"_s << 0 << false << false << true << P(0, 2) << P(0, 0) << QString();
    QTest::newRow("backward, wrapping") << u"abc"_s << 0 << false << false << true << P(0, 1) << P(2, 1)
                                        << u"先頭まで検索したので、末尾から検索しました。"_s;
    QTest::newRow("backward from an empty kind")
        << u"R>0"_s << 0 << false << false << true << P(1, -1) << P(0, 1) << QString();
    QTest::newRow("quoted word is text, not an attribute")
        << u"\"sage\""_s << 0 << false << false << false << P(0, 0) << P(0, 0) << u"見つかりませんでした。"_s;
}

void TestMainFormOverview::find()
{
    QFETCH(QString, query);
    QFETCH(int, where);
    QFETCH(bool, matchCase);
    QFETCH(bool, kana);
    QFETCH(bool, backward);
    QFETCH(Place, from);
    QFETCH(Place, found);
    QFETCH(QString, status);

    OpenFindSet();
    ShowCard(from.first, from.second);
    QCOMPARE(Shown(), from);
    Shortcut(Qt::CTRL | Qt::Key_F);
    QWidget *box = FindForm();
    QVERIFY(box && box->isVisible());
    auto *edit = testutil::Child<QLineEdit>(box, u"FindEdit"_s);
    edit->setText(query);
    testutil::Child<QComboBox>(box, u"FindTargetComboBox"_s)->setCurrentIndex(where);
    testutil::Child<QCheckBox>(box, u"MatchCaseCheckBox"_s)->setChecked(matchCase);
    testutil::Child<QCheckBox>(box, u"KanaCheckBox"_s)->setChecked(kana);
    if (backward)
        QTest::mouseClick(testutil::Child<QPushButton>(box, u"FindPreviousButton"_s), Qt::LeftButton);
    else
        QTest::keyClick(edit, Qt::Key_Return); // Return in the query finds the next card
    testutil::Idle();

    QCOMPARE(Shown(), found);
    QCOMPARE(testutil::Child<QLabel>(box, u"FindStatusLabel"_s)->text(), status);
    QVERIFY(box->isVisible());
    VerifyLists();
    VerifyPanel();
    if (Card())
        QCOMPARE(CardListView()->Selected(), CardListView()->Item(found.second));
}

// F3 and Shift+F3 in the main window and in the box; Escape closes the box and leaves the
// card found current; typing on in the main window leaves the box open.
void TestMainFormOverview::findKeys()
{
    OpenFindSet();
    Shortcut(Qt::Key_F3); // no query yet: the box opens to ask for one
    QWidget *box = FindForm();
    QVERIFY(box && box->isVisible());
    QCOMPARE(Shown(), qMakePair(0, -1));
    auto *edit = testutil::Child<QLineEdit>(box, u"FindEdit"_s);
    edit->setText(u"ｶﾞｲｼｭﾂ"_s);
    testutil::Child<QCheckBox>(box, u"KanaCheckBox"_s)->setChecked(true);
    QTest::keyClick(edit, Qt::Key_F3);
    testutil::Idle();
    QCOMPARE(Shown(), qMakePair(0, 0));
    QTest::keyClick(edit, Qt::Key_F3);
    testutil::Idle();
    QCOMPARE(Shown(), qMakePair(2, 1));

    // Back in the main window, the keys go on with the box's query.
    form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), form.get());
    Shortcut(Qt::SHIFT | Qt::Key_F3);
    QCOMPARE(Shown(), qMakePair(0, 0));
    // An edit of the card found, with the box open.
    Control<QWidget>(u"CardMsgMemo"_s)->setFocus();
    QTest::keyClicks(Control<QWidget>(u"CardMsgMemo"_s), u"x"_s);
    QVERIFY(box->isVisible());
    QVERIFY(FromAnsi(Set().Items(0)->Items(0)->Msg).contains(u'x'));

    box->activateWindow();
    QTest::keyClick(edit, Qt::Key_Escape);
    testutil::Idle();
    QVERIFY(!box->isVisible());
    QCOMPARE(Shown(), qMakePair(0, 0));

    // With the box closed, F3 goes on with its query; the box comes back when it has
    // something to say, and a changed option clears what it said.
    form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), form.get());
    Shortcut(Qt::Key_F3);
    QCOMPARE(Shown(), qMakePair(2, 1));
    QVERIFY(!box->isVisible());
    Shortcut(Qt::Key_F3);
    QCOMPARE(Shown(), qMakePair(0, 0));
    QVERIFY(box->isVisible());
    auto *status = testutil::Child<QLabel>(box, u"FindStatusLabel"_s);
    QCOMPARE(status->text(), u"末尾まで検索したので、先頭から検索しました。"_s);
    testutil::Child<QCheckBox>(box, u"MatchCaseCheckBox"_s)->setChecked(true);
    QCOMPARE(status->text(), QString());
}

// Going round the set passes the kinds without cards, whatever their places, from the box and
// from F3 in the main window alike.
void TestMainFormOverview::findPastEmptyKinds_data()
{
    QTest::addColumn<QStringList>("kinds"); // each kind's cards, one letter a card
    QTest::addColumn<QPair<int, int>>("from");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("fromBox"); // else F3 in the main window, with the box closed
    QTest::addColumn<QPair<int, int>>("found");
    QTest::addColumn<QString>("status");

    using P = QPair<int, int>;
    const QString none = u"ほかには見つかりませんでした。"_s;
    const QString round = u"末尾まで検索したので、先頭から検索しました。"_s;
    QTest::newRow("empty first kind, the only match shown, in the box")
        << QStringList{{}, u"xy"_s} << P(1, 0) << u"x"_s << true << P(1, 0) << none;
    QTest::newRow("empty first kind, the only match shown, F3")
        << QStringList{{}, u"xy"_s} << P(1, 0) << u"x"_s << false << P(1, 0) << none;
    QTest::newRow("empty first kinds, round to the first card")
        << QStringList{{}, {}, u"xy"_s} << P(2, 1) << u"x"_s << true << P(2, 0) << round;
    QTest::newRow("empty first and last kinds")
        << QStringList{{}, u"xy"_s, {}} << P(1, 1) << u"x"_s << false << P(1, 0) << round;
}

void TestMainFormOverview::findPastEmptyKinds()
{
    QFETCH(QStringList, kinds);
    QFETCH(Place, from);
    QFETCH(QString, query);
    QFETCH(bool, fromBox);
    QFETCH(Place, found);
    QFETCH(QString, status);

    TCardManager set;
    for (const QString &cards : kinds) {
        auto *kind = new TCardHolder(&set);
        kind->SetName(ToAnsi(cards.isEmpty() ? u"空"_s : u"B"_s));
        for (const QChar letter : cards)
            (new TCard(kind))->SetName(ToAnsi(QString(letter)));
    }
    OpenSet(set, u"empty.kar"_s);
    ShowCard(from.first, from.second);
    Shortcut(Qt::CTRL | Qt::Key_F);
    QWidget *box = FindForm();
    auto *edit = testutil::Child<QLineEdit>(box, u"FindEdit"_s);
    edit->setText(query);
    if (fromBox) {
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        QTest::keyClick(edit, Qt::Key_Escape);
        form->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), form.get());
        Shortcut(Qt::Key_F3);
    }
    testutil::Idle();
    QCOMPARE(Shown(), found);
    QCOMPARE(testutil::Child<QLabel>(box, u"FindStatusLabel"_s)->text(), status);
    VerifyLists();
    VerifyPanel();
}

// Closed and brought back by F3 going round the set, the box shows where it was, not centred
// again over the main window, which has moved meanwhile.
void TestMainFormOverview::findBoxKeepsItsPlace()
{
    OpenFindSet();
    ShowCard(2, 1);
    Shortcut(Qt::CTRL | Qt::Key_F);
    QWidget *box = FindForm();
    testutil::Child<QLineEdit>(box, u"FindEdit"_s)->setText(u"abc"_s);
    // Moved as a window manager moves it when the user drags it.
    const QPoint place(20, 40);
    QVERIFY(box->pos() != place);
    box->windowHandle()->setFramePosition(place);
    QTRY_COMPARE(box->pos(), place);
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!box->isVisible());
    form->move(form->pos() + QPoint(40, 30));
    form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), form.get());
    Shortcut(Qt::Key_F3); // round the set: the box comes back to say so
    QCOMPARE(Shown(), qMakePair(0, 1));
    QVERIFY(box->isVisible());
    QCOMPARE(box->pos(), place);
    // Ctrl+F too.
    QTest::keyClick(box, Qt::Key_Escape);
    Shortcut(Qt::CTRL | Qt::Key_F);
    QVERIFY(box->isVisible());
    QCOMPARE(box->pos(), place);
}

// An error in a handler of a window without a modal loop of its own (the find box, the
// statistics) is shown in the error box and ends that handler alone.
void TestMainFormOverview::handlerErrorsShown()
{
    OpenFindSet();
    Shortcut(Qt::CTRL | Qt::Key_F);
    auto *box = form->findChild<TFindForm *>(u"FindForm"_s);
    QVERIFY(box);
    box->OnFind = [](bool) -> QString { throw EKarteloError(u"検索できへん"_s); };
    testutil::Child<QLineEdit>(box, u"FindEdit"_s)->setText(u"abc"_s);
    bool shown = false;
    ExpectErrorBox(u"検索できへん."_s, &shown);
    QTest::mouseClick(testutil::Child<QPushButton>(box, u"FindNextButton"_s), Qt::LeftButton);
    QTRY_VERIFY(shown);
    QVERIFY(box->isVisible());

    ChooseFromMenu(u"V1"_s, u"ShowStatistics"_s);
    TStatsForm *stats = StatsForm();
    QVERIFY(stats);
    stats->OnShowCard = [](qsizetype, qsizetype) { throw EKarteloError(u"表示できへん"_s); };
    stats->ShowBinCards(0, 0);
    auto *list = testutil::Child<QListWidget>(stats, u"BinCardsList"_s);
    QVERIFY(list->count() > 0);
    shown = false;
    ExpectErrorBox(u"表示できへん."_s, &shown);
    emit list->itemDoubleClicked(list->item(0));
    QTRY_VERIFY(shown);
    QVERIFY(stats->isVisible());
}

void TestMainFormOverview::sortByKey_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("names");
    using L = QStringList;
    // Cards (name, AddRes, Dqn): a 3/1, b 1/9, c 3/1, d 2/-4, e 1/9.
    QTest::newRow("AddRes rising, ties in their order")
        << u"SortCardsByAddRes"_s << L{u"b"_s, u"e"_s, u"d"_s, u"a"_s, u"c"_s};
    QTest::newRow("AddRes falling, ties in their order")
        << u"SortCardsByAddResDescending"_s << L{u"a"_s, u"c"_s, u"d"_s, u"b"_s, u"e"_s};
    QTest::newRow("Dqn rising, negative first") << u"SortCardsByDqn"_s << L{u"d"_s, u"a"_s, u"c"_s, u"b"_s, u"e"_s};
    QTest::newRow("Dqn falling") << u"SortCardsByDqnDescending"_s << L{u"b"_s, u"e"_s, u"a"_s, u"c"_s, u"d"_s};
    QTest::newRow("an ability all share keeps the order")
        << u"SortCardsByMatari"_s << L{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    QTest::newRow("name falling") << u"SortCardsByNameDescending"_s << L{u"e"_s, u"d"_s, u"c"_s, u"b"_s, u"a"_s};
}

void TestMainFormOverview::sortByKey()
{
    QFETCH(QString, action);
    QFETCH(QStringList, names);
    TCardManager set;
    TCardHolder *kind = AddKind(set, u"種類", {{u"a", 3}, {u"b", 1}, {u"c", 3}, {u"d", 2}, {u"e", 1}});
    const int dqn[] = {1, 9, 1, -4, 9};
    for (int c = 0; c < 5; ++c)
        kind->Items(c)->Dqn = dqn[c];
    OpenSet(set);
    ClickRow(CardListView(), 2); // c
    OpenMenu(Menu(u"C1"_s));
    QMenu *sortMenu = Menu(u"SortMenu"_s);
    QTest::mouseClick(Menu(u"C1"_s), Qt::LeftButton, {},
                      Menu(u"C1"_s)->actionGeometry(sortMenu->menuAction()).center());
    QTRY_VERIFY(sortMenu->isVisible());
    Choose(sortMenu, Action(action));
    QCOMPARE(CardNames(), names);
    QCOMPARE(Captions(CardListView()), names);
    // The card shown stays shown, at its new place.
    QCOMPARE(FromAnsi(Card()->Name), u"c"_s);
    VerifyLists();
    VerifyPanel();
}

// Kanji, kana and Latin names as the Japanese locale orders them: digits by value, Latin
// letters without regard to case, kana by their sound, kanji after kana; cards of the same
// name keep their order.
void TestMainFormOverview::sortNamesInJapaneseOrder()
{
    TCardManager set;
    AddKind(set, u"種類",
            {{u"漢字"},
             {u"カナ"},
             {u"Beta"},
             {u"同名", 1},
             {u"あい"},
             {u"かな"},
             {u"alpha"},
             {u"10番"},
             {u"2番"},
             {u"同名", 2},
             {u"ｱｲ"}});
    OpenSet(set);
    ClickRow(CardListView(), 0);
    OpenPopup(CardListView());
    QMenu *popup = Menu(u"CardEditPopupMenu"_s);
    QMenu *sortMenu = Menu(u"SortMenu"_s);
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(sortMenu->menuAction()).center());
    QTRY_VERIFY(sortMenu->isVisible());
    Choose(sortMenu, Action(u"SortCardsByName"_s));
    const QStringList names = CardNames();
    QCOMPARE(names.mid(0, 4), (QStringList{u"2番"_s, u"10番"_s, u"alpha"_s, u"Beta"_s}));
    QVERIFY(names.indexOf(u"あい"_s) < names.indexOf(u"かな"_s));
    // The same sound in hiragana and katakana is the same name to the collation: the cards
    // keep their order (カナ came first).
    QVERIFY(names.indexOf(u"カナ"_s) + 1 == names.indexOf(u"かな"_s));
    QVERIFY(names.indexOf(u"かな"_s) < names.indexOf(u"漢字"_s));
    QVERIFY(names.indexOf(u"あい"_s) < names.indexOf(u"ｱｲ"_s) && names.indexOf(u"ｱｲ"_s) < names.indexOf(u"カナ"_s));
    QCOMPARE(names.last(), u"同名"_s); // 同 sorts after 漢 in the Japanese order
    const qsizetype same = names.indexOf(u"同名"_s);
    QCOMPARE(Holder()->Items(same)->AddRes, 1);
    QCOMPARE(Holder()->Items(same + 1)->AddRes, 2);
    QCOMPARE(FromAnsi(Card()->Name), u"漢字"_s);
}

// One step: undone, the kind is as it was and the card shown is shown again; redone, sorted.
void TestMainFormOverview::sortUndo()
{
    TCardManager set;
    AddKind(set, u"種類", {{u"c", 1}, {u"a", 3}, {u"b", 2}});
    AddKind(set, u"他", {{u"z"}});
    OpenSet(set);
    const QByteArray opened = SetBytes();
    ClickRow(CardListView(), 1); // a
    Action(u"SortCardsByAddResDescending"_s)->Execute();
    testutil::Idle();
    QCOMPARE(CardNames(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(FromAnsi(Card()->Name), u"a"_s);
    ClickRow(HolderListView(), 1); // elsewhere before the undo
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(SetBytes(), opened);
    QCOMPARE(Shown(), qMakePair(0, 1));
    QCOMPARE(Captions(CardListView()), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
    VerifyLists();
    VerifyPanel();
    Shortcut(Qt::CTRL | Qt::Key_Y);
    QCOMPARE(Captions(CardListView()), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(Shown(), qMakePair(0, 0));
    // Sorting what is in order already is no step.
    Action(u"SortCardsByAddResDescending"_s)->Execute();
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(SetBytes(), opened);
    // One card: nothing to sort.
    ClickRow(HolderListView(), 1);
    Action(u"SortCardsByName"_s)->Update();
    QVERIFY(!Action(u"SortCardsByName"_s)->isEnabled());
}

namespace {

// The figures of kartelo-cli stats for the set's bytes.
QJsonObject CliFigures(const QByteArray &bytes, const QString &folder)
{
    const QString path = folder + u"/stats.kar"_s;
    testutil::WriteFile(path, bytes);
    QProcess cli;
    cli.start(QString::fromUtf8(KARTELO_CLI), {u"stats"_s, path, u"--by-kind"_s, u"--format"_s, u"json"_s});
    if (!cli.waitForFinished(60000) || cli.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
}

// Whether the window's figures are those of the JSON.
bool SameFigures(const TCardFigures &shown, const QJsonObject &json)
{
    if (json.value(u"cards"_s).toInteger() != shown.Cards || json.value(u"pictures"_s).toInteger() != shown.WithPicture)
        return false;
    for (size_t a = 0; a < 3; ++a)
        if (json.value(u"attributes"_s)[QString::fromUtf16(kAttributeFields[a].Name)].toInteger()
            != shown.Attributes[a])
            return false;
    for (size_t a = 0; a < 6; ++a) {
        const QJsonObject ability = json.value(u"abilities"_s)[QString::fromUtf16(kAbilityFields[a].Name)].toObject();
        const std::optional<TAbilityFigures> &f = shown.Abilities[a];
        if (!f)
            return ability.value(u"min"_s).isNull();
        if (ability.value(u"min"_s).toInteger() != f->Min || ability.value(u"max"_s).toInteger() != f->Max
            || ability.value(u"mean"_s).toDouble() != f->Mean || ability.value(u"median"_s).toDouble() != f->Median)
            return false;
        const QJsonArray bins = ability.value(u"histogram"_s).toArray();
        if (bins.size() != qsizetype(f->Histogram.size()))
            return false;
        for (qsizetype b = 0; b < bins.size(); ++b)
            if (bins[b][u"cards"_s].toInteger() != f->Histogram[size_t(b)].Cards
                || bins[b][u"from"_s].toInteger() != f->Histogram[size_t(b)].From)
                return false;
    }
    return true;
}

} // namespace

// After each of a run of edits, undos and redos, the window shows what kartelo-cli stats
// says of the set as it then is, for the set and for the current kind.
void TestMainFormOverview::statisticsFollowEdits()
{
    OpenFindSet();
    ChooseFromMenu(u"V1"_s, u"ShowStatistics"_s);
    TStatsForm *stats = StatsForm();
    QVERIFY(stats && stats->isVisible());
    form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), form.get());

    auto check = [&](const char *step) {
        const QJsonObject cli = CliFigures(SetBytes(), setFolder.path());
        QVERIFY2(!cli.isEmpty(), step);
        QTRY_VERIFY2(SameFigures(stats->Figures().All, cli), step);
        QCOMPARE(stats->Figures().Kinds, cli.value(u"kinds"_s).toInteger());
        const QJsonArray kinds = cli.value(u"perKind"_s).toArray();
        QCOMPARE(qsizetype(stats->Figures().PerKind.size()), kinds.size());
        for (qsizetype k = 0; k < kinds.size(); ++k)
            QVERIFY2(SameFigures(stats->Figures().PerKind[size_t(k)], kinds[k].toObject()), step);
    };
    check("opened");
    ShowCard(0, 1);
    auto *addRes = Control<TSpinEdit>(u"AddResSpinEdit"_s);
    EmptyField(addRes);
    QTest::keyClicks(addRes, u"777"_s);
    testutil::Idle();
    check("typed an ability");
    QTest::mouseClick(Control<QWidget>(u"TripCheckBox"_s), Qt::LeftButton);
    check("ticked an attribute");
    Shortcut(Qt::CTRL | Qt::Key_A);
    check("added a card");
    Shortcut(Qt::CTRL | Qt::Key_D);
    check("deleted a card");
    Shortcut(Qt::CTRL | Qt::Key_Z);
    Shortcut(Qt::CTRL | Qt::Key_Z);
    check("undone twice");
    Shortcut(Qt::CTRL | Qt::Key_Y);
    check("redone");
    Action(u"SortCardsByAddRes"_s)->Execute();
    check("sorted");

    // Over the current kind: the figures of its cards alone.
    testutil::Child<QComboBox>(stats, u"ScopeComboBox"_s)->setCurrentIndex(1);
    ClickRow(HolderListView(), 2);
    QTRY_VERIFY(stats->ShownFigures().Cards == 2);
    QVERIFY(SameFigures(stats->ShownFigures(),
                        CliFigures(SetBytes(), setFolder.path()).value(u"perKind"_s).toArray()[2].toObject()));
    ClickRow(HolderListView(), 1);
    QTRY_VERIFY(stats->ShownFigures().Cards == 0);
    QVERIFY(!stats->ShownFigures().Abilities[0]);
}

// The charts as they are saved, looked at: bars in the colours of the window; a bar's cards
// listed, and a double click on one shows it.
void TestMainFormOverview::statisticsCharts()
{
    OpenFindSet();
    ChooseFromMenu(u"V1"_s, u"ShowStatistics"_s);
    TStatsForm *stats = StatsForm();
    QVERIFY(stats);
    stats->Refresh();
    const QImage image = stats->ChartsImage();
    QVERIFY(!image.isNull());
    if (qEnvironmentVariableIsSet("KARTELO_SAVE_CHARTS"))
        image.save(qEnvironmentVariable("KARTELO_SAVE_CHARTS"));
    int kindBar = 0, abilityBar = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb pixel = image.pixel(x, y);
            kindBar += pixel == qRgb(0x4a, 0x7e, 0xbb);
            abilityBar += pixel == qRgb(0xd0, 0x80, 0x30);
        }
    QVERIFY(kindBar > 100);
    QVERIFY(abilityBar > 100);

    // AddRes 0, 5, 10, 120, 200: bars of 50; the first holds three cards.
    stats->ShowBinCards(0, 0);
    auto *list = testutil::Child<QListWidget>(stats, u"BinCardsList"_s);
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(2)->text(), u"abc (5)"_s);
    list->setCurrentRow(2);
    list->itemDoubleClicked(list->item(2));
    testutil::Idle();
    QCOMPARE(Shown(), qMakePair(2, 1));
    VerifyPanel();
    // The card shown changed the current kind: the refresh that follows keeps the list, the
    // card chosen still chosen, so that the user can go on down it.
    stats->Refresh();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->currentRow(), 2);
    // A bar no longer there empties the list.
    testutil::Child<QComboBox>(stats, u"ScopeComboBox"_s)->setCurrentIndex(1);
    stats->ShowBinCards(0, 0); // abc alone, of the kind 厨
    QCOMPARE(list->count(), 1);
    ClickRow(HolderListView(), 1); // a kind without cards
    stats->Refresh();
    QCOMPARE(list->count(), 0);
}

// A kind's bar lists that kind's cards, as an ability's bar lists its own; the list follows
// the kind through edits and empties when it is gone.
void TestMainFormOverview::statisticsKindBar()
{
    OpenFindSet();
    ChooseFromMenu(u"V1"_s, u"ShowStatistics"_s);
    TStatsForm *stats = StatsForm();
    QVERIFY(stats);
    stats->Refresh();
    QBarSet *bars = Bars(stats, u"KindChartView"_s);
    QVERIFY(bars);
    QCOMPARE(bars->count(), 3);
    emit bars->clicked(2);
    auto *list = testutil::Child<QListWidget>(stats, u"BinCardsList"_s);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), u"厨房"_s);
    QCOMPARE(list->item(1)->text(), u"abc"_s);
    QCOMPARE(testutil::Child<QLabel>(stats, u"BinLabel"_s)->text(), u"厨: 2 枚 (ダブルクリックで表示)"_s);
    list->setCurrentRow(1);
    emit list->itemDoubleClicked(list->item(1));
    testutil::Idle();
    QCOMPARE(Shown(), qMakePair(2, 1));

    // A card added to it is listed after the refresh; the card chosen stays chosen.
    Shortcut(Qt::CTRL | Qt::Key_A);
    stats->Refresh();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(2)->text(), u"新規カード"_s);
    QCOMPARE(list->currentRow(), 1);
    // The empty kind lists nothing, and says so.
    emit Bars(stats, u"KindChartView"_s)->clicked(1);
    QCOMPARE(list->count(), 0);
    QCOMPARE(testutil::Child<QLabel>(stats, u"BinLabel"_s)->text(), u"空: 0 枚 (ダブルクリックで表示)"_s);
    // An ability's bar after a kind's lists the ability's cards.
    stats->ShowBinCards(0, 0);
    QCOMPARE(list->count(), 4);
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormOverview)
#include "tst_mainformoverview.moc"
