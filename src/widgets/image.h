#pragma once

#include "picture.h"

#include <QImage>
#include <QWidget>

namespace kartelo {

// A picture box: a 120 x 170 control that shows its picture unscaled with the picture's
// top-left pixel on its own. Where the picture does not reach, the control is see-through
// and the parent's background shows.
//
// Besides a picture, the box can show pixels copied from an image that is redrawn again and
// again (a card's preview): CopyPixels copies them into a buffer of the box's own, made once,
// so that copying allocates nothing and the image stays unshared for its next drawing.
//
// A box given a pop-up menu (the custom context menu policy) opens it also from the keyboard
// while it has the focus, below its middle: with the menu key and with Shift+F10.
class TImage : public QWidget
{
    Q_OBJECT

public:
    explicit TImage(QWidget *parent = nullptr);

    // The picture shown. A change made through this reference (a load, an assignment to
    // its bitmap) shows at the next repaint, in place of any copied pixels.
    TPicture &Picture();
    const TPicture &Picture() const { return picture_; }

    // Shows a copy of the image's top-left pixels (at most 120 x 170) in place of the
    // picture, which becomes empty. A null image leaves the box showing nothing.
    void CopyPixels(const QImage &image);
    // Empties the box: no picture and no copied pixels. The buffer is kept for reuse.
    void Clear();

    // The copied pixels as shown (a view of the buffer, sized as the copy), or a null image
    // while the box shows its picture.
    QImage Pixels() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void SetPixelsSize(const QSize &size);

    TPicture picture_;
    QImage buffer_;    // kCardWidth x kCardHeight RGB32, made by the first copy
    QSize pixelsSize_; // the part of the buffer shown; empty while the picture shows
};

} // namespace kartelo
