// The main window: its frame and layout, the two lists and the details panel, driven offscreen
// through clicks, keys and the files it opens.
#include "checkbox.h"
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

class TestMainForm : public MainFormFixture
{
    Q_OBJECT

private:
    QList<TSpinEdit *> SpinEdits()
    {
        QList<TSpinEdit *> edits;
        for (const char16_t *name : {u"AddResSpinEdit", u"SeriousSpinEdit", u"ArashiSpinEdit", u"AoriSpinEdit",
                                     u"DqnSpinEdit", u"MatariSpinEdit"})
            edits << Control<TSpinEdit>(QString::fromUtf16(name));
        return edits;
    }
    QList<TCheckBox *> CheckBoxes()
    {
        return {Control<TCheckBox>(u"SageCheckBox"_s), Control<TCheckBox>(u"TripCheckBox"_s),
                Control<TCheckBox>(u"KotehanCheckBox"_s)};
    }
    TMemo *CardMsgMemo() { return Control<TMemo>(u"CardMsgMemo"_s); }
    TImage *CardPreviewImage() { return Control<TImage>(u"CardPreviewImage"_s); }
    TImage *CardBitmapImage() { return Control<TImage>(u"CardBitmapImage"_s); }

    // Counts the change and click events of the detail controls.
    int detailEvents = 0;
    void CountDetailEvents()
    {
        for (TSpinEdit *edit : SpinEdits())
            connect(edit, &TSpinEdit::OnChange, this, [this] { ++detailEvents; });
        for (TCheckBox *box : CheckBoxes())
            connect(box, &TCheckBox::OnClick, this, [this] { ++detailEvents; });
        connect(CardMsgMemo(), &TMemo::OnChange, this, [this] { ++detailEvents; });
    }

    // The window's invariants 1, 2 and 4, and that every row names an object of the set.
    void VerifyInvariants()
    {
        VerifyLists();
        QList<QWidget *> details;
        for (TSpinEdit *edit : SpinEdits())
            details << edit;
        for (TCheckBox *box : CheckBoxes())
            details << box;
        details << CardMsgMemo();
        for (QWidget *control : details)
            QCOMPARE(control->isEnabled(), Card() != nullptr);
        QVERIFY(Control(u"AbilityGroupBox"_s)->isEnabled());
        QVERIFY(Control(u"AttributeGroupBox"_s)->isEnabled());
    }

    void VerifyBlankPanel()
    {
        for (TSpinEdit *edit : SpinEdits())
            QVERIFY(edit->text().isEmpty());
        for (TCheckBox *box : CheckBoxes())
            QVERIFY(!box->Checked());
        QVERIFY(CardMsgMemo()->Text().isEmpty());
    }

private slots:
    void init()
    {
        ShowNewForm();
        detailEvents = 0;
    }

    void windowFrame();
    void layout_data();
    void layout();
    void tabOrder();
    void startState();
    void openSelectsFirstKindOnly();
    void selectingKinds();
    void kindChangePassesThroughNoKind();
    void selectingCards();
    void removingKindSelection();
    void renames();
    void showingRaisesOnlyWhatChanges();
    void picturesShown();
    void previewsDoNotPileUp();
    void screenshot();
};

void TestMainForm::windowFrame()
{
    QCOMPARE(form->windowTitle(), u"[*]無題 — Kartelo"_s);
    QCOMPARE(form->objectName(), u"MainForm"_s);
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
    for (const char16_t *menu : {u"File1", u"C1", u"CardEditPopupMenu"})
        QCOMPARE(Menu(QString::fromUtf16(menu))->font(), form->font());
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
    auto *control = Control(name);
    QWidget *expectedParent = parent.isEmpty() ? form->centralWidget() : Control(parent);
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
        QCOMPARE(list->headerItem()->text(0), name == u"HolderListView" ? u"種類の名前"_s : u"カードの名前"_s);
        QVERIFY(!list->isHeaderHidden());
        // Several cards may be selected; one kind at a time.
        QCOMPARE(list->selectionMode(),
                 name == u"HolderListView" ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    }
    if (auto *edit = qobject_cast<TSpinEdit *>(control)) {
        QCOMPARE(edit->MinValue(), 0);
        QCOMPARE(edit->MaxValue(), 999);
        QCOMPARE(edit->Increment(), 1);
    }
}

