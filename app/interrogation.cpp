/*
 * Turns a picked entity into a number and writes it into the field that has the focus.
 * InterrogatePick finds the dialog's focused item and either hands the entity to that field's pick
 * procedure or calls InterrogateIntoField, which tries a native control first and a toolkit item
 * second. Both routes get the number from InterrogationValue, which reads coordinates through
 * EntityPoint and radii through RadiusOf. gHooks can replace the sources for holes and solids, and
 * gGroups keeps the native controls that are filled together.
 */
#include "app/interrogation.h"

#include "app/process_entry.h"
#include "display/picking/hit_tests.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "platform/dialogs.h"
#include "platform/oswin/oswin.h"
#include "platform/windows.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/solid_profile_seam.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/item_picks.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

InterrogationHooks gHooks;

// Window number -> group number -> native handles in the order they were registered.
std::map<int16_t, std::map<int32_t, std::vector<intptr_t>>> gGroups;

// The reply of the control being filled, set only around one fill.
struct NativeFill {
  bool on = false;
  bool diameter = false;
  int32_t format = 0;
};
NativeFill gNative;

bool IsNumericKind(int32_t kind) { return kind == kTKNumericEditText || kind == kTKRadDiaNumericEditText; }

// A solid's lower and upper points in cs: its box for a pick of the whole body, else the two
// corners of the picked face's or edge's box.
bool SolidPoints(const GeoRef& ref, int32_t extra, int16_t cs, TPt3d* lower, TPt3d* upper) {
  const SolidRec* rec = GetSolidRecPtr(ref.slot);
  // A record can still be found for a deleted solid, so its status is tested as well as the
  // pointer.
  if (!rec || IsDeletedStatus(rec->status)) return false;
  if (extra == kActiveBodyMarker) {
    CBox3d box;
    GetSolidBox(ref.slot, cs, box);
    if (box.IsEmpty()) return false;
    *lower = box.min;
    *upper = box.max;
    return true;
  }
  TPt3d pair[2];
  // extra is this function's own copy, so a change made through the pointer does not reach the
  // caller.
  if (!GetSolidPointPair(ref.slot, &extra, cs, pair)) return false;
  *lower = pair[0];
  *upper = pair[1];
  return true;
}

// The entity's point for a kind, in cs.
bool EntityPoint(int32_t kind, const GeoRef& ref, int32_t extra, bool usePickPoint, const TPt3d* pickPoint, int16_t cs,
                 TPt3d* out) {
  double p[3] = {};
  switch (ref.type) {
    case kGeoPoint: {
      // With a pick point the stored record is not read at all; the given coordinates are taken
      // over as they are.
      if (usePickPoint && pickPoint) {
        *out = *pickPoint;
        return true;
      }
      trPoint rec{};
      if (!GetPointInCS(ref.slot, cs, rec)) return false;
      *out = TPt3d{rec.x, rec.y, rec.z};
      return true;
    }
    // Lines and curves answer with their start point wherever they were clicked.
    case kGeoLine:
    case kGeoCurve:
      if (!GetGeoStartInCS(ref, cs, p)) return false;
      *out = TPt3d{p[0], p[1], p[2]};
      return true;
    case kGeoCircle:
      if (!GetCircleCenterInCS(ref, cs, p)) return false;
      *out = TPt3d{p[0], p[1], p[2]};
      return true;
    case kGeoHole: {
      TPt3d bottom{}, top{};
      // The hook delivers bottom before top, the opposite of the order in which the feature read
      // below fills axis.
      if (gHooks.holeAxis) {
        if (!gHooks.holeAxis(ref, cs, &bottom, &top)) return false;
      } else {
        // The hole feature's axis: its top point first, then its bottom point.
        double axis[6];
        // GetHoleFeaturePosInCS reports success as 0, unlike the bool readers around it.
        if (!IsValidGeo(ref) || GetHoleFeaturePosInCS(ref.slot, cs, axis) != 0) return false;
        top = TPt3d{axis[0], axis[1], axis[2]};
        bottom = TPt3d{axis[3], axis[4], axis[5]};
      }
      // A click (window pixels) within the pick distance of the upper half of the axis, as the
      // view shows it, means the top; anywhere else the bottom.
      bool upper = false;
      if (usePickPoint && pickPoint) {
        // The test runs from the middle of the axis to its top: with the bottom at z = -10 and the
        // top at z = 0, it covers -5 to 0.
        const TPt3d mid{(bottom.x + top.x) / 2, (bottom.y + top.y) / 2, (bottom.z + top.z) / 2};
        // PickSegmentHit works with the aperture, so it must be set first. Point takes the
        // vertical value before the horizontal one, hence y before x: a click at x = 120.4, y = 80
        // becomes Point{80, 120}.
        SetPickAperture(Point{int16_t(std::lround(pickPoint->y)), int16_t(std::lround(pickPoint->x))}, -1);
        upper = PickSegmentHit(mid, top, cs);
      }
      *out = upper ? top : bottom;
      return true;
    }
    // Only kInterrogOpLowZ takes the lower point; the other kinds read x, y and z from the upper
    // one. With corners (0, 0, 0) and (40, 30, 20), kInterrogOpZ gives 20 and kInterrogOpLowZ
    // gives 0.
    case kGeoSolid: {
      TPt3d lower{}, upper{};
      if (gHooks.solidPoints) {
        if (!gHooks.solidPoints(ref, extra, cs, &lower, &upper)) return false;
      } else if (!SolidPoints(ref, extra, cs, &lower, &upper)) {
        return false;
      }
      *out = kind == kInterrogOpLowZ ? lower : upper;
      return true;
    }
    default:
      return false;
  }
}

