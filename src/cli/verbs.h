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

// The usage text, one verb a line.
QString Usage();

} // namespace kartelo::cli
