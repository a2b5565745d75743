#pragma once

// Small helpers shared by the tests.

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <initializer_list>

#include <dirent.h>
#include <ftw.h>
#include <unistd.h>

namespace testutil {

using namespace Qt::Literals::StringLiterals;

// A temporary folder that removes everything in it at the end, names that are not UTF-8
// included (QTemporaryDir reaches its files by their names decoded as UTF-8 and leaves those).
class ByteNamedDir : public QTemporaryDir
{
public:
    ~ByteNamedDir()
    {
        if (isValid())
            ::nftw(
                QFile::encodeName(path()).constData(),
                [](const char *name, const struct stat *, int, FTW *) { return ::remove(name); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }
    // The names of the folder's entries as bytes, "." and ".." left out.
    QList<QByteArray> Entries() const
    {
        QList<QByteArray> names;
        if (DIR *folder = ::opendir(QFile::encodeName(path()).constData())) {
            while (const dirent *entry = ::readdir(folder))
                if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                    names.append(entry->d_name);
            ::closedir(folder);
        }
        return names;
    }
};

// The bytes a hex string gives; blanks between groups of digits are skipped.
inline QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QString DataPath(const QString &name) { return QString::fromUtf8(KARTELO_TEST_DATA "/") + name; }

// The team's shared test data, outside the project: the BMP conformance suite in bmpsuite/.
// Its folder is the build's KARTELO_SHARED_TESTDATA (see the top CMakeLists.txt).
inline QString SharedPath(const QString &name) { return QString::fromUtf8(KARTELO_SHARED_DATA "/") + name; }

// Why a test that reads the BMP suite cannot run, and how to run it; empty when it can.
inline QString BmpSuiteMissing()
{
    const QString suite = SharedPath(u"bmpsuite"_s);
    if (QFileInfo(suite).isDir())
        return {};
    return u"needs the BMP conformance suite, which is not at %1: put it there, or configure with "
           u"-DKARTELO_SHARED_TESTDATA=<folder holding bmpsuite/>, to run it"_s.arg(suite);
}

// Little-endian 32-bit value as 4 bytes.
inline QByteArray Le32(quint32 v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(b, 4);
}

inline QByteArray Le16(quint16 v)
{
    const char b[2] = {char(v), char(v >> 8)};
    return QByteArray(b, 2);
}

// A text record payload: 32-bit count and bytes.
inline QByteArray Text(const QByteArray &bytes) { return Le32(quint32(bytes.size())) + bytes; }

// A picture of the given size whose pixel (x, y) has red x % 256, green y % 256, blue 0x55.
inline QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 0x55));
    return image;
}

// Qt's own reading of a picture file, its first frame, laid over white pixel by pixel.
inline QImage ReferenceOverWhite(const QString &path)
{
    QImageReader reader(path);
    const QImage read = reader.read().convertToFormat(QImage::Format_ARGB32);
    QImage out(read.size(), QImage::Format_RGB32);
    for (int y = 0; y < read.height(); ++y) {
        for (int x = 0; x < read.width(); ++x) {
            const QRgb c = read.pixel(x, y);
            const auto over = [a = qAlpha(c)](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            out.setPixel(x, y, qRgb(over(qRed(c)), over(qGreen(c)), over(qBlue(c))));
        }
    }
    return out;
}

// The largest difference of a channel between two pictures of the same size, or 256 when
// their sizes differ.
inline int Difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    }
    return most;
}

// Lets the event loop run until it has nothing left to do and would wait: the program is idle.
inline void Idle()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace testutil

// Skips the running test function (a whole data-driven one when used in its _data function)
// with one line that says why and how to run it, when the BMP suite is not there; fails it
// instead when the build names the suite's folder and so demands it.
#define KARTELO_NEEDS_BMPSUITE()                                                                                       \
    do {                                                                                                               \
        if (const QString missing = testutil::BmpSuiteMissing(); !missing.isEmpty()) {                                 \
            if (KARTELO_SHARED_DATA_REQUIRED)                                                                          \
                QFAIL(qPrintable(missing));                                                                            \
            QSKIP(qPrintable(missing));                                                                                \
        }                                                                                                              \
    } while (false)
