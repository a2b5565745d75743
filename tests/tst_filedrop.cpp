// Files dragged from a file manager onto the main window and the set properties dialog: each
// drop must give what the command it stands for gives with the same file, and a drop that
// command could not take is refused before it is let go.
#include "droptest.h"
#include "fileopen.h"
#include "image.h"
#include "mainformfixture.h"
#include "managerpropform.h"
#include "memo.h"
#include "openpicturedialog.h"
#include "setfilestart.h"
#include "testutil.h"
#include "widgettest.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

class TestFileDrop : public MainFormFixture
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString Path(const QString &name) { return dir.filePath(name); }

    // A card picture of its own, so that a change shows.
    static TBitmap Picture(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(0x40, 0x40, 0xc0));
        return TBitmap::FromImage(image);
    }

    // The sample set with its first card holding a 30 x 20 picture, opened; the card is
    // current when `shown`.
    const TCard *OpenSampleCard(bool shown = true)
    {
        TCardManager set;
        AddKind(set, u"雑談", {{u"名無し"}, {u"コテ"}, {u"荒らし"}});
        AddKind(set, u"空", {});
        AddKind(set, u"厨", {{u"厨房"}});
        const TBitmap picture = Picture(30, 20);
        set.Items(0)->Items(0)->Bitmap.Assign(&picture);
        OpenSet(set, u"sample.kar"_s);
        if (shown)
            ClickRow(CardListView(), 0);
        return Card();
    }

    // Drops the file on the control and lets what the drop started run; an error box it shows
    // is closed and its text returned in `error`.
    DropResult Drop(QWidget *control, const QString &path, QString *error = nullptr,
                    Qt::KeyboardModifiers modifiers = {})
    {
        bool boxShown = false;
        QString text;
        auto *poll = new QTimer;
        poll->setInterval(2);
        QObject::connect(poll, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxShown = true;
                text = box->text();
                box->accept();
            }
        });
        poll->start();
        const DropResult result = DropOn(control, FileDrag({path}), Qt::CopyAction | Qt::MoveAction, modifiers);
        Idle();
        Idle();
        delete poll;
        if (error)
            *error = boxShown ? text : QString();
        return result;
    }

private slots:
    void initTestCase()
    {
        MainFormFixture::initTestCase();
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(dir.isValid());

        TCardManager set;
        for (const char16_t *name : {u"甲", u"乙"}) {
            auto *holder = new TCardHolder(&set);
            holder->SetName(A(name));
            new TCard(holder);
        }
        QVERIFY(set.SaveToFile(Path(u"set.kar"_s)));
        QVERIFY(QFile::copy(Path(u"set.kar"_s), Path(u"deck"_s)));
        // A kind, then a picture record that is no picture: loading stops with an error.
        WriteFile(Path(u"damaged.kar"_s),
                  QByteArray("\x01\x01", 2) + Text("k") + QByteArray("\0\x02", 2) + QByteArray(64, 'X'));
        WriteFile(Path(u"song.kar"_s), QByteArray("MThd\0\0\0\x06\0\x01\0\x01\0\x60MTrk\0\0\0\0", 22));
        WriteFile(Path(u"notes.txt"_s), "sage\n");
        QImage picture(150, 200, QImage::Format_RGB32);
        picture.fill(QColor(0x20, 0x80, 0x40));
        QVERIFY(picture.save(Path(u"picture.bmp"_s), "BMP"));
        QVERIFY(picture.save(Path(u"photo.png"_s), "PNG"));
        QVERIFY(Gradient(150, 200).save(Path(u"photo.jpg"_s), "JPEG"));
        QVERIFY(Gradient(150, 200).save(Path(u"photo.webp"_s), "WEBP"));
        QVERIFY(Gradient(1, 1).save(Path(u"dot.png"_s), "PNG"));
        QImage alpha(150, 200, QImage::Format_ARGB32);
        for (int y = 0; y < alpha.height(); ++y)
            for (int x = 0; x < alpha.width(); ++x)
                alpha.setPixel(x, y, qRgba(x, 0x30, y, (x + y) % 256));
        QVERIFY(alpha.save(Path(u"alpha.png"_s), "PNG"));
        QVERIFY(alpha.save(Path(u"alpha.webp"_s), "WEBP"));
        QVERIFY(QFile::copy(Path(u"photo.png"_s), Path(u"png.jpg"_s)));
        WriteFile(Path(u"cut.png"_s), ReadFile(Path(u"photo.png"_s)).left(100));
        QVERIFY(QFile::copy(Path(u"picture.bmp"_s), Path(u"UPPER.BMP"_s)));
        QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    }

    void setFileStarts_data();
    void setFileStarts();
    void dropOnMainWindow_data();
    void dropOnMainWindow();
    void dropGivesOpensResult();
    void dragsRefused_data();
    void dragsRefused();
    void copiedNeverMoved();
    void refusedWhileDialogOpen();
    void setPropertiesBoxes();
};

