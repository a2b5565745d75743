#include "checkbox.h"
#include "errorbox.h"
#include "fontsubstitutes.h"
#include "image.h"
#include "listview.h"
#include "mainformfixture.h"
#include "memo.h"
#include "spinedit.h"
#include "testutil.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

namespace {

// A 160 x 200 picture: a diagonal gradient with a dark frame.
QImage Picture()
{
    QImage image(160, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(80 + x / 2, 120 + y / 3, 200));
    for (int i = 0; i < 160; ++i) {
        image.setPixel(i, 0, qRgb(40, 40, 90));
        image.setPixel(i, 199, qRgb(40, 40, 90));
    }
    return image;
}

} // namespace

// Drives the real window offscreen.
class TestMainForm : public MainFormFixture
{
    Q_OBJECT

private:
    QList<QWidget *> DetailControls()
    {
        return {form->AddResSpinEdit, form->SeriousSpinEdit, form->ArashiSpinEdit,  form->AoriSpinEdit,
                form->DqnSpinEdit,    form->MatariSpinEdit,  form->SageCheckBox,    form->TripCheckBox,
                form->KotehanCheckBox, form->CardMsgMemo};
    }

    // Counts the change and click events of the detail controls.
    int detailEvents = 0;
    void CountDetailEvents()
    {
        for (TSpinEdit *edit : {form->AddResSpinEdit, form->SeriousSpinEdit, form->ArashiSpinEdit,
                                form->AoriSpinEdit, form->DqnSpinEdit, form->MatariSpinEdit})
            connect(edit, &TSpinEdit::OnChange, this, [this] { ++detailEvents; });
        for (TCheckBox *box : {form->SageCheckBox, form->TripCheckBox, form->KotehanCheckBox})
            connect(box, &TCheckBox::OnClick, this, [this] { ++detailEvents; });
        connect(form->CardMsgMemo, &TMemo::OnChange, this, [this] { ++detailEvents; });
    }

    // The window's invariants 1, 2 and 4, and that every row names an object of the set.
    void VerifyInvariants()
    {
        VerifyLists();
        for (QWidget *control : DetailControls())
            QCOMPARE(control->isEnabled(), Card() != nullptr);
        QVERIFY(form->AbilityGroupBox->isEnabled());
        QVERIFY(form->AttributeGroupBox->isEnabled());
    }

    void VerifyBlankPanel()
    {
        for (TSpinEdit *edit : {form->AddResSpinEdit, form->SeriousSpinEdit, form->ArashiSpinEdit,
                                form->AoriSpinEdit, form->DqnSpinEdit, form->MatariSpinEdit})
            QVERIFY(edit->text().isEmpty());
        for (TCheckBox *box : {form->SageCheckBox, form->TripCheckBox, form->KotehanCheckBox})
            QVERIFY(!box->Checked());
        QVERIFY(form->CardMsgMemo->Text().isEmpty());
    }

private slots:
    void initTestCase()
    {
        InstallFontSubstitutes();
    }

    void init()
    {
        ShowNewForm();
        detailEvents = 0;
    }

    void cleanup() { form.reset(); }

    void windowFrame();
    void layout_data();
    void layout();
    void tabOrder();
    void startState();
    void refreshSelectsFirstKindOnly();
    void selectingKinds();
    void kindChangePassesThroughNoKind();
    void selectingCards();
    void removingKindSelection();
    void renames();
    void clampedAbilityStoredWhenShownChanges();
    void messageLineBreaksStoredAsCrLf();
    void messageBytesKeptWhenOnlyShown();
    void attributeStoredAsOneWhenShown();
    void identicalCardRaisesNothing();
    void editsReachTheCard();
    void picturesShown();
    void previewsDoNotPileUp();
    void screenshot();
};

void TestMainForm::windowFrame()
{
    QCOMPARE(form->windowTitle(), u"Kartelo"_s);
    QCOMPARE(form->centralWidget()->size(), QSize(770, 581));
    QCOMPARE(form->centralWidget()->mapTo(form.get(), QPoint(0, 0)).x(), 0);
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(QFontInfo(form->font()).family(), u"IPAPGothic"_s);
    QCOMPARE(form->font().pixelSize(), 12);
    // Every control and menu; the dialogs are windows of their own.
    for (QWidget *child : form->findChildren<QWidget *>(Qt::FindChildrenRecursively))
        if (child->window() == form.get())
            QCOMPARE(child->font().family(), form->font().family());
    for (QMenu *menu : {form->File1, form->C1, form->CardEditPopupMenu})
        QCOMPARE(menu->font(), form->font());
}

