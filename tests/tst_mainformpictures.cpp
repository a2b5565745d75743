// The main window's picture commands and its dialogs: loading and clearing the current card's
// picture through the two buttons and the picture dialog, and the set properties dialog
// reached from the menu bar.
#include "filedialogtest.h"
#include "image.h"
#include "listview.h"
#include "mainformfixture.h"
#include "managerpropform.h"
#include "picture.h"
#include "picturebombs.h"
#include "testutil.h"
#include "text.h"
#include "widgettest.h"

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

class TestMainFormPictures : public MainFormFixture
{
    Q_OBJECT

private slots:
    void pictureButtons();
    void fittedLoadIsOneStep();
    void largePictureAsks_data();
    void largePictureAsks();
    void pictureBombLoadsBesideTheWindow_data();
    void pictureBombLoadsBesideTheWindow();
    void savePicture_data();
    void savePicture();
    void managerPropertyFromMenuBar();
    void managerPropertySavesEitherPicture();
    void pictureMenuFromTheKeyboard();

private:
    // Runs the command with the picture dialog answered by the path.
    void LoadThrough(const QString &action, const QString &path)
    {
        WhenModal<QFileDialog>([&](QFileDialog *modal) { EnterFileName(modal, path); });
        ChooseFromMenu(u"G1"_s, action);
    }
};

// The two buttons run their commands: load through the window's picture dialog, clear
// without a question. A picture that cannot be loaded changes nothing.
void TestMainFormPictures::pictureButtons()
{
    OpenSampleSet();
    auto *load = Control<QPushButton>(u"LoadImageButton"_s);
    auto *clear = Control<QPushButton>(u"Button1"_s);
    const TImage &box = *Control<TImage>(u"CardBitmapImage"_s);
    TImage *preview = Control<TImage>(u"CardPreviewImage"_s);
    QVERIFY(!load->isEnabled());
    QVERIFY(!clear->isEnabled());
    ClickRow(CardListView(), 0);
    const TCard *card = Card();
    QImage source(150, 200, QImage::Format_RGB32);
    source.fill(QColor(0x20, 0x80, 0x40));
    const QString picture = Path(u"picture.bmp");
    QVERIFY(source.save(picture, "BMP"));

    WhenModal<QFileDialog>([&](QFileDialog *modal) {
        QCOMPARE(modal->parentWidget(), form.get());
        EnterFileName(modal, picture);
    });
    QTest::mouseClick(load, Qt::LeftButton);
    QCOMPARE(card->Bitmap.Width(), 150);
    QCOMPARE(box.Picture().BitmapGraphic()->Data(), card->Bitmap.Data());
    QCOMPARE(card->Preview.Image().pixel(5, 5), qRgb(0x20, 0x80, 0x40));
    QCOMPARE(preview->Pixels(), card->Preview.Image());

    // A damaged picture: its error is shown, the card keeps its picture.
    QString error;
    WhenModal<QFileDialog>([&](QFileDialog *modal) {
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            error = box->text();
            box->accept();
        });
        EnterFileName(modal, DataPath(u"picture/planes.bmp"_s));
    });
    QTest::mouseClick(load, Qt::LeftButton);
    QVERIFY(!error.isEmpty());
    QCOMPARE(card->Bitmap.Width(), 150);
    QCOMPARE(box.Picture().Width(), 150);

    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(card->Bitmap.Empty());
    QCOMPARE(box.Picture().Width(), 0);
    QCOMPARE(card->Preview.Image().pixel(5, 5), qRgb(255, 255, 255));
    QCOMPARE(preview->Pixels(), card->Preview.Image());

    // The dialog offers the name chosen last.
    QString offered;
    WhenModal<QFileDialog>([&](QFileDialog *modal) {
        offered = modal->findChild<QLineEdit *>(u"fileNameEdit"_s)->text();
        modal->reject();
    });
    QTest::mouseClick(load, Qt::LeftButton);
    QCOMPARE(offered, u"planes.bmp"_s);
    QVERIFY(card->Bitmap.Empty());
}