// The window takes a file as a card set by its first bytes: every start the writer gives a
// set, and none of the files a user may drop by mistake.
void TestFileDrop::setFileStarts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("set");

    const auto written = [](const std::function<void(TCardManager &)> &fill) {
        TCardManager set;
        fill(set);
        return BytesOf(set);
    };
    const TBitmap picture = Picture(3, 2);
    const auto kind = [](TCardManager &set, const char16_t *name) {
        auto *holder = new TCardHolder(&set);
        holder->SetName(A(name));
        new TCard(holder);
    };
    QTest::newRow("empty set") << written([](TCardManager &) {}) << true;
    QTest::newRow("back picture") << written([&](TCardManager &set) {
        set.BackBitmap.Assign(&picture);
        kind(set, u"k");
    }) << true;
    QTest::newRow("mask picture only") << written([&](TCardManager &set) { set.MaskBitmap.Assign(&picture); }) << true;
    // A one-letter first kind: desktops' content rules take this start for a TGA picture.
    QTest::newRow("kinds, one-letter name") << written([&](TCardManager &set) { kind(set, u"k"); }) << true;
    QTest::newRow("kinds, empty name") << written([&](TCardManager &set) { kind(set, u""); }) << true;
    QTest::newRow("zero bytes") << QByteArray() << true;

    QTest::newRow("empty set and more") << QByteArray("\0\0", 2) << false;
    QTest::newRow("bmp") << ReadFile(Path(u"picture.bmp"_s)) << false;
    QTest::newRow("png") << ReadFile(Path(u"photo.png"_s)) << false;
    QTest::newRow("midi") << ReadFile(Path(u"song.kar"_s)) << false;
    QTest::newRow("text") << QByteArray("sage\n") << false;
    QTest::newRow("icon") << ReadFile(DataPath(u"picture/icon16.ico"_s)) << false;
    QTest::newRow("enhanced metafile") << ReadFile(DataPath(u"picture/sheet.emf"_s)) << false;
    QTest::newRow("kind tag alone") << QByteArray("\x01", 1) << false;
    QTest::newRow("back tag, no picture") << QByteArray("\x02XY", 3) << false;
}

void TestFileDrop::setFileStarts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, set);
    QCOMPARE(StartsAsCardSetFile(bytes.left(kSetFileStartBytes), bytes.size()), set);
    const QString path = Path(u"start"_s);
    WriteFile(path, bytes);
    QCOMPARE(StartsAsCardSetFile(path), set);
}