void TestMainForm::layout_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    auto row = [](const char *name, const char *parent, QRect r, const char16_t *caption = u"") {
        QTest::newRow(name) << QString::fromLatin1(parent) << r << QString::fromUtf16(caption);
    };
    row("CardGenreGroupBox", "", {0, 0, 185, 581}, u"カード種類");
    row("HolderListView", "CardGenreGroupBox", {2, 14, 181, 565});
    row("CardListGroupBox", "", {185, 0, 185, 581}, u"カード一覧");
    row("CardListView", "CardListGroupBox", {2, 14, 181, 565});
    row("CardDetailGroupBox", "", {370, 0, 400, 581}, u"カード詳細");
    row("CardViewGroupBox", "CardDetailGroupBox", {16, 24, 137, 193}, u"完成品");
    row("CardPreviewImage", "CardViewGroupBox", {8, 16, 120, 170});
    row("ImageGroupBox", "CardDetailGroupBox", {176, 24, 137, 241}, u"絵柄");
    row("CardBitmapImage", "ImageGroupBox", {8, 16, 120, 170});
    row("LoadImageButton", "ImageGroupBox", {8, 192, 121, 17});
    row("Button1", "ImageGroupBox", {8, 216, 121, 17});
    row("AbilityGroupBox", "CardDetailGroupBox", {16, 272, 265, 185}, u"能力");
    row("Label1", "AbilityGroupBox", {8, 24, 126, 12}, u"相手に追加するレスの数");
    row("Label2", "AbilityGroupBox", {78, 50, 56, 12}, u"まじれす度");
    row("Label3", "AbilityGroupBox", {91, 76, 43, 12}, u"荒らし度");
    row("Label4", "AbilityGroupBox", {91, 102, 43, 12}, u"あおり度");
    row("Label5", "AbilityGroupBox", {98, 128, 36, 12}, u"DQN度");
    row("Label6", "AbilityGroupBox", {80, 152, 55, 12}, u"またーり度");
    row("AddResSpinEdit", "AbilityGroupBox", {144, 20, 113, 21});
    row("SeriousSpinEdit", "AbilityGroupBox", {144, 46, 113, 21});
    row("ArashiSpinEdit", "AbilityGroupBox", {144, 72, 113, 21});
    row("AoriSpinEdit", "AbilityGroupBox", {144, 98, 113, 21});
    row("DqnSpinEdit", "AbilityGroupBox", {144, 124, 113, 21});
    row("MatariSpinEdit", "AbilityGroupBox", {144, 148, 113, 21});
    row("AttributeGroupBox", "CardDetailGroupBox", {288, 272, 105, 105}, u"属性");
    row("SageCheckBox", "AttributeGroupBox", {16, 24, 57, 17}, u"sage");
    row("TripCheckBox", "AttributeGroupBox", {16, 48, 65, 17}, u"トリップ");
    row("KotehanCheckBox", "AttributeGroupBox", {16, 72, 73, 17}, u"こてはん");
    row("GroupBox1", "CardDetailGroupBox", {16, 464, 177, 105}, u"カードのぼやき");
    row("CardMsgMemo", "GroupBox1", {8, 16, 161, 81});
}

