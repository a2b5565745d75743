#include "cardmanager.h"

#include "cardio.h"
#include "errors.h"
#include "stream.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kartelo {

namespace {
enum ManagerTag : uint8_t { kEnd = 0, kHolder = 1, kBack = 2, kMask = 3 };
} // namespace

QString OpenFailureText() { return QStringLiteral(u"ファイルがオープンできませんでした。"); }
QString SaveCaption() { return QStringLiteral(u"ファイルの保存"); }
QString LoadCaption() { return QStringLiteral(u"ファイルの読み込み"); }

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
        WriteTag(stream, kBack);
        BackBitmap.WriteToStream(stream);
    }
    if (!MaskBitmap.Empty()) {
        WriteTag(stream, kMask);
        MaskBitmap.WriteToStream(stream);
    }
    for (qsizetype i = 0; i < Count(); ++i) {
        WriteTag(stream, kHolder);
        Items(i)->SaveToStream(stream);
    }
    WriteTag(stream, kEnd);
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
    KARTELO_ASSERT(!path.isEmpty(), QStringLiteral(u"TCardManager::LoadFromFile ... ファイル名が空です"));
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
    KARTELO_ASSERT(!path.isEmpty(), QStringLiteral(u"TCardManager::SaveToFile ... ファイル名が空です"));
    // The new contents go to a temporary file beside the target and replace it only once
    // complete and synced. Where the folder cannot take a temporary file but the file itself
    // can be written, it is written in place.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (OnOpenFailure)
            OnOpenFailure(SaveCaption(), OpenFailureText());
        return false;
    }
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
