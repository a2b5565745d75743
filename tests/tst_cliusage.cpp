// kartelo-cli's command lines: the one parser every verb goes through, their help, standard
// input and output as "-", and the exit status of every output that cannot be written.

#include "clitest.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <sys/stat.h>

using namespace clitest;

namespace {

const QString kSource = QString::fromUtf8(KARTELO_TEST_DATA) + u"/../.."_s;

QStringList Args(std::initializer_list<const char16_t *> args)
{
    QStringList list;
    for (const char16_t *arg : args)
        list.append(QString::fromUtf16(arg));
    return list;
}

// Runs the tool with the bytes on its standard input.
Result RunWithInput(const QStringList &args, const QByteArray &input, const QString &folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(Program(), args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qFatal("kartelo-cli did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The verbs and their usage lines as `kartelo-cli --help` gives them.
QList<QStringList> HelpUsage()
{
    const Result r = Run({u"--help"_s});
    QList<QStringList> forms;
    static const QRegularExpression line(u"^(?:usage:|      ) kartelo-cli (\\S+)(.*)$"_s);
    for (const QString &text : QString::fromUtf8(r.out).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch() && match.captured(1) != u"VERB"_s)
            forms.append({match.captured(1), match.captured(2).trimmed()});
    }
    return forms;
}

// The paragraph `kartelo-cli --help` gives the verb, its lines joined.
QString VerbParagraph(const QString &help, const QString &verb)
{
    const QStringList lines = help.split(u'\n');
    const QString entry = u"  %1 "_s.arg(verb, -9);
    QString paragraph;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(entry))
            continue;
        paragraph = lines[i].mid(entry.size());
        while (++i < lines.size() && lines[i].startsWith(QString(entry.size(), u' ')))
            paragraph += u' ' + lines[i];
        break;
    }
    return paragraph.simplified();
}

// The help's paragraphs (all of it but the usage lines, which are command lines) are filled to
// one width, to fit a terminal of 80 columns: no line is longer than 79 columns, and none ends
// where the first word of the line that goes on with its paragraph would still have fitted.
void CheckFilled(const QString &help, const QStringList &verbs)
{
    constexpr qsizetype width = 79;
    const QStringList lines = help.split(u'\n');
    const auto isUsage = [](const QString &line) {
        return line.startsWith(u"usage: "_s) || line.startsWith(u"       kartelo-cli "_s);
    };
    const auto startsEntry = [&verbs](const QString &line) {
        return std::any_of(verbs.begin(), verbs.end(),
                           [&line](const QString &verb) { return line.startsWith(u"  %1 "_s.arg(verb, -9)); });
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (isUsage(line))
            continue;
        QVERIFY2(line.size() <= width, qPrintable(u"%1 columns: %2"_s.arg(line.size()).arg(line)));
        const QString next = lines.value(i + 1);
        if (line.isEmpty() || next.isEmpty() || isUsage(next) || startsEntry(next))
            continue;
        const QString word = next.trimmed().section(u' ', 0, 0);
        QVERIFY2(line.size() + 1 + word.size() > width,
                 qPrintable(u"\"%1\" would have fitted after: %2"_s.arg(word, line)));
    }
}

QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestCliUsage : public Fixture
{
    Q_OBJECT

private:
    QString set_;

private slots:
    void initTestCase()
    {
        Fixture::initTestCase();
        TCardManager set;
        FillRich(set);
        set_ = SaveSet(set, Path(u"rich.kar"_s));
    }

    // Every verb refuses what does not fit it with one line naming the fault, then its own
    // usage, with status 64 and nothing on standard output; before any file is touched and
    // before Qt's graphical side could say anything (no runtime folder here).
    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fault");
        const auto row = [](const char *name, const QStringList &args, const QString &fault) {
            QTest::newRow(name) << args << fault;
        };
        // Every verb: an empty name, one missing, one too many, an unknown option.
        struct Shape
        {
            const char16_t *verb;
            QStringList full;
            const char16_t *first;
            const char16_t *last;
        };
        const QList<Shape> shapes = {
            {u"check", Args({u"a.kar"}), u"SET", u"SET"},
            {u"dump", Args({u"a.kar"}), u"SET", u"SET"},
            {u"build", Args({u"a.json", u"b.kar"}), u"INPUT", u"OUT"},
            {u"render", Args({u"a.kar", u"out"}), u"SET", u"OUTDIR"},
            {u"sheet", Args({u"a.kar", u"out"}), u"SET", u"OUTDIR"},
            {u"print", Args({u"a.kar", u"b.pdf"}), u"SET", u"OUT.pdf"},
            {u"thumbnail", Args({u"a.kar", u"b.png", u"64"}), u"SET", u"[SIZE]"},
            {u"diff", Args({u"a.kar", u"b.kar"}), u"A", u"B"},
            {u"stats", Args({u"a.kar"}), u"SET", u"SET"},
            {u"merge", Args({u"a.kar", u"b.kar", u"c.kar"}), u"A", u"OUT"},
        };
        for (const Shape &shape : shapes) {
            const QString verb = QString::fromUtf16(shape.verb);
            const QByteArray prefix = verb.toUtf8() + ": ";
            QStringList empty = shape.full;
            empty.last() = QString();
            QString lastName = QString::fromUtf16(shape.last);
            lastName.remove(u'[').remove(u']');
            QTest::newRow(prefix + "empty name")
                << (QStringList{verb} + empty) << u"%1 is empty: an empty text names no file"_s.arg(lastName);
            QTest::newRow(prefix + "none")
                << QStringList{verb} << u"%1 is missing"_s.arg(QString::fromUtf16(shape.first));
            QTest::newRow(prefix + "one too many")
                << (QStringList{verb} + shape.full + QStringList{u"x y"_s}) << u"one argument too many: x y"_s;
            QTest::newRow(prefix + "unknown option")
                << (QStringList{verb} + shape.full + QStringList{u"--all"_s}) << u"unknown option --all"_s;
            QTest::newRow(prefix + "single-dash option")
                << (QStringList{verb, u"-q"_s} + shape.full) << u"unknown option -q"_s;
        }
        row("check: empty name first", Args({u"check", u""}), u"SET is empty: an empty text names no file"_s);
        row("dump: unknown format", Args({u"dump", u"a", u"--format", u"xml"}),
            u"--format takes json, csv or xlsx, not xml"_s);
        row("dump: unknown encoding", Args({u"dump", u"a", u"--format", u"csv", u"--encoding", u"latin1"}),
            u"--encoding takes utf-8 or cp932, not latin1"_s);
        row("dump: encoding of JSON", Args({u"dump", u"a", u"--encoding", u"cp932"}),
            u"--encoding is for --format csv"_s);
        row("dump: --output without a value", Args({u"dump", u"a", u"--output"}), u"--output needs a value (FILE)"_s);
        row("dump: --output empty", Args({u"dump", u"a", u"--output", u""}), u"--output is given an empty FILE"_s);
        row("dump: --output=", Args({u"dump", u"a", u"--output="}), u"--output is given an empty FILE"_s);
        row("dump: --output twice", Args({u"dump", u"a", u"--output", u"x", u"--output", u"y"}),
            u"--output is given twice"_s);
        row("dump: pictures into standard output", Args({u"dump", u"a", u"--pictures", u"-"}),
            u"--pictures names a folder; standard output (-) is none"_s);
        row("build: back picture for JSON", Args({u"build", u"a.json", u"b", u"--back", u"x.bmp"}),
            u"--back is for a sheet (a .csv or .xlsx input, or --format csv or xlsx)"_s);
        row("build: unknown format", Args({u"build", u"a", u"b", u"--format", u"xml"}),
            u"--format takes json, csv or xlsx, not xml"_s);
        row("dump: encoding of a workbook", Args({u"dump", u"a", u"--format", u"xlsx", u"--encoding", u"cp932"}),
            u"--encoding is for --format csv"_s);
        row("build: sheet without output", Args({u"build", u"a.csv"}), u"OUT is missing"_s);
        row("build: set to standard output", Args({u"build", u"a.json", u"-"}),
            u"OUT cannot be standard output (-); name a file"_s);
        row("render: into standard output", Args({u"render", u"a", u"-"}),
            u"OUTDIR cannot be standard output (-); name a file"_s);
        row("sheet: no columns", Args({u"sheet", u"a", u"out", u"--columns", u"0"}),
            u"--columns takes a whole number from 1 to 1000, not 0"_s);
        row("sheet: rows not a number", Args({u"sheet", u"a", u"out", u"--rows", u"x"}),
            u"--rows takes a whole number from 1 to 1000, not x"_s);
        row("sheet: rows with a sign", Args({u"sheet", u"a", u"out", u"--rows", u"+3"}),
            u"--rows takes a whole number from 1 to 1000, not +3"_s);
        row("sheet: full-width digits", Args({u"sheet", u"a", u"out", u"--rows", u"１２"}),
            u"--rows takes a whole number from 1 to 1000, not １２"_s);
        row("sheet: too many cells", Args({u"sheet", u"a", u"out", u"--columns", u"100", u"--rows", u"11"}),
            u"a sheet holds at most 1000 cells; 100 x 11 is too many"_s);
        row("sheet: flag with a value", Args({u"sheet", u"a", u"out", u"--by-kind=yes"}),
            u"--by-kind takes no value"_s);
        row("print: size not WxH", Args({u"print", u"a", u"b.pdf", u"--size", u"63"}),
            u"--size takes W x H in millimetres or inches, each from 10 mm (\"63x88\", \"2.5x3.5in\"), not 63"_s);
        row("print: card too small", Args({u"print", u"a", u"b.pdf", u"--size", u"5x88"}),
            u"--size takes W x H in millimetres or inches, each from 10 mm (\"63x88\", \"2.5x3.5in\"), not 5x88"_s);
        row("print: card larger than the page",
            Args({u"print", u"a", u"b.pdf", u"--size", u"200x100", u"--paper", u"a4"}),
            u"a card of 200 x 100 mm does not fit on A4 paper with 4 mm kept clear of its edges and room for cut "
            u"marks"_s);
        row("print: card and bleed larger than the page",
            Args({u"print", u"a", u"b.pdf", u"--size", u"100x268", u"--bleed", u"3", u"--paper", u"letter"}),
            u"a card of 100 x 268 mm with 3 mm of bleed does not fit on Letter paper with 4 mm kept clear of its "
            u"edges and room for cut marks"_s);
        row("print: no output", Args({u"print", u"a"}), u"OUT.pdf is missing"_s);
        row("print: duplex on another edge", Args({u"print", u"a", u"b.pdf", u"--duplex", u"top"}),
            u"--duplex takes long or short, not top"_s);
        row("print: back offset of one number", Args({u"print", u"a", u"b.pdf", u"--back-offset", u"1"}),
            u"--back-offset takes X,Y in millimetres, each from -10 to 10 (\"0.5,-1\"), not 1"_s);
        row("print: back offset too far", Args({u"print", u"a", u"b.pdf", u"--back-offset", u"0,-10.5"}),
            u"--back-offset takes X,Y in millimetres, each from -10 to 10 (\"0.5,-1\"), not 0,-10.5"_s);
        row("print: calibration of a set", Args({u"print", u"a", u"--calibration", u"c.pdf"}),
            u"--calibration writes a sheet of its own; it takes no set: a"_s);
        row("print: calibration with bleed", Args({u"print", u"--calibration", u"c.pdf", u"--bleed", u"3"}),
            u"--calibration takes --paper alone, not --bleed"_s);
        row("print: calibration on unknown paper", Args({u"print", u"--calibration", u"c.pdf", u"--paper", u"a3"}),
            u"--paper takes a4 or letter, not a3"_s);
        row("render: bleed without dpi", Args({u"render", u"a", u"out", u"--bleed", u"3"}), u"--bleed is for --dpi"_s);
        row("render: dpi too low", Args({u"render", u"a", u"out", u"--dpi", u"50"}),
            u"--dpi takes a whole number from 72 to 1200, not 50"_s);
        row("render: size in feet", Args({u"render", u"a", u"out", u"--dpi", u"300", u"--size", u"1x2ft"}),
            u"--size takes W x H in millimetres or inches, each from 10 mm (\"63x88\", \"2.5x3.5in\"), not 1x2ft"_s);
        row("render: too many pixels", Args({u"render", u"a", u"out", u"--dpi", u"1200", u"--size", u"300x300"}),
            u"a card of 14173 x 14173 pixels is too large; at most 67 million pixels are drawn"_s);
        row("print: unknown paper", Args({u"print", u"a", u"b.pdf", u"--paper", u"a5"}),
            u"--paper takes a4 or letter, not a5"_s);
        row("print: bleed too wide", Args({u"print", u"a", u"b.pdf", u"--bleed", u"6"}),
            u"--bleed takes millimetres from 0 to 5 (or inches, \"0.125in\"), not 6"_s);
        row("print: negative bleed", Args({u"print", u"a", u"b.pdf", u"--bleed", u"-1"}),
            u"--bleed takes millimetres from 0 to 5 (or inches, \"0.125in\"), not -1"_s);
        row("print: backs with a value", Args({u"print", u"a", u"b.pdf", u"--backs", u"yes"}),
            u"one argument too many: yes"_s);
        row("thumbnail: size not a number", Args({u"thumbnail", u"a", u"b.png", u"big"}),
            u"SIZE takes a whole number from 16 to 1024, not big"_s);
        row("thumbnail: size too small", Args({u"thumbnail", u"a", u"b.png", u"8"}),
            u"SIZE takes a whole number from 16 to 1024, not 8"_s);
        row("thumbnail: an option", Args({u"thumbnail", u"a", u"b.png", u"--size", u"64"}), u"unknown option --size"_s);
        row("diff: both standard input", Args({u"diff", u"-", u"-"}), u"A and B cannot both be standard input (-)"_s);
        row("stats: unknown format", Args({u"stats", u"a", u"--format", u"xml"}),
            u"--format takes text, json or csv, not xml"_s);
        row("merge: into standard output", Args({u"merge", u"a", u"b", u"-"}),
            u"OUT cannot be standard output (-); name a file"_s);
        // A count of copies is checked before the set is read; anything but a count names a sheet.
        row("print: negative copies", Args({u"print", u"a", u"b.pdf", u"--copies", u"-1"}),
            u"--copies takes a whole number from 0 to 1000, not -1"_s);
        row("sheet: copies not whole", Args({u"sheet", u"a", u"out", u"--copies", u"1.5"}),
            u"--copies takes a whole number from 0 to 1000, not 1.5"_s);
        row("stats: too many copies", Args({u"stats", u"a", u"--copies", u"1001"}),
            u"--copies takes a whole number from 0 to 1000, not 1001"_s);
        row("print: copies from standard input", Args({u"print", u"a", u"b.pdf", u"--copies", u"-"}),
            u"--copies takes a count or a sheet file; standard input (-) is none"_s);
        row("a control character is shown escaped", Args({u"check", u"a", u"\x1b[2J"}),
            u"one argument too many: \\x1b[2J"_s);
    }
    void badCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, fault);
        const QString verb = args.value(0);
        const Result r = Run(args, {u"XDG_RUNTIME_DIR"_s});
        QCOMPARE(r.code, 64);
        QCOMPARE(r.out, QByteArray());
        QStringList lines = r.ErrorLines();
        QCOMPARE(lines.value(0), u"kartelo-cli %1: %2"_s.arg(verb, fault));
        QVERIFY2(lines.value(1).startsWith(u"usage: kartelo-cli %1 "_s.arg(verb)), qPrintable(lines.value(1)));
        QCOMPARE(lines.last(), u"(kartelo-cli %1 --help tells more)"_s.arg(verb));
        for (const QString &line : lines.mid(2, lines.size() - 3))
            QVERIFY2(line.startsWith(u"       kartelo-cli %1 "_s.arg(verb)), qPrintable(line));
        // Nothing was made of the names given.
        QVERIFY(!QFileInfo::exists(u"1-1.png"_s));
    }

    void noVerb_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fault");
        QTest::newRow("nothing") << QStringList{} << u"kartelo-cli: no verb given"_s;
        QTest::newRow("unknown verb") << Args({u"show", u"x"}) << u"kartelo-cli: unknown verb show"_s;
        QTest::newRow("an option first") << Args({u"--all"}) << u"kartelo-cli: unknown verb --all"_s;
    }
    void noVerb()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, fault);
        const Result r = Run(args);
        QCOMPARE(r.code, 64);
        QCOMPARE(r.out, QByteArray());
        const QStringList lines = r.ErrorLines();
        QCOMPARE(lines.value(0), fault);
        QCOMPARE(lines.value(1), u"usage: kartelo-cli check SET"_s);
        QCOMPARE(lines.last(), u"       kartelo-cli VERB --help"_s);
    }

    // VERB --help anywhere among its arguments (before "--") prints its usage and what it does
    // on standard output, status 0, whatever else the line holds; "--" makes it a file name.
    void verbHelp()
    {
        const QList<QStringList> forms = HelpUsage();
        QSet<QString> verbs;
        for (const QStringList &form : forms)
            verbs.insert(form[0]);
        QCOMPARE(verbs.size(), 12);
        const Result all = Run({u"--help"_s});
        for (const QString &verb : verbs) {
            for (const QStringList &args :
                 {QStringList{verb, u"--help"_s}, QStringList{verb, u""_s, u"-h"_s, u"--columns"_s, u"0"_s}}) {
                const Result r = Run(args);
                QCOMPARE(r.code, 0);
                QCOMPARE(r.err, QByteArray());
                QVERIFY2(r.out.startsWith("usage: kartelo-cli " + verb.toUtf8() + ' '), r.out.constData());
                QVERIFY(r.out.contains("exit status: 0 done"));
                // The paragraph is the one the whole help gives the verb, filled to the same width.
                const QString text = QString::fromUtf8(r.out);
                const qsizetype start = text.indexOf(u"\n\n"_s) + 2;
                const QString paragraph = text.mid(start, text.indexOf(u"\n\n"_s, start) - start).simplified();
                QCOMPARE(paragraph, VerbParagraph(QString::fromUtf8(all.out), verb));
                CheckFilled(text, verbs.values());
                if (QTest::currentTestFailed())
                    return;
            }
        }
        const Result named = Run({u"check"_s, u"--"_s, u"--help"_s});
        QCOMPARE(named.code, 2);
        QVERIFY2(named.err.startsWith("--help: "), named.err.constData());
    }

    // The manual page and the README list every verb and every option of its usage, and the help
    // they follow is filled to one width.
    void manualAndReadmeAgreeWithHelp()
    {
        const QString man = ReadText(kSource + u"/doc/kartelo-cli.1"_s).remove(u'\\');
        const QString readme = ReadText(kSource + u"/README.md"_s);
        QVERIFY(!man.isEmpty() && !readme.isEmpty());
        static const QRegularExpression option(u"--[a-z-]+"_s);
        for (const QStringList &form : HelpUsage()) {
            QVERIFY2(man.contains(u".B kartelo-cli %1"_s.arg(form[0])), qPrintable(form[0]));
            QVERIFY2(readme.contains(u"| `%1 "_s.arg(form[0])), qPrintable(form[0]));
            for (const QRegularExpressionMatch &match : option.globalMatch(form[1])) {
                QVERIFY2(man.contains(match.captured()), qPrintable(form[0] + u' ' + match.captured()));
                QVERIFY2(readme.contains(match.captured()), qPrintable(form[0] + u' ' + match.captured()));
            }
        }
        QVERIFY(man.contains(u"64"_s));
        // The help itself is filled to one width.
        QStringList verbs;
        for (const QStringList &form : HelpUsage())
            verbs.append(form[0]);
        const Result all = Run({u"--help"_s});
        QVERIFY(all.out.contains("\n  check     loads SET"));
        CheckFilled(QString::fromUtf8(all.out), verbs);
    }

    // "-" reads the set from standard input for every verb that reads one.
    void standardInput()
    {
        QFile file(set_);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        Result r = RunWithInput({u"check"_s, u"-"_s}, bytes);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, Run({u"check"_s, set_}).out);
        r = RunWithInput({u"diff"_s, u"-"_s, set_}, bytes);
        QCOMPARE(r.code, 0);
        r = RunWithInput({u"dump"_s, u"-"_s}, bytes);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, Run({u"dump"_s, set_}).out);
        // build from a JSON on standard input; pictures would be found from the working folder.
        const QByteArray json = Run({u"dump"_s, set_, u"--pictures"_s, Path(u"pictures"_s)}).out;
        const QString built = Path(u"from-stdin.kar"_s);
        r = RunWithInput({u"build"_s, u"-"_s, built}, json, dir_.path());
        QCOMPARE(r.code, 0);
        QFile rebuilt(built);
        QVERIFY(rebuilt.open(QIODevice::ReadOnly));
        QCOMPARE(rebuilt.readAll(), bytes);
        // Errors name standard input.
        r = RunWithInput({u"check"_s, u"-"_s}, "not a set at all");
        QCOMPARE(r.code, 1);
        QCOMPARE(r.ErrorLines().value(0), u"standard input: not a card set file (it does not begin as one)"_s);
    }

    // Every output that cannot be written ends the verb with the status the manual gives:
    // 2 when the file or folder cannot be created, 1 when writing it stops on the way.
    void outputs_data()
    {
        QTest::addColumn<QStringList>("args"); // %S is the set, %D the test's folder
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // the first line on standard error, "" for none
        const QString set = u"%S"_s;
        const auto row = [&](const char *name, const QStringList &args, int code, const QString &message) {
            QTest::newRow(name) << args << code << message;
        };
        // A regular file where a folder should be: no one can create a file under it (root
        // neither, unlike a read-only folder).
        const QString notFolder = u"%D/plain/x"_s;
        const QString missing = u"%D/missing/x"_s;
        row("dump into a missing folder", {u"dump"_s, set, u"--output"_s, missing}, 2,
            u"%D/missing/x: No such file or directory"_s);
        row("dump under a file", {u"dump"_s, set, u"--output"_s, notFolder}, 2, u"%D/plain/x: Not a directory"_s);
        row("dump to /dev/full", {u"dump"_s, set, u"--output"_s, u"/dev/full"_s}, 1,
            u"/dev/full: No space left on device"_s);
        row("dump to -", {u"dump"_s, set, u"--output"_s, u"-"_s}, 0, QString());
        row("dump to /dev/null", {u"dump"_s, set, u"--output"_s, u"/dev/null"_s}, 0, QString());
        row("dump csv to /dev/full", {u"dump"_s, set, u"--format"_s, u"csv"_s, u"--output"_s, u"/dev/full"_s}, 1,
            u"/dev/full: No space left on device"_s);
        row("dump pictures under a file", {u"dump"_s, set, u"--pictures"_s, notFolder}, 2,
            u"%D/plain/x: Not a directory"_s);
        row("diff to /dev/full", {u"diff"_s, set, u"%D/other.kar"_s, u"--output"_s, u"/dev/full"_s}, 1,
            u"/dev/full: No space left on device"_s);
        row("diff into a missing folder", {u"diff"_s, set, u"%D/other.kar"_s, u"--output"_s, missing}, 2,
            u"%D/missing/x: No such file or directory"_s);
        row("build into a missing folder", {u"build"_s, u"%D/empty.json"_s, missing}, 2,
            u"%D/missing/x: ファイルがオープンできませんでした。 (No such file or directory)"_s);
        row("build under a file", {u"build"_s, u"%D/empty.json"_s, notFolder}, 2,
            u"%D/plain/x: ファイルがオープンできませんでした。 (Not a directory)"_s);
        row("build onto a folder", {u"build"_s, u"%D/empty.json"_s, u"%D"_s}, 2,
            u"%D: ファイルがオープンできませんでした。 (not a regular file)"_s);
        row("merge under a file", {u"merge"_s, set, set, notFolder}, 2,
            u"%D/plain/x: ファイルがオープンできませんでした。 (Not a directory)"_s);
        row("render under a file", {u"render"_s, set, notFolder}, 2, u"%D/plain/x: Not a directory"_s);
        row("sheet under a file", {u"sheet"_s, set, notFolder}, 2, u"%D/plain/x: Not a directory"_s);
        row("thumbnail under a file", {u"thumbnail"_s, set, notFolder}, 2, u"%D/plain/x: Not a directory"_s);
        row("tabletop under a file", {u"tabletop"_s, set, notFolder}, 2, u"%D/plain/x: Not a directory"_s);
        row("gallery under a file", {u"gallery"_s, set, notFolder}, 2, u"%D/plain/x: Not a directory"_s);
        row("thumbnail onto a folder", {u"thumbnail"_s, set, u"%D"_s}, 2, u"%D: not a regular file"_s);
        row("print under a file", {u"print"_s, set, notFolder}, 2, u"%D/plain/x: Not a directory"_s);
        row("check of a missing set", {u"check"_s, u"%D/no.kar"_s}, 2,
            u"%D/no.kar: ファイルがオープンできませんでした。 (No such file or directory)"_s);
        row("check of a folder", {u"check"_s, u"%D"_s}, 2,
            u"%D: ファイルがオープンできませんでした。 (not a regular file)"_s);
        row("check of a text", {u"check"_s, u"%D/empty.json"_s}, 1,
            u"%D/empty.json: not a card set file (it does not begin as one)"_s);
        row("build of a missing input", {u"build"_s, u"%D/no.json"_s, u"%D/x.kar"_s}, 2,
            u"%D/no.json: ファイルがオープンできませんでした。 (No such file or directory)"_s);
    }
    void outputs()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir work;
        WriteFile(work.filePath(u"plain"_s), "x");
        WriteFile(work.filePath(u"empty.json"_s), "{}");
        TCardManager other;
        SaveSet(other, work.filePath(u"other.kar"_s));
        for (QString &arg : args)
            arg.replace(u"%S"_s, set_).replace(u"%D"_s, work.path());
        const Result r = Run(args);
        QCOMPARE(r.code, code);
        if (message.isEmpty())
            QCOMPARE(r.err, QByteArray());
        else
            QCOMPARE(r.ErrorLines().value(0), QString(message).replace(u"%D"_s, work.path()));
        QVERIFY(!QFileInfo::exists(work.filePath(u"missing"_s)));
    }

    // A pipe and a terminal take dump's and diff's output as it is, where any other verb
    // leaves a thing that is not a regular file alone.
    void pipeOutput()
    {
        const QString pipe = Path(u"pipe"_s);
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
        QProcess reader;
        reader.start(u"cat"_s, {pipe});
        QVERIFY(reader.waitForStarted());
        const Result r = Run({u"dump"_s, set_, u"--output"_s, pipe});
        QCOMPARE(r.code, 0);
        QVERIFY(reader.waitForFinished(60000));
        QCOMPARE(reader.readAllStandardOutput(), Run({u"dump"_s, set_}).out);
        QVERIFY(!QFileInfo(pipe).isFile());
    }

    // Qt's own notes never reach the terminal, for the verbs that draw as for the others.
    void noQtNoise()
    {
        for (const QStringList &args :
             {QStringList{u"thumbnail"_s, set_, Path(u"t.png"_s)}, QStringList{u"render"_s, set_, Path(u"render"_s)}}) {
            const Result r = Run(args, {u"XDG_RUNTIME_DIR"_s});
            QCOMPARE(r.code, 0);
            QCOMPARE(r.err, QByteArray());
        }
    }

    // merge: A's kinds, then B's, each as its file stores it; the back and mask are A's.
    void merge()
    {
        TCardManager a, b;
        FillRich(a);
        Fill(b, SetKind::EveryForm);
        const QString pathA = SaveSet(a, Path(u"merge-a.kar"_s));
        const QString pathB = SaveSet(b, Path(u"merge-b.kar"_s));
        const QString out = Path(u"merged.kar"_s);
        const Result r = Run({u"merge"_s, pathA, pathB, out});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
        // The same as the set made by hand from both: A, then B's kinds appended.
        TCardManager expected;
        expected.LoadFromFile(pathA);
        expected.LoadFromFile(pathB);
        expected.BackBitmap.Assign(&a.BackBitmap);
        expected.MaskBitmap.Assign(&a.MaskBitmap);
        const QString expectedPath = SaveSet(expected, Path(u"merge-expected.kar"_s));
        QFile got(out), want(expectedPath);
        QVERIFY(got.open(QIODevice::ReadOnly) && want.open(QIODevice::ReadOnly));
        QCOMPARE(got.readAll(), want.readAll());
        TCardManager merged;
        merged.LoadFromFile(out);
        QCOMPARE(merged.Count(), a.Count() + b.Count());
        // Errors are those of loading and saving.
        QCOMPARE(Run({u"merge"_s, pathA, Path(u"none.kar"_s), Path(u"m2.kar"_s)}).code, 2);
        QVERIFY(!QFileInfo::exists(Path(u"m2.kar"_s)));
    }
};

QTEST_MAIN(TestCliUsage)
#include "tst_cliusage.moc"
