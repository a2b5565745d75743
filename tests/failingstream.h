#pragma once

// A stream that stops taking bytes after a given number, as a device that fills up or breaks
// part way through a write does.

#include "stream.h"

#include <algorithm>

namespace testutil {

// Passes writes on to `target` until `limit` bytes have gone through; a write that reaches
// the limit takes only the bytes below it, and every later write takes none, so that
// TStream::WriteBuffer throws EWriteError there. Reads pass through unchanged.
class TFailingStream : public kartelo::TStream
{
public:
    TFailingStream(kartelo::TStream &target, qint64 limit) : target_(target), limit_(limit) {}

    qint64 Read(void *buffer, qint64 count) override { return target_.Read(buffer, count); }
    qint64 Write(const void *buffer, qint64 count) override
    {
        const qint64 taken = std::min(count, std::max<qint64>(limit_ - written_, 0));
        if (taken > 0)
            target_.WriteBuffer(buffer, taken);
        written_ += taken;
        return taken;
    }
    qint64 Position() const override { return target_.Position(); }
    qint64 Size() const override { return target_.Size(); }

    // The bytes that went through.
    qint64 Written() const { return written_; }

private:
    kartelo::TStream &target_;
    qint64 limit_;
    qint64 written_ = 0;
};

} // namespace testutil
