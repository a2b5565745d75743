// The main window's picture commands and its dialogs: loading and clearing the current card's
// picture through the two buttons and the picture dialog, and the set properties dialog
// reached from the menu bar.
#include "filedialogtest.h"
#include "image.h"
#include "listview.h"
#include "mainformfixture.h"
#include "managerpropform.h"
#include "testutil.h"
#include "widgettest.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

class TestMainFormPictures : public MainFormFixture
{
    Q_OBJECT

private slots:
    void pictureButtons();
    void managerPropertyFromMenuBar();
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

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormPictures)
#include "tst_mainformpictures.moc"