void TestMainForm::layout()
{
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto *control = form->findChild<QWidget *>(name);
    QVERIFY(control);
    QWidget *expectedParent = parent.isEmpty() ? form->centralWidget() : form->findChild<QWidget *>(parent);
    QCOMPARE(control->parentWidget(), expectedParent);
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // A label keeps its place and grows only where this font needs more room than the
        // platform's; its whole text stays visible.
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(label->size(), geometry.size().expandedTo(label->sizeHint()));
        QVERIFY(label->width() - geometry.width() <= 4);
        QCOMPARE(label->text(), caption);
        QVERIFY(label->buddy());
        return;
    }
    QCOMPARE(control->geometry(), geometry);
    if (auto *box = qobject_cast<QGroupBox *>(control))
        QCOMPARE(box->title(), caption);
    if (auto *button = qobject_cast<QCheckBox *>(control)) {
        QCOMPARE(button->text(), caption);
        QVERIFY(button->sizeHint().width() <= geometry.width());
    }
    if (auto *list = qobject_cast<TListView *>(control)) {
        QCOMPARE(list->columnCount(), 1);
        QCOMPARE(list->columnWidth(0), 155);
        QCOMPARE(list->headerItem()->text(0),
                 name == u"HolderListView" ? u"種類の名前"_s : u"カードの名前"_s);
        QVERIFY(!list->isHeaderHidden());
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    }
    if (auto *edit = qobject_cast<TSpinEdit *>(control)) {
        QCOMPARE(edit->MinValue(), 0);
        QCOMPARE(edit->MaxValue(), 999);
        QCOMPARE(edit->Increment(), 1);
    }
}

void TestMainForm::tabOrder()
{
    BuildSampleSet();
    ClickRow(form->CardListView, 0); // every control enabled
    form->HolderListView->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < 15; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QStringList expected = {
        u"HolderListView"_s,  u"LoadImageButton"_s, u"Button1"_s,        u"AddResSpinEdit"_s,
        u"SeriousSpinEdit"_s, u"ArashiSpinEdit"_s,  u"AoriSpinEdit"_s,   u"DqnSpinEdit"_s,
        u"MatariSpinEdit"_s,  u"SageCheckBox"_s,    u"TripCheckBox"_s,   u"KotehanCheckBox"_s,
        u"CardMsgMemo"_s,     u"CardListView"_s,    u"HolderListView"_s};
    QCOMPARE(visited, expected);
}

void TestMainForm::startState()
{
    QCOMPARE(Set().Count(), 0);
    QVERIFY(form->FileName.isEmpty());
    QCOMPARE(Holder(), nullptr);
    QCOMPARE(Card(), nullptr);
    QCOMPARE(form->HolderListView->Count(), 0);
    QCOMPARE(form->CardListView->Count(), 0);
    VerifyBlankPanel();
    VerifyInvariants();
}

void TestMainForm::refreshSelectsFirstKindOnly()
{
    BuildSampleSet();
    QCOMPARE(form->HolderListView->Count(), 3);
    QCOMPARE(form->HolderListView->Item(1)->text(0), u"空"_s);
    QCOMPARE(form->HolderListView->Selected(), form->HolderListView->Item(0));
    QCOMPARE(Holder(), Set().Items(0));
    QCOMPARE(form->CardListView->Count(), 3);
    QCOMPARE(form->CardListView->Selected(), nullptr);
    QCOMPARE(Card(), nullptr);
    VerifyBlankPanel();
    VerifyInvariants();
}

void TestMainForm::selectingKinds()
{
    BuildSampleSet();
    ClickRow(form->HolderListView, 2); // one card
    QCOMPARE(Holder(), Set().Items(2));
    QCOMPARE(form->CardListView->Count(), 1);
    QCOMPARE(Card(), Set().Items(2)->Items(0));
    VerifyInvariants();

    ClickRow(form->HolderListView, 1); // no card
    QCOMPARE(Holder(), Set().Items(1));
    QCOMPARE(form->CardListView->Count(), 0);
    QCOMPARE(Card(), nullptr);
    VerifyBlankPanel();
    VerifyInvariants();

    ClickRow(form->HolderListView, 0); // three cards, in the kind's order, the first shown
    QCOMPARE(form->CardListView->Count(), 3);
    const QStringList names = {u"名無し"_s, u"コテ"_s, u"荒らし"_s};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(form->CardListView->Item(i)->text(0), names[i]);
    QCOMPARE(form->CardListView->Selected(), form->CardListView->Item(0));
    QCOMPARE(Card(), Set().Items(0)->Items(0));
    QCOMPARE(form->AddResSpinEdit->text(), u"0"_s);
    VerifyInvariants();
}

