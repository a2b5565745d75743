// The dialog: the form of managerpropform.ui with its frame, font and background, its keyboard
// and what its buttons do.

#include "managerpropform.h"

#include "busywork.h"
#include "errorbox.h"
#include "fontsubstitutes.h"
#include "image.h"
#include "openpicturedialog.h"
#include "savepicturedialog.h"
#include "ui_managerpropform.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

TManagerPropForm::TManagerPropForm(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                  | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TManagerPropForm>())
{
    // The form gives the outer size to the window itself: no frame is known before the window
    // manager decorates the window, and the controls fit with the frame added or not.
    ui->setupUi(this);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
    QFont face(PGothicFamily());
    face.setPixelSize(12);
    setFont(face);

    OpenPictureDialog = new TOpenPictureDialog(this);
    OpenPictureDialog->setObjectName(u"OpenPictureDialog"_s);
    SavePictureDialog = new TSavePictureDialog(this);
    SavePictureDialog->setObjectName(u"SavePictureDialog"_s);

    // The first control in tab order has the focus when the dialog opens (QDialog would
    // otherwise hand it to the default button).
    ui->Button1->setFocus(Qt::OtherFocusReason);

    connect(ui->Button1, &QPushButton::clicked, this, &TManagerPropForm::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TManagerPropForm::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ui->Button4, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ui->Button5, &QPushButton::clicked, this, &TManagerPropForm::Button5Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TManagerPropForm::Button6Click);
    CreatePopupMenu(*ui->CardBackImage, u"CardBackPopupMenu"_s);
    CreatePopupMenu(*ui->CardMaskImage, u"CardMaskPopupMenu"_s);
    CreateDropTargets();
}

TManagerPropForm::~TManagerPropForm() = default;

void TManagerPropForm::Button1Click() { LoadPictureInto(*ui->CardBackImage); }

void TManagerPropForm::Button5Click() { LoadPictureInto(*ui->CardMaskImage); }

void TManagerPropForm::Button2Click() { ui->CardBackImage->Picture().Bitmap().Assign(nullptr); }

void TManagerPropForm::Button6Click() { ui->CardMaskImage->Picture().Bitmap().Assign(nullptr); }

void TManagerPropForm::LoadPictureInto(TImage &box)
{
    RunGuarded([&] {
        if (OpenPictureDialog->Execute())
            LoadFileInto(box, OpenPictureDialog->FileName());
    });
}

// Read and decoded on a thread of its own under the busy cursor; the box takes the picture
// once it is whole, and keeps its own when the file cannot be loaded.
void TManagerPropForm::LoadFileInto(TImage &box, const QString &path)
{
    TPicture loaded = RunBusy(this, [path] {
        TPicture picture;
        picture.LoadFromFile(path);
        return picture;
    });
    box.Picture() = std::move(loaded);
}

namespace {

// What the box's picture becomes when taken as a bitmap, without taking it: an icon or a
// metafile becomes nothing.
TBitmap AsBitmap(const TPicture &picture)
{
    if (const TBitmap *bitmap = picture.BitmapGraphic())
        return *bitmap;
    if (const TRasterImage *raster = picture.TRaster())
        return TBitmap::FromImage(raster->Image());
    return TBitmap();
}

bool HoldsPicture(const TPicture &picture)
{
    return (picture.BitmapGraphic() && !picture.BitmapGraphic()->Empty()) || picture.TRaster();
}

} // namespace

void TManagerPropForm::SavePictureOf(const TImage &box)
{
    const bool back = &box == ui->CardBackImage;
    SavePictureDialog->Save(AsBitmap(box.Picture()), back ? u"カード裏"_s : u"カードマスク"_s);
}

// The box takes the focus from a click, never from Tab, so that the keys reach its menu while
// the tab order stays the six buttons'.
void TManagerPropForm::CreatePopupMenu(TImage &box, const QString &name)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(name);
    menu->setFont(font());
    QAction *save = menu->addAction(u"画像を保存(&E)..."_s);
    save->setObjectName(name == u"CardBackPopupMenu"_s ? u"SaveBackPicture"_s : u"SaveMaskPicture"_s);
    ConnectGuarded(save, &QAction::triggered, this, [this, &box] { SavePictureOf(box); });
    ConnectGuarded(menu, &QMenu::aboutToShow, this,
                   [save, &box] { save->setEnabled(HoldsPicture(std::as_const(box).Picture())); });
    box.setFocusPolicy(Qt::ClickFocus);
    box.setContextMenuPolicy(Qt::CustomContextMenu);
    ConnectGuarded(&box, &QWidget::customContextMenuRequested, this,
                   [menu, &box](const QPoint &pos) { menu->popup(box.mapToGlobal(pos)); });
}

void TManagerPropForm::reject() { done(mrCancel); }

void TManagerPropForm::keyPressEvent(QKeyEvent *event)
{
    // No button answers Escape; nor Enter while a picture box, clicked for its menu, has the
    // focus (only the focused button answers Enter).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->matches(QKeySequence::Cancel) || (enter && qobject_cast<TImage *>(focusWidget()))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kartelo
