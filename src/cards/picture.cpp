#include "picture.h"

#include "errors.h"
#include "filename.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace kartelo {

namespace {

// The whole file, or EFOpenError when it cannot be opened for reading. Only a regular file
// holds a picture: a device or pipe could feed the reader forever. A bitmap's, an icon's or a
// metafile's header is checked before the rest is read, so that a huge file that is no picture
// costs nothing, and of an enhanced metafile only the length its header declares is read.
QByteArray ReadWholeFile(const QString &path, TGraphicKind kind)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        throw EFOpenError(path);
    constexpr qint64 kHead = 64 * 1024;
    QByteArray bytes = file.read(kHead);
    const qint64 size = file.size();
    qint64 extent = std::numeric_limits<qint64>::max(); // up to the end
    if (file.error() == QFileDevice::NoError) {
        if (kind == TGraphicKind::Bitmap)
            TBitmap::CheckFileStart(bytes, size);
        else if (kind == TGraphicKind::Icon)
            TIcon::CheckFileStart(bytes, size);
        else if (kind == TGraphicKind::Metafile)
            extent = TMetafile::CheckFileStart(bytes, size);
    }
    if (bytes.size() == kHead && extent > kHead) {
        // The rest a piece at a time into room made once: no second copy of a large file.
        bytes.reserve(qsizetype(std::min(extent, std::max<qint64>(size, kHead))));
        while (bytes.size() < extent) {
            const QByteArray piece = file.read(std::min<qint64>(1 << 20, extent - bytes.size()));
            if (piece.isEmpty())
                break;
            bytes += piece;
        }
    }
    if (file.error() != QFileDevice::NoError)
        throw EReadError();
    return bytes;
}

// What `measure` reads from the graphic held; 0 when there is none.
template <typename Graphic, typename F>
int Measure(const Graphic &graphic, F measure)
{
    return std::visit(
        [&](const auto &g) {
            if constexpr (std::is_same_v<std::decay_t<decltype(g)>, std::monostate>)
                return 0;
            else
                return measure(g);
        },
        graphic);
}

// Bitmaps of up to this many pixels are decoded whole to be fitted to the card; larger ones are
// sampled, so that a header claiming two billion pixels costs no more than a photo.
constexpr qint64 kFitWholePixels = qint64(16) * 1024 * 1024;

// The bitmap scaled down to fit `bound` on white. A large one is first sampled at four times the
// bound, which the smooth scaling then averages: memory and time are bounded by the bound, not by
// the size the header claims.
QImage FitBitmapOnWhite(const TBitmap &bitmap, const QSize &bound)
{
    if (qint64(bitmap.Width()) * bitmap.Height() <= kFitWholePixels)
        return FitOnWhite(bitmap.ToImage(), bound);
    TPicture picture;
    picture.Bitmap().Assign(&bitmap);
    return FitOnWhite(picture.ScaledToFit(bound * 4), bound);
}

} // namespace

TGraphicKind TPicture::Kind() const
{
    switch (graphic_.index()) {
    case 1:
        return TGraphicKind::Bitmap;
    case 2:
        return TGraphicKind::Icon;
    case 3:
        return TGraphicKind::Metafile;
    case 4:
        return TGraphicKind::Raster;
    default:
        return TGraphicKind::None;
    }
}

int TPicture::Width() const
{
    return Measure(graphic_, [](const auto &g) { return g.Width(); });
}

int TPicture::Height() const
{
    return Measure(graphic_, [](const auto &g) { return g.Height(); });
}

void TPicture::LoadToShow(const QString &path, const QSize &bound)
{
    const TPictureFormat *format = FindPictureFormat(PictureExtension(path));
    if (!format || format->Kind != TGraphicKind::Raster) {
        LoadFromFile(path);
        return;
    }
    graphic_ = TRasterImage::FromFileBytesToShow(ReadWholeFile(path, format->Kind), format->ReaderFormat, bound);
}

void TPicture::LoadFromFile(const QString &path)
{
    const QString extension = PictureExtension(path);
    const TPictureFormat *format = FindPictureFormat(extension);
    if (!format)
        throw EInvalidGraphic::UnknownExtension(extension);
    const QByteArray bytes = ReadWholeFile(path, format->Kind);
    // The new graphic replaces the old one only once it has been read completely.
    switch (format->Kind) {
    case TGraphicKind::Bitmap:
        graphic_ = TBitmap::FromFileBytes(bytes);
        break;
    case TGraphicKind::Icon:
        graphic_ = TIcon::FromFileBytes(bytes);
        break;
    case TGraphicKind::Metafile:
        graphic_ = TMetafile::FromFileBytes(bytes);
        break;
    case TGraphicKind::Raster:
        graphic_ = TRasterImage::FromFileBytes(bytes, format->ReaderFormat);
        break;
    case TGraphicKind::None:
        break;
    }
}

TBitmap &TPicture::Bitmap()
{
    if (const TRasterImage *raster = TRaster())
        graphic_ = TBitmap::FromImage(raster->Image());
    else if (!std::holds_alternative<TBitmap>(graphic_))
        graphic_ = TBitmap();
    return std::get<TBitmap>(graphic_);
}

TBitmap ImportPictureFile(const QString &path)
{
    TPicture picture;
    picture.LoadFromFile(path);
    return picture.Bitmap();
}

TBitmap ImportFittedPictureFile(const QString &path)
{
    const QString extension = PictureExtension(path);
    const TPictureFormat *format = FindPictureFormat(extension);
    if (!format)
        throw EInvalidGraphic::UnknownExtension(extension);
    const QByteArray bytes = ReadWholeFile(path, format->Kind);
    const QSize card(kCardWidth, kCardHeight);
    switch (format->Kind) {
    case TGraphicKind::Bitmap: {
        const TBitmap bitmap = TBitmap::FromFileBytes(bytes);
        if (bitmap.Empty())
            return bitmap;
        return TBitmap::FromImage(FitBitmapOnWhite(bitmap, card));
    }
    case TGraphicKind::Raster:
        return TBitmap::FromImage(TRasterImage::FromFileBytesToFit(bytes, format->ReaderFormat, card).Image());
    case TGraphicKind::Icon:
    case TGraphicKind::Metafile: {
        // Read to report a damaged file as the plain import does; never a card's picture.
        TPicture picture;
        picture.LoadFromFile(path);
        return picture.Bitmap();
    }
    case TGraphicKind::None:
        break;
    }
    return TBitmap();
}

TPlainImport PlainImportOf(const QString &path)
{
    const TPictureFormat *format = FindPictureFormat(PictureExtension(path));
    if (!format)
        return {};
    if (format->Kind != TGraphicKind::Bitmap && format->Kind != TGraphicKind::Raster)
        return {};
    QFile file;
    if (!OpenRegularFile(file, path))
        return {};
    // A bitmap is kept in the form its file holds: about the file's own size. One whose header
    // cannot make a bitmap is refused by either load.
    if (format->Kind == TGraphicKind::Bitmap)
        return {file.size(), false};
    const QSize size = TRasterImage::HeaderSize(file.readAll(), format->ReaderFormat);
    if (size.isEmpty())
        return {};
    const qint64 rowSize = ((qint64(size.width()) * 24 + 31) / 32) * 4;
    return {54 + rowSize * size.height(), !TRasterImage::BitmapMakeable(size)};
}

qint64 PlainImportSize(const QString &path) { return PlainImportOf(path).Bytes; }

} // namespace kartelo
