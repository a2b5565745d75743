#include "beep.h"
#include "spinbutton.h"
#include "spinedit.h"
#include "widgettest.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

using kartelo::TSpinButton;
using kartelo::TSpinEdit;

namespace {
int beeps = 0;
void CountBeep() { ++beeps; }

// Types the characters one key at a time, as a keyboard would (also outside Latin-1).
void Type(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
} // namespace

// A window holding a spin edit and a plain field that can take the focus from it. Records
// the spin edit's text and value at each change event.
class SpinFixture
{
public:
    SpinFixture()
    {
        spin = new TSpinEdit(&window);
        spin->resize(113, 21);
        QObject::connect(spin, &TSpinEdit::OnChange, spin, [this] {
            texts << spin->text();
            values << spin->Value();
        });
        other = testutil::ShowAboveField(window, spin);
        spin->setFocus(Qt::TabFocusReason);
        beeps = 0;
    }

    QWidget window;
    TSpinEdit *spin;
    QLineEdit *other;
    QStringList texts;
    QList<int> values;
};

class TestSpinEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kartelo::SetBeepHandler(&CountBeep); }

    void textToValue_data();
    void textToValue();
    void typing_data();
    void typing();
    void pasteTakesAnyText();
    void focusLeavingClamps_data();
    void focusLeavingClamps();
    void focusToAnotherWindowKeepsText();
    void setValueClampsAndReportsOnlyChanges();
    void showValueKeptUntilTheUserChangesIt();
    void clearRaisesNothing();
    void stepping_data();
    void stepping();
    void spinButtonsStepAndTakeFocus();
    void heldSpinButtonRepeats();
    void noUndoOfItsOwn();
};

void TestSpinEdit::textToValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("blanks") << u"  "_s << 0;
    QTest::newRow("minus alone") << u"-"_s << 0;
    QTest::newRow("plus alone") << u"+"_s << 0;
    QTest::newRow("digits") << u"42"_s << 42;
    QTest::newRow("leading blanks") << u"  42"_s << 42;
    QTest::newRow("plus") << u"+42"_s << 42;
    QTest::newRow("negative") << u"-5"_s << -5;
    QTest::newRow("above range kept") << u"1500"_s << 1500;
    QTest::newRow("trailing blank") << u"42 "_s << 0;
    QTest::newRow("blank after sign") << u"- 5"_s << 0;
    QTest::newRow("two signs") << u"--5"_s << 0;
    QTest::newRow("decimal") << u"1.5"_s << 0;
    QTest::newRow("letters after") << u"12abc"_s << 0;
    QTest::newRow("hex") << u"0x10"_s << 0;
    QTest::newRow("full-width digits") << u"１２"_s << 0;
    QTest::newRow("int max") << u"2147483647"_s << 2147483647;
    QTest::newRow("int min") << u"-2147483648"_s << int(-2147483647 - 1);
    QTest::newRow("past int max") << u"2147483648"_s << 0;
    QTest::newRow("past int min") << u"-2147483649"_s << 0;
    QTest::newRow("very long") << u"000000000000000000000000007"_s << 7;
    QTest::newRow("huge") << u"99999999999999999999999"_s << 0;
}

void TestSpinEdit::textToValue()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    TSpinEdit spin;
    spin.setText(text);
    QCOMPARE(spin.Value(), value);
}

void TestSpinEdit::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("values"); // the value seen by each change event
    QTest::addColumn<int>("beeps");
    QTest::newRow("minus") << u"-"_s << u"-"_s << QList<int>{0} << 0;
    QTest::newRow("minus five") << u"-5"_s << u"-5"_s << QList<int>{0, -5} << 0;
    QTest::newRow("1500 digit by digit") << u"1500"_s << u"1500"_s << QList<int>{1, 15, 150, 1500} << 0;
    QTest::newRow("letter refused") << u"a"_s << QString() << QList<int>{} << 1;
    QTest::newRow("letter between digits") << u"1x2"_s << u"12"_s << QList<int>{1, 12} << 1;
    QTest::newRow("blank refused") << u" "_s << QString() << QList<int>{} << 1;
    QTest::newRow("plus taken") << u"+7"_s << u"+7"_s << QList<int>{0, 7} << 0;
    QTest::newRow("decimal separator taken") << u"1.5"_s << u"1.5"_s << QList<int>{1, 0, 0} << 0;
    QTest::newRow("kana refused") << u"あ"_s << QString() << QList<int>{} << 1;
}

void TestSpinEdit::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QList<int>, values);
    QFETCH(int, beeps);
    QLocale::setDefault(QLocale::c());
    SpinFixture f;
    Type(f.spin, keys);
    QCOMPARE(f.spin->text(), text);
    QCOMPARE(f.values, values);
    QCOMPARE(::beeps, beeps);

    // Enter is refused too, and Backspace works.
    QTest::keyClick(f.spin, Qt::Key_Return);
    QCOMPARE(::beeps, beeps + 1);
    if (!text.isEmpty()) {
        QTest::keyClick(f.spin, Qt::Key_Backspace);
        QCOMPARE(f.spin->text(), text.chopped(1));
        QCOMPARE(f.values.size(), values.size() + 1);
    }
}

