/*
 * Opens a dialog at the size of its picture, within limits, and lets a scaled view fill it.
 */
#include "picturepreviewwindow.h"

#include "picturescaledview.h"

#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

TPicturePreviewWindow::TPicturePreviewWindow(std::shared_ptr<const TPicture> picture, QWidget *parent)
    : QDialog(parent), view_(new TPictureScaledView(this))
{
    setWindowTitle(u"プレビュー"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    // The picture's own size, kept within three quarters of the screen.
    QSize size(picture ? picture->Width() : 0, picture ? picture->Height() : 0);
    const QScreen *screen = parent ? parent->screen() : this->screen();
    const QSize limit = screen ? screen->availableSize() * 3 / 4 : QSize(800, 600);
    // With a limit of 1440x810 a picture of 3000x1000 opens at 1440x480.
    if (size.width() > limit.width() || size.height() > limit.height())
        size = size.scaled(limit, Qt::KeepAspectRatio);
    // A null picture has size 0x0 and gets this least size.
    resize(size.expandedTo(QSize(160, 120)));
    // Moved last, because the size above is read through the same pointer.
    view_->SetPicture(std::move(picture));
}

} // namespace kartelo
