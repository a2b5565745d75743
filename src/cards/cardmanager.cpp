#include "cardmanager.h"

#include "cardio.h"
#include "errors.h"
#include "stream.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {
enum ManagerTag : uint8_t { kEnd = 0, kHolder = 1, kBack = 2, kMask = 3 };

// Gives the new file that will replace the one at the path that file's owner, group and
// mode, as far as the user may: root saving over another user's file leaves it theirs.
void KeepOwnerAndMode(const QString &path, int handle)
{
    struct stat old;
    if (handle < 0 || ::stat(QFile::encodeName(path).constData(), &old) != 0)
        return;
    // Either may be refused (another user's file); the file is then written as the user's.
    // The mode is set after the owner, since a change of owner clears set-user-ID bits.
    if (::fchown(handle, old.st_uid, old.st_gid) != 0)
        (void)::fchown(handle, uid_t(-1), old.st_gid);
    (void)::fchmod(handle, old.st_mode & 07777);
}
} // namespace

QString OpenFailureText() { return u"ファイルがオープンできませんでした。"_s; }
QString SaveCaption() { return u"ファイルの保存"_s; }
QString LoadCaption() { return u"ファイルの読み込み"_s; }

TCardManager::TCardManager() = default;

TCardManager::~TCardManager()
{
    BackBitmap.Clear();
    MaskBitmap.Clear();
    Clear();
}

void TCardManager::SaveToStream(TStream &stream) const
{
    if (!BackBitmap.Empty()) {
        cardio::WriteTag(stream, kBack);
        BackBitmap.WriteToStream(stream);
    }
    if (!MaskBitmap.Empty()) {
        cardio::WriteTag(stream, kMask);
        MaskBitmap.WriteToStream(stream);
    }
    for (qsizetype i = 0; i < Count(); ++i) {
        cardio::WriteTag(stream, kHolder);
        Items(i)->SaveToStream(stream);
    }
    cardio::WriteTag(stream, kEnd);
}

void TCardManager::LoadFromStream(TStream &stream)
{
    uint8_t tag;
    while (cardio::ReadTag(stream, tag)) {
        switch (tag) {
        case kEnd:
            return;
        case kHolder:
            (new TCardHolder(this))->LoadFromStream(stream);
            break;
        case kBack:
            BackBitmap.ReadFromStream(stream);
            break;
        case kMask:
            MaskBitmap.ReadFromStream(stream);
            break;
        default:
            break; // unknown tag: skipped as one byte
        }
    }
}

bool TCardManager::LoadFromFile(const QString &path)
{
    KARTELO_ASSERT(!path.isEmpty(), u"TCardManager::LoadFromFile ... ファイル名が空です"_s);
    QFile file(path);
    // Only a regular file holds a card set; a device or pipe could feed the reader forever.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (OnOpenFailure)
            OnOpenFailure(LoadCaption(), OpenFailureText());
        return false;
    }
    TDeviceStream stream(file, file.size());
    LoadFromStream(stream);
    return true;
}

bool TCardManager::SaveToFile(const QString &path) const
{
    KARTELO_ASSERT(!path.isEmpty(), u"TCardManager::SaveToFile ... ファイル名が空です"_s);
    // The new contents go to a temporary file beside the target and replace it only once
    // complete and synced, so the old file survives any failure. A folder that cannot take
    // the temporary file is a file that cannot be opened: written in place, a write that
    // failed part way would leave neither the old set nor the new one. So is anything at the
    // path (after following symbolic links) that is not a regular file, such as a folder, a
    // pipe or a device, which is never replaced.
    const QFileInfo target(path);
    QSaveFile file(path);
    if ((target.exists() && !target.isFile()) || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (OnOpenFailure)
            OnOpenFailure(SaveCaption(), OpenFailureText());
        return false;
    }
    if (target.exists())
        KeepOwnerAndMode(path, file.handle());
    try {
        TDeviceStream stream(file);
        SaveToStream(stream);
        stream.Flush();
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (file.error() != QFileDevice::NoError || !file.commit()) {
        file.cancelWriting();
        throw EWriteError();
    }
    return true;
}

} // namespace kartelo
