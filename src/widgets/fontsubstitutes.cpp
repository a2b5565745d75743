#include "fontsubstitutes.h"

#include <QFont>
#include <QStringList>

namespace kartelo {

QString PGothicFamily() { return QStringLiteral(u"ＭＳ Ｐゴシック"); }

QString GothicFamily() { return QStringLiteral(u"ＭＳ ゴシック"); }

void InstallFontSubstitutes()
{
    if (!QFont::substitutes(PGothicFamily()).isEmpty())
        return;
    QFont::insertSubstitutions(PGothicFamily(), {QStringLiteral(u"IPAPGothic"), QStringLiteral(u"IPAGothic")});
    QFont::insertSubstitutions(GothicFamily(), {QStringLiteral(u"IPAGothic"), QStringLiteral(u"monospace")});
}

} // namespace kartelo
