#include "options.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

Arguments ParseArguments(const QStringList &args, const QStringList &withValue, const QStringList &flags)
{
    Arguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith(u"--"_s)) {
            parsed.positional.append(arg);
        } else if (withValue.contains(arg) && i + 1 < args.size() && !parsed.values.contains(arg)) {
            parsed.values.insert(arg, args[++i]);
        } else if (flags.contains(arg) && !parsed.flags.contains(arg)) {
            parsed.flags.insert(arg);
        } else {
            parsed.valid = false;
        }
    }
    return parsed;
}

} // namespace kartelo::cli
