#include "console.h"

#include <cstdio>

namespace kartelo::cli {

void WriteOut(QByteArrayView bytes)
{
    std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void PrintLine(const QString &text) { WriteOut((text + QLatin1Char('\n')).toUtf8()); }

void PrintError(const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace kartelo::cli
