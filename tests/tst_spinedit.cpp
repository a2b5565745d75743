#include "beep.h"
#include "spinbutton.h"
#include "spinedit.h"
#include "widgettest.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

#include <memory>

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
    void clearRaisesNothing();
    void stepping_data();
    void stepping();
    void spinButtonsStepAndTakeFocus();
    void heldSpinButtonRepeats();
};

void TestSpinEdit::textToValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("blanks") << QStringLiteral(u"  ") << 0;
    QTest::newRow("minus alone") << QStringLiteral(u"-") << 0;
    QTest::newRow("plus alone") << QStringLiteral(u"+") << 0;
    QTest::newRow("digits") << QStringLiteral(u"42") << 42;
    QTest::newRow("leading blanks") << QStringLiteral(u"  42") << 42;
    QTest::newRow("plus") << QStringLiteral(u"+42") << 42;
    QTest::newRow("negative") << QStringLiteral(u"-5") << -5;
    QTest::newRow("above range kept") << QStringLiteral(u"1500") << 1500;
    QTest::newRow("trailing blank") << QStringLiteral(u"42 ") << 0;
    QTest::newRow("blank after sign") << QStringLiteral(u"- 5") << 0;
    QTest::newRow("two signs") << QStringLiteral(u"--5") << 0;
    QTest::newRow("decimal") << QStringLiteral(u"1.5") << 0;
    QTest::newRow("letters after") << QStringLiteral(u"12abc") << 0;
    QTest::newRow("hex") << QStringLiteral(u"0x10") << 0;
    QTest::newRow("full-width digits") << QStringLiteral(u"１２") << 0;
    QTest::newRow("int max") << QStringLiteral(u"2147483647") << 2147483647;
    QTest::newRow("int min") << QStringLiteral(u"-2147483648") << int(-2147483647 - 1);
    QTest::newRow("past int max") << QStringLiteral(u"2147483648") << 0;
    QTest::newRow("past int min") << QStringLiteral(u"-2147483649") << 0;
    QTest::newRow("very long") << QStringLiteral(u"000000000000000000000000007") << 7;
    QTest::newRow("huge") << QStringLiteral(u"99999999999999999999999") << 0;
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
    QTest::newRow("minus") << QStringLiteral(u"-") << QStringLiteral(u"-") << QList<int>{0} << 0;
    QTest::newRow("minus five") << QStringLiteral(u"-5") << QStringLiteral(u"-5") << QList<int>{0, -5} << 0;
    QTest::newRow("1500 digit by digit")
        << QStringLiteral(u"1500") << QStringLiteral(u"1500") << QList<int>{1, 15, 150, 1500} << 0;
    QTest::newRow("letter refused") << QStringLiteral(u"a") << QString() << QList<int>{} << 1;
    QTest::newRow("letter between digits")
        << QStringLiteral(u"1x2") << QStringLiteral(u"12") << QList<int>{1, 12} << 1;
    QTest::newRow("blank refused") << QStringLiteral(u" ") << QString() << QList<int>{} << 1;
    QTest::newRow("plus taken") << QStringLiteral(u"+7") << QStringLiteral(u"+7") << QList<int>{0, 7} << 0;
    QTest::newRow("decimal separator taken")
        << QStringLiteral(u"1.5") << QStringLiteral(u"1.5") << QList<int>{1, 0, 0} << 0;
    QTest::newRow("kana refused") << QStringLiteral(u"あ") << QString() << QList<int>{} << 1;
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
    QApplication::clipboard()->setText(QStringLiteral(u"12abc"));
    QTest::keyClick(f.spin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.spin->text(), QStringLiteral(u"12abc"));
    QCOMPARE(f.values, QList<int>{0});
    QCOMPARE(::beeps, 0);
    // The text reads as 0, which lies in range: leaving the field keeps it.
    f.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.spin->text(), QStringLiteral(u"12abc"));
    QCOMPARE(f.values.size(), 1);
}

