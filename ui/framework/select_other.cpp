#include "ui/framework/select_other.h"

#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/pre_select.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "geometry/annotation_list.h"
#include "services/alerts.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "ui/framework/pick_searches.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int16_t kFirstSubmenuId = 7000;
constexpr int16_t kSubmenuIdEnd = 8000;
constexpr int32_t kKindNames = 39;
constexpr int32_t kKindFormats = 40;
constexpr int32_t kSelectOtherTitle = 42;
constexpr int32_t kGroupedFrom = 22;  // picks from which the submenu lists kind groups
constexpr size_t kGroupShown = 8;

struct SelectOtherState {
  std::unique_ptr<CSelectList> savedGeo;
  std::unique_ptr<CSolidList> savedSolids;
  std::vector<uint8_t> savedTexts, savedDims;
  std::map<int16_t, PickGroup> groups;
  PickRec current;
  Point click{0, 0};  // global
  int32_t index = -1;
  bool extend = false, secondary = false, control = false, optionOnly = false;
  bool annotationMenu = false, tracking = false, preview = false;
};

SelectOtherState& S() {
  static SelectOtherState s;
  return s;
}

SelectOtherHooks gHooks;

Point ToLocal(Point global) {
  WindowPtr w = GetGeoWindow();
  if (!w) return global;
  GrafPtr saved = GetQDPort();
  SetPort(w);
  GlobalToLocal(&global);
  SetPort(saved);
  return global;
}

void RemoveTrackingCallback() { ZMKXApplicationDelegate(GetGeoWindow(), kMenuTrackingDelegate, nullptr); }

bool IdInUse(int16_t id) { return GetMenuHandle(id) != nullptr || S().groups.count(id) != 0; }

int16_t FreeId(int16_t reservedAlso) {
  for (int32_t id = kFirstSubmenuId; id < kSubmenuIdEnd; ++id)
    if (!IdInUse(int16_t(id)) && id != reservedAlso) return int16_t(id);
  return 0;
}

// The item text of a submenu: the title, "/" with character 0x1B (a submenu item), "!" with
// character 0xFF and the submenu id in four lower-case hexadecimal digits.
std::string SubmenuItemText(const std::string& title, int16_t id) {
  char text[300];
  std::snprintf(text, sizeof text, "%s/%c!%c%4.4x", title.c_str(), 27, 255, unsigned(uint16_t(id)));
  return text;
}

void AppendPick(MenuHandle menu, const PickRec& pick) {
  char text[256] = "";
  FormatPickItem(pick, text, sizeof text);
  AppendPlainMenuItem(menu, text);
  if (S().current.kind != 0 && pick.Equals(S().current)) CheckItem(menu, CountMItems(menu), true);
}

// Fills `top` with one submenu per kind place; false (the groups made so far disposed) when the
// submenu ids run out.
bool BuildGroups(MenuHandle top, int16_t topId, const PickList& list) {
  std::map<int32_t, std::vector<const PickRec*>> byPlace;
  for (const PickRec& p : list.picks) byPlace[PickKindNameIndex(p)].push_back(&p);
  std::vector<int16_t> made;
  for (const auto& [place, picks] : byPlace) {
    const int16_t id = FreeId(topId);
    if (id == 0) {
      for (int16_t m : made) {
        DisposeMenu(S().groups[m].menu);
        S().groups.erase(m);
      }
      return false;
    }
    PickGroup g;
    g.id = id;
    g.name = GetPickKindString(*picks.front(), kKindNames);
    g.menu = newmenu(id, g.name.c_str());
    g.picks.totalLimit = list.totalLimit;
    g.picks.perKindLimit = list.perKindLimit;
    for (size_t i = 0; i < picks.size() && i < kGroupShown; ++i) {
      g.picks.picks.push_back(*picks[i]);
      AppendPick(g.menu, *picks[i]);
    }
    if (picks.size() > kGroupShown) {
      AppendPlainMenuItem(g.menu, "...");
      DisableItem(g.menu, CountMItems(g.menu));
    }
    appendmenu(top, SubmenuItemText(g.name, id).c_str());
    S().groups[id] = std::move(g);
    made.push_back(id);
  }
  for (int16_t m : made) ZMKInsertMenu(S().groups[m].menu, hierMenu);
  return true;
}

