#pragma once

#include <QString>

#include <optional>

namespace kartelo {

class TBitmap;

// The file types a picture can be saved as.
enum class TPictureFileType {
    Png, // the picture's pixels
    Bmp, // the bytes the card set file stores, unchanged
};

// The type an extension names (compared in lower case), or none.
std::optional<TPictureFileType> PictureFileTypeOf(const QString &extension);

// Writes a non-empty picture to the file through the same safe replace as a card set file is
// saved with (see SaveFileSafely): false, with nothing written, when the path cannot take a
// new file; EWriteError when a write fails, the old file left as it was.
bool SavePictureFile(const TBitmap &bitmap, const QString &path, TPictureFileType type);

} // namespace kartelo
