#include "appicon.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

QIcon ApplicationIcon() { return QIcon(u":/icons/kartelo.svg"_s); }

} // namespace kartelo
