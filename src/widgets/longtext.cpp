/*
 * Cuts long text by bytes before converting it to Unicode, so the conversion's cost is bounded by
 * the limit, not the text's length.
 */
#include "longtext.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

QString ShownHead(std::string_view text, size_t limit)
{
    const size_t size = AnsiHeadSize(text, limit);
    return FromAnsi(AnsiString(text.substr(0, size)));
}

QString LongRowMark() { return u"［長すぎ］"_s; }

QString ShownName(std::string_view name)
{
    const QString head = ShownHead(name, kRowShownBytes);
    // A name of exactly 1024 bytes stays unmarked; at 1025 the mark is added on top of the limit.
    return name.size() > kRowShownBytes ? LongRowMark() + head : head;
}

QString LongMemoNote(size_t bytes)
{
    // %1 is the limit itself; the head shown may be slightly shorter, ending on a whole character.
    return u"（長すぎるんで先頭の %1 バイトだけ表示。全部で %2 バイト、ここでは書き換えられへん）"_s.arg(
        QString::number(kMemoShownBytes), QString::number(bytes));
}

} // namespace kartelo