// Each file on each place of the window: whether the drop is taken and what it does, which is
// what Open or the picture button does with that file.
void TestFileDrop::dropOnMainWindow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("target");  // the control dropped on, by name
    QTest::addColumn<bool>("cardShown");  // a card is current
    QTest::addColumn<QString>("outcome"); // "open", "picture W" (the card's picture's width), "refused"
    QTest::addColumn<QString>("error");   // the error box's text, empty for none

    struct Row
    {
        const char *name;
        const char16_t *file, *target;
        bool card;
        const char16_t *outcome, *error;
    };
    const Row rows[] = {
        // Card set files anywhere on the window, also over the picture boxes and the memo.
        {"set on list", u"set.kar", u"CardListView", false, u"open", u""},
        {"set without extension", u"deck", u"HolderListView", false, u"open", u""},
        {"set on picture box", u"set.kar", u"CardBitmapImage", true, u"open", u""},
        {"set on memo", u"set.kar", u"CardMsgMemo", true, u"open", u""},
        {"set on preview, no card", u"set.kar", u"CardPreviewImage", false, u"open", u""},
        {"damaged set", u"damaged.kar", u"CardListView", false, u"damaged", u"ビットマップイメージが不正です."},
        // Files that are recognisably something else open nowhere.
        {"midi named kar", u"song.kar", u"CardListView", false, u"refused", u""},
        {"text", u"notes.txt", u"CardDetailGroupBox", true, u"refused", u""},
        {"png on window", u"photo.png", u"CardListView", true, u"refused", u""},
        {"png on box, no card", u"photo.png", u"CardBitmapImage", false, u"refused", u""},
        // Pictures of today's formats load as BMP files do, and become 24-bit bitmaps.
        {"png on picture box", u"photo.png", u"CardBitmapImage", true, u"picture 150", u""},
        {"jpeg on preview", u"photo.jpg", u"CardPreviewImage", true, u"picture 150", u""},
        {"webp on picture box", u"photo.webp", u"CardBitmapImage", true, u"picture 150", u""},
        {"gif of two frames", u"../data/picture/frames.gif", u"CardBitmapImage", true, u"picture 6", u""},
        {"1 x 1 png", u"dot.png", u"CardBitmapImage", true, u"picture 1", u""},
        {"png with alpha", u"alpha.png", u"CardBitmapImage", true, u"picture 150", u""},
        {"webp with alpha", u"alpha.webp", u"CardPreviewImage", true, u"picture 150", u""},
        {"png named jpg", u"png.jpg", u"CardBitmapImage", true, u"picture 30", u"ビットマップイメージが不正です."},
        {"png cut short", u"cut.png", u"CardPreviewImage", true, u"picture 30", u"ビットマップイメージが不正です."},
        // Pictures on the two boxes while a card is current, by the extension rule of loading.
        {"bmp on picture box", u"picture.bmp", u"CardBitmapImage", true, u"picture 150", u""},
        {"bmp on preview", u"picture.bmp", u"CardPreviewImage", true, u"picture 150", u""},
        {"upper-case BMP", u"UPPER.BMP", u"CardBitmapImage", true, u"picture 150", u""},
        {"icon", u"../data/picture/icon16.ico", u"CardBitmapImage", true, u"picture 0", u""},
        {"zero-byte bmp", u"../data/picture/empty.bmp", u"CardPreviewImage", true, u"picture 0", u""},
        {"damaged bmp", u"../data/picture/planes.bmp", u"CardBitmapImage", true, u"picture 30",
         u"ビットマップイメージが不正です."},
        {"bmp outside the boxes", u"picture.bmp", u"CardListView", true, u"refused", u""},
        {"bmp on box, no card", u"picture.bmp", u"CardBitmapImage", false, u"refused", u""},
        {"metafile on preview", u"../data/picture/sheet.wmf", u"CardPreviewImage", true, u"picture 0", u""},
    };
    for (const Row &row : rows)
        QTest::newRow(row.name) << QString::fromUtf16(row.file) << QString::fromUtf16(row.target) << row.card
                                << QString::fromUtf16(row.outcome) << QString::fromUtf16(row.error);
}

