/*
 * Makes a line edit hold a whole number, with a pair of buttons at its right end. The buttons and
 * the Up and Down keys go through Step, which reads Value, adds and clamps; typed characters are
 * only filtered, and the text is parsed when a value is needed. Text changes arrive in
 * TextChanged, where showing_ and clearing_ tell whether ShowValue or Clear is the cause.
 * showsGiven_ marks a number from ShowValue, which is not clamped when the focus leaves until the
 * text has changed.
 */
#include "spinedit.h"

#include "beep.h"
#include "spinbutton.h"
#include "undoitems.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {
constexpr int kButtonWidth = 15;
} // namespace

TSpinEdit::TSpinEdit(QWidget *parent) : QLineEdit(parent), button_(new TSpinButton(this))
{
    // Keeps the text from running beneath the buttons.
    setTextMargins(0, 0, kButtonWidth, 0);
    connect(button_, &TSpinButton::OnUpClick, this, &TSpinEdit::UpClick);
    connect(button_, &TSpinButton::OnDownClick, this, &TSpinEdit::DownClick);
    connect(this, &QLineEdit::textChanged, this, &TSpinEdit::TextChanged);
}

// Takes leading spaces and tabs, one optional sign and then digits to the very end: " -12" gives
// -12, while "", "+" and "12 " fail. On failure *result is left untouched.
bool TSpinEdit::TextToInt(const QString &text, int *result)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i == n)
        return false;
    qint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        // The limit is 2147483648, one above the largest int, so that "-2147483648" can pass.
        // Checking after each digit also keeps the 64-bit sum from overflowing, however long the
        // text is.
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    // Without a minus sign 2147483648 got through the loop and is refused here.
    if (value > std::numeric_limits<int>::max())
        return false;
    *result = int(value);
    return true;
}

int TSpinEdit::Value() const
{
    int value = 0;
    // Text that is no number counts as minValue_. A number typed outside the limits is returned as
    // it is.
    return TextToInt(text(), &value) ? value : minValue_;
}

// std::clamp requires that minValue_ is not above maxValue_.
void TSpinEdit::SetValue(int value) { setText(QString::number(std::clamp(value, minValue_, maxValue_))); }

// Shows the number without clamping it, and OnChange is still raised if the text changes.
void TSpinEdit::ShowValue(int value)
{
    {
        QScopedValueRollback<bool> guard(showing_, true);
        setText(QString::number(value));
    }
    // Set even when the text was the same already, in which case setText emits no textChanged.
    showsGiven_ = true;
}

void TSpinEdit::Clear()
{
    // Only OnChange is held back: TextChanged still drops showsGiven_.
    QScopedValueRollback<bool> guard(clearing_, true);
    clear();
}

void TSpinEdit::TextChanged()
{
    if (!showing_)
        showsGiven_ = false;
    if (!clearing_)
        emit OnChange();
}

void TSpinEdit::Step(qint64 delta)
{
    // The buttons take no focus themselves, so a click on them brings it to the field here.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // Added in 64 bits, so a step up from the largest int cannot overflow before it is clamped.
    // From 9, a step of 5 with a maximum of 10 gives 10.
    const qint64 target = std::clamp<qint64>(qint64(Value()) + delta, minValue_, maxValue_);
    SetValue(int(target));
}

void TSpinEdit::UpClick() { Step(increment_); }

// Widened before the minus sign, since the smallest int has no positive counterpart.
void TSpinEdit::DownClick() { Step(-qint64(increment_)); }

bool TSpinEdit::IsValidChar(QChar c) const
{
    // Judges single characters only: "+-" passes here, and TextToInt refuses it later.
    if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-')
        return true;
    const QString separator = locale().decimalPoint();
    return separator.size() == 1 && c == separator.at(0);
}

// A typed text passes when it holds only characters the field takes or control characters.
bool TSpinEdit::AcceptsTyped(const QString &text) const
{
    // An empty text passes too, so keys that carry none, such as Left and Home, reach the line
    // edit; the control characters let Backspace and Delete through.
    return std::all_of(text.begin(), text.end(),
                       [this](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f || IsValidChar(c); });
}

void TSpinEdit::SetUndoActions(QAction *undo, QAction *redo)
{
    undo_ = undo;
    redo_ = redo;
}

void TSpinEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // A line edit's own items carry no names: they are known by their captions.
    for (QAction *item : menu->actions()) {
        // The shortcut follows a tab in the item's text, so only the part before it is compared
        // with Qt's translated caption.
        const QString caption = item->text().section(u'\t', 0, 0);
        if (caption == QLineEdit::tr("&Undo"))
            item->setObjectName(u"edit-undo"_s);
        else if (caption == QLineEdit::tr("&Redo"))
            item->setObjectName(u"edit-redo"_s);
    }
    PopUpWithUndoItems(this, menu, undo_, redo_, event->globalPos());
}

void TSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        // An ignored key goes on to the parent widget instead of the line edit's own history.
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        UpClick();
        return;
    case Qt::Key_Down:
        DownClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The event stays accepted, so Enter does not travel on to the parent, such as a dialog
        // with a default button.
        Beep();
        return;
    default:
        break;
    }
    // With Ctrl or Meta held a key is a command (paste, select all, ...), not a character.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!command && !AcceptsTyped(event->text())) {
        Beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TSpinEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // While a composition is under way the commit string is empty and passes; the text is judged
    // once it is committed.
    if (AcceptsTyped(event->commitString())) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    Beep();
    QInputMethodEvent dropped; // ends the composition without inserting anything
    QLineEdit::inputMethodEvent(&dropped);
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window, a pop-up or the menu bar taking the keys (Alt, or a menu's mnemonic) is
    // no move to another control: the field keeps its text until one follows.
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return;
    default:
        break;
    }
    ClampValue();
}

void TSpinEdit::ClampValue()
{
    if (showsGiven_)
        return;
    const int value = Value();
    // With limits 1 to 10, "25" becomes "10". Text that is no number reads as minValue_, which is
    // within the limits, so it stays as typed.
    if (value < minValue_ || value > maxValue_)
        SetValue(value);
}

void TSpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    // The buttons fit inside the frame at the right: with a width of 100 and a frame of 2 they
    // start at 83.
    button_->setGeometry(width() - frame - kButtonWidth, frame, kButtonWidth, height() - 2 * frame);
}

} // namespace kartelo
