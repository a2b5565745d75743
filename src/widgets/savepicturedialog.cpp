/*
 * Asks for a file name and a picture type, and writes a bitmap there. Execute runs the dialog,
 * settles the type from the name's extension or else from the filter entry, and stores path, type
 * and entry in the members; Save calls it and then writes with what it stored. SaveFilters is the
 * one table behind the entries, their extensions and their types.
 */
#include "savepicturedialog.h"

#include "bitmap.h"
#include "errors.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

struct TSaveFilter
{
    QString Text;
    QString Extension;
    TPictureFileType Type;
};

// The list is built at the first call and then kept, so references to it stay valid. FilterTexts
// follows its order, so an index into one fits the other.
const QList<TSaveFilter> &SaveFilters()
{
    static const QList<TSaveFilter> filters = {
        {u"PNG 画像 (*.png)"_s, u"png"_s, TPictureFileType::Png},
        {u"ビットマップ (*.bmp)"_s, u"bmp"_s, TPictureFileType::Bmp},
    };
    return filters;
}

// A card's name as a file name: no folder separators, no leading dot.
QString AsFileName(QString name)
{
    // Slashes go first: "../a" becomes ".._a" and then, without its leading dots, "_a".
    name.replace(u'/', u'_');
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // A name left empty or blank falls back to a fixed one, so the proposal is never just an
    // extension.
    return name.trimmed().isEmpty() ? u"画像"_s : name;
}

} // namespace

TSavePictureDialog::TSavePictureDialog(QWidget *owner) : QObject(owner), owner_(owner) {}

QStringList TSavePictureDialog::FilterTexts()
{
    QStringList texts;
    for (const TSaveFilter &filter : SaveFilters())
        texts.append(filter.Text);
    return texts;
}

bool TSavePictureDialog::Execute(const QString &proposedName)
{
    const QList<TSaveFilter> &filters = SaveFilters();
    QFileDialog dialog(owner_);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(FilterTexts());
    // value() returns a copy, which the reference keeps alive to the end of the method.
    const TSaveFilter &start = filters.value(filterIndex_, filters.first());
    dialog.selectNameFilter(start.Text);
    // A name typed without an extension takes the chosen entry's, before the dialog checks
    // whether such a file exists.
    dialog.setDefaultSuffix(start.Extension);
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters](const QString &text) {
        for (const TSaveFilter &filter : filters)
            if (filter.Text == text)
                dialog.setDefaultSuffix(filter.Extension);
    });
    if (!fileName_.isEmpty())
        dialog.setDirectory(QFileInfo(fileName_).absolutePath());
    dialog.selectFile(AsFileName(proposedName) + u'.' + start.Extension);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString path = dialog.selectedFiles().first();
    const int chosen = std::max<int>(0, int(FilterTexts().indexOf(dialog.selectedNameFilter())));
    const TSaveFilter &filter = filters.value(chosen, filters.first());
    // Only the part after the last dot counts: "a.b.png" is looked up as "png".
    std::optional<TPictureFileType> type = PictureFileTypeOf(QFileInfo(path).suffix());
    if (!type) {
        // Another extension would name a file of another kind: the entry's goes after it.
        path += u'.' + filter.Extension;
        type = filter.Type;
        // The dialog asked about the name before the extension was added: with the PNG entry
        // "a.xyz" has become "a.xyz.png", so that file needs a question of its own.
        if (QFileInfo::exists(path)) {
            QMessageBox box(QMessageBox::Warning, u"確認"_s,
                            u"%1 は既にあります。\n上書きしてもいいの？"_s.arg(QFileInfo(path).fileName()),
                            QMessageBox::Yes | QMessageBox::No, owner_);
            box.setDefaultButton(QMessageBox::No);
            if (box.exec() != QMessageBox::Yes)
                return false;
        }
    }
    // Reached only when nothing was cancelled, so a refused overwrite leaves the last folder and
    // entry as they were.
    fileName_ = path;
    fileType_ = *type;
    filterIndex_ = chosen;
    return true;
}

bool TSavePictureDialog::Save(const TBitmap &bitmap, const QString &proposedName)
{
    // The members are set before the writing starts and keep the new path and type even when it
    // fails.
    if (!Execute(proposedName))
        return false;
    if (!SavePictureFile(bitmap, fileName_, fileType_))
        throw EFCreateError(fileName_);
    return true;
}

} // namespace kartelo
