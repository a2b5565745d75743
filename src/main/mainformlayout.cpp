// The window's controls at their fixed places. Positions are relative to the parent's client
// area, in pixels at 96 dpi.

#include "mainform.h"

#include "appicon.h"
#include "checkbox.h"
#include "fontsubstitutes.h"
#include "groupbox.h"
#include "image.h"
#include "listview.h"
#include "memo.h"
#include "spinedit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// The parent owns the box, as Qt children are deleted with their parent, so the pointers kept by
// the form need no delete. The geometry counts from the parent's top-left corner, not the
// window's.
QGroupBox *NewGroupBox(QWidget *parent, const QRect &geometry, const QString &caption)
{
    auto *box = new TGroupBox(caption, parent);
    box->setGeometry(geometry);
    return box;
}

// A label sized to its text like the platform's auto-sized labels: the given size, grown
// (right and down, the top-left staying put) when the text needs more in this font.
QLabel *NewLabel(QWidget *parent, const QRect &geometry, const QString &caption, QWidget *buddy)
{
    auto *label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setBuddy(buddy);
    // The hint is measured in the font inherited from the parent, so the form's font has to be set
    // before a label is made. Width and height grow separately: a given 126 x 12 with a hint of
    // 120 x 14 ends as 126 x 14.
    const QSize needed = label->sizeHint();
    label->setGeometry(QRect(geometry.topLeft(), geometry.size().expandedTo(needed)));
    return label;
}

// A number field that takes 0 to 999 in steps of 1 and starts at 0. The range is set before the
// value, so the value is put into limits that already hold.
TSpinEdit *NewSpinEdit(QWidget *parent, const QRect &geometry)
{
    auto *edit = new TSpinEdit(parent);
    edit->SetMinValue(0);
    edit->SetMaxValue(999);
    edit->SetIncrement(1);
    edit->SetValue(0);
    edit->setGeometry(geometry);
    return edit;
}

TListView *NewListView(QWidget *parent, const QRect &geometry, const QString &header)
{
    auto *list = new TListView(parent);
    list->setGeometry(geometry);
    // The single column takes 155 of the 181 pixels given to both lists, which leaves 26 for the
    // frame and whatever else stands beside it.
    list->SetColumn(header, 155);
    return list;
}

} // namespace

