#include "cardmanager.h"

#include "cardio.h"
#include "errors.h"
#include "filename.h"
#include "safesave.h"
#include "stream.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {
enum ManagerTag : uint8_t { kEnd = 0, kHolder = 1, kBack = 2, kMask = 3 };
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
    QFile file;
    // Only a regular file holds a card set; a device or pipe could feed the reader forever.
    if (!OpenRegularFile(file, path, QIODevice::Unbuffered)) {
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
    // A folder that takes no temporary file, or anything at the path that is not a regular
    // file, is a file that cannot be opened.
    if (!SaveFileSafely(path, [this](TStream &stream) { SaveToStream(stream); })) {
        if (OnOpenFailure)
            OnOpenFailure(SaveCaption(), OpenFailureText());
        return false;
    }
    return true;
}

} // namespace kartelo