void TestMainForm::kindChangePassesThroughNoKind()
{
    // What the window looks like at each selection event of a kind change, seen right after
    // the window's own handler for it.
    BuildSampleSet();
    ClickRow(form->HolderListView, 0);
    ClickRow(form->CardListView, 1);
    struct Seen
    {
        bool selected;
        TCardHolder *holder;
        TCard *card;
        int cardRows;
    };
    QList<Seen> seen;
    connect(form->HolderListView, &TListView::OnSelectItem, this, [&](QTreeWidgetItem *, bool selected) {
        seen.append({selected, Holder(), Card(), form->CardListView->Count()});
    });
    QStringList cardEvents;
    connect(form->CardListView, &TListView::OnSelectItem, this, [&](QTreeWidgetItem *item, bool selected) {
        cardEvents << item->text(0) + (selected ? u'+' : u'-');
    });
    ClickRow(form->HolderListView, 2);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].selected, false);
    QCOMPARE(seen[0].holder, nullptr);
    QCOMPARE(seen[0].card, nullptr);
    QCOMPARE(seen[0].cardRows, 0);
    QCOMPARE(seen[1].selected, true);
    QCOMPARE(seen[1].holder, Set().Items(2));
    QCOMPARE(seen[1].card, Set().Items(2)->Items(0));
    QCOMPARE(seen[1].cardRows, 1);
    // Emptying the card list raised nothing; only the new kind's first card was selected.
    QCOMPARE(cardEvents, QStringList{u"厨房+"_s});
    VerifyInvariants();
}

void TestMainForm::selectingCards()
{
    BuildSampleSet();
    CountDetailEvents();
    ClickRow(form->CardListView, 1);
    QCOMPARE(Card(), Set().Items(0)->Items(1));
    VerifyInvariants();
    // Clicking the selected row again neither refills nor raises anything.
    const int events = detailEvents;
    ClickRow(form->CardListView, 1);
    QCOMPARE(detailEvents, events);
    QCOMPARE(Card(), Set().Items(0)->Items(1));
    // Ctrl+click takes the card selection away: the kind stays, the panel blanks.
    ClickRow(form->CardListView, 1, Qt::ControlModifier);
    QCOMPARE(Card(), nullptr);
    QCOMPARE(Holder(), Set().Items(0));
    VerifyBlankPanel();
    VerifyInvariants();
}

void TestMainForm::removingKindSelection()
{
    BuildSampleSet();
    ClickRow(form->CardListView, 0);
    ClickRow(form->HolderListView, 0, Qt::ControlModifier);
    QCOMPARE(Holder(), nullptr);
    QCOMPARE(Card(), nullptr);
    QCOMPARE(form->CardListView->Count(), 0);
    VerifyBlankPanel();
    VerifyInvariants();
}

void TestMainForm::renames()
{
    BuildSampleSet();
    ClickRow(form->CardListView, 0);
    TCard *card = Card();
    const qint64 previewKey = card->Preview.Image().cacheKey();

    // Accepting an empty name.
    form->HolderListView->setFocus();
    QTest::keyClick(form->HolderListView, Qt::Key_F2);
    auto *editor = form->HolderListView->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(Set().Items(0)->Name.empty());
    QCOMPARE(form->HolderListView->Item(0)->text(0), QString());

    // Cancelling changes nothing.
    form->CardListView->EditCaption(form->CardListView->Item(0));
    editor = form->CardListView->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(u"別名"_s);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!form->CardListView->findChild<QLineEdit *>());
    QCOMPARE(card->Name, A(u"名無し"));

    // A card's new name: stored in the code page, the preview not redrawn.
    form->CardListView->EditCaption(form->CardListView->Item(0));
    editor = form->CardListView->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(u"ぬるぽ"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(card->Name, A(u"ぬるぽ"));
    QCOMPARE(card->Preview.Image().cacheKey(), previewKey);
    QCOMPARE(Card(), card);
    VerifyInvariants();
}

