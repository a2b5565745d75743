#include "rasterimage.h"

#include "bmpformat.h"
#include "errors.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#if KARTELO_HAVE_LIBWEBP
#include <webp/decode.h>
#endif

namespace kartelo {

namespace {

// Memory Qt's readers may take to decode one picture, in megabytes: the largest bitmap a picture can
// become (kMaxPixelBytes of 24-bit rows, 342 MB as the 32-bit pixels the readers decode to), with
// room for a picture of a hundred million pixels that Qt decodes whole before it is fitted to the
// card (a PNG of few colours). A picture to be fitted is decoded at the card's size where its format
// allows it, so a photo of any size fits; what would still pass this is refused.
constexpr int kDecodeLimitMb = 512;
static_assert(bmp::kMaxPixelBytes * 4 / 3 <= qint64(kDecodeLimitMb) << 20);

// The size to decode a picture of `size` at for fitting inside `bound`: scaled down with its
// proportions kept, never enlarged.
QSize FitSize(const QSize &size, const QSize &bound)
{
    if (size.width() <= bound.width() && size.height() <= bound.height())
        return size;
    return size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Whether JPEG bytes reach an end-of-image marker, walking their segments and scan data. Qt's reader takes a
// file cut short, a photo half copied, as read and fills what is missing with grey.
bool JpegComplete(QByteArrayView b)
{
    const qsizetype n = b.size();
    qsizetype i = 2; // past the start-of-image marker, which the reader has checked
    while (i + 1 < n) {
        const uchar marker = uchar(b[i + 1]);
        if (uchar(b[i]) != 0xFF || marker == 0xFF) {
            ++i; // scan data, a fill byte, or stray bytes the reader skips
        } else if (marker == 0xD9) {
            return true;
        } else if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2; // a stuffed 0xFF of scan data, or a marker without a length
        } else {
            if (i + 3 >= n)
                return false;
            i += 2 + ((qsizetype(uchar(b[i + 2])) << 8) | uchar(b[i + 3]));
        }
    }
    return false;
}

// The largest picture Qt's GIF reader may make of these bytes, found by walking the GIF's blocks
// without decoding them: its logical screen, widened to hold every frame. Qt makes that picture
// while it only measures the file, so a few bytes of header claiming a frame of 65,535 rows
// would take a gigabyte before any check of ours; invalid when the bytes are no GIF.
QSize GifCanvas(QByteArrayView b)
{
    const qsizetype n = b.size();
    if (n < 13 || !b.startsWith("GIF8"))
        return QSize();
    const auto u16 = [&](qsizetype i) { return int(uchar(b[i])) | int(uchar(b[i + 1])) << 8; };
    int width = u16(6);
    int height = u16(8);
    const auto colourTable = [&](uchar flags) { return (flags & 0x80) ? qsizetype(3) * (2 << (flags & 7)) : 0; };
    qsizetype i = 13 + colourTable(uchar(b[10]));
    // Data sub-blocks: a length byte, that many bytes, up to a length of 0.
    const auto skipBlocks = [&] {
        while (i < n && b[i] != 0)
            i += 1 + uchar(b[i]);
        ++i;
    };
    while (i < n) {
        const uchar introducer = uchar(b[i]);
        if (introducer == 0x21) { // an extension: its label, then its sub-blocks
            i += 2;
            skipBlocks();
        } else if (introducer == 0x2C && i + 10 <= n) { // a frame
            width = qMax(width, u16(i + 1) + u16(i + 5));
            height = qMax(height, u16(i + 3) + u16(i + 7));
            i += 10 + colourTable(uchar(b[i + 9])) + 1; // past the code size of its pixels
            skipBlocks();
        } else {
            break; // the trailer, or bytes the reader stops at too
        }
    }
    return QSize(width, height);
}

// Reads the bytes with the reader of that format alone: the name decides the format, and
// bytes of another format are refused rather than read as what they are.
class Reader
{
public:
    Reader(const QByteArray &bytes, const QByteArray &format)
        : complete_(format != "jpeg" || JpegComplete(bytes)), gif_(format == "gif")
    {
        if (gif_) {
            canvas_ = GifCanvas(bytes);
            if (canvas_.isEmpty() || qint64(canvas_.width()) * canvas_.height() * 4 > qint64(kDecodeLimitMb) << 20)
                complete_ = false; // never handed to Qt's reader
        }
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setFormat(format);
        reader_.setAutoDetectImageFormat(false);
        reader_.setDecideFormatFromContent(false);
        reader_.setAllocationLimit(kDecodeLimitMb);
        // A photo turned on a phone or camera stands as its orientation tag says.
        reader_.setAutoTransform(true);
    }

    // A GIF's is the largest picture its reader would make, read or not.
    QSize Size()
    {
        if (gif_)
            return canvas_;
        return reader_.canRead() ? reader_.size() : QSize();
    }

    // Has the reader decode the picture no larger than fits inside `bound` where its format can
    // decode smaller directly (JPEG, PNG), and says whether it will. A photo that its tag turns a
    // quarter is decoded to fit the bound turned the same way.
    bool ScaleToFit(QSize bound)
    {
        if (gif_ || !reader_.supportsOption(QImageIOHandler::ScaledSize))
            return false;
        const QSize size = Size();
        if (size.isEmpty())
            return false;
        if (reader_.transformation() & QImageIOHandler::TransformationRotate90)
            bound.transpose();
        const QSize target = FitSize(size, bound);
        if (target == size)
            return false;
        reader_.setScaledSize(target);
        return true;
    }

