/*
 * Holds the rules of the pick records and their list: when two picks mean the same thing, when the
 * list is full and how repeated picks are merged. Searches append through Add, which applies the
 * limits. CollectSolidPicks runs the solids' search on the list and merges its faces into bodies
 * when face selection is off.
 */
#include "display/picking/pick_records.h"

#include "display/geowindow/display_options.h"
#include "display/picking/pick_scans.h"
#include "display/picking/solid_picks.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

PickRec::PickRec() { element.set_type(kFeatNothing); }

bool PickRec::Equals(const PickRec& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case kPickKindPoint:
    case kPickKindLine:
    case kPickKindCircle:
    case kPickKindCurve:
    case kPickKindSolid:
    case kPickKindDimension:
    case kPickKindText:
    case kPickKindHole:
      return geo == o.geo;
    case kPickKindToolPath:
    case kPickKindProfilePath:
      return ownerA == o.ownerA;
    case kPickKindFace:
    case kPickKindEdge:
    case kPickKindWire:
      // The parameter and the element are compared byte by byte, so 0.0 and -0.0 differ and a NaN
      // equals itself.
      return geo == o.geo && subId == o.subId && ownerA == o.ownerA && ownerB == o.ownerB &&
             std::memcmp(&param, &o.param, sizeof param) == 0 && element.type == o.element.type &&
             std::memcmp(element.u.raw, o.element.u.raw, sizeof element.u.raw) == 0;
    default:
      return false;
  }
}

PickRec MakeEntityPick(const GeoRef& ref, int32_t kind) {
  PickRec p;
  p.geo = ref;
  p.kind = kind;
  return p;
}

int32_t PickList::CountOfKind(int32_t kind) const {
  return int32_t(std::count_if(picks.begin(), picks.end(), [&](const PickRec& p) { return p.kind == kind; }));
}

bool PickList::IsFull(int32_t kind) const {
  // A limit of 0 means none.
  if (totalLimit > 0 && int64_t(picks.size()) >= totalLimit) return true;
  return kind != 0 && perKindLimit > 0 && CountOfKind(kind) >= perKindLimit;
}

bool PickList::Add(const PickRec& pick) {
  if (IsFull(pick.kind)) return false;
  picks.push_back(pick);
  return true;
}

void PickList::RemoveDuplicates(int32_t mode) {
  std::vector<PickRec> kept;
  kept.reserve(picks.size());
  std::set<std::pair<int32_t, int32_t>> seen;  // (kind, operation) or (kind, body)
  for (PickRec& p : picks) {
    if (mode == 1 && (p.kind == kPickKindToolPath || p.kind == kPickKindProfilePath)) {
      if (!seen.insert({p.kind, p.ownerA}).second) continue;
    } else if (mode == 0 && (p.kind == kPickKindFace || p.kind == kPickKindSolid)) {
      // Faces and solids share one key per body: face of 7, solid 7, face of 9 becomes solid 7,
      // solid 9, in the order first met.
      if (!seen.insert({kPickKindSolid, p.geo.slot}).second) continue;
      if (p.kind == kPickKindFace) {
        p.kind = kPickKindSolid;
        p.subId = 0;
      }
    }
    kept.push_back(std::move(p));
  }
  picks = std::move(kept);
}

bool PickList::CollectSolidPicks(Point local) {
  if (!IsDisplayBarItem6And7On()) return !Empty();
  PickSearch search = GetPickSearch(0x10);
  if (!search) return PickFaces(local, *this);
  const size_t before = picks.size();
  search(local, *this);
  // The merge goes over the whole list, not just the new picks, but runs only if this search added
  // some.
  if (picks.size() > before && GetDisplayBarItem(4) == 0) RemoveDuplicates(0);
  return !Empty();
}
