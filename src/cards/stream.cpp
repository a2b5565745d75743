#include "stream.h"

#include "errors.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace kartelo {

namespace {
constexpr qint64 kBufferSize = 64 * 1024;
// Reads at least this long go straight into the caller's memory once the buffer is drained,
// so a picture's pixels are copied once, by the system.
constexpr qint64 kDirectRead = 4 * 1024;
// After a read straight into the caller's memory the buffer fills this much at first, and
// twice as much at each fill after it, up to its size: the few fields between two pictures
// come in one small fill, and the next picture's pixels mostly straight from the system
// rather than through the buffer.
constexpr qint64 kFirstFill = 1024;
} // namespace

void TStream::ReadBuffer(void *buffer, qint64 count)
{
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError();
}

void TStream::WriteBuffer(const void *buffer, qint64 count)
{
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError();
}

qint64 TMemoryStream::Read(void *buffer, qint64 count)
{
    const qint64 n = std::clamp<qint64>(bytes_.size() - position_, 0, std::max<qint64>(count, 0));
    if (n > 0)
        std::memcpy(buffer, bytes_.constData() + position_, size_t(n));
    position_ += n;
    return n;
}

qint64 TMemoryStream::Write(const void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 end = position_ + count;
    if (end > bytes_.size())
        bytes_.resize(qsizetype(end));
    std::memcpy(bytes_.data() + position_, buffer, size_t(count));
    position_ = end;
    return count;
}

TDeviceStream::TDeviceStream(QIODevice &device, qint64 size) : device_(device), size_(size) {}

TDeviceStream::~TDeviceStream() = default;

qint64 TDeviceStream::Size() const
{
    if (size_ >= 0)
        return size_;
    return writing_ ? position_ : device_.size();
}

qint64 TDeviceStream::Read(void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    char *out = static_cast<char *>(buffer);
    qint64 done = 0;
    while (done < count) {
        const qint64 held = bufferEnd_ - bufferStart_;
        if (held > 0) {
            const qint64 n = std::min(held, count - done);
            std::memcpy(out + done, buffer_.data() + bufferStart_, size_t(n));
            bufferStart_ += n;
            done += n;
            continue;
        }
        const qint64 want = count - done;
        if (want >= kDirectRead) {
            const qint64 n = device_.read(out + done, want);
            if (n <= 0)
                break;
            done += n;
            fill_ = kFirstFill;
            continue;
        }
        buffer_.resize(size_t(kBufferSize));
        const qint64 n = device_.read(buffer_.data(), fill_);
        fill_ = std::min(fill_ * 2, kBufferSize);
        bufferStart_ = 0;
        bufferEnd_ = std::max<qint64>(n, 0);
        if (n <= 0)
            break;
    }
    position_ += done;
    return done;
}

qint64 TDeviceStream::WriteToDevice(const char *data, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const qint64 n = device_.write(data + done, count - done);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

qint64 TDeviceStream::Write(const void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    writing_ = true;
    const char *in = static_cast<const char *>(buffer);
    if (bufferEnd_ + count > kBufferSize) {
        Flush();
        if (count >= kBufferSize) {
            const qint64 n = WriteToDevice(in, count);
            position_ += n;
            return n;
        }
    }
    buffer_.resize(size_t(kBufferSize));
    std::memcpy(buffer_.data() + bufferEnd_, in, size_t(count));
    bufferEnd_ += count;
    position_ += count;
    return count;
}

void TDeviceStream::Flush()
{
    if (!writing_ || bufferEnd_ == 0)
        return;
    const qint64 n = WriteToDevice(buffer_.data(), bufferEnd_);
    const bool whole = n == bufferEnd_;
    bufferEnd_ = 0;
    if (!whole)
        throw EWriteError();
}

} // namespace kartelo
