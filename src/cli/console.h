#pragma once

#include <QByteArrayView>
#include <QString>

namespace kartelo::cli {

// Results go to standard output, messages to standard error, both in UTF-8.
void WriteOut(QByteArrayView bytes);
void PrintLine(const QString &text);
void PrintError(const QString &text);

// Flushes standard output and tells whether everything written to it got there; if not,
// prints the reason on standard error first.
bool FinishOutput();

} // namespace kartelo::cli
