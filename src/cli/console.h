#pragma once

#include <QByteArrayView>
#include <QString>

namespace kartelo::cli {

// Results go to standard output, messages to standard error, both in UTF-8.
void WriteOut(QByteArrayView bytes);
void PrintLine(const QString &text);
void PrintError(const QString &text);

} // namespace kartelo::cli
