/*
 * Brings text set by code into CR LF form and keeps such changes apart from the user's edits. The
 * editor's textChanged signal runs into ContentsChanged, which raises OnChange unless settingText_
 * is on. SetText, Clear and ShowReadOnly hold that flag on while they replace the text, and
 * SetText then raises OnChange itself. BeginUpdate and EndUpdate share the counter updateDepth_
 * and have to be called in pairs.
 */
#include "memo.h"

#include "undoitems.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTextBlock>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
    connect(this, &QPlainTextEdit::textChanged, this, &TMemo::ContentsChanged);
}

QString TMemo::NormalizeLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += u"\r\n"_s;
            // The LF of a CR LF pair is skipped, so "a\r\nb" gets one break; in "a\n\rb" the two
            // characters are separate breaks.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += u"\r\n"_s;
        } else {
            out += c;
        }
    }
    return out;
}

QString TMemo::Text() const
{
    QString out;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // The break goes before every block but the first, so blocks "a" and "b" give "a\r\nb".
        if (block != document()->begin())
            out += u"\r\n"_s;
        out += block.text();
    }
    return out;
}

void TMemo::SetText(const QString &text)
{
    // Done before the comparison, so the memo becomes editable again even when the text is
    // unchanged.
    setReadOnly(false);
    const QString shown = NormalizeLineBreaks(text);
    if (shown == Text())
        return;
    {
        // The inner scope restores the flag before OnChange is raised, so an edit made by a
        // handler is reported as usual.
        QScopedValueRollback<bool> guard(settingText_, true);
        setPlainText(shown);
    }
    emit OnChange();
}

void TMemo::Clear()
{
    setReadOnly(false);
    QScopedValueRollback<bool> guard(settingText_, true);
    clear();
}

void TMemo::ShowReadOnly(const QString &text)
{
    setReadOnly(true);
    QScopedValueRollback<bool> guard(settingText_, true);
    setPlainText(NormalizeLineBreaks(text));
}

void TMemo::BeginUpdate()
{
    if (updateDepth_++ == 0)
        setUpdatesEnabled(false);
}

void TMemo::EndUpdate()
{
    // An EndUpdate without a BeginUpdate leaves the depth at 0, so it cannot upset a later pair.
    if (updateDepth_ > 0 && --updateDepth_ == 0)
        setUpdatesEnabled(true);
}

void TMemo::ContentsChanged()
{
    if (!settingText_)
        emit OnChange();
}

void TMemo::SetUndoActions(QAction *undo, QAction *redo)
{
    undo_ = undo;
    redo_ = redo;
}

void TMemo::contextMenuEvent(QContextMenuEvent *event)
{
    PopUpWithUndoItems(this, createStandardContextMenu(event->pos()), undo_, redo_, event->globalPos());
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    // Shift+Enter would put a line separator inside the line; here every Enter starts a new
    // line, whatever modifier is held.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        // Qt looks at the original event to decide whether the key goes on to the parent, so the
        // copy's answer is carried back.
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace kartelo
