/*
 * Fills a card set from JSON, either from a parsed object or straight from a device. The device
 * path pulls bytes through a reader that buffers one piece at a time, walks the outer objects and
 * arrays as they arrive, and builds a JSON value for one card at a time, which then passes through
 * the same card import as the parsed form. Syntax faults are reported with a byte offset, schema
 * faults with a path such as Holders[0].Cards[2].Name. Kinds and cards are created in the set as
 * they are reached, so a fault further on is thrown after earlier ones have been made.
 */
#include "jsonset.h"

#include "cardfields.h"
#include "cardmanager.h"
#include "filename.h"
#include "text.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonParseError>
#include <QStringDecoder>

#include <cmath>
#include <cstdint>
#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

// An empty place stands for the document itself, and the message then has no prefix.
EJsonSchemaError::EJsonSchemaError(const QString &where, const QString &problem)
    : EKarteloError(where.isEmpty() ? problem : where + u": "_s + problem)
{
}

namespace {

// A key as a message names it: any control character in it escaped.
QString Member(const QString &where, const QString &key)
{
    // At the top level the key stands alone; deeper down it follows a dot, so "Cards" in
    // "Holders[0]" gives "Holders[0].Cards".
    return where.isEmpty() ? ShownText(key) : where + u'.' + ShownText(key);
}

QString Element(const QString &where, qsizetype index) { return where + u"[%1]"_s.arg(index); }

// Refuses a key outside the list, so that a misspelt field is reported instead of quietly keeping
// its default. Missing keys are no fault here.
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
        // Converting back and comparing finds characters that were replaced or altered on the way
        // to code page 932, so a text is never imported changed.
        if (FromAnsi(bytes) != text)
            throw EJsonSchemaError(where,
                                   u"the text has characters code page 932 lacks; "
                                   u"give its bytes as {\"hex\": \"...\"}"_s);
        return bytes;
    }
    if (!value.isObject())
        throw EJsonSchemaError(where, u"a string or {\"hex\": \"...\"} is expected"_s);
    const QJsonObject object = value.toObject();
    // An object must hold the key "hex" and no other. A missing key passes this check but is
    // caught below, since its value is no string.
    CheckKeys(object, where, {u"hex"});
    const QJsonValue hex = object.value(u"hex"_s);
    const QString digits = hex.toString();
    bool valid = hex.isString() && digits.size() % 2 == 0;
    // The digits are checked by hand because QByteArray::fromHex skips characters that are not
    // hexadecimal. An empty string is valid and gives an empty text; "8140" gives the two bytes 81
    // and 40.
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
    // A key left out keeps the picture the target has, while null clears it.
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
        // An object is the form of a picture's description, which holds no pixels, so it gets a
        // message of its own rather than the general one.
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
    // These three lambdas let the code below use one key for the presence test, the value and the
    // place named in an error.
    auto has = [&](const char16_t *key) { return json.contains(QStringView(key)); };
    auto at = [&](const char16_t *key) { return Member(where, QString::fromUtf16(key)); };
    auto value = [&](const char16_t *key) { return json.value(QStringView(key)); };
    if (has(u"Name"))
        card.SetName(Text(value(u"Name"), at(u"Name")));
    ReadPicture(json, u"Bitmap"_s, where, card.Bitmap, picture);
    // The loop tests for presence, so a number left out keeps the default of a new card. A null
    // counts as present and is refused.
    for (const auto &[key, field] : kCardNumbers)
        if (has(key))
            card.*field = Int32(value(key), at(key));
    for (const auto &[key, field] : kCardAttributes)
        if (has(key))
            card.*field = Attribute(value(key), at(key));
    if (has(u"Msg"))
        card.SetMsg(Text(value(u"Msg"), at(u"Msg")));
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
        // The element is checked to be an object before its card is created, since the arguments
        // and the reference are used for that one card alone; the holder passed to the constructor
        // is what ties the card to its kind.
        ReadCard(Object(cards.at(i), at), at, *new TCard(&holder), picture);
    }
}

} // namespace

