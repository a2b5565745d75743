#include "persistent.h"

#include "errors.h"

namespace kartelo {

void TPersistent::Assign(const TPersistent *source)
{
    throw EConvertError(source ? source->ClassName() : QStringLiteral(u"nil"), ClassName());
}

} // namespace kartelo
