/*
 * Refuses every copy by throwing, testing source first so that null is not dereferenced.
 */
#include "persistent.h"

#include "errors.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

void TPersistent::Assign(const TPersistent *source)
{
    throw EConvertError(source ? source->ClassName() : u"nil"_s, ClassName());
}

} // namespace kartelo
