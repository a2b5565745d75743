#pragma once

#include <QLineEdit>
#include <QPointer>

namespace kartelo {

class TSpinButton;

// A text field for a whole number with two small spin buttons at its right edge.
//
// Unlike a QSpinBox it lets any text stand while the user types; the number is read from the
// text on demand:
// - Value() converts the text (leading blanks and one sign allowed, decimal digits, nothing
//   after them, within the signed 32-bit range); a text that does not convert reads MinValue.
// - SetValue() clamps into MinValue..MaxValue and shows the number as decimal text.
// - Typing accepts the digits, "+", "-" and the locale's decimal separator; any other printable
//   key and Enter are refused with a beep. Control keys, cut and paste work as in any field,
//   so any text can arrive by pasting.
// - Up and Down keys and the spin buttons step by Increment through SetValue; a held spin
//   button repeats (see TSpinButton).
// - ShowValue() shows a number as it is, also outside the range (a value read from a file):
//   the field then keeps it until the user changes the text.
// - When the focus moves to another control of the window and Value() lies outside the
//   range, the value is set again (clamped), unless the text is still the one ShowValue()
//   put there. A text that reads as MinValue by the conversion rule stays as it is. Losing
//   the focus to another window, a menu or the menu bar clamps nothing.
// - OnChange is raised, synchronously, on every change of the text: each keystroke, paste
//   or step of the user, and SetValue or ShowValue when the shown text changes. Clear()
//   raises nothing.
// - It keeps no undo history of its own: Ctrl+Z and the other undo keys do nothing here, and
//   its pop-up menu shows the undo and redo commands given by SetUndoActions (the window's)
//   in place of its own.
class TSpinEdit : public QLineEdit
{
    Q_OBJECT
    // For forms: the range, the step and the value shown first.
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(int Value READ Value WRITE SetValue)

public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    int Increment() const { return increment_; }
    // The range is taken as given; MinValue must not exceed MaxValue.
    void SetMinValue(int value) { minValue_ = value; }
    void SetMaxValue(int value) { maxValue_ = value; }
    void SetIncrement(int value) { increment_ = value; }

    int Value() const;
    void SetValue(int value);
    // Shows the number as decimal text without clamping it; leaving the field leaves it as it
    // is until the user changes the text (a step, a keystroke, a paste).
    void ShowValue(int value);
    // Whether the text is still the one ShowValue() put there.
    bool ShowsGivenValue() const { return showsGiven_; }
    // Empties the text without raising OnChange.
    void Clear();
    // What leaving the field does: when Value() lies outside the range, the value is set
    // again (clamped); a value ShowValue() shows, untouched since, stays.
    void ClampValue();

    // The conversion rule of Value(): true and the number when the text converts.
    static bool TextToInt(const QString &text, int *result);

    TSpinButton *Button() const { return button_; }

    // The commands its pop-up menu shows for undo and redo; none by default.
    void SetUndoActions(QAction *undo, QAction *redo);

signals:
    void OnChange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool IsValidChar(QChar c) const;
    bool AcceptsTyped(const QString &text) const;
    void Step(qint64 delta);
    void UpClick();
    void DownClick();
    void TextChanged();

    TSpinButton *button_;
    QPointer<QAction> undo_, redo_;
    int minValue_ = 0;
    int maxValue_ = 999;
    int increment_ = 1;
    bool clearing_ = false;
    bool showing_ = false;
    bool showsGiven_ = false;
};

} // namespace kartelo
