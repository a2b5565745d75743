// How the programs meet the desktop: what each command line of the editor asks for, what the
// two programs print and return without a display, a file given at start opening as Open
// opens it, and the window's icon.
#include "appicon.h"
#include "commandline.h"
#include "filename.h"
#include "fileopen.h"
#include "mainformfixture.h"
#include "testutil.h"
#include "widgettest.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(kartelo::TCommandLine::TAction)

namespace kartelo {

using namespace testutil;

class TestDesktop : public MainFormFixture
{
    Q_OBJECT

private:
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        MainFormFixture::initTestCase();
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(dir.isValid());
    }
    // The tests that need the window start it themselves, some only after setting things up.
    void init() {}

    void parse_data();
    void parse();
    void programs_data();
    void programs();
    void fileAtStart();
    void missingFileAtStart();
    void fileAtStartByItsBytes_data();
    void fileAtStartByItsBytes();
    void windowIcon();
    void iconAtScale_data();
    void iconAtScale();
};

void TestDesktop::parse_data()
{
    using A = TCommandLine;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TCommandLine::TAction>("action");
    QTest::addColumn<QString>("file");  // relative to the working folder; empty for none
    QTest::addColumn<QString>("error"); // for a wrong command line

    const auto row = [](const char *name, std::initializer_list<const char16_t *> arguments, A::TAction action,
                        const char16_t *file = u"", const char16_t *error = u"") {
        QStringList list;
        for (const char16_t *argument : arguments)
            list.append(QString::fromUtf16(argument));
        QTest::newRow(name) << list << action << QString::fromUtf16(file) << QString::fromUtf16(error);
    };
    row("nothing", {}, A::Run);
    row("file", {u"set.kar"}, A::Run, u"set.kar");
    row("absolute file", {u"/tmp/カード.kar"}, A::Run, u"/tmp/カード.kar");
    row("file in a folder", {u"sets/../set.kar"}, A::Run, u"sets/../set.kar");
    row("lone dash is a file", {u"-"}, A::Run, u"-");
    row("dashed file after --", {u"--", u"-x.kar"}, A::Run, u"-x.kar");
    row("help", {u"--help"}, A::ShowHelp);
    row("short help", {u"-h"}, A::ShowHelp);
    row("version", {u"--version"}, A::ShowVersion);
    row("short version", {u"-v"}, A::ShowVersion);
    row("help after a file", {u"set.kar", u"--help"}, A::ShowHelp);
    row("unknown option", {u"--bogus"}, A::WrongUsage, u"", u"unknown option --bogus");
    row("unknown short option", {u"-x", u"set.kar"}, A::WrongUsage, u"", u"unknown option -x");
    row("first wrong option wins", {u"--bogus", u"--help"}, A::WrongUsage, u"", u"unknown option --bogus");
    row("two files", {u"a.kar", u"b.kar"}, A::WrongUsage, u"", u"only one file can be opened");
    row("empty name", {u""}, A::WrongUsage, u"", u"the file name is empty");
    row("recover", {u"--recover"}, A::Run);
    row("recover with a file", {u"--recover", u"set.kar"}, A::WrongUsage, u"", u"--recover opens no file");
    row("qt option with value", {u"-style", u"fusion", u"set.kar"}, A::Run, u"set.kar");
    row("qt option with =", {u"-style=fusion", u"set.kar"}, A::Run, u"set.kar");
    row("qt option, two dashes", {u"--platform", u"offscreen"}, A::Run);
    row("qt switch", {u"-reverse", u"set.kar"}, A::Run, u"set.kar");
    row("qt option without its value", {u"set.kar", u"-style"}, A::WrongUsage, u"", u"option -style needs a value");
    row("qt switch given a value", {u"-reverse=1"}, A::WrongUsage, u"", u"unknown option -reverse=1");
}

