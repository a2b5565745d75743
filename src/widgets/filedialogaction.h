#pragma once

#include "action.h"

#include <QPointer>

class QCompleter;
class QFileDialog;
class QLineEdit;

namespace kartelo {

// A standard action that asks for a file name in a file dialog of its own and hands the
// choice to OnAccept. The dialog is Qt's own (not the desktop's), made at its first use and
// kept as long as the action lives, at its defaults: no file type filter, no default extension, any
// name accepted, resizable, the default title. Each run starts with the name chosen last.
// Cancel ends the run with nothing else done. Always available unless OnUpdate says otherwise.
// Between runs nothing of the dialog is shown, its name completer's list included.
class TFileDialogAction : public TAction
{
    Q_OBJECT

public:
    QFileDialog *Dialog();
    // The path chosen in the dialog's last accepted run; empty before one.
    QString FileName() const { return fileName_; }
    // Runs the action as if the path had been chosen in its dialog, without showing it: when
    // the action is available, the path becomes the name chosen last and OnAccept gets it.
    // An error goes to the default error handler. Returns whether the action was available.
    bool Accept(const QString &path) noexcept;

    std::function<void(QObject *Sender)> OnAccept;

protected:
    // Dialogs are owned by the window, so that they open over it.
    TFileDialogAction(TActionList *list, const QString &name, const QString &caption, QWidget *window);

    bool HasOwnBehaviour() const override { return true; }
    void Run() override;
    // Sets up a new dialog beyond the common defaults.
    virtual void SetUpDialog(QFileDialog &dialog) = 0;

private:
    QWidget *window_;
    QFileDialog *dialog_ = nullptr;
    QString fileName_;
    // The dialog's file name field and its completer, which the field holds only during a run.
    QPointer<QLineEdit> nameEdit_;
    QPointer<QCompleter> nameCompleter_;
};

} // namespace kartelo
