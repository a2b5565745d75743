#include "bitmap.h"
#include "cardholder.h"
#include "cardmanager.h"
#include "filedialogtest.h"
#include "fontsubstitutes.h"
#include "image.h"
#include "managerproperty.h"
#include "managerpropform.h"
#include "openpicturedialog.h"
#include "testutil.h"
#include "widgettest.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

namespace {

using Form = TManagerPropForm;

// Answers the next open picture dialog: types the name of a file in the current folder and
// confirms, or cancels for an empty name. `offered` receives the file the dialog offered when it opened.
void AnswerPictureDialog(const QString &name, QString *offered = nullptr)
{
    WhenModal<QFileDialog>([name, offered](QFileDialog *dialog) {
        if (offered)
            *offered = dialog->selectedFiles().value(0);
        if (!name.isEmpty())
            EnterFileName(dialog, name);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Reads and closes the next error box.
void AnswerErrorBox(QString *text)
{
    WhenModal<QMessageBox>([text](QMessageBox *box) {
        *text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
}

// The dialog's controls, found by their names.
QPushButton *Button(Form *form, int number) { return Child<QPushButton>(form, u"Button%1"_s.arg(number)); }
TImage *Image(Form *form, const QString &name) { return Child<TImage>(form, name); }
TOpenPictureDialog *PictureDialog(Form *form) { return Child<TOpenPictureDialog>(form, u"OpenPictureDialog"_s); }

// Runs the command while act works on the dialog. Returns true when the dialog was shown,
// and was freed once the command returned. A dialog act leaves open is cancelled.
bool Run(QWidget &owner, TCardManager &manager, const std::function<void(Form *)> &act)
{
    bool shown = false;
    QPointer<Form> seen;
    WhenModal<Form>([&](Form *form) {
        shown = true;
        seen = form;
        act(form);
        if (seen && seen->isVisible()) {
            qWarning("the dialog was left open");
            seen->done(Form::mrCancel);
        }
    });
    ManagerPropertyExecute(&owner, manager);
    return shown && seen.isNull() && owner.findChildren<Form *>().isEmpty();
}

// What a picture box shows, as part of its dialog.
QImage Shown(Form *form, TImage *box)
{
    return form->grab()
        .toImage()
        .convertToFormat(QImage::Format_RGB32)
        .copy(QRect(box->mapTo(form, QPoint()), box->size()));
}

QImage Pattern(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 3 + seed) % 256, seed));
    return image;
}

// Keeps a picture of the dialog for a look by eye when KARTELO_KEEP_GRABS names a folder.
void KeepGrab(Form *form, const QString &name)
{
    if (qEnvironmentVariableIsSet("KARTELO_KEEP_GRABS"))
        form->grab().save(qEnvironmentVariable("KARTELO_KEEP_GRABS") + u'/' + name);
}

QRgb ButtonFace() { return QApplication::palette().color(QPalette::Button).rgb(); }

// Every pixel of the image is the colour.
bool Plain(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

} // namespace

class TestManagerPropForm : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QWidget owner_;
    QString back_, mask_, newBack_, newMask_;

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(name);
        WriteFile(path, bytes);
        return path;
    }

    // A set whose pictures were read from back_ and mask_.
    void Fill(TCardManager &manager)
    {
        manager.BackBitmap = TBitmap::FromFileBytes(ReadFile(back_));
        manager.MaskBitmap = TBitmap::FromFileBytes(ReadFile(mask_));
    }

private slots:
    void initTestCase()
    {
        InstallFontSubstitutes();
        back_ = Write(u"back.bmp"_s, TBitmap::FromImage(Pattern(150, 200, 10)).ToBytes());
        mask_ = Write(u"mask.bmp"_s, TBitmap::FromImage(Pattern(60, 40, 200)).ToBytes());
        newBack_ = Write(u"newback.bmp"_s, TBitmap::FromImage(Pattern(130, 180, 90)).ToBytes());
        newMask_ = Write(u"newmask.bmp"_s, TBitmap::FromImage(Pattern(30, 20, 150)).ToBytes());
        Write(u"icon.ico"_s, ReadFile(DataPath(u"picture/icon16.ico"_s)));
        Write(u"broken.bmp"_s, ReadFile(DataPath(u"picture/text.bmp"_s)));
        QDir::setCurrent(dir_.path());
        owner_.resize(770, 581);
        owner_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner_));
    }

    void windowAndControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("GroupBox1") << u"GroupBox1"_s << u"ManagerPropForm"_s << QRect(8, 24, 153, 233)
                                   << u"カード裏画像"_s;
        QTest::newRow("CardBackImage") << u"CardBackImage"_s << u"GroupBox1"_s << QRect(17, 16, 120, 170) << QString();
        QTest::newRow("Button1") << u"Button1"_s << u"GroupBox1"_s << QRect(8, 200, 65, 25) << u"げとー"_s;
        QTest::newRow("Button2") << u"Button2"_s << u"GroupBox1"_s << QRect(80, 200, 65, 25) << u"いってよし"_s;
        QTest::newRow("Button3") << u"Button3"_s << u"ManagerPropForm"_s << QRect(128, 288, 75, 25) << u"けてー"_s;
        QTest::newRow("Button4") << u"Button4"_s << u"ManagerPropForm"_s << QRect(224, 288, 75, 25) << u"やめ"_s;
        QTest::newRow("GroupBox2") << u"GroupBox2"_s << u"ManagerPropForm"_s << QRect(184, 24, 153, 233)
                                   << u"カードマスク"_s;
        QTest::newRow("CardMaskImage") << u"CardMaskImage"_s << u"GroupBox2"_s << QRect(17, 16, 120, 170) << QString();
        QTest::newRow("Button5") << u"Button5"_s << u"GroupBox2"_s << QRect(8, 200, 65, 25) << u"げとー"_s;
        QTest::newRow("Button6") << u"Button6"_s << u"GroupBox2"_s << QRect(80, 200, 65, 25) << u"いってよし"_s;
    }
    // Every control sits where it belongs, also after the window is resized either way.
    void windowAndControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        Form form(&owner_);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *control = form.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        for (const QSize size : {QSize(418, 356), QSize(700, 500), QSize(200, 150)}) {
            form.resize(size);
            QCOMPARE(control->geometry(), geometry);
        }
        if (auto *button = qobject_cast<QPushButton *>(control))
            QCOMPARE(button->text(), caption);
        if (auto *box = qobject_cast<QGroupBox *>(control))
            QCOMPARE(box->title(), caption);
        QCOMPARE(control->font(), form.font());
    }

    // The dialog shows the controls of its layout and nothing else: below the two group
    // boxes the button face runs unbroken down to "けてー" and "やめ".
    void nothingButTheLayout()
    {
        Form form(&owner_);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QStringList shown;
        for (QWidget *w : form.findChildren<QWidget *>())
            if (w->isVisibleTo(&form) && !w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_"_s))
                shown << w->objectName();
        shown.sort();
        QCOMPARE(shown,
                 (QStringList{u"Button1"_s, u"Button2"_s, u"Button3"_s, u"Button4"_s, u"Button5"_s, u"Button6"_s,
                              u"CardBackImage"_s, u"CardMaskImage"_s, u"GroupBox1"_s, u"GroupBox2"_s}));
        const QImage grab = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(Plain(grab.copy(0, 258, 418, 29), ButtonFace()));
        KeepGrab(&form, u"dialog.png"_s);
    }

    void window()
    {
        Form form(&owner_);
        QCOMPARE(form.windowTitle(), u"ManagerPropForm"_s);
        QCOMPARE(form.size(), QSize(418, 356));
        QCOMPARE(form.parentWidget(), &owner_);
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(flags.testFlags(Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
        QCOMPARE(form.minimumSize(), QSize(0, 0));
        QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(Button(&form, 3)->isDefault());
        QCOMPARE(PictureDialog(&form)->parent(), &form);

        QCOMPARE(QFontInfo(form.font()).family(), u"IPAPGothic"_s);
        QCOMPARE(QFontInfo(form.font()).pixelSize(), 12);
        QVERIFY(QFontMetrics(form.font()).height() <= 13);

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY((form.frameGeometry().center() - owner_.frameGeometry().center()).manhattanLength() <= 2);
        const QImage grab = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(grab.pixel(3, 3), ButtonFace());
        QCOMPARE(grab.pixel(400, 340), ButtonFace());
    }

    // The focus starts on the card back's "げとー" and Tab runs through the six buttons,
    // which are the only controls that take it from the keyboard; a picture box takes it from
    // a click alone, for its pop-up menu's keys.
    void focusAndTabOrder()
    {
        TCardManager manager;
        QStringList order;
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            QTRY_COMPARE(QApplication::focusWidget(), Button(form, 1));
            for (int i = 0; i < 6; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                order << QApplication::focusWidget()->objectName();
            }
            for (QWidget *w : form->findChildren<QWidget *>())
                if (w->focusPolicy() != Qt::NoFocus && !qobject_cast<QPushButton *>(w)
                    && !(qobject_cast<TImage *>(w) && w->focusPolicy() == Qt::ClickFocus))
                    QFAIL(qPrintable(w->objectName()));
            Button(form, 4)->click();
        }));
        QCOMPARE(order,
                 (QStringList{u"Button2"_s, u"Button3"_s, u"Button4"_s, u"Button5"_s, u"Button6"_s, u"Button1"_s}));
    }

    void newSetShowsTwoEmptyBoxes()
    {
        TCardManager manager;
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            for (TImage *box : {Image(form, u"CardBackImage"_s), Image(form, u"CardMaskImage"_s)}) {
                QVERIFY(box->Picture().BitmapGraphic());
                QVERIFY(box->Picture().BitmapGraphic()->Empty());
                QVERIFY(Plain(Shown(form, box), ButtonFace()));
            }
            KeepGrab(form, u"managerpropform-empty.png"_s);
            Button(form, 3)->click();
        }));
        QVERIFY(manager.BackBitmap.Empty());
        QVERIFY(manager.MaskBitmap.Empty());
    }

    // The set's kinds were cleared (as New does); its pictures stay and show, unscaled at
    // the top-left of their boxes.
    void showsTheSetsPicturesKeptAfterClear()
    {
        TCardManager manager;
        new TCardHolder(&manager);
        Fill(manager);
        manager.Clear();
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            const QImage back = Shown(form, Image(form, u"CardBackImage"_s));
            QCOMPARE(back, Pattern(150, 200, 10).copy(0, 0, 120, 170));
            const QImage mask = Shown(form, Image(form, u"CardMaskImage"_s));
            QCOMPARE(mask.copy(0, 0, 60, 40), Pattern(60, 40, 200));
            QCOMPARE(mask.pixel(60, 0), ButtonFace());
            QCOMPARE(mask.pixel(0, 40), ButtonFace());
            KeepGrab(form, u"managerpropform-pictures.png"_s);
            Button(form, 4)->click();
        }));
    }

    // A new picture loaded and then given up leaves the set; the next opening shows the old one.
    void cancelLeavesTheSet_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("やめ") << false;
        QTest::newRow("close box") << true;
    }
    void cancelLeavesTheSet()
    {
        QFETCH(bool, closeBox);
        TCardManager manager;
        Fill(manager);
        const TBitmap back = manager.BackBitmap;
        const TBitmap mask = manager.MaskBitmap;
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            AnswerPictureDialog(u"newback.bmp"_s);
            Button(form, 1)->click();
            QCOMPARE(Image(form, u"CardBackImage"_s)->Picture().Width(), 130);
            Button(form, 6)->click();
            if (closeBox)
                form->close();
            else
                Button(form, 4)->click();
            QVERIFY(!form->isVisible());
            QCOMPARE(form->result(), int(Form::mrCancel));
        }));
        QCOMPARE(manager.BackBitmap.Data(), back.Data());
        QCOMPARE(manager.MaskBitmap.Data(), mask.Data());
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            QCOMPARE(Shown(form, Image(form, u"CardBackImage"_s)), Pattern(150, 200, 10).copy(0, 0, 120, 170));
            Button(form, 4)->click();
        }));
    }

    // OK writes both boxes back even when nothing changed: pictures held in the core header
    // form and as run-length data come back byte for byte, and so does the saved file.
    void okWithoutChangeKeepsBothPictures()
    {
        KARTELO_NEEDS_BMPSUITE();
        TCardManager manager;
        manager.BackBitmap = TBitmap::FromFileBytes(ReadFile(SharedPath(u"bmpsuite/g/pal8os2.bmp"_s)));
        manager.MaskBitmap = TBitmap::FromFileBytes(ReadFile(SharedPath(u"bmpsuite/g/pal4rle.bmp"_s)));
        QCOMPARE(manager.MaskBitmap.Data()->Form, BmpForm::Compressed);
        const QByteArray back = manager.BackBitmap.ToBytes();
        const QByteArray mask = manager.MaskBitmap.ToBytes();
        const QString before = dir_.filePath(u"before.kar"_s);
        const QString after = dir_.filePath(u"after.kar"_s);
        QVERIFY(manager.SaveToFile(before));
        QVERIFY(Run(owner_, manager, [](Form *form) { Button(form, 3)->click(); }));
        QCOMPARE(manager.BackBitmap.ToBytes(), back);
        QCOMPARE(manager.MaskBitmap.ToBytes(), mask);
        QVERIFY(manager.SaveToFile(after));
        QCOMPARE(ReadFile(after), ReadFile(before));
    }

    // After "いってよし" of the mask and OK the mask is empty and the next save stores none.
    void clearedMaskIsSavedEmpty()
    {
        TCardManager manager;
        Fill(manager);
        const QByteArray back = manager.BackBitmap.ToBytes();
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            Button(form, 6)->click();
            QVERIFY(Plain(Shown(form, Image(form, u"CardMaskImage"_s)), ButtonFace()));
            Button(form, 6)->click(); // already empty: still empty, nothing asked
            QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == form);
            Button(form, 3)->click();
        }));
        QVERIFY(manager.MaskBitmap.Empty());
        QCOMPARE(manager.BackBitmap.ToBytes(), back);
        const QString path = dir_.filePath(u"nomask.kar"_s);
        QVERIFY(manager.SaveToFile(path));
        QCOMPARE(ReadFile(path), QByteArray("\x02") + back + QByteArray(1, '\0'));
    }

    // New pictures loaded into both boxes reach the set on OK and the file on the next save.
    void loadedPicturesAreSaved()
    {
        TCardManager manager;
        Fill(manager);
        QString offered;
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            QVERIFY(PictureDialog(form)->FileName().isEmpty());
            AnswerPictureDialog(u"newback.bmp"_s);
            Button(form, 1)->click();
            // Both "げとー" share one picture dialog: the second use offers the first's file.
            AnswerPictureDialog(u"newmask.bmp"_s, &offered);
            Button(form, 5)->click();
            QCOMPARE(Shown(form, Image(form, u"CardMaskImage"_s)).copy(0, 0, 30, 20), Pattern(30, 20, 150));
            Button(form, 3)->click();
        }));
        QCOMPARE(offered, newBack_);
        QCOMPARE(manager.BackBitmap.ToBytes(), ReadFile(newBack_));
        QCOMPARE(manager.MaskBitmap.ToBytes(), ReadFile(newMask_));
        const QString path = dir_.filePath(u"saved.kar"_s);
        QVERIFY(manager.SaveToFile(path));
        QCOMPARE(ReadFile(path),
                 QByteArray("\x02") + ReadFile(newBack_) + QByteArray("\x03") + ReadFile(newMask_)
                     + QByteArray(1, '\0'));

        // The next opening starts with a fresh picture dialog.
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            QVERIFY(PictureDialog(form)->FileName().isEmpty());
            Button(form, 4)->click();
        }));
    }

    // An icon shows in its box until OK, which gives the set an empty picture.
    void iconGivesAnEmptyPicture()
    {
        TCardManager manager;
        Fill(manager);
        const QByteArray mask = manager.MaskBitmap.ToBytes();
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            AnswerPictureDialog(u"icon.ico"_s);
            Button(form, 1)->click();
            QVERIFY(Image(form, u"CardBackImage"_s)->Picture().Icon());
            const QImage shown = Shown(form, Image(form, u"CardBackImage"_s));
            QCOMPARE(shown.pixel(15, 15), qRgb(0xC0, 0x40, 0x20));
            QCOMPARE(shown.pixel(16, 16), ButtonFace());
            Button(form, 3)->click();
        }));
        QVERIFY(manager.BackBitmap.Empty());
        QCOMPARE(manager.MaskBitmap.ToBytes(), mask);
    }

    // A file that cannot be loaded is reported; the dialog stays open with the box unchanged.
    void loadErrorKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged bitmap") << u"broken.bmp"_s << u"ビットマップイメージが不正です."_s;
        QTest::newRow("unregistered extension") << u"back.tif"_s << u"拡張子 .tif の画像形式は処理できません."_s;
    }
    void loadErrorKeepsTheDialogOpen()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        TCardManager manager;
        Fill(manager);
        const QByteArray back = manager.BackBitmap.ToBytes();
        QString shownText;
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            AnswerPictureDialog(file);
            AnswerErrorBox(&shownText);
            Button(form, 1)->click();
            QCOMPARE(shownText, message);
            QVERIFY(form->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), form);
            QCOMPARE(Shown(form, Image(form, u"CardBackImage"_s)), Pattern(150, 200, 10).copy(0, 0, 120, 170));
            Button(form, 3)->click();
        }));
        QCOMPARE(manager.BackBitmap.ToBytes(), back);
    }

    // Enter right after opening presses the focused "げとー", not "けてー"; on "けてー" itself
    // it closes with OK.
    void enterPressesTheFocusedButton()
    {
        TCardManager manager;
        Fill(manager);
        bool pictureDialogShown = false;
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            QTRY_COMPARE(QApplication::focusWidget(), Button(form, 1));
            WhenModal<QFileDialog>([&](QFileDialog *dialog) {
                pictureDialogShown = true;
                dialog->reject();
            });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(pictureDialogShown);
            QVERIFY(form->isVisible());
            // A window manager hands the activation back to the dialog; the test platform does not.
            form->activateWindow();
            QTRY_COMPARE(QApplication::focusWidget(), Button(form, 1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Button(form, 2));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
            QVERIFY(Image(form, u"CardBackImage"_s)->Picture().Bitmap().Empty());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Button(form, 3));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(!form->isVisible());
            QCOMPARE(form->result(), int(Form::mrOk));
        }));
        QVERIFY(manager.BackBitmap.Empty());
    }

    void escapeKeepsTheDialogOpen()
    {
        TCardManager manager;
        Fill(manager);
        const TBitmap back = manager.BackBitmap;
        QVERIFY(Run(owner_, manager, [&](Form *form) {
            Button(form, 2)->click();
            for (QPushButton *button : {Button(form, 1), Button(form, 3), Button(form, 4)}) {
                button->setFocus();
                QTest::keyClick(button, Qt::Key_Escape);
                QVERIFY(form->isVisible());
                QCOMPARE(form->result(), int(Form::mrNone));
            }
            Button(form, 4)->click();
        }));
        QCOMPARE(manager.BackBitmap.Data(), back.Data());
    }
};

QTEST_MAIN(TestManagerPropForm)
#include "tst_managerpropform.moc"