void TestMainForm::tabOrder()
{
    OpenSampleSet();
    ClickRow(CardListView(), 0); // every control enabled
    HolderListView()->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < 15; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QStringList expected = {u"HolderListView"_s,  u"LoadImageButton"_s, u"Button1"_s,       u"AddResSpinEdit"_s,
                                  u"SeriousSpinEdit"_s, u"ArashiSpinEdit"_s,  u"AoriSpinEdit"_s,  u"DqnSpinEdit"_s,
                                  u"MatariSpinEdit"_s,  u"SageCheckBox"_s,    u"TripCheckBox"_s,  u"KotehanCheckBox"_s,
                                  u"CardMsgMemo"_s,     u"CardListView"_s,    u"HolderListView"_s};
    QCOMPARE(visited, expected);
}

void TestMainForm::startState()
{
    QCOMPARE(Set().Count(), 0);
    QVERIFY(FileName().isEmpty());
    QCOMPARE(Holder(), nullptr);
    QCOMPARE(Card(), nullptr);
    QCOMPARE(HolderListView()->Count(), 0);
    QCOMPARE(CardListView()->Count(), 0);
    VerifyBlankPanel();
    VerifyInvariants();
}

void TestMainForm::openSelectsFirstKindOnly()
{
    OpenSampleSet();
    QCOMPARE(HolderListView()->Count(), 3);
    QCOMPARE(HolderListView()->Item(1)->text(0), u"空"_s);
    QCOMPARE(HolderListView()->Selected(), HolderListView()->Item(0));
    QCOMPARE(Holder(), Set().Items(0));
    QCOMPARE(CardListView()->Count(), 3);
    QCOMPARE(CardListView()->Selected(), nullptr);
    QCOMPARE(Card(), nullptr);
    VerifyBlankPanel();
    VerifyInvariants();
}

void TestMainForm::selectingKinds()
{
    OpenSampleSet();
    ClickRow(HolderListView(), 2); // one card
    QCOMPARE(Holder(), Set().Items(2));
    QCOMPARE(CardListView()->Count(), 1);
    QCOMPARE(Card(), Set().Items(2)->Items(0));
    VerifyInvariants();

    ClickRow(HolderListView(), 1); // no card
    QCOMPARE(Holder(), Set().Items(1));
    QCOMPARE(CardListView()->Count(), 0);
    QCOMPARE(Card(), nullptr);
    VerifyBlankPanel();
    VerifyInvariants();

    ClickRow(HolderListView(), 0); // three cards, in the kind's order, the first shown
    QCOMPARE(Captions(CardListView()), (QStringList{u"名無し"_s, u"コテ"_s, u"荒らし"_s}));
    QCOMPARE(CardListView()->Selected(), CardListView()->Item(0));
    QCOMPARE(Card(), Set().Items(0)->Items(0));
    QCOMPARE(Control<TSpinEdit>(u"AddResSpinEdit"_s)->text(), u"0"_s);
    VerifyInvariants();
}

void TestMainForm::kindChangePassesThroughNoKind()
{
    // What the window looks like at each selection event of a kind change, seen right after
    // the window's own handler for it.
    OpenSampleSet();
    ClickRow(HolderListView(), 0);
    ClickRow(CardListView(), 1);
    struct Seen
    {
        bool selected;
        const TCardHolder *holder;
        const TCard *card;
        int cardRows;
    };
    QList<Seen> seen;
    connect(HolderListView(), &TListView::OnSelectItem, this, [&](QTreeWidgetItem *, bool selected) {
        seen.append({selected, Holder(), Card(), CardListView()->Count()});
    });
    QStringList cardEvents;
    connect(CardListView(), &TListView::OnSelectItem, this,
            [&](QTreeWidgetItem *item, bool selected) { cardEvents << item->text(0) + (selected ? u'+' : u'-'); });
    ClickRow(HolderListView(), 2);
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
    OpenSampleSet();
    CountDetailEvents();
    ClickRow(CardListView(), 1);
    QCOMPARE(Card(), Set().Items(0)->Items(1));
    VerifyInvariants();
    // Clicking the selected row again neither refills nor raises anything.
    const int events = detailEvents;
    ClickRow(CardListView(), 1);
    QCOMPARE(detailEvents, events);
    QCOMPARE(Card(), Set().Items(0)->Items(1));
    // Ctrl+click takes the card selection away: the kind stays, the panel blanks.
    ClickRow(CardListView(), 1, Qt::ControlModifier);
    QCOMPARE(Card(), nullptr);
    QCOMPARE(Holder(), Set().Items(0));
    VerifyBlankPanel();
    VerifyInvariants();
}

