#pragma once

#include <QIcon>

namespace kartelo {

// The program's icon, a card drawn as a scalable picture: the windows' icon, and the same
// picture the desktop shows for the program (installed as the icon theme's "kartelo").
QIcon ApplicationIcon();

} // namespace kartelo
