// The window's recovery copies as a user meets them: kept while the set has unsaved changes,
// gone after Save, left as a dropped set on close, New and Open, offered back at start after
// an abnormal end, and restored from 復元.

#include "mainformfixture.h"
#include "recoverydialog.h"
#include "recoverykeeper.h"
#include "recoverylock.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTreeWidget>

namespace kartelo {

class TestMainFormRecovery : public MainFormFixture
{
    Q_OBJECT

    TRecoveryKeeper *Keeper() const { return form->findChild<TRecoveryKeeper *>(u"RecoveryKeeper"_s); }
    TRecoveryFolder Folder() const { return TRecoveryFolder(TRecoveryFolder::DefaultPath()); }

    // Writes what is due now, as the pause after the last change would.
    void WriteNow()
    {
        Keeper()->Flush();
        Keeper()->WaitForWrites();
    }

    // The window's own copy, as written; empty when there is none.
    QByteArray OwnCopy() const
    {
        const QString id = Keeper()->CopyId();
        QFile file(Folder().CopyPath(id));
        return !id.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList StateFiles() const { return QDir(Folder().Path()).entryList(QDir::Files); }

    // A copy as an editor killed while it held the set leaves it.
    QString LeaveCrashedCopy(const TCardManager &set, const QString &fileName, std::optional<TFileStamp> original)
    {
        TRecoveryInfo info;
        info.FileName = fileName;
        info.Original = original;
        info.Written = QDateTime::currentDateTimeUtc();
        info.ProcessId = 999999;
        const QString id = TRecoveryFolder::NewId();
        Folder().Write(id, set, info);
        return id;
    }

    // Closes the window as its close box does, and starts a new one.
    void CloseAndStartAgain()
    {
        QVERIFY(form->close());
        form.reset();
        ShowNewForm();
        testutil::Idle();
    }

    void AddKindFromMenu() { ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s); }

    // Chooses 復元 and, in its list, restores the newest copy.
    void RestoreFromMenu()
    {
        testutil::WhenModal<TRecoveryDialog>([](TRecoveryDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), u"復元"_s);
            auto *list = dialog->findChild<QTreeWidget *>(u"RecoveryListView"_s);
            QVERIFY(list->topLevelItemCount() > 0);
            QCOMPARE(list->currentItem(), list->topLevelItem(0));
            // Return chooses the default button, 復元.
            QTest::keyClick(list, Qt::Key_Return);
        });
        ChooseFromMenu(u"File1"_s, u"FileRecover"_s);
        Reactivate();
    }

