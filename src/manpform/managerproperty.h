#pragma once

class QWidget;

namespace kartelo {

class TCardManager;

// The command ManagerProperty: shows the set properties dialog over `owner` with copies of
// the set's BackBitmap and MaskBitmap. On OK both boxes' pictures, taken as bitmaps, are
// copied back (an icon or metafile shown in a box becomes an empty picture); any other way
// of closing copies nothing. The dialog is freed on every path; an error that ends the
// command propagates to the caller's handler.
void ManagerPropertyExecute(QWidget *owner, TCardManager &manager);

} // namespace kartelo
