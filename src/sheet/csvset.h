#pragma once

// A card set as a sheet: one row per card under a header row of the field names.

#include "csvcodec.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kartelo {
class TBitmap;
class TCardManager;
} // namespace kartelo

namespace kartelo::cli::csv {

// The columns, in the order dump writes them: Kind, Name, the six abilities, the three
// attributes, Msg and Bitmap.
const QStringList &Columns();

// The cell of a non-empty picture; the name is its file name without extension ("K-C" with
// the kind and card counted from 1).
using PictureToCell = std::function<QString(const TBitmap &picture, const QString &name)>;
// Makes the picture a cell of the Bitmap column names; throws what the import throws.
using PictureFromCell = std::function<TBitmap(const QString &path)>;

// The picture's description as dump writes it without a picture folder, in braces:
// "{130x180, 8 bpp, uncompressed, 24454 bytes}"; the form is uncompressed, core or compressed
// and the count is the bytes the card set file holds.
QString DescribePicture(const TBitmap &picture);

// The Kind cell of every kind, in set order, as SetToCsv writes it in the rows of its cards:
// where kinds share a name, the second and later are marked " {#N}".
QStringList KindCells(const TCardManager &set);

// The sheet's text. Kinds are named in every row of their cards; a kind without cards has a
// row of its own with only the Kind cell. Where kinds share a name, the second and later are
// written "NAME {#N}" (N counting them) so that they stay apart.
QString SetToCsv(const TCardManager &set, const PictureToCell &picture);

// Fills an empty set from a sheet's text. The header names the columns in any order; a column
// that is left out keeps the default of a new kind or card, and so does an empty number or
// attribute cell (an empty text cell is the empty text). Kinds come in the order their Kind
// cell first appears, rows of the same Kind cell making one kind; a row whose cells are all
// empty is skipped. Throws ECsvError naming the row and column of the first fault.
void CsvToSet(QStringView text, TCardManager &set, const PictureFromCell &picture);
// The same from records that `each` gives one after another to the function it is handed, the
// header's first, as ParseEach gives them; the rows count from 1 in that order.
using RecordSource = std::function<void(const std::function<void(QStringList &cells)> &record)>;
void RecordsToSet(const RecordSource &each, TCardManager &set, const PictureFromCell &picture);
// The same from a sheet file's bytes in the encoding (see Decode), read from the device a piece
// at a time: the sheet is never held whole. Throws what Decode and CsvToSet throw, and
// EKarteloError with the device's message when a read fails.
void CsvFileToSet(QIODevice &file, Encoding encoding, TCardManager &set, const PictureFromCell &picture);

} // namespace kartelo::cli::csv
