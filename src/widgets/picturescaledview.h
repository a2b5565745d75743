#pragma once

#include "picture.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

namespace kartelo {

// Shows a picture scaled down to fit (proportions kept, never enlarged) and centred, or a
// text when it has no picture. Used by the open picture dialog's preview pane and window.
class TPictureScaledView : public QWidget
{
    Q_OBJECT

public:
    explicit TPictureScaledView(QWidget *parent = nullptr);

    // Shows the picture, or the text when picture is null.
    void SetPicture(std::shared_ptr<const TPicture> picture);
    void SetEmptyText(const QString &text);
    // The image painted last, for checks; null while the text shows.
    const QImage &Shown() const { return scaled_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Rescale();

    std::shared_ptr<const TPicture> picture_;
    QString emptyText_;
    QImage scaled_;
};

} // namespace kartelo
