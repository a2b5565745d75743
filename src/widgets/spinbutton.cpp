/*
 * Draws two stacked buttons and follows a press from mouse down to its end. pressed_ is the half
 * being held and pointerInside_ tells whether the pointer is still on it. A press starts the timer
 * and calls Fire, which emits the signal; each timeout goes through Repeat back to Fire. Release,
 * disabling, hiding, or a box or menu opening elsewhere ends the press through Stop.
 */
#include "spinbutton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>

namespace kartelo {

TSpinButton::TSpinButton(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    repeat_.setTimerType(Qt::PreciseTimer);
    connect(&repeat_, &QTimer::timeout, this, &TSpinButton::Repeat);
}

QRect TSpinButton::UpRect() const { return QRect(0, 0, width(), height() / 2); }

// Takes the rest of the height, so an odd one leaves no gap: of 21 rows the upper half has 10 and
// this one 11.
QRect TSpinButton::DownRect() const
{
    const int top = height() / 2;
    return QRect(0, top, width(), height() - top);
}

TSpinButton::Half TSpinButton::HalfAt(const QPoint &pos) const
{
    if (UpRect().contains(pos))
        return Half::Up;
    if (DownRect().contains(pos))
        return Half::Down;
    return Half::None;
}

void TSpinButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Half halves[] = {Half::Up, Half::Down};
    for (Half half : halves) {
        QStyleOptionButton panel;
        panel.initFrom(this);
        panel.rect = half == Half::Up ? UpRect() : DownRect();
        if (pressed_ == half && pointerInside_)
            panel.state |= QStyle::State_Sunken;
        else
            panel.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &panel, &painter, this);

        // Copied from the panel so that the arrow is drawn with the same state and palette.
        QStyleOption arrow = panel;
        // Two pixels less than the shorter side, but at least 3: a half of 15x10 gets an arrow of
        // 8x8.
        const int side = qMax(3, qMin(panel.rect.width(), panel.rect.height()) - 2);
        arrow.rect = QRect(0, 0, side, side);
        arrow.rect.moveCenter(panel.rect.center());
        style()->drawPrimitive(half == Half::Up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow,
                               &painter, this);
    }
}

void TSpinButton::mousePressEvent(QMouseEvent *event)
{
    // A second button pressed during a press must not change which half is held.
    if (event->button() != Qt::LeftButton || pressed_ != Half::None) {
        event->ignore();
        return;
    }
    pressed_ = HalfAt(event->position().toPoint());
    if (pressed_ == Half::None)
        return;
    pointerInside_ = true;
    update();
    // Started before Fire, because a handler may disable the widget, and Stop must find the timer
    // running, or delete it, and nothing may be touched then.
    repeat_.start(InitialRepeatDelay);
    Fire();
}

void TSpinButton::mouseMoveEvent(QMouseEvent *event)
{
    if (pressed_ == Half::None)
        return;
    // Leaving the half does not end the press: the timer runs on, Repeat skips the click, and
    // clicks resume once the pointer is back.
    const bool inside = HalfAt(event->position().toPoint()) == pressed_;
    if (inside != pointerInside_) {
        pointerInside_ = inside;
        update();
    }
}

void TSpinButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Stop();
}

void TSpinButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        Stop();
    QWidget::changeEvent(event);
}

void TSpinButton::hideEvent(QHideEvent *event)
{
    Stop();
    QWidget::hideEvent(event);
}

void TSpinButton::Fire()
{
    // A handler may disable or delete this widget; nothing here may touch it afterwards.
    QPointer<TSpinButton> self(this);
    if (pressed_ == Half::Up)
        emit OnUpClick();
    else if (pressed_ == Half::Down)
        emit OnDownClick();
    if (self && !isEnabled())
        Stop();
}

void TSpinButton::Repeat()
{
    // A box or menu that opened meanwhile has taken the mouse: the release will never come here.
    QWidget *modal = QApplication::activeModalWidget();
    // A modal window that holds this very widget is no reason to stop.
    if ((modal && modal != window()) || QApplication::activePopupWidget()) {
        Stop();
        return;
    }
    // Shortens the first, longer delay. It comes before Fire, after which the widget may be gone.
    repeat_.setInterval(RepeatInterval);
    if (pointerInside_)
        Fire();
}

void TSpinButton::Stop()
{
    repeat_.stop();
    // With no press under way there is nothing to repaint, so a further call does no harm.
    if (pressed_ != Half::None) {
        pressed_ = Half::None;
        update();
    }
}

} // namespace kartelo
