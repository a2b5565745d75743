#include "console.h"

#include "filename.h"

#include <cerrno>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {
int outputError = 0; // the error of the first write to standard output that failed
} // namespace

void WriteOut(QByteArrayView bytes)
{
    errno = 0;
    if ((std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) || std::fflush(stdout) != 0)
        && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}

// A message or a line of results never holds a control character of its own: a name or a text
// it quotes cannot move the cursor, clear the screen or retitle the terminal.
void PrintLine(const QString &text) { WriteOut((SafeForTerminal(text) + u'\n').toUtf8()); }

void PrintError(const QString &text)
{
    const QByteArray bytes = (SafeForTerminal(text) + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool FinishOutput()
{
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    if (outputError == 0)
        return true;
    PrintError(u"standard output: %1"_s.arg(qt_error_string(outputError)));
    return false;
}

} // namespace kartelo::cli
