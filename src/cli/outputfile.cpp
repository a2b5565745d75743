#include "outputfile.h"
#include "filename.h"

#include "bitmap.h"
#include "savefile.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

QString NotRegular(const QString &path)
{
    if (FileExists(path) && !IsRegularFile(path))
        return u"%1: not a regular file"_s.arg(ShownFileName(path));
    return QString();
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

QString WriteOutputFile(const QString &path, QByteArrayView bytes)
{
    if (const QString refused = NotRegular(path); !refused.isEmpty())
        return refused;
    TSaveFile file(path);
    if (file.Open() && WriteAll(file.Device(), bytes) && file.Commit())
        return QString();
    const QString reason = file.ErrorString();
    file.Cancel();
    return u"%1: %2"_s.arg(ShownFileName(path), reason);
}

QString WriteOutputFile(const QString &path, const std::function<QString(QIODevice &device)> &write)
{
    if (const QString refused = NotRegular(path); !refused.isEmpty())
        return refused;
    TSaveFile file(path);
    QString reason;
    if (file.Open()) {
        PieceWriter device(file.Device());
        reason = write(device);
        if (reason.isEmpty() && !device.Finish())
            reason = device.errorString();
        if (reason.isEmpty() && !file.Commit())
            reason = file.ErrorString();
    } else {
        reason = file.ErrorString();
    }
    if (reason.isEmpty())
        return QString();
    file.Cancel();
    return u"%1: %2"_s.arg(ShownFileName(path), reason);
}

QString WritePngFile(const QString &path, const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return u"%1: %2"_s.arg(ShownFileName(path), writer.errorString());
    return WriteOutputFile(path, bytes);
}

QString WritePictureFile(const QDir &folder, const QString &name, const TBitmap &picture, const QString &output)
{
    const QString path = folder.filePath(name + u".bmp"_s);
    if (const QString failure = WriteOutputFile(path, picture.ToBytes()); !failure.isEmpty())
        throw WriteFailure{failure};
    return output.isEmpty() ? path : QDir(FolderOf(output)).relativeFilePath(path);
}

} // namespace kartelo::cli
