// thumbnail SET OUT.png [SIZE]: the picture a file manager shows for a card set file: the
// preview of its first card, or the card set file type's icon for a set without cards, made
// to fit SIZE x SIZE pixels.
#include "cardmanager.h"
#include "console.h"
#include "exitcode.h"
#include "outputfile.h"
#include "setfile.h"
#include "verbs.h"

#include <QImage>

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

constexpr int kDefaultSize = 128; // the desktops' "normal" thumbnail size
constexpr int kSmallestSize = 16;
constexpr int kLargestSize = 1024; // their "xx-large" one

struct ThumbnailRequest
{
    QString set;
    QString png;
    int size = kDefaultSize;
};

ThumbnailRequest RequestOf(const Arguments &arguments)
{
    RefuseStandardStream(arguments, 1, u"OUT.png"_s);
    ThumbnailRequest request{arguments.Positional[0], arguments.Positional[1]};
    if (arguments.Positional.size() == 3)
        request.size = WholeNumber(u"SIZE"_s, arguments.Positional[2], kSmallestSize, kLargestSize);
    return request;
}

// The picture made to fit size x size, its proportions kept. Enlarged first by whole pixels
// (which keeps them sharp), then brought down to the size smoothly.
QImage Fit(const QImage &image, int size)
{
    const int factor = int(std::ceil(double(size) / std::max(image.width(), image.height())));
    const QImage enlarged =
        factor > 1 ? image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation) : image;
    return enlarged.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void CheckThumbnail(const Arguments &arguments) { RequestOf(arguments); }

int Thumbnail(const Arguments &arguments)
{
    const std::optional<ThumbnailRequest> request = RequestOf(arguments);
    TCardManager set;
    if (const int status = LoadSet(request->set, set); status != kExitOk)
        return status;
    TCard *first = nullptr;
    for (qsizetype k = 0; k < set.Count() && !first; ++k)
        if (set.Items(k)->Count() > 0)
            first = set.Items(k)->Items(0);
    const QImage picture = first ? first->RenderPreview().Image() : QImage(u":/icons/set-icon.png"_s);
    if (picture.isNull()) {
        PrintError(u"the set's icon is missing from the program"_s);
        return kExitFailed;
    }
    if (const WriteResult failure = WritePngFile(request->png, Fit(picture, request->size))) {
        PrintError(failure->Message);
        return failure->Status;
    }
    return kExitOk;
}

} // namespace kartelo::cli
