/*
 * Sounds the application's beep unless a handler is set; one pointer, swapped by SetBeepHandler,
 * serves the whole program.
 */
#include "beep.h"

#include <QApplication>

namespace kartelo {

namespace {
BeepHandler beepHandler = nullptr;
} // namespace

void Beep()
{
    if (beepHandler)
        beepHandler();
    else
        QApplication::beep();
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    BeepHandler previous = beepHandler;
    beepHandler = handler;
    return previous;
}

} // namespace kartelo
