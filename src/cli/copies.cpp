#include "copies.h"

#include "cardmanager.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

const Option kCopiesOption{u"--copies"_s, u"N|SHEET"_s};

namespace {
constexpr int kMostCopies = 1000;
} // namespace

TCopies TCopies::FromArguments(const Arguments &arguments, const TCardManager &set)
{
    TCopies copies;
    if (arguments.values.contains(kCopiesOption.name))
        copies.each_ = WholeNumber(kCopiesOption.name, arguments.Value(kCopiesOption.name), 1, kMostCopies);
    for (qsizetype k = 0; k < set.Count(); ++k)
        copies.cards_ += set.Items(k)->Count();
    return copies;
}

int TCopies::Of(qsizetype, qsizetype) const { return each_; }

qsizetype TCopies::Total() const { return cards_ * each_; }

} // namespace kartelo::cli
