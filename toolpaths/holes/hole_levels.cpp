/*
 * Finds the Z levels at which a hole feature, point or circle starts and ends, for a process or
 * for the selection. Start and end measurements of holes pass through InHoleCS, which settles the
 * CS and turns setup failures into negative codes, and then reach the hole queries. The process
 * functions take counts and modes from the process's record and build a depth reference before
 * they measure. The selection functions choose an entry, measure holes through those functions and
 * read points and circles directly, answering 0 on failure.
 */
#include "toolpaths/holes/hole_levels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "platform/dialogs.h"
#include "toolpaths/holes/hole_fields.h"
#include "toolpaths/holes/hole_queries.h"

namespace {

// Runs query(cs) in the current operation CS, or in the hole's own CS, which is made current
// (and current for operations) for the query's duration and then put back.
template <class Query>
int32_t InHoleCS(bool ownCS, const GeoRef& hole, Query query) {
  if (!HoleQueriesReady() || hole.type != kGeoHole) return -1;
  if (!ownCS) return query(int16_t(GetCurOpCS()));
  // The former CS is read before anything is made, since without it there would be nothing to go
  // back to.
  const int16_t formerCS = GetCurCS();
  if (formerCS < 0) return -2;
  int32_t made = -1;
  // A usable CS number lies between 1 and 32767, because the CS calls below take it as int16_t.
  if (HoleQueryCreateCS(hole.slot, &made) != 0 || made <= 0 || made > INT16_MAX) return -3;
  const int16_t holeCS = int16_t(made);
  if (!SetCurCS(holeCS, false)) return -4;
  const uint16_t formerOpCS = GetCurOpCS();
  SetCurOpCS(uint16_t(holeCS));
  const int32_t code = query(holeCS);
  // Both settings are put back whatever code the query gave, the operation CS first, in reverse
  // order of the switch.
  SetCurOpCS(formerOpCS);
  SetCurCS(formerCS, false);
  return code;
}

trOpInfo ProcessInfo(int16_t process) {
  // The record starts zeroed, so a field that GetProcessOpInfo leaves unwritten reads as 0.
  trOpInfo info{};
  GetProcessOpInfo(&info, process);
  return info;
}

// A point's Z, or a circle's centre Z, in the current operation CS.
bool EntryZ(const GeoRef& ref, double* z) {
  double p[3] = {0, 0, 0};
  const int16_t cs = int16_t(GetCurOpCS());
  const bool ok = ref.type == kGeoPoint    ? GetGeoStartInCS(ref, cs, p)
                  : ref.type == kGeoCircle ? GetCircleCenterInCS(ref, cs, p)
                                           : false;
  // On failure z keeps the caller's value.
  if (ok) *z = p[2];
  return ok;
}

// A given reference is taken as it is, without the drillable test; one of another kind later fails
// in EntryZ and ends as height 0.
bool ChosenEntry(const GeoRef* ref, GeoRef* out) {
  if (ref) {
    *out = *ref;
    return true;
  }
  return FirstSelectedDrillable(out);
}

}  // namespace

int32_t HoleEndDepth(int32_t tool, bool ownCS, const HoleDepthRef* ref, const GeoRef& hole,
                     int32_t mode, double* z, double* diameter, double* diameter2) {
  return InHoleCS(ownCS, hole, [&](int16_t cs) {
    (void)tool;  // the queries measure the hole, whatever tool drills it
    return HoleQueryEndDepth(true, ref, hole.slot, mode, cs, z, diameter, diameter2);
  });
}

int32_t HoleStartDepth(bool ownCS, const HoleDepthRef* ref, const GeoRef& hole, int32_t mode,
                       double* z) {
  return InHoleCS(ownCS, hole, [&](int16_t cs) {
    // Mode 1 needs no depth reference: it takes the first of the two start levels and drops the
    // second.
    if (mode == 1) {
      double second = 0;
      return HoleQueryStartLevels(hole.slot, cs, z, &second);
    }
    return HoleQueryStartDepth(true, ref, hole.slot, mode, cs, z);
  });
}

bool HoleStartLevels(bool ownCS, const GeoRef& hole, double* first, double* second) {
  return InHoleCS(ownCS, hole, [&](int16_t cs) {
           return HoleQueryStartLevels(hole.slot, cs, first, second);
         }) == 0;
}

// Unlike the measuring calls this one involves no CS, so it does not pass through InHoleCS.
int32_t SetHoleDepthReference(const GeoRef& hole, int32_t count, const uint8_t* flags,
                              bool useFlags, HoleDepthRef* out) {
  if (!HoleQueriesReady() || hole.type != kGeoHole) return -1;
  return HoleQuerySetDepthRef(hole.slot, count, flags, useFlags, out);
}

bool IsDrillableEntry(const GeoRef& ref) {
  if (ref.type == kGeoHole) return true;
  // A point or circle connected to other geometry is part of a shape and is passed over; a hole
  // feature has already been accepted above.
  return (ref.type == kGeoPoint || ref.type == kGeoCircle) && !GeoIsConnected(ref);
}

