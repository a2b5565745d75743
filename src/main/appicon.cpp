#include "appicon.h"

namespace kartelo {

QIcon ApplicationIcon() { return QIcon(QStringLiteral(u":/icons/kartelo.svg")); }

} // namespace kartelo
