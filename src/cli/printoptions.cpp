/*
 * Turns the texts of length options into millimetres. A Parse function matches the whole text
 * against a pattern and returns nothing for a bad form or a value out of range. The Option
 * functions give a default when their option is absent, and turn that nothing into a UsageError.
 */
#include "printoptions.h"

#include "filename.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

std::optional<QSizeF> ParseCardSize(const QString &text)
{
    static const QRegularExpression re(u"^([0-9]+(?:\\.[0-9]+)?)[x×X]([0-9]+(?:\\.[0-9]+)?)(mm|in)?$"_s);
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // One unit at the end holds for both sides: "2.5x3.5in" becomes 63.5 x 88.9 mm, while
    // "63mmx88mm" does not match.
    const double unit = match.captured(3) == u"in"_s ? kMillimetresPerInch : 1.0;
    const QSizeF size(match.captured(1).toDouble() * unit, match.captured(2).toDouble() * unit);
    if (size.width() < kSmallestCard || size.height() < kSmallestCard)
        return std::nullopt;
    return size;
}

std::optional<double> ParseBleed(const QString &text)
{
    static const QRegularExpression re(u"^([0-9]+(?:\\.[0-9]+)?)(mm|in)?$"_s);
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double bleed = match.captured(1).toDouble() * (match.captured(2) == u"in"_s ? kMillimetresPerInch : 1.0);
    // The pattern takes no minus sign, so only the upper limit needs a test: "0.125in" gives 3.175
    // and passes. The tolerance keeps rounding in the inch conversion from refusing a value at the
    // limit.
    if (bleed > kLargestBleed + 1e-9)
        return std::nullopt;
    return bleed;
}

std::optional<QPointF> ParseOffset(const QString &text)
{
    static const QRegularExpression re(u"^(-?[0-9]+(?:\\.[0-9]+)?)(?:mm)?,(-?[0-9]+(?:\\.[0-9]+)?)(?:mm)?$"_s);
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QPointF offset(match.captured(1).toDouble(), match.captured(2).toDouble());
    // Both limits are included: "10,-10" passes, "10.1,0" does not.
    if (std::abs(offset.x()) > kLargestOffset || std::abs(offset.y()) > kLargestOffset)
        return std::nullopt;
    return offset;
}

QSizeF CardSizeOption(const Arguments &arguments, const QSizeF &fallback)
{
    const QString name = u"--size"_s;
    if (!arguments.Has(name))
        return fallback;
    const std::optional<QSizeF> size = ParseCardSize(arguments.Value(name));
    // The user's text is put in last, since a "%1" within it would be filled by a later arg call.
    if (!size)
        throw UsageError{u"--size takes W x H in millimetres or inches, each from %1 mm (\"63x88\", \"2.5x3.5in\"), "
                         u"not %2"_s.arg(kSmallestCard)
                             .arg(ShownText(arguments.Value(name)))};
    return *size;
}

double BleedOption(const Arguments &arguments)
{
    const QString name = u"--bleed"_s;
    if (!arguments.Has(name))
        return 0;
    const std::optional<double> bleed = ParseBleed(arguments.Value(name));
    if (!bleed)
        throw UsageError{u"--bleed takes millimetres from 0 to %1 (or inches, \"0.125in\"), not %2"_s.arg(kLargestBleed)
                             .arg(ShownText(arguments.Value(name)))};
    return *bleed;
}

} // namespace kartelo::cli
