#include "picturepreviewpane.h"

#include "busywork.h"
#include "errors.h"
#include "filename.h"
#include "picturepreviewwindow.h"
#include "picturescaledview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <new>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// A magnifying glass for the preview button.
QIcon MagnifierIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.6));
    painter.setBrush(QColor(200, 225, 255));
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    painter.setPen(QPen(QColor(40, 40, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    painter.end();
    return QIcon(pixmap);
}

QString NoPictureLabel() { return u"画像:"_s; }

// The largest a picture is decoded at to be previewed: more than a preview window, kept within
// three quarters of the screen, shows of it on most screens.
constexpr QSize kLargestShown(2048, 2048);

} // namespace

TPicturePreviewPane::TPicturePreviewPane(QWidget *parent)
    : QWidget(parent), label_(new QLabel(NoPictureLabel(), this)), button_(new QToolButton(this)),
      view_(new TPictureScaledView(this))
{
    button_->setIcon(MagnifierIcon());
    button_->setToolTip(u"プレビュー"_s);
    button_->setAutoRaise(true);
    button_->setEnabled(false);
    connect(button_, &QToolButton::clicked, this, &TPicturePreviewPane::ShowPreviewWindow);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(view_);
    view_->SetEmptyText(u"(なし)"_s);

    auto *top = new QHBoxLayout;
    top->addWidget(label_, 1);
    top->addWidget(button_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(frame, 1);
    setMinimumWidth(180);
}

void TPicturePreviewPane::ShowFile(const QString &shown)
{
    const QString path = FileNameFromDialog(shown);
    const quint64 generation = ++generation_;
    std::shared_ptr<TPicture> picture;
    if (IsRegularFile(path)) {
        // Decoded on a thread of its own under the busy cursor, and no larger than a preview
        // window shows it: a picture of any size costs a few megabytes.
        picture = RunBusy(this, [path]() -> std::shared_ptr<TPicture> {
            try {
                auto loaded = std::make_shared<TPicture>();
                loaded->LoadToShow(path, kLargestShown);
                return loaded;
            } catch (const EKarteloError &) {
            } catch (const std::bad_alloc &) {
            }
            return nullptr;
        });
        if (generation != generation_)
            return; // another file was chosen meanwhile, and is shown
    }
    if (picture && (picture->Width() <= 0 || picture->Height() <= 0))
        picture.reset();
    picture_ = picture;
    view_->SetPicture(picture_);
    button_->setEnabled(bool(picture_));
    label_->setText(picture_ ? u" (%1x%2)"_s.arg(picture_->Width()).arg(picture_->Height()) : NoPictureLabel());
}

void TPicturePreviewPane::ShowPreviewWindow()
{
    if (!picture_)
        return;
    TPicturePreviewWindow window(picture_, this);
    window.exec();
}

} // namespace kartelo
