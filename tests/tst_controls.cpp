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

using namespace kartelo;
using namespace testutil;

namespace {

// What a modal error box showed, read and closed with its OK button once it appears.
struct ShownBox
{
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int buttonCount = 0;
};

void AnswerNextBox(ShownBox *out)
{
    WhenModal<QMessageBox>([out](QMessageBox *box) {
        out->seen = true;
        out->title = box->windowTitle();
        out->text = box->text();
        out->icon = box->icon();
        out->buttons = box->standardButtons();
        out->buttonCount = int(box->buttons().size());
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
    auto *box = new TCheckBox(QStringLiteral(u"sage"), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<bool> clicks;
    connect(box, &TCheckBox::OnClick, box, [&] { clicks << box->Checked(); });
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

void TestControls::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letter") << QStringLiteral(u"abc") << QStringLiteral(u"abc.");
    QTest::newRow("digit") << QStringLiteral(u"line 9") << QStringLiteral(u"line 9.");
    QTest::newRow("slash sorts after") << QStringLiteral(u"a/") << QStringLiteral(u"a/.");
    QTest::newRow("full stop") << QStringLiteral(u"done.") << QStringLiteral(u"done.");
    QTest::newRow("minus sorts before") << QStringLiteral(u"a-") << QStringLiteral(u"a-");
    QTest::newRow("bracket sorts before") << QStringLiteral(u"(card.cpp, 12 行)") << QStringLiteral(u"(card.cpp, 12 行)");
    QTest::newRow("bang sorts before") << QStringLiteral(u"no!") << QStringLiteral(u"no!");
    QTest::newRow("space sorts before") << QStringLiteral(u"x ") << QStringLiteral(u"x ");
    QTest::newRow("japanese") << QStringLiteral(u"ストリームからの読み込みエラー")
                              << QStringLiteral(u"ストリームからの読み込みエラー.");
    QTest::newRow("ideographic full stop") << QStringLiteral(u"できません。") << QStringLiteral(u"できません。.");
    QTest::newRow("half-width kana") << QStringLiteral(u"ｴﾗｰ") << QStringLiteral(u"ｴﾗｰ.");
    QTest::newRow("outside the BMP") << QStringLiteral(u"𠀋") << QStringLiteral(u"𠀋.");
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
    QCOMPARE(box.title, QStringLiteral(u"tst_controls"));
    QCOMPARE(box.title, ApplicationTitle());
    QCOMPARE(box.text, QStringLiteral(u"ストリームからの読み込みエラー."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.buttonCount, 1);
    QVERIFY(after);

    // An assertion's text ends with ")" and is shown as it is.
    ShownBox assertion;
    AnswerNextBox(&assertion);
    RunGuarded([] { KARTELO_ASSERT(false, QStringLiteral(u"TCard::SetAddRes ... ０以上でなければいけません")); });
    QVERIFY(assertion.seen);
    QVERIFY(assertion.text.startsWith(QStringLiteral(u"TCard::SetAddRes ... ０以上でなければいけません (tst_controls.cpp, ")));
    QVERIFY(assertion.text.endsWith(QStringLiteral(u" 行)")));

    // A body that does not throw shows nothing.
    bool ran = false;
    RunGuarded([&] { ran = true; });
    QVERIFY(ran);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestControls::exceptionMessages()
{
    auto message = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return ExceptionMessage(std::current_exception());
        }
        return QString();
    };
    QCOMPARE(message([] { throw EListError(7); }), QStringLiteral(u"リストのインデックスが範囲を超えています (7)"));
    QCOMPARE(message([] { throw std::runtime_error("plain"); }), QStringLiteral(u"plain"));
    QVERIFY(!message([] { throw 42; }).isEmpty());
}

void TestControls::japaneseFontsMapToIpa()
{
    InstallFontSubstitutes();
    InstallFontSubstitutes();
    QCOMPARE(QFontInfo(QFont(PGothicFamily())).family(), QStringLiteral(u"IPAPGothic"));
    QCOMPARE(QFontInfo(QFont(GothicFamily())).family(), QStringLiteral(u"IPAGothic"));
    QCOMPARE(QFont::substitutes(PGothicFamily()).size(), 2);
    // The proportional font is proportional, the other is not.
    QFont proportional(PGothicFamily());
    proportional.setPixelSize(12);
    QFont fixed(GothicFamily());
    fixed.setPixelSize(12);
    const QString sample = QStringLiteral(u"iiii");
    QVERIFY(QFontMetrics(proportional).horizontalAdvance(sample) < QFontMetrics(fixed).horizontalAdvance(sample));
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