std::string StringListEntry(int32_t listId, int32_t index) {
  const std::vector<std::string> list = LoadStringList(listId, true);
  return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : std::string();
}

}  // namespace

void SetSelectOtherHooks(const SelectOtherHooks& hooks) { gHooks = hooks; }
const SelectOtherHooks& GetSelectOtherHooks() { return gHooks; }

int16_t FindFreeSelectOtherMenuId() { return FreeId(0); }

int32_t PickKindNameIndex(const PickRec& pick) {
  switch (pick.kind) {
    case kPickKindPoint: return 0;
    case kPickKindLine: return 1;
    case kPickKindCircle: return 2;
    case kPickKindCurve: return 3;
    case kPickKindDimension: return 4;
    case kPickKindText: return 5;
    case kPickKindSolid: return gHooks.isSheetBody && gHooks.isSheetBody(pick.geo.slot) ? 12 : 6;
    case kPickKindFace: return 7;
    case kPickKindEdge: return 8;
    case kPickKindWire: return 9;
    case kPickKindToolPath: return 10;
    case kPickKindProfilePath: return 11;
    case kPickKindHole: return 13;
    default: return 0;
  }
}

std::string GetPickKindString(const PickRec& pick, int32_t listId) {
  return StringListEntry(listId, PickKindNameIndex(pick));
}

char* FormatPickItem(const PickRec& pick, char* buffer, size_t size) {
  const std::string format = GetPickKindString(pick, kKindFormats);
  if (format.empty() || !buffer || size == 0) return buffer;
  // The arguments of the kind, in order; the format comes from a resource, so its conversions
  // take these typed values one by one and nothing else is read.
  char name[256] = "";
  const bool named = pick.kind == kPickKindSolid || pick.kind == kPickKindFace || pick.kind == kPickKindEdge;
  if (named) GetSolidName(pick.geo.slot, name);
  std::vector<long long> numbers;
  switch (pick.kind) {
    case kPickKindSolid: numbers = {pick.geo.slot}; break;
    case kPickKindFace:
    case kPickKindEdge: numbers = {pick.geo.slot, pick.subId}; break;
    case kPickKindWire: numbers = {pick.geo.slot, pick.subId}; break;
    case kPickKindToolPath:
    case kPickKindProfilePath: numbers = {pick.ownerA, pick.ownerB}; break;
    default: numbers = {pick.geo.slot}; break;
  }
  std::string out;
  size_t next = 0;
  bool nameUsed = !named;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    const char c = format[++i];
    char piece[64] = "";
    if (c == '%') {
      out += '%';
    } else if (c == 's') {
      if (!nameUsed) out += name;
      nameUsed = true;
    } else if (c == 'd' || c == 'x') {
      const long long v = next < numbers.size() ? numbers[next++] : 0;
      if (c == 'd')
        std::snprintf(piece, sizeof piece, "%lld", v);
      else
        std::snprintf(piece, sizeof piece, "%llx", (unsigned long long)uint32_t(v));
      out += piece;
    }
  }
  std::snprintf(buffer, size, "%s", out.c_str());
  return buffer;
}

void AppendPlainMenuItem(MenuHandle menu, const char* text) {
  if (!menu || !*menu) return;
  // A placeholder the metacharacter parser keeps as one item, then the text set literally.
  appendmenu(menu, " ");
  setmenuitemtext(menu, CountMItems(menu), text ? text : "");
}

PickList CollectPicks(Point local, int64_t totalLimit, int64_t perKindLimit, uint32_t kinds) {
  PickList list(totalLimit, perKindLimit);
  CollectPickHits(list, local, kinds);
  return list;
}

