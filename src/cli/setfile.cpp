/*
 * Reads card sets and other inputs and saves sets, turning failures into a message on standard
 * error and an exit status. LoadSet and SaveSet hand their work to RunFileOperation, which gives a
 * failed open and a thrown error different statuses. ReadInput and OpenInput serve callers that
 * want the bytes themselves. After a failed open the path is probed again to find the system's
 * reason.
 */
#include "setfile.h"

#include "cardmanager.h"
#include "console.h"
#include "errors.h"
#include "exitcode.h"
#include "filename.h"
#include "setfilestart.h"
#include "stream.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

// The open failure of the editor's messages, with the file and the reason a script needs.
void ReportOpenFailure(const QString &path, const QString &text, const QString &reason)
{
    PrintError(u"%1: %2 (%3)"_s.arg(InputName(path), text, reason));
}

// Runs the set's load or save (`operation` returns whether the file could be opened) with
// errors reported on standard error under the file's name, and gives its exit status.
template <typename F>
int RunFileOperation(const QString &path, TCardManager &set, bool saving, F operation)
{
    set.OnOpenFailure = [&path, saving](const QString &, const QString &text) {
        ReportOpenFailure(path, text, saving ? CreateFailureReason(path) : OpenFailureReason(path));
    };
    try {
        // False gives kExitCannotOpen without a message here, since reporting is left to the
        // handler above. Exceptions other than EKarteloError pass through to the caller.
        return operation() ? kExitOk : kExitCannotOpen;
    } catch (const EKarteloError &e) {
        PrintError(u"%1: %2"_s.arg(InputName(path), e.Message()));
        return kExitFailed;
    }
}

bool ReadStandardInput(QByteArray &bytes)
{
    char buffer[65536];
    for (;;) {
        const size_t count = std::fread(buffer, 1, sizeof buffer, stdin);
        bytes.append(buffer, qsizetype(count));
        // A short count means the end or an error, and ferror tells which. Input of exactly 65536
        // bytes takes a second read, which returns 0.
        if (count < sizeof buffer)
            return !std::ferror(stdin);
    }
}

} // namespace

QString InputName(const QString &path) { return path == u"-"_s ? u"standard input"_s : ShownFileName(path); }

QString OpenFailureReason(const QString &path)
{
    // A folder can be opened with O_RDONLY, and a pipe without a writer would block the open
    // below, so both are caught first.
    if (FileExists(path) && !IsRegularFile(path))
        return u"not a regular file"_s;
    const int handle = ::open(FileNameToBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return qt_error_string(errno);
    ::close(handle);
    return u"cannot be read"_s;
}

QString CreateFailureReason(const QString &path)
{
    if (FileExists(path) && !IsRegularFile(path))
        return u"not a regular file"_s;
    const QByteArray folder = FileNameToBytes(FolderOf(path));
    struct stat status;
    if (::stat(folder.constData(), &status) != 0)
        return qt_error_string(errno);
    // The other tests take errno straight from the call that failed, but stat succeeds on a plain
    // file, so this case has to name ENOTDIR itself.
    if (!S_ISDIR(status.st_mode))
        return qt_error_string(ENOTDIR);
    if (::access(folder.constData(), W_OK) != 0)
        return qt_error_string(errno);
    if (FileExists(path) && ::access(FileNameToBytes(path).constData(), W_OK) != 0)
        return qt_error_string(errno);
    return u"cannot be created"_s;
}

std::optional<QByteArray> ReadInput(const QString &path, int &status)
{
    QByteArray bytes;
    if (path == u"-"_s) {
        if (ReadStandardInput(bytes))
            return bytes;
        PrintError(u"standard input: %1"_s.arg(qt_error_string(errno)));
        status = kExitFailed;
        return std::nullopt;
    }
    QFile file;
    if (!OpenRegularFile(file, path)) {
        ReportOpenFailure(path, OpenFailureText(), OpenFailureReason(path));
        status = kExitCannotOpen;
        return std::nullopt;
    }
    bytes = file.readAll();
    // readAll gives back what it got even after an error, so only error() tells a failed read from
    // a short file. An empty file is a result, not a failure.
    if (file.error() != QFileDevice::NoError) {
        PrintError(u"%1: %2"_s.arg(ShownFileName(path), file.errorString()));
        status = kExitFailed;
        return std::nullopt;
    }
    return bytes;
}

std::unique_ptr<QIODevice> OpenInput(const QString &path, int &status)
{
    auto file = std::make_unique<QFile>();
    if (path == u"-"_s) {
        // Descriptor 0 stays open when the returned QFile is destroyed. This reads beneath stdin's
        // own buffer, so bytes that ReadInput's fread has already taken do not appear here.
        if (file->open(0, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            return file;
        PrintError(u"standard input: %1"_s.arg(file->errorString()));
        status = kExitFailed;
        return nullptr;
    }
    if (!OpenRegularFile(*file, path)) {
        ReportOpenFailure(path, OpenFailureText(), OpenFailureReason(path));
        status = kExitCannotOpen;
        return nullptr;
    }
    return file;
}

int LoadSet(const QString &path, TCardManager &set, bool mustStart)
{
    const auto refuse = [&path] {
        PrintError(u"%1: not a card set file (it does not begin as one)"_s.arg(InputName(path)));
        return kExitFailed;
    };
    if (path == u"-"_s) {
        int status = kExitOk;
        const std::optional<QByteArray> bytes = ReadInput(path, status);
        if (!bytes)
            return status;
        // Standard input may be a pipe that cannot be rewound, so the test uses the bytes already
        // in memory. first() must not be asked for more than there are, hence the min.
        if (mustStart
            && !StartsAsCardSetFile(QByteArrayView(*bytes).first(std::min(bytes->size(), kSetFileStartBytes)),
                                    bytes->size()))
            return refuse();
        return RunFileOperation(path, set, false, [&] {
            TMemoryStream stream(*bytes);
            set.LoadFromStream(stream);
            return true;
        });
    }
    // The test has a handle of its own, closed before the load opens the path again. A failed open
    // is passed over here and left to LoadFromFile below.
    if (mustStart && IsRegularFile(path)) {
        QFile file;
        if (OpenRegularFile(file, path) && !StartsAsCardSetFile(file.read(kSetFileStartBytes), file.size()))
            return refuse();
    }
    return RunFileOperation(path, set, false, [&] { return set.LoadFromFile(path); });
}

int SaveSet(const QString &path, TCardManager &set)
{
    return RunFileOperation(path, set, true, [&] { return set.SaveToFile(path); });
}

} // namespace kartelo::cli