    // The size the picture shows at: its header's, turned as its tag says.
    QSize ShownSize()
    {
        const QSize size = Size();
        return reader_.transformation() & QImageIOHandler::TransformationRotate90 ? size.transposed() : size;
    }

    // The first frame; throws EInvalidGraphic (bitmap) when it cannot be read whole.
    QImage Read()
    {
        QImage image = TryRead();
        if (image.isNull())
            throw EInvalidGraphic::Bitmap();
        return image;
    }

    // The first frame, or a null image when it cannot be read whole.
    QImage TryRead()
    {
        QImage image;
        if (!complete_ || !reader_.canRead() || !reader_.read(&image))
            return QImage();
        return image;
    }

private:
    bool complete_;
    bool gif_;
    QSize canvas_;
    QBuffer buffer_;
    QImageReader reader_;
};

} // namespace

QImage OverWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Premultiplied: the colour already carries its alpha; white fills what it leaves.
            const int white = 255 - qAlpha(in[x]);
            line[x] = qRgb(qRed(in[x]) + white, qGreen(in[x]) + white, qBlue(in[x]) + white);
        }
    }
    return out;
}

QImage FitOnWhite(const QImage &image, const QSize &bound)
{
    QImage out(bound, QImage::Format_RGB32);
    out.fill(Qt::white);
    if (image.isNull())
        return out;
    QSize target = image.size();
    QImage fitted = image;
    if (target.width() > bound.width() || target.height() > bound.height()) {
        target = target.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        // Scaled with its alpha premultiplied, so that transparent pixels lend no colour.
        const QImage::Format format =
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        fitted = image.convertToFormat(format).scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    fitted = OverWhite(fitted);
    QPainter painter(&out);
    painter.drawImage(QPoint((bound.width() - target.width()) / 2, (bound.height() - target.height()) / 2), fitted);
    return out;
}

TRasterImage TRasterImage::FromFileBytes(const QByteArray &bytes, const QByteArray &format)
{
    Reader reader(bytes, format);
    if (!BitmapMakeable(reader.Size()))
        throw EInvalidGraphic::Bitmap();
    TRasterImage picture;
    picture.image_ = OverWhite(reader.Read());
    picture.size_ = picture.image_.size();
    return picture;
}

namespace {

#if KARTELO_HAVE_LIBWEBP
// A still WebP picture decoded by libwebp straight at the size that fits `bound`: its scaler works
// a few rows at a time, so no pixels of the full size are ever held. A null image where libwebp
// does not decode the bytes alone (an animation, which Qt's reader composes), and an exception for
// bytes that are no WebP picture.
QImage DecodeWebpToFit(const QByteArray &bytes, const QSize &bound, QSize &full)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return QImage();
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const size_t size = size_t(bytes.size());
    if (WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK)
        throw EInvalidGraphic::Bitmap();
    if (config.input.has_animation)
        return QImage();
    full = QSize(config.input.width, config.input.height);
    const QSize target = FitSize(full, bound);
    if (target.isEmpty())
        throw EInvalidGraphic::Bitmap();
    if (target != full) {
        config.options.use_scaling = 1;
        config.options.scaled_width = target.width();
        config.options.scaled_height = target.height();
    }
    // Bytes in the order B, G, R, A: QImage's ARGB32 on a little-endian machine, premultiplied
    // so that the scaler's averages of transparent pixels lend no colour.
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw EInvalidGraphic::Bitmap();
    config.output.colorspace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_bgrA : MODE_Argb;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    const VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        throw EInvalidGraphic::Bitmap();
    return image;
}
#endif

// The picture decoded no larger than fits inside `bound` where its format allows it (else whole),
// and in `full` its size as shown.
QImage DecodeToFit(const QByteArray &bytes, const QByteArray &format, const QSize &bound, QSize &full)
{
#if KARTELO_HAVE_LIBWEBP
    if (format == "webp") {
        if (QImage image = DecodeWebpToFit(bytes, bound, full); !image.isNull())
            return image;
    }
#endif
    // Qt's PNG reader scales some pictures (few colours, grey) only after decoding them at 32 bits
    // a pixel, which the limit may refuse where their own depth would pass: those are read whole.
    QImage image;
    if (Reader scaled(bytes, format); scaled.ScaleToFit(bound)) {
        full = scaled.ShownSize();
        image = scaled.TryRead();
    }
    if (image.isNull()) {
        image = Reader(bytes, format).Read();
        full = image.size();
    }
    return image;
}

} // namespace

TRasterImage TRasterImage::FromFileBytesToFit(const QByteArray &bytes, const QByteArray &format, const QSize &bound)
{
    TRasterImage picture;
    picture.image_ = FitOnWhite(DecodeToFit(bytes, format, bound, picture.size_), bound);
    picture.size_ = picture.image_.size();
    return picture;
}

TRasterImage TRasterImage::FromFileBytesToShow(const QByteArray &bytes, const QByteArray &format, const QSize &bound)
{
    TRasterImage picture;
    picture.image_ = OverWhite(DecodeToFit(bytes, format, bound, picture.size_));
    return picture;
}

// A bitmap of 24 bits a pixel can be made of a picture of that size within the limits the card
// set file's reader holds every picture to, so that a set saved with it opens again.
bool TRasterImage::BitmapMakeable(const QSize &size)
{
    if (size.isEmpty() || size.width() > bmp::kMaxWidth)
        return false;
    const qint64 rowSize = ((qint64(size.width()) * 24 + 31) / 32) * 4;
    return rowSize * size.height() <= bmp::kMaxPixelBytes;
}

QSize TRasterImage::HeaderSize(const QByteArray &bytes, const QByteArray &format)
{
    return Reader(bytes, format).Size();
}

} // namespace kartelo
