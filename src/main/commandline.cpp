/*
 * Turns the argument list into one TCommandLine in a single pass from left to right, sorting each
 * argument into the editor's own options, options left for Qt, unknown options and the file name.
 * Help, version and errors return at once with a fresh result, so a file or --recover read before
 * them is dropped. The usage and version texts are only built as strings here, for the caller to
 * print.
 */
#include "commandline.h"

#include "filename.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// Options QApplication takes out of the command line for itself, named without their
// leading dash. Qt accepts them with one dash or two.
const char *const kQtOptionsWithValue[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "name",          "style",
    "stylesheet",
};
const char *const kQtSwitches[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

// Whole names are compared, with case: "style" is found, "Style" and "styles" are not.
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
        // A lone "-" is too short to be an option and counts as a file name, as does "-old" once
        // "--" has been met.
        const bool option = !optionsEnded && argument.size() > 1 && argument.startsWith(u'-');
        if (option) {
            if (argument == u"--"_s) {
                optionsEnded = true;
                continue;
            }
            if (argument == u"--help"_s || argument == u"-h"_s)
                return Only(TCommandLine::ShowHelp);
            if (argument == u"--version"_s || argument == u"-v"_s)
                return Only(TCommandLine::ShowVersion);
            if (argument == u"--recover"_s) {
                line.Recover = true;
                continue;
            }
            // Qt's own: "-name value", "-name=value", "--name ..." or a switch.
            QString name = argument.mid(argument.startsWith(u"--"_s) ? 2 : 1);
            // "--style=fusion" leaves the name "style" with its value inline; "-style" leaves the
            // same name with the value still to come.
            const qsizetype equals = name.indexOf(u'=');
            const bool inlineValue = equals >= 0;
            if (inlineValue)
                name.truncate(equals);
            if (Contains(kQtOptionsWithValue, name)) {
                // Without "=", the next argument is the value and is stepped over whatever it
                // looks like, so "-style --help" shows no help. As the last argument, "-style"
                // runs past the end and is an error.
                if (!inlineValue && ++i >= arguments.size())
                    return Wrong(u"option %1 needs a value"_s.arg(argument));
                continue;
            }
            // A switch takes no value: "-sync" passes, "-sync=1" falls through to the unknown
            // option.
            if (!inlineValue && Contains(kQtSwitches, name))
                continue;
            return Wrong(u"unknown option %1"_s.arg(argument));
        }
        if (argument.isEmpty())
            return Wrong(u"the file name is empty"_s);
        if (haveFile)
            return Wrong(u"only one file can be opened"_s);
        haveFile = true;
        line.FileName = AbsoluteFileName(argument);
    }
    // Tested after the loop because the file and --recover may come in either order.
    if (line.Recover && haveFile)
        return Wrong(u"--recover opens no file"_s);
    return line;
}

QString EditorUsage()
{
    return u"usage: kartelo [FILE]\n"
           u"       kartelo --recover\n"
           u"       kartelo --help | --version\n"
           u"\n"
           u"Starts the card set editor. With FILE, opens that card set file as File > Open does.\n"
           u"With --recover, starts with the list of the sets kept with unsaved changes.\n"
           u"Qt's own options (-style NAME, -platform NAME, ...) are accepted as well."_s;
}

QString EditorVersion() { return u"kartelo "_s + QString::fromUtf8(KARTELO_VERSION); }

} // namespace kartelo
