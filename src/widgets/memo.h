#pragma once

#include <QPlainTextEdit>
#include <QPointer>

namespace kartelo {

// A multi-line plain text box: words wrap at the box's width, Enter starts a new line, Tab
// moves the focus, and there are no scroll bars.
//
// Text() gives the lines joined by CR LF with no line break added at the end. SetText()
// shows a text with every line break (CR, LF or CR LF) made CR LF. OnChange is raised once
// per edit of the user and once by SetText when the shown text changes; Clear() raises
// nothing.
//
// The memo keeps no undo history of its own: Ctrl+Z and the other undo keys do nothing here,
// and its pop-up menu shows the undo and redo commands given by SetUndoActions (the window's,
// which undo the memo's typing with every other change) in place of its own.
class TMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TMemo(QWidget *parent = nullptr);

    QString Text() const;
    // Both make the memo editable again after ShowReadOnly.
    void SetText(const QString &text);
    // Removes every line without raising OnChange.
    void Clear();
    // Shows the text (line breaks made CR LF) read-only, without raising OnChange: for what
    // may be looked at but not edited here (the head of a message too long to show whole).
    void ShowReadOnly(const QString &text);

    // A batch update of the lines: nothing is redrawn until the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // The commands its pop-up menu shows for undo and redo; none by default.
    void SetUndoActions(QAction *undo, QAction *redo);

    // The text with every CR, LF and CR LF made CR LF.
    static QString NormalizeLineBreaks(const QString &text);

signals:
    void OnChange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void ContentsChanged();

    QPointer<QAction> undo_, redo_;
    int updateDepth_ = 0;
    bool settingText_ = false;
};

} // namespace kartelo