// The fitted load takes any picture scaled down into the card, centred on white, as one step
// that undo takes back whole.
void TestMainFormPictures::fittedLoadIsOneStep()
{
    OpenSampleSet();
    ClickRow(CardListView(), 0);
    const TCard *card = Card();
    const TBitmap before = TBitmap::FromImage(Gradient(30, 20));
    const QString small = Path(u"small.bmp");
    WriteFile(small, before.ToBytes());
    LoadThrough(u"OpenCardBitmap"_s, small);
    QCOMPARE(card->Bitmap.ToBytes(), before.ToBytes());

    // 480 x 340 in blocks of 4: 120 x 85 on the card, 42 rows of white above.
    QImage wide(480, 340, QImage::Format_RGB32);
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x)
            wide.setPixel(x, y, qRgb(x / 4 * 2, y / 4 * 3, 0x40));
    const QString path = Path(u"wide.png");
    QVERIFY(wide.save(path, "PNG"));
    LoadThrough(u"OpenCardBitmapFitted"_s, path);
    QCOMPARE(QSize(card->Bitmap.Width(), card->Bitmap.Height()), QSize(kCardWidth, kCardHeight));
    const QImage fitted = card->Bitmap.ToImage();
    QCOMPARE(fitted.pixel(60, 41), qRgb(255, 255, 255));
    QCOMPARE(fitted.pixel(0, 42), qRgb(0, 0, 0x40));
    QCOMPARE(fitted.pixel(119, 126), qRgb(119 * 2, 84 * 3, 0x40));
    QCOMPARE(fitted.pixel(60, 127), qRgb(255, 255, 255));
    const TImage &box = *Control<TImage>(u"CardBitmapImage"_s);
    QCOMPARE(box.Picture().BitmapGraphic()->Data(), card->Bitmap.Data());
    QCOMPARE(card->Preview.Image().pixel(60, 20), qRgb(255, 255, 255));
    QCOMPARE(Control<TImage>(u"CardPreviewImage"_s)->Pixels(), card->Preview.Image());

    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(card->Bitmap.ToBytes(), before.ToBytes());
    Shortcut(Qt::CTRL | Qt::Key_Y);
    QCOMPARE(card->Bitmap.ToImage(), fitted);
}

// A plain load that would add more than 4 MB to the card asks once: Yes loads it fitted, No
// as it is, Cancel not at all. A picture under the limit loads without a question.
void TestMainFormPictures::largePictureAsks_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("answer"); // QMessageBox's button, or 0 for no box
    QTest::addColumn<QSize>("loaded");
    QTest::addColumn<QString>("told");                            // the size the box tells
    const QSize large(1300, 1100), card(kCardWidth, kCardHeight); // 4,290,054 bytes at 24 bits a pixel
    QTest::newRow("yes fits") << large << int(QMessageBox::Yes) << card << u"4.3 MB"_s;
    QTest::newRow("no loads whole") << large << int(QMessageBox::No) << large << u"4.3 MB"_s;
    QTest::newRow("cancel loads nothing") << large << int(QMessageBox::Cancel) << QSize(30, 20) << u"4.3 MB"_s;
    // 4,140,054 bytes: more than 4 MB of a million bytes each.
    QTest::newRow("just over the limit") << QSize(1200, 1150) << int(QMessageBox::Yes) << card << u"4.1 MB"_s;
    QTest::newRow("a photo of 36 MB") << QSize(4000, 3000) << int(QMessageBox::Yes) << card << u"36.0 MB"_s;
    QTest::newRow("under the limit") << QSize(1000, 1000) << 0 << QSize(1000, 1000) << QString();
}
void TestMainFormPictures::largePictureAsks()
{
    QFETCH(QSize, size);
    QFETCH(int, answer);
    QFETCH(QSize, loaded);
    QFETCH(QString, told);
    OpenSampleSet();
    ClickRow(CardListView(), 0);
    const TCard *card = Card();
    const QString small = Path(u"small.bmp");
    WriteFile(small, TBitmap::FromImage(Gradient(30, 20)).ToBytes());
    LoadThrough(u"OpenCardBitmap"_s, small);

    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x10, 0x20, 0x30));
    const QString path = Path(u"large.png");
    QVERIFY(image.save(path, "PNG"));
    int boxes = 0;
    QString text;
    WhenModal<QFileDialog>([&](QFileDialog *modal) {
        if (answer) {
            WhenModal<QMessageBox>([&](QMessageBox *box) {
                ++boxes;
                text = box->text();
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
                box->button(QMessageBox::StandardButton(answer))->click();
            });
        }
        EnterFileName(modal, path);
    });
    ChooseFromMenu(u"G1"_s, u"OpenCardBitmap"_s);
    QCOMPARE(boxes, answer ? 1 : 0);
    if (answer)
        QVERIFY2(text.contains(u"「large.png」"_s) && text.contains(u" %1 "_s.arg(told)), qPrintable(text));
    QCOMPARE(QSize(card->Bitmap.Width(), card->Bitmap.Height()), loaded);
    if (loaded == size)
        QCOMPARE(card->Bitmap.ToImage().pixel(size.width() - 1, size.height() - 1), qRgb(0x10, 0x20, 0x30));
    // One step, or none: one undo gives the small picture back.
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(card->Bitmap.Width(), answer == QMessageBox::Cancel ? 0 : 30);
}

