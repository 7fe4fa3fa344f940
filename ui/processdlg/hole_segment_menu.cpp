/*
 * Turns the segments of the first selected hole feature into the entries of a pop-up. The titles
 * are collected first, through a hook kept in one file-wide copy; then the pop-up is disposed, set
 * up on its menu, emptied and filled from that list, and last the entry to show is chosen.
 */
#include "ui/processdlg/hole_segment_menu.h"

#include "platform/menus.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolpaths/holes/hole_tables.h"

namespace {
HoleSegmentMenuHooks g_hooks;
}  // namespace

void SetHoleSegmentMenuHooks(const HoleSegmentMenuHooks& hooks) { g_hooks = hooks; }
const HoleSegmentMenuHooks& GetHoleSegmentMenuHooks() { return g_hooks; }

std::vector<std::string> HoleSegmentMenuTitles(int32_t hole) {
  std::vector<std::string> out;
  const HoleFeatureRec* rec = IsHoleValid(hole) ? GetHoleRec(hole) : nullptr;
  if (!rec || !g_hooks.segmentTitle) return out;
  const int32_t n = int32_t(rec->segments.size());
  const int32_t inch = rec->isInch ? 1 : 0;
  for (int32_t s = 1; s <= n; ++s) {
    char text[256] = {};
    // A skipped segment moves the later ones up: with no title for segment 2 of 3, entry 2 is
    // segment 3.
    if (g_hooks.segmentTitle(hole, s, inch, text) != 0) continue;
    // Ends the text even when the hook filled all 256 bytes.
    text[255] = 0;
    out.emplace_back(text);
  }
  return out;
}

int32_t FillHoleSegmentPopUp(int16_t window, int16_t item, int32_t entry, bool enabled) {
  const int32_t hole = FirstSelectedHole();
  const std::vector<std::string> titles = hole > 0 ? HoleSegmentMenuTitles(hole) : std::vector<std::string>{};
  TKDisposePopUp(window, item);
  TKInitPopUp(enabled, kHoleSegmentMenu, 1, window, item, 0, true);
  // The menu's own entries, if a resource file brings any, are not segments.
  if (MenuHandle m = TKGetPopUpMenu(window, item))
    while (CountMItems(m) > 0) DeleteMenuItem(m, CountMItems(m));
  for (const std::string& t : titles) TKAppendPopUpItem(window, item, t.c_str());
  if (titles.empty()) return entry;
  // With 3 titles, entry 5 or 0 shows 1, while entry 2 stays 2.
  const int32_t shown = entry >= 1 && entry <= int32_t(titles.size()) ? entry : 1;
  TKSetPopUpValue(window, item, int16_t(shown), true);
  return shown;
}
