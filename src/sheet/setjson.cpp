/*
 * Turns a card set into one JSON object by walking its kinds and the cards in each. Texts pass
 * through TextToJson, and pictures go to a function the caller supplies, so the same walk serves
 * whatever form the pictures take. That function is called for the card pictures in set order
 * first, then for the back and the mask.
 */
#include "setjson.h"

#include "cardmanager.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

QJsonValue Picture(const TBitmap &bitmap, const QString &name, const PictureToJson &picture)
{
    return bitmap.Empty() ? QJsonValue(QJsonValue::Null) : picture(bitmap, name);
}

QJsonObject CardToJson(const TCard &card, const QJsonValue &bitmap)
{
    // QJsonObject keeps its keys sorted, so the order here does not set the order in the output.
    return QJsonObject{
        {u"Name"_s, TextToJson(card.Name)},
        {u"Bitmap"_s, bitmap},
        {u"AddRes"_s, card.AddRes},
        {u"Serious"_s, card.Serious},
        {u"Arashi"_s, card.Arashi},
        {u"Dqn"_s, card.Dqn},
        {u"Aori"_s, card.Aori},
        {u"Matari"_s, card.Matari},
        {u"Sage"_s, int(card.Sage)},
        {u"Trip"_s, int(card.Trip)},
        {u"Kotehan"_s, int(card.Kotehan)},
        {u"Msg"_s, TextToJson(card.Msg)},
    };
}

} // namespace

QJsonValue TextToJson(const AnsiString &text)
{
    if (SurvivesEditing(text))
        return FromAnsi(text);
    // The explicit length keeps zero bytes inside the text; bytes 81 0A come out as "810a".
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    return QJsonObject{{u"hex"_s, QString::fromLatin1(bytes.toHex())}};
}

QJsonObject DescribePicture(const TBitmap &picture)
{
    // The picture must hold data, as Data() is dereferenced; Picture() meets this by turning empty
    // ones into null first.
    const TBmpImage &image = *picture.Data();
    // Any form other than Core and Compressed is reported as uncompressed.
    const QString form = image.Form == BmpForm::Core ? u"core"_s
        : image.Form == BmpForm::Compressed          ? u"compressed"_s
                                                     : u"uncompressed"_s;
    return QJsonObject{
        {u"width"_s, picture.Width()},
        {u"height"_s, picture.Height()},
        {u"bitsPerPixel"_s, picture.BitsPerPixel()},
        {u"form"_s, form},
        {u"size"_s, picture.StoredSize()},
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
            // The first kind's third card (k = 0, c = 2) gives "1-3".
            const QString name = u"%1-%2"_s.arg(k + 1).arg(c + 1);
            cards.append(CardToJson(card, Picture(card.Bitmap, name, picture)));
        }
        holders.append(QJsonObject{{u"Name"_s, TextToJson(holder.Name)}, {u"Cards"_s, cards}});
    }
    return QJsonObject{
        {u"BackBitmap"_s, Picture(set.BackBitmap, u"back"_s, picture)},
        {u"MaskBitmap"_s, Picture(set.MaskBitmap, u"mask"_s, picture)},
        {u"Holders"_s, holders},
    };
}

} // namespace kartelo::cli
