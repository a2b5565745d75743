#pragma once

#include "managerproperty.h"

#include <QDialog>

#include <memory>

class QKeyEvent;

namespace kartelo {

namespace Ui {
class TManagerPropForm;
} // namespace Ui

class TImage;
class TOpenPictureDialog;
class TSavePictureDialog;

// The set properties dialog: shows, loads and clears the card back and card mask pictures
// in its two picture boxes. It touches nothing but its own boxes; ManagerPropertyExecute
// fills them from the set and copies them back on OK. The controls are laid out in
// managerpropform.ui and keep its names; none is public.
//
// Keyboard: the focus starts on "げとー" of the card back; Tab runs through the six buttons;
// Enter presses the focused button (every control Tab reaches is a button); Escape does
// nothing. The close box closes it with Cancel.
//
// Each picture box has a pop-up menu (a right click; the menu key or Shift+F10 once a click
// has given the box the focus) whose "画像を保存(&E)..." saves the picture.
class TManagerPropForm : public QDialog
{
    Q_OBJECT

public:
    // The modal results exec() returns.
    enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

    explicit TManagerPropForm(QWidget *owner);
    ~TManagerPropForm() override;

public slots:
    // Closing by the close box (or any other rejection) gives mrCancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Fills the two boxes from the set and, on OK, the set from the boxes.
    friend void ManagerPropertyExecute(QWidget *owner, const TCardManager &manager,
                                       const TManagerPicturesAccept &accept);

    // "げとー" (Button1 of the card back, Button5 of the card mask): runs OpenPictureDialog
    // and loads the chosen file into the box. A file that cannot be loaded is reported
    // through the default error handler; the box keeps its picture and the dialog stays
    // open. A cancel changes nothing.
    void Button1Click();
    void Button5Click();
    // "いってよし" (Button2, Button6): makes the box's picture an empty bitmap, without asking.
    void Button2Click();
    void Button6Click();
    void LoadPictureInto(TImage &box);
    void LoadFileInto(TImage &box, const QString &path);
    // The box's pop-up menu: "画像を保存(&E)..." saves the picture the box holds as the set
    // would take it on OK, as PNG or BMP; it is available while there is one.
    void CreatePopupMenu(TImage &box, const QString &name);
    void SavePictureOf(const TImage &box);
    // A picture file dropped on either box loads into it as "げとー" loads a chosen file.
    void CreateDropTargets();
    void DropPicture(TImage &box, const QString &path);

    // The controls of managerpropform.ui, by their names (ui->Button1, ...).
    std::unique_ptr<Ui::TManagerPropForm> ui;
    // Created and freed with the dialog and shared by both "げとー" buttons, so the second
    // use within one opening offers the file chosen in the first.
    TOpenPictureDialog *OpenPictureDialog;
    // Shared by both boxes' save, as the open picture dialog is by their loads.
    TSavePictureDialog *SavePictureDialog;
};

} // namespace kartelo
