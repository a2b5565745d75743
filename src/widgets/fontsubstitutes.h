#pragma once

#include <QString>

namespace kartelo {

// The Japanese Windows font names the editor's layout uses.
QString PGothicFamily(); // "ＭＳ Ｐゴシック", proportional
QString GothicFamily();  // "ＭＳ ゴシック", fixed pitch

// Maps the two names onto the IPA fonts of the same metric family (IPAPGothic, IPAGothic),
// with a generic fixed-pitch font as the last resort for the fixed-pitch one. Call once at
// program start, before the first widget is created; calling it again changes nothing.
void InstallFontSubstitutes();

} // namespace kartelo
