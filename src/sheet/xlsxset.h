#pragma once

// A card set as a workbook (.xlsx): the sheet of csvset.h in one worksheet, with names,
// messages and picture names as text cells formatted as text, so that a spreadsheet program
// neither converts them (007, 1/2) nor runs them (=1+1), and abilities and attributes as
// numbers.

#include "csvset.h"

#include <QByteArray>

class QIODevice;

namespace kartelo {
class TCardManager;
} // namespace kartelo

namespace kartelo::cli::xlsx {

// The workbook's bytes. Throws EKarteloError when the workbook cannot be made, and what
// `picture` throws.
QByteArray SetToXlsx(const TCardManager &set, const csv::PictureToCell &picture);

// Fills an empty set from a workbook read from the device, which must seek: its first
// worksheet read as the sheet CsvToSet reads, with text, number, boolean, shared-string and
// inline-string cells. The worksheet is unpacked and read a row at a time, each taken as it
// comes, within bounds on the unpacked size, rows, columns and cells (see xlsxset.cpp). Throws
// csv::ECsvError naming the cell of a formula, a date or time, an error value, a bound passed
// or any fault CsvToSet finds, and EKarteloError for bytes that are no workbook or pass a bound.
void XlsxToSet(QIODevice &device, TCardManager &set, const csv::PictureFromCell &picture);
// The same from the workbook's bytes.
void XlsxToSet(const QByteArray &bytes, TCardManager &set, const csv::PictureFromCell &picture);

// The rows of a workbook's first worksheet as the cells a sheet has (exposed for the tests).
QList<QStringList> XlsxRows(const QByteArray &bytes);

} // namespace kartelo::cli::xlsx
