#pragma once

#include "errors.h"

#include <memory>
#include <vector>

namespace kartelo {

// An ordered list that owns its items. Items are added only by their own constructors,
// which register themselves; Clear frees them from the last to the first.
template <typename T>
class TObjectList
{
public:
    TObjectList() = default;
    TObjectList(const TObjectList &) = delete;
    TObjectList &operator=(const TObjectList &) = delete;
    virtual ~TObjectList() { TObjectList::Clear(); }

    qsizetype Count() const { return qsizetype(items_.size()); }

    T *Items(qsizetype index) const
    {
        if (index < 0 || index >= Count())
            throw EListError(index);
        return items_[size_t(index)].get();
    }

    // Takes ownership of the item and appends it; returns its index.
    qsizetype Add(T *item)
    {
        items_.emplace_back(item);
        return Count() - 1;
    }

    virtual void Clear()
    {
        while (!items_.empty()) {
            std::unique_ptr<T> last = std::move(items_.back());
            items_.pop_back();
            last.reset();
        }
    }

private:
    std::vector<std::unique_ptr<T>> items_;
};

} // namespace kartelo
