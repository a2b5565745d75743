// Saving and loading card set files on disk: reports of files that cannot be opened, and a
// save that never destroys the file it replaces.
#include "cardmanager.h"
#include "errors.h"
#include "failingstream.h"
#include "fulldisk.h"
#include "safesave.h"
#include "stream.h"
#include "testutil.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

namespace {

struct Reports
{
    QStringList captions;
    void Attach(TCardManager &m)
    {
        m.OnOpenFailure = [this](const QString &caption, const QString &text) {
            if (text != u"ファイルがオープンできませんでした。"_s)
                qFatal("unexpected text");
            captions << caption;
        };
    }
};

// A set whose file is a few hundred kilobytes: two kinds, cards with pictures.
void Fill(TCardManager &m, int cards)
{
    QImage image(120, 170, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    const TBitmap picture = TBitmap::FromImage(image);
    for (int k = 0; k < 2; ++k) {
        auto *kind = new TCardHolder(&m);
        for (int c = 0; c < cards; ++c) {
            auto *card = new TCard(kind);
            card->Bitmap.Assign(&picture);
            card->SetAddRes(c);
        }
    }
}

QByteArray Saved(const TCardManager &m)
{
    TMemoryStream s;
    m.SaveToStream(s);
    return s.Bytes();
}

// Lowers the process's file size limit for the life of the object; writes past it fail
// with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

enum class Limit { None, FileSize, FullDisk };

// Runs the function in a child process and gives its result, the child's exit status (-1
// when the child did not end normally).
int InChild(const std::function<int()> &body)
{
    const pid_t child = fork();
    if (child == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The file's bytes, or nothing when it cannot be read.
QByteArray Contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// As root, becomes the unprivileged user "nobody"; any other user already is one.
bool DropPrivileges() { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); }

// Mounts a file system of 64 KB on the folder, in a mount namespace of the process's own.
bool MountSmallFileSystem(const QString &folder)
{
    return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && fulldisk::MountSmall(folder);
}

} // namespace

class TestCardFileIo : public QObject
{
    Q_OBJECT
private slots:
    void deviceStreamReadsEachPatternInOrder()
    {
        // Small reads, reads straight into the caller's memory and reads across the buffer's
        // fills (which start small after a read straight through and grow), each checked
        // against the bytes, to the end of the device and past it.
        QByteArray bytes(300 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7 + i / 251) % 256);
        const std::vector<std::vector<qint64>> patterns = {
            {1, 3, 100, 61200, 1, 4, 2000, 61200, 50, 1023, 1, 1024, 5000, 8, 70000},
            {4096, 1, 1025, 4095, 4096, 1, 1, 1, 2047, 2048, 65536, 3, 65533},
            {70000, 20, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 40000},
            {1, 1, 1, 1, 300 * 1024}, // the end: a read cut short
        };
        for (const std::vector<qint64> &pattern : patterns) {
            QBuffer device(&bytes);
            QVERIFY(device.open(QIODevice::ReadOnly));
            TDeviceStream stream(device, bytes.size());
            qint64 at = 0;
            for (const qint64 size : pattern) {
                QByteArray read(qsizetype(size), '\0');
                const qint64 expected = std::min<qint64>(size, bytes.size() - at);
                QCOMPARE(stream.Read(read.data(), size), expected);
                QCOMPARE(read.left(qsizetype(expected)), bytes.mid(qsizetype(at), qsizetype(expected)));
                at += expected;
                QCOMPARE(stream.Position(), at);
            }
            char more;
            if (at == bytes.size())
                QCOMPARE(stream.Read(&more, 1), 0);
        }
    }

    void emptyPathsFailTheirAssertions()
    {
        TCardManager m;
        Reports reports;
        reports.Attach(m);
        const std::pair<std::function<void()>, QString> cases[] = {
            {[&] { m.LoadFromFile(QString()); }, u"TCardManager::LoadFromFile ... ファイル名が空です"_s},
            {[&] { m.SaveToFile(QString()); }, u"TCardManager::SaveToFile ... ファイル名が空です"_s}};
        for (const auto &[call, text] : cases) {
            try {
                call();
                QFAIL("no assertion");
            } catch (const EAssertionFailed &e) {
                QVERIFY2(e.Message().startsWith(text + u" (cardmanager.cpp, "_s), qPrintable(e.Message()));
            }
        }
        QVERIFY(reports.captions.isEmpty());
    }

    void filesThatCannotBeOpenedAreReported()
    {
        QTemporaryDir dir;
        TCardManager m;
        new TCardHolder(&m);
        Reports reports;
        reports.Attach(m);
        const QString missingFolder = dir.filePath(u"no/such/folder/set.kar"_s);
        QVERIFY(!m.SaveToFile(missingFolder));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"no"_s)));
        QVERIFY(!m.SaveToFile(dir.path())); // a folder
        QVERIFY(!m.LoadFromFile(dir.filePath(u"missing.kar"_s)));
        QVERIFY(!m.LoadFromFile(dir.path()));
        QCOMPARE(
            reports.captions,
            (QStringList{u"ファイルの保存"_s, u"ファイルの保存"_s, u"ファイルの読み込み"_s, u"ファイルの読み込み"_s}));
        QCOMPARE(m.Count(), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void saveAndLoadRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"セット.kar"_s);
        TCardManager m;
        Fill(m, 3);
        QVERIFY(m.SaveToFile(path));
        QCOMPARE(ReadFile(path), Saved(m));
        TCardManager back;
        QVERIFY(back.LoadFromFile(path));
        QCOMPARE(Saved(back), Saved(m));
        // Saving again replaces the file.
        new TCardHolder(&m);
        QVERIFY(m.SaveToFile(path));
        QCOMPARE(ReadFile(path), Saved(m));
    }

    // A write that fails half way (here: the file size limit) leaves the old file exactly as
    // it was and no temporary file behind.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"set.kar"_s);
        const QByteArray old = QByteArray("old contents");
        WriteFile(path, old);
        TCardManager m;
        Fill(m, 20); // about 2.5 MB
        {
            FileSizeLimit limit(256 * 1024);
            QVERIFY_THROWS_EXCEPTION(EWriteError, m.SaveToFile(path));
        }
        QCOMPARE(ReadFile(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{u"set.kar"_s});
    }

    // A save that fails after any number of bytes of a set rich in pictures (every stored
    // form) raises the write error and leaves the old file byte for byte, with no temporary
    // file behind; given every byte, it replaces the file.
    void saveFailingAtEveryOffsetKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"set.kar"_s);
        const QByteArray old = ReadFile(DataPath(u"one-kind-one-card.kar"_s));
        WriteFile(path, old);
        TCardManager rich;
        QVERIFY(rich.LoadFromFile(DataPath(u"rich-pictures.kar"_s)));
        const QByteArray whole = Saved(rich);
        QVERIFY(whole.size() > 8000);
        const auto saveFailingAfter = [&](qint64 limit) {
            return SaveFileSafely(path, [&](TStream &stream) {
                TFailingStream failing(stream, limit);
                rich.SaveToStream(failing);
            });
        };
        for (qint64 limit = 0; limit < whole.size(); ++limit) {
            const QString at = u"failing after %1 bytes"_s.arg(limit);
            QVERIFY_THROWS_EXCEPTION(EWriteError, saveFailingAfter(limit));
            QVERIFY2(ReadFile(path) == old, qPrintable(at));
            QVERIFY2(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                         == QStringList{u"set.kar"_s},
                     qPrintable(at));
        }
        QVERIFY(saveFailingAfter(whole.size()));
        QCOMPARE(ReadFile(path), whole);
    }

    void savingThroughASymlinkKeepsTheLink()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"real.kar"_s);
        const QString link = dir.filePath(u"link.kar"_s);
        WriteFile(target, "x");
        QVERIFY(QFile::link(target, link));
        TCardManager m;
        new TCardHolder(&m);
        QVERIFY(m.SaveToFile(link));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadFile(target), Saved(m));
    }

    // A file in a folder that takes no new file is never written in place: a write that failed
    // part way (a file size limit, a full disk) would leave neither the old set nor the new
    // one. The save is refused as a file that cannot be opened, and the old file stays. Each
    // case runs in a child process that, as root, drops to an unprivileged user for whom the
    // folder is closed. The full disk is a small file system mounted in the child's own
    // namespace; where mounting is not allowed, every write to a file fails as on a full disk.
    void fileInReadOnlyFolderIsNeverWrittenInPlace_data()
    {
        QTest::addColumn<int>("limitCase");
        QTest::newRow("writes would succeed") << int(Limit::None);
        QTest::newRow("file size limit") << int(Limit::FileSize);
        QTest::newRow("full file system") << int(Limit::FullDisk);
    }
    void fileInReadOnlyFolderIsNeverWrittenInPlace()
    {
        QFETCH(int, limitCase);
        const auto limit = Limit(limitCase);
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"closed"_s);
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther));
        const QString path = folder + u"/set.kar"_s;
        const bool mount =
            limit == Limit::FullDisk && InChild([&] { return MountSmallFileSystem(folder) ? 0 : 1; }) == 0;
        if (limit == Limit::FullDisk)
            qInfo(mount ? "full disk: a 64 KB file system"
                        : "full disk: writes fail with ENOSPC (mounting not allowed)");
        TCardManager m;
        Fill(m, 20); // about 2.5 MB
        const int status = InChild([&] {
            if (mount && !MountSmallFileSystem(folder))
                return 20;
            const QByteArray old("old contents");
            WriteFile(path, old);
            if (mount)
                fulldisk::FillUp(folder);
            QFile::setPermissions(path,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                      | QFileDevice::WriteOther);
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
            const QStringList entries = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
            if (!DropPrivileges())
                return 21;
            if (QFile probe(folder + u"/probe"_s); probe.open(QIODevice::WriteOnly))
                return 22; // the folder is open to the user: the case would show nothing
            std::optional<FileSizeLimit> sizeLimit;
            if (limit == Limit::FileSize)
                sizeLimit.emplace(64 * 1024);
            if (limit == Limit::FullDisk && !mount && !fulldisk::FailWrites())
                return 23;
            Reports reports;
            reports.Attach(m);
            try {
                if (m.SaveToFile(path))
                    return 10; // written in place
            } catch (const EKarteloError &) {
                return Contents(path) == old ? 11 : 12; // 12: the old set is lost
            }
            if (Contents(path) != old)
                return 12;
            if (reports.captions != QStringList{u"ファイルの保存"_s})
                return 13;
            if (QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden) != entries)
                return 14;
            return 0;
        });
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // 10: written in place; 11: a write error, the old file kept; 12: the old set lost;
        // 13: not reported as a file that cannot be opened; 14: a file left behind.
        QCOMPARE(status, 0);
    }

    // A path that names something other than a regular file, after following symbolic links,
    // is a file that cannot be opened: a pipe or a device is never replaced by a file.
    void specialFilesAreNotReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("throughLink");
        for (const bool link : {false, true}) {
            QTest::addRow("pipe%s", link ? " through a link" : "") << u"pipe"_s << link;
            QTest::addRow("device%s", link ? " through a link" : "") << u"device"_s << link;
        }
    }
    void specialFilesAreNotReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const QString special = dir.filePath(u"special"_s);
        const QByteArray name = QFile::encodeName(special);
        if (kind == u"pipe"_s) {
            QCOMPARE(mkfifo(name.constData(), 0666), 0);
        } else if (mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) { // as /dev/null
            QCOMPARE(geteuid(), uid_t(0));                                        // only root makes devices
            QSKIP("making a device needs root");
        }
        const QString path = throughLink ? dir.filePath(u"link.kar"_s) : special;
        if (throughLink)
            QVERIFY(QFile::link(special, path));
        TCardManager m;
        new TCardHolder(&m);
        Reports reports;
        reports.Attach(m);
        QVERIFY(!m.SaveToFile(path));
        QCOMPARE(reports.captions, QStringList{u"ファイルの保存"_s});
        struct stat st;
        QCOMPARE(lstat(name.constData(), &st), 0);
        QCOMPARE(st.st_mode & S_IFMT, kind == u"pipe"_s ? mode_t(S_IFIFO) : mode_t(S_IFCHR));
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System).size(),
            throughLink ? 2 : 1);
    }

    // A file replaced by a save keeps its owner, group and mode where the user may set them:
    // root saving over another user's file leaves it that user's.
    void replacedFileKeepsItsOwnerAndMode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"set.kar"_s);
        const QByteArray name = QFile::encodeName(path);
        WriteFile(path, "old");
        const bool root = geteuid() == 0;
        const uid_t owner = root ? 65534 : geteuid();
        const gid_t group = root ? 65534 : getegid();
        QCOMPARE(chown(name.constData(), owner, group), 0);
        QCOMPARE(chmod(name.constData(), 02640), 0); // set-group-ID too
        TCardManager m;
        new TCardHolder(&m);
        QVERIFY(m.SaveToFile(path));
        QCOMPARE(ReadFile(path), Saved(m));
        struct stat st;
        QCOMPARE(stat(name.constData(), &st), 0);
        QCOMPARE(st.st_uid, owner);
        QCOMPARE(st.st_gid, group);
        QCOMPARE(st.st_mode & 07777, mode_t(02640));
    }

    // A file cut at any offset loads without crashing; what came before the cut is kept.
    void everyCutOfARichFileLoads()
    {
        KARTELO_NEEDS_BMPSUITE();
        TCardManager rich;
        auto *kind = new TCardHolder(&rich);
        kind->SetName("kind one");
        const QByteArray pictures[] = {ReadFile(SharedPath(u"bmpsuite/g/pal4rle.bmp"_s)),
                                       ReadFile(SharedPath(u"bmpsuite/g/pal8os2.bmp"_s)),
                                       ReadFile(SharedPath(u"bmpsuite/g/rgb16-565.bmp"_s))};
        for (const QByteArray &bytes : pictures) {
            auto *card = new TCard(kind);
            const TBitmap picture = TBitmap::FromFileBytes(bytes);
            card->Bitmap.Assign(&picture);
            card->SetMsg("line\r\nline");
            card->SetKotehan(1);
        }
        new TCard(new TCardHolder(&rich));
        const QByteArray whole = Saved(rich);

        int previousCards = 0;
        for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
            TCardManager m;
            TMemoryStream s(whole.left(cut));
            try {
                m.LoadFromStream(s);
            } catch (const EKarteloError &) {
                // a picture cut inside its headers: loading stops with the read error
            }
            int cards = 0;
            for (qsizetype k = 0; k < m.Count(); ++k) {
                cards += int(m.Items(k)->Count());
                for (qsizetype c = 0; c < m.Items(k)->Count(); ++c) {
                    // A card is appended when its tag is read, so every card before the last
                    // one read is complete.
                    const bool last = k == m.Count() - 1 && c == m.Items(k)->Count() - 1;
                    if (!last) {
                        TMemoryStream a, b;
                        m.Items(k)->Items(c)->SaveToStream(a);
                        rich.Items(k)->Items(c)->SaveToStream(b);
                        QVERIFY2(a.Bytes() == b.Bytes(), qPrintable(QString::number(cut)));
                    }
                }
            }
            QVERIFY(cards >= previousCards);
            previousCards = cards;
        }
        QCOMPARE(previousCards, 4);
    }
};

QTEST_MAIN(TestCardFileIo)
#include "tst_cardfileio.moc"