// A JPEG of a few hundred bytes declaring 16000 x 16000 pixels, loaded by either command. The
// plain load would refuse it, so the question offers only the fitted load (and cancel); the
// fitted load decodes it at the card's size on a thread of its own, the window's thread running
// its timers under the busy cursor meanwhile, and takes it as one step.
void TestMainFormPictures::pictureBombLoadsBesideTheWindow_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("fitted load") << u"OpenCardBitmapFitted"_s;
    QTest::newRow("plain load, answered yes") << u"OpenCardBitmap"_s;
}
void TestMainFormPictures::pictureBombLoadsBesideTheWindow()
{
    QFETCH(QString, action);
    OpenSampleSet();
    ClickRow(CardListView(), 0);
    const TCard *card = Card();
    const QString small = Path(u"small.bmp");
    WriteFile(small, TBitmap::FromImage(Gradient(30, 20)).ToBytes());
    LoadThrough(u"OpenCardBitmap"_s, small);

    const QString path = Path(u"bomb.jpg");
    WriteFile(path, picturebombs::Jpeg());
    int busyTicks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] {
        if (const QCursor *cursor = QApplication::overrideCursor(); cursor && cursor->shape() == Qt::WaitCursor)
            ++busyTicks;
    });
    ticker.start(0);
    int boxes = 0;
    QString text;
    // Only the plain load asks about a large picture; a watcher left waiting for a box that
    // never comes would outlive the test.
    const bool asks = action == u"OpenCardBitmap"_s;
    WhenModal<QFileDialog>([&](QFileDialog *modal) {
        if (asks)
            WhenModal<QMessageBox>([&](QMessageBox *box) {
                ++boxes;
                text = box->text();
                QVERIFY(!box->button(QMessageBox::No));
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
                box->button(QMessageBox::Yes)->click();
            });
        EnterFileName(modal, path);
    });
    ChooseFromMenu(u"G1"_s, action);
    ticker.stop();
    QCOMPARE(boxes, asks ? 1 : 0);
    if (boxes)
        QVERIFY2(text.contains(u"「bomb.jpg」は大きすぎて"_s), qPrintable(text));
    QVERIFY2(busyTicks > 0, "the window's thread ran no timer while the picture was decoded");
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(QSize(card->Bitmap.Width(), card->Bitmap.Height()), QSize(kCardWidth, kCardHeight));
    QCOMPARE(picturebombs::NonWhiteArea(card->Bitmap.ToImage()), u"120x120 at (0, 25)"_s);
    QCOMPARE(Control<TImage>(u"CardBitmapImage"_s)->Picture().BitmapGraphic()->Data(), card->Bitmap.Data());
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(card->Bitmap.Width(), 30);
}

