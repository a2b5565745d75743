#pragma once

#include <QString>

namespace kartelo {

// Shows a message box that has no owner window: the error icon, the caption, the text and
// one OK button. It is not modal: every window of the program keeps taking input while it is
// shown, and their events are handled in a nested event loop. Returns once the user has
// closed the box (or the program is quitting).
void ShowOwnerlessBox(const QString &caption, const QString &text);

} // namespace kartelo