bool BuildSelectOtherMenu(Point where, MenuHandle menu) {
  DisposeSelectOtherMenus();
  SelectOtherState& s = S();
  if (s.annotationMenu && menu) {
    for (int16_t i = CountMItems(menu); i >= 1; --i) DeleteMenuItem(menu, i);
    s.annotationMenu = false;
  }
  if (!menu) return false;
  const Point local = ToLocal(where);
  if (!CollectPicks(local, 2, 0, 0xFFFF).IsFull()) return false;
  PickList list = CollectPicks(local, 99, 9, 0xFFFF);
  list.RemoveDuplicates(1);
  if (list.Count() <= 1) return false;

  const int16_t id = FindFreeSelectOtherMenuId();
  if (id == 0) return false;
  const std::vector<std::string> titleText = LoadStringList(kSelectOtherTitle, false);
  const std::string title = titleText.empty() ? std::string() : titleText.front();
  MenuHandle sub = newmenu(id, title.c_str());
  if (!sub) return false;
  if (list.Count() >= kGroupedFrom) {
    if (!BuildGroups(sub, id, list)) {
      DisposeMenu(sub);
      return false;
    }
    PickGroup top;
    top.menu = sub;
    top.id = id;
    top.name = title;
    s.groups[id] = std::move(top);
  } else {
    for (const PickRec& p : list.picks) AppendPick(sub, p);
    PickGroup top;
    top.menu = sub;
    top.id = id;
    top.name = title;
    top.picks = list;
    s.groups[id] = std::move(top);
  }
  if (CountMItems(menu) > 0) appendmenu(menu, "-");
  // The toolbox's menu-text form of our texts is the text itself.
  appendmenu(menu, SubmenuItemText(title, id).c_str());
  ZMKInsertMenu(sub, hierMenu);
  s.index = -1;
  s.click = where;
  ZMKXApplicationDelegate(GetGeoWindow(), kMenuTrackingDelegate, TrackSelectOtherItem);
  return true;
}

bool HandleSelectOtherChoice(int16_t menuId, int16_t item) {
  RemoveTrackingCallback();
  SelectOtherState& s = S();
  const auto it = s.groups.find(menuId);
  if (it == s.groups.end()) return false;
  s.current = PickRec();
  s.index = -1;
  const PickList& picks = it->second.picks;
  if (item >= 1 && item <= picks.Count()) {
    s.index = item - 1;
    s.current = picks.picks[size_t(item - 1)];
    SelectPick(s.current);
  }
  return true;
}

void ResetSelectOther(bool extend, bool controlKey, bool secondaryModifier, bool optionOnly) {
  SelectOtherState& s = S();
  s.extend = extend;
  s.control = controlKey;
  s.secondary = secondaryModifier;
  s.optionOnly = optionOnly;
  const bool camPalOpen = gHooks.isCAMPalOpen && gHooks.isCAMPalOpen();
  if (!controlKey || (s.current.kind == kPickKindToolPath && !camPalOpen)) {
    s.current = PickRec();
    s.index = -1;
  }
  RemoveTrackingCallback();
  DisposeSelectOtherMenus();
}

void SelectPick(const PickRec& pick) {
  SelectOtherState& s = S();
  if (!s.secondary && !s.optionOnly && GetGeoSelectionMode() <= 3) {
    if (gHooks.deselectAllHoleFeatures) gHooks.deselectAllHoleFeatures();
    if (gHooks.clearOutlineSelection) gHooks.clearOutlineSelection();
  }
  const Point local = ToLocal(s.click);
  switch (pick.kind) {
    case kPickKindPoint:
    case kPickKindLine:
    case kPickKindCircle:
    case kPickKindCurve:
      PickGeoAtPoint(pick.geo, 1, s.extend, 0, local);
      break;
    case kPickKindSolid:
    case kPickKindFace:
    case kPickKindEdge:
    case kPickKindWire:
      if (gHooks.selectSolidPick) gHooks.selectSolidPick(pick, local, s.extend);
      break;
    case kPickKindDimension:
      if (gHooks.dimensionMouseDown)
        gHooks.dimensionMouseDown(pick, local, s.extend);
      else
        PickGeoAtPoint(pick.geo, 1, s.extend, 0, local);
      break;
    case kPickKindText:
      if (gHooks.textMouseDown)
        gHooks.textMouseDown(pick, local, s.extend);
      else
        PickGeoAtPoint(pick.geo, 1, s.extend, 0, local);
      break;
    case kPickKindProfilePath:
      if (gHooks.selectProfilePath) gHooks.selectProfilePath(local, pick.ownerA, s.secondary);
      break;
    case kPickKindHole:
      if (gHooks.selectHoleFeature) gHooks.selectHoleFeature(pick.geo.slot);
      break;
    default:  // tool paths only become the current pick
      break;
  }
}