void TestDesktop::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(TCommandLine::TAction, action);
    QFETCH(QString, file);
    QFETCH(QString, error);
    const TCommandLine line = ParseCommandLine(arguments);
    QCOMPARE(line.Action, action);
    QCOMPARE(line.FileName, file.isEmpty() ? QString() : QFileInfo(QDir::current(), file).absoluteFilePath());
    QCOMPARE(line.Error, error);
    QCOMPARE(line.Recover, arguments.contains(u"--recover"_s) && action == TCommandLine::Run);
}

// Help, version and a wrong command line need no display: run with none.
void TestDesktop::programs_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the start of standard output
    QTest::addColumn<QString>("err"); // the start of standard error

    const QString editor = QString::fromUtf8(KARTELO_EDITOR), cli = QString::fromUtf8(KARTELO_CLI);
    const QString usage = EditorUsage();
    QTest::newRow("version") << editor << QStringList{u"--version"_s} << 0 << u"kartelo " KARTELO_VERSION "\n"_s
                             << QString();
    QTest::newRow("help") << editor << QStringList{u"--help"_s} << 0 << usage + u'\n' << QString();
    QTest::newRow("unknown option") << editor << QStringList{u"--bogus"_s} << kExitUsage << QString()
                                    << u"kartelo: unknown option --bogus\n"_s + usage + u'\n';
    QTest::newRow("two files") << editor << QStringList{u"a.kar"_s, u"b.kar"_s} << kExitUsage << QString()
                               << u"kartelo: only one file can be opened\n"_s + usage + u'\n';
    QTest::newRow("cli version") << cli << QStringList{u"--version"_s} << 0 << u"kartelo-cli " KARTELO_VERSION "\n"_s
                                 << QString();
}

void TestDesktop::programs()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char16_t *name : {u"DISPLAY", u"WAYLAND_DISPLAY", u"QT_QPA_PLATFORM"})
        environment.remove(QString::fromUtf16(name));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()), out);
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()), err);
}

// A file given at start: the window shows the set as Open would, under the file's name, and
// Open's dialog offers that file next.
void TestDesktop::fileAtStart()
{
    const QString path = dir.filePath(u"set.kar"_s);
    TCardManager set;
    auto *holder = new TCardHolder(&set);
    holder->SetName(A(u"雑談"));
    new TCard(holder);
    QVERIFY(set.SaveToFile(path));

    ShowNewForm();
    form->OpenAtStart(path);
    Idle();
    QCOMPARE(Captions(HolderListView()), QStringList{u"雑談"_s});
    QCOMPARE(CardListView()->Count(), 1);
    QCOMPARE(FileName(), path);
    QCOMPARE(Control<TFileOpen>(u"FileOpen"_s)->FileName(), path);
    VerifyLists();
}

// A name with no file behind it: Open's own box, then an empty set under that name.
void TestDesktop::missingFileAtStart()
{
    const QString path = dir.filePath(u"new.kar"_s);
    ShowNewForm();
    QString caption, text;
    WhenOwnerlessBox([&](QMessageBox *box) {
        caption = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    form->OpenAtStart(path);
    QTRY_VERIFY(!text.isEmpty());
    Idle();
    QCOMPARE(caption, u"ファイルの読み込み"_s);
    QCOMPARE(text, u"ファイルがオープンできませんでした。"_s);
    QCOMPARE(FileName(), path);
    QCOMPARE(Set().Count(), 0);
    VerifyLists();
}

// A name that is not UTF-8 opens the file of those very bytes, not the one Qt's UTF-8 would
// make of it (a decoy here), and Save writes it back there without making another file.
void TestDesktop::fileAtStartByItsBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Shift-JIS") << QByteArray("\x83\x4a\x81\x5b\x83\x68.kar");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.kar");
    QTest::newRow("invalid byte") << QByteArray("bad\xff.kar");
}

