// Recovery copies: the side file, the folder's list and clean-up, the keeper's writes and
// their faults, and copies left by a program killed while writing.

#include "cardmanager.h"
#include "filename.h"
#include "fulldisk.h"
#include "recoveryfolder.h"
#include "recoverykeeper.h"
#include "recoverylock.h"
#include "stream.h"
#include "testutil.h"
#include "text.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace kartelo;

namespace {

using TStatus = TRecoveryFolder::TEntry::TStatus;

QByteArray BytesOf(const TCardManager &set)
{
    TMemoryStream stream;
    set.SaveToStream(stream);
    return stream.Bytes();
}

// A set of `kinds` kinds of `cards` cards each, the messages telling them apart.
void Fill(TCardManager &set, int kinds, int cards, int round = 0)
{
    for (int k = 0; k < kinds; ++k) {
        auto *holder = new TCardHolder(&set);
        holder->SetName(ToAnsi(u"種類%1"_s.arg(k)));
        for (int c = 0; c < cards; ++c) {
            auto *card = new TCard(holder);
            card->SetMsg(ToAnsi(u"ぼやき %1-%2 %3"_s.arg(k).arg(c).arg(round)));
            card->SetSerious(c + round);
        }
    }
}

QStringList FilesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// The child of killedWhileWriting: rewrites its copy without a pause until it is killed.
int WriteForever(const QString &folder)
{
    TCardManager set;
    Fill(set, 3, 400);
    TRecoveryKeeper keeper(set, folder);
    keeper.Unsaved = [] { return true; };
    keeper.SetFile(u"/nowhere/deck.kar"_s, std::nullopt);
    keeper.SetDelays(0, 0, 0);
    QObject::connect(&keeper, &TRecoveryKeeper::Finished, &keeper, [&] {
        set.Items(0)->Items(0)->SetSerious(set.Items(0)->Items(0)->Serious + 1);
        new TCard(set.Items(1));
        keeper.Changed();
        keeper.Flush();
    });
    keeper.Changed();
    keeper.Flush();
    return QCoreApplication::exec();
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString folder;

    // A keeper on the set that says it has unsaved changes while `unsaved` is true, writing
    // as soon as asked.
    std::unique_ptr<TRecoveryKeeper> Keeper(const TCardManager &set, const bool &unsaved, const QString &where = {})
    {
        auto keeper = std::make_unique<TRecoveryKeeper>(set, where.isEmpty() ? folder : where);
        keeper->Unsaved = [&unsaved] { return unsaved; };
        keeper->SetDelays(10, 10000, 50);
        return keeper;
    }

    // Marks a change and has it written at once.
    static void WriteNow(TRecoveryKeeper &keeper)
    {
        keeper.Changed();
        keeper.Flush();
        keeper.WaitForWrites();
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        folder = dir.filePath(u"state/kartelo"_s);
        QDir(folder).removeRecursively();
    }

    void sideFileReadsBack()
    {
        TRecoveryInfo info;
        info.FileName = u"/home/u/デッキ.kar"_s;
        info.Written = QDateTime(QDate(2026, 12, 16), QTime(23, 1, 2, 345), Qt::UTC);
        info.Kinds = 3;
        info.Cards = 45;
        info.ProcessId = 4321;
        info.Bytes = 123456;
        info.Original = TFileStamp{999, QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC)};
        info.State = TRecoveryInfo::TState::Kept;
        const std::optional<TRecoveryInfo> back = TRecoveryInfo::FromJson(info.ToJson());
        QVERIFY(back);
        QCOMPARE(back->ToJson(), info.ToJson());
        QCOMPARE(back->FileName, info.FileName);
        QCOMPARE(back->Original, info.Original);
        QCOMPARE(back->State, info.State);

        info.FileName.clear();
        info.Original.reset();
        QCOMPARE(TRecoveryInfo::FromJson(info.ToJson())->ToJson(), info.ToJson());
    }

