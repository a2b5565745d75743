#pragma once

#include "text.h"

#include <QJsonObject>
#include <QJsonValue>

#include <functional>

namespace kartelo {
class TBitmap;
class TCardManager;
} // namespace kartelo

namespace kartelo::cli {

// A text as JSON: a string when its bytes convert from code page 932 to Unicode and back
// unchanged (through the same conversion the editor uses for typed text), otherwise
// {"hex": "..."} with the bytes in lower-case hexadecimal.
QJsonValue TextToJson(const AnsiString &text);

// What stands for a non-empty picture in the JSON; the name is the picture's file name
// without extension ("back", "mask", or "K-C" with the kind and card counted from 1).
using PictureToJson = std::function<QJsonValue(const TBitmap &picture, const QString &name)>;

// The picture's description: {"width", "height", "bitsPerPixel", "form", "size"}, where
// form is "uncompressed", "core" or "compressed" and size the bytes the card set file holds.
QJsonObject DescribePicture(const TBitmap &picture);

// The whole set: {"BackBitmap", "MaskBitmap", "Holders": [{"Name", "Cards": [{...}]}]}.
// Empty pictures are null; the others are what the function makes of them.
QJsonObject SetToJson(const TCardManager &set, const PictureToJson &picture);

} // namespace kartelo::cli
