#pragma once

// How many copies of each card a deck holds. The card set file has no place for a count, so
// the count comes with the command: --copies N for every card, or --copies SHEET, a sheet
// (.csv, or .xlsx) with Kind, Name and Copies columns, and a Card column of the card's number
// in its kind (counted from 1, as render names its files) for a kind holding two cards of the
// same name. Cards the sheet does not name are taken once; 0 copies leaves a card out.

#include "options.h"

#include <QList>

#include <stdexcept>

namespace kartelo {
class TCardManager;
} // namespace kartelo

namespace kartelo::cli {

// A copies sheet that cannot be read or names no card: the message names the sheet and the
// row; status is the exit status (kExitCannotOpen when the file cannot be opened).
class CopiesError : public std::runtime_error
{
public:
    CopiesError(const QString &message, int status);
    int Status() const { return status_; }

private:
    int status_;
};

class TCopies
{
public:
    // From --copies N or --copies SHEET of the arguments (1 for every card when absent);
    // throws UsageError for a bad N, std::runtime_error (message naming the row) for a bad sheet.
    static TCopies FromArguments(const Arguments &arguments, const TCardManager &set);
    // Throws UsageError when the --copies value is neither a count nor a sheet's name, before
    // any file is read.
    static void Check(const Arguments &arguments);

    int Of(qsizetype holder, qsizetype card) const;
    qsizetype Total() const; // cards in the deck, copies counted
    // The copies of every card of a kind added up.
    qsizetype TotalOf(qsizetype holder) const;

private:
    QList<QList<int>> counts_; // by kind and card
};

extern const Option kCopiesOption; // {"--copies", "N|SHEET"}

// The most copies of one card a count or a sheet may give.
constexpr int kMostCopies = 1000;

} // namespace kartelo::cli