// The base CS of the current CS's work piece: the first of its CSs in the CS list.
int16_t WorkPieceCS() {
  const int16_t cur = GetCurCS();
  const std::vector<int16_t> list = GetWPCSList(GetCSWorkpiece(cur));
  // Without any CS for the work piece, the current CS stands in.
  return list.empty() ? cur : list.front();
}

// A circle element of a profile goes before the entity, but only while the profiler is active and
// both numbers are given (-1 means none). If the element is not a circle, the entity is still
// tried. The range test on profile must stay ahead of GetProfilerPath.
bool RadiusOf(const GeoRef& ref, int32_t profile, int32_t element, double* r) {
  if (IsProfilerActive() && profile >= 0 && element >= 0 && profile < ProfilerPathListCount()) {
    CFeature f;
    if (GetProfilerPath(profile).path.get(element, f) && f.type == kFeatCircle) {
      *r = f.u.std_feat.feat_type.acircle.radius;
      return true;
    }
  }
  if (ref.type != kGeoCircle) return false;
  trCircle c{};
  if (!GetCircleRecord(ref.slot, false, c)) return false;
  *r = c.radius;
  return true;
}

bool LathePartForFill() { return LathePart(); }
// Radius is the default: with neither hook set this is true. It turns false only when diameters
// are displayed and no override asks for radii.
bool RadiusDisplayMode() {
  const ToolkitHooks& t = GetToolkitHooks();
  return (t.radiusOverride && t.radiusOverride()) || !(t.diameterDisplay && t.diameterDisplay());
}

HWND FocusedIn(HWND root) {
  HWND focus = GetFocus();
  // Only a control of this window's own native window takes the value.
  for (HWND h = focus; h; h = GetParent(h))
    if (h == root) return focus;
  return nullptr;
}

bool IsControlOf(HWND control, HWND root) {
  // A handle registered by a module whose window went may name nothing now: test it before use.
  if (!control || !IsWindow(control)) return false;
  // Starts at the parent, so the root does not count as a control of itself; FocusedIn starts at
  // the focus and does accept the root.
  for (HWND h = GetParent(control); h; h = GetParent(h))
    if (h == root) return true;
  return false;
}

// Windows gives the same number for the same string, so a module that registers this name gets the
// matching message. The number is kept after the first call.
uint32_t QueryMessage() {
  static const uint32_t message = RegisterWindowMessageA(kQueryTextEditMessage);
  return message;
}

// The reply is cleared first, so entries the control leaves alone read as 0. A control that does
// not handle the message is expected to return 0, which means that it wants no value.
bool QueryControl(HWND control, int32_t reply[kQueryReplySize]) {
  std::fill(reply, reply + kQueryReplySize, 0);
  return SendMessageA(control, QueryMessage(), kQueryReplySize, reinterpret_cast<LPARAM>(reply)) != 0;
}

