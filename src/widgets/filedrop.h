#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

namespace kartelo {

// Lets a control take a file dragged onto it from a file manager: one local file, copied, never
// moved (the file manager keeps its file whatever it proposed).
//
// While a drag is over the control, Accepts(path) tells whether the file is taken there now;
// when it says no, or the drag does not carry exactly one local file that is there, the drag is
// refused: no drop cursor, and the drag goes on to the controls around it as if this one took
// no drops. A drop is answered at once; OnDrop(path) runs right after, from the event loop,
// when Accepts still says yes (so a box or dialog it opens leaves the file manager free).
class TFileDrop : public QObject
{
    Q_OBJECT

public:
    // Installs itself on the control, which it belongs to, and makes the control take drops.
    TFileDrop(QWidget *control, std::function<bool(const QString &path)> accepts,
              std::function<void(const QString &path)> onDrop);

    // The one file the drag carries: the path of its only address when that is a local file
    // that is there (a regular file, after symbolic links); empty for none or several
    // addresses, a remote address, a folder or a name with nothing behind it.
    static QString DraggedFile(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *control_;
    std::function<bool(const QString &)> accepts_;
    std::function<void(const QString &)> onDrop_;
    bool taken_ = false; // the answer given when the drag entered
};

// Makes a control that takes text drops of its own (a text field) refuse drags that carry file
// addresses, so that they go on to the controls around it; text drags stay its own.
void PassFileDragsOn(QWidget *control);

} // namespace kartelo