private slots:
    void init()
    {
        QDir(TRecoveryFolder::DefaultPath()).removeRecursively();
        MainFormFixture::init();
        Keeper()->SetDelays(20, 1000, 50);
    }

    void copyWhileUnsavedAndGoneAfterSave()
    {
        OpenSampleSet();
        WriteNow();
        QVERIFY(Keeper()->CopyId().isEmpty());
        AddKindFromMenu();
        QTRY_COMPARE(OwnCopy(), SetBytes());
        const QString path = FileName();
        Shortcut(Qt::CTRL | Qt::Key_S);
        Keeper()->WaitForWrites();
        QCOMPARE(testutil::ReadFile(path), SetBytes());
        QCOMPARE(StateFiles(), QStringList());
        // Undone past the save, the set differs again; redone, it is as saved once more.
        Shortcut(Qt::CTRL | Qt::Key_Z);
        QTRY_COMPARE(OwnCopy(), SetBytes());
        Shortcut(Qt::CTRL | Qt::Key_Y);
        QTRY_COMPARE(StateFiles(), QStringList());
    }

    // No copy for a set without changes, whatever the window does with it.
    void nothingWithoutChanges()
    {
        WriteNow();
        OpenSampleSet();
        WriteNow();
        AnswerNew(QMessageBox::Yes);
        Shortcut(Qt::CTRL | Qt::Key_N);
        WriteNow();
        CloseAndStartAgain();
        QCOMPARE(StateFiles(), QStringList());
        QVERIFY(!Action(u"FileRecover"_s)->isEnabled());
    }

    // A set never saved is kept once it has a kind, and Save As takes its copy away.
    void neverSavedSet()
    {
        AddKindFromMenu();
        QTRY_COMPARE(OwnCopy(), SetBytes());
        SaveAs(Path(u"new.kar"));
        Keeper()->WaitForWrites();
        QCOMPARE(StateFiles(), QStringList());
    }

    // Closed with unsaved changes, no question: the changes come back through 復元, as
    // unsaved changes of their file, and Save puts them there.
    void closedUnsavedComesBack()
    {
        OpenSampleSet();
        const QString path = FileName();
        const QByteArray onDisk = testutil::ReadFile(path);
        AddKindFromMenu();
        // Closed within the pause: the last change is written all the same.
        const QByteArray edited = SetBytes();
        CloseAndStartAgain();
        QCOMPARE(testutil::ReadFile(path), onDisk);
        QCOMPARE(Folder().List().size(), 1);
        QCOMPARE(Folder().List().at(0).Status, TRecoveryFolder::TEntry::TStatus::Dropped);
        OpenMenu(Menu(u"File1"_s));
        QVERIFY(Action(u"FileRecover"_s)->isEnabled());
        Menu(u"File1"_s)->close();
        RestoreFromMenu();
        QCOMPARE(SetBytes(), edited);
        QCOMPARE(FileName(), path);
        QCOMPARE(HolderListView()->Count(), 4);
        // The first kind's first card is shown, ready to edit.
        QCOMPARE(Holder(), Set().Items(0));
        QCOMPARE(Card(), Set().Items(0)->Items(0));
        VerifyLists();
        VerifyPanel();
        Shortcut(Qt::CTRL | Qt::Key_S);
        Keeper()->WaitForWrites();
        QCOMPARE(testutil::ReadFile(path), edited);
        QCOMPARE(StateFiles(), QStringList());
    }

    // New and Open drop the set without a question, and keep it for 復元.
    void replacedSetIsKept()
    {
        OpenSampleSet();
        AddKindFromMenu();
        const QByteArray edited = SetBytes();
        AnswerNew(QMessageBox::Yes);
        Shortcut(Qt::CTRL | Qt::Key_N);
        Keeper()->WaitForWrites();
        const QList<TRecoveryFolder::TEntry> entries = Folder().List();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].Status, TRecoveryFolder::TEntry::TStatus::Dropped);
        QCOMPARE(entries[0].Info.FileName, Path(u"sample.kar"));
        QCOMPARE(testutil::ReadFile(Folder().CopyPath(entries[0].Id)), edited);

        // The new set's changes have a copy of their own, dropped in turn by Open.
        AddKindFromMenu();
        Open(Path(u"sample.kar"));
        Keeper()->WaitForWrites();
        QCOMPARE(Folder().List().size(), 2);
        QCOMPARE(Folder().List().at(0).Info.FileName, QString());
    }

    void crashOfferedAtStart_data()
    {
        QTest::addColumn<bool>("changedOnDisk");
        QTest::newRow("file as it was") << false;
        QTest::newRow("file changed since") << true;
    }
    void crashOfferedAtStart()
    {
        QFETCH(bool, changedOnDisk);
        TCardManager set;
        AddKind(set, u"雑談", {{u"名無し"}, {u"コテ"}});
        const QString path = Path(u"crashed.kar");
        QVERIFY(set.SaveToFile(path));
        const std::optional<TFileStamp> stamp = TFileStamp::Of(path);
        AddKind(set, u"厨", {{u"厨房", 5, A(u"直前まで打ってた")}});
        LeaveCrashedCopy(set, path, stamp);
        if (changedOnDisk) {
            QTest::qWait(20);
            testutil::WriteFile(path, testutil::ReadFile(path) + QByteArray(1, '\0'));
        }
        const QByteArray onDisk = testutil::ReadFile(path);

        testutil::WhenModal<QMessageBox>([&](QMessageBox *box) {
            QCOMPARE(box->windowTitle(), u"復元"_s);
            QVERIFY(box->text().contains(path));
            QVERIFY(box->text().contains(u"種類 2、カード 3 枚"_s));
            QCOMPARE(box->text().contains(u"書き換えられてる"_s), changedOnDisk);
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
            QTest::keyClick(box, Qt::Key_Return);
        });
        form->OfferRecovery();
        QCOMPARE(SetBytes(), BytesOf(set));
        QCOMPARE(FileName(), path);
        QCOMPARE(HolderListView()->Count(), 2);
        // The copy is the window's now: no one else's to offer.
        QVERIFY(Folder().List().isEmpty());

        if (changedOnDisk) {
            testutil::WhenModal<QMessageBox>([](QMessageBox *box) {
                QVERIFY(box->text().contains(u"上書き"_s));
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
                box->button(QMessageBox::No)->click();
            });
            Shortcut(Qt::CTRL | Qt::Key_S);
            QCOMPARE(testutil::ReadFile(path), onDisk);
            testutil::WhenModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
        }
        Shortcut(Qt::CTRL | Qt::Key_S);
        Keeper()->WaitForWrites();
        QCOMPARE(testutil::ReadFile(path), BytesOf(set));
        QCOMPARE(StateFiles(), QStringList());
        // Saved once, the next Save asks nothing.
        Shortcut(Qt::CTRL | Qt::Key_S);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Kept for later: listed for 復元 and not asked about again. Thrown away: gone.
    void crashKeptOrThrownAway()
    {
        TCardManager set;
        AddKind(set, u"雑談", {{u"名無し"}});
        const QString kept = LeaveCrashedCopy(set, QString(), std::nullopt);
        QTest::qWait(5);
        const QString thrown = LeaveCrashedCopy(set, QString(), std::nullopt);
        QStringList asked;
        // Newest first: thrown away, then kept. While a copy is asked about it is held, so
        // that an editor started at the same time leaves it alone.
        testutil::WhenModal<QMessageBox>([&](QMessageBox *box) {
            asked << box->text();
            QVERIFY(TRecoveryLock::IsHeld(Folder().LockPath(thrown)));
            QCOMPARE(Folder().List().size(), 1);
            box->button(QMessageBox::Discard)->click();
            testutil::WhenModal<QMessageBox>([&](QMessageBox *next) {
                asked << next->text();
                QVERIFY(TRecoveryLock::IsHeld(Folder().LockPath(kept)));
                QVERIFY(Folder().List().isEmpty());
                next->button(QMessageBox::No)->click();
            });
        });
        form->OfferRecovery();
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked[0].contains(u"一度も保存してへん"_s));
        QVERIFY(!QFileInfo::exists(Folder().CopyPath(thrown)));
        QCOMPARE(Folder().List().size(), 1);
        QCOMPARE(Folder().List().at(0).Id, kept);
        QCOMPARE(Folder().List().at(0).Status, TRecoveryFolder::TEntry::TStatus::Kept);
        QCOMPARE(SetBytes(), BytesOf(TCardManager()));
        form->OfferRecovery();
        QCOMPARE(asked.size(), 2);
        RestoreFromMenu();
        QCOMPARE(SetBytes(), BytesOf(set));
        QCOMPARE(FileName(), QString());
    }

    // A damaged copy is listed as unreadable, never offered, never restored.
    void damagedCopyIsListedUnreadable()
    {
        TCardManager set;
        AddKind(set, u"雑談", {{u"名無し"}, {u"コテ"}});
        const QString id = LeaveCrashedCopy(set, QString(), std::nullopt);
        const QByteArray bytes = testutil::ReadFile(Folder().CopyPath(id));
        testutil::WriteFile(Folder().CopyPath(id), bytes.left(bytes.size() / 2));
        form->OfferRecovery();
        QVERIFY(!QApplication::activeModalWidget());
        testutil::WhenModal<TRecoveryDialog>([](TRecoveryDialog *dialog) {
            auto *list = dialog->findChild<QTreeWidget *>(u"RecoveryListView"_s);
            QCOMPARE(list->topLevelItemCount(), 1);
            QCOMPARE(list->topLevelItem(0)->text(4), u"読めへん"_s);
            QVERIFY(!dialog->findChild<QPushButton *>(u"RestoreButton"_s)->isEnabled());
            QVERIFY(dialog->findChild<QPushButton *>(u"RemoveButton"_s)->isEnabled());
            dialog->reject();
        });
        ChooseFromMenu(u"File1"_s, u"FileRecover"_s);
        QCOMPARE(Set().Count(), 0);
    }

    // A copy another running editor holds is not offered at start; 復元 lists it as held by
    // that editor, and neither restores it nor throws it away while that editor runs.
    void anotherEditorsCopyIsListedAsHeld()
    {
        TCardManager set;
        AddKind(set, u"雑談", {{u"名無し"}});
        const QString id = LeaveCrashedCopy(set, QString(), std::nullopt);
        if (QStandardPaths::findExecutable(u"flock"_s).isEmpty())
            QSKIP("needs flock to hold a lock in another process");
        QProcess running; // holds the lock; cat holds none (--close), and ends with its input
        running.start(u"flock"_s, {u"--exclusive"_s, u"--close"_s, Folder().LockPath(id), u"cat"_s});
        const auto stop = qScopeGuard([&running] {
            running.closeWriteChannel();
            if (!running.waitForFinished(10000))
                running.kill();
            running.waitForFinished();
        });
        QTRY_VERIFY(TRecoveryLock::IsHeld(Folder().LockPath(id)));
        form->OfferRecovery();
        QVERIFY(!QApplication::activeModalWidget());
        OpenMenu(Menu(u"File1"_s));
        QVERIFY(Action(u"FileRecover"_s)->isEnabled());
        Menu(u"File1"_s)->close();
        bool shown = false;
        testutil::WhenModal<TRecoveryDialog>([&](TRecoveryDialog *dialog) {
            auto *list = dialog->findChild<QTreeWidget *>(u"RecoveryListView"_s);
            QCOMPARE(list->topLevelItemCount(), 1);
            QCOMPARE(list->topLevelItem(0)->text(0), u"（一度も保存してへんセット）"_s);
            QCOMPARE(list->topLevelItem(0)->text(4), u"ほかの Kartelo が使用中"_s);
            QVERIFY(!dialog->findChild<QPushButton *>(u"RestoreButton"_s)->isEnabled());
            QTest::keyClick(list, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            shown = true;
            dialog->reject();
        });
        ChooseFromMenu(u"File1"_s, u"FileRecover"_s);
        QVERIFY(shown);
        QCOMPARE(Set().Count(), 0);
        QVERIFY(Folder().Remove(id) == false);
        QVERIFY(QFileInfo::exists(Folder().CopyPath(id)));
    }

    // What a side file says is a claim: a copy restored over a file that does not begin as a
    // card set file (one the side file names, or one opened as such) asks before Save
    // replaces it, as after Open; No is the default.
    void restoredOverAFileThatIsNoSet_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a side file naming the user's text file") << u"claimed"_s;
        QTest::newRow("a file that was no set, opened and closed unsaved") << u"opened"_s;
    }
    void restoredOverAFileThatIsNoSet()
    {
        QFETCH(QString, how);
        const QString path = Path(u"notes.file");
        const QByteArray contents = how == u"claimed"_s ? "買い物: 牛乳と卵\n"_ba : QByteArray(4096, '\0');
        testutil::WriteFile(path, contents);
        if (how == u"claimed"_s) {
            TCardManager set;
            AddKind(set, u"雑談", {{u"名無し"}});
            LeaveCrashedCopy(set, path, TFileStamp::Of(path));
            testutil::WhenModal<QMessageBox>([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
            form->OfferRecovery();
        } else {
            Open(path);
            AddKindFromMenu();
            CloseAndStartAgain();
            RestoreFromMenu();
        }
        QCOMPARE(FileName(), path);
        QCOMPARE(Set().Count(), 1);
        const QByteArray restored = SetBytes();

        QStringList asked;
        const auto answer = [&asked](QMessageBox::StandardButton button) {
            testutil::WhenModal<QMessageBox>([&asked, button](QMessageBox *box) {
                asked << box->text();
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
                box->button(button)->click();
            });
        };
        answer(QMessageBox::No);
        Shortcut(Qt::CTRL | Qt::Key_S);
        Reactivate();
        QCOMPARE(asked,
                 QStringList{u"「notes.file」はカードのファイルとちゃうみたいやけど、上書きしてほんまにいいの？"_s});
        QCOMPARE(testutil::ReadFile(path), contents);
        answer(QMessageBox::Yes);
        Shortcut(Qt::CTRL | Qt::Key_S);
        Reactivate();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(testutil::ReadFile(path), restored);
    }
};

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormRecovery)
#include "tst_mainformrecovery.moc"
