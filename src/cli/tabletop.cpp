// tabletop SET OUTDIR: the deck as a virtual tabletop loads a custom deck: face sheets of up to
// 10 x 7 cells whose last cell shows the back (the card a hidden hand shows), the back as one
// picture, and the saved object that names them.
#include "cardmanager.h"
#include "console.h"
#include "copies.h"
#include "exitcode.h"
#include "filename.h"
#include "outputfile.h"
#include "setfile.h"
#include "verbs.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

// The tabletop's limits: a sheet of at most 10 x 7 cells, at least 2 x 2, whose last cell is
// the hidden card, and at most 4096 pixels wide.
constexpr int kMostColumns = 10;
constexpr int kMostRows = 7;
constexpr int kLeastCells = 2;
constexpr int kFacesPerSheet = kMostColumns * kMostRows - 1;
// The previews are enlarged by whole pixels, which keeps them sharp on the table: 10 cells of
// 3 x 120 pixels make 3,600, within the 4,096 a sheet may be wide.
constexpr int kScale = 3;
constexpr int kCellWidth = kCardWidth * kScale;
constexpr int kCellHeight = kCardHeight * kScale;
static_assert(kMostColumns * kCellWidth <= 4096);

const QString kDeckFile = u"deck.json"_s;
const QString kBackFile = u"back.png"_s;
// The picture the tabletop shows for the saved object in its list: the first card.
const QString kThumbnailFile = u"deck.png"_s;

struct Face
{
    TCard *card;
    int copies;
};

// The columns and rows of the smallest sheet for that many faces and the hidden card after
// them.
QSize Grid(qsizetype faces)
{
    const int cells = int(faces) + 1;
    const int rows = std::clamp((cells + kMostColumns - 1) / kMostColumns, kLeastCells, kMostRows);
    const int columns = std::clamp((cells + rows - 1) / rows, kLeastCells, kMostColumns);
    return {columns, rows};
}

