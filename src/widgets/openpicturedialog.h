#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace kartelo {

// The open picture dialog: a file-open dialog with the picture filter list and a preview
// pane. It belongs to its owner and offers the last confirmed file name and filter entry
// again at the next Execute for as long as it lives; a cancelled use changes neither.
class TOpenPictureDialog : public QObject
{
    Q_OBJECT

public:
    explicit TOpenPictureDialog(QWidget *owner);

    // Shows the modal dialog. Returns true with the chosen path in FileName when the user
    // confirms a file (which need not exist), false when the user cancels.
    bool Execute();

    QString FileName() const { return fileName_; }
    void SetFileName(const QString &fileName) { fileName_ = fileName; }
    // The filter entry chosen last, counted from 0.
    int FilterIndex() const { return filterIndex_; }

    // The filter entries as the dialog shows them, the first chosen at the start.
    static QStringList FilterTexts();

private:
    QWidget *owner_;
    QString fileName_;
    int filterIndex_ = 0;
};

} // namespace kartelo
