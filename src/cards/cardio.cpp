/*
 * Encodes the basic values of the card records. Integers are stored lowest byte first through
 * shifts, whatever the machine's byte order, and texts build on them for their byte count.
 */
#include "cardio.h"

#include <algorithm>

namespace kartelo::cardio {

void WriteInt(TStream &stream, int32_t value)
{
    const auto v = uint32_t(value);
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    stream.WriteBuffer(bytes, 4);
}

void WriteByte(TStream &stream, uint8_t value) { stream.WriteBuffer(&value, 1); }

bool ReadInt(TStream &stream, int32_t &value)
{
    unsigned char b[4];
    if (stream.Read(b, 4) != 4)
        return false;
    // Widened to unsigned before shifting, because a top byte of 0x80 or more would overflow a
    // signed int.
    value = int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
    return true;
}

void ReadByte(TStream &stream, uint8_t &value)
{
    uint8_t b;
    if (stream.Read(&b, 1) == 1)
        value = b;
}

void WriteTag(TStream &stream, uint8_t tag) { WriteByte(stream, tag); }

void WriteString(TStream &stream, const AnsiString &text)
{
    WriteInt(stream, int32_t(text.size()));
    stream.WriteBuffer(text.data(), qint64(text.size()));
}

void ReadString(TStream &stream, AnsiString &text)
{
    int32_t count = 0;
    if (!ReadInt(stream, count))
        return;
    if (count <= 0) {
        text.clear();
        return;
    }
    // Limits the allocation to what the stream still holds: a count of 1000 with 10 bytes left
    // allocates 10.
    const qint64 n = std::min<qint64>(count, std::max<qint64>(stream.Remaining(), 0));
    AnsiString read(size_t(n), '\0');
    read.resize(size_t(stream.Read(read.data(), n)));
    text = std::move(read);
}

} // namespace kartelo::cardio
