#include "jsonset.h"

#include "cardfields.h"
#include "cardmanager.h"
#include "filename.h"
#include "text.h"

#include <QJsonArray>

#include <cmath>
#include <cstdint>
#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

EJsonSchemaError::EJsonSchemaError(const QString &where, const QString &problem)
    : KarteloError(where.isEmpty() ? problem : where + u": "_s + problem)
{
}

namespace {

// A key as a message names it: any control character in it escaped.
QString Member(const QString &where, const QString &key)
{
    return where.isEmpty() ? ShownText(key) : where + u'.' + ShownText(key);
}

QString Element(const QString &where, qsizetype index) { return where + u"[%1]"_s.arg(index); }

void CheckKeys(const QJsonObject &object, const QString &where, std::initializer_list<const char16_t *> keys)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char16_t *key : keys)
            known = known || it.key() == QStringView(key);
        if (!known)
            throw EJsonSchemaError(Member(where, it.key()), u"unknown key"_s);
    }
}

QJsonObject Object(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        throw EJsonSchemaError(where, u"an object is expected"_s);
    return value.toObject();
}

QJsonArray Array(const QJsonValue &value, const QString &where)
{
    if (!value.isArray())
        throw EJsonSchemaError(where, u"an array is expected"_s);
    return value.toArray();
}

int64_t Integer(const QJsonValue &value, const QString &where, int64_t min, int64_t max, const QString &what)
{
    const double d = value.toDouble();
    if (!value.isDouble() || d != std::floor(d) || d < double(min) || d > double(max))
        throw EJsonSchemaError(where, what);
    return int64_t(d);
}

int32_t Int32(const QJsonValue &value, const QString &where)
{
    return int32_t(Integer(value, where, INT32_MIN, INT32_MAX, u"a signed 32-bit integer is expected"_s));
}

uint8_t Attribute(const QJsonValue &value, const QString &where)
{
    return uint8_t(Integer(value, where, 0, 255, u"an attribute byte from 0 to 255 is expected"_s));
}

AnsiString Text(const QJsonValue &value, const QString &where)
{
    if (value.isString()) {
        const QString text = value.toString();
        AnsiString bytes = ToAnsi(text);
        if (FromAnsi(bytes) != text)
            throw EJsonSchemaError(where,
                                   u"the text has characters code page 932 lacks; "
                                   u"give its bytes as {\"hex\": \"...\"}"_s);
        return bytes;
    }
    if (!value.isObject())
        throw EJsonSchemaError(where, u"a string or {\"hex\": \"...\"} is expected"_s);
    const QJsonObject object = value.toObject();
    CheckKeys(object, where, {u"hex"});
    const QJsonValue hex = object.value(u"hex"_s);
    const QString digits = hex.toString();
    bool valid = hex.isString() && digits.size() % 2 == 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        valid = valid && ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
    }
    if (!valid)
        throw EJsonSchemaError(Member(where, u"hex"_s), u"an even number of hexadecimal digits is expected"_s);
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    return AnsiString(bytes.constData(), size_t(bytes.size()));
}

void ReadPicture(const QJsonObject &object, const QString &key, const QString &where, TBitmap &target,
                 const PictureFromPath &picture)
{
    if (!object.contains(key))
        return;
    const QJsonValue value = object.value(key);
    const QString at = Member(where, key);
    if (value.isNull()) {
        target.Clear();
    } else if (value.isString()) {
        const TBitmap bitmap = picture(value.toString());
        target.Assign(&bitmap);
    } else if (value.isObject()) {
        throw EJsonSchemaError(at,
                               u"a picture given by its description cannot be built; "
                               u"dump the set with --pictures"_s);
    } else {
        throw EJsonSchemaError(at, u"a picture path or null is expected"_s);
    }
}

void ReadCard(const QJsonObject &json, const QString &where, TCard &card, const PictureFromPath &picture)
{
    CheckKeys(json, where,
              {u"Name", u"Bitmap", u"AddRes", u"Serious", u"Arashi", u"Dqn", u"Aori", u"Matari", u"Sage", u"Trip",
               u"Kotehan", u"Msg"});
    auto has = [&](const char16_t *key) { return json.contains(QStringView(key)); };
    auto at = [&](const char16_t *key) { return Member(where, QString::fromUtf16(key)); };
    auto value = [&](const char16_t *key) { return json.value(QStringView(key)); };
    if (has(u"Name"))
        card.Name = Text(value(u"Name"), at(u"Name"));
    ReadPicture(json, u"Bitmap"_s, where, card.Bitmap, picture);
    for (const auto &[key, field] : kCardNumbers)
        if (has(key))
            card.*field = Int32(value(key), at(key));
    for (const auto &[key, field] : kCardAttributes)
        if (has(key))
            card.*field = Attribute(value(key), at(key));
    if (has(u"Msg"))
        card.Msg = Text(value(u"Msg"), at(u"Msg"));
}

void ReadHolder(const QJsonObject &json, const QString &where, TCardHolder &holder, const PictureFromPath &picture)
{
    CheckKeys(json, where, {u"Name", u"Cards"});
    if (json.contains(u"Name"_s))
        holder.Name = Text(json.value(u"Name"_s), Member(where, u"Name"_s));
    if (!json.contains(u"Cards"_s))
        return;
    const QString cardsAt = Member(where, u"Cards"_s);
    const QJsonArray cards = Array(json.value(u"Cards"_s), cardsAt);
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const QString at = Element(cardsAt, i);
        ReadCard(Object(cards.at(i), at), at, *new TCard(&holder), picture);
    }
}

} // namespace

void JsonToSet(const QJsonObject &json, TCardManager &set, const PictureFromPath &picture)
{
    CheckKeys(json, QString(), {u"BackBitmap", u"MaskBitmap", u"Holders"});
    ReadPicture(json, u"BackBitmap"_s, QString(), set.BackBitmap, picture);
    ReadPicture(json, u"MaskBitmap"_s, QString(), set.MaskBitmap, picture);
    if (!json.contains(u"Holders"_s))
        return;
    const QJsonArray holders = Array(json.value(u"Holders"_s), u"Holders"_s);
    for (qsizetype i = 0; i < holders.size(); ++i) {
        const QString at = Element(u"Holders"_s, i);
        ReadHolder(Object(holders.at(i), at), at, *new TCardHolder(&set), picture);
    }
}

} // namespace kartelo::cli