bool FirstSelectedDrillable(GeoRef* out) {
  std::vector<GeoRef> refs;
  GetGeoSelectList().CollectAll(refs);
  for (const GeoRef& r : refs) {
    if (!IsDrillableEntry(r)) continue;
    // A null out is allowed for callers that only want to know whether there is an entry.
    if (out) *out = r;
    return true;
  }
  return false;
}

double SelectedHoleTopZ() {
  GeoRef r;
  // Only the first drillable entry counts: with a point selected before a hole the answer is 0,
  // not the hole's top.
  if (!FirstSelectedDrillable(&r) || r.type != kGeoHole) return 0;
  double z = 0;
  return HoleQueryTopZ(r.slot, &z) == 0 ? z : 0;
}

bool HoleTopForProcess(int16_t process, const GeoRef& hole, double* z) {
  if (!HoleQueriesReady() || hole.type != kGeoHole) return false;
  const trOpInfo info = ProcessInfo(process);
  HoleDepthRef ref{};
  // The count is at least 1, so a record holding 0 still refers to the first one.
  const int32_t count = std::max(1, info.get(OpInfoHole::kFirstHoleTopCount));
  if (SetHoleDepthReference(hole, count, nullptr, false, &ref) != 0) return false;
  const bool own = info.get(OpInfoHole::kHoleCSMode) == 4;
  return HoleStartDepth(own, &ref, hole, info.get(OpInfoHole::kTopMode), z) == 0;
}

bool HoleBottomForProcess(int16_t process, const GeoRef& hole, double* z) {
  if (!HoleQueriesReady() || hole.type != kGeoHole) return false;
  const trOpInfo info = ProcessInfo(process);
  HoleDepthRef ref{};
  // The bottom has its own count, separate from the one used for the top, so the two may refer to
  // different places in the hole.
  const int32_t count = std::max(1, info.get(OpInfoHole::kFirstHoleDepthCount));
  if (SetHoleDepthReference(hole, count, nullptr, false, &ref) != 0) return false;
  const bool own = info.get(OpInfoHole::kHoleCSMode) == 4;
  int32_t mode = info.get(OpInfoHole::kDepthMode);
  if (mode == 6) mode = 3;  // the absolute bottom is measured as the hole's own end depth
  // The end depth query also reports two diameters, which are not needed here.
  double diameter = 0, diameter2 = 0;
  return HoleEndDepth(int32_t(GetProcessTool(process)), own, &ref, hole, mode, z, &diameter,
                      &diameter2) == 0;
}

double SelectionBottomZ(int16_t process, const GeoRef* given) {
  GeoRef r;
  if (!ChosenEntry(given, &r)) return 0;
  double z = 0;
  if (r.type == kGeoHole) return HoleBottomForProcess(process, r, &z) ? z : 0;
  return EntryZ(r, &z) ? z : 0;
}

double SelectionTopZ(int16_t process, const GeoRef* given) {
  GeoRef r;
  if (!ChosenEntry(given, &r)) return 0;
  double z = 0;
  if (r.type == kGeoHole) return HoleTopForProcess(process, r, &z) ? z : 0;
  return EntryZ(r, &z) ? z : 0;
}

double SelectionStartZ(bool ownCS, const GeoRef* given) {
  GeoRef r;
  if (!ChosenEntry(given, &r)) return 0;
  double z = 0;
  if (r.type == kGeoHole) {
    double first = 0;
    // The second start level lands in z and is the answer; the first is dropped. No process record
    // is read on this path.
    return HoleStartLevels(ownCS, r, &first, &z) ? z : 0;
  }
  return EntryZ(r, &z) ? z : 0;
}

bool HasSelectedHoleFeatures() { return GetGeoSelectList().CountOfKind(kGeoHole) > 0; }

std::string FormatHoleLevel(double z, bool inch) {
  char text[64];
  // 1.25 becomes 1.25000 in an inch part and 1.250 otherwise. A huge value is cut to 63
  // characters, which keeps the length within the one byte that ShowSelectionBottomZ stores.
  std::snprintf(text, sizeof text, "%.*f", inch ? 5 : 3, z);
  return text;
}

void ShowSelectionBottomZ(WindowRecord* dialog, int16_t item) {
  if (!dialog) return;
  const std::string text = FormatHoleLevel(SelectionBottomZ(GetCurrentProcess(), nullptr),
                                           PartUnitsInches());
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(dialog, item, &type, &h, &box);
  if (!h) return;
  Str255 counted;
  // The dialog takes a counted string, a length byte and then the characters with no terminator:
  // 1.250 is stored as 5 followed by five characters.
  counted[0] = uint8_t(text.size());
  std::memcpy(counted + 1, text.data(), text.size());
  SetDialogItemText(h, counted);
}
