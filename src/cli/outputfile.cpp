#include "outputfile.h"
#include "filename.h"

#include "bitmap.h"
#include "savefile.h"

#include "console.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

WriteResult NotRegular(const QString &path)
{
    if (FileExists(path) && !IsRegularFile(path))
        return WriteFailure{u"%1: not a regular file"_s.arg(ShownFileName(path)), kExitCannotOpen};
    return std::nullopt;
}

WriteFailure Failure(const QString &path, const QString &reason, int status)
{
    return WriteFailure{u"%1: %2"_s.arg(ShownFileName(path), reason), status};
}

// Writes every byte into the file opened unbuffered: each write reaches the system at once and
// its error is seen here (the save file's own buffer would be flushed by commit(), which loses
// the error of that flush). A short write (a file size limit reached, a disk filled up) is
// followed by another of the rest, whose failure names the reason.
bool WriteAll(QFileDevice &file, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 count = file.write(bytes.data() + done, bytes.size() - done);
        if (count <= 0)
            return false;
        done += count;
    }
    return file.error() == QFileDevice::NoError;
}

// Gathers the small writes of a file being made into pieces for the unbuffered file under it.
// After a failed write every write fails, and the file's reason is its error.
class PieceWriter : public QIODevice
{
public:
    explicit PieceWriter(QFileDevice &file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    // Writes what is still gathered; false after a failed write.
    bool Finish() { return !failed_ && WritePending(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (failed_)
            return -1;
        pending_.append(data, length);
        if (pending_.size() >= kPiece && !WritePending())
            return -1;
        return length;
    }

private:
    static constexpr qsizetype kPiece = 1 << 20;

    bool WritePending()
    {
        failed_ = !WriteAll(file_, pending_);
        pending_.clear();
        if (failed_)
            setErrorString(file_.errorString());
        return !failed_;
    }

    QFileDevice &file_;
    QByteArray pending_;
    bool failed_ = false;
};

} // namespace

WriteResult WriteOutputFile(const QString &path, QByteArrayView bytes)
{
    if (WriteResult refused = NotRegular(path))
        return refused;
    TSaveFile file(path);
    if (!file.Open())
        return Failure(path, file.ErrorString(), kExitCannotOpen);
    if (WriteAll(file.Device(), bytes) && file.Commit())
        return std::nullopt;
    const QString reason = file.ErrorString();
    file.Cancel();
    return Failure(path, reason, kExitFailed);
}

WriteResult WriteOutputFile(const QString &path, const std::function<QString(QIODevice &device)> &write)
{
    if (WriteResult refused = NotRegular(path))
        return refused;
    TSaveFile file(path);
    QString reason;
    if (!file.Open())
        return Failure(path, file.ErrorString(), kExitCannotOpen);
    {
        PieceWriter device(file.Device());
        reason = write(device);
        if (reason.isEmpty() && !device.Finish())
            reason = device.errorString();
        if (reason.isEmpty() && !file.Commit())
            reason = file.ErrorString();
    }
    if (reason.isEmpty())
        return std::nullopt;
    file.Cancel();
    return Failure(path, reason, kExitFailed);
}

WriteResult WritePngFile(const QString &path, const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return Failure(path, writer.errorString(), kExitFailed);
    return WriteOutputFile(path, bytes);
}

WriteResult WriteStreamOutput(const QString &path, QByteArrayView bytes)
{
    if (path == u"-"_s) {
        WriteOut(bytes);
        return std::nullopt;
    }
    const QByteArray name = FileNameToBytes(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0 || (!S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)))
        return WriteOutputFile(path, bytes);
    // A pipe or a terminal takes the bytes as they come; there is nothing to replace.
    const int handle = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (handle < 0)
        return Failure(path, qt_error_string(errno), kExitCannotOpen);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t count = ::write(handle, bytes.data() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const int error = count < 0 ? errno : EIO;
            ::close(handle);
            return Failure(path, qt_error_string(error), kExitFailed);
        }
        done += count;
    }
    if (::close(handle) != 0)
        return Failure(path, qt_error_string(errno), kExitFailed);
    return std::nullopt;
}

WriteResult MakeOutputFolder(const QString &path)
{
    errno = 0;
    if (MakeFolders(path))
        return std::nullopt;
    const QString reason =
        FileExists(path) ? u"not a folder"_s : (errno != 0 ? qt_error_string(errno) : u"the folder cannot be made"_s);
    return Failure(path, reason, kExitCannotOpen);
}

QString WritePictureFile(const QDir &folder, const QString &name, const TBitmap &picture, const QString &output)
{
    const QString path = folder.filePath(name + u".bmp"_s);
    if (WriteResult failure = WriteOutputFile(path, picture.ToBytes()))
        throw *failure;
    return output.isEmpty() ? path : QDir(FolderOf(output)).relativeFilePath(path);
}

} // namespace kartelo::cli