void TestFileDrop::dropOnMainWindow()
{
    QFETCH(QString, file);
    QFETCH(QString, target);
    QFETCH(bool, cardShown);
    QFETCH(QString, outcome);
    QFETCH(QString, error);

    const QString path = file.startsWith(u"../data/"_s) ? DataPath(file.mid(8)) : Path(file);
    const TCard *card = OpenSampleCard(cardShown);
    const QString before = FileName();
    auto *control = Control(target);

    QString shown;
    const DropResult result = Drop(control, path, &shown);
    QCOMPARE(shown, error);
    VerifyLists();
    if (outcome == u"refused"_s) {
        QVERIFY(!result.accepted);
        QCOMPARE(Set().Count(), 3);
        QCOMPARE(FileName(), before);
        if (card)
            QCOMPARE(card->Bitmap.Width(), 30);
        return;
    }
    QVERIFY(result.accepted);
    QCOMPARE(result.action, Qt::CopyAction);
    if (outcome == u"open"_s) {
        QCOMPARE(Captions(HolderListView()), (QStringList{u"甲"_s, u"乙"_s}));
        QCOMPARE(FileName(), path);
        QVERIFY(Action(u"FileSave"_s)->isEnabled());
        // Offered by Open's dialog next, as a file chosen there is.
        QCOMPARE(Control<TFileOpen>(u"FileOpen"_s)->FileName(), path);
    } else if (outcome == u"damaged"_s) {
        // As Open leaves it: what was read, belonging to no file.
        QCOMPARE(Captions(HolderListView()), QStringList{u"k"_s});
        QVERIFY(FileName().isEmpty());
    } else {
        const int width = outcome.mid(8).toInt();
        QCOMPARE(Set().Count(), 3);
        QCOMPARE(FileName(), before);
        QCOMPARE(Card(), card);
        QCOMPARE(card->Bitmap.Width(), width);
        QCOMPARE(std::as_const(*Control<TImage>(u"CardBitmapImage"_s)).Picture().Width(), width);
        QCOMPARE(Control<TImage>(u"CardPreviewImage"_s)->Pixels(), card->Preview.Image());
        if (width == 150 && path.endsWith(u".bmp"_s))
            QCOMPARE(card->Preview.Image().pixel(5, 5), qRgb(0x20, 0x80, 0x40));
        if (error.isEmpty() && width > 0 && !path.endsWith(u".bmp"_s, Qt::CaseInsensitive)) {
            // The pixels Qt's own reader reads, laid over white, as an uncompressed 24-bit bitmap.
            QCOMPARE(card->Bitmap.BitsPerPixel(), 24);
            QCOMPARE(card->Bitmap.Data()->Form, BmpForm::Uncompressed);
            QVERIFY(Difference(card->Bitmap.ToImage(), ReferenceOverWhite(path)) <= 1);
        }
        // Offered by the picture dialog next; a failed load is offered as a failed choice is.
        QCOMPARE(Control<TOpenPictureDialog>(u"OpenPictureDialog"_s)->FileName(), path);
    }
}

// A set file opened by a drop and by Open end alike, down to the bytes Save then writes.
void TestFileDrop::dropGivesOpensResult()
{
    const QString path = Path(u"set.kar"_s);
    QVERIFY(Drop(form.get(), path).accepted);
    QCOMPARE(SetBytes(), ReadFile(path));
    QCOMPARE(FileName(), path);
    QVERIFY(Holder());
    QCOMPARE(Holder(), Set().Items(0));
}

// Drags that carry no one local file the window could take: refused everywhere, no drop
// cursor, nothing changed.
void TestFileDrop::dragsRefused_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("target");
    QTest::newRow("two sets") << QStringList{u"set.kar"_s, u"deck"_s} << u"CardListView"_s;
    QTest::newRow("two pictures") << QStringList{u"picture.bmp"_s, u"UPPER.BMP"_s} << u"CardBitmapImage"_s;
    QTest::newRow("remote set") << QStringList{u"https://example.org/set.kar"_s} << u"CardListView"_s;
    QTest::newRow("folder") << QStringList{u"folder"_s} << u"CardListView"_s;
    QTest::newRow("missing file") << QStringList{u"gone.kar"_s} << u"CardListView"_s;
    QTest::newRow("fifo") << QStringList{u"pipe.kar"_s} << u"CardListView"_s;
}

void TestFileDrop::dragsRefused()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, target);
    if (!QFileInfo::exists(Path(u"pipe.kar"_s)))
        QCOMPARE(::mkfifo(QFile::encodeName(Path(u"pipe.kar"_s)).constData(), 0600), 0);
    OpenSampleCard();
    const QString before = FileName();
    auto *data = new QMimeData;
    QList<QUrl> list;
    for (const QString &url : urls)
        list.append(url.contains(u"://"_s) ? QUrl(url) : QUrl::fromLocalFile(Path(url)));
    data->setUrls(list);
    data->setText(urls.join(u'\n'));
    QVERIFY(!DropOn(Control(target), data).accepted);
    Idle();
    QCOMPARE(Set().Count(), 3);
    QCOMPARE(FileName(), before);
    QCOMPARE(Card()->Bitmap.Width(), 30);
}