void JsonToSet(const QJsonObject &json, TCardManager &set, const PictureFromPath &picture)
{
    // The keys are checked before any picture is loaded, so an unknown one at this level leaves
    // the set untouched.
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

namespace {

// Reads a JSON text from a device a piece at a time, as QJsonDocument parses it.
class JsonReader
{
public:
    explicit JsonReader(QIODevice &device) : device_(device) {}

    // The next byte, -1 at the end.
    int Peek()
    {
        // The buffer is refilled once its last byte has been taken. After a result of -1 there is
        // no byte to step over, so at_ may be raised only after a byte was seen.
        if (at_ == buffer_.size() && !Fill())
            return -1;
        return uchar(buffer_[at_]);
    }
    int Get()
    {
        const int c = Peek();
        if (c >= 0)
            ++at_;
        return c;
    }
    // Skips white space and gives the byte after it.
    int PeekToken()
    {
        for (int c = Peek();; c = Peek()) {
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return c;
            ++at_;
        }
    }
    void Expect(char c, QJsonParseError::ParseError error)
    {
        if (PeekToken() != c)
            Fail(error);
        ++at_;
    }
    void SkipByteOrderMark()
    {
        // Peek comes first because it fills the buffer that the size test and the comparison look
        // at. The mark's three bytes still count in offsets: a brace right after it is at byte 3.
        if (Peek() == 0xEF && buffer_.size() - at_ >= 3 && buffer_.sliced(at_, 3) == "\xEF\xBB\xBF")
            at_ += 3;
    }

    [[noreturn]] void Fail(QJsonParseError::ParseError error) const
    {
        QJsonParseError e;
        e.error = error;
        // Bytes read less those still waiting in the buffer give the offset of the next byte. With
        // 1048576 read and at_ at 10 in the first piece, that is 10.
        throw EJsonSyntaxError(u"%1 at byte %2"_s.arg(e.errorString()).arg(read_ - (buffer_.size() - at_)));
    }

    // Reads a member's key and its colon.
    QString Key()
    {
        if (PeekToken() != '"')
            Fail(QJsonParseError::UnterminatedObject);
        const QString key = String();
        // White space is allowed on both sides of the colon: Expect skips what comes before it,
        // and reading the value skips what follows.
        Expect(':', QJsonParseError::MissingNameSeparator);
        return key;
    }
    // After a member or element: true when another follows (its comma read), false at the
    // closing bracket (read).
    bool Next(char close, QJsonParseError::ParseError missing)
    {
        const int c = PeekToken();
        // The byte is taken before it is judged, since looking past a comma needs the position
        // after it. The fault path below steps back so that the offset names the offending byte.
        ++at_;
        if (c == ',') {
            // Refuses a trailing comma, as in [1,], which would otherwise be seen as the start of
            // a further value.
            if (PeekToken() == close)
                Fail(QJsonParseError::MissingObject);
            return true;
        }
        if (c == close)
            return false;
        --at_;
        Fail(c < 0 && close == '}' ? QJsonParseError::UnterminatedObject
                 : c < 0           ? QJsonParseError::UnterminatedArray
                                   : missing);
    }
    // True, with the bracket read, when the container is empty.
    bool Empty(char close)
    {
        if (PeekToken() != close)
            return false;
        ++at_;
        return true;
    }

    // Reads one whole value by recursion. Each container passes depth + 1 to its members, and the
    // limit keeps deeply nested input from exhausting the stack.
    QJsonValue Value(int depth = 0)
    {
        if (depth > kMaxDepth)
            Fail(QJsonParseError::DeepNesting);
        const int c = PeekToken();
        switch (c) {
        case '{': {
            ++at_;
            QJsonObject object;
            // An empty container is settled first, because the loop expects a member at once.
            if (Empty('}'))
                return object;
            do {
                const QString key = Key();
                // Inserting under a key that is already there replaces its value, so the last of
                // repeated keys counts.
                object.insert(key, Value(depth + 1));
            } while (Next('}', QJsonParseError::UnterminatedObject));
            return object;
        }
        case '[': {
            ++at_;
            QJsonArray array;
            if (Empty(']'))
                return array;
            do
                array.append(Value(depth + 1));
            while (Next(']', QJsonParseError::MissingValueSeparator));
            return array;
        }
        case '"':
            return String();
        case 't':
            // The first letter was only peeked at, so Literal reads the full word, that letter
            // included.
            Literal("true");
            return true;
        case 'f':
            Literal("false");
            return false;
        case 'n':
            Literal("null");
            return QJsonValue::Null;
        default:
            if (c == '-' || (c >= '0' && c <= '9'))
                return Number();
            Fail(QJsonParseError::IllegalValue);
        }
    }

    // Reads the end of the document: white space only.
    void End()
    {
        if (PeekToken() >= 0)
            Fail(QJsonParseError::GarbageAtEnd);
    }

private:
    static constexpr int kMaxDepth = 1024;

    bool Fill()
    {
        // Replaces the used-up piece with up to 1048576 bytes. Anything pointing into the old
        // buffer is void afterwards, so callers keep positions or copies across a refill.
        buffer_ = device_.read(1 << 20);
        at_ = 0;
        // An empty read means the end when the device says so, and a failed read otherwise.
        if (buffer_.isEmpty() && !device_.atEnd())
            throw EJsonSyntaxError(device_.errorString());
        read_ += buffer_.size();
        return !buffer_.isEmpty();
    }

    void Literal(const char *word)
    {
        for (const char *w = word; *w; ++w)
            if (Get() != *w)
                Fail(QJsonParseError::IllegalValue);
    }

    // A number as JSON writes it: an optional minus, 0 or digits not led by 0, an optional
    // fraction and an optional exponent.
    QJsonValue Number()
    {
        QByteArray digits;
        // Moves the bytes the test accepts into digits and counts them; a count of 0 shows that a
        // required part is missing. It works through Peek, so a number may run across two pieces.
        const auto take = [&](auto accept) {
            qsizetype count = 0;
            for (int c = Peek(); c >= 0 && accept(char(c)); c = Peek(), ++count) {
                digits += char(c);
                ++at_;
            }
            return count;
        };
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        // This takes a run of minus signs; for "--1" it is the conversion at the end that fails.
        take([](char c) { return c == '-'; });
        // A leading 0 is taken alone. In 012 the number ends after the 0, and the caller then
        // finds a 1 where a comma or bracket belongs.
        if (Peek() == '0')
            digits += char(Get());
        else if (take(digit) == 0)
            Fail(QJsonParseError::IllegalNumber);
        if (Peek() == '.') {
            digits += char(Get());
            take(digit);
        }
        if (Peek() == 'e' || Peek() == 'E') {
            digits += char(Get());
            if (Peek() == '+' || Peek() == '-')
                digits += char(Get());
            if (take(digit) == 0)
                Fail(QJsonParseError::IllegalNumber);
        }
        // A number has no closing mark of its own, so the end of the input right after it may mean
        // that it was cut short.
        if (Peek() < 0)
            Fail(QJsonParseError::TerminationByNumber);
        bool ok = false;
        const double value = digits.toDouble(&ok);
        // A number too large for a double, such as 1e999, is refused rather than stored as
        // infinity.
        if (!ok || !std::isfinite(value))
            Fail(QJsonParseError::IllegalNumber);
        return value;
    }

    // A string, its opening quote next.
    QString String()
    {
        // The caller has peeked at the quote, so it is in the buffer and can be stepped over.
        ++at_;
        QString text;
        QByteArray run; // UTF-8 bytes since the last escape
        // Decodes the bytes gathered so far and appends them. A multi-byte character split between
        // two pieces is whole again in run, which is why decoding waits until here instead of
        // following each piece.
        const auto flush = [&] {
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            text += decoder.decode(run);
            if (decoder.hasError())
                Fail(QJsonParseError::IllegalUTF8String);
            run.clear();
        };
        for (;;) {
            // The plain bytes up to the next quote or backslash at once.
            if (at_ < buffer_.size()) {
                const char *begin = buffer_.constData() + at_, *end = buffer_.constData() + buffer_.size();
                const char *stop = begin;
                while (stop != end && *stop != '"' && *stop != '\\')
                    ++stop;
                // The bytes are copied out before Get may refill the buffer, since begin and stop
                // point into it.
                run.append(begin, stop - begin);
                at_ += stop - begin;
            }
            const int c = Get();
            if (c < 0)
                Fail(QJsonParseError::UnterminatedString);
            if (c == '"')
                break;
            // Reached when the scan ran to the end of a piece: Get has loaded the next one, and
            // its first byte is a plain one that belongs to the run.
            if (c != '\\') {
                run += char(c);
                continue;
            }
            // The bytes before the escape must enter the text first, or the escaped character
            // would land ahead of them.
            flush();
            const int e = Get();
            switch (e) {
            case 'b':
                text += u'\b';
                break;
            case 'f':
                text += u'\f';
                break;
            case 'n':
                text += u'\n';
                break;
            case 'r':
                text += u'\r';
                break;
            case 't':
                text += u'\t';
                break;
            case 'u': {
                // Four digits make one UTF-16 unit: 0041 goes 0, 0, 4, 65, which is "A". A
                // character beyond the first 65536 comes as two escapes in a row, whose units form
                // a surrogate pair in the text.
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = Get();
                    const int digit = h >= '0' && h <= '9' ? h - '0'
                        : h >= 'a' && h <= 'f'             ? h - 'a' + 10
                        : h >= 'A' && h <= 'F'             ? h - 'A' + 10
                                                           : -1;
                    if (digit < 0)
                        Fail(h < 0 ? QJsonParseError::UnterminatedString : QJsonParseError::IllegalEscapeSequence);
                    unit = char16_t(unit * 16 + digit);
                }
                text += QChar(unit);
                break;
            }
            default:
                if (e < 0)
                    Fail(QJsonParseError::UnterminatedString);
                // It joins the run rather than the text, so that a first byte of a UTF-8 sequence
                // is decoded together with the bytes after it. This also serves the escaped quote,
                // backslash and slash.
                run += char(e); // any other character stands for itself
            }
        }
        flush();
        return text;
    }

    QIODevice &device_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    qint64 read_ = 0; // bytes read from the device, the buffer's last included
};

// Reads the members of an object whose opening brace was read, giving each key to `member`,
// which reads its value.
template <typename F>
void Members(JsonReader &reader, F member)
{
    if (reader.Empty('}'))
        return;
    do
        member(reader.Key());
    while (reader.Next('}', QJsonParseError::UnterminatedObject));
}

// Reads an array's elements, giving each index to `element`, which reads it. Anything but an
// array is read whole and refused as the schema refuses it.
template <typename F>
void Elements(JsonReader &reader, const QString &where, F element)
{
    if (reader.PeekToken() != '[') {
        // Always throws, as the value does not begin with a bracket. Reading it in full first lets
        // a syntax fault inside it be reported ahead of the wrong type.
        Array(reader.Value(), where);
        return;
    }
    reader.Get();
    if (reader.Empty(']'))
        return;
    qsizetype i = 0;
    do
        element(i++);
    while (reader.Next(']', QJsonParseError::MissingValueSeparator));
}

// The brace must have been read already. The keys are checked one by one as they come, so the
// first unknown one in the document's order is named, after the members before it have been taken.
void StreamHolder(JsonReader &reader, const QString &where, TCardHolder &holder, const PictureFromPath &picture)
{
    Members(reader, [&](const QString &key) {
        if (key == u"Name"_s) {
            holder.Name = Text(reader.Value(), Member(where, key));
        } else if (key == u"Cards"_s) {
            // The later list replaces the earlier one instead of adding to it, as it would in a
            // parsed object.
            while (holder.Count() > 0) // the last of the keys given twice counts
                holder.Delete(holder.Count() - 1);
            const QString cardsAt = Member(where, key);
            Elements(reader, cardsAt, [&](qsizetype i) {
                const QString at = Element(cardsAt, i);
                // One card's value is held at a time and released after its fields are set, so
                // memory does not grow with the JSON text of the whole list.
                ReadCard(Object(reader.Value(), at), at, *new TCard(&holder), picture);
            });
        } else {
            throw EJsonSchemaError(Member(where, key), u"unknown key"_s);
        }
    });
}

} // namespace

