#pragma once

// Field encodings of the card set file shared by the three record levels (set, kind, card):
// the readers and writers of tags, integers, bytes and texts, all in kartelo::cardio.

#include "stream.h"
#include "text.h"

#include <cstdint>

namespace kartelo::cardio {

// One tag byte.
void WriteTag(TStream &stream, uint8_t tag);
// Reads one tag; false at the end of the stream.
inline bool ReadTag(TStream &stream, uint8_t &tag) { return stream.Read(&tag, 1) == 1; }

// A text as a 32-bit byte count and its bytes.
void WriteString(TStream &stream, const AnsiString &text);
// Reads a count and that many bytes (no more than remain); a count of 0 or less gives empty
// text. A count cut short by the end of the stream leaves the text as it was.
void ReadString(TStream &stream, AnsiString &text);

void WriteInt(TStream &stream, int32_t value);
void WriteByte(TStream &stream, uint8_t value);
// Read a value; a value cut short by the end of the stream leaves the field as it was (and
// ReadInt returns false).
bool ReadInt(TStream &stream, int32_t &value);
void ReadByte(TStream &stream, uint8_t &value);

} // namespace kartelo::cardio
