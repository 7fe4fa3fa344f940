/*
 * Works out which tabs of window 131 carry a mark. UpdateProcDlogItems reads the current process's
 * stored record, builds one flag per tab in tab order and hands the flags to the tab bar. The
 * flags rest on the heights modes, the listed or selected features, the solids and the machine;
 * for kinds 1 and 2 the last flag before the rotary tab comes from an item of window 132 instead
 * of the record.
 */
#include "ui/processdlg/tab_marks.h"

#include "document/feat_heights.h"

#include <vector>

#include "document/process_class.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/wp_table.h"
#include "solids/table/solid_table.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/processdlg/attr_links.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/holes/hole_levels.h"
#include "toolpaths/holes/hole_module.h"
#include "ui/processdlg/proc_dlog.h"

namespace {

constexpr OpInfoField<int32_t> kDrillCycle{3109};
constexpr OpInfoField<int32_t> kContourAttrSwitch{3238};
constexpr OpInfoField<uint8_t> kUseStock{3522};
constexpr int32_t kHoleCSMode = 4;

bool AnySolids(const trOpInfo& info) {
  // The list keeps free slots (it grows by blocks and keeps a deleted solid's slot): only a
  // live solid counts.
  if (LiveSolidCount() > 0) return true;
  // A stock solid counts only while the record's own flag is set, unlike the live solids above,
  // which count for every process.
  if (info.get(kUseStock) != 0 && FindStockSolid(1) != 0) return true;
  return WorkpieceHasType2Solid(GetCurOpCSWP());
}

}  // namespace

int32_t GetFeatHeightsMode(const trOpInfo& info, FeatHeightsMode which) {
  trFeatHeights h;
  GetFeatHeights(&h, info);
  // The block is packed: its fields are read by value, never through a reference.
  switch (which) {
    case FeatHeightsMode::cp1: return h.cp1Mode;
    case FeatHeightsMode::cp2: return h.cp2Mode;
    case FeatHeightsMode::bottom: return h.bottomMode;
    case FeatHeightsMode::top: return h.topMode;
    case FeatHeightsMode::cs: break;
  }
  // The CS mode shares this exit with any value outside the enum, so the function always returns a
  // mode.
  return h.csMode;
}

void SetFeatHeightsMode(trOpInfo& info, FeatHeightsMode which, int32_t value) {
  trFeatHeights h;
  // The whole block is read first, because PutFeatHeights takes a complete block: the fields not
  // named by which go back with the values they had.
  GetFeatHeights(&h, info);
  switch (which) {
    case FeatHeightsMode::cp1: h.cp1Mode = value; break;
    case FeatHeightsMode::cp2: h.cp2Mode = value; break;
    case FeatHeightsMode::bottom: h.bottomMode = value; break;
    case FeatHeightsMode::top: h.topMode = value; break;
    case FeatHeightsMode::cs: h.csMode = value; break;
  }
  PutFeatHeights(info, h);
}

// Lathe records and kind 3 never qualify. Otherwise one mode is enough: 3 for a clearance plane, 2
// or 3 for bottom or top, 2 for the CS.
bool UsesFeatureAttributes(const trOpInfo& info) {
  if (info.machineType() == 1) return false;
  const int32_t kind = info.kind();
  if (kind == 3) return false;
  const int32_t cs = GetFeatHeightsMode(info, FeatHeightsMode::cs);
  if (kind == 0) {
    if (LoadBoreFinder() && cs == kHoleCSMode) return true;
    // For kind 0 the modes are looked at only when both bytes are set; the hole CS mode above
    // answers before this test, but only with hole recognition loaded.
    if (info.bytes[3279] == 0 || info.bytes[3280] == 0) return false;
  }
  if ((kind == 1 || kind == 2) && info.get(kContourAttrSwitch) == 1) return false;
  const int32_t bottom = GetFeatHeightsMode(info, FeatHeightsMode::bottom);
  const int32_t top = GetFeatHeightsMode(info, FeatHeightsMode::top);
  return GetFeatHeightsMode(info, FeatHeightsMode::cp1) == 3 || GetFeatHeightsMode(info, FeatHeightsMode::cp2) == 3 ||
         bottom == 2 || bottom == 3 || top == 2 || top == 3 || cs == 2;
}

bool HoleFeaturesSelected() { return LoadBoreFinder() && HasSelectedHoleFeatures(); }

double GetFeatureAttrValue(const char* name) { return ListedFeatureAttrValue(name, true); }

void UpdateProcDlogItems() {
  if (!GetWindowOfNumber(kProcDlogWindow)) return;
  ProcessRecord record{};
  const int16_t process = GetCurrentProcess();
  // A process of status 0 or an unreadable record leaves the marks as they were.
  if (GetProcessStatus(process) == 0 || !GetProcessRecord(&record, process)) return;
  const trOpInfo& info = record.info;
  // Window 131 is the mill processes' dialog: a lathe record's kinds mean other tabs.
  if (info.machineType() != 0) return;
  // A listed feature sets this flag even when the record itself takes nothing from attributes.
  const bool attrs = AnyFeatureListed() || UsesFeatureAttributes(info);
  const bool rotary = MachineHasRotaryAxis();
  const int16_t listClass = GetProcessListClass();
  // One entry per tab the kind decides, tab 1 first; the rotary tab only with a rotary axis.
  std::vector<bool> marks{true};
  switch (info.kind()) {
    case 0: {
      // With cycle 12, list class 0 and no hole feature selected, the flags are true, false, true,
      // false, attrs: tabs 1 and 3 are marked, and tab 5 follows attrs.
      const int32_t cycle = info.get(kDrillCycle);
      marks.push_back(HoleFeaturesSelected() && listClass == 0);
      marks.push_back(cycle == 12 || cycle == 13 || cycle == 15);
      marks.push_back(listClass != 0);
      marks.push_back(attrs && listClass == 0);
      if (rotary) marks.push_back(true);
      break;
    }
    case 1:
      // Item 22 is read from the dialog, so the mark follows what the main tab shows at this
      // moment.
      marks.insert(marks.end(), {attrs, AnySolids(info), true, TKGetItemValue(132, 22) != 0});
      if (rotary) marks.push_back(true);
      break;
    case 2:
      marks.insert(marks.end(), {attrs, AnySolids(info), true, true, TKGetItemValue(132, 153) != 0});
      if (rotary) marks.push_back(true);
      break;
    case 3:
      if (rotary) marks.push_back(true);
      break;
    case 4:
      marks.insert(marks.end(), {attrs, true, GetMTlType(record.tool) == 2});
      if (rotary) marks.push_back(true);
      break;
    default:
      break;
  }
  // Tab numbers start at 1 and the vector at 0, so the order of the pushes above decides which tab
  // each flag reaches.
  for (size_t i = 0; i < marks.size(); ++i)
    TKMarkTab(kProcDlogWindow, kProcTabBarItem, int16_t(i + 1), marks[i]);
}

