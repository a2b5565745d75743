/*
 * Exercises a check box, the wording and display of error boxes, and the mapping of Japanese
 * fonts, each in its own QtTest slot. The box tests arm a callback first and then run code that
 * throws inside RunGuarded; the callback copies what the modal box shows into a ShownBox and
 * closes it, so control returns to the test. Message wording is also checked without a window,
 * through a data table for the closing full stop and through exceptions caught and turned into
 * text.
 */
#include "checkbox.h"
#include "errorbox.h"
#include "errors.h"
#include "fontsubstitutes.h"
#include "widgettest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QMessageBox>
#include <QtTest>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

namespace {

// What a modal error box showed, read and closed with its OK button once it appears.
struct ShownBox
{
    // Tells a box that appeared from one that did not, since the other fields hold plausible
    // defaults either way.
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int buttonCount = 0;
};

// Call this before the code that raises the box, because that code does not return until the box
// is closed. The callback writes through the pointer later, so the ShownBox must still be alive
// then.
void AnswerNextBox(ShownBox *out)
{
    WhenModal<QMessageBox>([out](QMessageBox *box) {
        out->seen = true;
        out->title = box->windowTitle();
        out->text = box->text();
        out->icon = box->icon();
        out->buttons = box->standardButtons();
        out->buttonCount = int(box->buttons().size());
        // The click comes last because it closes the box; everything worth checking has been
        // copied by then.
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void checkBoxClicksOnlyOnStateChange();
    void errorBoxText_data();
    void errorBoxText();
    void guardedErrorShowsBoxAndGoesOn();
    void exceptionMessages();
    void japaneseFontsMapToIpa();
};

void TestControls::checkBoxClicksOnlyOnStateChange()
{
    QWidget window;
    auto *box = new TCheckBox(&window);
    box->setText(u"sage"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<bool> clicks;
    // Stores the state seen inside the handler, so the list shows both how many clicks were
    // reported and whether the new state was already set.
    connect(box, &TCheckBox::OnClick, box, [&] { clicks << box->Checked(); });
    // The box starts unchecked, so this changes nothing and must stay silent.
    box->SetChecked(false);
    QVERIFY(clicks.isEmpty());
    box->SetChecked(true);
    box->SetChecked(true);
    QCOMPARE(clicks, QList<bool>{true});
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(clicks, (QList<bool>{true, false}));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(clicks, (QList<bool>{true, false, true}));
}

// The rows pin down one rule: a full stop is added when the last UTF-16 unit sorts after "."
// (U+002E). So "/" (U+002F) gets one, while "-" (U+002D) and "." itself do not, and an empty
// message stays empty.
void TestControls::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letter") << u"abc"_s << u"abc."_s;
    QTest::newRow("digit") << u"line 9"_s << u"line 9."_s;
    QTest::newRow("slash sorts after") << u"a/"_s << u"a/."_s;
    QTest::newRow("full stop") << u"done."_s << u"done."_s;
    QTest::newRow("minus sorts before") << u"a-"_s << u"a-"_s;
    QTest::newRow("bracket sorts before") << u"(card.cpp, 12 行)"_s << u"(card.cpp, 12 行)"_s;
    QTest::newRow("bang sorts before") << u"no!"_s << u"no!"_s;
    QTest::newRow("space sorts before") << u"x "_s << u"x "_s;
    QTest::newRow("japanese") << u"ストリームからの読み込みエラー"_s << u"ストリームからの読み込みエラー."_s;
    QTest::newRow("ideographic full stop") << u"できません。"_s << u"できません。."_s;
    QTest::newRow("half-width kana") << u"ｴﾗｰ"_s << u"ｴﾗｰ."_s;
    // The last unit here is a low surrogate, which is far above U+002E, so the full stop follows
    // the whole pair.
    QTest::newRow("outside the BMP") << u"𠀋"_s << u"𠀋."_s;
}

void TestControls::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

void TestControls::guardedErrorShowsBoxAndGoesOn()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ShownBox box;
    AnswerNextBox(&box);
    bool after = false;
    RunGuarded([] { throw EReadError(); });
    after = true;
    QVERIFY(box.seen);
    QCOMPARE(box.title, u"tst_controls"_s);
    QCOMPARE(box.title, ApplicationTitle());
    QCOMPARE(box.text, u"ストリームからの読み込みエラー."_s);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.buttonCount, 1);
    QVERIFY(after);

    // An assertion's text ends with ")" and is shown as it is.
    ShownBox assertion;
    AnswerNextBox(&assertion);
    RunGuarded([] { KARTELO_ASSERT(false, u"TCard::SetAddRes ... ０以上でなければいけません"_s); });
    QVERIFY(assertion.seen);
    QVERIFY(assertion.text.startsWith(u"TCard::SetAddRes ... ０以上でなければいけません (tst_controls.cpp, "_s));
    QVERIFY(assertion.text.endsWith(u" 行)"_s));

    // A body that does not throw shows nothing.
    bool ran = false;
    RunGuarded([&] { ran = true; });
    QVERIFY(ran);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestControls::exceptionMessages()
{
    // Throws and catches on the spot because std::current_exception() holds the exception only
    // while it is being handled. An empty result means nothing was thrown.
    auto message = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return ExceptionMessage(std::current_exception());
        }
        return QString();
    };
    QCOMPARE(message([] { throw EListError(7); }), u"リストのインデックスが範囲を超えています (7)"_s);
    QCOMPARE(message([] { throw std::runtime_error("plain"); }), u"plain"_s);
    QVERIFY(!message([] { throw 42; }).isEmpty());
}

void TestControls::japaneseFontsMapToIpa()
{
    InstallFontSubstitutes();
    // The second call must not pile up substitutes: the count below stays 2 and does not grow to
    // 4.
    InstallFontSubstitutes();
    // QFontInfo reports the font really matched, so this needs the IPA fonts to be available where
    // the test runs.
    QCOMPARE(QFontInfo(QFont(PGothicFamily())).family(), u"IPAPGothic"_s);
    QCOMPARE(QFontInfo(QFont(GothicFamily())).family(), u"IPAGothic"_s);
    QCOMPARE(QFont::substitutes(PGothicFamily()).size(), 2);
    // The proportional font is proportional, the other is not.
    QFont proportional(PGothicFamily());
    proportional.setPixelSize(12);
    QFont fixed(GothicFamily());
    fixed.setPixelSize(12);
    const QString sample = u"iiii"_s;
    // At the same pixel size, four narrow letters take less room in the proportional font than in
    // the fixed one.
    QVERIFY(QFontMetrics(proportional).horizontalAdvance(sample) < QFontMetrics(fixed).horizontalAdvance(sample));
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
