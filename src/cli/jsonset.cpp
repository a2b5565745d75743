/*
 * Fills a card set from a JSON object, walking down from the set to its holders and their cards,
 * and stops at the first value that does not fit by throwing an error that names its place, as in
 * Holders[0].Cards[2].Name. Each level refuses unknown keys before it reads known ones, and an
 * absent key leaves the target's value as it was. The place is carried down as a string that grows
 * with each step. Nothing is rolled back on a throw, so the caller must discard a set that failed
 * part way.
 */
#include "jsonset.h"

#include "cardmanager.h"
#include "text.h"

#include <QJsonArray>

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace kartelo::cli {

EJsonSchemaError::EJsonSchemaError(const QString &where, const QString &problem)
    : KarteloError(where.isEmpty() ? problem : where + QStringLiteral(u": ") + problem)
{
}

namespace {

// At the top level the place is empty and the key stands alone, so no path begins with a dot.
QString Member(const QString &where, const QString &key)
{
    return where.isEmpty() ? key : where + QLatin1Char('.') + key;
}

// The index counts from 0, as in JSON: the third card of the first holder is Holders[0].Cards[2].
QString Element(const QString &where, qsizetype index)
{
    return where + QStringLiteral(u"[%1]").arg(index);
}

// Refusing what is not listed turns a misspelt key into an error; otherwise it would be skipped
// like an absent one. The comparison is case-sensitive, so "name" is unknown where "Name" is
// listed. A key added to a reader must be added to its list too.
void CheckKeys(const QJsonObject &object, const QString &where, std::initializer_list<const char16_t *> keys)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char16_t *key : keys)
            known = known || it.key() == QStringView(key);
        if (!known)
            throw EJsonSchemaError(Member(where, it.key()), QStringLiteral(u"unknown key"));
    }
}

// The type is tested first because toObject() gives an empty object for any other type, which
// would read as an object with no keys set.
QJsonObject Object(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        throw EJsonSchemaError(where, QStringLiteral(u"an object is expected"));
    return value.toObject();
}

QJsonArray Array(const QJsonValue &value, const QString &where)
{
    if (!value.isArray())
        throw EJsonSchemaError(where, QStringLiteral(u"an array is expected"));
    return value.toArray();
}

// JSON numbers are handled as doubles, so 3 and 3.0 both pass while 3.5 fails the floor test. The
// bounds are inclusive and compared as doubles, which is exact for the 32-bit and byte ranges used
// here; bounds beyond 2^53 could be rounded.
int64_t Integer(const QJsonValue &value, const QString &where, int64_t min, int64_t max, const QString &what)
{
    const double d = value.toDouble();
    if (!value.isDouble() || d != std::floor(d) || d < double(min) || d > double(max))
        throw EJsonSchemaError(where, what);
    return int64_t(d);
}

int32_t Int32(const QJsonValue &value, const QString &where)
{
    return int32_t(Integer(value, where, INT32_MIN, INT32_MAX,
                           QStringLiteral(u"a signed 32-bit integer is expected")));
}

uint8_t Attribute(const QJsonValue &value, const QString &where)
{
    return uint8_t(Integer(value, where, 0, 255, QStringLiteral(u"an attribute byte from 0 to 255 is expected")));
}

// Takes either a plain string, converted to the set's bytes, or an object holding those bytes in
// hexadecimal, for texts a string cannot carry unchanged.
AnsiString Text(const QJsonValue &value, const QString &where)
{
    if (value.isString()) {
        const QString text = value.toString();
        AnsiString bytes = ToAnsi(text);
        // Converting back and comparing finds any character the code page cannot hold, which would
        // otherwise be stored as something else without notice.
        if (FromAnsi(bytes) != text)
            throw EJsonSchemaError(where, QStringLiteral(u"the text has characters code page 932 lacks; "
                                                         u"give its bytes as {\"hex\": \"...\"}"));
        return bytes;
    }
    if (!value.isObject())
        throw EJsonSchemaError(where, QStringLiteral(u"a string or {\"hex\": \"...\"} is expected"));
    const QJsonObject object = value.toObject();
    CheckKeys(object, where, {u"hex"});
    // A missing key gives an undefined value, which is no string, so {} is refused below. An empty
    // string of digits is accepted and gives an empty text.
    const QJsonValue hex = object.value(QStringLiteral(u"hex"));
    const QString digits = hex.toString();
    bool valid = hex.isString() && digits.size() % 2 == 0;
    // The digits are checked by hand because fromHex() skips characters that are not hexadecimal:
    // "8z2a0" would otherwise shrink to other bytes. "82a0" passes and gives the two bytes 0x82
    // and 0xA0.
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        valid = valid && ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
    }
    if (!valid)
        throw EJsonSchemaError(Member(where, QStringLiteral(u"hex")),
                               QStringLiteral(u"an even number of hexadecimal digits is expected"));
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    return AnsiString(bytes.constData(), size_t(bytes.size()));
}

