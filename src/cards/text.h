#pragma once

#include <QString>

#include <string>

namespace kartelo {

// A text of the card set: the exact bytes in code page 932 (Shift-JIS, "windows-31j").
// Lengths are byte counts. Bytes read from a file go back to the file unchanged unless
// the user edits the text.
using AnsiString = std::string;

// Shows the bytes as Unicode (for display only).
QString FromAnsi(const AnsiString &text);

// The user's text in code page 932; a character the code page lacks becomes "?".
AnsiString ToAnsi(const QString &text);

// A UTF-8 literal in code page 932, for the default names the model gives.
AnsiString AnsiFromUtf8(const char8_t *utf8);

// True when the bytes decode from code page 932 and encode back to exactly the same bytes.
bool RoundTripsThroughUnicode(const AnsiString &text);

} // namespace kartelo
