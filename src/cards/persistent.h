#pragma once

#include <QString>

namespace kartelo {

// Base of objects that can be copied from one another with Assign.
class TPersistent
{
public:
    virtual ~TPersistent() = default;
    virtual QString ClassName() const = 0;

    // Copies source into this object. The base refuses every source with the
    // assignment error, naming the source's class (or "nil") and this object's class.
    virtual void Assign(const TPersistent *source);
};

} // namespace kartelo
