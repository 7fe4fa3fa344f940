#include "toolpaths/duz3/body_collection.h"

#include <algorithm>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "toolpaths/nckernel/nc_stop_poll.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "solids/build/solid_history.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "geometry/coord_systems.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/face_marks.h"
#include "toolpaths/solidsupport/solid_clipping.h"

namespace {

// The body's precise box in the operation's CS, in part units; a body made for the run without
// a CS of its own (cs 0) is taken as it lies.
CBox3d BodyBoxInCS(const SolidBodyRef& ref) {
  CBox3d box;
  GetBodyPreciseBox(CBiBody(ref.body()), ref.cs(), int16_t(GetCurOpCS()), box);
  return box;
}

// The body cut to the box (given in the operation CS); a plain copy when the block or the
// intersection fails (the whole body then goes on: slower, never less material).
CBiId ClipBodyToBox(const SolidBodyRef& ref, const CBox3d& box) {
  auto& h = Duz3BodyHooks::Get();
  if (h.clipToBox) {
    if (const CBiId cut = h.clipToBox(ref.body(), box); uint64_t(cut) != 0) return cut;
    return BiBodyDuplicate(ref.body());
  }
  BoxList one;
  one.boxes.push_back(box);
  return ClipSolid(ref.body(), one, ref.cs(), int16_t(GetCurOpCS()));
}

}  // namespace

Duz3BodyHooks& Duz3BodyHooks::Get() {
  static Duz3BodyHooks hooks;
  return hooks;
}

SolidBodyRef SolidBodyRef::OfBody(CBiId body, uint16_t flags) {
  SolidBodyRef r;
  r.rec_ = std::make_shared<Record>();
  r.rec_->body = body;
  r.rec_->flags = flags;
  return r;
}

SolidBodyRef SolidBodyRef::OfSolid(int32_t solid, uint16_t flags) {
  SolidBodyRef r = OfBody(GetSolidBiId(solid), flags);
  r.rec_->solid = solid;
  r.rec_->cs = GetSolidCS(solid);
  return r;
}

SolidBodyRef SolidBodyRef::Temporary(CBiId body, int16_t cs, uint16_t flags) {
  SolidBodyRef r = OfBody(body, flags);
  r.rec_->cs = cs;
  r.rec_->owned = true;
  r.rec_->solid = AddTemporarySolid(body, cs);
  if (r.rec_->solid > 0) RecordAuxiliarySolid(r.rec_->solid);
  return r;
}

SolidBodyRef::Record::~Record() {
  if (!owned) return;
  // The slot may have been given back already (a part closed under the run): the body goes
  // in any case, it was made for this run alone.
  if (solid > 0) RemoveTemporarySolid(solid, body);
  if (uint64_t(body) != 0 && CBiBody(body).is()) BiBodyDestroy(body);
}

bool BodyHasSeveralLumps(CBiId body) {
  const CBiBody b(body);
  return b.n_topologies() > 1 || b.n_solidregions() > 1;
}

void SolidBodyRef::SplitLumps(const SolidBodyRef& ref, std::vector<SolidBodyRef>& out) {
  if (!ref) return;
  BiSilence quiet;
  const CBiId body = ref.body();
  if (!BodyHasSeveralLumps(body)) {
    out.push_back(ref);
    return;
  }
  MarkFaceSelections(body, true);
  BiErrorSet(0);
  CBiIds lumps;
  BiSetFission(body, &lumps);
  const bool split = BiError() == 0 && !lumps.empty();
  RemoveFaceMarks(body);
  if (!split) {
    // A failed split keeps the body whole rather than losing its material.
    for (CBiId l : lumps) BiBodyDestroy(l);
    out.push_back(ref);
    return;
  }
  for (CBiId l : lumps) {
    ReselectMarkedFaces(l);
    RemoveFaceMarks(l);
    out.push_back(Temporary(l, ref.cs(), ref.flags()));
  }
}

bool SolidBodyRef::ClipToRegion(const SolidBodyRef& ref, const BoxList& region, SolidBodyRef& out) {
  if (!ref || uint64_t(ref.body()) == 0 || !CBiBody(ref.body()).is() || region.IsEmpty()) return false;
  const CBox3d box = BodyBoxInCS(ref);
  if (!region.TouchesBoxXY(box)) return false;
  if (region.BoxInsideXY(box)) {
    out = ref;
    return true;
  }
  const CBiId piece = ClipBodyToBox(ref, region.boxes[0]);
  // Not even a copy could be made: the whole body goes on rather than none of it.
  out = uint64_t(piece) != 0 ? Temporary(piece, ref.cs(), ref.flags()) : ref;
  return true;
}

int SolidBodyRef::ClipToRegions(const SolidBodyRef& ref, const BoxList& regions, std::vector<SolidBodyRef>& out) {
  std::vector<SolidBodyRef> lumps;
  SplitLumps(ref, lumps);
  auto& h = Duz3BodyHooks::Get();
  for (const CBox3d& box : regions.boxes) {
    BoxList one;
    one.boxes.push_back(box);
    for (const SolidBodyRef& lump : lumps) {
      // The kernel's own poll unless a caller put another in its place.
      if (h.stopPoll ? h.stopPoll() : NC_PollUserStop()) return NC_StatusUserStop;
      SolidBodyRef piece;
      if (ClipToRegion(lump, one, piece)) SplitLumps(piece, out);
    }
  }
  return 0;
}

void SolidBodyRef::ImprintShadows(SolidBodyRef& ref) {
  auto& h = Duz3BodyHooks::Get();
  if (!ref || !h.imprintShadows) return;
  const CBiId imprinted = h.imprintShadows(ref.body(), ref.cs(), int16_t(GetCurOpCS()));
  if (uint64_t(imprinted) != 0 && imprinted != ref.body()) ref = Temporary(imprinted, ref.cs(), ref.flags());
}

void SolidBodyRef::ImprintAllShadows(std::vector<SolidBodyRef>& list) {
  for (SolidBodyRef& r : list) ImprintShadows(r);
}

double Duz3ReachDistance(const NC_Tool& cutter, const trOpInfo& info) {
  double reach = cutter.Reach() + GetOpInfoTolerance(info);
  if (info.machineType() != 0) return reach;
  const double stock = info.GetStockA() + info.GetStockB() + info.GetStockC();
  if (info.kind() == 2) reach += stock;
  else if (info.kind() == 1)
    reach += std::max(stock, info.GetAltStockA() + info.GetAltStockB() + info.GetAltStockC());
  return reach;
}

int Duz3CollectBodies(double reach, std::vector<SolidBodyRef>& partLumps, std::vector<SolidBodyRef>& stockLumps) {
  partLumps.clear();
  stockLumps.clear();
  auto& h = Duz3BodyHooks::Get();
  std::vector<SolidBodyRef> part, stock;
  // The face information's own services unless a caller set others.
  if (h.collectBodies) h.collectBodies(part, stock);
  else GetProcessSolidRefs(&part, nullptr, &stock);
  // The stock goes in the fixture place: both are only deselected.
  if (h.prepareBodies) h.prepareBodies(part, stock);
  else MarkFaceSelection(&part, &stock, nullptr, nullptr, false);
  BoxList regions;
  if (h.reachRegions) h.reachRegions(part, reach, regions);
  else GetSelectedFaceBoxes(reach, part, regions);
  for (const SolidBodyRef& b : part)
    if (const int rc = SolidBodyRef::ClipToRegions(b, regions, partLumps)) return rc;
  for (const SolidBodyRef& b : stock)
    if (const int rc = SolidBodyRef::ClipToRegions(b, regions, stockLumps)) return rc;
  return 0;
}