void TestMainForm::clampedAbilityStoredWhenShownChanges()
{
    AddKind(u"k", {{u"over", 1500}, {u"max", 999}});
    form->RefreshHolderList();
    // Shown after a blank panel: the field shows 999 and the card now holds it.
    ClickRow(form->CardListView, 0);
    TCard *over = Set().Items(0)->Items(0);
    QCOMPARE(form->AddResSpinEdit->text(), u"999"_s);
    QCOMPARE(over->AddRes, 999);

    // Shown while the field already shows 999: nothing is raised and the card keeps 1500,
    // which its preview shows.
    over->AddRes = 1500;
    CountDetailEvents();
    form->ShowCurrentCard();
    QCOMPARE(detailEvents, 0);
    QCOMPARE(over->AddRes, 1500);
    QCOMPARE(form->AddResSpinEdit->text(), u"999"_s);
}

void TestMainForm::messageLineBreaksStoredAsCrLf()
{
    AddKind(u"k", {{u"lf", 0, "one\ntwo\rthree"}});
    form->RefreshHolderList();
    ClickRow(form->CardListView, 0);
    QCOMPARE(form->CardMsgMemo->Text(), u"one\r\ntwo\r\nthree"_s);
    QCOMPARE(Card()->Msg, AnsiString("one\r\ntwo\r\nthree"));
}

void TestMainForm::messageBytesKeptWhenOnlyShown()
{
    // A message that does not decode cleanly keeps its bytes (with CR LF line breaks) when
    // it is only shown, and takes the typed text once the user edits it.
    const AnsiString odd = "ab\x81\xFF\ncd";
    AddKind(u"k", {{u"odd", 0, odd}});
    form->RefreshHolderList();
    ClickRow(form->CardListView, 0);
    QCOMPARE(Card()->Msg, AnsiString("ab\x81\xFF\r\ncd"));
    form->CardMsgMemo->setFocus();
    form->CardMsgMemo->moveCursor(QTextCursor::End);
    QTest::keyClick(form->CardMsgMemo, Qt::Key_E);
    QCOMPARE(Card()->Msg, ToAnsi(form->CardMsgMemo->Text()));
    QCOMPARE(Card()->Msg.substr(Card()->Msg.size() - 3), AnsiString("cde"));
}

void TestMainForm::attributeStoredAsOneWhenShown()
{
    AddKind(u"k", {{u"raw", 0, "", 7}});
    form->RefreshHolderList();
    ClickRow(form->CardListView, 0);
    QVERIFY(form->SageCheckBox->Checked());
    QCOMPARE(Card()->Sage, uint8_t(1));
}

void TestMainForm::identicalCardRaisesNothing()
{
    AddKind(u"k", {{u"a", 3, "x\r\ny", 1}, {u"b", 3, "x\r\ny", 1}});
    form->RefreshHolderList();
    ClickRow(form->CardListView, 0);
    CountDetailEvents();
    // The same fields shown again, without the blank in between.
    form->CurrentCard = Set().Items(0)->Items(1);
    form->ShowCurrentCard();
    QCOMPARE(detailEvents, 0);
}

