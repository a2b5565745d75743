#pragma once

#include "bitmap.h"
#include "icon.h"
#include "metafile.h"
#include "pictureformat.h"
#include "rasterimage.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <variant>

class QPainter;

namespace kartelo {

// What a picture box shows: no graphic, a bitmap, an icon or a metafile.
class TPicture
{
public:
    TGraphicKind Kind() const;
    // The graphic's size; 0 x 0 without one.
    int Width() const;
    int Height() const;

    // Replaces the graphic with one read from the file, of the kind its extension selects.
    // Throws EInvalidGraphic for an extension that is not registered (or none), EFOpenError
    // when the file cannot be opened, and the reader's EInvalidGraphic or EReadError when
    // its contents are damaged; the picture keeps its graphic then.
    void LoadFromFile(const QString &path);

    // LoadFromFile for showing the picture scaled down within `bound` only: a PNG, JPEG or WebP
    // picture larger than that is decoded at that size directly, keeping its own size for
    // Width() and Height(), so that any size shows with bounded memory. Draw() and Bitmap() are
    // not meant for such a picture.
    void LoadToShow(const QString &path, const QSize &bound);

    // The graphic as a bitmap. A PNG, JPEG, GIF or WebP picture first becomes an uncompressed
    // bitmap of 24 bits a pixel; no graphic, an icon or a metafile is first replaced by a new
    // empty bitmap. Assigning to the result changes the picture.
    TBitmap &Bitmap();

    // The graphic when it is of that kind, else nullptr.
    const TBitmap *BitmapGraphic() const { return std::get_if<TBitmap>(&graphic_); }
    const TIcon *Icon() const { return std::get_if<TIcon>(&graphic_); }
    const TMetafile *Metafile() const { return std::get_if<TMetafile>(&graphic_); }
    const TRasterImage *TRaster() const { return std::get_if<TRasterImage>(&graphic_); }

    // Paints the graphic unscaled with its top-left pixel at (0, 0), decoding only what lies
    // inside `area`. Nothing is painted where the graphic does not reach. A bitmap is opaque;
    // a metafile shows as a neutral placeholder of its declared size.
    void Draw(QPainter &painter, const QRect &area) const;

    // The graphic scaled down to fit inside `bound` with its proportions kept (never scaled
    // up), for previews; a null image without a graphic or of a 0-pixel size. Memory is
    // bounded by the result, whatever size the graphic claims.
    QImage ScaledToFit(const QSize &bound) const;

private:
    std::variant<std::monostate, TBitmap, TIcon, TMetafile, TRasterImage> graphic_;
};

// A picture that would add more than this to one card, uncompressed as the card set file
// stores it, is large: the editor offers to fit it to the card instead. Sizes are told in
// megabytes of a million bytes, so a 4,000 x 3,000 photo is the 36 MB it takes.
inline constexpr qint64 kLargePictureBytes = 4'000'000;

// Imports a picture file as the editor does: loads it into a picture and takes that picture
// as a bitmap, so an icon or metafile gives an empty bitmap. Throws what LoadFromFile throws.
TBitmap ImportPictureFile(const QString &path);

// Imports a picture file scaled down to fit the card: a kCardWidth x kCardHeight bitmap of 24
// bits a pixel with the picture centred on white, its proportions kept and a smaller picture
// not enlarged. A JPEG, PNG or WebP picture is decoded at that size directly and a bitmap is
// sampled, so any size is taken with bounded memory; a GIF, decoded whole, only within the
// limit the plain import holds pictures to (else EInvalidGraphic). An icon or metafile gives an
// empty bitmap, as ImportPictureFile does. Throws what LoadFromFile throws.
TBitmap ImportFittedPictureFile(const QString &path);

// What the header of a picture file tells of ImportPictureFile, without decoding the picture.
struct TPlainImport
{
    // How many bytes its bitmap would take; 0 for an icon or metafile and when the file cannot tell.
    qint64 Bytes = 0;
    // The picture is too large for any bitmap: the plain import refuses it, while
    // ImportFittedPictureFile may still take it scaled.
    bool TooLarge = false;
};
TPlainImport PlainImportOf(const QString &path);

// PlainImportOf(path).Bytes.
qint64 PlainImportSize(const QString &path);

} // namespace kartelo
