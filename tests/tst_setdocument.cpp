// The open set as a document, with no window and no display: opened, edited through its
// steps, undone to the clean point, saved, changed on disk, and kept and restored as a
// recovery copy.

#include "card.h"
#include "cardholder.h"
#include "cardmanager.h"
#include "editcommands.h"
#include "listcommands.h"
#include "recoverykeeper.h"
#include "recoverylock.h"
#include "setdocument.h"
#include "sethistory.h"
#include "testutil.h"
#include "text.h"

#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// A set of the kinds named, each with one card named after it.
QByteArray SetBytes(const QStringList &kinds)
{
    TCardManager set;
    for (const QString &kind : kinds) {
        auto *holder = new TCardHolder(&set);
        holder->SetName(ToAnsi(kind));
        (new TCard(holder))->SetName(ToAnsi(kind + u"のカード"_s));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"set.kset"_s);
    if (!set.SaveToFile(path))
        qFatal("cannot save a set");
    return testutil::ReadFile(path);
}

QStringList KindNames(const TCardManager &set)
{
    QStringList names;
    for (qsizetype i = 0; i < set.Count(); ++i)
        names << FromAnsi(set.Items(i)->Name);
    return names;
}

// What a document told, in order.
struct TReports
{
    QStringList Told;
    int Failures = 0;
    QList<TSetDocument::TQuestion> Asked;
    bool Answer = false;

    void Listen(TSetDocument &document)
    {
        document.OnReplacing = [this] { Told << u"replacing"_s; };
        document.OnReplaced = [this] { Told << u"replaced"_s; };
        document.OnChange = [this](const TSetChange &) { Told << u"change"_s; };
        document.Ask = [this](TSetDocument::TQuestion question) {
            Asked << question;
            return Answer;
        };
        document.Manager().OnOpenFailure = [this](const QString &, const QString &) { ++Failures; };
    }
};

// Writes the copy the keeper has due now, as the pause after the last change would.
void WriteCopyNow(TSetDocument &document)
{
    document.Recovery().Flush();
    document.Recovery().WaitForWrites();
}

} // namespace

