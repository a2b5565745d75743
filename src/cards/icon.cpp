#include "icon.h"

#include "errors.h"

#include <QBuffer>
#include <QImageReader>

namespace kartelo {

namespace {

constexpr qsizetype kHeaderSize = 6;
constexpr qsizetype kEntrySize = 16;
// Memory Qt's reader may take to decode an icon image, in megabytes.
constexpr int kDecodeLimitMb = 64;

unsigned U16(QByteArrayView b, qsizetype at) { return unsigned(uchar(b[at])) | (unsigned(uchar(b[at + 1])) << 8); }

// The icon's bytes as Qt's reader reads them. It seeks wherever a damaged directory points;
// a seek outside the bytes fails here without the warning QBuffer prints for each.
class IconBuffer : public QBuffer
{
public:
    bool seek(qint64 pos) override { return pos >= 0 && pos <= size() && QBuffer::seek(pos); }
};

} // namespace

void TIcon::CheckFileStart(QByteArrayView head, qint64 size)
{
    if (size < kHeaderSize || head.size() < kHeaderSize)
        throw EReadError();
    const unsigned type = U16(head, 2), count = U16(head, 4);
    if (U16(head, 0) != 0 || (type != 0 && type != 1) || count == 0)
        throw EInvalidGraphic::Icon();
    // The directory of images the header announces is part of it.
    if (kHeaderSize + qint64(count) * kEntrySize > size)
        throw EReadError();
}

TIcon TIcon::FromFileBytes(const QByteArray &bytes)
{
    CheckFileStart(bytes, bytes.size());
    TIcon icon;
    icon.bytes_ = bytes;
    {
        // A size byte of 0 stands for 256.
        icon.width_ = uchar(bytes[kHeaderSize]) ? uchar(bytes[kHeaderSize]) : 256;
        icon.height_ = uchar(bytes[kHeaderSize + 1]) ? uchar(bytes[kHeaderSize + 1]) : 256;
    }
    return icon;
}

const QImage &TIcon::Image() const
{
    if (!*decoded_) {
        *decoded_ = true;
        IconBuffer buffer;
        buffer.setData(bytes_);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "ico");
        reader.setAllocationLimit(kDecodeLimitMb);
        QImage image;
        if (reader.read(&image))
            *image_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return *image_;
}

} // namespace kartelo
