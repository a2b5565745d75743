// Saving and loading card set files on disk: reports of files that cannot be opened, and a
// save that never destroys the file it replaces.
#include "cardmanager.h"
#include "errors.h"
#include "stream.h"
#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kartelo;
using namespace testutil;

namespace {

struct Reports
{
    QStringList captions;
    void Attach(TCardManager &m)
    {
        m.OnOpenFailure = [this](const QString &caption, const QString &text) {
            if (text != QStringLiteral(u"ファイルがオープンできませんでした。"))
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
    const Bitmap picture = Bitmap::FromImage(image);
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

} // namespace

class TestCardFileIo : public QObject
{
    Q_OBJECT
private slots:
    void emptyPathsFailTheirAssertions()
    {
        TCardManager m;
        Reports reports;
        reports.Attach(m);
        const std::pair<std::function<void()>, QString> cases[] = {
            {[&] { m.LoadFromFile(QString()); }, QStringLiteral(u"TCardManager::LoadFromFile ... ファイル名が空です")},
            {[&] { m.SaveToFile(QString()); }, QStringLiteral(u"TCardManager::SaveToFile ... ファイル名が空です")}};
        for (const auto &[call, text] : cases) {
            try {
                call();
                QFAIL("no assertion");
            } catch (const EAssertionFailed &e) {
                QVERIFY2(e.Message().startsWith(text + QStringLiteral(u" (cardmanager.cpp, ")), qPrintable(e.Message()));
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
        const QString missingFolder = dir.filePath(QStringLiteral(u"no/such/folder/set.kar"));
        QVERIFY(!m.SaveToFile(missingFolder));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral(u"no"))));
        QVERIFY(!m.SaveToFile(dir.path())); // a folder
        QVERIFY(!m.LoadFromFile(dir.filePath(QStringLiteral(u"missing.kar"))));
        QVERIFY(!m.LoadFromFile(dir.path()));
        QCOMPARE(reports.captions, (QStringList{QStringLiteral(u"ファイルの保存"), QStringLiteral(u"ファイルの保存"),
                                                QStringLiteral(u"ファイルの読み込み"), QStringLiteral(u"ファイルの読み込み")}));
        QCOMPARE(m.Count(), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void saveAndLoadRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(u"セット.kar"));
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
        const QString path = dir.filePath(QStringLiteral(u"set.kar"));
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
                 QStringList{QStringLiteral(u"set.kar")});
    }

    void savingThroughASymlinkKeepsTheLink()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral(u"real.kar"));
        const QString link = dir.filePath(QStringLiteral(u"link.kar"));
        WriteFile(target, "x");
        QVERIFY(QFile::link(target, link));
        TCardManager m;
        new TCardHolder(&m);
        QVERIFY(m.SaveToFile(link));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadFile(target), Saved(m));
    }

    // A file in a folder that takes no new files is written in place. As root, the save runs
    // in a child process that drops to an unprivileged user, for whom the folder is closed.
    void fileInReadOnlyFolderIsWrittenInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(u"set.kar"));
        WriteFile(path, "old");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                        | QFileDevice::WriteOther);
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther);
        TCardManager m;
        new TCardHolder(&m);
        bool saved = false;
        if (geteuid() == 0) {
            const pid_t child = fork();
            if (child == 0) {
                const bool ok = setgid(65534) == 0 && setuid(65534) == 0 && m.SaveToFile(path);
                _exit(ok ? 0 : 1);
            }
            int status = 0;
            waitpid(child, &status, 0);
            saved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        } else {
            saved = m.SaveToFile(path);
        }
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(saved);
        QCOMPARE(ReadFile(path), Saved(m));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{QStringLiteral(u"set.kar")});
    }

    // A file cut at any offset loads without crashing; what came before the cut is kept.
    void everyCutOfARichFileLoads()
    {
        KARTELO_NEEDS_BMPSUITE();
        TCardManager rich;
        auto *kind = new TCardHolder(&rich);
        kind->SetName("kind one");
        const QByteArray pictures[] = {ReadFile(SharedPath(QStringLiteral(u"bmpsuite/g/pal4rle.bmp"))),
                                       ReadFile(SharedPath(QStringLiteral(u"bmpsuite/g/pal8os2.bmp"))),
                                       ReadFile(SharedPath(QStringLiteral(u"bmpsuite/g/rgb16-565.bmp")))};
        for (const QByteArray &bytes : pictures) {
            auto *card = new TCard(kind);
            const Bitmap picture = Bitmap::FromFileBytes(bytes);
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
            } catch (const KarteloError &) {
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
