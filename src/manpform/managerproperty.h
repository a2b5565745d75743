#pragma once

#include <functional>

class QWidget;

namespace kartelo {

class TBitmap;
class TCardManager;

// What the set properties dialog's OK gives: the two boxes' pictures, taken as bitmaps.
using TManagerPicturesAccept = std::function<void(const TBitmap &back, const TBitmap &mask)>;

// The command ManagerProperty: shows the set properties dialog over `owner` with copies of
// the set's BackBitmap and MaskBitmap. On OK both boxes' pictures, taken as bitmaps, are
// copied back (an icon or metafile shown in a box becomes an empty picture); any other way
// of closing copies nothing. The dialog is freed on every path; an error that ends the
// command propagates to the caller's handler.
void ManagerPropertyExecute(QWidget *owner, TCardManager &manager);
// The same command with OK left to the caller: `accept` gets both pictures (a window with an
// undo history makes them one step); any other way of closing calls nothing.
void ManagerPropertyExecute(QWidget *owner, const TCardManager &manager, const TManagerPicturesAccept &accept);

} // namespace kartelo
