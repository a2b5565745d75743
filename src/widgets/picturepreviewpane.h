#pragma once

#include "picture.h"

#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace kartelo {

class TPictureScaledView;

// The open picture dialog's preview pane: the selected file's picture scaled to fit, a
// label with its size, and a button that opens it in a preview window. It reads files only
// to show them and never changes anything else.
class TPicturePreviewPane : public QWidget
{
    Q_OBJECT

public:
    explicit TPicturePreviewPane(QWidget *parent = nullptr);

    // Shows the picture of the file, or "(なし)" when it cannot be read or holds nothing.
    void ShowFile(const QString &path);

    QLabel *PictureLabel() const { return label_; }
    QToolButton *PreviewButton() const { return button_; }
    TPictureScaledView *View() const { return view_; }

private:
    void ShowPreviewWindow();

    QLabel *label_;
    QToolButton *button_;
    TPictureScaledView *view_;
    std::shared_ptr<const TPicture> picture_;
    quint64 generation_ = 0; // counts the files shown, so that only the last chosen shows
};

} // namespace kartelo