void JsonFileToSet(QIODevice &file, TCardManager &set, const PictureFromPath &picture)
{
    JsonReader reader(file);
    reader.SkipByteOrderMark();
    if (reader.PeekToken() != '{') {
        // Parsed to its end so that a malformed document gets its syntax error; only a well-formed
        // value of another type reaches the message below.
        reader.Value();
        reader.End();
        throw EJsonSyntaxError(u"the document is not a JSON object"_s);
    }
    reader.Get();
    // Keeping the values until the end means that of a key given twice only the last picture is
    // loaded.
    QJsonObject pictures; // the set's own pictures, imported once the document has been read
    Members(reader, [&](const QString &key) {
        if (key == u"BackBitmap"_s || key == u"MaskBitmap"_s) {
            pictures.insert(key, reader.Value());
        } else if (key == u"Holders"_s) {
            while (set.Count() > 0) // the last of the keys given twice counts
                set.Delete(set.Count() - 1);
            Elements(reader, key, [&](qsizetype i) {
                const QString at = Element(key, i);
                // For anything but an object, the call to Object throws, so the Get after it
                // always takes an opening brace.
                if (reader.PeekToken() != '{')
                    Object(reader.Value(), at);
                reader.Get();
                StreamHolder(reader, at, *new TCardHolder(&set), picture);
            });
        } else {
            throw EJsonSchemaError(Member(QString(), key), u"unknown key"_s);
        }
    });
    // Checked before the set's own pictures are loaded, so text after the closing brace is refused
    // without opening them.
    reader.End();
    ReadPicture(pictures, u"BackBitmap"_s, QString(), set.BackBitmap, picture);
    ReadPicture(pictures, u"MaskBitmap"_s, QString(), set.MaskBitmap, picture);
}

} // namespace kartelo::cli
