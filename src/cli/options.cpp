/*
 * Turns the words after a verb into positional inputs, flags and option values, guided by the
 * verb's own table of options and inputs. Parsing settles only the form: which options exist,
 * whether they take a value, and how many inputs there are. Whether a value is sensible is decided
 * later, when a verb asks an option for its choice or number. Every refusal is thrown as a
 * UsageError.
 */
#include "options.h"

#include "filename.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

bool IsOptional(const QString &input) { return input.startsWith(u'['); }

// Strips the brackets for messages: "[SIZE]" has 6 characters, so 4 are taken from position 1,
// giving "SIZE".
QString Bare(const QString &input) { return IsOptional(input) ? input.mid(1, input.size() - 2) : input; }

const Option *Find(const Command &command, QStringView name)
{
    for (const Option &option : command.Options)
        if (option.Name == name)
            return &option;
    return nullptr;
}

// An argument that reads as an option: "--name", or "-x" (a single "-" is standard input).
bool LooksLikeOption(const QString &arg) { return arg.size() > 1 && arg.startsWith(u'-'); }

} // namespace

// Counts up to the first bracketed input, so optional inputs must come last in the table. SET,
// OUT.png, [SIZE] gives 2.
qsizetype Command::RequiredInputs() const
{
    qsizetype count = 0;
    while (count < Inputs.size() && !IsOptional(Inputs[count]))
        ++count;
    return count;
}

// Looks at the raw words before any parsing, so help is given even when the rest of the line is
// wrong. A --help standing where an option's value belongs counts too; after "--" it is an
// ordinary input.
bool WantsHelp(const QStringList &args)
{
    for (const QString &arg : args) {
        if (arg == u"--"_s)
            return false;
        if (arg == u"--help"_s || arg == u"-h"_s)
            return true;
    }
    return false;
}

Arguments ParseArguments(const Command &command, const QStringList &args)
{
    Arguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (optionsEnded || !LooksLikeOption(arg)) {
            parsed.Positional.append(arg);
            continue;
        }
        if (arg == u"--"_s) {
            optionsEnded = true;
            continue;
        }
        // Only the first equals sign splits, so --output=a=b gives the value "a=b". Short options
        // are looked up whole.
        const qsizetype equals = arg.startsWith(u"--"_s) ? arg.indexOf(u'=') : -1;
        const QString name = equals < 0 ? arg : arg.left(equals);
        const Option *option = Find(command, name);
        if (!option)
            throw UsageError{u"unknown option %1"_s.arg(ShownText(name))};
        // A repeated option is refused so that neither value silently wins.
        if (parsed.Has(name))
            throw UsageError{u"%1 is given twice"_s.arg(name)};
        if (option->Value.isEmpty()) {
            if (equals >= 0)
                throw UsageError{u"%1 takes no value"_s.arg(name)};
            parsed.Flags.insert(name);
            continue;
        }
        // The next word is taken as it is, even with a leading dash, which lets --back-offset -1,2
        // and --output - work. Advancing i keeps it from being read again as an input.
        QString value;
        if (equals >= 0)
            value = arg.mid(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw UsageError{u"%1 needs a value (%2)"_s.arg(name, option->Value)};
        if (value.isEmpty())
            throw UsageError{u"%1 is given an empty %2"_s.arg(name, option->Value)};
        parsed.Values.insert(name, value);
    }
    // The number of inputs found is also the index of the first missing one: merge A B has 2 of 3,
    // so Inputs[2], OUT, is named.
    const qsizetype required = command.RequiredInputs();
    if (parsed.Positional.size() < required)
        throw UsageError{u"%1 is missing"_s.arg(Bare(command.Inputs[parsed.Positional.size()]))};
    if (parsed.Positional.size() > command.Inputs.size())
        throw UsageError{u"one argument too many: %1"_s.arg(ShownFileName(parsed.Positional[command.Inputs.size()]))};
    // Must follow the check for too many inputs, which keeps i within Inputs.
    for (qsizetype i = 0; i < parsed.Positional.size(); ++i)
        if (parsed.Positional[i].isEmpty())
            throw UsageError{u"%1 is empty: an empty text names no file"_s.arg(Bare(command.Inputs[i]))};
    return parsed;
}

