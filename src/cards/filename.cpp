/*
 * Carries Linux file names between raw bytes and QString, and works on files through system calls
 * that take those bytes. Names coming from a folder, URL or dialog go through FileNameFromBytes,
 * which maps bytes outside UTF-8 to lone low surrogates; FileNameToBytes reverses this just before
 * open, stat, lstat or mkdir. Text meant for people takes a separate path through Escaped, whose
 * result is for display and must not be used to reach a file.
 */
#include "filename.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

constexpr char16_t kForeignByte = 0xDC00; // + the byte, for 0x80 to 0xFF

// Matches U+DC80 to U+DCFF. The low half of an ordinary surrogate pair can fall in this range too,
// so code that converts names must also look at the unit before it.
bool IsForeignByte(QChar c) { return c.unicode() >= kForeignByte + 0x80 && c.unicode() <= kForeignByte + 0xFF; }

// The length of the well-formed UTF-8 sequence at the start of the bytes, 0 when there is none
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
qsizetype Utf8Sequence(QByteArrayView bytes)
{
    // Reads past the end give 0, which fails the continuation test below, so a sequence cut short
    // is rejected without separate length checks.
    const auto b = [&](qsizetype i) { return i < bytes.size() ? uint8_t(bytes[i]) : 0u; };
    const auto tail = [&](qsizetype i) { return (b(i) & 0xC0) == 0x80; };
    const unsigned lead = b(0);
    if (lead < 0x80)
        return 1;
    // Leads 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
        return tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned second = b(1);
        const bool fits = lead == 0xE0 ? second >= 0xA0 : lead == 0xED ? second < 0xA0 : true;
        return fits && tail(1) && tail(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned second = b(1);
        // The same limits for four bytes: 0xF0 needs 0x90 or more to avoid an overlong form, 0xF4
        // less than 0x90 to stay within U+10FFFF.
        const bool fits = lead == 0xF0 ? second >= 0x90 : lead == 0xF4 ? second < 0x90 : true;
        return fits && tail(1) && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

// keepLines keeps line feeds and tabs, which a message of several lines holds.
QString Escaped(const QString &text, bool keepLines)
{
    QString shown;
    shown.reserve(text.size());
    // A carriage return is escaped even when lines are kept, since it would let later text
    // overwrite the line on a terminal. Other control characters become two hex digits: escape,
    // 0x1B, is shown as \x1b.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (IsForeignByte(c))
            shown += u"\\x%1"_s.arg(u - kForeignByte, 2, 16, QChar(u'0'));
        else if (u == u'\n' && !keepLines)
            shown += u"\\n"_s;
        else if (u == u'\r')
            shown += u"\\r"_s;
        else if (u == u'\t' && !keepLines)
            shown += u"\\t"_s;
        else if ((u < 0x20 && u != u'\n' && u != u'\t') || (u >= 0x7F && u <= 0x9F))
            shown += u"\\x%1"_s.arg(unsigned(u), 2, 16, QChar(u'0'));
        else
            shown += c;
    }
    return shown;
}

} // namespace

QString FileNameFromBytes(QByteArrayView bytes)
{
    QString name;
    qsizetype start = 0; // of the UTF-8 not yet converted
    // Well-formed sequences are only stepped over here and converted later as one run. The bytes
    // 41 83 42 give "A", U+DC83, "B": the run "A" is flushed when 0x83 is met, and "B" after the
    // loop.
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = Utf8Sequence(bytes.sliced(i));
        if (length > 0) {
            i += length;
            continue;
        }
        name += QString::fromUtf8(bytes.sliced(start, i - start));
        name += QChar(char16_t(kForeignByte + uint8_t(bytes[i])));
        start = ++i;
    }
    return name + QString::fromUtf8(bytes.sliced(start));
}

