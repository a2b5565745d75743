#pragma once

// The one parser of kartelo-cli's command lines, and the table each verb declares itself in.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kartelo::cli {

// A command line that does not fit the verb: what is wrong, in a few words. Thrown by the
// parser and by a verb's check of its option values, before any work is done.
struct UsageError
{
    QString Message;
};

struct Arguments;

// An option of a verb: "--name VALUE", or a flag "--name" when value is empty. Each is
// declared once (below, or beside the verb that alone reads it) and named by that object in
// the verbs' table and in the verb.
struct Option
{
    QString Name;
    QString Value;
    // The only values taken, when the option has a fixed list of them; compared in either case
    // with anyCase.
    QStringList Choices = {};
    bool AnyCase = false;

    // The option's value, or fallback when it is not given; throws UsageError ("--name takes
    // a, b or c, not d") for a value that is not one of the choices.
    QString Choice(const Arguments &arguments, const QString &fallback) const;
    // The option's value as a whole number from least to most (WholeNumber), or fallback when
    // it is not given.
    int Number(const Arguments &arguments, int least, int most, int fallback) const;
};

// A verb's arguments split into the positional ones and its options.
struct Arguments
{
    QStringList Positional;
    QHash<QString, QString> Values; // "--name value" options, by name
    QSet<QString> Flags;            // "--name" options without a value

    QString Value(const QString &name, const QString &fallback = QString()) const
    {
        return Values.value(name, fallback);
    }
    bool Has(const QString &name) const { return Values.contains(name) || Flags.contains(name); }
    QString Value(const Option &option, const QString &fallback = QString()) const
    {
        return Value(option.Name, fallback);
    }
    bool Has(const Option &option) const { return Has(option.Name); }
};

// A verb as the command line knows it.
struct Command
{
    QString Name = {};
    // The positional arguments by the names the usage gives them; those after the first
    // optional one ("[SIZE]") may be left out.
    QStringList Inputs = {};
    QList<Option> Options = {};
    // The verb's forms, each after "kartelo-cli ".
    QStringList Usage = {};
    // What the verb does: one paragraph, without line breaks, which the help fills to its width.
    QString Help = {};
    // Needs the Gui application (fonts, painting); the others start with Core only.
    bool Draws = false;
    // Checks the option values (and what the positional arguments may be) before any file
    // is touched and before Qt starts: throws UsageError. May be null.
    void (*Check)(const Arguments &arguments) = nullptr;
    int (*Run)(const Arguments &arguments) = nullptr;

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

// The options more than one verb takes, or whose value one verb checks and another reads.
extern const Option kSetFormatOption;   // --format json|csv|xlsx (dump, build)
extern const Option kStatsFormatOption; // --format text|json|csv
extern const Option kEncodingOption;    // --encoding utf-8|cp932
extern const Option kPicturesOption;    // --pictures DIR
extern const Option kOutputOption;      // --output FILE (dump, diff)
extern const Option kBackOption;        // --back PICTURE
extern const Option kMaskOption;        // --mask PICTURE
extern const Option kColumnsOption;     // --columns N
extern const Option kRowsOption;        // --rows M
extern const Option kByKindOption;      // --by-kind (sheet, stats)
extern const Option kSizeOption;        // --size WxH
extern const Option kPaperOption;       // --paper PAPER
extern const Option kBleedOption;       // --bleed MM
extern const Option kBacksOption;       // --backs
extern const Option kDuplexOption;      // --duplex EDGE
extern const Option kBackOffsetOption;  // --back-offset X,Y
extern const Option kCalibrationOption; // --calibration OUT.pdf
extern const Option kDpiOption;         // --dpi N

} // namespace kartelo::cli
