#pragma once

#include "text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kartelo {

// A card's name and message as a search compares them with every folding on (widths, case,
// katakana as hiragana; see FoldForFind), in UTF-8, made on first use and kept until the text
// changes, so that a search is a plain scan of bytes. A folded text that is its own bytes
// (plain lower-case ASCII, say) is not copied: the view shows the card's text itself.
class TFindText
{
public:
    struct Views
    {
        std::string_view Name;
        std::string_view Msg;
    };

    TFindText() = default;
    TFindText(const TFindText &) = delete;
    TFindText &operator=(const TFindText &) = delete;

    // The folded forms of the name and message, which must be the texts this was last asked
    // about unless Forget() was called since: made now when not kept.
    Views Get(const AnsiString &name, const AnsiString &msg);
    // Drops the kept forms; the next Get() folds the texts again. Every write of a text calls it.
    void Forget();
    // The bytes held beside the texts (the folded copies), for the memory figures.
    size_t HeldBytes() const { return Copied(nameSize_) + Copied(msgSize_); }

private:
    // A size of a folded form, or one of these in its place.
    static constexpr size_t kNotMade = SIZE_MAX;    // nothing kept
    static constexpr size_t kIsText = SIZE_MAX - 1; // the folded form is the text's own bytes
    static size_t Copied(size_t size) { return size >= kIsText ? 0 : size; }

    std::unique_ptr<char[]> bytes_; // the folded name, then the folded message, where copied
    size_t nameSize_ = kNotMade;
    size_t msgSize_ = kNotMade;
};

} // namespace kartelo
