#pragma once

#include <QStringList>

namespace kartelo::cli {

// One function per verb. Each takes the arguments after the verb, reports on standard
// output and standard error, and returns the exit status (exitcode.h).

// check SET: loads the set as the editor's Open does and prints "N kinds, M cards".
int Check(const QStringList &args);
// dump SET [--pictures DIR] [--output FILE]: prints the set as JSON, or writes it to the
// file; with a folder, writes every picture into it as the exact bytes the card set file
// stores and names the files in the JSON: relative to the JSON file's folder, or by their
// absolute paths on standard output.
int Dump(const QStringList &args);
// build JSON OUT: writes a card set file from a JSON document of the dump schema.
int Build(const QStringList &args);
// render SET OUTDIR: writes every card's preview as OUTDIR/K-C.png.
int Render(const QStringList &args);
bool RenderArgumentsFit(const QStringList &args);

// dump SET --format csv [--encoding utf-8|cp932] [--pictures DIR]: the set as a sheet
// (csvverbs.cpp).
int DumpCsv(const QStringList &args);
// build SHEET.csv OUT [--encoding utf-8|cp932] [--back PICTURE] [--mask PICTURE]: a card set
// file from a sheet.
int BuildCsv(const QStringList &args);
// True when build's arguments ask for a sheet: --format csv, or an input named *.csv.
bool BuildWantsCsv(const QStringList &args);
// sheet SET OUTDIR [--columns N] [--rows M] [--by-kind]: the previews in grid images.
int Sheet(const QStringList &args);
bool SheetArgumentsFit(const QStringList &args);
// print SET OUT.pdf [--size WxH] [--paper a4|letter] [--bleed MM] [--backs]: the cards at
// their size, drawn at print resolution, on pages with cut marks.
int Print(const QStringList &args);
bool PrintArgumentsFit(const QStringList &args);
// thumbnail SET OUT.png [SIZE]: the first card's preview (or the set icon) fit into SIZE x SIZE.
int Thumbnail(const QStringList &args);
bool ThumbnailArgumentsFit(const QStringList &args);
// diff A B: what differs from set A to set B; kExitDiffer when anything does.
int Diff(const QStringList &args);
// stats SET [--by-kind] [--format text|json|csv]: the set's figures: kinds, cards, how each
// ability spreads, the attributes ticked; with --by-kind also kind by kind.
int Stats(const QStringList &args);

// The usage text, one verb a line.
QString Usage();
// The usage text followed by what each verb does and the exit statuses.
QString Help();

} // namespace kartelo::cli