QImage Enlarged(const QImage &image)
{
    return image.scaled(image.size() * kScale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The back as a card face shows it: the top-left of the set's back picture on white.
QImage BackFace(const TCardManager &set)
{
    QImage back(kCardWidth, kCardHeight, QImage::Format_RGB32);
    back.fill(Qt::white);
    if (!set.BackBitmap.Empty())
        QPainter(&back).drawImage(0, 0, set.BackBitmap.TopLeft());
    return Enlarged(back);
}

QString FileUri(const QDir &folder, const QString &name)
{
    return QUrl::fromLocalFile(QFileInfo(folder.filePath(name)).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QJsonObject Transform()
{
    // Face down, as a deck is put on the table.
    return {{u"posX"_s, 0.0},   {u"posY"_s, 1.0},   {u"posZ"_s, 0.0},   {u"rotX"_s, 0.0},  {u"rotY"_s, 180.0},
            {u"rotZ"_s, 180.0}, {u"scaleX"_s, 1.0}, {u"scaleY"_s, 1.0}, {u"scaleZ"_s, 1.0}};
}

// A stable tag for the object, six hexadecimal digits as the tabletop writes them.
QString Guid(qsizetype number) { return u"%1"_s.arg(qlonglong(0x4b0000 + number), 6, 16, QChar(u'0')); }

QString Message(const TCard &card)
{
    QString text = FromAnsi(card.Msg);
    text.replace(u"\r\n"_s, u"\n"_s);
    return text;
}

int WritePng(const QString &path, const QImage &image)
{
    const WriteResult failure = WritePngFile(path, image);
    if (failure)
        PrintError(failure->Message);
    return failure ? failure->Status : kExitOk;
}

} // namespace

void CheckTabletop(const Arguments &arguments)
{
    RefuseStandardStream(arguments, 1, u"OUTDIR"_s);
    // A count is checked before any file is read; a sheet of counts only once the set is.
    TCopies::Check(arguments);
}

int Tabletop(const Arguments &arguments)
{
    TCardManager set;
    const QString setPath = arguments.Positional[0];
    if (const int status = LoadSet(setPath, set); status != kExitOk)
        return status;
    std::optional<TCopies> copies;
    try {
        copies = TCopies::FromArguments(arguments, set);
    } catch (const UsageError &error) {
        PrintError(u"kartelo-cli tabletop: "_s + error.Message);
        return kExitUsage;
    }
    QList<Face> faces;
    for (qsizetype k = 0; k < set.Count(); ++k)
        for (qsizetype c = 0; c < set.Items(k)->Count(); ++c)
            if (const int n = copies->Of(k, c); n > 0)
                faces.append({set.Items(k)->Items(c), n});
    if (faces.isEmpty()) {
        PrintError(u"%1: no card to put in a deck"_s.arg(InputName(setPath)));
        return kExitFailed;
    }

    const QDir out(arguments.Positional[1]);
    if (WriteResult failure = MakeOutputFolder(out.path())) {
        PrintError(failure->Message);
        return failure->Status;
    }
    const QImage back = BackFace(set);
    if (const int status = WritePng(out.filePath(kBackFile), back); status != kExitOk)
        return status;
    const QString backUri = FileUri(out, kBackFile);

    QStringList written;
    QJsonObject customDeck;
    QJsonArray deckIds, contained;
    for (qsizetype first = 0, sheet = 1; first < faces.size(); first += kFacesPerSheet, ++sheet) {
        const qsizetype count = std::min<qsizetype>(kFacesPerSheet, faces.size() - first);
        const QSize grid = Grid(count);
        QImage image(grid.width() * kCellWidth, grid.height() * kCellHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            for (qsizetype i = 0; i < count; ++i) {
                TCard &card = *faces[first + i].card;
                painter.drawImage(int(i % grid.width()) * kCellWidth, int(i / grid.width()) * kCellHeight,
                                  Enlarged(card.RenderPreview().Image()));
                card.ReleasePreview();
            }
            painter.drawImage((grid.width() - 1) * kCellWidth, (grid.height() - 1) * kCellHeight, back);
        }
        const QString name = u"sheet-%1.png"_s.arg(sheet);
        if (const int status = WritePng(out.filePath(name), image); status != kExitOk)
            return status;
        written.append(u"%1: %2"_s.arg(name, count == 1 ? u"1 card"_s : u"%1 cards"_s.arg(count)));

        const QJsonObject deck{{u"FaceURL"_s, FileUri(out, name)},
                               {u"BackURL"_s, backUri},
                               {u"NumWidth"_s, grid.width()},
                               {u"NumHeight"_s, grid.height()},
                               {u"BackIsHidden"_s, true},
                               {u"UniqueBack"_s, false},
                               {u"Type"_s, 0}};
        const QString deckKey = QString::number(sheet);
        customDeck.insert(deckKey, deck);
        for (qsizetype i = 0; i < count; ++i) {
            const Face &face = faces[first + i];
            const qsizetype cardId = sheet * 100 + i;
            for (int copy = 0; copy < face.copies; ++copy) {
                deckIds.append(cardId);
                contained.append(QJsonObject{{u"Name"_s, u"Card"_s},
                                             {u"Transform"_s, Transform()},
                                             {u"Nickname"_s, FromAnsi(face.card->Name)},
                                             {u"Description"_s, Message(*face.card)},
                                             {u"CardID"_s, cardId},
                                             {u"CustomDeck"_s, QJsonObject{{deckKey, deck}}},
                                             {u"SidewaysCard"_s, false},
                                             {u"HideWhenFaceDown"_s, true},
                                             {u"GUID"_s, Guid(contained.size() + 1)}});
            }
        }
    }

    const QString setName = setPath == u"-"_s ? QString() : QFileInfo(setPath).completeBaseName();
    const QJsonObject deck{{u"Name"_s, u"DeckCustom"_s},
                           {u"Transform"_s, Transform()},
                           {u"Nickname"_s, setName},
                           {u"Description"_s, QString()},
                           {u"DeckIDs"_s, deckIds},
                           {u"CustomDeck"_s, customDeck},
                           {u"ContainedObjects"_s, contained},
                           {u"SidewaysCard"_s, false},
                           {u"HideWhenFaceDown"_s, true},
                           {u"GUID"_s, Guid(0)}};
    const QJsonObject saved{{u"SaveName"_s, setName},
                            {u"ObjectStates"_s, QJsonArray{deck}},
                            {u"Note"_s, QString()},
                            {u"TabStates"_s, QJsonObject()},
                            {u"VersionNumber"_s, QString()}};
    if (const WriteResult failure = WriteOutputFile(out.filePath(kDeckFile), QJsonDocument(saved).toJson())) {
        PrintError(failure->Message);
        return failure->Status;
    }
    const QImage thumbnail = Enlarged(faces.first().card->RenderPreview().Image());
    faces.first().card->ReleasePreview();
    if (const int status = WritePng(out.filePath(kThumbnailFile), thumbnail); status != kExitOk)
        return status;
    written.append(u"%1: %2"_s.arg(kDeckFile, deckIds.size() == 1 ? u"1 card"_s : u"%1 cards"_s.arg(deckIds.size())));
    written.append(kBackFile);
    written.append(kThumbnailFile);
    PrintLine(written.join(u'\n'));
    return kExitOk;
}

} // namespace kartelo::cli
