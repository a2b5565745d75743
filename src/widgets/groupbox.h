#pragma once

#include <QGroupBox>

namespace kartelo {

// A group box drawn as the editor's layout expects whatever the widget style: an etched
// frame whose top runs through the middle of the title line, the title at 8 pixels from the
// left on the box's own background, and nothing filled inside, so the parent's background
// shows through (also behind a picture box that its picture does not cover). Children are
// placed by the caller; the box adds no margins or layout of its own.
class TGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit TGroupBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kartelo
