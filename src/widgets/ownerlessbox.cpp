/*
 * Opens the box with show(), as exec() would make it modal, and waits in a local loop that its
 * finished signal ends.
 */
#include "ownerlessbox.h"

#include <QEventLoop>
#include <QMessageBox>

namespace kartelo {

void ShowOwnerlessBox(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
}

} // namespace kartelo
