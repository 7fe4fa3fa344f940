#pragma once
// Which items of a dialog lie, even in part, outside the part of its port that shows as content:
// a frame that keeps the title in the top of the port (the program's dialog frames) draws it
// over any item placed there.
#include <string>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"

namespace uitest {

inline std::vector<std::string> ItemsOutsideContent(int16_t window, int16_t first, int16_t last,
                                                    const std::string& dialog) {
  std::vector<std::string> out;
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return {dialog + ": no window"};
  GrafPtr was = nullptr;
  GetPort(&was);
  SetPort(w);
  for (int16_t item = first; item <= last; ++item) {
    const Rect r = TKGetItemRecRect(window, item);
    Point tl{r.top, r.left}, br{r.bottom, r.right};
    LocalToGlobal(&tl);
    LocalToGlobal(&br);
    const Rect global{tl.v, tl.h, br.v, br.h};
    RgnHandle left = NewRgn();
    RectRgn(left, &global);
    DiffRgn(left, w->contRgn, left);
    if (!EmptyRgn(left)) out.push_back(dialog + " item " + std::to_string(item));
    DisposeRgn(left);
  }
  SetPort(was);
  return out;
}

}  // namespace uitest
