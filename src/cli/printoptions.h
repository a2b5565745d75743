#pragma once

// The values of the options print and render share: a card's size, its bleed and a shift, in
// millimetres or inches.

#include "options.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kartelo::cli {

inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kSmallestCard = 10.0; // the smallest card side taken, millimetres
inline constexpr double kLargestBleed = 5.0;  // the widest bleed taken, millimetres
inline constexpr double kLargestOffset = 10.0;

// "WxH" in millimetres ("63x88", "63.5x88.9mm", "59×86") or inches ("2.5x3.5in"), each side
// kSmallestCard mm or more.
std::optional<QSizeF> ParseCardSize(const QString &text);
// Millimetres ("3", "0.5mm") or inches ("0.125in") from 0 to kLargestBleed mm.
std::optional<double> ParseBleed(const QString &text);
// "X,Y" in millimetres, each from -kLargestOffset to kLargestOffset ("0.5,-1.2").
std::optional<QPointF> ParseOffset(const QString &text);

// The card size --size gives, or `fallback`; throws UsageError for one it does not take.
QSizeF CardSizeOption(const Arguments &arguments, const QSizeF &fallback);
// The bleed --bleed gives, or 0; throws UsageError for one it does not take.
double BleedOption(const Arguments &arguments);

} // namespace kartelo::cli
