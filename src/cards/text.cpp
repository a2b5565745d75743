#include "text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kartelo {

namespace {
constexpr const char *kCodePage = "windows-31j";
} // namespace

QString FromAnsi(const AnsiString &text)
{
    // Opening the converter costs many times what decoding a name does, and lists decode
    // thousands of names: one decoder per thread serves them all. Stateless, it carries
    // nothing from one text to the next.
    thread_local QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
    return decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

AnsiString ToAnsi(const QString &text)
{
    // Encode one code point at a time so that a character without a mapping becomes a
    // single "?" whatever substitution the converter would choose on its own.
    {
        QStringEncoder whole(kCodePage, QStringConverter::Flag::Stateless);
        const QByteArray bytes = whole.encode(text);
        if (!whole.hasError())
            return AnsiString(bytes.constData(), size_t(bytes.size()));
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
    QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
    const QString unicode = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (decoder.hasError())
        return false;
    QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
    const QByteArray back = encoder.encode(unicode);
    return !encoder.hasError() && back == QByteArrayView(text.data(), qsizetype(text.size()));
}

} // namespace kartelo
