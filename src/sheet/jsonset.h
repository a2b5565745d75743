#pragma once

#include "errors.h"

#include <QJsonObject>
#include <QString>

#include <functional>

class QIODevice;

namespace kartelo {
class TBitmap;
class TCardManager;
} // namespace kartelo

namespace kartelo::cli {

// A JSON document that does not follow the set's schema; the message names the place
// ("Holders[0].Cards[2].AddRes") and what is wrong there.
class EJsonSchemaError : public EKarteloError
{
public:
    EJsonSchemaError(const QString &where, const QString &problem);
};

// A file that cannot be read as a JSON object: a syntax error with the byte it was found at,
// another kind of document, or a read that failed.
class EJsonSyntaxError : public EKarteloError
{
public:
    using EKarteloError::EKarteloError;
};

// Makes the picture a path names (as written in the JSON); throws what the import throws.
using PictureFromPath = std::function<TBitmap(const QString &path)>;

// Fills an empty set from a JSON document of the dump schema. Missing keys keep the
// defaults of a new set, kind or card; unknown keys, values of the wrong type or range,
// texts with characters code page 932 lacks and pictures given by their description are
// errors. Values go straight into the fields, as the card set file's loader stores them.
void JsonToSet(const QJsonObject &json, TCardManager &set, const PictureFromPath &picture);
// The same from a JSON file read from the device a piece at a time: each card is taken as it
// is read, and neither the file nor the whole document is ever held. Values are read as
// QJsonDocument reads them (a key given twice counts once, with its last value); faults are
// reported in the order they stand in the file. Throws EJsonSyntaxError for a file that is no
// JSON object, EJsonSchemaError and what the pictures throw for one that does not follow the
// schema, and EJsonSyntaxError with the device's message when a read fails.
void JsonFileToSet(QIODevice &file, TCardManager &set, const PictureFromPath &picture);

} // namespace kartelo::cli
