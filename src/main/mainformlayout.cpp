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

namespace kartelo {

namespace {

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
    const QSize needed = label->sizeHint();
    label->setGeometry(QRect(geometry.topLeft(), geometry.size().expandedTo(needed)));
    return label;
}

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
    list->SetColumn(header, 155);
    return list;
}

} // namespace

void TMainForm::CreateControls()
{
    setObjectName(QStringLiteral(u"MainForm"));
    setWindowTitle(QStringLiteral(u"Kartelo"));
    setWindowIcon(ApplicationIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont font(PGothicFamily());
    font.setPixelSize(12);
    setFont(font);

    auto *client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Left column: the kinds.
    CardGenreGroupBox = NewGroupBox(client, QRect(0, 0, 185, 581), QStringLiteral(u"カード種類"));
    CardGenreGroupBox->setObjectName(QStringLiteral(u"CardGenreGroupBox"));
    HolderListView = NewListView(CardGenreGroupBox, QRect(2, 14, 181, 565), QStringLiteral(u"種類の名前"));
    HolderListView->setObjectName(QStringLiteral(u"HolderListView"));

    // Middle column: the cards of the current kind.
    CardListGroupBox = NewGroupBox(client, QRect(185, 0, 185, 581), QStringLiteral(u"カード一覧"));
    CardListGroupBox->setObjectName(QStringLiteral(u"CardListGroupBox"));
    CardListView = NewListView(CardListGroupBox, QRect(2, 14, 181, 565), QStringLiteral(u"カードの名前"));
    CardListView->setObjectName(QStringLiteral(u"CardListView"));

    // Right column: the current card.
    CardDetailGroupBox = NewGroupBox(client, QRect(370, 0, 400, 581), QStringLiteral(u"カード詳細"));
    CardDetailGroupBox->setObjectName(QStringLiteral(u"CardDetailGroupBox"));
    CardViewGroupBox = NewGroupBox(CardDetailGroupBox, QRect(16, 24, 137, 193), QStringLiteral(u"完成品"));
    CardViewGroupBox->setObjectName(QStringLiteral(u"CardViewGroupBox"));
    CardPreviewImage = new TImage(CardViewGroupBox);
    CardPreviewImage->setObjectName(QStringLiteral(u"CardPreviewImage"));
    CardPreviewImage->move(8, 16);
    ImageGroupBox = NewGroupBox(CardDetailGroupBox, QRect(176, 24, 137, 241), QStringLiteral(u"絵柄"));
    ImageGroupBox->setObjectName(QStringLiteral(u"ImageGroupBox"));
    CardBitmapImage = new TImage(ImageGroupBox);
    CardBitmapImage->setObjectName(QStringLiteral(u"CardBitmapImage"));
    CardBitmapImage->move(8, 16);
    LoadImageButton = new QPushButton(ImageGroupBox);
    LoadImageButton->setObjectName(QStringLiteral(u"LoadImageButton"));
    LoadImageButton->setGeometry(8, 192, 121, 17);
    Button1 = new QPushButton(ImageGroupBox);
    Button1->setObjectName(QStringLiteral(u"Button1"));
    Button1->setGeometry(8, 216, 121, 17);

    AbilityGroupBox = NewGroupBox(CardDetailGroupBox, QRect(16, 272, 265, 185), QStringLiteral(u"能力"));
    AbilityGroupBox->setObjectName(QStringLiteral(u"AbilityGroupBox"));
    AddResSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 20, 113, 21));
    AddResSpinEdit->setObjectName(QStringLiteral(u"AddResSpinEdit"));
    SeriousSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 46, 113, 21));
    SeriousSpinEdit->setObjectName(QStringLiteral(u"SeriousSpinEdit"));
    ArashiSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 72, 113, 21));
    ArashiSpinEdit->setObjectName(QStringLiteral(u"ArashiSpinEdit"));
    AoriSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 98, 113, 21));
    AoriSpinEdit->setObjectName(QStringLiteral(u"AoriSpinEdit"));
    DqnSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 124, 113, 21));
    DqnSpinEdit->setObjectName(QStringLiteral(u"DqnSpinEdit"));
    MatariSpinEdit = NewSpinEdit(AbilityGroupBox, QRect(144, 148, 113, 21));
    MatariSpinEdit->setObjectName(QStringLiteral(u"MatariSpinEdit"));
    Label1 = NewLabel(AbilityGroupBox, QRect(8, 24, 126, 12), QStringLiteral(u"相手に追加するレスの数"), AddResSpinEdit);
    Label1->setObjectName(QStringLiteral(u"Label1"));
    Label2 = NewLabel(AbilityGroupBox, QRect(78, 50, 56, 12), QStringLiteral(u"まじれす度"), SeriousSpinEdit);
    Label2->setObjectName(QStringLiteral(u"Label2"));
    Label3 = NewLabel(AbilityGroupBox, QRect(91, 76, 43, 12), QStringLiteral(u"荒らし度"), ArashiSpinEdit);
    Label3->setObjectName(QStringLiteral(u"Label3"));
    Label4 = NewLabel(AbilityGroupBox, QRect(91, 102, 43, 12), QStringLiteral(u"あおり度"), AoriSpinEdit);
    Label4->setObjectName(QStringLiteral(u"Label4"));
    Label5 = NewLabel(AbilityGroupBox, QRect(98, 128, 36, 12), QStringLiteral(u"DQN度"), DqnSpinEdit);
    Label5->setObjectName(QStringLiteral(u"Label5"));
    Label6 = NewLabel(AbilityGroupBox, QRect(80, 152, 55, 12), QStringLiteral(u"またーり度"), MatariSpinEdit);
    Label6->setObjectName(QStringLiteral(u"Label6"));

    AttributeGroupBox = NewGroupBox(CardDetailGroupBox, QRect(288, 272, 105, 105), QStringLiteral(u"属性"));
    AttributeGroupBox->setObjectName(QStringLiteral(u"AttributeGroupBox"));
    SageCheckBox = new TCheckBox(QStringLiteral(u"sage"), AttributeGroupBox);
    SageCheckBox->setObjectName(QStringLiteral(u"SageCheckBox"));
    SageCheckBox->setGeometry(16, 24, 57, 17);
    TripCheckBox = new TCheckBox(QStringLiteral(u"トリップ"), AttributeGroupBox);
    TripCheckBox->setObjectName(QStringLiteral(u"TripCheckBox"));
    TripCheckBox->setGeometry(16, 48, 65, 17);
    KotehanCheckBox = new TCheckBox(QStringLiteral(u"こてはん"), AttributeGroupBox);
    KotehanCheckBox->setObjectName(QStringLiteral(u"KotehanCheckBox"));
    KotehanCheckBox->setGeometry(16, 72, 73, 17);

    GroupBox1 = NewGroupBox(CardDetailGroupBox, QRect(16, 464, 177, 105), QStringLiteral(u"カードのぼやき"));
    GroupBox1->setObjectName(QStringLiteral(u"GroupBox1"));
    CardMsgMemo = new TMemo(GroupBox1);
    CardMsgMemo->setObjectName(QStringLiteral(u"CardMsgMemo"));
    CardMsgMemo->setGeometry(8, 16, 161, 81);

    // The keyboard's order: each container's children in their own order, the containers in
    // theirs (kinds, details, cards; in the details: picture, preview, abilities, attributes,
    // message).
    QWidget *order[] = {HolderListView, LoadImageButton, Button1,
                        AddResSpinEdit, SeriousSpinEdit, ArashiSpinEdit, AoriSpinEdit, DqnSpinEdit, MatariSpinEdit,
                        SageCheckBox, TripCheckBox, KotehanCheckBox, CardMsgMemo, CardListView};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

} // namespace kartelo
