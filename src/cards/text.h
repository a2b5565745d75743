#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kartelo {

// A text of the card set: the exact bytes in code page 932 (Shift-JIS, "windows-31j").
// Lengths are byte counts. Bytes read from a file go back to the file unchanged unless
// the user edits the text.
using AnsiString = std::string;

// Shows the bytes as Unicode (for display only).
QString FromAnsi(const AnsiString &text);

// The user's text in code page 932; a character the code page lacks becomes "?".
AnsiString ToAnsi(const QString &text);

// True when the bytes show as exactly the text (FromAnsi(bytes) == text), told without
// making the shown text.
bool ShowsAs(const AnsiString &bytes, QStringView text);

// A UTF-8 literal in code page 932, for the default names the model gives.
AnsiString AnsiFromUtf8(const char8_t *utf8);

// The size of the longest head of the text, at most maxBytes long, that ends on a whole
// character: a lead byte of a double-byte character (0x81 to 0x9F, 0xE0 to 0xFC) is never cut
// from its second byte. The whole size when the text is no longer than maxBytes.
size_t AnsiHeadSize(std::string_view text, size_t maxBytes);

// True when the bytes decode from code page 932 and encode back to exactly the same bytes.
bool RoundTripsThroughUnicode(const AnsiString &text);

// True when the text survives being edited as characters: its bytes decode and encode back
// unchanged, also through the conversion typed text takes (ToAnsi), so that a text shown and
// typed back as characters (JSON, a sheet, the editor's fields) gives the same bytes.
bool SurvivesEditing(const AnsiString &text);

} // namespace kartelo
