/*
 * Turns the record beside a recovery copy into JSON and back, and stamps a file by its size and
 * modification time. ToJson writes absent values as null; FromJson refuses the whole text when a
 * required value is missing or malformed, so a caller gets a full record or none. Both use one
 * table of state names and one time format, UTC with milliseconds, and have to change together.
 */
#include "recoveryinfo.h"

#include "filename.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// Read in both directions. A state without a row here would be written with no "state" at all, and
// FromJson would then refuse the file.
const std::pair<TRecoveryInfo::TState, QString> kStates[] = {
    {TRecoveryInfo::TState::Open, u"open"_s},
    {TRecoveryInfo::TState::Dropped, u"dropped"_s},
    {TRecoveryInfo::TState::Kept, u"kept"_s},
};

QString Time(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }

} // namespace

// By the name's bytes, so that a name that is not UTF-8 is stamped too.
std::optional<TFileStamp> TFileStamp::Of(const QString &path)
{
    struct stat status;
    // stat follows a link, so a set opened through one is stamped by the file it leads to. An
    // empty path, a set never saved, has no stamp.
    if (path.isEmpty() || ::stat(FileNameToBytes(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Whole milliseconds, as the JSON keeps them, so that a stamp read back still equals one taken
    // afresh: 5 s and 123456789 ns give 5123 ms.
    const qint64 ms = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return TFileStamp{qint64(status.st_size), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)};
}

QByteArray TRecoveryInfo::ToJson() const
{
    QJsonObject object{
        {u"file"_s, FileName.isEmpty() ? QJsonValue() : QJsonValue(FileName)},
        // A name that is not UTF-8 would come back from "file" as another name: its bytes.
        {u"file-bytes"_s,
         HasForeignBytes(FileName) ? QJsonValue(QString::fromLatin1(FileNameToBytes(FileName).toBase64()))
                                   : QJsonValue()},
        {u"written"_s, Time(Written)},
        {u"kinds"_s, double(Kinds)},
        {u"cards"_s, double(Cards)},
        {u"pid"_s, double(ProcessId)},
        {u"bytes"_s, double(Bytes)},
        {u"next-bytes"_s, NextBytes ? QJsonValue(double(*NextBytes)) : QJsonValue()},
        {u"original"_s,
         Original
             ? QJsonValue(QJsonObject{{u"size"_s, double(Original->Size)}, {u"modified"_s, Time(Original->Modified)}})
             : QJsonValue()},
    };
    for (const auto &[state, name] : kStates)
        if (state == State)
            object.insert(u"state"_s, name);
    return QJsonDocument(object).toJson();
}

std::optional<TRecoveryInfo> TRecoveryInfo::FromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Takes 0 and 4096; refuses -1, a number written as text, and 12.5, which the cast turns into
    // 12.
    const auto wholeValue = [](const QJsonValue &value) -> std::optional<qint64> {
        // Within the doubles that hold whole numbers exactly, so that the cast is defined.
        if (!value.isDouble() || value.toDouble() < 0 || value.toDouble() > 9007199254740992.0
            || value.toDouble() != double(qint64(value.toDouble())))
            return std::nullopt;
        return qint64(value.toDouble());
    };
    const auto whole = [&](const QString &key) { return wholeValue(object.value(key)); };
    TRecoveryInfo info;
    const QJsonValue file = object.value(u"file"_s);
    // Null stands for a set never saved and gives an empty name. A missing key is undefined, not
    // null, and is refused.
    if (!file.isNull() && !file.isString())
        return std::nullopt;
    info.FileName = file.toString();
    // When present, the bytes replace the name read from "file". Unlike "file", this key may be
    // missing.
    if (const QJsonValue bytes = object.value(u"file-bytes"_s); bytes.isString()) {
        const QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(bytes.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // An empty result would pass a named set off as one never saved.
        if (!decoded || decoded.decoded.isEmpty())
            return std::nullopt;
        info.FileName = FileNameFromBytes(decoded.decoded);
    } else if (!bytes.isNull() && !bytes.isUndefined()) {
        return std::nullopt;
    }
    info.Written = QDateTime::fromString(object.value(u"written"_s).toString(), Qt::ISODateWithMs);
    const auto kinds = whole(u"kinds"_s), cards = whole(u"cards"_s), pid = whole(u"pid"_s), bytes = whole(u"bytes"_s);
    // A "bytes" of 0 passes: the first write records it before its copy is in place.
    if (!info.Written.isValid() || !kinds || !cards || !pid || !bytes)
        return std::nullopt;
    info.Kinds = *kinds;
    info.Cards = *cards;
    info.ProcessId = *pid;
    info.Bytes = *bytes;
    if (const QJsonValue next = object.value(u"next-bytes"_s); !next.isNull() && !next.isUndefined()) {
        const std::optional<qint64> size = whole(u"next-bytes"_s);
        if (!size)
            return std::nullopt;
        info.NextBytes = size;
    }
    if (const QJsonValue original = object.value(u"original"_s); original.isObject()) {
        const QJsonObject stamp = original.toObject();
        const QDateTime modified = QDateTime::fromString(stamp.value(u"modified"_s).toString(), Qt::ISODateWithMs);
        const std::optional<qint64> size = wholeValue(stamp.value(u"size"_s));
        if (!size || !modified.isValid())
            return std::nullopt;
        info.Original = TFileStamp{*size, modified.toUTC()};
    } else if (!original.isNull() && !original.isUndefined()) {
        return std::nullopt;
    }
    const QString state = object.value(u"state"_s).toString();
    bool known = false;
    for (const auto &[value, name] : kStates)
        if (name == state) {
            info.State = value;
            known = true;
        }
    // A missing "state" reads as an empty string, which matches no row, so it is refused here too.
    if (!known)
        return std::nullopt;
    return info;
}

} // namespace kartelo