void SaveAndClearSelection() {
  SelectOtherState& s = S();
  if (s.savedGeo) return;
  s.savedGeo = std::make_unique<CSelectList>(GetGeoSelectList());
  GetGeoSelectList().Clear(true);
  s.savedSolids = std::make_unique<CSolidList>(GetSolidSelectList());
  GetSolidSelectList().Clear(true);
  s.savedTexts.clear();
  s.savedDims.clear();
  if (AnnotationList* store = GetWGAnnotations(GetCurWG())) {
    for (int32_t i = 0; i < store->Count(3); ++i) {
      const GeoRef ref{i + 1, kGeoText};
      s.savedTexts.push_back(IsGeoSelected(ref, false) ? 1 : 0);
      SetGeoSelected(ref, false, false);
    }
    for (int32_t i = 0; i < store->Count(2); ++i) {
      const GeoRef ref{i + 1, kGeoDimension};
      s.savedDims.push_back(IsGeoSelected(ref, false) ? 1 : 0);
      SetGeoSelected(ref, false, false);
    }
  }
}

void RestoreSelection() {
  SelectOtherState& s = S();
  if (s.savedGeo) {
    CSelectList& live = GetGeoSelectList();
    live.Clear(true);
    live.Assign(*s.savedGeo);
    RemarkSelected(true);
    s.savedGeo.reset();
  }
  if (s.savedSolids) {
    GetSolidSelectList().Clear(true);
    SwapSolidSelectList(*s.savedSolids);
    s.savedSolids.reset();
  }
  for (size_t i = 0; i < s.savedTexts.size(); ++i)
    SetGeoSelected(GeoRef{int32_t(i) + 1, kGeoText}, s.savedTexts[i] != 0, false);
  for (size_t i = 0; i < s.savedDims.size(); ++i)
    SetGeoSelected(GeoRef{int32_t(i) + 1, kGeoDimension}, s.savedDims[i] != 0, false);
  s.savedTexts.clear();
  s.savedDims.clear();
}

void DisposeSelectOtherMenus() {
  SelectOtherState& s = S();
  for (auto& [id, g] : s.groups) DisposeMenu(g.menu);
  s.groups.clear();
}

void TrackSelectOtherItem(const MenuTrackingInfo* info) {
  if (!info) return;
  SelectOtherState& s = S();
  if (info->menuId == 0) {
    const uint32_t phase = uint32_t(info->item) >> 16;
    if (phase == kMenuTrackingBegins) {
      s.tracking = true;
    } else if (phase == kMenuTrackingEnds) {
      s.tracking = false;
      if (s.preview) {
        RestoreSelection();
        s.preview = false;
      }
      RemoveTrackingCallback();
    }
    return;
  }
  if (!s.tracking) return;
  const auto it = s.groups.find(info->menuId);
  if (it == s.groups.end()) return;
  if (!s.preview) {
    if (IsGLActive()) {
      UpdatePreSelect(nullptr);
      ForgetPreSelectMouse();
    }
    SaveAndClearSelection();
    SelectPick(s.current);
    s.preview = true;
  }
  const PickList& picks = it->second.picks;
  if (info->item >= 1 && info->item <= picks.Count()) {
    SelectPick(picks.picks[size_t(info->item - 1)]);
    RedrawGeoWindow(9, true, false);
  }
}

const PickRec& GetSelectOtherPick() { return S().current; }
int32_t GetSelectOtherPickIndex() { return S().index; }
bool IsSelectOtherControlClick() { return S().control; }
bool IsSelectOtherTracking() { return S().tracking; }
bool IsSelectOtherPreviewing() { return S().preview; }
void MarkAnnotationContextMenu() { S().annotationMenu = true; }
const std::map<int16_t, PickGroup>& GetSelectOtherGroups() { return S().groups; }
