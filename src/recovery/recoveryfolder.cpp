#include "recoveryfolder.h"

#include "cardmanager.h"
#include "errors.h"
#include "filename.h"
#include "recoverylock.h"
#include "setsnapshot.h"
#include "stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

const QString kCopySuffix = u".kar"_s;
const QString kInfoSuffix = u".json"_s;
const QString kLockSuffix = u".lock"_s;
// A side file is a few hundred bytes; anything much larger is not one.
constexpr qint64 kSideFileLimit = 64 * 1024;
constexpr qint64 kDaySecs = 24 * 60 * 60;

// The file at the path as lstat sees it (a link is the link); none when there is none.
std::optional<struct stat> StatOf(const QString &path)
{
    struct stat status;
    if (::lstat(FileNameToBytes(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

bool IsOwnFile(const std::optional<struct stat> &status)
{
    return status && S_ISREG(status->st_mode) && status->st_uid == ::geteuid();
}

QDateTime ModifiedOf(const struct stat &status)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000,
                                          Qt::UTC);
}

// A file of the folder opened for reading: never through a link, and only a regular file of
// the user's. Reads no more than `limit` bytes, and only when the file has no more than that.
class TOwnReader
{
public:
    explicit TOwnReader(const QString &path)
    {
        fd_ = ::open(FileNameToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd_ >= 0 && (::fstat(fd_, &status_) != 0 || !IsOwnFile(status_))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~TOwnReader()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TOwnReader(const TOwnReader &) = delete;
    TOwnReader &operator=(const TOwnReader &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    qint64 Size() const { return IsOpen() ? qint64(status_.st_size) : -1; }
    // Exactly Size() bytes; none when that is more than the limit or the file reads short.
    std::optional<QByteArray> ReadAll(qint64 limit) const
    {
        if (!IsOpen() || Size() > limit)
            return std::nullopt;
        QByteArray bytes(Size(), Qt::Uninitialized);
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd_, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            done += n;
        }
        return bytes;
    }

private:
    int fd_ = -1;
    struct stat status_ = {};
};

std::optional<TRecoveryInfo> ReadSideFile(const QString &path)
{
    const std::optional<QByteArray> bytes = TOwnReader(path).ReadAll(kSideFileLimit);
    return bytes ? TRecoveryInfo::FromJson(*bytes) : std::nullopt;
}

// A file of the folder written in place of the one at the path: a new file of the user alone
// beside it (made by mkostemp, which follows no link, and 0600 whatever the umask), complete
// and synced, then renamed over the name. The rename replaces a link there, never the file
// it names; anything but a file or a link there is refused. Cancelled unless committed.
class TOwnWriter
{
public:
    explicit TOwnWriter(const QString &path) : path_(path), target_(FileNameToBytes(path))
    {
        temporary_ = target_ + ".XXXXXX";
        const int fd = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (fd < 0) {
            temporary_.clear();
            throw EKarteloError(u"%1: the file cannot be created"_s.arg(path_));
        }
        (void)::fchmod(fd, 0600);
        if (!file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw EKarteloError(u"%1: the file cannot be created"_s.arg(path_));
        }
    }
    ~TOwnWriter()
    {
        file_.close();
        if (!temporary_.isEmpty())
            ::unlink(temporary_.constData());
    }
    TOwnWriter(const TOwnWriter &) = delete;
    TOwnWriter &operator=(const TOwnWriter &) = delete;

    // Writes the file whole and syncs it; its size.
    qint64 Write(const std::function<void(TStream &stream)> &write)
    {
        TDeviceStream stream(file_);
        write(stream);
        stream.Flush();
        if (file_.error() != QFileDevice::NoError || ::fsync(file_.handle()) != 0)
            throw EWriteError();
        return stream.Position();
    }

    void Commit()
    {
        const std::optional<struct stat> there = StatOf(path_);
        if (there && !S_ISREG(there->st_mode) && !S_ISLNK(there->st_mode))
            throw EKarteloError(u"%1: not a file, left as it is"_s.arg(path_));
        file_.close();
        if (::rename(temporary_.constData(), target_.constData()) != 0)
            throw EKarteloError(u"%1: the file cannot be replaced"_s.arg(path_));
        temporary_.clear();
    }

private:
    QString path_;
    QByteArray target_, temporary_;
    QFile file_;
};

// Why the folder at the path may not keep copies; empty when it may.
QString RefusalOf(const struct stat &status)
{
    if (S_ISLNK(status.st_mode))
        return u"it is a symbolic link"_s;
    if (!S_ISDIR(status.st_mode))
        return u"it is not a folder"_s;
    if (status.st_uid != ::geteuid())
        return u"another user owns it"_s;
    if ((status.st_mode & 077) != 0)
        return u"others may open it (mode %1; chmod 700 makes it private)"_s.arg(status.st_mode & 0777, 4, 8,
                                                                                 QChar(u'0'));
    return {};
}

// Says on standard error, once for each folder, that it is refused.
void TellRefused(const QString &message)
{
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker locker(&mutex);
    if (told.contains(message))
        return;
    told.insert(message);
    const QByteArray line = (u"kartelo: "_s + message + u'\n').toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QString RefusedText(const QString &path, const QString &why)
{
    return u"the recovery folder %1 is not used, no recovery copies are kept: %2"_s.arg(path, why);
}

} // namespace

QString TRecoveryFolder::DefaultPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + u"/.local/state"_s;
    return state + u"/kartelo"_s;
}

QString TRecoveryFolder::CopyPath(const QString &id) const { return path_ + u'/' + id + kCopySuffix; }
QString TRecoveryFolder::InfoPath(const QString &id) const { return path_ + u'/' + id + kInfoSuffix; }
QString TRecoveryFolder::LockPath(const QString &id) const { return path_ + u'/' + id + kLockSuffix; }

QString TRecoveryFolder::NewId()
{
    static std::atomic<int> counter = 0;
    return u"%1-%2-%3"_s.arg(QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'hhmmsszzz"_s))
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

QSet<QString> TRecoveryFolder::Ids() const
{
    QSet<QString> ids;
    // Links and other files that are none of the folder's are seen as well, to be refused.
    const QDir::Filters filters = QDir::Files | QDir::System;
    for (const QString &name : QDir(path_).entryList({u"*"_s + kCopySuffix, u"*"_s + kInfoSuffix}, filters))
        ids.insert(QFileInfo(name).completeBaseName());
    return ids;
}

bool TRecoveryFolder::Usable() const
{
    const std::optional<struct stat> status = StatOf(path_);
    if (!status)
        return false;
    const QString why = RefusalOf(*status);
    if (why.isEmpty())
        return true;
    TellRefused(RefusedText(path_, why));
    return false;
}

void TRecoveryFolder::Make() const
{
    std::optional<struct stat> status = StatOf(path_);
    if (!status) {
        // The last step is made for the user alone at once, never open to others for a moment.
        const QString parent = QFileInfo(path_).absolutePath();
        if (!QDir().mkpath(parent) || (::mkdir(FileNameToBytes(path_).constData(), 0700) != 0 && errno != EEXIST))
            throw EKarteloError(u"%1: the folder cannot be made"_s.arg(path_));
        status = StatOf(path_);
        if (!status)
            throw EKarteloError(u"%1: the folder cannot be made"_s.arg(path_));
    }
    const QString why = RefusalOf(*status);
    if (!why.isEmpty()) {
        const QString text = RefusedText(path_, why);
        TellRefused(text);
        throw ERefusedFolder(text);
    }
}

bool TRecoveryFolder::HoldsAny() const
{
    if (!Usable())
        return false;
    const QSet<QString> ids = Ids();
    return std::any_of(ids.begin(), ids.end(), [this](const QString &id) { return Find(id).has_value(); });
}

QList<TRecoveryFolder::TEntry> TRecoveryFolder::List() const
{
    QList<TEntry> entries;
    if (!Usable())
        return entries;
    for (const QString &id : Ids()) {
        if (std::optional<TEntry> entry = Find(id))
            entries.append(*entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const TEntry &a, const TEntry &b) { return a.Time != b.Time ? a.Time > b.Time : a.Id > b.Id; });
    return entries;
}

std::optional<TRecoveryFolder::TEntry> TRecoveryFolder::Find(const QString &id) const
{
    const std::optional<struct stat> copy = StatOf(CopyPath(id)), side = StatOf(InfoPath(id));
    if (!copy && !side)
        return std::nullopt;
    TEntry entry;
    entry.Id = id;
    entry.Time = std::max(copy ? ModifiedOf(*copy) : QDateTime(), side ? ModifiedOf(*side) : QDateTime());
    const std::optional<TRecoveryInfo> info = ReadSideFile(InfoPath(id));
    if (info) {
        entry.Info = *info;
        entry.Time = info->Written.toUTC();
    }
    switch (TRecoveryLock::HolderOf(LockPath(id))) {
    case TRecoveryLock::THolder::This:
        return std::nullopt; // this editor's own, or one it is asking about
    case TRecoveryLock::THolder::Elsewhere:
        entry.Status = TEntry::TStatus::Held;
        return entry;
    case TRecoveryLock::THolder::None:
        break;
    }
    if (info && info->Bytes == 0 && !copy)
        return std::nullopt; // the first write of a copy, cut off before the copy was there
    // Whole when its size is the one the side file gives, or the next one while a newer copy
    // is put in place.
    const bool whole = info && IsOwnFile(copy)
        && (qint64(copy->st_size) == info->Bytes || (info->NextBytes && qint64(copy->st_size) == *info->NextBytes));
    if (!whole) {
        entry.Status = TEntry::TStatus::Unreadable;
        return entry;
    }
    switch (info->State) {
    case TRecoveryInfo::TState::Open:
        entry.Status = TEntry::TStatus::Crashed;
        break;
    case TRecoveryInfo::TState::Dropped:
        entry.Status = TEntry::TStatus::Dropped;
        break;
    case TRecoveryInfo::TState::Kept:
        entry.Status = TEntry::TStatus::Kept;
        break;
    }
    return entry;
}

void TRecoveryFolder::LoadCopy(const QString &id, TCardManager &set) const
{
    if (!Usable())
        throw EKarteloError(OpenFailureText());
    const std::optional<TRecoveryInfo> info = ReadSideFile(InfoPath(id));
    if (!info)
        throw EKarteloError(u"どのセットの復元データか、書いてあるファイルが読めへん。"_s);
    const TOwnReader copy(CopyPath(id));
    if (!copy.IsOpen())
        throw EKarteloError(OpenFailureText());
    if (copy.Size() != info->Bytes && (!info->NextBytes || copy.Size() != *info->NextBytes))
        throw EKarteloError(u"大きさが書き込んだときとちゃう。途中で切れてるか、ほかのファイルや。"_s);
    const std::optional<QByteArray> bytes = copy.ReadAll(copy.Size());
    if (!bytes)
        throw EKarteloError(OpenFailureText());
    TMemoryStream stream(*bytes);
    set.LoadFromStream(stream);
}

void TRecoveryFolder::Prune(const QDateTime &now) const
{
    if (!Usable())
        return;
    const auto dayOld = [&now](const QDateTime &time) { return time.secsTo(now) > kDaySecs; };
    // A write cut off by a kill or a power cut leaves its unfinished file beside the copy (the
    // one that would have been renamed into place); a write under way is far younger than a day.
    const QDir folder(path_);
    const QStringList unfinished{u".kartelo-*"_s, u"*"_s + kCopySuffix + u".*"_s, u"*"_s + kInfoSuffix + u".*"_s};
    for (const QString &name : folder.entryList(unfinished, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = folder.filePath(name);
        if (const std::optional<struct stat> status = StatOf(path); status && dayOld(ModifiedOf(*status)))
            QFile::remove(path);
    }
    // So does the first write of a copy cut off before the copy was in place: its side file,
    // saying there is no copy yet, and its lock; or the lock alone, when the side file was not
    // written either.
    for (const QString &name : folder.entryList({u"*"_s + kLockSuffix}, QDir::Files | QDir::System)) {
        const QString id = QFileInfo(name).completeBaseName();
        if (StatOf(CopyPath(id)) || TRecoveryLock::HolderOf(LockPath(id)) != TRecoveryLock::THolder::None)
            continue;
        const std::optional<struct stat> side = StatOf(InfoPath(id)), lock = StatOf(LockPath(id));
        if (side) {
            const std::optional<TRecoveryInfo> info = ReadSideFile(InfoPath(id));
            if (!info || info->Bytes != 0 || !dayOld(info->Written) || !dayOld(ModifiedOf(*side)))
                continue;
            QFile::remove(InfoPath(id));
        } else if (!lock || !dayOld(ModifiedOf(*lock))) {
            continue;
        }
        QFile::remove(LockPath(id));
    }
    int kept = 0;
    for (const TEntry &entry : List()) {
        if (entry.Status == TEntry::TStatus::Crashed || entry.Status == TEntry::TStatus::Held)
            continue;
        // By the time passed: daysTo counts midnights, and would keep some copies a day more.
        if (++kept > kKeepCount || entry.Time.secsTo(now) > qint64(kKeepDays) * kDaySecs)
            Remove(entry.Id);
    }
}

bool TRecoveryFolder::Remove(const QString &id) const
{
    if (!Usable())
        return false;
    if (TRecoveryLock::IsHeld(LockPath(id))) {
        // Owned by a running editor, unless that editor is this one: removing its own copy
        // is the owner's business, done through its lock.
        return false;
    }
    QFile::remove(CopyPath(id));
    QFile::remove(InfoPath(id));
    QFile::remove(LockPath(id));
    return true;
}

void TRecoveryFolder::RemoveOwned(const QString &id, TRecoveryLock &lock) const
{
    if (!Usable())
        return;
    QFile::remove(CopyPath(id));
    QFile::remove(InfoPath(id));
    lock.Remove();
}

std::unique_ptr<TRecoveryLock> TRecoveryFolder::TakeLock(const QString &id) const
{
    try {
        Make();
    } catch (const EKarteloError &) {
        return nullptr;
    }
    return TRecoveryLock::Take(LockPath(id));
}

void TRecoveryFolder::WriteInfo(const QString &id, const TRecoveryInfo &info) const
{
    Make();
    TOwnWriter file(InfoPath(id));
    const QByteArray json = info.ToJson();
    file.Write([&json](TStream &stream) { stream.WriteBuffer(json.constData(), json.size()); });
    file.Commit();
}

void TRecoveryFolder::Write(const QString &id, const TCardManager &set, TRecoveryInfo &info) const
{
    Make();
    const bool hasSide = StatOf(InfoPath(id)).has_value();
    const std::optional<struct stat> old = StatOf(CopyPath(id));
    const qint64 oldBytes = IsOwnFile(old) ? qint64(old->st_size) : 0;
    TOwnWriter copy(CopyPath(id));
    const qint64 bytes = copy.Write([&set](TStream &stream) { set.SaveToStream(stream); });
    info.Kinds = set.Count();
    info.Cards = CountCards(set);
    // Either size is whole while the copy is replaced; the side file is written first for a
    // new copy, so that a copy is never found without one.
    if (!hasSide || bytes != oldBytes) {
        TRecoveryInfo next = info;
        next.Bytes = oldBytes;
        next.NextBytes = bytes;
        WriteInfo(id, next);
    }
    copy.Commit();
    info.Bytes = bytes;
    info.NextBytes.reset();
    WriteInfo(id, info);
}

} // namespace kartelo