int WholeNumber(const QString &option, const QString &text, int least, int most)
{
    // Digits only: no sign, no spaces, no full-width digits.
    bool ok = !text.isEmpty();
    // toInt() alone would accept a sign and surrounding spaces. It still reports overflow through
    // ok, so 99999999999 is refused, while 007 is read as 7.
    for (const QChar c : text)
        ok = ok && c >= u'0' && c <= u'9';
    const int number = ok ? text.toInt(&ok) : 0;
    if (!ok || number < least || number > most)
        throw UsageError{
            // The user's text is filled in last, so a %1 inside it is not replaced by a later
            // arg().
            u"%1 takes a whole number from %2 to %3, not %4"_s.arg(option).arg(least).arg(most).arg(ShownText(text))};
    return number;
}

// The fallback is checked against the choices as well, so it must be one of them. The text is
// returned as typed: where case is ignored, the caller may get "UTF-8" for "utf-8" and must
// compare accordingly.
QString Option::Choice(const Arguments &arguments, const QString &fallback) const
{
    const QString given = arguments.Value(Name, fallback);
    if (Choices.contains(given, AnyCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
        return given;
    // Lists text, json, csv as "text, json or csv". Fewer than two choices are joined plainly, as
    // there is nothing to put before the "or".
    const QString listed = Choices.size() < 2
        ? Choices.join(QString())
        : Choices.first(Choices.size() - 1).join(u", "_s) + u" or "_s + Choices.last();
    throw UsageError{u"%1 takes %2, not %3"_s.arg(Name, listed, ShownText(given))};
}

// The fallback is not held to the range, so a caller may use a value outside it to mean not given.
int Option::Number(const Arguments &arguments, int least, int most, int fallback) const
{
    return arguments.Has(Name) ? WholeNumber(Name, arguments.Value(Name), least, most) : fallback;
}

// An index past the inputs given passes quietly, which suits an optional input that was left out.
void RefuseStandardStream(const Arguments &arguments, qsizetype index, const QString &name)
{
    if (index < arguments.Positional.size() && arguments.Positional[index] == u"-"_s)
        throw UsageError{u"%1 cannot be standard output (-); name a file"_s.arg(name)};
}

// Two options share the name --format with different choices; a verb may list only one of them,
// since the lookup by name stops at the first match.
const Option kSetFormatOption{u"--format"_s, u"FORMAT"_s, {u"json"_s, u"csv"_s, u"xlsx"_s}};
const Option kStatsFormatOption{u"--format"_s, u"FORMAT"_s, {u"text"_s, u"json"_s, u"csv"_s}};
const Option kEncodingOption{u"--encoding"_s, u"ENCODING"_s, {u"utf-8"_s, u"cp932"_s}, true};
const Option kPicturesOption{u"--pictures"_s, u"DIR"_s};
const Option kOutputOption{u"--output"_s, u"FILE"_s};
const Option kBackOption{u"--back"_s, u"PICTURE"_s};
const Option kMaskOption{u"--mask"_s, u"PICTURE"_s};
const Option kColumnsOption{u"--columns"_s, u"N"_s};
const Option kRowsOption{u"--rows"_s, u"M"_s};
// An empty value name makes this a flag: the parser records it without taking the next word, and
// refuses --by-kind=x.
const Option kByKindOption{u"--by-kind"_s, QString()};
const Option kSizeOption{u"--size"_s, u"WxH"_s};
const Option kPaperOption{u"--paper"_s, u"PAPER"_s};
const Option kBleedOption{u"--bleed"_s, u"MM"_s};
const Option kBacksOption{u"--backs"_s, QString()};
const Option kDuplexOption{u"--duplex"_s, u"EDGE"_s};
const Option kBackOffsetOption{u"--back-offset"_s, u"X,Y"_s};
// The file is this option's value and not a positional input, so print can have both of its inputs
// optional.
const Option kCalibrationOption{u"--calibration"_s, u"OUT.pdf"_s};
const Option kDpiOption{u"--dpi"_s, u"N"_s};

} // namespace kartelo::cli
