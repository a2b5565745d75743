#pragma once

#include <QTimer>
#include <QWidget>

namespace kartelo {

// The pair of small up and down buttons of a spin edit, stacked in one narrow widget.
//
// Pressing a half raises its click event at once; while the half stays pressed (and the
// pointer stays on it) the event repeats, first after InitialRepeatDelay, then every
// RepeatInterval. The buttons never take the keyboard focus.
class TSpinButton : public QWidget
{
    Q_OBJECT

public:
    static constexpr int InitialRepeatDelay = 400; // ms
    static constexpr int RepeatInterval = 100;     // ms

    explicit TSpinButton(QWidget *parent = nullptr);

    // The two halves, in this widget's coordinates.
    QRect UpRect() const;
    QRect DownRect() const;

signals:
    void OnUpClick();
    void OnDownClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum class Half { None, Up, Down };

    Half HalfAt(const QPoint &pos) const;
    void Fire();
    void Repeat();
    void Stop();

    Half pressed_ = Half::None;
    bool pointerInside_ = false;
    QTimer repeat_;
};

} // namespace kartelo
