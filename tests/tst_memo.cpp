/*
 * Checks the text, change events, wrapping and pop-up menu of the multi-line editor TMemo, mostly
 * through real key events sent to a shown window. Most tests build a fresh MemoFixture, act on its
 * memo and compare the recorded list of texts, so a missing, doubled or late event shows up as a
 * wrong list. The line break table needs no window and works on a bare memo. The menu test opens
 * the pop-up twice, before and after the window's undo actions are handed over.
 */
#include "memo.h"
#include "widgettest.h"

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

using kartelo::TMemo;

// A shown 161 x 81 memo with a field after it; counts the change events and records the
// text at each.
class MemoFixture
{
public:
    MemoFixture()
    {
        memo = new TMemo(&window);
        memo->setFixedSize(161, 81);
        // Text() is read inside the handler, so the list also proves that the memo already holds
        // its new text when the event is raised.
        QObject::connect(memo, &TMemo::OnChange, memo, [this] { texts << memo->Text(); });
        other = testutil::ShowAboveField(window, memo);
        memo->setFocus(Qt::TabFocusReason);
    }

    QWidget window;
    TMemo *memo;
    QLineEdit *other;
    QStringList texts;
};

class TestMemo : public QObject
{
    Q_OBJECT

private slots:
    void lineBreaksBecomeCrLf_data();
    void lineBreaksBecomeCrLf();
    void setTextRaisesOnlyOnChange();
    void clearRaisesNothing();
    void everyKeystrokeRaisesOnce();
    void wrapsWithoutScrollBars();
    void noUndoOfItsOwn();
};

void TestMemo::lineBreaksBecomeCrLf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("LF") << u"a\nb"_s << u"a\r\nb"_s;
    QTest::newRow("CR") << u"a\rb"_s << u"a\r\nb"_s;
    QTest::newRow("CR LF") << u"a\r\nb"_s << u"a\r\nb"_s;
    QTest::newRow("LF CR is two") << u"a\n\rb"_s << u"a\r\n\r\nb"_s;
    // The first CR is followed by another CR and so stands alone; the second pairs with the LF.
    // That makes two breaks, not three.
    QTest::newRow("CR CR LF") << u"a\r\r\nb"_s << u"a\r\n\r\nb"_s;
    QTest::newRow("trailing") << u"あ\n"_s << u"あ\r\n"_s;
    QTest::newRow("leading and blank lines") << u"\n\nx"_s << u"\r\n\r\nx"_s;
    QTest::newRow("only breaks") << u"\r\n\n\r"_s << u"\r\n\r\n\r\n"_s;
    QTest::newRow("none") << u"まじれす"_s << u"まじれす"_s;
}

void TestMemo::lineBreaksBecomeCrLf()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(TMemo::NormalizeLineBreaks(text), shown);
    TMemo memo;
    memo.SetText(text);
    QCOMPARE(memo.Text(), shown);
    // n breaks separate n + 1 blocks: the "only breaks" row has three breaks and so four empty
    // blocks.
    QCOMPARE(memo.blockCount(), int(shown.count(u"\r\n"_s) + 1));
}

void TestMemo::setTextRaisesOnlyOnChange()
{
    MemoFixture f;
    f.memo->SetText(u"一行目\n二行目"_s);
    QCOMPARE(f.texts, QStringList{u"一行目\r\n二行目"_s});
    // The same text with other line breaks is what the memo already shows.
    f.memo->SetText(u"一行目\r二行目"_s);
    f.memo->SetText(u"一行目\r\n二行目"_s);
    QCOMPARE(f.texts.size(), 1);
    // Emptying a filled memo through SetText is a change and is recorded; the repeat below finds
    // it empty already and is not.
    f.memo->SetText(QString());
    QCOMPARE(f.texts, (QStringList{u"一行目\r\n二行目"_s, QString()}));
    f.memo->SetText(QString());
    QCOMPARE(f.texts.size(), 2);
}

void TestMemo::clearRaisesNothing()
{
    MemoFixture f;
    f.memo->SetText(u"x"_s);
    // Drops the event SetText has just raised, so that whatever is in the list afterwards came
    // from Clear or the update pair.
    f.texts.clear();
    f.memo->BeginUpdate();
    f.memo->Clear();
    f.memo->EndUpdate();
    QVERIFY(f.texts.isEmpty());
    QCOMPARE(f.memo->Text(), QString());
    QVERIFY(f.memo->updatesEnabled());
}

