/*
 * Runs by calling close() on the window, whose closeEvent may still refuse.
 */
#include "fileexit.h"

#include <QWidget>

namespace kartelo {

TFileExit::TFileExit(TActionList *list, const QString &name, const QString &caption, QWidget *window)
    : TAction(list, name, caption), window_(window)
{
}

void TFileExit::Run() { window_->close(); }

} // namespace kartelo