    // A file name that is not UTF-8 (Shift-JIS from an archive) comes back as the very same
    // bytes, and its file is stamped, so that Save after a restore goes to that file.
    void foreignFileNameReadsBack()
    {
        const QByteArray bytes = QFile::encodeName(dir.path()) + "/\x83\x66\x83\x62\x83\x4c.kar";
        const QString name = FileNameFromBytes(bytes);
        QVERIFY(HasForeignBytes(name));
        const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "12345", 5), 5);
        ::close(fd);
        const auto unlink = qScopeGuard([&] { ::unlink(bytes.constData()); });

        TRecoveryInfo info;
        info.FileName = name;
        info.Written = QDateTime::currentDateTimeUtc();
        info.Original = TFileStamp::Of(name);
        QVERIFY(info.Original);
        QCOMPARE(info.Original->Size, 5);
        const std::optional<TRecoveryInfo> back = TRecoveryInfo::FromJson(info.ToJson());
        QVERIFY(back);
        QCOMPARE(FileNameToBytes(back->FileName), bytes);
        QCOMPARE(TFileStamp::Of(back->FileName), info.Original);

        QByteArray damaged = info.ToJson();
        const qsizetype at = damaged.indexOf("\"file-bytes\": \"") + 15;
        damaged.insert(at, "*");
        QVERIFY(!TRecoveryInfo::FromJson(damaged));
    }

    void damagedSideFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        const QByteArray good = R"({"file":null,"written":"2026-12-16T23:00:00.000Z","kinds":1,"cards":2,)"
                                R"("pid":7,"bytes":10,"original":null,"state":"open"})";
        QVERIFY(TRecoveryInfo::FromJson(good));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << good.left(40);
        QTest::newRow("an array") << QByteArray("[1,2]");
        QTest::newRow("unknown state") << QByteArray(good).replace("\"open\"", "\"maybe\"");
        QTest::newRow("negative count") << QByteArray(good).replace("\"cards\":2", "\"cards\":-2");
        QTest::newRow("no time") << QByteArray(good).replace("2026-12-16T23:00:00.000Z", "yesterday");
        QTest::newRow("file a number") << QByteArray(good).replace("\"file\":null", "\"file\":5");
    }
    void damagedSideFileIsRefused()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!TRecoveryInfo::FromJson(json));
    }

    // Written after the pause, the same bytes as the set, the side file telling what it is;
    // the running keeper's own copy is no one else's to list; Save takes it away.
    void writesTheSetAndRemovesItOnSave()
    {
        TCardManager set;
        Fill(set, 2, 3);
        bool unsaved = true;
        auto keeper = Keeper(set, unsaved);
        keeper->SetFile(u"/home/u/deck.kar"_s, TFileStamp{77, QDateTime::currentDateTimeUtc()});
        QSignalSpy finished(keeper.get(), &TRecoveryKeeper::Finished);
        keeper->Changed();
        QVERIFY(finished.wait());
        const QString id = keeper->CopyId();
        QVERIFY(!id.isEmpty());
        const TRecoveryFolder &store = keeper->Folder();
        QCOMPARE(testutil::ReadFile(store.CopyPath(id)), BytesOf(set));
        const auto info = TRecoveryInfo::FromJson(testutil::ReadFile(store.InfoPath(id)));
        QVERIFY(info);
        QCOMPARE(info->FileName, u"/home/u/deck.kar"_s);
        QCOMPARE(info->Kinds, 2);
        QCOMPARE(info->Cards, 6);
        QCOMPARE(info->ProcessId, QCoreApplication::applicationPid());
        QCOMPARE(info->Original->Size, 77);
        QCOMPARE(info->State, TRecoveryInfo::TState::Open);
        QVERIFY(store.List().isEmpty());
        QVERIFY(!store.HoldsAny());
        QCOMPARE(QFile::permissions(folder) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        // A later change is written over it.
        new TCard(set.Items(1));
        keeper->Changed();
        QVERIFY(finished.wait());
        QCOMPARE(keeper->CopyId(), id);
        QCOMPARE(testutil::ReadFile(store.CopyPath(id)), BytesOf(set));

        unsaved = false;
        keeper->Saved();
        keeper->WaitForWrites();
        QCOMPARE(FilesIn(folder), QStringList());
    }

    void setWithoutChangesLeavesNothing()
    {
        TCardManager set;
        Fill(set, 1, 1);
        bool unsaved = false;
        auto keeper = Keeper(set, unsaved);
        keeper->Changed();
        keeper->Flush();
        keeper->Drop();
        keeper->WaitForWrites();
        QVERIFY(!QFileInfo::exists(folder));

        // Written once, then undone to the saved state: the copy goes when next due.
        unsaved = true;
        WriteNow(*keeper);
        QCOMPARE(FilesIn(folder).size(), 3);
        unsaved = false;
        WriteNow(*keeper);
        QCOMPARE(FilesIn(folder), QStringList());
    }

    // Changes that keep coming are written all the same, at the longest interval.
    void writesWhileChangesKeepComing()
    {
        TCardManager set;
        Fill(set, 1, 1);
        bool unsaved = true;
        auto keeper = Keeper(set, unsaved);
        keeper->SetDelays(100000, 200, 50);
        QSignalSpy finished(keeper.get(), &TRecoveryKeeper::Finished);
        QElapsedTimer typing;
        typing.start();
        while (finished.isEmpty() && typing.elapsed() < 20000) {
            keeper->Changed();
            QTest::qWait(20);
        }
        QVERIFY(!finished.isEmpty());
        QVERIFY(QFileInfo::exists(keeper->Folder().CopyPath(keeper->CopyId())));
    }

    // Dropped: the latest changes written, marked dropped, the lock gone; listed for 復元.
    void dropKeepsTheLatestChanges()
    {
        TCardManager set;
        Fill(set, 2, 2);
        bool unsaved = true;
        auto keeper = Keeper(set, unsaved);
        WriteNow(*keeper);
        const QString id = keeper->CopyId();
        set.Items(0)->Items(0)->SetMsg("typed just before closing");
        keeper->Changed();
        keeper->Drop();
        keeper->WaitForWrites();
        QVERIFY(keeper->CopyId().isEmpty());
        const QList<TRecoveryFolder::TEntry> entries = keeper->Folder().List();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].Id, id);
        QCOMPARE(entries[0].Status, TStatus::Dropped);
        QCOMPARE(testutil::ReadFile(keeper->Folder().CopyPath(id)), BytesOf(set));
        QVERIFY(!QFileInfo::exists(keeper->Folder().LockPath(id)));

        // Dropped again with nothing new: nothing more.
        keeper->Drop();
        keeper->WaitForWrites();
        QCOMPARE(keeper->Folder().List().size(), 1);

        // The next set's changes go to a copy of their own.
        WriteNow(*keeper);
        QVERIFY(!keeper->CopyId().isEmpty() && keeper->CopyId() != id);
    }

    // A keeper that ends without Drop (the program killed) leaves its copy, which no lock
    // holds any more: an abnormal end, offered back.
    void abnormalEndIsFound()
    {
        TCardManager set;
        Fill(set, 3, 4);
        bool unsaved = true;
        auto keeper = Keeper(set, unsaved);
        keeper->SetFile(u"/home/u/deck.kar"_s, std::nullopt);
        WriteNow(*keeper);
        const QString id = keeper->CopyId();
        keeper.reset();
        const QList<TRecoveryFolder::TEntry> entries = TRecoveryFolder(folder).List();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].Id, id);
        QCOMPARE(entries[0].Status, TStatus::Crashed);
        QCOMPARE(entries[0].Info.Cards, 12);
        QCOMPARE(entries[0].Info.FileName, u"/home/u/deck.kar"_s);

        // Another editor taking it over holds it: it is no longer listed.
        std::unique_ptr<TRecoveryLock> lock = TRecoveryFolder(folder).TakeLock(id);
        QVERIFY(lock);
        QVERIFY(TRecoveryFolder(folder).List().isEmpty());
        QVERIFY(!TRecoveryFolder(folder).HoldsAny());
        QVERIFY(!TRecoveryFolder(folder).TakeLock(id));
    }

    void twoEditorsKeepTwoCopies()
    {
        TCardManager first, second;
        Fill(first, 1, 2);
        Fill(second, 4, 1);
        bool unsaved = true;
        auto one = Keeper(first, unsaved), two = Keeper(second, unsaved);
        for (int round = 0; round < 3; ++round) {
            new TCard(first.Items(0));
            new TCardHolder(&second);
            one->Changed();
            two->Changed();
            one->Flush();
            two->Flush();
            one->WaitForWrites();
            two->WaitForWrites();
        }
        QVERIFY(one->CopyId() != two->CopyId());
        QCOMPARE(testutil::ReadFile(one->Folder().CopyPath(one->CopyId())), BytesOf(first));
        QCOMPARE(testutil::ReadFile(two->Folder().CopyPath(two->CopyId())), BytesOf(second));
    }

    // A state folder that cannot be made: the write fails, and is tried again until it can.
    void unwritableFolderIsRetried()
    {
        const QString blocked = dir.filePath(u"blocked"_s);
        QDir(blocked).removeRecursively();
        testutil::WriteFile(blocked, "a file where a folder should be");
        TCardManager set;
        Fill(set, 1, 3);
        bool unsaved = true;
        auto keeper = Keeper(set, unsaved, blocked + u"/kartelo"_s);
        QSignalSpy finished(keeper.get(), &TRecoveryKeeper::Finished);
        // Tried again and again, it says so in one line on standard error, no more.
        QTemporaryFile said;
        QVERIFY(said.open());
        std::fflush(stderr);
        const int stderrWas = ::dup(STDERR_FILENO);
        ::dup2(said.handle(), STDERR_FILENO);
        keeper->Changed();
        QTRY_VERIFY(finished.size() >= 3);
        std::fflush(stderr);
        ::dup2(stderrWas, STDERR_FILENO);
        ::close(stderrWas);
        QByteArrayList told;
        for (const QByteArray &line : testutil::ReadFile(said.fileName()).split('\n'))
            if (line.startsWith("kartelo: "))
                told << line;
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].startsWith("kartelo: the recovery copy cannot be written: "));
        QVERIFY(!QFileInfo::exists(blocked + u"/kartelo"_s));
        QFile::remove(blocked);
        QTRY_VERIFY(QFileInfo::exists(keeper->Folder().CopyPath(keeper->CopyId())));
        QCOMPARE(testutil::ReadFile(keeper->Folder().CopyPath(keeper->CopyId())), BytesOf(set));
    }

    // A full disk: nothing half written is left, and the next write once there is room takes.
    void fullDiskIsRetried()
    {
        const QString mount = dir.filePath(u"small"_s);
        QVERIFY(QDir().mkpath(mount));
        if (!fulldisk::MountSmall(mount))
            QSKIP("needs to mount a small file system (root) to fill a disk");
        const auto unmount = qScopeGuard([&] { fulldisk::Unmount(mount); });
        fulldisk::FillUp(mount);
        TCardManager set;
        Fill(set, 2, 50);
        bool unsaved = true;
        auto keeper = Keeper(set, unsaved, mount + u"/kartelo"_s);
        QSignalSpy finished(keeper.get(), &TRecoveryKeeper::Finished);
        keeper->Changed();
        QVERIFY(finished.wait());
        QVERIFY(!QFileInfo::exists(keeper->Folder().CopyPath(keeper->CopyId())));
        QVERIFY(QFile::remove(mount + u"/filler"_s));
        QTRY_VERIFY(QFileInfo::exists(keeper->Folder().InfoPath(keeper->CopyId())));
        QCOMPARE(testutil::ReadFile(keeper->Folder().CopyPath(keeper->CopyId())), BytesOf(set));
        keeper.reset();
        QCOMPARE(TRecoveryFolder(mount + u"/kartelo"_s).List().at(0).Status, TStatus::Crashed);
    }

    void damagedCopiesAreListedUnreadable_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("copy cut short") << u"cut"_s;
        QTest::newRow("copy missing") << u"no copy"_s;
        QTest::newRow("side file missing") << u"no side file"_s;
        QTest::newRow("side file garbage") << u"garbage"_s;
    }
    void damagedCopiesAreListedUnreadable()
    {
        QFETCH(QString, damage);
        TCardManager set;
        Fill(set, 2, 20);
        TRecoveryFolder store(folder);
        TRecoveryInfo info;
        info.Written = QDateTime::currentDateTimeUtc();
        store.Write(u"x"_s, set, info);
        const QByteArray bytes = testutil::ReadFile(store.CopyPath(u"x"_s));
        if (damage == u"cut"_s)
            testutil::WriteFile(store.CopyPath(u"x"_s), bytes.left(bytes.size() - 30));
        else if (damage == u"no copy"_s)
            QFile::remove(store.CopyPath(u"x"_s));
        else if (damage == u"no side file"_s)
            QFile::remove(store.InfoPath(u"x"_s));
        else
            testutil::WriteFile(store.InfoPath(u"x"_s), "\x01\x02{{{");
        const QList<TRecoveryFolder::TEntry> entries = store.List();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].Status, TStatus::Unreadable);
        QVERIFY(entries[0].Time.isValid());
        QVERIFY(store.HoldsAny()); // the window's 復元 stays available for it
    }

    // Killed between replacing the copy and replacing its side file: the copy is whole, and
    // read through for its counts.
    void copyNewerThanItsSideFile()
    {
        TCardManager set;
        Fill(set, 2, 5);
        TRecoveryFolder store(folder);
        TRecoveryInfo info;
        info.Written = QDateTime::currentDateTimeUtc();
        store.Write(u"x"_s, set, info);
        new TCard(set.Items(0));
        QVERIFY(set.SaveToFile(store.CopyPath(u"x"_s)));
        const QList<TRecoveryFolder::TEntry> entries = store.List();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].Status, TStatus::Crashed);
        QCOMPARE(entries[0].Info.Cards, 11);
    }

    // Dropped copies older than two weeks, and beyond the twenty newest, go at start; copies
    // of an abnormal end stay until they are offered.
    void pruneKeepsTheNewest()
    {
        TCardManager set;
        Fill(set, 1, 1);
        TRecoveryFolder store(folder);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        auto write = [&](const QString &id, qint64 hoursAgo, TRecoveryInfo::TState state) {
            TRecoveryInfo info;
            info.Written = now.addSecs(-hoursAgo * 3600);
            info.State = state;
            store.Write(id, set, info);
        };
        for (int i = 0; i < 24; ++i)
            write(u"dropped-%1"_s.arg(i, 2, 10, QChar(u'0')), i, TRecoveryInfo::TState::Dropped);
        write(u"kept-old"_s, 15 * 24, TRecoveryInfo::TState::Kept);
        write(u"crashed-old"_s, 40 * 24, TRecoveryInfo::TState::Open);
        store.Prune(now);
        QStringList left;
        for (const TRecoveryFolder::TEntry &entry : store.List())
            left << entry.Id;
        QStringList expected{u"crashed-old"_s};
        for (int i = 0; i < 20; ++i)
            expected << u"dropped-%1"_s.arg(i, 2, 10, QChar(u'0'));
        left.sort();
        QCOMPARE(left, expected);
    }

    // Dropped copies go once more than fourteen days have passed, however many midnights.
    void pruneByAge_data()
    {
        QTest::addColumn<qint64>("minutesAgo");
        QTest::addColumn<bool>("kept");
        QTest::newRow("13 days 23 hours") << qint64((13 * 24 + 23) * 60) << true;
        QTest::newRow("14 days less a minute") << qint64(14 * 24 * 60 - 1) << true;
        QTest::newRow("14 days 1 hour, 14 midnights") << qint64((14 * 24 + 1) * 60) << false;
        QTest::newRow("15 days") << qint64(15 * 24 * 60) << false;
    }
    void pruneByAge()
    {
        QFETCH(qint64, minutesAgo);
        QFETCH(bool, kept);
        TCardManager set;
        Fill(set, 1, 1);
        TRecoveryFolder store(folder);
        const QDateTime now(QDate(2026, 12, 16), QTime(23, 0), Qt::UTC);
        TRecoveryInfo info;
        info.Written = now.addSecs(-minutesAgo * 60);
        info.State = TRecoveryInfo::TState::Dropped;
        store.Write(u"x"_s, set, info);
        store.Prune(now);
        QCOMPARE(store.List().size(), kept ? 1 : 0);
    }

    // What writes cut off by a kill left in the folder goes once it is a day old; a write
    // under way, and a file that is none of the folder's, stay.
    void pruneRemovesUnfinishedWrites()
    {
        QVERIFY(QDir().mkpath(folder));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        auto make = [&](const QString &name, qint64 hoursAgo) {
            QFile file(folder + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("partial") == 7 && file.flush()); // written before the time is set
            QVERIFY(file.setFileTime(now.addSecs(-hoursAgo * 3600), QFileDevice::FileModificationTime));
        };
        make(u".kartelo-a1B2c3"_s, 25);
        make(u"20261217T000000000-1-1.kar.Ab12Cd"_s, 25);
        make(u"20261217T000000000-1-1.json.Ab12Cd"_s, 25);
        make(u".kartelo-x9Y8z7"_s, 1);
        make(u"notes.txt"_s, 25);
        TRecoveryFolder(folder).Prune(now);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{u".kartelo-x9Y8z7"_s, u"notes.txt"_s}));
    }

    // The session ends (logout): the latest changes are written and marked dropped before
    // RecordEnd returns. Should the editor go on, its next write makes the copy its own again.
    void recordEndWritesAtOnce()
    {
        TCardManager set;
        Fill(set, 2, 3);
        bool unsaved = true;
        auto keeper = Keeper(set, unsaved);
        WriteNow(*keeper);
        const QString id = keeper->CopyId();
        set.Items(1)->Items(2)->SetMsg("typed just before logging out");
        keeper->Changed();
        keeper->RecordEnd();
        QCOMPARE(testutil::ReadFile(keeper->Folder().CopyPath(id)), BytesOf(set));
        QCOMPARE(TRecoveryInfo::FromJson(testutil::ReadFile(keeper->Folder().InfoPath(id)))->State,
                 TRecoveryInfo::TState::Dropped);
        QVERIFY(!TRecoveryLock::IsHeld(keeper->Folder().LockPath(id)));

        new TCard(set.Items(0));
        WriteNow(*keeper);
        QCOMPARE(keeper->CopyId(), id);
        QCOMPARE(testutil::ReadFile(keeper->Folder().CopyPath(id)), BytesOf(set));
        QCOMPARE(TRecoveryInfo::FromJson(testutil::ReadFile(keeper->Folder().InfoPath(id)))->State,
                 TRecoveryInfo::TState::Open);
        QVERIFY(keeper->Folder().List().isEmpty());
        QVERIFY(!keeper->Folder().HoldsAny());
    }

    // A program killed at any moment while it writes leaves a copy that reads as a whole set.
    void killedWhileWriting()
    {
        QRandomGenerator random(20261216);
        const QString self = QCoreApplication::applicationFilePath();
        for (int round = 0; round < 25; ++round) {
            QProcess child;
            child.setProgram(self);
            child.setArguments({u"--write-forever"_s, folder});
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start();
            QVERIFY(child.waitForStarted());
            QTest::qWait(80 + int(random.bounded(400)));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished());
            for (const TRecoveryFolder::TEntry &entry : TRecoveryFolder(folder).List()) {
                QCOMPARE(entry.Status, TStatus::Crashed);
                TCardManager copy;
                QVERIFY(copy.LoadFromFile(TRecoveryFolder(folder).CopyPath(entry.Id)));
                QCOMPARE(BytesOf(copy), testutil::ReadFile(TRecoveryFolder(folder).CopyPath(entry.Id)));
                QCOMPARE(copy.Count(), 3);
                QCOMPARE(entry.Info.Kinds, 3);
                QVERIFY(copy.Items(1)->Count() >= 400);
            }
        }
        QVERIFY(!TRecoveryFolder(folder).List().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--write-forever") == 0) {
        QCoreApplication app(argc, argv);
        return WriteForever(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
