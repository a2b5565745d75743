/*
 * Keeps the folded search forms of a card's two texts, copying just those that differ from their
 * source. Get folds both texts on first use, records for each either a size or the mark that the
 * source serves, and builds its views from that. The views point into the caller's strings or the
 * shared buffer, so they must not outlive either or a call to Forget.
 */
#include "findtext.h"

#include "cardquery.h"

#include <cstring>

namespace kartelo {

namespace {
QByteArray Folded(const AnsiString &text) { return FoldForFind(FromAnsi(text), false, true).toUtf8(); }

bool Same(const QByteArray &folded, const AnsiString &text)
{
    return size_t(folded.size()) == text.size() && std::memcmp(folded.constData(), text.data(), text.size()) == 0;
}
} // namespace

TFindText::Views TFindText::Get(const AnsiString &name, const AnsiString &msg)
{
    if (nameSize_ == kNotMade || msgSize_ == kNotMade) {
        const QByteArray foldedName = Folded(name), foldedMsg = Folded(msg);
        const bool nameSame = Same(foldedName, name), msgSame = Same(foldedMsg, msg);
        const size_t nameBytes = nameSame ? 0 : size_t(foldedName.size());
        const size_t msgBytes = msgSame ? 0 : size_t(foldedMsg.size());
        bytes_.reset();
        if (nameBytes + msgBytes > 0) {
            bytes_ = std::make_unique_for_overwrite<char[]>(nameBytes + msgBytes);
            std::memcpy(bytes_.get(), foldedName.constData(), nameBytes);
            std::memcpy(bytes_.get() + nameBytes, foldedMsg.constData(), msgBytes);
        }
        // The sizes are set last, so if the allocation throws they still say that nothing is kept.
        nameSize_ = nameSame ? kIsText : nameBytes;
        msgSize_ = msgSame ? kIsText : msgBytes;
    }
    const size_t nameBytes = Copied(nameSize_);
    // The message begins after the copied name bytes, at offset 0 when the name was not copied.
    return {nameSize_ == kIsText ? std::string_view(name) : std::string_view(bytes_.get(), nameBytes),
            msgSize_ == kIsText ? std::string_view(msg) : std::string_view(bytes_.get() + nameBytes, msgSize_)};
}

void TFindText::Forget()
{
    bytes_.reset();
    nameSize_ = msgSize_ = kNotMade;
}

} // namespace kartelo