// Tells four cases apart: an absent key keeps the target's picture, null clears it, a string is
// handed to the caller's function as a path, and anything else is an error. How a path is resolved
// is left to that function.
void ReadPicture(const QJsonObject &object, const QString &key, const QString &where, Bitmap &target,
                 const PictureFromPath &picture)
{
    if (!object.contains(key))
        return;
    const QJsonValue value = object.value(key);
    const QString at = Member(where, key);
    if (value.isNull()) {
        target.Clear();
    } else if (value.isString()) {
        const Bitmap bitmap = picture(value.toString());
        target.Assign(&bitmap);
    } else if (value.isObject()) {
        throw EJsonSchemaError(at, QStringLiteral(u"a picture given by its description cannot be built; "
                                                  u"dump the set with --pictures"));
    } else {
        throw EJsonSchemaError(at, QStringLiteral(u"a picture path or null is expected"));
    }
}

void ReadCard(const QJsonObject &json, const QString &where, TCard &card, const PictureFromPath &picture)
{
    CheckKeys(json, where,
              {u"Name", u"Bitmap", u"AddRes", u"Serious", u"Arashi", u"Dqn", u"Aori", u"Matari", u"Sage",
               u"Trip", u"Kotehan", u"Msg"});
    // These shorten the lookups below; they capture by reference and must not outlive this call.
    auto has = [&](const char16_t *key) { return json.contains(QStringView(key)); };
    auto at = [&](const char16_t *key) { return Member(where, QString::fromUtf16(key)); };
    auto value = [&](const char16_t *key) { return json.value(QStringView(key)); };
    if (has(u"Name"))
        card.Name = Text(value(u"Name"), at(u"Name"));
    ReadPicture(json, QStringLiteral(u"Bitmap"), where, card.Bitmap, picture);
    // Pairs each key with the member it fills, so one loop reads them all. A new number needs a
    // row here and its key in the list above.
    const std::pair<const char16_t *, int32_t TCard::*> numbers[] = {
        {u"AddRes", &TCard::AddRes}, {u"Serious", &TCard::Serious}, {u"Arashi", &TCard::Arashi},
        {u"Dqn", &TCard::Dqn},       {u"Aori", &TCard::Aori},       {u"Matari", &TCard::Matari}};
    for (const auto &[key, field] : numbers)
        if (has(key))
            card.*field = Int32(value(key), at(key));
    // Kept apart from the numbers because these members are single bytes: 256 is refused by the
    // range check, where a plain cast would store 0.
    const std::pair<const char16_t *, uint8_t TCard::*> attributes[] = {
        {u"Sage", &TCard::Sage}, {u"Trip", &TCard::Trip}, {u"Kotehan", &TCard::Kotehan}};
    for (const auto &[key, field] : attributes)
        if (has(key))
            card.*field = Attribute(value(key), at(key));
    if (has(u"Msg"))
        card.Msg = Text(value(u"Msg"), at(u"Msg"));
}

void ReadHolder(const QJsonObject &json, const QString &where, TCardHolder &holder,
                const PictureFromPath &picture)
{
    CheckKeys(json, where, {u"Name", u"Cards"});
    if (json.contains(QStringLiteral(u"Name")))
        holder.Name = Text(json.value(QStringLiteral(u"Name")), Member(where, QStringLiteral(u"Name")));
    // A holder without this key gets no cards from here, which is not an error.
    if (!json.contains(QStringLiteral(u"Cards")))
        return;
    const QString cardsAt = Member(where, QStringLiteral(u"Cards"));
    const QJsonArray cards = Array(json.value(QStringLiteral(u"Cards")), cardsAt);
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const QString at = Element(cardsAt, i);
        // Object() runs before the new card is bound to anything the reader uses. The holder
        // passed to the constructor is the card's only link: no pointer is kept or deleted here.
        ReadCard(Object(cards.at(i), at), at, *new TCard(&holder), picture);
    }
}

} // namespace

// Adds to the set it is given: holders already in it are not removed here, so start from an empty
// set to get just what the JSON describes.
void JsonToSet(const QJsonObject &json, TCardManager &set, const PictureFromPath &picture)
{
    CheckKeys(json, QString(), {u"BackBitmap", u"MaskBitmap", u"Holders"});
    ReadPicture(json, QStringLiteral(u"BackBitmap"), QString(), set.BackBitmap, picture);
    ReadPicture(json, QStringLiteral(u"MaskBitmap"), QString(), set.MaskBitmap, picture);
    if (!json.contains(QStringLiteral(u"Holders")))
        return;
    const QJsonArray holders = Array(json.value(QStringLiteral(u"Holders")), QStringLiteral(u"Holders"));
    for (qsizetype i = 0; i < holders.size(); ++i) {
        const QString at = Element(QStringLiteral(u"Holders"), i);
        ReadHolder(Object(holders.at(i), at), at, *new TCardHolder(&set), picture);
    }
}

} // namespace kartelo::cli
