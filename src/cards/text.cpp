#include "text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <optional>

namespace kartelo {

namespace {
constexpr const char *kCodePage = "windows-31j";

// The code page's converters, one of each per thread, for the texts whose errors are asked:
// opening a converter costs many times what converting a name does. A converter's count of
// errors only grows (resetState keeps it), so one that met an error is made anew, in place
// (one moved into place stops counting them).
thread_local std::optional<QStringEncoder> t_encoder;
thread_local std::optional<QStringDecoder> t_decoder;

QStringEncoder &Encoder()
{
    if (!t_encoder)
        t_encoder.emplace(kCodePage, QStringConverter::Flag::Stateless);
    return *t_encoder;
}

QStringDecoder &Decoder()
{
    if (!t_decoder)
        t_decoder.emplace(kCodePage, QStringConverter::Flag::Stateless);
    return *t_decoder;
}

void RenewEncoder() { t_encoder.emplace(kCodePage, QStringConverter::Flag::Stateless); }
void RenewDecoder() { t_decoder.emplace(kCodePage, QStringConverter::Flag::Stateless); }

// Opening the converter costs many times what decoding a name does, and lists decode
// thousands of names: one decoder per thread serves them all. Stateless, it carries nothing
// from one text to the next; what does not decode shows as the replacement character.
QStringDecoder &ShowingDecoder()
{
    thread_local QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
    return decoder;
}
} // namespace

QString FromAnsi(const AnsiString &text)
{
    return ShowingDecoder().decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

bool ShowsAs(const AnsiString &bytes, QStringView text)
{
    QStringDecoder &decoder = ShowingDecoder();
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    QVarLengthArray<QChar, 256> shown(decoder.requiredSpace(view.size()));
    const QChar *end = decoder.appendToBuffer(shown.data(), view);
    return QStringView(shown.data(), end) == text;
}

AnsiString ToAnsi(const QString &text)
{
    // Encode one code point at a time so that a character without a mapping becomes a
    // single "?" whatever substitution the converter would choose on its own.
    {
        // A paste of rows encodes hundreds of thousands of cells. The bytes are copied into a
        // string of their own size: encoding straight into the card's string would leave it
        // holding the converter's worst case for good.
        QStringEncoder &whole = Encoder();
        const QByteArray bytes = whole.encode(text);
        if (!whole.hasError())
            return AnsiString(bytes.constData(), size_t(bytes.size()));
        RenewEncoder();
    }
    AnsiString out;
    out.reserve(size_t(text.size()) * 2);
    for (qsizetype i = 0; i < text.size();) {
        qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QStringView cp = QStringView(text).mid(i, n);
        i += n;
        QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
        QByteArray bytes = encoder.encode(cp);
        const bool ok = !encoder.hasError() && !bytes.isEmpty()
            && QString(QStringDecoder(kCodePage, QStringConverter::Flag::Stateless).decode(bytes)) == cp;
        if (!ok)
            bytes = QByteArrayLiteral("?");
        out.append(bytes.constData(), size_t(bytes.size()));
    }
    return out;
}

size_t AnsiHeadSize(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    size_t at = 0;
    while (at < maxBytes) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const size_t width = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? 2 : 1;
        if (at + width > maxBytes)
            break;
        at += width;
    }
    return at;
}

AnsiString AnsiFromUtf8(const char8_t *utf8) { return ToAnsi(QString::fromUtf8(reinterpret_cast<const char *>(utf8))); }

bool SurvivesEditing(const AnsiString &text)
{
    return RoundTripsThroughUnicode(text) && ToAnsi(FromAnsi(text)) == text;
}

bool RoundTripsThroughUnicode(const AnsiString &text)
{
    QStringDecoder &decoder = Decoder();
    const QString unicode = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (decoder.hasError()) {
        RenewDecoder();
        return false;
    }
    QStringEncoder &encoder = Encoder();
    const QByteArray back = encoder.encode(unicode);
    if (encoder.hasError()) {
        RenewEncoder();
        return false;
    }
    return back == QByteArrayView(text.data(), qsizetype(text.size()));
}

} // namespace kartelo