// The card's picture saved as PNG or BMP, by the extension typed or the filter chosen.
void TestMainFormPictures::savePicture_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter"); // 0 PNG, 1 BMP
    QTest::addColumn<QString>("written");
    QTest::newRow("png by filter") << u"a"_s << 0 << u"a.png"_s;
    QTest::newRow("bmp by filter") << u"b"_s << 1 << u"b.bmp"_s;
    QTest::newRow("bmp by extension") << u"c.BMP"_s << 0 << u"c.BMP"_s;
    QTest::newRow("png by extension") << u"d.png"_s << 1 << u"d.png"_s;
    QTest::newRow("other extension") << u"e.jpg"_s << 0 << u"e.jpg.png"_s;
}
void TestMainFormPictures::savePicture()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, written);
    OpenSampleSet();
    ClickRow(CardListView(), 0);
    QVERIFY(!Action(u"SaveCardBitmap"_s)->isEnabled()); // no picture yet
    const QString picture = Path(u"source.bmp");
    // A run-length-encoded picture: its BMP is its own bytes, not a re-encoding.
    const QByteArray rle = Hex("424D") + Le32(14 + 40 + 8 + 8) + Le32(0) + Le32(14 + 40 + 8) + Le32(40) + Le32(4)
        + Le32(2) + Le16(1) + Le16(8) + Le32(1) + Le32(8) + Le32(0) + Le32(0) + Le32(2) + Le32(0)
        + Hex("00000000 FFFFFF00") + Hex("0400 0000 0401 0001");
    WriteFile(picture, rle);
    LoadThrough(u"OpenCardBitmap"_s, picture);
    const TCard *card = Card();
    QCOMPARE(card->Bitmap.Width(), 4);
    Idle();
    QVERIFY(Action(u"SaveCardBitmap"_s)->isEnabled());

    QString offered;
    WhenModal<QFileDialog>([&](QFileDialog *modal) {
        QCOMPARE(modal->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(modal->nameFilters(), (QStringList{u"PNG 画像 (*.png)"_s, u"ビットマップ (*.bmp)"_s}));
        offered = modal->findChild<QLineEdit *>(u"fileNameEdit"_s)->text();
        modal->selectNameFilter(modal->nameFilters().at(filter));
        emit modal->filterSelected(modal->nameFilters().at(filter));
        EnterFileName(modal, Path(typed.toStdU16String().c_str()));
    });
    ChooseFromMenu(u"G1"_s, u"SaveCardBitmap"_s);
    QCOMPARE(offered, FromAnsi(card->Name) + u".png"_s);
    const QString path = Path(written.toStdU16String().c_str());
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    if (written.endsWith(u".png"_s)) {
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        QCOMPARE(reader.read().convertToFormat(QImage::Format_RGB32), card->Bitmap.ToImage());
    } else {
        QCOMPARE(ReadFile(path), rle);
    }
}

// The menu bar's third item runs the set properties dialog at once, on the set's pictures;
// what is done in it and then cancelled leaves the set as it was.
void TestMainFormPictures::managerPropertyFromMenuBar()
{
    TCardManager set;
    const TBitmap back = TBitmap::FromImage(QImage(8, 4, QImage::Format_RGB32));
    set.BackBitmap.Assign(&back);
    OpenSet(set);
    const TBitmap *shown = nullptr;
    WhenModal<TManagerPropForm>([&](TManagerPropForm *dialog) {
        QCOMPARE(dialog->parentWidget(), form.get());
        const TImage &box = *Child<TImage>(dialog, u"CardBackImage"_s);
        shown = box.Picture().BitmapGraphic();
        QVERIFY(shown);
        QCOMPARE(shown->ToBytes(), back.ToBytes());
        Child<QPushButton>(dialog, u"Button2"_s)->click(); // cleared in the dialog, then cancelled
        QVERIFY(box.Picture().BitmapGraphic()->Empty());
        dialog->close();
    });
    ClickMenuBar(Action(u"ManagerProperty"_s));
    QVERIFY(shown);
    QCOMPARE(Set().BackBitmap.ToBytes(), back.ToBytes());
}