class TestSetDocument : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    QString Path(const QString &name) const { return dir->filePath(name); }
    QString StateFolder() const { return dir->filePath(u"state"_s); }
    std::unique_ptr<TSetDocument> NewDocument(TReports &reports) const
    {
        auto document = std::make_unique<TSetDocument>(StateFolder());
        reports.Listen(*document);
        return document;
    }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { dir.reset(); }

    // Open replaces the set and its file, or, for a file that is there and cannot be read,
    // changes nothing and says so.
    void open_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("takesName");
        QTest::addColumn<bool>("noSet");
        QTest::addColumn<int>("failures");

        QTest::newRow("set file") << u"set"_s << QStringList{u"甲"_s, u"乙"_s} << true << false << 0;
        // Said, and the set still takes the name: Save creates the file.
        QTest::newRow("no file behind the name") << u"missing"_s << QStringList{} << true << false << 1;
        QTest::newRow("file that is no set") << u"text"_s << QStringList{} << true << true << 0;
        QTest::newRow("folder") << u"folder"_s << QStringList{u"前"_s} << false << false << 1;
    }
    void open()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, kinds);
        QFETCH(bool, takesName);
        QFETCH(bool, noSet);
        QFETCH(int, failures);

        const QString before = Path(u"before.kset"_s);
        testutil::WriteFile(before, SetBytes({u"前"_s}));
        QString path = Path(u"opened.kset"_s);
        if (what == u"set")
            testutil::WriteFile(path, SetBytes({u"甲"_s, u"乙"_s}));
        else if (what == u"text")
            testutil::WriteFile(path, "just a line of text\n");
        else if (what == u"folder")
            QVERIFY(QDir(path).mkpath(u"."_s));

        TReports reports;
        auto document = NewDocument(reports);
        document->Open(before);
        reports.Told.clear();
        document->Open(path);

        QCOMPARE(KindNames(document->Manager()), kinds);
        QCOMPARE(document->FileName(), takesName ? path : before);
        QCOMPARE(document->FileIsNoSet(), noSet);
        QCOMPARE(reports.Failures, failures);
        QVERIFY(!document->Unsaved());
        QVERIFY(!document->History().CanUndo());
        // The rows go before the set is emptied, and are made anew from what was read.
        if (takesName) {
            QCOMPARE(reports.Told.first(), u"replacing"_s);
            QCOMPARE(reports.Told.last(), u"replaced"_s);
        } else {
            QVERIFY(reports.Told.isEmpty());
        }
    }

    // Every step makes the set unsaved, and undoing back to the clean point (the file as
    // opened, or as last saved) makes it saved again.
    void undoToCleanPoint_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("kind added") << 0;
        QTest::newRow("kind renamed") << 1;
        QTest::newRow("card added") << 2;
    }
    void undoToCleanPoint()
    {
        QFETCH(int, step);
        const QString path = Path(u"set.kset"_s);
        const QByteArray opened = SetBytes({u"甲"_s});
        testutil::WriteFile(path, opened);
        TReports reports;
        auto document = NewDocument(reports);
        document->Open(path);
        reports.Told.clear();

        auto push = [&] {
            TSetHistory &history = document->History();
            switch (step) {
            case 0:
                return history.Push<TAddHolderCommand>();
            case 1:
                return history.Push<TEditFieldCommand>(TSetPlace{0, -1}, TSetField::HolderName, AnsiString("renamed"));
            default:
                return history.Push<TAddCardCommand>(qsizetype(0));
            }
        };
        QVERIFY(push());
        QCOMPARE(reports.Told, QStringList{u"change"_s});
        QVERIFY(document->Unsaved());
        document->History().Undo();
        QVERIFY(!document->Unsaved());
        QCOMPARE(SetBytesOf(document->Manager()), opened);
        document->History().Redo();
        QVERIFY(document->Unsaved());

        // Saved, the clean point moves to here: the file holds the step, and undoing it is
        // a change again.
        QVERIFY(document->Save());
        QVERIFY(!document->Unsaved());
        QCOMPARE(testutil::ReadFile(path), SetBytesOf(document->Manager()));
        QVERIFY(testutil::ReadFile(path) != opened);
        document->History().Undo();
        QVERIFY(document->Unsaved());
        QVERIFY(reports.Asked.isEmpty());
    }

    // A set of no file is unsaved once it has a kind; Save As gives it the file and a clean
    // point, and New leaves a set of no file.
    void saveAsAndNew()
    {
        TReports reports;
        auto document = NewDocument(reports);
        QVERIFY(!document->Unsaved());
        document->History().Push<TAddHolderCommand>();
        QVERIFY(document->Unsaved());
        const QString path = Path(u"new.kset"_s);
        QVERIFY(document->SaveAs(path));
        QCOMPARE(document->FileName(), path);
        QVERIFY(!document->Unsaved());
        QCOMPARE(testutil::ReadFile(path), SetBytesOf(document->Manager()));

        // A place that takes no file: the set still takes the name, unsaved.
        const QString nowhere = Path(u"no folder/new.kset"_s);
        QVERIFY(!document->SaveAs(nowhere));
        QCOMPARE(reports.Failures, 1);
        QCOMPARE(document->FileName(), nowhere);

        reports.Told.clear();
        document->New();
        QCOMPARE(reports.Told, (QStringList{u"replacing"_s, u"replaced"_s}));
        QCOMPARE(document->Manager().Count(), 0);
        QVERIFY(document->FileName().isEmpty());
        QVERIFY(!document->History().CanUndo());
        QVERIFY(!document->Unsaved());
    }

    // Save goes over a file that did not begin as a set, or one changed on disk since the set
    // was read from it, only when the user says Yes.
    void saveAsks_data()
    {
        QTest::addColumn<bool>("changedOnDisk");
        QTest::addColumn<bool>("answer");
        QTest::newRow("no set, No") << false << false;
        QTest::newRow("no set, Yes") << false << true;
        QTest::newRow("changed on disk, No") << true << false;
        QTest::newRow("changed on disk, Yes") << true << true;
    }
    void saveAsks()
    {
        QFETCH(bool, changedOnDisk);
        QFETCH(bool, answer);
        const QString path = Path(u"file.kset"_s);
        TReports reports;
        std::unique_ptr<TSetDocument> document;
        if (!changedOnDisk) {
            testutil::WriteFile(path, "not a card set\n");
            document = NewDocument(reports);
            document->Open(path);
            QVERIFY(document->FileIsNoSet());
            document->History().Push<TAddHolderCommand>();
        } else {
            // An editor ends with unsaved changes; the file is written by another meanwhile.
            testutil::WriteFile(path, SetBytes({u"甲"_s}));
            {
                TReports first;
                auto ended = NewDocument(first);
                ended->Open(path);
                ended->History().Push<TAddHolderCommand>();
                WriteCopyNow(*ended);
            }
            testutil::WriteFile(path, SetBytes({u"別の"_s, u"中身"_s}));
            document = NewDocument(reports);
            const QList<TRecoveryFolder::TEntry> copies = document->RecoveryFolder().List();
            QCOMPARE(copies.size(), 1);
            QCOMPARE(document->Restore(copies.first()), TSetDocument::TRestored::Restored);
            QVERIFY(document->FileChangedOnDisk());
        }
        const QByteArray before = testutil::ReadFile(path);
        reports.Answer = answer;

        QCOMPARE(document->Save(), answer);
        QCOMPARE(reports.Asked,
                 QList<TSetDocument::TQuestion>{changedOnDisk ? TSetDocument::TQuestion::OverwriteChanged
                                                              : TSetDocument::TQuestion::ReplaceNoSet});
        QCOMPARE(testutil::ReadFile(path), answer ? SetBytesOf(document->Manager()) : before);
        QCOMPARE(document->Unsaved(), !answer);
        // Once saved it is the set's file as it is now: the next Save asks nothing.
        QCOMPARE(document->FileIsNoSet() || document->FileChangedOnDisk(), !answer);
    }

    // Unsaved changes are kept as a copy, left as a dropped set when the set is replaced or the
    // document goes, and restored by another document as unsaved changes of the same file,
    // unless another editor holds the copy or it cannot be read.
    void recoveryCopy_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("restoredNumber");
        QTest::newRow("left by New") << u"new"_s << int(TSetDocument::TRestored::Restored);
        QTest::newRow("left on closing") << u"close"_s << int(TSetDocument::TRestored::Restored);
        QTest::newRow("held by another editor") << u"held"_s << int(TSetDocument::TRestored::Taken);
        QTest::newRow("cut short") << u"cut"_s << int(TSetDocument::TRestored::Unreadable);
    }
    void recoveryCopy()
    {
        QFETCH(QString, how);
        QFETCH(int, restoredNumber);
        const auto restored = TSetDocument::TRestored(restoredNumber);
        const QString path = Path(u"set.kset"_s);
        testutil::WriteFile(path, SetBytes({u"甲"_s}));

        TReports first;
        auto edited = NewDocument(first);
        edited->Open(path);
        edited->History().Push<TEditFieldCommand>(TSetPlace{0, 0}, TSetField::AddRes, int32_t(42));
        WriteCopyNow(*edited);
        const QString id = edited->Recovery().CopyId();
        QVERIFY(!id.isEmpty());
        QVERIFY(QFile::exists(TRecoveryFolder(StateFolder()).CopyPath(id)));
        const QByteArray editedBytes = SetBytesOf(edited->Manager());
        if (how == u"new") {
            edited->New();
            WriteCopyNow(*edited);
        } else {
            edited.reset();
        }
        QCOMPARE(TRecoveryFolder(StateFolder()).List().size(), 1);
        const TRecoveryFolder::TEntry entry = TRecoveryFolder(StateFolder()).List().first();
        QCOMPARE(entry.Status, TRecoveryFolder::TEntry::TStatus::Dropped);
        QCOMPARE(entry.Id, id);
        QCOMPARE(entry.Info.FileName, path);

        std::unique_ptr<TRecoveryLock> held;
        if (how == u"held")
            held = TRecoveryFolder(StateFolder()).TakeLock(entry.Id);
        if (how == u"cut") {
            const QString copy = TRecoveryFolder(StateFolder()).CopyPath(entry.Id);
            testutil::WriteFile(copy, testutil::ReadFile(copy).left(10));
        }

        TReports reports;
        auto document = NewDocument(reports);
        const QString other = Path(u"other.kset"_s);
        testutil::WriteFile(other, SetBytes({u"乙"_s}));
        document->Open(other);
        reports.Told.clear();
        QString failure;
        QCOMPARE(document->Restore(entry, nullptr, &failure), restored);
        if (restored != TSetDocument::TRestored::Restored) {
            QCOMPARE(failure.isEmpty(), restored == TSetDocument::TRestored::Taken);
            QCOMPARE(KindNames(document->Manager()), QStringList{u"乙"_s});
            QCOMPARE(document->FileName(), other);
            QVERIFY(reports.Told.isEmpty());
            return;
        }
        QCOMPARE(SetBytesOf(document->Manager()), editedBytes);
        QCOMPARE(document->FileName(), path);
        QVERIFY(!document->FileChangedOnDisk());
        QVERIFY(document->Unsaved());
        QVERIFY(!document->History().CanUndo());
        QCOMPARE(reports.Told, (QStringList{u"replacing"_s, u"replaced"_s}));
        // The copy is this document's now: saved, it goes.
        QVERIFY(document->Save());
        WriteCopyNow(*document);
        QCOMPARE(testutil::ReadFile(path), editedBytes);
        QVERIFY(!QFile::exists(TRecoveryFolder(StateFolder()).CopyPath(id)));
    }

    // Another set's kinds come in after the last kind as one step.
    void import()
    {
        const QString path = Path(u"set.kset"_s), more = Path(u"more.kset"_s);
        testutil::WriteFile(path, SetBytes({u"甲"_s}));
        testutil::WriteFile(more, SetBytes({u"乙"_s, u"丙"_s}));
        TReports reports;
        auto document = NewDocument(reports);
        document->Open(path);
        reports.Told.clear();

        QVERIFY(document->Import(more, 0));
        QCOMPARE(KindNames(document->Manager()), (QStringList{u"甲"_s, u"乙"_s, u"丙"_s}));
        QCOMPARE(reports.Told, (QStringList{u"replacing"_s, u"change"_s}));
        QVERIFY(document->Unsaved());
        document->History().Undo();
        QCOMPARE(KindNames(document->Manager()), QStringList{u"甲"_s});
        QVERIFY(!document->Unsaved());

        // Nothing to bring in: no step.
        QVERIFY(!document->Import(Path(u"missing.kset"_s), 0));
        QCOMPARE(reports.Failures, 1);
        QVERIFY(!document->History().CanUndo());
    }

private:
    static QByteArray SetBytesOf(const TCardManager &set)
    {
        QTemporaryDir out;
        const QString path = out.filePath(u"copy.kset"_s);
        if (!set.SaveToFile(path))
            qFatal("cannot save a set");
        return testutil::ReadFile(path);
    }
};

} // namespace kartelo

QTEST_GUILESS_MAIN(kartelo::TestSetDocument)
#include "tst_setdocument.moc"
