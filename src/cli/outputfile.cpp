#include "outputfile.h"

#include "bitmap.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

QString NotRegular(const QString &path)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return u"%1: not a regular file"_s.arg(QDir::toNativeSeparators(path));
    return QString();
}

// Writes every byte into the file opened unbuffered: each write reaches the system at once and
// its error is seen here (the save file's own buffer would be flushed by commit(), which loses
// the error of that flush). A short write (a file size limit reached, a disk filled up) is
// followed by another of the rest, whose failure names the reason.
bool WriteAll(QSaveFile &file, QByteArrayView bytes)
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
    explicit PieceWriter(QSaveFile &file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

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

    QSaveFile &file_;
    QByteArray pending_;
    bool failed_ = false;
};

} // namespace

QString WriteOutputFile(const QString &path, QByteArrayView bytes)
{
    if (const QString refused = NotRegular(path); !refused.isEmpty())
        return refused;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && WriteAll(file, bytes) && file.commit())
        return QString();
    const QString reason = file.errorString();
    file.cancelWriting();
    return u"%1: %2"_s.arg(QDir::toNativeSeparators(path), reason);
}

QString WriteOutputFile(const QString &path, const std::function<QString(QIODevice &device)> &write)
{
    if (const QString refused = NotRegular(path); !refused.isEmpty())
        return refused;
    QSaveFile file(path);
    QString reason;
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        PieceWriter device(file);
        reason = write(device);
        if (reason.isEmpty() && !device.Finish())
            reason = device.errorString();
        if (reason.isEmpty() && !file.commit())
            reason = file.errorString();
    } else {
        reason = file.errorString();
    }
    if (reason.isEmpty())
        return QString();
    file.cancelWriting();
    return u"%1: %2"_s.arg(QDir::toNativeSeparators(path), reason);
}

QString WritePngFile(const QString &path, const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return u"%1: %2"_s.arg(QDir::toNativeSeparators(path), writer.errorString());
    return WriteOutputFile(path, bytes);
}

QString WritePictureFile(const QDir &folder, const QString &name, const TBitmap &picture, const QString &output)
{
    const QString path = folder.filePath(name + u".bmp"_s);
    if (const QString failure = WriteOutputFile(path, picture.ToBytes()); !failure.isEmpty())
        throw WriteFailure{failure};
    return output.isEmpty() ? path : QFileInfo(output).absoluteDir().relativeFilePath(path);
}

} // namespace kartelo::cli
