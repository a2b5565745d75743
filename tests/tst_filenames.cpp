// File names held as the bytes they are: their round trip, and the set file, pictures, drops
// and file dialogs reaching the file those bytes name.
#include "cardmanager.h"
#include "filedrop.h"
#include "filename.h"
#include "picture.h"
#include "setfilestart.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

namespace {

QByteArray Native(const ByteNamedDir &dir, const QByteArray &name)
{
    return QFile::encodeName(dir.path()) + '/' + name;
}

void WriteBytes(const QByteArray &path, const QByteArray &bytes)
{
    QFile file;
    const int handle = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(handle >= 0 && file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("foreign");
        QTest::newRow("UTF-8") << QByteArray("/tmp/\xe3\x82\xab\xe3\x83\xbc\xe3\x83\x89.kar") << false;
        QTest::newRow("four-byte UTF-8") << QByteArray("\xf0\x9f\x83\x8f") << false;
        QTest::newRow("Shift-JIS") << QByteArray("\x83\x4a\x81\x5b\x83\x68.kar") << true;
        QTest::newRow("Latin-1") << QByteArray("caf\xe9") << true;
        QTest::newRow("lone byte at the end") << QByteArray("bad\xff") << true;
        QTest::newRow("a surrogate in UTF-8 form") << QByteArray("\xed\xb3\xbf") << true;
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf"
                                                      "b")
                                        << true;
        QTest::newRow("cut short") << QByteArray("\xe3\x82") << true;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, foreign);
        const QString name = FileNameFromBytes(bytes);
        QCOMPARE(FileNameToBytes(name), bytes);
        QCOMPARE(HasForeignBytes(name), foreign);
        if (!foreign)
            QCOMPARE(name, QString::fromUtf8(bytes));
        QVERIFY(!name.contains(u'/') || bytes.contains('/')); // no byte becomes a folder step
    }

    void shownNames()
    {
        QCOMPARE(ShownFileName(FileNameFromBytes("a\x1b[2J\xff\n.kar")), u"a\\x1b[2J\\xff\\n.kar"_s);
        QCOMPARE(ShownFileName(u"雑談.kar"_s), u"雑談.kar"_s);
        QCOMPARE(SafeForTerminal(u"line 1\nline\t2\r\x9b"_s), u"line 1\nline\t2\\r\\x9b"_s);
    }

    // The set file, a picture, the drop check, a drop's URL and a dialog's choice all reach
    // the file of those bytes, never the one whose name reads the same in UTF-8 (the decoy).
    void filesAreReachedByTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("Shift-JIS") << QByteArray("\x83\x4a\x81\x5b\x83\x68");
        QTest::newRow("Latin-1") << QByteArray("caf\xe9");
        QTest::newRow("invalid byte") << QByteArray("bad\xff");
    }
    void filesAreReachedByTheirBytes()
    {
        QFETCH(QByteArray, name);
        ByteNamedDir dir;
        QVERIFY(dir.isValid());
        const QByteArray setBytes = Native(dir, name + ".kar");
        const QString setName = FileNameFromBytes(setBytes);
        const QString decoy = QFile::decodeName(setBytes);
        WriteFile(decoy, "decoy");

        TCardManager set;
        new TCard(new TCardHolder(&set));
        QVERIFY(set.SaveToFile(setName));
        QVERIFY(::access(setBytes.constData(), F_OK) == 0);
        QCOMPARE(ReadFile(decoy), QByteArray("decoy"));
        TCardManager read;
        QVERIFY(read.LoadFromFile(setName));
        QCOMPARE(read.Count(), 1);
        QVERIFY(StartsAsCardSetFile(setName));
        // Saved again over the old file, which keeps its mode.
        QCOMPARE(::chmod(setBytes.constData(), 0640), 0);
        QVERIFY(read.SaveToFile(setName));
        struct stat status;
        QCOMPARE(::stat(setBytes.constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0640u);
        QCOMPARE(dir.Entries().size(), 2);

        // A picture of that name.
        const QByteArray pictureBytes = Native(dir, name + ".bmp");
        WriteBytes(pictureBytes, TBitmap::FromImage(QImage(3, 2, QImage::Format_RGB32)).ToBytes());
        WriteFile(QFile::decodeName(pictureBytes), "no picture");
        QCOMPARE(ImportPictureFile(FileNameFromBytes(pictureBytes)).Width(), 3);

        // A drop names the file by a URL holding its bytes.
        QMimeData drop;
        drop.setUrls({QUrl::fromEncoded("file://" + setBytes.toPercentEncoding("/"))});
        QCOMPARE(FileNameToBytes(TFileDrop::DraggedFile(&drop)), setBytes);

        // A dialog gives it with U+FFFD in place of each foreign byte.
        QCOMPARE(FileNameToBytes(FileNameFromDialog(decoy)), decoy.toUtf8()); // that name is there
        QFile::remove(decoy);
        QCOMPARE(FileNameToBytes(FileNameFromDialog(decoy)), setBytes);
    }

    // Where two names of a folder read the same, the dialog's choice is not guessed at.
    void dialogChoiceThatTwoNamesReadAs()
    {
        ByteNamedDir dir;
        QVERIFY(dir.isValid());
        WriteBytes(Native(dir, "bad\xfe.kar"), "a");
        WriteBytes(Native(dir, "bad\xff.kar"), "b");
        const QString shown = QFile::decodeName(Native(dir, "bad\xff.kar"));
        QCOMPARE(FileNameFromDialog(shown), shown);
        QCOMPARE(FileNameToBytes(FileNameFromDialog(FileNameFromBytes(Native(dir, "bad\xff.kar")))),
                 Native(dir, "bad\xff.kar"));
    }
};

QTEST_MAIN(TestFileNames)
#include "tst_filenames.moc"