void TestSpinEdit::focusLeavingClamps_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("above") << QStringLiteral(u"1500") << QStringLiteral(u"999");
    QTest::newRow("below") << QStringLiteral(u"-5") << QStringLiteral(u"0");
    QTest::newRow("in range") << QStringLiteral(u"0012") << QStringLiteral(u"0012");
    QTest::newRow("sign alone stays") << QStringLiteral(u"-") << QStringLiteral(u"-");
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
    Type(f.spin, QStringLiteral(u"-5"));
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(f.spin, &out);
        QCOMPARE(f.spin->text(), QStringLiteral(u"-5"));
    }
}

void TestSpinEdit::setValueClampsAndReportsOnlyChanges()
{
    SpinFixture f;
    f.spin->SetValue(1500);
    QCOMPARE(f.spin->text(), QStringLiteral(u"999"));
    QCOMPARE(f.texts, QStringList{QStringLiteral(u"999")});
    f.spin->SetValue(999);
    f.spin->SetValue(5000);
    QCOMPARE(f.texts.size(), 1);
    f.spin->SetValue(-3);
    QCOMPARE(f.texts.last(), QStringLiteral(u"0"));
    f.spin->SetValue(0);
    QCOMPARE(f.texts.size(), 2);
    // The same number in another spelling is another text.
    f.spin->setText(QStringLiteral(u"007"));
    f.spin->SetValue(7);
    QCOMPARE(f.texts.last(), QStringLiteral(u"7"));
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
    QCOMPARE(f.texts, QStringList{QStringLiteral(u"0")});
}

void TestSpinEdit::stepping_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    QTest::newRow("up from empty") << QString() << int(Qt::Key_Up) << QStringLiteral(u"1");
    QTest::newRow("up") << QStringLiteral(u"41") << int(Qt::Key_Up) << QStringLiteral(u"42");
    QTest::newRow("down") << QStringLiteral(u"41") << int(Qt::Key_Down) << QStringLiteral(u"40");
    QTest::newRow("up at 999") << QStringLiteral(u"999") << int(Qt::Key_Up) << QStringLiteral(u"999");
    QTest::newRow("down at 0") << QStringLiteral(u"0") << int(Qt::Key_Down) << QStringLiteral(u"0");
    QTest::newRow("up from 1500") << QStringLiteral(u"1500") << int(Qt::Key_Up) << QStringLiteral(u"999");
    QTest::newRow("down from -5") << QStringLiteral(u"-5") << int(Qt::Key_Down) << QStringLiteral(u"0");
    QTest::newRow("up from garbage") << QStringLiteral(u"1x") << int(Qt::Key_Up) << QStringLiteral(u"1");
    QTest::newRow("up from int max") << QStringLiteral(u"2147483647") << int(Qt::Key_Up) << QStringLiteral(u"999");
    QTest::newRow("down from int min") << QStringLiteral(u"-2147483648") << int(Qt::Key_Down) << QStringLiteral(u"0");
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
    QCOMPARE(f.spin->text(), QStringLiteral(u"1"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->UpRect().center());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->DownRect().center());
    QCOMPARE(f.spin->text(), QStringLiteral(u"1"));
    QCOMPARE(f.texts.size(), 3);

    f.spin->SetValue(999);
    f.texts.clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->UpRect().center());
    QCOMPARE(f.spin->text(), QStringLiteral(u"999"));
    QVERIFY(f.texts.isEmpty());

    // A disabled field does not step.
    f.spin->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->DownRect().center());
    QCOMPARE(f.spin->text(), QStringLiteral(u"999"));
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
    QCOMPARE(f.spin->text(), QStringLiteral(u"1"));
    QTest::qWait(250);
    if (clock.elapsed() < 380)
        QCOMPARE(f.spin->text(), QStringLiteral(u"1"));
    QTRY_COMPARE_WITH_TIMEOUT(f.spin->text(), QStringLiteral(u"3"), 5000);
    const qint64 atThird = clock.elapsed();
    QVERIFY2(atThird >= 480, qPrintable(QString::number(atThird)));
    QTest::mouseRelease(button, Qt::LeftButton, {}, up);
    const int released = f.spin->Value();
    QTest::qWait(250);
    QCOMPARE(f.spin->Value(), released);
}

QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