// Builds the window from the outside in: the font first, then the client area, the group boxes and
// what they hold. The order matters in three places: children inherit the font and labels measure
// with it, a label needs its spin edit to exist as its buddy, and the tab order needs all the
// controls it names.
void TMainForm::CreateControls()
{
    setObjectName(u"MainForm"_s);
    setWindowTitle(u"Kartelo"_s);
    setWindowIcon(ApplicationIcon());
    // CustomizeWindowHint drops the default title bar hints, so only those named here apply.
    // Maximizing is not among them, in keeping with the fixed size. Changing the flags hides a
    // window already on screen, so this belongs before it is shown.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont font(PGothicFamily());
    // A size in pixels keeps the text in step with the pixel positions below; a size in points
    // would change with the screen's resolution.
    font.setPixelSize(12);
    setFont(font);

    auto *client = new QWidget(this);
    // The three columns stand side by side and end at x = 185 + 185 + 400 = 770 and y = 581, so a
    // smaller client area would cut them off.
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    // The client's fixed size alone does not hold the outer window. With this constraint the main
    // window's own layout keeps it at the size hint, which takes in the menu bar as well as the
    // client.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Left column: the kinds.
    CardGenreGroupBox = NewGroupBox(client, QRect(0, 0, 185, 581), u"カード種類"_s);
    // Here and below the object name repeats the member's name, so that findChild() can find a
    // control by it. Rename both together.
    CardGenreGroupBox->setObjectName(u"CardGenreGroupBox"_s);
    // The list leaves 2 pixels free at the left, right and bottom of its box (2 + 181 = 183 of
    // 185, 14 + 565 = 579 of 581) and 14 at the top for the caption.
    HolderListView = NewListView(CardGenreGroupBox, QRect(2, 14, 181, 565), u"種類の名前"_s);
    HolderListView->setObjectName(u"HolderListView"_s);

    // Middle column: the cards of the current kind.
    CardListGroupBox = NewGroupBox(client, QRect(185, 0, 185, 581), u"カード一覧"_s);
    CardListGroupBox->setObjectName(u"CardListGroupBox"_s);
    CardListView = NewListView(CardListGroupBox, QRect(2, 14, 181, 565), u"カードの名前"_s);
    CardListView->setObjectName(u"CardListView"_s);

    // Right column: the current card.
    CardDetailGroupBox = NewGroupBox(client, QRect(370, 0, 400, 581), u"カード詳細"_s);
    CardDetailGroupBox->setObjectName(u"CardDetailGroupBox"_s);
    CardViewGroupBox = NewGroupBox(CardDetailGroupBox, QRect(16, 24, 137, 193), u"完成品"_s);
    CardViewGroupBox->setObjectName(u"CardViewGroupBox"_s);
    CardPreviewImage = new TImage(CardViewGroupBox);
    CardPreviewImage->setObjectName(u"CardPreviewImage"_s);
    // Only the place is set here, not a size. The same goes for the picture in the next box, which
    // has 192 - 16 = 176 pixels of height before it meets the first button.
    CardPreviewImage->move(8, 16);
    ImageGroupBox = NewGroupBox(CardDetailGroupBox, QRect(176, 24, 137, 241), u"絵柄"_s);
    ImageGroupBox->setObjectName(u"ImageGroupBox"_s);
    CardBitmapImage = new TImage(ImageGroupBox);
    CardBitmapImage->setObjectName(u"CardBitmapImage"_s);
    CardBitmapImage->move(8, 16);
    LoadImageButton = new QPushButton(ImageGroupBox);
    LoadImageButton->setObjectName(u"LoadImageButton"_s);
    LoadImageButton->setGeometry(8, 192, 121, 17);
    Button1 = new QPushButton(ImageGroupBox);
    Button1->setObjectName(u"Button1"_s);
    Button1->setGeometry(8, 216, 121, 17);

    AbilityGroupBox = NewGroupBox(CardDetailGroupBox, QRect(16, 272, 265, 185), u"能力"_s);
    AbilityGroupBox->setObjectName(u"AbilityGroupBox"_s);
    // The rows' tops are 26 pixels apart from 20 to 124; the last follows after 24, at 148. Each
    // label below starts 4 pixels under the top of its spin edit, so moving a row means changing
    // both.
    AddResSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 20, 113, 21));
    AddResSpinEdit->setObjectName(u"AddResSpinEdit"_s);
    SeriousSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 46, 113, 21));
    SeriousSpinEdit->setObjectName(u"SeriousSpinEdit"_s);
    ArashiSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 72, 113, 21));
    ArashiSpinEdit->setObjectName(u"ArashiSpinEdit"_s);
    AoriSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 98, 113, 21));
    AoriSpinEdit->setObjectName(u"AoriSpinEdit"_s);
    DqnSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 124, 113, 21));
    DqnSpinEdit->setObjectName(u"DqnSpinEdit"_s);
    MatariSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 148, 113, 21));
    MatariSpinEdit->setObjectName(u"MatariSpinEdit"_s);
    // Labels are left-aligned, so their common right edge comes from x plus width: 8 + 126, 78 +
    // 56 and 91 + 43 all give 134, and the last gives 135. The edits start at 144, so a label can
    // grow by about 10 pixels before it runs into its edit.
    Label1 = NewLabel(AbilityGroupBox, QRect(8, 24, 126, 12), u"相手に追加するレスの数"_s, AddResSpinEdit);
    Label1->setObjectName(u"Label1"_s);
    Label2 = NewLabel(AbilityGroupBox, QRect(78, 50, 56, 12), u"まじれす度"_s, SeriousSpinEdit);
    Label2->setObjectName(u"Label2"_s);
    Label3 = NewLabel(AbilityGroupBox, QRect(91, 76, 43, 12), u"荒らし度"_s, ArashiSpinEdit);
    Label3->setObjectName(u"Label3"_s);
    Label4 = NewLabel(AbilityGroupBox, QRect(91, 102, 43, 12), u"あおり度"_s, AoriSpinEdit);
    Label4->setObjectName(u"Label4"_s);
    Label5 = NewLabel(AbilityGroupBox, QRect(98, 128, 36, 12), u"DQN度"_s, DqnSpinEdit);
    Label5->setObjectName(u"Label5"_s);
    Label6 = NewLabel(AbilityGroupBox, QRect(80, 152, 55, 12), u"またーり度"_s, MatariSpinEdit);
    Label6->setObjectName(u"Label6"_s);

    AttributeGroupBox = NewGroupBox(CardDetailGroupBox, QRect(288, 272, 105, 105), u"属性"_s);
    AttributeGroupBox->setObjectName(u"AttributeGroupBox"_s);
    SageCheckBox = new TCheckBox(u"sage"_s, AttributeGroupBox);
    SageCheckBox->setObjectName(u"SageCheckBox"_s);
    SageCheckBox->setGeometry(16, 24, 57, 17);
    TripCheckBox = new TCheckBox(u"トリップ"_s, AttributeGroupBox);
    TripCheckBox->setObjectName(u"TripCheckBox"_s);
    TripCheckBox->setGeometry(16, 48, 65, 17);
    KotehanCheckBox = new TCheckBox(u"こてはん"_s, AttributeGroupBox);
    KotehanCheckBox->setObjectName(u"KotehanCheckBox"_s);
    KotehanCheckBox->setGeometry(16, 72, 73, 17);

    GroupBox1 = NewGroupBox(CardDetailGroupBox, QRect(16, 464, 177, 105), u"カードのぼやき"_s);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    CardMsgMemo = new TMemo(GroupBox1);
    CardMsgMemo->setObjectName(u"CardMsgMemo"_s);
    CardMsgMemo->setGeometry(8, 16, 161, 81);

    // The keyboard's order: each container's children in their own order, the containers in
    // theirs (kinds, details, cards; in the details: picture, preview, abilities, attributes,
    // message).
    QWidget *order[] = {HolderListView, LoadImageButton, Button1,
                        AddResSpinEdit, SeriousSpinEdit, ArashiSpinEdit, AoriSpinEdit, DqnSpinEdit, MatariSpinEdit,
                        SageCheckBox, TripCheckBox, KotehanCheckBox, CardMsgMemo, CardListView};
    // Each call moves the second control right behind the first, so the pairs have to be linked
    // from front to back. The 14 controls need 13 calls, and testing i + 1 stops before order[i +
    // 1] would pass the end.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

} // namespace kartelo