void TestDesktop::fileAtStartByItsBytes()
{
    QFETCH(QByteArray, name);
    ByteNamedDir folder;
    QVERIFY(folder.isValid());
    const QByteArray bytes = QFile::encodeName(folder.path()) + '/' + name;
    TCardManager set;
    auto *holder = new TCardHolder(&set);
    holder->SetName(A(u"雑談"));
    new TCard(holder);
    QVERIFY(set.SaveToFile(FileNameFromBytes(bytes)));
    const QString decoy = QFile::decodeName(bytes);
    TCardManager other;
    new TCardHolder(&other);
    new TCardHolder(&other);
    QVERIFY(other.SaveToFile(decoy));
    const QByteArray decoyBytes = ReadFile(decoy);

    // As main() takes the command line.
    const TCommandLine line = ParseCommandLine({FileNameFromBytes(name)});
    QCOMPARE(FileNameToBytes(line.FileName), QFile::encodeName(QDir::currentPath()) + '/' + name);
    ShowNewForm();
    form->OpenAtStart(FileNameFromBytes(bytes));
    Idle();
    QCOMPARE(Captions(HolderListView()), QStringList{u"雑談"_s});
    QCOMPARE(FileNameToBytes(FileName()), bytes);
    // Save writes the file of those bytes again (gone meanwhile, so that its coming back shows).
    QCOMPARE(::unlink(bytes.constData()), 0);
    Shortcut(Qt::CTRL | Qt::Key_S);
    Idle();
    TCardManager saved;
    QVERIFY(saved.LoadFromFile(FileNameFromBytes(bytes)));
    QCOMPARE(saved.Count(), 1);
    QCOMPARE(ReadFile(decoy), decoyBytes);
    QCOMPARE(folder.Entries().size(), 2);
}

// The window shows the program's icon, drawn from its scalable picture at any size: a card
// standing on a see-through background.
void TestDesktop::windowIcon()
{
    ShowNewForm();
    for (int size : {16, 48, 256}) {
        const QImage image = form->windowIcon().pixmap(size, size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(qAlpha(image.pixel(0, size - 1)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
    QCOMPARE(ApplicationIcon().pixmap(64).toImage(), form->windowIcon().pixmap(64).toImage());
}

void TestDesktop::iconAtScale_data()
{
    QTest::addColumn<int>("side");    // the icon's side as a window asks for it
    QTest::addColumn<qreal>("scale"); // the screen's scale
    for (const qreal scale : {1.0, 1.25, 1.5, 2.0})
        for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d at %g", side, scale) << side << scale;
}

// At every scale the icon is drawn for the screen's pixels: its own PNG where one is drawn
// for that size, else the scalable picture drawn at that size, never another size scaled.
// The window system is offered every PNG size.
void TestDesktop::iconAtScale()
{
    QFETCH(int, side);
    QFETCH(qreal, scale);
    const QIcon icon = ApplicationIcon();
    const QList<QSize> drawn = icon.availableSizes();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        QVERIFY2(drawn.contains(QSize(size, size)), qPrintable(QString::number(size)));
    const int pixels = qRound(side * scale);
    const QPixmap pixmap = icon.pixmap(QSize(side, side), scale);
    QVERIFY(qAbs(pixmap.deviceIndependentSize().width() - side) < 1); // rounded to whole pixels
    QCOMPARE(pixmap.size(), QSize(pixels, pixels));
    const QString png = u":/icons/%1x%1/kartelo.png"_s.arg(pixels);
    const QImage expected = QFile::exists(png) ? QImage(png).convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                               : QIcon(u":/icons/kartelo.svg"_s).pixmap(pixels, pixels).toImage();
    QImage got = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    got.setDevicePixelRatio(1);
    QCOMPARE(got, expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // The windows draw it in their title bars and task bars through a painter at that scale.
    QImage painted(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(scale);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    icon.paint(&painter, QRect(0, 0, side, side));
    painter.end();
    painted.setDevicePixelRatio(1);
    QCOMPARE(painted, expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestDesktop)
#include "tst_desktop.moc"
