#pragma once

#include "errors.h"

#include <QJsonObject>
#include <QString>

#include <functional>

namespace kartelo {
class TBitmap;
class TCardManager;
} // namespace kartelo

namespace kartelo::cli {

// A JSON document that does not follow the set's schema; the message names the place
// ("Holders[0].Cards[2].AddRes") and what is wrong there.
class EJsonSchemaError : public KarteloError
{
public:
    EJsonSchemaError(const QString &where, const QString &problem);
};

// Makes the picture a path names (as written in the JSON); throws what the import throws.
using PictureFromPath = std::function<TBitmap(const QString &path)>;

// Fills an empty set from a JSON document of the dump schema. Missing keys keep the
// defaults of a new set, kind or card; unknown keys, values of the wrong type or range,
// texts with characters code page 932 lacks and pictures given by their description are
// errors. Values go straight into the fields, as the card set file's loader stores them.
void JsonToSet(const QJsonObject &json, TCardManager &set, const PictureFromPath &picture);

} // namespace kartelo::cli