// Each picture of the dialog saves, from the box's pop-up menu, as it would become the set's:
// a PNG loaded in the dialog as the 24-bit bitmap it becomes. A box without a picture has
// nothing to save. The menu opens with a right click, and with Shift+F10 or the menu key once
// a click has given the box the focus.
void TestMainFormPictures::managerPropertySavesEitherPicture()
{
    TCardManager set;
    const TBitmap back = TBitmap::FromImage(Gradient(8, 4));
    set.BackBitmap.Assign(&back);
    OpenSet(set);
    const QString png = Path(u"mask.png");
    QVERIFY(Gradient(5, 3).save(png, "PNG"));
    WhenModal<TManagerPropForm>([&](TManagerPropForm *dialog) {
        auto *backBox = Child<TImage>(dialog, u"CardBackImage"_s);
        auto *maskBox = Child<TImage>(dialog, u"CardMaskImage"_s);
        auto *saveBack = Child<QAction>(dialog, u"SaveBackPicture"_s);
        auto *saveMask = Child<QAction>(dialog, u"SaveMaskPicture"_s);
        QCOMPARE(saveBack->text(), u"画像を保存(&E)..."_s);
        QCOMPARE(saveMask->text(), u"画像を保存(&E)..."_s);

        QMenu *menu = OpenContextMenu(backBox, {60, 80});
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), u"CardBackPopupMenu"_s);
        QVERIFY(saveBack->isEnabled());
        WhenModal<QFileDialog>([&](QFileDialog *modal) { EnterFileName(modal, Path(u"back.bmp")); });
        QTest::keyClick(menu, Qt::Key_E);
        QTRY_VERIFY(QFileInfo::exists(Path(u"back.bmp")));

        dialog->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QTest::mouseClick(maskBox, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), maskBox);
        QTest::keyClick(maskBox, Qt::Key_F10, Qt::ShiftModifier);
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), u"CardMaskPopupMenu"_s);
        QVERIFY(!saveMask->isEnabled());
        menu->close();
        // Enter in the box presses no button: the dialog stays open.
        QTest::keyClick(maskBox, Qt::Key_Return);
        QVERIFY(dialog->isVisible());

        WhenModal<QFileDialog>([&](QFileDialog *modal) { EnterFileName(modal, png); });
        Child<QPushButton>(dialog, u"Button5"_s)->click();
        // The menu key, as the platform sends it: a request from the keyboard.
        dialog->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        maskBox->setFocus();
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
        QApplication::sendEvent(maskBox, &key);
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), u"CardMaskPopupMenu"_s);
        QVERIFY(saveMask->isEnabled());
        WhenModal<QFileDialog>([&](QFileDialog *modal) { EnterFileName(modal, Path(u"mask.bmp")); });
        QTest::keyClick(menu, Qt::Key_E);
        QTRY_VERIFY(QFileInfo::exists(Path(u"mask.bmp")));
        Child<QPushButton>(dialog, u"Button3"_s)->click();
    });
    ClickMenuBar(Action(u"ManagerProperty"_s));
    QCOMPARE(ReadFile(Path(u"back.bmp")), back.ToBytes());
    QCOMPARE(ReadFile(Path(u"mask.bmp")), Set().MaskBitmap.ToBytes());
    QCOMPARE(Set().MaskBitmap.ToImage(), Gradient(5, 3));
}

// The main window's picture boxes open their pop-up menu from the keyboard too, once a click
// has given them the focus; Tab never stops at them.
void TestMainFormPictures::pictureMenuFromTheKeyboard()
{
    OpenSampleSet();
    ClickRow(CardListView(), 0);
    for (const QString &name : {u"CardBitmapImage"_s, u"CardPreviewImage"_s}) {
        auto *box = Control<TImage>(name);
        QCOMPARE(box->focusPolicy(), Qt::ClickFocus);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY2(menu, qPrintable(name));
        QCOMPARE(menu->objectName(), u"CardBitmapPopupMenu"_s);
        QVERIFY(menu->actions().contains(Action(u"SaveCardBitmap"_s)));
        // Below the box's middle (moved left where the screen ends), not at the mouse pointer.
        const QPoint middle = box->mapToGlobal(box->rect().center());
        QCOMPARE(menu->pos().y(), middle.y());
        QVERIFY(menu->pos().x() <= middle.x());
        QVERIFY(menu->geometry().contains(middle));
        menu->close();
    }
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormPictures)
#include "tst_mainformpictures.moc"
