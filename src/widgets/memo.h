#pragma once

#include <QPlainTextEdit>

namespace kartelo {

// A multi-line plain text box: words wrap at the box's width, Enter starts a new line, Tab
// moves the focus, and there are no scroll bars.
//
// Text() gives the lines joined by CR LF with no line break added at the end. SetText()
// shows a text with every line break (CR, LF or CR LF) made CR LF. OnChange is raised once
// per edit of the user and once by SetText when the shown text changes; Clear() raises
// nothing.
class TMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TMemo(QWidget *parent = nullptr);

    QString Text() const;
    void SetText(const QString &text);
    // Removes every line without raising OnChange.
    void Clear();

    // A batch update of the lines: nothing is redrawn until the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // The text with every CR, LF and CR LF made CR LF.
    static QString NormalizeLineBreaks(const QString &text);

signals:
    void OnChange();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ContentsChanged();

    int updateDepth_ = 0;
    bool settingText_ = false;
};

} // namespace kartelo
