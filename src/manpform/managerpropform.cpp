#include "managerpropform.h"

#include "errorbox.h"
#include "fontsubstitutes.h"
#include "groupbox.h"
#include "image.h"
#include "openpicturedialog.h"

#include <QKeyEvent>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

TGroupBox *NewGroupBox(QWidget *parent, const QString &title, int left)
{
    auto *box = new TGroupBox(title, parent);
    box->setGeometry(left, 24, 153, 233);
    return box;
}

TImage *NewImage(QWidget *parent)
{
    auto *image = new TImage(parent);
    image->move(17, 16);
    return image;
}

QPushButton *NewButton(QWidget *parent, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    button->setAutoDefault(true); // Enter presses the button that has the focus
    return button;
}

} // namespace

TManagerPropForm::TManagerPropForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"ManagerPropForm"_s);
    setWindowTitle(u"ManagerPropForm"_s);
    // No frame is known before the window manager decorates the window, so the outer size
    // is given to the window itself; the controls fit with the frame added or not.
    resize(kWidth, kHeight);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
    QFont face(PGothicFamily());
    face.setPixelSize(12);
    setFont(face);

    GroupBox1 = NewGroupBox(this, u"カード裏画像"_s, 8);
    CardBackImage = NewImage(GroupBox1);
    Button1 = NewButton(GroupBox1, u"げとー"_s, QRect(8, 200, 65, 25));
    Button2 = NewButton(GroupBox1, u"いってよし"_s, QRect(80, 200, 65, 25));
    Button3 = NewButton(this, u"けてー"_s, QRect(128, 288, 75, 25));
    Button4 = NewButton(this, u"やめ"_s, QRect(224, 288, 75, 25));
    GroupBox2 = NewGroupBox(this, u"カードマスク"_s, 184);
    CardMaskImage = NewImage(GroupBox2);
    Button5 = NewButton(GroupBox2, u"げとー"_s, QRect(8, 200, 65, 25));
    Button6 = NewButton(GroupBox2, u"いってよし"_s, QRect(80, 200, 65, 25));
    OpenPictureDialog = new TOpenPictureDialog(this);

    GroupBox1->setObjectName(u"GroupBox1"_s);
    CardBackImage->setObjectName(u"CardBackImage"_s);
    Button1->setObjectName(u"Button1"_s);
    Button2->setObjectName(u"Button2"_s);
    Button3->setObjectName(u"Button3"_s);
    Button4->setObjectName(u"Button4"_s);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    CardMaskImage->setObjectName(u"CardMaskImage"_s);
    Button5->setObjectName(u"Button5"_s);
    Button6->setObjectName(u"Button6"_s);
    OpenPictureDialog->setObjectName(u"OpenPictureDialog"_s);

    Button3->setDefault(true);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, Button5);
    setTabOrder(Button5, Button6);
    // The first control in tab order has the focus when the dialog opens (QDialog would
    // otherwise hand it to the default button).
    Button1->setFocus(Qt::OtherFocusReason);

    connect(Button1, &QPushButton::clicked, this, &TManagerPropForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TManagerPropForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button4, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Button5, &QPushButton::clicked, this, &TManagerPropForm::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TManagerPropForm::Button6Click);
    CreateDropTargets();
}

void TManagerPropForm::Button1Click() { LoadPictureInto(*CardBackImage); }

void TManagerPropForm::Button5Click() { LoadPictureInto(*CardMaskImage); }

void TManagerPropForm::Button2Click() { CardBackImage->Picture().Bitmap().Assign(nullptr); }

void TManagerPropForm::Button6Click() { CardMaskImage->Picture().Bitmap().Assign(nullptr); }

void TManagerPropForm::LoadPictureInto(TImage &box)
{
    RunGuarded([&] {
        if (OpenPictureDialog->Execute())
            box.Picture().LoadFromFile(OpenPictureDialog->FileName());
    });
}

void TManagerPropForm::reject() { done(mrCancel); }

void TManagerPropForm::keyPressEvent(QKeyEvent *event)
{
    // No button answers Escape.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kartelo
