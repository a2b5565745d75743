#pragma once

#include "picture.h"

#include <QDialog>

#include <memory>

namespace kartelo {

class TPictureScaledView;

// A modal window showing a picture as large as the screen allows; Esc closes it.
class TPicturePreviewWindow : public QDialog
{
    Q_OBJECT

public:
    TPicturePreviewWindow(std::shared_ptr<const TPicture> picture, QWidget *parent = nullptr);

    TPictureScaledView *View() const { return view_; }

private:
    TPictureScaledView *view_;
};

} // namespace kartelo
