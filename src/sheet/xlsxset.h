#pragma once

// A card set as a workbook (.xlsx): the sheet of csvset.h in one worksheet, with names,
// messages and picture names as text cells formatted as text, so that a spreadsheet program
// neither converts them (007, 1/2) nor runs them (=1+1), and abilities and attributes as
// numbers.

#include "csvset.h"

#include <QByteArray>

namespace kartelo {
class TCardManager;
} // namespace kartelo

namespace kartelo::cli::xlsx {

// The workbook's bytes. Throws KarteloError when the workbook cannot be made, and what
// `picture` throws.
QByteArray SetToXlsx(const TCardManager &set, const csv::PictureToCell &picture);

// Fills an empty set from a workbook's bytes: its first worksheet read as the sheet CsvToSet
// reads, with text, number, boolean, shared-string and inline-string cells. Throws
// csv::ECsvError naming the cell of a formula, an error value or any fault CsvToSet finds,
// and KarteloError for bytes that are no workbook.
void XlsxToSet(const QByteArray &bytes, TCardManager &set, const csv::PictureFromCell &picture);

// The rows of a workbook's first worksheet as the cells a sheet has (exposed for the tests).
QList<QStringList> XlsxRows(const QByteArray &bytes);

} // namespace kartelo::cli::xlsx