void TestSpinEdit::pasteTakesAnyText()
{
    SpinFixture f;
    QApplication::clipboard()->setText(u"12abc"_s);
    QTest::keyClick(f.spin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.spin->text(), u"12abc"_s);
    QCOMPARE(f.values, QList<int>{0});
    QCOMPARE(::beeps, 0);
    // The text reads as 0, which lies in range: leaving the field keeps it.
    f.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.spin->text(), u"12abc"_s);
    QCOMPARE(f.values.size(), 1);
}

void TestSpinEdit::focusLeavingClamps_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("above") << u"1500"_s << u"999"_s;
    QTest::newRow("below") << u"-5"_s << u"0"_s;
    QTest::newRow("in range") << u"0012"_s << u"0012"_s;
    QTest::newRow("sign alone stays") << u"-"_s << u"-"_s;
    QTest::newRow("empty stays") << QString() << QString();
}

void TestSpinEdit::focusLeavingClamps()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);
    SpinFixture f;
    Type(f.spin, typed);
    const qsizetype events = f.texts.size();
    QTest::mouseClick(f.other, Qt::LeftButton);
    QVERIFY(f.other->hasFocus());
    QCOMPARE(f.spin->text(), after);
    // Exactly one change event when the text was pulled into range, none otherwise.
    QCOMPARE(f.texts.size(), events + (after != typed ? 1 : 0));
    if (after != typed)
        QCOMPARE(f.texts.last(), after);
}

void TestSpinEdit::focusToAnotherWindowKeepsText()
{
    // While a message box, a menu or the menu bar has the keys the field keeps what was typed.
    SpinFixture f;
    Type(f.spin, u"-5"_s);
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(f.spin, &out);
        QCOMPARE(f.spin->text(), u"-5"_s);
    }
}

void TestSpinEdit::setValueClampsAndReportsOnlyChanges()
{
    SpinFixture f;
    f.spin->SetValue(1500);
    QCOMPARE(f.spin->text(), u"999"_s);
    QCOMPARE(f.texts, QStringList{u"999"_s});
    f.spin->SetValue(999);
    f.spin->SetValue(5000);
    QCOMPARE(f.texts.size(), 1);
    f.spin->SetValue(-3);
    QCOMPARE(f.texts.last(), u"0"_s);
    f.spin->SetValue(0);
    QCOMPARE(f.texts.size(), 2);
    // The same number in another spelling is another text.
    f.spin->setText(u"007"_s);
    f.spin->SetValue(7);
    QCOMPARE(f.texts.last(), u"7"_s);
}

// A value shown as it is, outside the range: leaving the field (or ClampValue, as the window
// calls it before an undo) keeps it; once the user changes the text, the field's rules apply.
void TestSpinEdit::showValueKeptUntilTheUserChangesIt()
{
    SpinFixture f;
    f.spin->ShowValue(5000);
    QCOMPARE(f.spin->text(), u"5000"_s);
    QCOMPARE(f.texts, QStringList{u"5000"_s});
    QCOMPARE(f.spin->Value(), 5000);
    QVERIFY(f.spin->ShowsGivenValue());
    f.spin->ShowValue(5000);
    QCOMPARE(f.texts.size(), 1);
    QTest::mouseClick(f.other, Qt::LeftButton);
    QVERIFY(f.other->hasFocus());
    f.spin->ClampValue();
    QCOMPARE(f.spin->text(), u"5000"_s);
    QCOMPARE(f.texts.size(), 1);

    // Typed on, and left: clamped.
    f.spin->setFocus(Qt::TabFocusReason);
    f.spin->end(false);
    Type(f.spin, u"1"_s);
    QVERIFY(!f.spin->ShowsGivenValue());
    QCOMPARE(f.values.last(), 50001);
    QTest::mouseClick(f.other, Qt::LeftButton);
    QCOMPARE(f.spin->text(), u"999"_s);

    // A step from a value shown below the range goes through SetValue.
    f.spin->ShowValue(-3);
    QCOMPARE(f.spin->text(), u"-3"_s);
    f.spin->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.spin, Qt::Key_Up);
    QCOMPARE(f.spin->text(), u"0"_s);
    QVERIFY(!f.spin->ShowsGivenValue());

    // Emptied by the program, the field is no longer the value shown.
    f.spin->ShowValue(-3);
    f.spin->Clear();
    f.spin->setText(u"-8"_s);
    f.spin->ClampValue();
    QCOMPARE(f.spin->text(), u"0"_s);
}

void TestSpinEdit::clearRaisesNothing()
{
    SpinFixture f;
    f.spin->SetValue(12);
    f.texts.clear();
    f.spin->Clear();
    f.spin->Clear();
    QVERIFY(f.spin->text().isEmpty());
    QVERIFY(f.texts.isEmpty());
    QCOMPARE(f.spin->Value(), 0);
    // After clearing, showing 0 is a change of the text.
    f.spin->SetValue(0);
    QCOMPARE(f.texts, QStringList{u"0"_s});
}