void TestMainForm::editsReachTheCard()
{
    BuildSampleSet();
    ClickRow(form->CardListView, 0);
    TCard *card = Card();
    EmptyField(form->ArashiSpinEdit);
    QList<int> stored;
    connect(form->ArashiSpinEdit, &TSpinEdit::OnChange, this, [&] { stored << card->Arashi; });
    QTest::keyClicks(form->ArashiSpinEdit, u"1500"_s);
    QCOMPARE(stored, (QList<int>{1, 15, 150, 1500}));
    form->AoriSpinEdit->setFocus(Qt::TabFocusReason);
    QCOMPARE(form->ArashiSpinEdit->text(), u"999"_s);
    QCOMPARE(card->Arashi, 999);

    QTest::mouseClick(form->TripCheckBox, Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(card->Trip, uint8_t(1));
    form->CardMsgMemo->setFocus();
    QTest::keyClicks(form->CardMsgMemo, u"ab"_s);
    QTest::keyClick(form->CardMsgMemo, Qt::Key_Return);
    QCOMPARE(card->Msg, AnsiString("ab\r\n"));
}

// The picture box shows the card's own picture (the same data, no copy); the preview box a
// copy of the card's freshly rendered face, redrawn on every edit without reallocating it.
void TestMainForm::picturesShown()
{
    BuildSampleSet();
    TCard *card = Set().Items(0)->Items(1);
    const TBitmap picture = TBitmap::FromImage(Picture());
    card->Bitmap.Assign(&picture);
    card->Serious = 42;
    ClickRow(form->CardListView, 1);
    QCOMPARE(std::as_const(*form->CardBitmapImage).Picture().BitmapGraphic()->Data(), picture.Data());
    const QImage &face = card->Preview.Image();
    QCOMPARE(form->CardPreviewImage->Pixels(), face);
    QCOMPARE(face.pixel(3, 3), Picture().pixel(3, 3));
    const uchar *faceBits = face.constBits();
    const uchar *boxBits = form->CardPreviewImage->Pixels().constBits();

    form->AddResSpinEdit->setFocus();
    form->AddResSpinEdit->selectAll();
    QTest::keyClicks(form->AddResSpinEdit, u"777"_s);
    QCOMPARE(card->AddRes, 777);
    QCOMPARE(form->CardPreviewImage->Pixels(), card->Preview.Image());
    QCOMPARE(card->Preview.Image().constBits(), faceBits);
    QCOMPARE(form->CardPreviewImage->Pixels().constBits(), boxBits);

    // Another card without a picture, then none at all.
    ClickRow(form->CardListView, 0);
    QCOMPARE(std::as_const(*form->CardBitmapImage).Picture().Width(), 0);
    QCOMPARE(form->CardPreviewImage->Pixels(), Set().Items(0)->Items(0)->Preview.Image());
    ClickRow(form->CardListView, 0, Qt::ControlModifier);
    QVERIFY(form->CardPreviewImage->Pixels().isNull());
    QCOMPARE(std::as_const(*form->CardBitmapImage).Picture().Kind(), TGraphicKind::None);
}

// Going through the cards, only the card shown keeps its preview's pixels and its picture's
// decoded corner; a card shown again is drawn again, the same, and a kind change or no card
// shown leaves none kept.
void TestMainForm::previewsDoNotPileUp()
{
    TCardHolder *holder = AddKind(u"k", {});
    for (int i = 0; i < 12; ++i) {
        auto *card = new TCard(holder);
        const TBitmap picture = TBitmap::FromImage(Gradient(130 + i, 180));
        card->Bitmap.Assign(&picture);
        card->AddRes = i;
    }
    AddKind(u"other", {{u"a"}});
    form->RefreshHolderList();
    auto kept = [&] {
        int previews = 0, decoded = 0;
        for (qsizetype c = 0; c < holder->Count(); ++c) {
            previews += holder->Items(c)->Preview.Allocated() ? 1 : 0;
            decoded += holder->Items(c)->Bitmap.Data()->topLeft.isNull() ? 0 : 1;
        }
        return std::pair(previews, decoded);
    };
    QImage first;
    for (int i = 0; i < holder->Count(); ++i) {
        ClickRow(form->CardListView, i);
        form->CardBitmapImage->repaint(); // the picture box decodes the corner it shows
        if (i == 0)
            first = form->CardPreviewImage->Pixels().copy();
        QCOMPARE(kept(), std::pair(1, 1));
        QVERIFY(!Card()->Preview.Image().isNull());
    }
    ClickRow(form->CardListView, 0);
    QCOMPARE(form->CardPreviewImage->Pixels(), first);
    ClickRow(form->CardListView, 0, Qt::ControlModifier);
    QCOMPARE(kept(), std::pair(0, 0));
    ClickRow(form->CardListView, 3);
    ClickRow(form->HolderListView, 1);
    QCOMPARE(kept(), std::pair(0, 0));
}

void TestMainForm::screenshot()
{
    BuildSampleSet();
    const TBitmap picture = TBitmap::FromImage(Picture());
    Set().Items(0)->Items(1)->Bitmap.Assign(&picture);
    Set().Items(0)->Items(1)->Msg = A(u"ぬるぽ\r\nガッ");
    ClickRow(form->CardListView, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"mainform.png"_s);
    QVERIFY(form->grab().save(path));
    const QImage shot(path);
    QCOMPARE(shot.size(), form->size());
    if (qEnvironmentVariableIsSet("KARTELO_SCREENSHOT_DIR"))
        form->grab().save(qEnvironmentVariable("KARTELO_SCREENSHOT_DIR") + u"/mainform.png"_s);
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainForm)
#include "tst_mainform.moc"

