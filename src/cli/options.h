#pragma once

#include <QHash>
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
    bool valid = true;              // false for an unknown option, a missing value or one given twice

    QString Value(const QString &name, const QString &fallback = QString()) const
    {
        return values.value(name, fallback);
    }
};

// Splits the arguments: each name of withValue takes the argument after it, each of flags
// stands alone, and anything else beginning with "--" makes the arguments invalid.
Arguments ParseArguments(const QStringList &args, const QStringList &withValue, const QStringList &flags = {});

} // namespace kartelo::cli