void TestMainForm::removingKindSelection()
{
    OpenSampleSet();
    ClickRow(CardListView(), 0);
    ClickRow(HolderListView(), 0, Qt::ControlModifier);
    QCOMPARE(Holder(), nullptr);
    QCOMPARE(Card(), nullptr);
    QCOMPARE(CardListView()->Count(), 0);
    VerifyBlankPanel();
    VerifyInvariants();
}

void TestMainForm::renames()
{
    OpenSampleSet();
    ClickRow(CardListView(), 0);
    const TCard *card = Card();
    const qint64 previewKey = card->Preview.Image().cacheKey();
    // The list's open in-place editor, if any.
    auto editor = [](TListView *list) -> QLineEdit * {
        for (QLineEdit *edit : list->findChildren<QLineEdit *>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    };
    // F2 on the list's selected row, the name typed, then Enter or Escape.
    auto rename = [&](TListView *list, const QString &name, Qt::Key end) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F2);
        QLineEdit *edit = editor(list);
        QVERIFY(edit);
        edit->setText(name);
        QTest::keyClick(edit, end);
        QTRY_VERIFY(!editor(list));
    };

    // Accepting an empty name.
    rename(HolderListView(), QString(), Qt::Key_Return);
    QTRY_VERIFY(Set().Items(0)->Name.empty());
    QCOMPARE(HolderListView()->Item(0)->text(0), QString());

    // Cancelling changes nothing.
    rename(CardListView(), u"別名"_s, Qt::Key_Escape);
    QCOMPARE(card->Name, A(u"名無し"));
    QCOMPARE(CardListView()->Item(0)->text(0), u"名無し"_s);

    // A card's new name: stored in the code page, the preview not redrawn.
    rename(CardListView(), u"ぬるぽ"_s, Qt::Key_Return);
    QTRY_COMPARE(card->Name, A(u"ぬるぽ"));
    QCOMPARE(card->Preview.Image().cacheKey(), previewKey);
    QCOMPARE(Card(), card);
    VerifyInvariants();
}

// Showing a card raises the handler of each control whose shown value changes, and of no
// other, in the order the panel is filled: from the blank panel, the six spin edits (blank to
// a number), the ticked check boxes, and the memo when the message is not empty.
void TestMainForm::showingRaisesOnlyWhatChanges()
{
    TCardManager set;
    AddKind(set, u"k", {{u"full", 3, "x\r\ny", 1}, {u"plain"}});
    OpenSet(set);
    QStringList raised;
    for (TSpinEdit *edit : SpinEdits())
        connect(edit, &TSpinEdit::OnChange, this, [&raised, edit] { raised << edit->objectName(); });
    for (TCheckBox *box : CheckBoxes())
        connect(box, &TCheckBox::OnClick, this, [&raised, box] { raised << box->objectName(); });
    connect(CardMsgMemo(), &TMemo::OnChange, this, [&raised] { raised << u"CardMsgMemo"_s; });
    const QStringList spinEdits = {u"AddResSpinEdit"_s, u"SeriousSpinEdit"_s, u"ArashiSpinEdit"_s,
                                   u"DqnSpinEdit"_s,    u"AoriSpinEdit"_s,    u"MatariSpinEdit"_s};

    ClickRow(CardListView(), 0);
    QCOMPARE(raised, spinEdits + QStringList({u"SageCheckBox"_s, u"CardMsgMemo"_s}));
    // To a card with nothing ticked and no message: blanking raises only the unticked box
    // (whose handler does nothing without a card), showing only the spin edits.
    raised.clear();
    ClickRow(CardListView(), 1);
    QCOMPARE(raised, QStringList({u"SageCheckBox"_s}) + spinEdits);
    QCOMPARE(Card()->Sage, uint8_t(0));
    QVERIFY(Card()->Msg.empty());
    // The handlers raised by showing write nothing.
    QCOMPARE(Set().Items(0)->Items(0)->Sage, uint8_t(1));
    QCOMPARE(Set().Items(0)->Items(0)->AddRes, 3);
}