// The file manager is told the file was copied, also when it proposed a move (Shift held), so
// that it never deletes the file; a drag that offers no copy at all is refused.
void TestFileDrop::copiedNeverMoved()
{
    const DropResult moved = Drop(form.get(), Path(u"set.kar"_s), nullptr, Qt::ShiftModifier);
    QVERIFY(moved.accepted);
    QCOMPARE(moved.action, Qt::CopyAction);
    QVERIFY(QFileInfo::exists(Path(u"set.kar"_s)));

    form = std::make_unique<TMainForm>();
    form->show();
    QVERIFY(!DropOn(form.get(), FileDrag({Path(u"set.kar"_s)}), Qt::MoveAction).accepted);
    Idle();
    QCOMPARE(Set().Count(), 0);
}

// While the set properties dialog is open the main window takes no drop, as it takes no input;
// the dialog's boxes do.
void TestFileDrop::refusedWhileDialogOpen()
{
    DropResult onWindow, onDialog;
    WhenModal<TManagerPropForm>([&](TManagerPropForm *dialog) {
        onWindow = DropOn(HolderListView(), FileDrag({Path(u"set.kar"_s)}));
        onDialog = DropOn(Child<TImage>(dialog, u"CardBackImage"_s), FileDrag({Path(u"picture.bmp"_s)}));
        dialog->close();
    });
    ClickMenuBar(Action(u"ManagerProperty"_s));
    QVERIFY(!onWindow.accepted);
    QVERIFY(onDialog.accepted);
    Idle();
    QCOMPARE(Set().Count(), 0);
    QVERIFY(FileName().isEmpty());
}

// Pictures dropped on the dialog's boxes take the boxes' places as "げとー" does with the same
// file: shown at once, written into the set only by "けてー"; a damaged one is reported and
// leaves the box as it was; a set file is no picture there.
void TestFileDrop::setPropertiesBoxes()
{
    TCardManager set;
    const TBitmap mask = Picture(12, 10);
    set.MaskBitmap.Assign(&mask);
    OpenSet(set, u"masked.kar"_s);
    bool checked = false;
    // Checks that fail leave the dialog by "やめ".
    WhenModal<TManagerPropForm>([&](TManagerPropForm *dialog) {
        TImage *back = Child<TImage>(dialog, u"CardBackImage"_s), *masks = Child<TImage>(dialog, u"CardMaskImage"_s);
        [&] {
            QString error;
            QVERIFY(Drop(back, Path(u"picture.bmp"_s), &error).accepted);
            QVERIFY(error.isEmpty());
            QCOMPARE(std::as_const(*back).Picture().Width(), 150);
            QVERIFY(Set().BackBitmap.Empty());
            QCOMPARE(Child<TOpenPictureDialog>(dialog, u"OpenPictureDialog"_s)->FileName(), Path(u"picture.bmp"_s));

            QVERIFY(Drop(masks, DataPath(u"picture/planes.bmp"_s), &error).accepted);
            QCOMPARE(error, u"ビットマップイメージが不正です."_s);
            QCOMPARE(std::as_const(*masks).Picture().Width(), 12);
            QVERIFY(dialog->isVisible());

            QVERIFY(!Drop(masks, Path(u"set.kar"_s)).accepted);
            QVERIFY(!Drop(Child<QPushButton>(dialog, u"Button3"_s), Path(u"picture.bmp"_s)).accepted);

            QVERIFY(Drop(masks, DataPath(u"picture/icon16.ico"_s), &error).accepted);
            QVERIFY(std::as_const(*masks).Picture().Icon());

            // Pictures of today's formats as well, becoming bitmaps on "けてー".
            error.clear();
            QVERIFY(Drop(back, Path(u"alpha.webp"_s), &error).accepted);
            QVERIFY(error.isEmpty());
            QVERIFY(std::as_const(*back).Picture().TRaster());
            checked = true;
        }();
        Child<QPushButton>(dialog, checked ? u"Button3"_s : u"Button4"_s)->click();
    });
    ClickMenuBar(Action(u"ManagerProperty"_s));
    QVERIFY(checked);
    QCOMPARE(Set().BackBitmap.BitsPerPixel(), 24);
    QVERIFY(Difference(Set().BackBitmap.ToImage(), ReferenceOverWhite(Path(u"alpha.webp"_s))) <= 1);
    // An icon taken as a bitmap is empty, as with "げとー".
    QVERIFY(Set().MaskBitmap.Empty());
    QCOMPARE(Set().Count(), 0);
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestFileDrop)
#include "tst_filedrop.moc"
