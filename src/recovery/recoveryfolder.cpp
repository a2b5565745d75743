#include "recoveryfolder.h"

#include "cardmanager.h"
#include "errors.h"
#include "recoverylock.h"
#include "safesave.h"
#include "setsnapshot.h"
#include "stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

const QString kCopySuffix = u".kar"_s;
const QString kInfoSuffix = u".json"_s;
const QString kLockSuffix = u".lock"_s;

QByteArray ReadSmallFile(const QString &path)
{
    QFile file(path);
    // A side file is a few hundred bytes; anything much larger is not one.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return {};
    return file.readAll();
}

// Whether the file holds a whole set as the card set writer writes it: loaded and written
// again it gives the same bytes, which a copy cut short or damaged does not. Counts its kinds
// and cards.
bool IsCompleteCopy(const QString &path, TRecoveryInfo &info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    try {
        TCardManager set;
        TMemoryStream in(bytes);
        set.LoadFromStream(in);
        TMemoryStream out;
        set.SaveToStream(out);
        if (out.Bytes() != bytes)
            return false;
        info.Kinds = set.Count();
        info.Cards = CountCards(set);
        info.Bytes = bytes.size();
        return true;
    } catch (const KarteloError &) {
        return false;
    }
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    const bool written =
        SaveFileSafely(path, [&bytes](TStream &stream) { stream.WriteBuffer(bytes.constData(), bytes.size()); });
    if (!written)
        throw KarteloError(u"%1: the file cannot be created"_s.arg(path));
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
    for (const QString &name : QDir(path_).entryList({u"*"_s + kCopySuffix, u"*"_s + kInfoSuffix}, QDir::Files))
        ids.insert(QFileInfo(name).completeBaseName());
    return ids;
}

bool TRecoveryFolder::HoldsAny() const
{
    const QSet<QString> ids = Ids();
    return std::any_of(ids.begin(), ids.end(), [this](const QString &id) { return Entry(id, false).has_value(); });
}

QList<TRecoveryFolder::TEntry> TRecoveryFolder::List() const
{
    const QSet<QString> ids = Ids();
    QList<TEntry> entries;
    for (const QString &id : ids) {
        if (std::optional<TEntry> entry = Find(id))
            entries.append(*entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const TEntry &a, const TEntry &b) { return a.Time != b.Time ? a.Time > b.Time : a.Id > b.Id; });
    return entries;
}

std::optional<TRecoveryFolder::TEntry> TRecoveryFolder::Find(const QString &id) const { return Entry(id, true); }

std::optional<TRecoveryFolder::TEntry> TRecoveryFolder::Entry(const QString &id, bool readThrough) const
{
    const QFileInfo copy(CopyPath(id)), side(InfoPath(id));
    if (!copy.exists() && !side.exists())
        return std::nullopt;
    TEntry entry;
    entry.Id = id;
    entry.Time = std::max(copy.lastModified(), side.lastModified()).toUTC();
    const std::optional<TRecoveryInfo> info = TRecoveryInfo::FromJson(ReadSmallFile(side.filePath()));
    if (info) {
        entry.Info = *info;
        entry.Time = info->Written.toUTC();
    }
    if (info && info->State == TRecoveryInfo::TState::Open && TRecoveryLock::IsHeld(LockPath(id)))
        return std::nullopt; // a running editor's own
    if (info && info->Bytes == 0 && !copy.exists())
        return std::nullopt; // the first write of a copy, cut off before the copy was there
    // A copy whose size is not the one its side file gives was cut short, or replaced by a
    // newer one just before the program ended, with the side file not yet: read through.
    if (!info || !copy.isFile()
        || (copy.size() != info->Bytes && (!readThrough || !IsCompleteCopy(copy.filePath(), entry.Info)))) {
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

void TRecoveryFolder::Prune(const QDateTime &now) const
{
    // A write cut off by a kill or a power cut leaves its unfinished file beside the copy (the
    // one that would have been renamed into place); a write under way is far younger than a day.
    const QDir folder(path_);
    const QStringList unfinished{u".kartelo-*"_s, u"*"_s + kCopySuffix + u".*"_s, u"*"_s + kInfoSuffix + u".*"_s};
    for (const QFileInfo &file : folder.entryInfoList(unfinished, QDir::Files | QDir::Hidden | QDir::System)) {
        if (file.lastModified().secsTo(now) > 24 * 60 * 60)
            QFile::remove(file.filePath());
    }
    int kept = 0;
    for (const TEntry &entry : List()) {
        if (entry.Status == TEntry::TStatus::Crashed)
            continue;
        // By the time passed: daysTo counts midnights, and would keep some copies a day more.
        if (++kept > kKeepCount || entry.Time.secsTo(now) > qint64(kKeepDays) * 24 * 60 * 60)
            Remove(entry.Id);
    }
}

void TRecoveryFolder::Remove(const QString &id) const
{
    if (TRecoveryLock::IsHeld(LockPath(id))) {
        // Owned by a running editor, unless that editor is this one: removing its own copy
        // is the owner's business, done through its lock.
        return;
    }
    QFile::remove(CopyPath(id));
    QFile::remove(InfoPath(id));
    QFile::remove(LockPath(id));
}

void TRecoveryFolder::RemoveOwned(const QString &id, TRecoveryLock &lock) const
{
    QFile::remove(CopyPath(id));
    QFile::remove(InfoPath(id));
    lock.Remove();
}

std::unique_ptr<TRecoveryLock> TRecoveryFolder::TakeLock(const QString &id) const
{
    try {
        MakeFolder();
    } catch (const KarteloError &) {
        return nullptr;
    }
    return TRecoveryLock::Take(LockPath(id));
}

void TRecoveryFolder::MakeFolder() const
{
    QDir folder(path_);
    if (folder.exists())
        return;
    if (!QDir().mkpath(path_))
        throw KarteloError(u"%1: the folder cannot be made"_s.arg(path_));
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TRecoveryFolder::WriteInfo(const QString &id, const TRecoveryInfo &info) const
{
    MakeFolder();
    WriteBytes(InfoPath(id), info.ToJson());
}

void TRecoveryFolder::Write(const QString &id, const TCardManager &set, TRecoveryInfo &info) const
{
    MakeFolder();
    // A copy never has a file without its side file: the first write puts the side file
    // down first, saying no copy is there yet.
    if (!QFileInfo::exists(InfoPath(id))) {
        TRecoveryInfo first = info;
        first.Bytes = 0;
        WriteInfo(id, first);
    }
    const QString path = CopyPath(id);
    if (!SaveFileSafely(path, [&set](TStream &stream) { set.SaveToStream(stream); }))
        throw KarteloError(u"%1: the file cannot be created"_s.arg(path));
    info.Bytes = QFileInfo(path).size();
    info.Kinds = set.Count();
    info.Cards = CountCards(set);
    WriteInfo(id, info);
}

} // namespace kartelo
