#pragma once

#include "bitmap.h"
#include "cardholder.h"
#include "cardio.h"
#include "objectlist.h"

#include <QString>

#include <functional>

namespace kartelo {

class TStream;

// Called with a caption and a text when a card set file cannot be opened; the caller
// decides how to tell the user (a message box in the editor, stderr in the command line).
using OpenFailureHandler = std::function<void(const QString &caption, const QString &text)>;

// The card set: its kinds in order and the set's card back and card mask pictures.
class TCardManager : public TObjectList<TCardHolder>
{
public:
    TCardManager();
    ~TCardManager() override;

    // Reads a card set file, appending what it holds. Returns false, after reporting through
    // OnOpenFailure, when the file cannot be opened; the set is then unchanged. Errors in the
    // contents propagate and leave what was read before them.
    bool LoadFromFile(const QString &path);
    // Writes the set to the file, replacing it only once the new contents are complete and
    // on disk; a replaced file keeps its owner and mode where the user may set them. Returns
    // false, after reporting through OnOpenFailure, when the file cannot be created beside
    // the old one (a folder that takes no new file) or the path names anything but a regular
    // file; errors while writing propagate and leave any old file as it was.
    bool SaveToFile(const QString &path) const;

    void LoadFromStream(TStream &stream);
    void SaveToStream(TStream &stream) const;

    TBitmap BackBitmap; // card back picture, kept by Clear
    TBitmap MaskBitmap; // card mask picture, kept by Clear
    OpenFailureHandler OnOpenFailure;
};

// The text and captions of the report of a file that cannot be opened.
QString OpenFailureText();
QString SaveCaption();
QString LoadCaption();

} // namespace kartelo
