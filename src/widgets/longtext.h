#pragma once

#include "text.h"

#include <QString>

#include <cstddef>

namespace kartelo {

// A kind's or card's name and a card's message may be as long as the card set file allows (up
// to 2 GB), and the set keeps them whole. Qt's text layout cannot take hundreds of megabytes
// (it overflows) and lays out tens of megabytes for minutes, so a control shows at most the
// head of such a text, cut on a whole character and marked as cut:
// - a list row at most kRowShownBytes of a name, after the mark LongRowMark();
// - the memo at most kMemoShownBytes of a message, after a line that says how long the
//   message is (LongMemoNote); the memo is then read-only.
// Both are far beyond what a row or the memo shows without scrolling. The memo's limit keeps
// the layout of a message without line breaks (one paragraph, wrapped anywhere) to a few
// milliseconds; 64 KB of it took a second.
constexpr size_t kRowShownBytes = 1024;
constexpr size_t kMemoShownBytes = 8 * 1024;

// The head of the text that a limit lets through, shown as Unicode; the whole text when it is
// no longer than the limit.
QString ShownHead(std::string_view text, size_t limit);

// Put before the head of a cut name in a row.
QString LongRowMark();
// A name as a row shows it: whole, or its head after the mark.
QString ShownName(std::string_view name);
// The line before the head of a cut message, naming the message's length in bytes.
QString LongMemoNote(size_t bytes);

} // namespace kartelo