// The picture box shows the card's own picture (the same data, no copy); the preview box a
// copy of the card's freshly rendered face, redrawn on every edit without reallocating it.
void TestMainForm::picturesShown()
{
    TCardManager set;
    TCard *source = AddKind(set, u"雑談", {{u"名無し"}, {u"コテ"}})->Items(1);
    const TBitmap picture = TBitmap::FromImage(Picture());
    source->Bitmap.Assign(&picture);
    source->Serious = 42;
    OpenSet(set);
    ClickRow(CardListView(), 1);
    const TCard *card = Card();
    QCOMPARE(card->Serious, 42);
    QCOMPARE(std::as_const(*CardBitmapImage()).Picture().BitmapGraphic()->Data(), card->Bitmap.Data());
    const QImage &face = card->Preview.Image();
    QCOMPARE(CardPreviewImage()->Pixels(), face);
    QCOMPARE(face.pixel(3, 3), Picture().pixel(3, 3));
    const uchar *faceBits = face.constBits();
    const uchar *boxBits = CardPreviewImage()->Pixels().constBits();

    auto *addRes = Control<TSpinEdit>(u"AddResSpinEdit"_s);
    addRes->setFocus();
    addRes->selectAll();
    QTest::keyClicks(addRes, u"777"_s);
    QCOMPARE(card->AddRes, 777);
    QCOMPARE(CardPreviewImage()->Pixels(), card->Preview.Image());
    QCOMPARE(card->Preview.Image().constBits(), faceBits);
    QCOMPARE(CardPreviewImage()->Pixels().constBits(), boxBits);

    // Another card without a picture, then none at all.
    ClickRow(CardListView(), 0);
    QCOMPARE(std::as_const(*CardBitmapImage()).Picture().Width(), 0);
    QCOMPARE(CardPreviewImage()->Pixels(), Set().Items(0)->Items(0)->Preview.Image());
    ClickRow(CardListView(), 0, Qt::ControlModifier);
    QVERIFY(CardPreviewImage()->Pixels().isNull());
    QCOMPARE(std::as_const(*CardBitmapImage()).Picture().Kind(), TGraphicKind::None);
}

// Going through the cards, only the card shown keeps its preview's pixels and its picture's
// decoded corner; a card shown again is drawn again, the same, and a kind change or no card
// shown leaves none kept.
void TestMainForm::previewsDoNotPileUp()
{
    TCardManager set;
    TCardHolder *kind = AddKind(set, u"k", {});
    for (int i = 0; i < 12; ++i) {
        auto *card = new TCard(kind);
        const TBitmap picture = TBitmap::FromImage(Gradient(130 + i, 180));
        card->Bitmap.Assign(&picture);
        card->AddRes = i;
    }
    AddKind(set, u"other", {{u"a"}});
    OpenSet(set);
    const TCardHolder *holder = Set().Items(0);
    auto kept = [&] {
        int previews = 0, decoded = 0;
        for (qsizetype c = 0; c < holder->Count(); ++c) {
            previews += holder->Items(c)->Preview.Allocated() ? 1 : 0;
            decoded += holder->Items(c)->Bitmap.Data()->TopLeft.isNull() ? 0 : 1;
        }
        return std::pair(previews, decoded);
    };
    QImage first;
    for (int i = 0; i < holder->Count(); ++i) {
        ClickRow(CardListView(), i);
        CardBitmapImage()->repaint(); // the picture box decodes the corner it shows
        if (i == 0)
            first = CardPreviewImage()->Pixels().copy();
        QCOMPARE(kept(), std::pair(1, 1));
        QVERIFY(!Card()->Preview.Image().isNull());
    }
    ClickRow(CardListView(), 0);
    QCOMPARE(CardPreviewImage()->Pixels(), first);
    ClickRow(CardListView(), 0, Qt::ControlModifier);
    QCOMPARE(kept(), std::pair(0, 0));
    ClickRow(CardListView(), 3);
    ClickRow(HolderListView(), 1);
    QCOMPARE(kept(), std::pair(0, 0));
}

void TestMainForm::screenshot()
{
    TCardManager set;
    TCard *shown = AddKind(set, u"雑談", {{u"名無し"}, {u"コテ", 0, A(u"ぬるぽ\r\nガッ")}, {u"荒らし"}})->Items(1);
    const TBitmap picture = TBitmap::FromImage(Picture());
    shown->Bitmap.Assign(&picture);
    AddKind(set, u"空", {});
    OpenSet(set);
    ClickRow(CardListView(), 1);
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
