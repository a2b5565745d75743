#pragma once

#include "picturesave.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace kartelo {

class TBitmap;

// The save picture dialog: a file-save dialog offering PNG and BMP. The type is the one the
// typed name's extension names, else the chosen filter entry's, whose extension is then put
// on the name. It belongs to its owner and offers the last folder and filter entry again for
// as long as it lives.
class TSavePictureDialog : public QObject
{
    Q_OBJECT

public:
    explicit TSavePictureDialog(QWidget *owner);

    // Shows the modal dialog, proposing the name (without extension) in the last folder.
    // Returns true with the path and type chosen, false when the user cancels. An existing
    // file is replaced only once the user has said so.
    bool Execute(const QString &proposedName);

    QString FileName() const { return fileName_; }
    TPictureFileType FileType() const { return fileType_; }

    // The filter entries as the dialog shows them, the first chosen at the start.
    static QStringList FilterTexts();

    // Asks for a file and saves the picture there (see SavePictureFile). Throws
    // EFCreateError when the file cannot be made, and what the writing throws; false when the
    // user cancels.
    bool Save(const TBitmap &bitmap, const QString &proposedName);

private:
    QWidget *owner_;
    QString fileName_;
    TPictureFileType fileType_ = TPictureFileType::Png;
    int filterIndex_ = 0;
};

} // namespace kartelo
