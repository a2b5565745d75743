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

unsigned U16(const QByteArray &b, qsizetype at) { return unsigned(uchar(b[at])) | (unsigned(uchar(b[at + 1])) << 8); }

// The icon's bytes as Qt's reader reads them. It seeks wherever a damaged directory points;
// a seek outside the bytes fails here without the warning QBuffer prints for each.
class IconBuffer : public QBuffer
{
public:
    bool seek(qint64 pos) override { return pos >= 0 && pos <= size() && QBuffer::seek(pos); }
};

} // namespace

TIcon TIcon::FromFileBytes(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize)
        throw EReadError();
    const unsigned type = U16(bytes, 2);
    if (type != 0 && type != 1)
        throw EInvalidGraphic::Icon();
    TIcon icon;
    icon.bytes_ = bytes;
    const unsigned count = U16(bytes, 4);
    if (count > 0 && bytes.size() >= kHeaderSize + kEntrySize) {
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
