#include "commandline.h"

#include "fileopen.h"
#include "mainform.h"

#include <QFileInfo>
#include <QTimer>

namespace kartelo {

namespace {

// Options QApplication takes out of the command line for itself, named without their
// leading dash. Qt accepts them with one dash or two.
const char *const kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "name", "style", "stylesheet",
};
const char *const kQtSwitches[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

template <size_t N>
bool Contains(const char *const (&names)[N], const QString &name)
{
    for (const char *known : names)
        if (name == QLatin1String(known))
            return true;
    return false;
}

TCommandLine Only(TCommandLine::TAction action, const QString &error = QString())
{
    TCommandLine line;
    line.Action = action;
    line.Error = error;
    return line;
}

TCommandLine Wrong(const QString &error) { return Only(TCommandLine::WrongUsage, error); }

} // namespace

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    TCommandLine line;
    bool optionsEnded = false;
    bool haveFile = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool option = !optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
        if (option) {
            if (argument == QLatin1String("--")) {
                optionsEnded = true;
                continue;
            }
            if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
                return Only(TCommandLine::ShowHelp);
            if (argument == QLatin1String("--version") || argument == QLatin1String("-v"))
                return Only(TCommandLine::ShowVersion);
            // Qt's own: "-name value", "-name=value", "--name ..." or a switch.
            QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
            const qsizetype equals = name.indexOf(QLatin1Char('='));
            const bool inlineValue = equals >= 0;
            if (inlineValue)
                name.truncate(equals);
            if (Contains(kQtOptionsWithValue, name)) {
                if (!inlineValue && ++i >= arguments.size())
                    return Wrong(QStringLiteral(u"option %1 needs a value").arg(argument));
                continue;
            }
            if (!inlineValue && Contains(kQtSwitches, name))
                continue;
            return Wrong(QStringLiteral(u"unknown option %1").arg(argument));
        }
        if (argument.isEmpty())
            return Wrong(QStringLiteral(u"the file name is empty"));
        if (haveFile)
            return Wrong(QStringLiteral(u"only one file can be opened"));
        haveFile = true;
        line.FileName = QFileInfo(argument).absoluteFilePath();
    }
    return line;
}

QString EditorUsage()
{
    return QStringLiteral(u"usage: kartelo [FILE]\n"
                          u"       kartelo --help | --version\n"
                          u"\n"
                          u"Starts the card set editor. With FILE, opens that card set file as File > Open does.\n"
                          u"Qt's own options (-style NAME, -platform NAME, ...) are accepted as well.");
}

QString EditorVersion() { return QStringLiteral(u"kartelo " KARTELO_VERSION); }

void OpenAtStart(TMainForm &form, const QString &path)
{
    QTimer::singleShot(0, &form, [&form, path] { form.FileOpen->Accept(path); });
}

} // namespace kartelo
