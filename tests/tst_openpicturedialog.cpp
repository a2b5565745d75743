/*
 * Drives the picture open dialog and its preview pane the way a user would, with clicks, typed
 * names and filter choices. Drive queues the steps, then calls Execute, so they run inside the
 * dialog's own event loop, and the checks on the returned name and filter follow once it has
 * closed. The tests share one temporary folder, filled in initTestCase and made the current one,
 * from which the dialogs list their files. Folder listing and previews arrive with a delay, hence
 * the many QTRY checks. The last test leaves the dialog out and feeds a bare pane with pictures of
 * huge declared size.
 */
#include "bitmap.h"
#include "filedialogtest.h"
#include "openpicturedialog.h"
#include "picturebombs.h"
#include "picturepreviewpane.h"
#include "picturepreviewwindow.h"
#include "picturescaledview.h"
#include "testutil.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

namespace {

// Runs Execute while `act` works on the dialog once it shows. A dialog that act leaves
// open (a failed check returns early) is cancelled.
bool Drive(TOpenPictureDialog &dialog, const std::function<void(QFileDialog *)> &act)
{
    bool acted = false;
    // Queued before Execute because that call does not return until the dialog is closed; the
    // timer fires from the event loop running inside it.
    QTimer::singleShot(0, [&] {
        QFileDialog *shown = nullptr;
        QTRY_VERIFY((shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
        acted = true;
        act(shown);
        // Closes whatever is modal from the top down: first windows opened over the dialog, then
        // the dialog itself. If the dialog is still the active one but already hidden, the loop
        // ends instead of spinning.
        while (QWidget *modal = QApplication::activeModalWidget()) {
            if (modal != shown)
                modal->close();
            else if (shown->isVisible())
                shown->reject();
            else
                break;
        }
    });
    const bool result = dialog.Execute();
    if (!acted)
        qWarning("the dialog was not driven");
    return result;
}

// The names the dialog lists in its current folder, sorted.
QStringList Listed(QFileDialog *dialog)
{
    // Reads the dialog's model, which fills in the background, so callers poll this with
    // QTRY_COMPARE rather than read it once.
    auto *model = dialog->findChild<QFileSystemModel *>();
    const QModelIndex folder = model->index(dialog->directory().absolutePath());
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row) {
        const QModelIndex index = model->index(row, 0, folder);
        if (!model->isDir(index))
            names << model->fileName(index);
    }
    // Plain code order, which the expected lists follow: "b.ico" comes before "big.bmp" because
    // '.' sorts below 'i'.
    names.sort();
    return names;
}

// Clicks the file in the dialog's list, as a user picks it out.
void ClickFile(QFileDialog *dialog, const QString &name)
{
    auto *model = dialog->findChild<QFileSystemModel *>();
    auto *list = dialog->findChild<QListView *>(u"listView"_s);
    QModelIndex index;
    // The model may know the file before the view has laid out its row, so both are awaited;
    // without a valid rectangle there is no point to click.
    QTRY_VERIFY((index = model->index(dialog->directory().filePath(name))).isValid()
                && list->visualRect(index).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

void ChooseFilter(QFileDialog *dialog, int index)
{
    auto *combo = dialog->findChild<QComboBox *>(u"fileTypeCombo"_s);
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not send the activated signals, which Qt keeps for a choice made
    // by the user, and the dialog applies its filter on those. They are therefore raised by hand.
    emit combo->activated(index);
    emit combo->textActivated(combo->currentText());
}

} // namespace

class TestOpenPictureDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Parent of the dialogs; it is never shown.
    QWidget owner_;

private slots:
    void initTestCase()
    {
        // Only the names matter here: the content is a single "x", enough for the filter tests.
        // "e.txt" and "g" match no filter, and the upper-case endings test that case is ignored.
        for (const char *name : {"a.bmp", "b.ico", "c.emf", "d.wmf", "e.txt", "f.BMP", "g", "h.png", "i.JPG", "j.webp"})
            WriteFile(dir_.filePath(QString::fromLatin1(name)), "x");
        QImage big(400, 300, QImage::Format_RGB32);
        // Red grows with x and green with y, so each corner has a colour of its own and a scaled
        // or shifted picture can be told from the original.
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                big.setPixel(x, y, qRgb(x * 255 / 400, y * 255 / 300, 0x80));
        WriteFile(dir_.filePath(u"big.bmp"_s), TBitmap::FromImage(big).ToBytes());
        QFile::copy(DataPath(u"picture/text.bmp"_s), dir_.filePath(u"broken.bmp"_s));
        QFile::copy(DataPath(u"picture/sheet.emf"_s), dir_.filePath(u"sheet.emf"_s));
        // No test sets a folder on its dialog; the listings and the bare typed names below rely on
        // this one being current.
        QDir::setCurrent(dir_.path());
    }

    void filterListAndDefaults()
    {
        TOpenPictureDialog dialog(&owner_);
        const bool confirmed = Drive(dialog, [&](QFileDialog *d) {
            QCOMPARE(
                d->nameFilters(),
                (QStringList{u"すべてのファイル (*.bmp;*.ico;*.emf;*.wmf;*.png;*.jpg;*.jpeg;*.gif;*.webp)"_s,
                             u"ビットマップ (*.bmp)"_s, u"アイコン (*.ico)"_s, u"エンハンス メタファイル (*.emf)"_s,
                             u"メタファイル (*.wmf)"_s, u"PNG 画像 (*.png)"_s, u"JPEG 画像 (*.jpg)"_s,
                             u"JPEG 画像 (*.jpeg)"_s, u"GIF 画像 (*.gif)"_s, u"WebP 画像 (*.webp)"_s}));
            QCOMPARE(d->selectedNameFilter(), d->nameFilters().first());
            QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
            // AnyFile lets the name of a missing file be confirmed, which
            // remembersTheLastConfirmedChoice depends on.
            QCOMPARE(d->fileMode(), QFileDialog::AnyFile);
            QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(d->parentWidget(), &owner_);
            QTRY_COMPARE(Listed(d),
                         (QStringList{u"a.bmp"_s, u"b.ico"_s, u"big.bmp"_s, u"broken.bmp"_s, u"c.emf"_s, u"d.wmf"_s,
                                      u"f.BMP"_s, u"h.png"_s, u"i.JPG"_s, u"j.webp"_s, u"sheet.emf"_s}));
            // Filter indexes count from 0, so 2 is the third entry, *.ico.
            ChooseFilter(d, 2);
            QTRY_COMPARE(Listed(d), QStringList{u"b.ico"_s});
            d->reject();
        });
        QVERIFY(!confirmed);
        QCOMPARE(dialog.FileName(), QString());
        // The filter was switched to entry 2 before the cancel, yet the index stays 0: only a
        // confirmed run stores it.
        QCOMPARE(dialog.FilterIndex(), 0);
    }

    // A typed name of a missing file is returned; the dialog offers it and its filter entry
    // again, and a cancel changes neither.
    void remembersTheLastConfirmedChoice()
    {
        // One dialog object serves all three runs, since the remembered choice lives in it.
        TOpenPictureDialog dialog(&owner_);
        QVERIFY(Drive(dialog, [&](QFileDialog *d) {
            ChooseFilter(d, 2);
            EnterFileName(d, u"missing.bmp"_s);
        }));
        const QString missing = dir_.filePath(u"missing.bmp"_s);
        QCOMPARE(dialog.FileName(), missing);
        QCOMPARE(dialog.FilterIndex(), 2);

        QVERIFY(!Drive(dialog, [&](QFileDialog *d) {
            QCOMPARE(d->directory().absolutePath(), dir_.path());
            QCOMPARE(d->findChild<QLineEdit *>(u"fileNameEdit"_s)->text(), u"missing.bmp"_s);
            QCOMPARE(d->selectedNameFilter(), u"アイコン (*.ico)"_s);
            // Both the filter and the name are altered before the cancel, so a value leaking from
            // either would show in the two checks after this run.
            ChooseFilter(d, 4);
            d->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(u"other.wmf"_s);
            d->reject();
        }));
        QCOMPARE(dialog.FileName(), missing);
        QCOMPARE(dialog.FilterIndex(), 2);

        QVERIFY(Drive(dialog, [&](QFileDialog *d) {
            QCOMPARE(d->selectedNameFilter(), u"アイコン (*.ico)"_s);
            // Confirms without touching anything, which shows that the name offered again resolves
            // to the same full path.
            d->findChild<QDialogButtonBox *>(u"buttonBox"_s)->button(QDialogButtonBox::Open)->click();
        }));
        QCOMPARE(dialog.FileName(), missing);
    }

    void previewPane()
    {
        TOpenPictureDialog dialog(&owner_);
        Drive(dialog, [&](QFileDialog *d) {
            auto *pane = d->findChild<TPicturePreviewPane *>();
            QVERIFY(pane && pane->isVisible());
            QCOMPARE(pane->PictureLabel()->text(), u"画像:"_s);
            QCOMPARE(pane->PreviewButton()->toolTip(), u"プレビュー"_s);
            QVERIFY(!pane->PreviewButton()->isEnabled());

            ClickFile(d, u"big.bmp"_s);
            // The label gives the size of the file's picture, not that of the scaled image in the
            // view.
            QTRY_COMPARE(pane->PictureLabel()->text(), u" (400x300)"_s);
            QVERIFY(pane->PreviewButton()->isEnabled());
            const QSize shown = pane->View()->Shown().size();
            QVERIFY(shown.width() <= pane->View()->width() && shown.height() <= pane->View()->height());
            // Scaling keeps the 4:3 shape: a width of 200, say, must come with a height of 150.
            QCOMPARE(shown.width() * 3 / 4, shown.height());
            // The grabs land in the shared folder as further .png files. filterListAndDefaults
            // expects an exact listing and so has to stay declared before this test, as Qt Test
            // runs the slots in order.
            d->grab().save(dir_.filePath(u"dialog.png"_s));

            // The preview window opens modal over the dialog and Esc closes it.
            bool closed = false;
            // Queued before the click for the same reason as in Drive: the click returns only
            // after the modal window has closed, and by then `closed` must be set.
            QTimer::singleShot(0, [&] {
                TPicturePreviewWindow *window = nullptr;
                QTRY_VERIFY((window = qobject_cast<TPicturePreviewWindow *>(QApplication::activeModalWidget())));
                QCOMPARE(window->windowTitle(), u"プレビュー"_s);
                QCOMPARE(window->View()->Shown().size(), QSize(400, 300));
                // At x = 399 red is 399 * 255 / 400 = 254 and at y = 0 green is 0, so the window
                // shows the picture at full size and unshifted.
                QCOMPARE(window->View()->Shown().pixel(399, 0), qRgb(254, 0, 0x80));
                window->grab().save(dir_.filePath(u"window.png"_s));
                QTest::keyClick(window, Qt::Key_Escape);
                QTRY_VERIFY(!window->isVisible());
                closed = true;
            });
            QTest::mouseClick(pane->PreviewButton(), Qt::LeftButton);
            QVERIFY(closed);

            ClickFile(d, u"broken.bmp"_s);
            // Coming straight after big.bmp, this also proves that the former picture, its size
            // and the enabled button are all withdrawn when a file gives no picture.
            QTRY_COMPARE(pane->PictureLabel()->text(), u"画像:"_s);
            QVERIFY(pane->View()->Shown().isNull());
            QVERIFY(!pane->PreviewButton()->isEnabled());
            d->grab().save(dir_.filePath(u"none.png"_s));

            ClickFile(d, u"sheet.emf"_s);
            QTRY_COMPARE(pane->PictureLabel()->text(), u" (96x48)"_s);
            d->reject();
        });
        // The folder vanishes with the test object, so the grabs are copied out on request.
        // QFile::copy does not overwrite, so grabs already in the target folder stay as they are.
        if (qEnvironmentVariableIsSet("KARTELO_KEEP_GRABS"))
            for (const QString &name : {u"dialog.png"_s, u"window.png"_s, u"none.png"_s})
                QFile::copy(dir_.filePath(name), qEnvironmentVariable("KARTELO_KEEP_GRABS") + u'/' + name);
    }

    // A picture of any size previews: one of a few hundred bytes declaring 16000 pixels a side
    // is decoded no larger than a preview window shows it, on a thread of its own while the
    // dialog's thread runs its timers under the busy cursor, and its own size is told.
    void previewOfAPictureBomb_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("label");
        QTest::newRow("jpeg") << u"bomb.jpg"_s << picturebombs::Jpeg() << u" (16000x16000)"_s;
        // 16383 is the largest side a WebP picture can declare, hence the difference from the JPEG
        // row.
        QTest::newRow("webp") << u"bomb.webp"_s << picturebombs::Webp() << u" (16383x16383)"_s;
    }
    void previewOfAPictureBomb()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, label);
        // A folder of its own keeps these files out of the listings of the shared one.
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        WriteFile(path, bytes);
        TPicturePreviewPane pane;
        pane.resize(200, 300);
        pane.show();
        int busyTicks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            // Counts a tick only while the wait cursor is set, so ticks under a normal cursor
            // prove nothing and are left out.
            if (const QCursor *cursor = QApplication::overrideCursor(); cursor && cursor->shape() == Qt::WaitCursor)
                ++busyTicks;
        });
        // An interval of 0 fires on each pass of the event loop. As ShowFile is called directly,
        // the ticker can run only if ShowFile itself lets events through while it waits.
        ticker.start(0);
        pane.ShowFile(path);
        ticker.stop();
        QVERIFY(busyTicks > 0);
        QCOMPARE(pane.PictureLabel()->text(), label);
        QVERIFY(pane.PreviewButton()->isEnabled());
        QTRY_VERIFY(!pane.View()->Shown().isNull());
        const QImage shown = pane.View()->Shown();
        // The source is square, so the reduced image must be too, and it may not be wider than the
        // view.
        QCOMPARE(shown.width(), shown.height());
        QVERIFY(shown.width() <= pane.View()->width());
    }
};

QTEST_MAIN(TestOpenPictureDialog)
#include "tst_openpicturedialog.moc"
