#include "recoveryinfo.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

const std::pair<TRecoveryInfo::TState, QString> kStates[] = {
    {TRecoveryInfo::TState::Open, u"open"_s},
    {TRecoveryInfo::TState::Dropped, u"dropped"_s},
    {TRecoveryInfo::TState::Kept, u"kept"_s},
};

QString Time(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }

} // namespace

std::optional<TFileStamp> TFileStamp::Of(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return std::nullopt;
    return TFileStamp{info.size(), info.lastModified().toUTC()};
}

QByteArray TRecoveryInfo::ToJson() const
{
    QJsonObject object{
        {u"file"_s, FileName.isEmpty() ? QJsonValue() : QJsonValue(FileName)},
        {u"written"_s, Time(Written)},
        {u"kinds"_s, double(Kinds)},
        {u"cards"_s, double(Cards)},
        {u"pid"_s, double(ProcessId)},
        {u"bytes"_s, double(Bytes)},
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
    const auto whole = [&object](const QString &key) -> std::optional<qint64> {
        const QJsonValue value = object.value(key);
        if (!value.isDouble() || value.toDouble() < 0 || value.toDouble() != double(qint64(value.toDouble())))
            return std::nullopt;
        return qint64(value.toDouble());
    };
    TRecoveryInfo info;
    const QJsonValue file = object.value(u"file"_s);
    if (!file.isNull() && !file.isString())
        return std::nullopt;
    info.FileName = file.toString();
    info.Written = QDateTime::fromString(object.value(u"written"_s).toString(), Qt::ISODateWithMs);
    const auto kinds = whole(u"kinds"_s), cards = whole(u"cards"_s), pid = whole(u"pid"_s), bytes = whole(u"bytes"_s);
    if (!info.Written.isValid() || !kinds || !cards || !pid || !bytes)
        return std::nullopt;
    info.Kinds = *kinds;
    info.Cards = *cards;
    info.ProcessId = *pid;
    info.Bytes = *bytes;
    if (const QJsonValue original = object.value(u"original"_s); original.isObject()) {
        const QJsonObject stamp = original.toObject();
        const QDateTime modified = QDateTime::fromString(stamp.value(u"modified"_s).toString(), Qt::ISODateWithMs);
        if (!stamp.value(u"size"_s).isDouble() || !modified.isValid())
            return std::nullopt;
        info.Original = TFileStamp{qint64(stamp.value(u"size"_s).toDouble()), modified.toUTC()};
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
    if (!known)
        return std::nullopt;
    return info;
}

} // namespace kartelo
