#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

namespace kartelo {

// A byte stream as the card set file and the picture readers use it. Read returns the
// number of bytes it got (fewer at the end); Write returns the number it took.
class TStream
{
public:
    virtual ~TStream() = default;
    virtual qint64 Read(void *buffer, qint64 count) = 0;
    virtual qint64 Write(const void *buffer, qint64 count) = 0;
    virtual qint64 Position() const = 0;
    virtual qint64 Size() const = 0;

    qint64 Remaining() const { return Size() - Position(); }

    // Reads exactly count bytes or throws EReadError (the stream then stands at its end).
    void ReadBuffer(void *buffer, qint64 count);
    // Writes exactly count bytes or throws EWriteError.
    void WriteBuffer(const void *buffer, qint64 count);
};

// A stream over bytes held in memory. Reading a view never copies the source bytes.
class TMemoryStream : public TStream
{
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray bytes) : bytes_(std::move(bytes)) {}

    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    qint64 Position() const override { return position_; }
    qint64 Size() const override { return bytes_.size(); }
    void SetPosition(qint64 position) { position_ = position; }

    const QByteArray &Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    qint64 position_ = 0;
};

// A buffered stream over an open device (a file, a save file). Reads of a few kilobytes or
// more (once the buffer is drained) and writes of a buffer's size or more go straight to the
// device; after such a read the buffer fills a little at first, so that what follows a
// picture's pixels is read without copying the next picture's through the buffer. Flush() must be called after the last
// write; it throws EWriteError when the device took fewer bytes than given.
class TDeviceStream : public TStream
{
public:
    explicit TDeviceStream(QIODevice &device, qint64 size = -1);
    ~TDeviceStream() override;

    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    qint64 Position() const override { return position_; }
    qint64 Size() const override;
    void Flush();

private:
    qint64 WriteToDevice(const char *data, qint64 count);

    QIODevice &device_;
    qint64 size_;
    qint64 position_ = 0;
    std::vector<char> buffer_;
    qint64 bufferStart_ = 0;  // index of the next unread byte in buffer_ (reading)
    qint64 bufferEnd_ = 0;    // bytes held in buffer_ (reading and writing)
    qint64 fill_ = 64 * 1024; // bytes the next fill of the buffer asks for (reading)
    bool writing_ = false;
};

} // namespace kartelo