QByteArray FileNameToBytes(const QString &name)
{
    if (!HasForeignBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A low surrogate after a high one is half of a real character, such as U+1F480 (D83D
        // DC80), and stays in the run for toUtf8(). A lone U+DC83 ends the run and becomes the
        // byte 0x83.
        if (!IsForeignByte(name[i]) || (i > 0 && name[i - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(name).sliced(start, i - start).toUtf8();
        bytes += char(name[i].unicode() - kForeignByte);
        start = i + 1;
    }
    return bytes + QStringView(name).sliced(start).toUtf8();
}

bool HasForeignBytes(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (IsForeignByte(name[i]) && !(i > 0 && name[i - 1].isHighSurrogate()))
            return true;
    return false;
}

QString FileNameFromUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    // toLocalFile() decodes the path as UTF-8 and loses any other byte.
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    // Percent-decoding yields raw bytes, so %83 reaches FileNameFromBytes as 0x83 and becomes
    // U+DC83.
    QString name = FileNameFromBytes(QByteArray::fromPercentEncoding(encoded));
    if (!url.host().isEmpty() && url.host() != u"localhost"_s)
        name = u"//"_s + url.host() + name; // as toLocalFile() gives it
    return name;
}

QString FileNameFromDialog(const QString &chosen)
{
    // Without U+FFFD nothing was lost in decoding. A relative name has no known folder to search
    // from, so it is returned unchanged too.
    if (!chosen.contains(QChar::ReplacementCharacter) || !chosen.startsWith(u'/'))
        return chosen;
    QByteArray found; // the bytes of the steps taken so far
    for (const QString &step : chosen.split(u'/', Qt::SkipEmptyParts)) {
        QByteArray bytes = step.toUtf8();
        if (step.contains(QChar::ReplacementCharacter)) {
            qsizetype matches = 0;
            QByteArray match;
            // The search uses the real bytes of the steps already resolved, so a folder with a
            // foreign name can itself be opened for the next step. If it cannot be opened, the
            // step stays as given.
            if (DIR *folder = ::opendir(found.isEmpty() ? "/" : found.constData())) {
                while (const dirent *entry = ::readdir(folder)) {
                    if (QString::fromUtf8(entry->d_name) == step) {
                        match = entry->d_name;
                        ++matches;
                    }
                }
                ::closedir(folder);
            }
            // Several names can read alike once decoded: those made of the single byte 0x83 or
            // 0x84 both read as U+FFFD. Picking one could reach the wrong file, so an ambiguous
            // step keeps its given text.
            if (matches == 1)
                bytes = match;
        }
        found += '/' + bytes;
    }
    return FileNameFromBytes(found);
}

QString ShownFileName(const QString &name) { return Escaped(name, false); }

QString ShownBaseName(const QString &name) { return ShownFileName(name.mid(name.lastIndexOf(u'/') + 1)); }

QString ShownText(const QString &text) { return Escaped(text, false); }

QString SafeForTerminal(const QString &text) { return Escaped(text, true); }

QString AbsoluteFileName(const QString &name)
{
    if (name.isEmpty())
        return name;
    // QFileInfo goes through Qt's own encoding and would lose a foreign byte.
    const QString absolute = name.startsWith(u'/') ? name : QDir::currentPath() + u'/' + name;
    return QDir::cleanPath(absolute);
}

QString FolderOf(const QString &name)
{
    const QString absolute = AbsoluteFileName(name);
    const qsizetype slash = absolute.lastIndexOf(u'/');
    // A slash at position 0 is the root itself: "/a" gives "/", while "/a/b" gives "/a".
    return slash <= 0 ? u"/"_s : absolute.left(slash);
}

bool OpenRegularFile(QFile &file, const QString &name, QIODevice::OpenMode mode)
{
    if (name.isEmpty())
        return false;
    // Opened without waiting (a pipe without a writer would block), then checked.
    const int handle = ::open(FileNameToBytes(name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (handle < 0)
        return false;
    // The check is made on the open handle, not the name, so it concerns the very file that will
    // be read. Non-blocking mode is then cleared, and QFile takes over closing the handle once its
    // open succeeds; on failure it is closed here.
    struct stat status;
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)
        || ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK) != 0
        || !file.open(handle, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return false;
    }
    return true;
}

bool FileExists(const QString &name)
{
    struct stat status;
    // lstat() makes a dangling symbolic link count as existing.
    return !name.isEmpty() && ::lstat(FileNameToBytes(name).constData(), &status) == 0;
}

bool IsRegularFile(const QString &name)
{
    struct stat status;
    // stat() follows links, so a dangling link gives false here.
    return !name.isEmpty() && ::stat(FileNameToBytes(name).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool MakeFolders(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QByteArray bytes = FileNameToBytes(AbsoluteFileName(name));
    // Starts past the root slash and makes one more level each round: "/a/b" tries "/a", then
    // "/a/b". The round without a further slash handles the full name and ends the loop.
    for (qsizetype slash = bytes.indexOf('/', 1);; slash = bytes.indexOf('/', slash + 1)) {
        const QByteArray step = slash < 0 ? bytes : bytes.left(slash);
        if (::mkdir(step.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    // EEXIST is also what mkdir() reports when a plain file has the name, so the final result must
    // be confirmed to be a folder.
    struct stat status;
    return ::stat(bytes.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace kartelo
