#pragma once

// The one parser of kartelo-cli's command lines, and the table each verb declares itself in.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kartelo::cli {

// A verb's arguments split into the positional ones and its options.
struct Arguments
{
    QStringList positional;
    QHash<QString, QString> values; // "--name value" options, by name
    QSet<QString> flags;            // "--name" options without a value

    QString Value(const QString &name, const QString &fallback = QString()) const
    {
        return values.value(name, fallback);
    }
    bool Has(const QString &name) const { return values.contains(name) || flags.contains(name); }
};

// A command line that does not fit the verb: what is wrong, in a few words. Thrown by the
// parser and by a verb's check of its option values, before any work is done.
struct UsageError
{
    QString message;
};

// An option of a verb: "--name VALUE", or a flag "--name" when value is empty.
struct Option
{
    QString name;
    QString value;
};

// A verb as the command line knows it.
struct Command
{
    QString name;
    // The positional arguments by the names the usage gives them; those after the first
    // optional one ("[SIZE]") may be left out.
    QStringList inputs;
    QList<Option> options;
    // The verb's forms, each after "kartelo-cli ".
    QStringList usage;
    // What the verb does: one paragraph, without line breaks, which the help fills to its width.
    QString help;
    // Needs the Gui application (fonts, painting); the others start with Core only.
    bool draws = false;
    // Checks the option values (and what the positional arguments may be) before any file
    // is touched and before Qt starts: throws UsageError. May be null.
    void (*check)(const Arguments &arguments) = nullptr;
    int (*run)(const Arguments &arguments) = nullptr;

    qsizetype RequiredInputs() const;
};

// Splits the arguments by the verb's declaration: each option with a value takes the argument
// after it (or the text after "--name="), a flag stands alone, "--" ends the options, and "-"
// alone is a positional argument (standard input or output). Throws UsageError for an unknown
// option, a missing value, an option given twice, too few or too many positional arguments and
// an empty name. "--help" and "-h" are found before any of that by WantsHelp.
Arguments ParseArguments(const Command &command, const QStringList &args);

// Whether the arguments ask for the verb's help (before any "--").
bool WantsHelp(const QStringList &args);

// A whole number from `least` to `most` for the option; throws UsageError saying so.
int WholeNumber(const QString &option, const QString &text, int least, int most);

// Refuses "-" for a positional argument that names a file to be written and cannot go to
// standard output.
void RefuseStandardStream(const Arguments &arguments, qsizetype index, const QString &name);

} // namespace kartelo::cli
