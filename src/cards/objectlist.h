#pragma once

#include "errors.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace kartelo {

// An ordered list that owns its items. Items are added only by their own constructors,
// which register themselves; Clear frees them from the last to the first. An index outside
// 0 to Count - 1 raises the list error naming it.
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
        CheckIndex(index);
        return items_[size_t(index)].get();
    }

    // The index of the item, or -1 when the list does not hold it.
    qsizetype IndexOf(const T *item) const
    {
        const auto found =
            std::find_if(items_.begin(), items_.end(), [item](const auto &held) { return held.get() == item; });
        return found == items_.end() ? -1 : qsizetype(found - items_.begin());
    }

    // Takes ownership of the item and appends it; returns its index.
    qsizetype Add(T *item)
    {
        items_.emplace_back(item);
        return Count() - 1;
    }

    // Removes the item at the index and frees it; the items after it move up by one.
    void Delete(qsizetype index)
    {
        std::unique_ptr<T> item = Extract(index);
        item.reset();
    }

    // Moves the item at curIndex to newIndex; the items between shift by one place.
    void Move(qsizetype curIndex, qsizetype newIndex)
    {
        CheckIndex(curIndex);
        CheckIndex(newIndex);
        const auto at = items_.begin();
        if (curIndex < newIndex)
            std::rotate(at + curIndex, at + curIndex + 1, at + newIndex + 1);
        else if (newIndex < curIndex)
            std::rotate(at + newIndex, at + curIndex, at + curIndex + 1);
    }

    // Puts the items in a new order: order[i] is the index of the item that goes to place i,
    // and names every index once (else nothing changes and the list error is raised).
    void Reorder(const std::vector<qsizetype> &order)
    {
        std::vector<bool> seen(items_.size());
        if (order.size() != items_.size())
            CheckIndex(qsizetype(order.size()));
        for (const qsizetype index : order) {
            CheckIndex(index);
            if (seen[size_t(index)])
                CheckIndex(-1);
            seen[size_t(index)] = true;
        }
        std::vector<std::unique_ptr<T>> reordered;
        reordered.reserve(items_.size());
        for (const qsizetype index : order)
            reordered.push_back(std::move(items_[size_t(index)]));
        items_ = std::move(reordered);
    }

    // Removes the item at the index without freeing it and hands it to the caller.
    std::unique_ptr<T> Extract(qsizetype index)
    {
        CheckIndex(index);
        std::unique_ptr<T> item = std::move(items_[size_t(index)]);
        items_.erase(items_.begin() + index);
        return item;
    }

    // Removes every item without freeing it and hands them to the caller in their order, in
    // time of order Count.
    std::vector<std::unique_ptr<T>> ExtractAll() { return std::exchange(items_, {}); }

    // Removes the `count` items from the index on without freeing them and hands them to the
    // caller in their order; the items after them move up, all in one pass.
    std::vector<std::unique_ptr<T>> ExtractRange(qsizetype index, qsizetype count)
    {
        if (count < 0 || index < 0 || index > Count() - count)
            throw EListError(count < 0 ? count : index);
        const auto first = items_.begin() + index, last = first + count;
        std::vector<std::unique_ptr<T>> taken(std::make_move_iterator(first), std::make_move_iterator(last));
        items_.erase(first, last);
        return taken;
    }

    // Takes ownership of the items and puts them at the index (0 to Count) in their order; the
    // items from there on move down by their number, all in one pass.
    void InsertAll(qsizetype index, std::vector<std::unique_ptr<T>> items)
    {
        if (index < 0 || index > Count())
            throw EListError(index);
        items_.insert(items_.begin() + index, std::make_move_iterator(items.begin()),
                      std::make_move_iterator(items.end()));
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
    void CheckIndex(qsizetype index) const
    {
        if (index < 0 || index >= Count())
            throw EListError(index);
    }

    std::vector<std::unique_ptr<T>> items_;
};

} // namespace kartelo