void TestMemo::everyKeystrokeRaisesOnce()
{
    MemoFixture f;
    QTest::keyClicks(f.memo, u"ab"_s);
    QTest::keyClick(f.memo, Qt::Key_Return);
    QTest::keyClick(f.memo, Qt::Key_C);
    QTest::keyClick(f.memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(f.memo, Qt::Key_Backspace);
    // Shift+Return gives the same CR LF as Return, not a soft break inside the block, and one
    // Backspace takes the whole break back in a single event.
    QCOMPARE(f.texts, (QStringList{u"a"_s, u"ab"_s, u"ab\r\n"_s, u"ab\r\nc"_s, u"ab\r\nc\r\n"_s, u"ab\r\nc"_s}));
    // Tab is no character here: it moves the focus.
    QTest::keyClick(f.memo, Qt::Key_Tab);
    QVERIFY(f.other->hasFocus());
    QCOMPARE(f.texts.size(), 6);
}

void TestMemo::wrapsWithoutScrollBars()
{
    MemoFixture f;
    f.memo->SetText(u"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod "
                    u"tempor incididunt ut labore et dolore magna aliqua"_s);
    QCOMPARE(f.memo->blockCount(), 1);
    // Wrapping splits only the layout: the text stays one block, as checked above, while its
    // layout has several lines.
    QVERIFY(f.memo->document()->firstBlock().layout()->lineCount() > 2);
    QVERIFY(!f.memo->horizontalScrollBar()->isVisible());
    QVERIFY(!f.memo->verticalScrollBar()->isVisible());
    // Words are kept whole where they fit.
    const QTextLayout *layout = f.memo->document()->firstBlock().layout();
    const QString text = f.memo->document()->firstBlock().text();
    const QTextLine first = layout->lineAt(0);
    // A line broken inside a word would end in a letter; one broken between words ends in the
    // space that follows the word.
    const QChar last = text.at(first.textStart() + first.textLength() - 1);
    QCOMPARE(last, u' ');
}

// The window's undo takes the memo's typing with every other change: the memo has none of
// its own, and its pop-up menu shows the window's commands in its place.
void TestMemo::noUndoOfItsOwn()
{
    MemoFixture f;
    QTest::keyClicks(f.memo, u"ab"_s);
    QTest::keyClick(f.memo, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(f.memo, Qt::Key_Backspace);
    QTest::keyClick(f.memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(f.memo, Qt::Key_Y, Qt::ControlModifier);
    // Only the Backspace counts: "ab" loses its b, and an undo or redo that worked would leave
    // some other text.
    QCOMPARE(f.memo->Text(), u"a"_s);
    QVERIFY(!f.memo->document()->isUndoAvailable());

    QMenu *own = testutil::OpenContextMenu(f.memo->viewport());
    QVERIFY(own);
    QVERIFY(testutil::UndoItems(own).isEmpty());
    // The caller owns the menu that createStandardContextMenu returns, so the unique_ptr frees it
    // after the count.
    QCOMPARE(own->actions().size(), std::unique_ptr<QMenu>(f.memo->createStandardContextMenu())->actions().size() - 2);
    own->close();

    QAction undo(u"元に戻す(&U)"_s), redo(u"やり直し(&R)"_s);
    f.memo->SetUndoActions(&undo, &redo);
    // The menu, a window of its own, is shown in the font of the memo's window.
    f.window.setFont(QFont(u"IPAGothic"_s, 23));
    QMenu *menu = testutil::OpenContextMenu(f.memo->viewport());
    QVERIFY(menu);
    // Compares pointers, so the menu must hold the window's own two actions, in this order, and
    // not copies with the same text.
    QCOMPARE(testutil::UndoItems(menu, {&undo, &redo}), (QList<QAction *>{&undo, &redo}));
    QCOMPARE(menu->actions().indexOf(&undo), 0);
    QCOMPARE(menu->font(), f.window.font());
    menu->close();
}

QTEST_MAIN(TestMemo)
#include "tst_memo.moc"
