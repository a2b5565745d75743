#pragma once

#include <QIcon>

namespace kartelo {

// The program's icon, a card: the windows' icon, the same picture the desktop shows for the
// program (installed as the icon theme's "kartelo"), drawn at the usual sizes as the desktop's
// PNG files are and from the scalable picture at any other size.
QIcon ApplicationIcon();

} // namespace kartelo
