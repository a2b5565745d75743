#pragma once

// Helpers of the tests that run kartelo-cli as a separate program: the fixture they share,
// running the tool, and sets of everything the card set file holds.

#include "bmpfixture.h"
#include "cardmanager.h"
#include "errors.h"
#include "stream.h"
#include "testutil.h"

#include <QDir>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <functional>

namespace clitest {

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

// The tool under test, as the build made it.
inline QString Program() { return QString::fromUtf8(KARTELO_CLI); }

// What every test class of the tool starts from: a temporary folder of its own for the sets
// and outputs it makes, removed with it. A class with more to prepare calls
// Fixture::initTestCase first.
class Fixture : public QObject
{
    Q_OBJECT

protected:
    QTemporaryDir dir_;
    QString Path(const QString &name) const { return dir_.filePath(name); }

protected slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
};

struct Result
{
    int code = -1;
    QByteArray out;
    QByteArray err;
    // The lines of standard error (Qt may add warnings of its own around ours).
    QStringList ErrorLines() const { return QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts); }
    // Whether a line of standard error says the message: as the whole line, or after the name of
    // the file it is about ("FILE: message"), with the system's reason in parentheses after it
    // or not.
    bool Says(const QString &message) const
    {
        for (const QString &line : ErrorLines())
            if (line == message || line.endsWith(u": "_s + message) || line.contains(u": "_s + message + u" ("_s))
                return true;
        return false;
    }
};

// Runs the tool; env lists changes to the environment ("NAME=value", or "NAME" to unset);
// inChild runs in the new process just before the tool starts. A tool ended by a signal
// gives the code -1.
inline Result Run(const QStringList &args, const QStringList &env = {}, const std::function<void()> &inChild = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &change : env) {
        const qsizetype eq = change.indexOf(u'=');
        if (eq < 0)
            environment.remove(change);
        else
            environment.insert(change.left(eq), change.mid(eq + 1));
    }
    process.setProcessEnvironment(environment);
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(Program(), args);
    if (!process.waitForFinished(60000))
        qFatal("kartelo-cli did not finish");
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, process.readAllStandardOutput(), process.readAllStandardError()};
}

inline AnsiString Bytes(const QByteArray &bytes) { return AnsiString(bytes.constData(), size_t(bytes.size())); }

inline TBitmap Picture(const QString &form, int width, int height)
{
    return TBitmap::FromFileBytes(bmpfixture::File(bmpfixture::FormNamed(form), width, height));
}

// A set with something of everything the file holds: both set pictures, pictures of the
// three stored forms and top-down rows, texts that do and do not survive conversion,
// extreme values, attribute bytes other than 0 and 1, and a kind without cards.
inline void FillRich(TCardManager &set)
{
    const TBitmap back = Picture(u"rgb24"_s, 30, 20);
    const TBitmap mask = Picture(u"core1"_s, 17, 9);
    set.BackBitmap.Assign(&back);
    set.MaskBitmap.Assign(&mask);

    auto *people = new TCardHolder(&set);
    people->SetName(AnsiFromUtf8(u8"コテハン"));
    auto *first = new TCard(people);
    const TBitmap rows = Picture(u"rgb8"_s, 130, 180);
    first->Bitmap.Assign(&rows);
    first->SetAddRes(1);
    first->SetSerious(2);
    first->SetArashi(3);
    first->SetDqn(4);
    first->SetAori(5);
    first->SetMatari(6);
    first->SetSage(1);
    first->SetMsg(AnsiFromUtf8(u8"一行目\r\n二行目 \"引用\" \\"));
    auto *second = new TCard(people);
    second->SetName(Bytes(Hex("81"))); // a lone lead byte
    const TBitmap rle = Picture(u"rle4"_s, 41, 23);
    second->Bitmap.Assign(&rle);
    second->AddRes = -1;
    second->SetSerious(INT_MIN);
    second->SetArashi(INT_MAX);
    second->SetTrip(5);
    second->SetKotehan(255);

    auto *odd = new TCardHolder(&set);
    odd->SetName(Bytes(Hex("fffe41")));
    auto *third = new TCard(odd);
    const TBitmap topDown = Picture(u"bf16-565-topdown"_s, 9, 7);
    third->Bitmap.Assign(&topDown);
    third->SetMsg(AnsiString());
    new TCardHolder(&set); // no cards
}

inline QString SaveSet(const TCardManager &set, const QString &path)
{
    if (!set.SaveToFile(path))
        qFatal("cannot save %s", qPrintable(path));
    return path;
}

// Every set of a table of sets the library writes; build of their dump with pictures must
// give back the same bytes.
enum class SetKind { Empty, OneKindOneCard, Rich, EveryForm, Bmpsuite, CutAndSaved };

inline void Fill(TCardManager &set, SetKind kind)
{
    switch (kind) {
    case SetKind::Empty:
        break;
    case SetKind::OneKindOneCard:
        new TCard(new TCardHolder(&set));
        break;
    case SetKind::Rich:
        FillRich(set);
        break;
    case SetKind::EveryForm: {
        auto *holder = new TCardHolder(&set);
        for (const bmpfixture::Form &form : bmpfixture::AllForms())
            for (const QSize size : {QSize(50, 50), QSize(400, 300)}) {
                const TBitmap picture = TBitmap::FromFileBytes(bmpfixture::File(form, size.width(), size.height()));
                (new TCard(holder))->Bitmap.Assign(&picture);
            }
        break;
    }
    case SetKind::Bmpsuite: {
        // Every file of the suite the reader takes, as a card picture and as the set's.
        for (const QString &folder : {u"g"_s, u"q"_s, u"b"_s}) {
            auto *holder = new TCardHolder(&set);
            holder->SetName(folder.toStdString());
            const QDir dir(SharedPath(u"bmpsuite/"_s + folder));
            for (const QString &name : dir.entryList({u"*.bmp"_s}, QDir::Files, QDir::Name)) {
                TBitmap picture;
                try {
                    picture = TBitmap::FromFileBytes(ReadFile(dir.filePath(name)));
                } catch (const EKarteloError &) {
                    continue;
                }
                auto *card = new TCard(holder);
                card->SetName(name.toStdString());
                card->Bitmap.Assign(&picture);
                set.BackBitmap.Assign(&picture);
            }
        }
        break;
    }
    case SetKind::CutAndSaved: {
        // What is left of a rich set cut inside a picture's rows, loaded and saved again:
        // the cut picture is written whole, its missing rows as zero bytes.
        TCardManager rich;
        FillRich(rich);
        TMemoryStream s;
        rich.SaveToStream(s);
        const QByteArray bytes = s.Bytes();
        TMemoryStream cut(bytes.left(bytes.indexOf("BM", 200) + 2000));
        set.LoadFromStream(cut);
        break;
    }
    }
}

// An outside program the tests read their outputs with (poppler's PDF tools), by its name on
// the path, and what it writes on standard output; a missing or failing one ends the test.
inline QString Tool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qFatal("%s is needed (scripts/setup --tests installs poppler-utils)", qPrintable(name));
    return path;
}

inline QByteArray RunTool(const QString &name, const QStringList &args)
{
    QProcess process;
    process.start(Tool(name), args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(name), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

} // namespace clitest
