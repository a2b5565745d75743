/*
 * Describes a card set as JSON, walking its holders and their cards in order. Text goes through
 * TextToJson, which falls back to hex where Unicode would not give the same bytes back. Pictures
 * go through the function the caller passes, so the caller decides how they appear.
 */
#include "setjson.h"

#include "cardmanager.h"

#include <QJsonArray>

namespace kartelo::cli {

namespace {

QJsonValue Picture(const Bitmap &bitmap, const QString &name, const PictureToJson &picture)
{
    // An empty bitmap becomes null without a call, so the caller's function is given only pictures
    // that are not empty.
    return bitmap.Empty() ? QJsonValue(QJsonValue::Null) : picture(bitmap, name);
}

QJsonObject CardToJson(const TCard &card, const QJsonValue &bitmap)
{
    return QJsonObject{
        {QStringLiteral(u"Name"), TextToJson(card.Name)},
        {QStringLiteral(u"Bitmap"), bitmap},
        {QStringLiteral(u"AddRes"), card.AddRes},
        {QStringLiteral(u"Serious"), card.Serious},
        {QStringLiteral(u"Arashi"), card.Arashi},
        {QStringLiteral(u"Dqn"), card.Dqn},
        {QStringLiteral(u"Aori"), card.Aori},
        {QStringLiteral(u"Matari"), card.Matari},
        {QStringLiteral(u"Sage"), int(card.Sage)},
        {QStringLiteral(u"Trip"), int(card.Trip)},
        {QStringLiteral(u"Kotehan"), int(card.Kotehan)},
        {QStringLiteral(u"Msg"), TextToJson(card.Msg)},
    };
}

} // namespace

QJsonValue TextToJson(const AnsiString &text)
{
    // The text becomes a string only if converting it back gives the same bytes. Otherwise an
    // object holds them, the bytes 82 and a0 becoming {"hex": "82a0"}, and a reader tells the two
    // apart by their JSON type.
    if (RoundTripsThroughUnicode(text)) {
        const QString unicode = FromAnsi(text);
        if (ToAnsi(unicode) == text)
            return unicode;
    }
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    return QJsonObject{{QStringLiteral(u"hex"), QString::fromLatin1(bytes.toHex())}};
}

QJsonObject DescribePicture(const Bitmap &picture)
{
    const BmpImage &image = *picture.Data();
    // Any form other than Core and Compressed is given as uncompressed.
    const QString form = image.form == BmpForm::Core ? QStringLiteral(u"core")
        : image.form == BmpForm::Compressed         ? QStringLiteral(u"compressed")
                                                    : QStringLiteral(u"uncompressed");
    return QJsonObject{
        {QStringLiteral(u"width"), picture.Width()},
        {QStringLiteral(u"height"), picture.Height()},
        {QStringLiteral(u"bitsPerPixel"), picture.BitsPerPixel()},
        {QStringLiteral(u"form"), form},
        {QStringLiteral(u"size"), qint64(picture.ToBytes().size())},
    };
}

QJsonObject SetToJson(const TCardManager &set, const PictureToJson &picture)
{
    QJsonArray holders;
    for (qsizetype k = 0; k < set.Count(); ++k) {
        const TCardHolder &holder = *set.Items(k);
        QJsonArray cards;
        for (qsizetype c = 0; c < holder.Count(); ++c) {
            const TCard &card = *holder.Items(c);
            // The name counts from 1 while k and c count from 0: the third card of the first
            // holder is "1-3", the same stem render gives its PNG file.
            const QString name = QStringLiteral(u"%1-%2").arg(k + 1).arg(c + 1);
            cards.append(CardToJson(card, Picture(card.Bitmap, name, picture)));
        }
        holders.append(QJsonObject{{QStringLiteral(u"Name"), TextToJson(holder.Name)},
                                   {QStringLiteral(u"Cards"), cards}});
    }
    return QJsonObject{
        {QStringLiteral(u"BackBitmap"), Picture(set.BackBitmap, QStringLiteral(u"back"), picture)},
        {QStringLiteral(u"MaskBitmap"), Picture(set.MaskBitmap, QStringLiteral(u"mask"), picture)},
        {QStringLiteral(u"Holders"), holders},
    };
}

} // namespace kartelo::cli
