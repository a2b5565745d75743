#pragma once

#include "picture.h"

#include <QWidget>

namespace kartelo {

// A picture box: a 120 x 170 control that shows its picture unscaled with the picture's
// top-left pixel on its own. Where the picture does not reach, the control is see-through
// and the parent's background shows.
class TImage : public QWidget
{
    Q_OBJECT

public:
    explicit TImage(QWidget *parent = nullptr);

    // The picture shown. A change made through this reference (a load, an assignment to
    // its bitmap) shows at the next repaint.
    TPicture &Picture();
    const TPicture &Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TPicture picture_;
};

} // namespace kartelo
