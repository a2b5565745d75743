// Recovery copies: the side file, the folder's list and clean-up, the keeper's writes and
// their faults, and copies left by a program killed while writing.

#include "cardmanager.h"
#include "filename.h"
#include "fulldisk.h"
#include "recoveryfolder.h"
#include "recoverykeeper.h"
#include "recoverylock.h"
#include "setsnapshot.h"
#include "stream.h"
#include "testutil.h"
#include "text.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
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

// Every name in the folder, links, hidden and unfinished files too.
QStringList AllIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t ModeOf(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
}

// The lines `run` says on standard error that begin "kartelo: ".
QByteArrayList SaidOnStderr(const std::function<void()> &run)
{
    QTemporaryFile said;
    if (!said.open())
        return {"cannot capture standard error"};
    std::fflush(stderr);
    const int stderrWas = ::dup(STDERR_FILENO);
    ::dup2(said.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(stderrWas, STDERR_FILENO);
    ::close(stderrWas);
    QByteArrayList told;
    for (const QByteArray &line : testutil::ReadFile(said.fileName()).split('\n'))
        if (line.startsWith("kartelo: "))
            told << line;
    return told;
}

// The bytes this process has read so far (through any call that reads).
qint64 BytesRead()
{
    for (const QByteArray &line : testutil::ReadFile(u"/proc/self/io"_s).split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// Runs the shell script as the user nobody (setpriv), its arguments after it; why it cannot,
// or empty when it ran and succeeded.
QString AsNobody(const QString &script, const QStringList &arguments = {})
{
    if (::geteuid() != 0)
        return u"needs root to act as a second user"_s;
    if (QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
        return u"needs setpriv to act as a second user"_s;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(
        u"setpriv"_s,
        QStringList{u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s, u"sh"_s, u"-c"_s, script, u"sh"_s}
            + arguments);
    if (!child.waitForFinished(20000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return u"the script run as nobody failed"_s;
    return {};
}

// Holds the lock at the path in another process (flock) until it is destroyed.
class TLockHolder
{
public:
    explicit TLockHolder(const QString &path)
    {
        if (QStandardPaths::findExecutable(u"flock"_s).isEmpty())
            return;
        // cat holds no lock (--close), and ends with its input.
        process_.start(u"flock"_s, {u"--exclusive"_s, u"--close"_s, path, u"cat"_s});
        if (!process_.waitForStarted())
            return;
        QElapsedTimer waited;
        waited.start();
        while (!TRecoveryLock::IsHeld(path) && waited.elapsed() < 10000)
            QTest::qWait(10);
        holds_ = TRecoveryLock::IsHeld(path);
    }
    ~TLockHolder()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished();
            }
        }
    }
    bool Holds() const { return holds_; }

private:
    QProcess process_;
    bool holds_ = false;
};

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

Q_DECLARE_METATYPE(TStatus)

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

    // Killed while a copy is replaced: before its rename the side file gives the new size as
    // the next one, so that the old copy and the new are whole either way. A copy of a size
    // its side file does not give is not read at all.
    void copyBeingReplaced_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("cards"); // restored; 0: unreadable
        QTest::newRow("killed before the rename") << u"old copy"_s << 10;
        QTest::newRow("killed after the rename") << u"new copy"_s << 11;
        QTest::newRow("replaced behind the side file's back") << u"unknown size"_s << 0;
    }
    void copyBeingReplaced()
    {
        QFETCH(QString, left);
        QFETCH(int, cards);
        TCardManager set;
        Fill(set, 2, 5);
        TRecoveryFolder store(folder);
        TRecoveryInfo info;
        info.Written = QDateTime::currentDateTimeUtc();
        store.Write(u"x"_s, set, info);
        const qint64 oldBytes = info.Bytes;
        new TCard(set.Items(0));
        const QByteArray newer = BytesOf(set);
        if (left != u"unknown size"_s) {
            TRecoveryInfo next = info;
            next.NextBytes = newer.size();
            next.Cards = 11;
            testutil::WriteFile(store.InfoPath(u"x"_s), next.ToJson());
            QCOMPARE(TRecoveryInfo::FromJson(next.ToJson())->NextBytes, newer.size());
        }
        if (left != u"old copy"_s)
            testutil::WriteFile(store.CopyPath(u"x"_s), newer);
        QCOMPARE(QFileInfo(store.CopyPath(u"x"_s)).size(), left == u"old copy"_s ? oldBytes : newer.size());

        const QList<TRecoveryFolder::TEntry> entries = store.List();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].Status, cards == 0 ? TStatus::Unreadable : TStatus::Crashed);
        TCardManager restored;
        if (cards == 0) {
            QVERIFY_THROWS_EXCEPTION(EKarteloError, store.LoadCopy(u"x"_s, restored));
            return;
        }
        store.LoadCopy(u"x"_s, restored);
        QCOMPARE(CountCards(restored), cards);
        // The next write makes it whole again, of one size.
        store.Write(u"x"_s, set, info);
        QVERIFY(!TRecoveryInfo::FromJson(testutil::ReadFile(store.InfoPath(u"x"_s)))->NextBytes);
        QCOMPARE(testutil::ReadFile(store.CopyPath(u"x"_s)), newer);
    }

    // The state folder is the user's alone: made 0700 with its files 0600 whatever the umask.
    // One that is there already and is not private is refused: one line on standard error
    // naming it and why, nothing written to it or read from it, the keeper goes on. Another
    // user's rows run as root, that user being nobody.
    void folderIsPrivate_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("why"); // empty: used
        QTest::newRow("missing: made private") << u"missing"_s << QString();
        QTest::newRow("private already") << u"0700"_s << QString();
        QTest::newRow("readable by others") << u"0755"_s << u"others may open it (mode 0755"_s;
        QTest::newRow("open to the group") << u"0770"_s << u"others may open it (mode 0770"_s;
        QTest::newRow("a symbolic link to a private folder") << u"link"_s << u"it is a symbolic link"_s;
        QTest::newRow("a file") << u"file"_s << u"it is not a folder"_s;
        QTest::newRow("another user's, private") << u"chown"_s << u"another user owns it"_s;
        QTest::newRow("made by another user for all, a link planted") << u"planted"_s << u"another user owns it"_s;
    }
    void folderIsPrivate()
    {
        QFETCH(QString, setup);
        QFETCH(QString, why);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString state = home.filePath(u"state"_s), where = state + u"/kartelo"_s;
        QVERIFY(QDir().mkpath(state));
        const QString victim = home.filePath(u"deck.kar"_s);
        testutil::WriteFile(victim, "the user's own set");
        QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner);
        if (setup == u"0700"_s || setup == u"0755"_s || setup == u"0770"_s || setup == u"chown"_s) {
            QVERIFY(QDir().mkdir(where));
            QCOMPARE(
                ::chmod(QFile::encodeName(where).constData(), setup == u"chown"_s ? 0700 : setup.toUInt(nullptr, 8)),
                0);
        } else if (setup == u"link"_s) {
            QVERIFY(QDir().mkdir(home.filePath(u"elsewhere"_s)));
            QCOMPARE(::chmod(QFile::encodeName(home.filePath(u"elsewhere"_s)).constData(), 0700), 0);
            QVERIFY(QFile::link(home.filePath(u"elsewhere"_s), where));
        } else if (setup == u"file"_s) {
            testutil::WriteFile(where, "not a folder");
        }
        if (setup == u"chown"_s) {
            if (::geteuid() != 0)
                QSKIP("needs root to give the folder to another user");
            const struct passwd *nobody = ::getpwnam("nobody");
            QVERIFY(nobody);
            QCOMPARE(::chown(QFile::encodeName(where).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        } else if (setup == u"planted"_s) {
            // The state home is shared (as /tmp is): the other user makes the folder first.
            QCOMPARE(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
            QCOMPARE(::chmod(QFile::encodeName(state).constData(), 01777), 0);
            TRecoveryInfo claim;
            claim.FileName = victim;
            claim.Written = QDateTime::currentDateTimeUtc();
            claim.Bytes = QFileInfo(victim).size();
            const QString cannot =
                AsNobody(uR"(umask 000; mkdir -m 777 "$1" && ln -s "$2" "$1/x.kar" && printf %s "$3" > "$1/x.json")"_s,
                         {where, victim, QString::fromUtf8(claim.ToJson())});
            if (!cannot.isEmpty())
                QSKIP(qPrintable(cannot));
        }
        const QStringList before = AllIn(where);

        TCardManager set;
        Fill(set, 2, 3);
        bool unsaved = true;
        auto keeper = Keeper(set, unsaved, where);
        const mode_t umaskWas = ::umask(0);
        QList<TRecoveryFolder::TEntry> listed;
        bool holds = true;
        const QByteArrayList told = SaidOnStderr([&] {
            TRecoveryFolder(where).Prune(QDateTime::currentDateTimeUtc());
            listed = TRecoveryFolder(where).List();
            holds = TRecoveryFolder(where).HoldsAny();
            WriteNow(*keeper);
            new TCard(set.Items(0));
            WriteNow(*keeper); // tried again: said no more
        });
        keeper.reset();
        ::umask(umaskWas);
        QCOMPARE(QFileInfo(victim).size(), qint64(18));
        QCOMPARE(testutil::ReadFile(victim), QByteArray("the user's own set"));
        QVERIFY(listed.isEmpty());
        QVERIFY(!holds);

        if (why.isEmpty()) {
            QCOMPARE(told, QByteArrayList());
            QCOMPARE(ModeOf(where), mode_t(0700));
            const QStringList files = AllIn(where);
            QCOMPARE(files.size(), 3); // the copy, its side file, its lock
            for (const QString &name : files)
                QCOMPARE(ModeOf(where + u'/' + name), mode_t(0600));
            // Left by an editor that ended: found, and read back whole.
            const QList<TRecoveryFolder::TEntry> entries = TRecoveryFolder(where).List();
            QCOMPARE(entries.size(), 1);
            TCardManager back;
            TRecoveryFolder(where).LoadCopy(entries[0].Id, back);
            QCOMPARE(BytesOf(back), BytesOf(set));
            return;
        }
        QVERIFY2(told.size() == 1, told.join('\n').constData());
        QVERIFY2(told[0].startsWith("kartelo: the recovery folder " + QFile::encodeName(where) + " is not used"),
                 told[0].constData());
        QVERIFY2(told[0].contains(why.toUtf8()), told[0].constData());
        QCOMPARE(AllIn(where), before);
        if (setup == u"link"_s)
            QCOMPARE(AllIn(home.filePath(u"elsewhere"_s)), QStringList());
        QVERIFY(!TRecoveryFolder(where).TakeLock(u"x"_s));
    }

    // Files planted in the folder (or left by anything but the editor) are never followed:
    // a link is never read or written through, a lock no one can take or another process
    // holds lists its copy as held, and a copy is read no further than its side file says.
    void plantedFilesAreNotFollowed_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<TStatus>("status");
        QTest::newRow("copy a link to the user's file") << u"copy link"_s << TStatus::Unreadable;
        QTest::newRow("side file a link to the user's file") << u"side link"_s << TStatus::Unreadable;
        QTest::newRow("lock a link to the user's file") << u"lock link"_s << TStatus::Held;
        QTest::newRow("lock held by another process") << u"lock held"_s << TStatus::Held;
        QTest::newRow("copy far larger than its side file says") << u"large"_s << TStatus::Unreadable;
    }
    void plantedFilesAreNotFollowed()
    {
        QFETCH(QString, plant);
        QFETCH(TStatus, status);
        const QString id = u"20261201T000000000-1-1"_s;
        TRecoveryFolder store(folder);
        TCardManager set;
        Fill(set, 2, 4);
        TRecoveryInfo info;
        info.Written = QDateTime::currentDateTimeUtc();
        store.Write(id, set, info);
        const QString victim = dir.filePath(u"victim.txt"_s);
        const QByteArray victimBytes = "the user's own file, not a set";
        testutil::WriteFile(victim, victimBytes);
        const auto plantLink = [&](const QString &path) {
            QFile::remove(path);
            QVERIFY(QFile::link(victim, path));
        };
        std::unique_ptr<TLockHolder> holder;
        if (plant == u"copy link"_s) {
            plantLink(store.CopyPath(id));
            info.Bytes = victimBytes.size(); // the side file claims the target's size
            testutil::WriteFile(store.InfoPath(id), info.ToJson());
        } else if (plant == u"side link"_s) {
            plantLink(store.InfoPath(id));
        } else if (plant == u"lock link"_s) {
            plantLink(store.LockPath(id));
        } else if (plant == u"lock held"_s) {
            holder = std::make_unique<TLockHolder>(store.LockPath(id));
            if (!holder->Holds())
                QSKIP("needs flock to hold a lock in another process");
        } else if (plant == u"large"_s) {
            QFile copy(store.CopyPath(id));
            QVERIFY(copy.open(QIODevice::ReadWrite));
            QVERIFY(copy.resize(qint64(64) << 20)); // sparse: no disk taken
        }

        const qint64 readBefore = BytesRead();
        const QList<TRecoveryFolder::TEntry> entries = store.List();
        QVERIFY(store.HoldsAny());
        store.Prune(QDateTime::currentDateTimeUtc());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].Id, id);
        QCOMPARE(entries[0].Status, status);
        TCardManager restored;
        if (status == TStatus::Unreadable)
            QVERIFY_THROWS_EXCEPTION(EKarteloError, store.LoadCopy(id, restored));
        // Nothing of a copy is read to list it, nor to refuse it.
        QVERIFY2(BytesRead() - readBefore < (qint64(1) << 20), qPrintable(QString::number(BytesRead() - readBefore)));

        if (status == TStatus::Held) {
            QVERIFY(!store.TakeLock(id));
            if (plant == u"lock held"_s) {
                QVERIFY(!store.Remove(id)); // its editor's
                QVERIFY(QFileInfo::exists(store.CopyPath(id)));
            }
        }
        // Written again (as an adopted copy is), the links are replaced, never followed.
        if (plant != u"lock held"_s) {
            store.Write(id, set, info);
            QCOMPARE(testutil::ReadFile(victim), victimBytes);
            QVERIFY(!QFileInfo(store.CopyPath(id)).isSymLink());
            QVERIFY(!QFileInfo(store.InfoPath(id)).isSymLink());
            QCOMPARE(testutil::ReadFile(store.CopyPath(id)), BytesOf(set));
        }
        holder.reset();
        QVERIFY(store.Remove(id));
        QCOMPARE(testutil::ReadFile(victim), victimBytes);
        QCOMPARE(AllIn(folder), QStringList());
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
        TRecoveryFolder(folder).Make();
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
        // A first write killed before its copy was in place: its side file, saying there is
        // no copy yet, and its lock; or its lock alone.
        auto firstWrite = [&](const QString &id, qint64 hoursAgo, bool side) {
            TRecoveryInfo info;
            info.Written = now.addSecs(-hoursAgo * 3600);
            info.NextBytes = 1234;
            make(id + u".lock"_s, hoursAgo);
            if (side) {
                QFile json(folder + u'/' + id + u".json"_s);
                QVERIFY(json.open(QIODevice::WriteOnly));
                QVERIFY(json.write(info.ToJson()) > 0 && json.flush());
                QVERIFY(json.setFileTime(info.Written, QFileDevice::FileModificationTime));
            }
        };
        firstWrite(u"20261215T000000000-1-1"_s, 25, true);
        firstWrite(u"20261215T000000000-1-2"_s, 25, false);
        firstWrite(u"20261217T000000000-1-3"_s, 1, true);
        firstWrite(u"20261217T000000000-1-4"_s, 1, false);
        QVERIFY(TRecoveryFolder(folder).List().isEmpty());
        TRecoveryFolder(folder).Prune(now);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{u".kartelo-x9Y8z7"_s, u"20261217T000000000-1-3.json"_s, u"20261217T000000000-1-3.lock"_s,
                              u"20261217T000000000-1-4.lock"_s, u"notes.txt"_s}));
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
