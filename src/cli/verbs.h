#pragma once

#include "options.h"

#include <QList>
#include <QString>

namespace kartelo::cli {

// One function per verb, and for those whose options take values the check of them (which
// throws UsageError before any work). Each takes the parsed arguments, reports on standard
// output and standard error, and returns the exit status (exitcode.h). The verbs' usage and
// help are the table in main.cpp.

int Check(const Arguments &arguments);
int Dump(const Arguments &arguments);
void CheckDump(const Arguments &arguments);
int Build(const Arguments &arguments);
void CheckBuild(const Arguments &arguments);
int Render(const Arguments &arguments);
void CheckRender(const Arguments &arguments);
int Sheet(const Arguments &arguments);
void CheckSheet(const Arguments &arguments);
int Print(const Arguments &arguments);
void CheckPrint(const Arguments &arguments);
int Thumbnail(const Arguments &arguments);
void CheckThumbnail(const Arguments &arguments);
int Diff(const Arguments &arguments);
void CheckDiff(const Arguments &arguments);
int Stats(const Arguments &arguments);
void CheckStats(const Arguments &arguments);
int Merge(const Arguments &arguments);
void CheckMerge(const Arguments &arguments);
int Tabletop(const Arguments &arguments);
void CheckTabletop(const Arguments &arguments);
int Gallery(const Arguments &arguments);
void CheckGallery(const Arguments &arguments);

// dump --format csv and build of a sheet (csvverbs.cpp).
int DumpCsv(const Arguments &arguments);
int BuildCsv(const Arguments &arguments);
// True when build's arguments ask for a sheet: --format csv, or an input named *.csv.
bool BuildWantsCsv(const Arguments &arguments);
// Refuses an --encoding other than utf-8 or cp932.
void CheckEncoding(const Arguments &arguments);

// Every verb, in the order the help lists them.
const QList<Command> &Commands();
// The usage text, one form a line, of every verb or of one.
QString Usage();
QString Usage(const Command &command);
// The usage text followed by what each verb does and the exit statuses.
QString Help();
// One verb's usage and what it does.
QString Help(const Command &command);

} // namespace kartelo::cli
