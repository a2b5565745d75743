#pragma once

#include <QDialog>

class QKeyEvent;
class QPushButton;

namespace kartelo {

class TGroupBox;
class TImage;
class TOpenPictureDialog;

// The set properties dialog: shows, loads and clears the card back and card mask pictures
// in its two picture boxes. It touches nothing but its own boxes; ManagerPropertyExecute
// fills them from the set and copies them back on OK.
//
// Keyboard: the focus starts on "げとー" of the card back; Enter presses the focused button
// (every control that takes the focus is a button); Escape does nothing. The close box
// closes it with Cancel.
class TManagerPropForm : public QDialog
{
    Q_OBJECT

public:
    // The modal results exec() returns.
    enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

    // Outer size; the controls keep their places when it is resized.
    static constexpr int kWidth = 418;
    static constexpr int kHeight = 356;

    explicit TManagerPropForm(QWidget *owner);

    TGroupBox *GroupBox1;    // "カード裏画像"
    TImage *CardBackImage;
    QPushButton *Button1;    // "げとー" of the card back
    QPushButton *Button2;    // "いってよし" of the card back
    QPushButton *Button3;    // "けてー": OK, the default button
    QPushButton *Button4;    // "やめ": Cancel, not bound to Escape
    TGroupBox *GroupBox2;    // "カードマスク"
    TImage *CardMaskImage;
    QPushButton *Button5;    // "げとー" of the card mask
    QPushButton *Button6;    // "いってよし" of the card mask
    // Created and freed with the dialog and shared by both "げとー" buttons, so the second
    // use within one opening offers the file chosen in the first.
    TOpenPictureDialog *OpenPictureDialog;

    // "げとー": runs OpenPictureDialog and loads the chosen file into the box. A file that
    // cannot be loaded is reported through the default error handler; the box keeps its
    // picture and the dialog stays open. A cancel changes nothing.
    void Button1Click();
    void Button5Click();
    // "いってよし": makes the box's picture an empty bitmap, without asking.
    void Button2Click();
    void Button6Click();

public slots:
    // Closing by the close box (or any other rejection) gives mrCancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LoadPictureInto(TImage &box);
    // A picture file dropped on either box loads into it as "げとー" loads a chosen file.
    void CreateDropTargets();
    void DropPicture(TImage &box, const QString &path);
};

} // namespace kartelo
