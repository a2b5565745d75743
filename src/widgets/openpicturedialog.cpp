/*
 * Runs Qt's own file dialog with a preview pane added at its right. The filter entries come from
 * PictureFilters, and ApplyPatterns puts the patterns of the current entry on the file list, once
 * at the start and again at each choice. fileName_ and filterIndex_ start the dialog and are
 * written only after it is confirmed.
 */
#include "openpicturedialog.h"

#include "filename.h"
#include "pictureformat.h"
#include "picturepreviewpane.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>

#include <algorithm>

namespace kartelo {

namespace {

// Qt's dialog takes the patterns of an entry as separated by spaces, so an entry of
// several patterns joined by ";" would match nothing. This puts the entry's own patterns
// on the file list's model whenever an entry is chosen.
void ApplyPatterns(QFileDialog &dialog, const QString &entryText)
{
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return;
    for (const TPictureFilter &filter : PictureFilters()) {
        if (filter.Text == entryText) {
            // A pattern such as "*.a;*.b" becomes two separate name filters.
            model->setNameFilters(filter.Pattern.split(u';'));
            return;
        }
    }
}

} // namespace

TOpenPictureDialog::TOpenPictureDialog(QWidget *owner) : QObject(owner), owner_(owner) {}

QStringList TOpenPictureDialog::FilterTexts()
{
    QStringList texts;
    for (const TPictureFilter &filter : PictureFilters())
        texts.append(filter.Text);
    return texts;
}

bool TOpenPictureDialog::Execute()
{
    const QStringList filters = FilterTexts();
    QFileDialog dialog(owner_);
    // The pane and the patterns need the widgets, layout and file model of Qt's dialog, which a
    // native one does not offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    const QString filter = filters.value(filterIndex_, filters.first());
    dialog.selectNameFilter(filter);
    // The signal is connected only below, so the starting entry's patterns are set by hand.
    ApplyPatterns(dialog, filter);
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString &text) { ApplyPatterns(dialog, text); });
    if (!fileName_.isEmpty()) {
        dialog.setDirectory(FolderOf(fileName_));
        // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole name.
        dialog.selectFile(fileName_.mid(fileName_.lastIndexOf(u'/') + 1));
    }

    auto *pane = new TPicturePreviewPane(&dialog);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(&dialog, &QFileDialog::currentChanged, pane, &TPicturePreviewPane::ShowFile);
    dialog.resize(dialog.sizeHint().expandedTo(QSize(800, 440)));

    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    fileName_ = FileNameFromDialog(chosen.first());
    // An entry not found gives -1, which becomes the first entry, 0.
    filterIndex_ = std::max<int>(0, int(filters.indexOf(dialog.selectedNameFilter())));
    return true;
}

} // namespace kartelo