// Fills the control that has the focus from its reply.
void FillNative(HWND control, const int32_t reply[kQueryReplySize], const GeoRef& ref, int32_t extra, bool usePickPoint,
                const TPt3d* pickPoint, int32_t profile, int32_t element) {
  gNative = NativeFill{true, reply[1] != 0, reply[2]};
  double v = 0;
  if (InterrogationValue(reply[0], ref, extra, usePickPoint, pickPoint, profile, element, &v)) {
    // Doubled only when the control asked for a diameter, the part is a lathe part and diameters
    // are displayed: a value of 12.5 is then written as 25. When InterrogationValue fails, the
    // control keeps its text.
    if (gNative.diameter && LathePartForFill() && !RadiusDisplayMode()) v *= 2;
    SetWindowTextA(control, InterrogationText(v, gNative.format).c_str());
  }
  gNative = NativeFill{};
}

void FillToolkitItem(int16_t window, int16_t item, int32_t kind, const GeoRef& ref, int32_t extra, bool usePickPoint,
                     const TPt3d* pickPoint, int32_t profile, int32_t element) {
  double v = 0;
  // An entity that cannot give this kind leaves the item as it was.
  if (!InterrogationValue(kind, ref, extra, usePickPoint, pickPoint, profile, element, &v)) return;
  // Coordinates are written with five decimals in an inch part and three otherwise; radius,
  // diameter and length pass no precision.
  if (kind == kInterrogRadius || kind == kInterrogDiameter || kind == kInterrogLength)
    SetItemRealValue(window, item, v);
  else
    SetItemRealPrec(window, item, v, PartUnitsInches() ? 5 : 3);
}

// Pass numeric items only: whatever is not kTKNumericEditText is read from slot 1. The result is
// null when the item has no such procedure.
TKItemProc AfterFill(const DlogItemRec& r) {
  return reinterpret_cast<TKItemProc>(r.extraPtr[r.kind == kTKNumericEditText ? 0 : 1]);
}

}  // namespace

void SetInterrogationHooks(const InterrogationHooks& hooks) { gHooks = hooks; }

