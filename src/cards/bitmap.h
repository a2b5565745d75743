#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <memory>

namespace kartelo {

class TStream;

// Size of a card face: the preview, and the part of any picture a picture box shows.
inline constexpr int kCardWidth = 120;
inline constexpr int kCardHeight = 170;

// How a picture is written back into a card set file.
enum class BmpForm : uint8_t {
    Uncompressed, // 40-byte information header, optional bit-field masks, colour table, rows
    Core,         // 12-byte core header and 3-byte colour entries
    Compressed,   // run-length encoded: the bytes of the picture file it came from, unchanged
};

// The immutable contents of a non-empty picture: everything needed to write it back byte
// for byte, plus a lazily decoded copy of its top-left corner for drawing.
struct TBmpImage
{
    BmpForm Form = BmpForm::Uncompressed;
    int32_t Width = 0;
    int32_t Height = 0; // as stored: negative for rows stored top-down
    uint16_t BitsPerPixel = 0;
    uint32_t Compression = 0;      // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    uint32_t Masks[3] = {0, 0, 0}; // red, green, blue when compression is 3; 0 = the defaults
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ClrImportant = 0;
    QList<QRgb> Palette; // the colour table as held, in file order

    // Uncompressed and core forms: the pixel rows as held, at most RowSize() * AbsHeight()
    // bytes (fewer when the source was cut short; missing pixels draw black).
    QByteArray Pixels;
    // Compressed form: the picture file's bytes, and where its run-length data begins.
    QByteArray Original;
    qsizetype RleOffset = 0;

    int AbsHeight() const { return Height < 0 ? -Height : Height; }
    bool TopDown() const { return Height < 0; }
    qint64 RowSize() const { return ((qint64(Width) * BitsPerPixel + 31) / 32) * 4; }
    qint64 FullPixelSize() const { return RowSize() * AbsHeight(); }
    QByteArrayView RleData() const { return QByteArrayView(Original).sliced(RleOffset); }
    // The three masks actually used for bit-field pixels (defaults when held as 0).
    void EffectiveMasks(uint32_t out[3]) const;

    mutable QImage TopLeft; // decoded top-left kCardWidth x kCardHeight, made on first use
};

// A raster picture of any size and colour depth, or empty. Copies share the immutable
// contents, so a picture's pixels are held once however often it is assigned.
class TBitmap
{
public:
    TBitmap() = default;
    explicit TBitmap(std::shared_ptr<const TBmpImage> data) : data_(std::move(data)) {}

    bool Empty() const { return !data_; }
    int Width() const { return data_ ? data_->Width : 0; }
    int Height() const { return data_ ? data_->AbsHeight() : 0; }
    int BitsPerPixel() const { return data_ ? data_->BitsPerPixel : 0; }
    const TBmpImage *Data() const { return data_.get(); }

    // Takes the source's contents by value; nothing (nullptr) makes this bitmap empty.
    void Assign(const TBitmap *source) { data_ = source ? source->data_ : nullptr; }
    void Clear() { data_.reset(); }

    // Reads one picture embedded in a card set file at the stream's position and stops
    // where it ends. At the end of the stream the bitmap becomes empty. Throws
    // EInvalidGraphic or EReadError; the bitmap is unchanged then.
    void ReadFromStream(TStream &stream);
    // Writes the picture in its form. Must not be empty. Throws EWriteError.
    void WriteToStream(TStream &stream) const;
    // The bytes WriteToStream writes.
    QByteArray ToBytes() const;
    // How many bytes WriteToStream writes, counted without making them; 0 when empty.
    qint64 StoredSize() const;

    // Reads a whole BMP file. Zero bytes give an empty bitmap. Throws EInvalidGraphic or
    // EReadError.
    static TBitmap FromFileBytes(QByteArrayView bytes);
    // Throws what FromFileBytes throws for a file of `size` bytes that begins with `head`, as
    // far as its header decides it, so that a file that is no picture is refused before it is
    // read whole.
    static void CheckFileStart(QByteArrayView head, qint64 size);
    // An uncompressed 24-bit picture of the image's pixels (bottom-up rows).
    static TBitmap FromImage(const QImage &image);

    // Decodes the part of the picture inside the rectangle (RGB32, clipped to the picture).
    QImage DecodeRegion(const QRect &rect) const;
    // The whole picture decoded; meant for small pictures and tests.
    QImage ToImage() const { return DecodeRegion(QRect(0, 0, Width(), Height())); }
    // The top-left kCardWidth x kCardHeight pixels (or fewer), decoded once per contents.
    const QImage &TopLeft() const;
    // Frees the decoded top-left of the contents (for every copy); TopLeft() decodes it again.
    void ReleaseDecoded() const;
    // The shared contents, none when empty: two pictures with one contents object are one
    // picture held twice.
    const std::shared_ptr<const TBmpImage> &Contents() const { return data_; }

private:
    std::shared_ptr<const TBmpImage> data_;
};

} // namespace kartelo