void TestSpinEdit::stepping_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    QTest::newRow("up from empty") << QString() << int(Qt::Key_Up) << u"1"_s;
    QTest::newRow("up") << u"41"_s << int(Qt::Key_Up) << u"42"_s;
    QTest::newRow("down") << u"41"_s << int(Qt::Key_Down) << u"40"_s;
    QTest::newRow("up at 999") << u"999"_s << int(Qt::Key_Up) << u"999"_s;
    QTest::newRow("down at 0") << u"0"_s << int(Qt::Key_Down) << u"0"_s;
    QTest::newRow("up from 1500") << u"1500"_s << int(Qt::Key_Up) << u"999"_s;
    QTest::newRow("down from -5") << u"-5"_s << int(Qt::Key_Down) << u"0"_s;
    QTest::newRow("up from garbage") << u"1x"_s << int(Qt::Key_Up) << u"1"_s;
    QTest::newRow("up from int max") << u"2147483647"_s << int(Qt::Key_Up) << u"999"_s;
    QTest::newRow("down from int min") << u"-2147483648"_s << int(Qt::Key_Down) << u"0"_s;
}

void TestSpinEdit::stepping()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, after);
    SpinFixture f;
    f.spin->setText(start);
    f.texts.clear();
    QTest::keyClick(f.spin, Qt::Key(key));
    QCOMPARE(f.spin->text(), after);
    // A step raises the change event exactly when it changed the text.
    QCOMPARE(f.texts.size(), after == start ? 0 : 1);
}

void TestSpinEdit::spinButtonsStepAndTakeFocus()
{
    SpinFixture f;
    f.other->setFocus(Qt::TabFocusReason);
    TSpinButton *button = f.spin->Button();
    QVERIFY(button->isVisible());
    QVERIFY(button->geometry().right() < f.spin->width());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->UpRect().center());
    QVERIFY(f.spin->hasFocus());
    QCOMPARE(f.spin->text(), u"1"_s);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->UpRect().center());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->DownRect().center());
    QCOMPARE(f.spin->text(), u"1"_s);
    QCOMPARE(f.texts.size(), 3);

    f.spin->SetValue(999);
    f.texts.clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->UpRect().center());
    QCOMPARE(f.spin->text(), u"999"_s);
    QVERIFY(f.texts.isEmpty());

    // A disabled field does not step.
    f.spin->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->DownRect().center());
    QCOMPARE(f.spin->text(), u"999"_s);
}

void TestSpinEdit::heldSpinButtonRepeats()
{
    // Steps at the press, then after 400 ms, then every 100 ms. Timers never fire early by
    // more than a few milliseconds but may fire late on a busy machine, so only the lower
    // bounds of the waits below are relied on.
    SpinFixture f;
    TSpinButton *button = f.spin->Button();
    const QPoint up = button->UpRect().center();
    QElapsedTimer clock;
    QTest::mousePress(button, Qt::LeftButton, {}, up);
    clock.start();
    QCOMPARE(f.spin->text(), u"1"_s);
    QTest::qWait(250);
    if (clock.elapsed() < 380)
        QCOMPARE(f.spin->text(), u"1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(f.spin->text(), u"3"_s, 5000);
    const qint64 atThird = clock.elapsed();
    QVERIFY2(atThird >= 480, qPrintable(QString::number(atThird)));
    QTest::mouseRelease(button, Qt::LeftButton, {}, up);
    const int released = f.spin->Value();
    QTest::qWait(250);
    QCOMPARE(f.spin->Value(), released);
}

// The window's undo takes the field's typing with every other change: the field has none of
// its own, and its pop-up menu shows the window's commands in its place.
void TestSpinEdit::noUndoOfItsOwn()
{
    SpinFixture f;
    Type(f.spin, u"12"_s);
    QTest::keyClick(f.spin, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(f.spin, Qt::Key_Backspace);
    QTest::keyClick(f.spin, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(f.spin, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.texts, (QStringList{u"1"_s, u"12"_s, u"1"_s}));
    QCOMPARE(beeps, 0);

    QMenu *own = testutil::OpenContextMenu(f.spin);
    QVERIFY(own);
    QVERIFY(testutil::UndoItems(own).isEmpty());
    QCOMPARE(own->actions().size(), std::unique_ptr<QMenu>(f.spin->createStandardContextMenu())->actions().size() - 2);
    own->close();

    QAction undo(u"元に戻す(&U)"_s), redo(u"やり直し(&R)"_s);
    f.spin->SetUndoActions(&undo, &redo);
    // The menu, a window of its own, is shown in the font of the field's window.
    f.window.setFont(QFont(u"IPAGothic"_s, 23));
    QMenu *menu = testutil::OpenContextMenu(f.spin);
    QVERIFY(menu);
    QCOMPARE(testutil::UndoItems(menu, {&undo, &redo}), (QList<QAction *>{&undo, &redo}));
    QCOMPARE(menu->actions().indexOf(&undo), 0);
    QCOMPARE(menu->font(), f.window.font());
    menu->close();
}

QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
