#pragma once

// What a row of the window's two lists stands for: each row's data is its kind or its card.

#include "listview.h"

namespace kartelo {

class TCard;
class TCardHolder;

inline TCardHolder *HolderOf(const QTreeWidgetItem *item) { return static_cast<TCardHolder *>(TListView::Data(item)); }
inline TCard *CardOf(const QTreeWidgetItem *item) { return static_cast<TCard *>(TListView::Data(item)); }

} // namespace kartelo