// *value is written only when the result is true, so callers must test the result before using it.
bool InterrogationValue(int32_t kind, const GeoRef& ref, int32_t extra, bool usePickPoint, const TPt3d* pickPoint,
                        int32_t profile, int32_t element, double* value) {
  TPt3d p{};
  switch (kind) {
    case kInterrogX:
    case kInterrogY:
    case kInterrogZ:
    case kInterrogDoubleY: {
      if (!EntityPoint(kind, ref, extra, usePickPoint, pickPoint, GetCurCS(), &p)) return false;
      // Each coordinate group has consecutive numbers in x, y, z order, so the difference is the
      // index: kInterrogZ gives 3 - 1 = 2. Renumbering the kinds must keep this; kInterrogDoubleY
      // lies outside the run and is handled apart.
      const double c[3] = {p.x, p.y, p.z};
      *value = kind == kInterrogDoubleY ? 2 * p.y : c[kind - kInterrogX];
      return true;
    }
    case kInterrogWPX:
    case kInterrogWPY:
    case kInterrogWPZ: {
      if (!EntityPoint(kind, ref, extra, usePickPoint, pickPoint, WorkPieceCS(), &p)) return false;
      const double c[3] = {p.x, p.y, p.z};
      *value = c[kind - kInterrogWPX];
      return true;
    }
    case kInterrogOpX:
    case kInterrogOpY:
    case kInterrogOpZ:
    case kInterrogOpLowZ: {
      if (!EntityPoint(kind, ref, extra, usePickPoint, pickPoint, int16_t(GetCurOpCS()), &p)) return false;
      // kInterrogOpLowZ is 14 and would index past the array, so it is lowered to 13 and gives 13
      // - 11 = 2, the z value. EntityPoint still received the real kind and chose the lower point
      // by it.
      const double c[3] = {p.x, p.y, p.z};
      *value = c[std::min(kind, int32_t(kInterrogOpZ)) - kInterrogOpX];
      return true;
    }
    case kInterrogRadius:
    case kInterrogDiameter: {
      double r = 0;
      if (!RadiusOf(ref, profile, element, &r)) return false;
      *value = kind == kInterrogDiameter ? 2 * r : r;
      return true;
    }
    case kInterrogLength: {
      if (ref.type == kGeoLine) {
        trLine l{};
        // Only x and y enter the length: a line from (0, 0) to (3, 4) gives 5 whatever its z
        // values are.
        if (!GetLineInCS(ref.slot, 0, false, l)) return false;
        *value = std::hypot(l.end[0] - l.start[0], l.end[1] - l.start[1]);
        return true;
      }
      if (ref.type == kGeoPoint) {
        trPoint rec{};
        if (!GetPointRecord(ref.slot, false, rec)) return false;
        // Points of other kinds answer 0 and still count as a success, so the field is filled with
        // 0.
        double stored = 0;
        // A point of kind 1 keeps a real in its second reference's bytes.
        if (rec.kind == 1) std::memcpy(&stored, &rec.ref2, sizeof stored);
        *value = stored;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

std::string InterrogationText(double value, int32_t formatCode) {
  Str255 text{};
  RealToPStr(text, value, int16_t(TKFormatDecimals(formatCode)));
  TrimTrailingZeros(text);
  // text is a Pascal string: byte 0 holds the length and the characters start at byte 1.
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

bool InterrogateIntoField(int16_t window, int16_t item, const GeoRef& ref, bool fillGroup, int32_t* extra,
                          bool usePickPoint, const TPt3d* pickPoint, int32_t* profile, int32_t* element) {
  // Missing pointers stand for no extra value (0) and no profile element (-1 and -1).
  const int32_t ex = extra ? *extra : 0;
  const int32_t prof = profile ? *profile : -1;
  const int32_t elem = element ? *element : -1;
  WindowPtr w = GetWindowOfNumber(window);
  if (w && ZMKXWinIsWindowSubclassed(w)) {
    HWND root = reinterpret_cast<HWND>(ZMKXGetNativeWindowHandle(w));
    HWND focus = FocusedIn(root);
    int32_t reply[kQueryReplySize];
    // If the focus is outside this window's native part, or the control does not answer the query,
    // the toolkit item below is tried instead.
    if (focus && QueryControl(focus, reply)) {
      FillNative(focus, reply, ref, ex, usePickPoint, pickPoint, prof, elem);
      if (fillGroup) {
        auto groups = gGroups.find(window);
        if (groups != gGroups.end()) {
          const intptr_t focused = reinterpret_cast<intptr_t>(focus);
          for (const auto& [number, handles] : groups->second) {
            // A group is filled only if the focused control belongs to it. That control may be in
            // several groups, and then each of them is gone through.
            if (std::find(handles.begin(), handles.end(), focused) == handles.end()) continue;
            for (intptr_t h : handles) {
              HWND other = reinterpret_cast<HWND>(h);
              if (h == focused || !IsControlOf(other, root)) continue;
              int32_t answer[kQueryReplySize];
              if (!QueryControl(other, answer)) continue;
              // Each member holds the focus while it is filled; the control that had it first gets
              // it back after the loop.
              SetFocus(other);
              FillNative(other, answer, ref, ex, usePickPoint, pickPoint, prof, elem);
            }
          }
          SetFocus(focus);
        }
      }
      return true;
    }
  }

  if (item < 1 || item > TKGetLastItem(window)) return false;
  const DlogItemRec* rec = TKItemRec(window, item);
  // An interrogation kind of 0 marks a field that asks for nothing.
  if (!rec || !IsNumericKind(rec->kind) || rec->extraLong == 0) return false;
  const DlogItemRec focused = *rec;  // the handle may move while items are filled
  // Group 0 means ungrouped. Without this test, a group fill from such a field would reach all the
  // other ungrouped numeric fields of the window.
  if (fillGroup && focused.extraShort > 0) {
    const int16_t last = TKGetLastItem(window);
    for (int16_t i = 1; i <= last; ++i) {
      const DlogItemRec* r = TKItemRec(window, i);
      if (!r || !IsNumericKind(r->kind) || r->extraShort != focused.extraShort) continue;
      const DlogItemRec member = *r;
      // Each member is filled by its own kind, so one picked point can fill an X, a Y and a Z
      // field. The after-fill procedure runs even when the entity gave that member no value.
      FillToolkitItem(window, i, member.extraLong, ref, ex, usePickPoint, pickPoint, prof, elem);
      if (TKItemProc after = AfterFill(member)) after(window, i);
    }
  } else {
    FillToolkitItem(window, item, focused.extraLong, ref, ex, usePickPoint, pickPoint, prof, elem);
  }
  // The hook belongs to the focused item alone and runs after the fills, whether or not a value
  // was found. It gets the caller's own extra pointer, which may be null.
  if (auto hook = reinterpret_cast<InterrogValueHook>(focused.extraPtr[2]))
    hook(window, item, ref, fillGroup, extra, usePickPoint, pickPoint, prof, elem);
  // When the focused item has no after-fill procedure, the window's dialog object, if there is
  // one, stores the item.
  if (TKItemProc after = AfterFill(focused))
    after(window, item);
  else if (CDlog* d = DialogObjectOf(window))
    d->StoreItem(item);
  return false;
}

// Writes the item and nothing more: neither the value hook nor the after-fill procedure is called.
void InterrogateItem(int16_t window, int16_t item, int32_t kind, const GeoRef& ref, int32_t extra, bool usePickPoint,
                     const TPt3d* pickPoint, int32_t profile, int32_t element) {
  FillToolkitItem(window, item, kind, ref, extra, usePickPoint, pickPoint, profile, element);
}

namespace {

// The window's focused field when it is a numeric field without an interrogation kind that keeps
// a pick procedure (the utility dialog's rows); 0 otherwise.
int16_t FocusedPickField(int16_t window) {
  // editField counts from 0 and is -1 when no edit item is active, so adding 1 gives the item
  // number, or 0, which the range test refuses.
  int16_t item = 0;
  if (WindowPtr w = GetWindowOfNumber(window); w && IsDialog(w))
    item = int16_t(reinterpret_cast<DialogPeek>(w)->editField + 1);
  if (item < 1 || item > TKGetLastItem(window)) return 0;
  const DlogItemRec* rec = TKItemRec(window, item);
  return rec && IsNumericKind(rec->kind) && rec->extraLong == 0 && rec->extraPtr[2] ? item : int16_t(0);
}

}  // namespace

bool InterrogatePosition(int16_t window, const TPt3d& position) {
  const int16_t item = FocusedPickField(window);
  if (item == 0) return false;
  ItemPick pick;
  // pointGiven marks the pick as a bare position; InterrogatePick fills refIndex and refType
  // instead.
  pick.pointGiven = true;
  pick.x = position.x;
  pick.y = position.y;
  pick.z = position.z;
  return DeliverItemPick(window, item, pick);
}

void InterrogatePick(int16_t window, const GeoRef& ref, int32_t extra, bool shift, bool usePoint, const TPt3d* point,
                     int32_t value1, int32_t value2) {
  // Stays 0 for a window that is not a dialog. InterrogateIntoField is still called then, since a
  // native control is found by the focus and needs no item number.
  int16_t item = 0;
  if (WindowPtr w = GetWindowOfNumber(window); w && IsDialog(w))
    item = int16_t(reinterpret_cast<DialogPeek>(w)->editField + 1);
  // A numeric field without an interrogation kind that keeps a pick procedure (the utility
  // dialog's rows) takes the entity itself: a point entity or a line entity, nothing else.
  if (item >= 1 && item <= TKGetLastItem(window)) {
    if (FocusedPickField(window) == item) {
      if (ref.type != kGeoPoint && ref.type != kGeoLine) return;
      ItemPick pick;
      pick.refIndex = ref.slot;
      pick.refType = ref.type;
      DeliverItemPick(window, item, pick);
      return;
    }
  }
  InterrogateIntoField(window, item, ref, shift, &extra, usePoint, point, &value1, &value2);
}

// A handle is kept once per group but may be in several groups. The lookup creates the entries for
// the window and the group when they are missing.
int32_t qv_SetInterrogGroup(int16_t window, int32_t group, intptr_t handle) {
  if (window < kFirstModuleWindow || window > kLastModuleWindow) return -3;
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return -3;
  if (!ZMKXWinIsWindowSubclassed(w)) return -1;
  std::vector<intptr_t>& list = gGroups[window][group];
  if (std::find(list.begin(), list.end(), handle) != list.end()) return -2;
  list.push_back(handle);
  return 0;
}

void ClearInterrogGroupsForTests() { gGroups.clear(); }
