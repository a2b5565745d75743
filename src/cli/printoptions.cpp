#include "printoptions.h"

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
    if (std::abs(offset.x()) > kLargestOffset || std::abs(offset.y()) > kLargestOffset)
        return std::nullopt;
    return offset;
}

} // namespace kartelo::cli
