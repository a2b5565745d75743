/*
 * Registers fallback families in Qt's font substitution table, which is shared by the whole
 * program.
 */
#include "fontsubstitutes.h"

#include <QFont>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

QString PGothicFamily() { return u"ＭＳ Ｐゴシック"_s; }

QString GothicFamily() { return u"ＭＳ ゴシック"_s; }

void InstallFontSubstitutes()
{
    // A list already present for the proportional name skips both insertions.
    if (!QFont::substitutes(PGothicFamily()).isEmpty())
        return;
    QFont::insertSubstitutions(PGothicFamily(), {u"IPAPGothic"_s, u"IPAGothic"_s});
    QFont::insertSubstitutions(GothicFamily(), {u"IPAGothic"_s, u"monospace"_s});
}

} // namespace kartelo
