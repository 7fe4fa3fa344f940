/*
 * Holds tessellation records in one growable array and takes them from body faces to loops cut at
 * Z levels. TessellateBodies sizes the set and builds a record per body, NC_TessSet_PrepareAll
 * readies the records, and NC_TessSet_CutPart or NC_TessSet_CutStock sends them through
 * NC_Tess_CutLevels, which cuts, writes the loops into the regions and releases the record. The
 * calls have to come in that order, with a level getter made before a part cut. In the cutting
 * loops a status of 0 goes on to the next record and any other value ends the loop and is
 * returned.
 */
#include "toolpaths/duz3/tess_set.h"

#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "services/progress.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/duz3/duz3_fields.h"
#include "toolpaths/duz3/loop_output.h"
#include "toolpaths/nckernel/kernel_switches.h"
#include "toolpaths/nckernel/nc_dome.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_knob.h"
#include "toolpaths/nckernel/nc_stop_poll.h"
#include "toolpaths/nckernel/nc_tess_zcut.h"
#include "toolpaths/nckernel/offset_facet.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/face_info.h"
#include "toolpaths/solidsupport/z_getters.h"

NC_TessSet::~NC_TessSet() { NC_TessSet_Destroy(this); }

void NC_TessSet_Init(NC_TessSet* set) {
  set->items = nullptr;
  set->count = 0;
  set->capacity = 0;
  set->growBase = 16;
}

// The fields end as those of an empty set, so an explicit call followed by the destructor finds no
// records and deletes a null pointer. growBase keeps its value for later growth.
void NC_TessSet_Destroy(NC_TessSet* set) {
  for (int32_t i = 0; i < set->count; ++i) NC_Tess_Destroy(&set->items[i]);
  delete[] set->items;
  set->items = nullptr;
  set->count = 0;
  set->capacity = 0;
}

void NC_TessSet_Resize(NC_TessSet* set, int32_t n, bool exact) {
  if (n < 0) n = 0;
  // Surplus records go first, because the move into a new array below covers just the records
  // under n.
  for (int32_t i = n; i < set->count; ++i) NC_Tess_Destroy(&set->items[i]);
  int32_t capacity = set->capacity;
  if (exact) {
    capacity = n;
  } else if (capacity < n) {
    // Growth restarts from the base, not from the present capacity: with a base of 16, asking for
    // 40 records gives 16, 32, 64. A base of zero or less would keep the doubling from ever
    // reaching n, so 16 is used then.
    capacity = set->growBase > 0 ? set->growBase : 16;
    while (capacity < n) capacity *= 2;
  }
  const int32_t kept = std::min(n, set->count);
  if (capacity != set->capacity) {
    NC_Tess* items = capacity > 0 ? new NC_Tess[capacity] : nullptr;
    // Each kept record moves into its new slot: its owned data change hands, nothing in the
    // record points into the record itself. The slots past it are left destroyed, as every slot
    // past the count is, until a resize takes them into use.
    for (int32_t i = 0; i < kept; ++i) {
      // new[] has already constructed this slot, so that object is ended before the kept record is
      // move-constructed in its place; otherwise its destructor would be skipped.
      std::destroy_at(&items[i]);
      std::construct_at(&items[i], std::move(set->items[i]));
    }
    for (int32_t i = kept; i < capacity; ++i) NC_Tess_Destroy(&items[i]);
    delete[] set->items;
    set->items = items;
    set->capacity = capacity;
  }
  for (int32_t i = kept; i < n; ++i) NC_Tess_Init(&set->items[i]);
  set->count = n;
}

void TessellateFaces(const SolidBodyRef& ref, const CFaceInfo& info, std::vector<NC_TessFace>& list) {
  // Emptied before the body is opened: TessellateBodies reuses one list for all bodies, and a
  // reference that fails to open must not inherit the faces of the body before it.
  list.clear();
  RefBody rb;
  if (!OpenRefBody(ref, rb)) return;
  // Every face of the body, walls and undersides included: the cutter meets them all.
  FaceEntryList faces;
  GatherBodyFaces(ref, info, false, true, false, faces);
  const UBiEntity body = CBiBody(rb.body).entity();
  for (int32_t i = 0; i < faces.count; ++i)
    if (faces[i].faceClass != 0) list.push_back({UBiEntity(faces[i].face), int16_t(faces[i].solidCS), body});
}

int32_t TessellateBodies(const std::vector<SolidBodyRef>& bodies, std::shared_ptr<NC_Tool> cutter, double floorZ,
                         double tol, NC_TessSet* set) {
  NC_TessSet_Resize(set, int32_t(bodies.size()), true);
  const CAnyFaceInfo any;
  std::vector<NC_TessFace> faces;
  for (int32_t i = 0; i < set->count; ++i) {
    // Polled ahead of each body, so a stop takes effect between bodies and the records already
    // created stay in the set.
    if (NC_PollUserStop()) return NC_StatusUserStop;
    TessellateFaces(bodies[size_t(i)], any, faces);
    // A record without usable blocks stays in the set; the preparation and the cut pass it by.
    NC_Tess_Create(&set->items[i], floorZ, faces.data(), int32_t(faces.size()), cutter.get(), tol);
  }
  return 0;
}

namespace {

void DrawDomes(const NC_Facets& f) {
  for (int32_t i = 0; i < f.domeCount; ++i) NC_Dome_Draw(&f.domes[i], 1);
}

bool AnyShow3Switch() {
  const DebugSwitches& sw = GetDebugSwitches();
  for (int32_t k = kSwitchShow3I; k <= kSwitchShow3I + 6; ++k)
    if (IsDebugSwitchOn(sw, k)) return true;
  return false;
}

void RecordDisplays(NC_Tess* t) {
  if (NC_SwitchOn("FACETOFF")) {
    NC_Facets_DrawPositive(&t->facets, 2);
    NC_Facets_DrawBorderOffsets(&t->facets, t->tool, 1);
  }
  if (NC_SwitchOn("EDGE")) NC_Edge_DrawChains(t->creases);
  if (NC_SwitchOn("TUBE")) NC_Edge_DrawFans(t->creases);
  if (NC_SwitchOn("KNOB")) NC_Knob_DrawChains(t->knobs);
  if (NC_SwitchOn("SILE")) NC_Edge_DrawChains(t->silhouettes);
  if (NC_SwitchOn("SILF")) NC_Edge_DrawPanels(t->silhouettes);
  if (NC_SwitchOn("SILT")) NC_Edge_DrawFans(t->silhouettes);
  if (NC_SwitchOn("SHOW2_Y")) DrawDomes(t->facets);
  if (AnyShow3Switch()) {
    CDisplayProcessor display;
    NC_Tess_Visit(t, display);
  }
}

}  // namespace

void NC_TessSet_PrepareAll(NC_TessSet* set) {
  ProgressScope progress(1);
  for (int32_t i = 0; i < set->count; ++i) {
    // Each step asks for one part in the number of records left: with 4 records the values are
    // 1/4, 1/3, 1/2 and 1, which are equal quarters when each is taken of the remainder.
    progress->push(1.0 / double(set->count - i));
    NC_Tess* t = &set->items[i];
    // Drawn ahead of NC_Tess_Prepare to show the facets as created; the displays in RecordDisplays
    // follow the preparation.
    if (NC_SwitchOn("FACETPS")) NC_Facets_DrawAll(&t->facets, 0);
    NC_Tess_Prepare(t);
    RecordDisplays(t);
    progress->pop();
  }
}

std::shared_ptr<CTessInfo> MakeTessInfo(int16_t process, const NC_TessSet* set) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  if (!IsStepModeOne(info) || !set || set->count < 1) return {};
  auto t = std::make_shared<CTessInfo>();
  // Just the node pointers are copied, so the info is usable no longer than the records keep their
  // nodes.
  for (int32_t i = 0; i < set->count; ++i) t->nodes.push_back(set->items[i].nodes);
  return t;
}

namespace {

FirstPartZGetterFactory& Factory() {
  // A function-local static is constructed on first use, so a factory can be installed even while
  // other static objects are being initialised.
  static FirstPartZGetterFactory f;
  return f;
}

}  // namespace

FirstPartZGetterFactory SetFirstPartZGetterFactory(FirstPartZGetterFactory factory) {
  return std::exchange(Factory(), std::move(factory));
}

std::shared_ptr<CZGetter> MakeFirstPartZGetter(int16_t process, double cornerRadius,
                                               const std::vector<double>& flatZs, bool useFlats,
                                               uint8_t levelFlagSwitch, const NC_TessSet* set) {
  std::shared_ptr<CTessInfo> tess = MakeTessInfo(process, set);
  // A factory may decline by returning null, and the standard getter is then built. The factory
  // gets its own copy of the tess reference, which leaves the original to be moved into that
  // getter.
  if (const FirstPartZGetterFactory& f = Factory())
    if (auto g = f(process, tess, cornerRadius, flatZs, useFlats, levelFlagSwitch)) return g;
  return std::make_shared<C1stPartZGetter>(process, std::move(tess), cornerRadius, flatZs, useFlats,
                                           levelFlagSwitch != 0);
}

int32_t NC_TessSet_CutPart(NC_TessSet* set, const std::shared_ptr<CZGetter>& getter, int32_t direction,
                           CRgnContainer** regions, NC_LoopGroups& groupsOut) {
  ProgressScope progress(1);
  for (int32_t i = 0; i < set->count; ++i) {
    progress->push(1.0 / double(set->count - i));
    int32_t r;
    if (i == 0) {
      r = NC_Tess_CutLevels(&set->items[0], *getter, direction, regions, groupsOut);
    } else {
      // Built after record 0 has gone through the cut with the getter itself, and anew for each
      // later record, so no later record takes over a getter that another has used.
      CSubseqPartZGetter later(*getter);
      NC_LoopGroups dropped;
      r = NC_Tess_CutLevels(&set->items[i], later, direction, regions, dropped);
    }
    // Popped before the result is tested, so an early return leaves the progress steps balanced.
    progress->pop();
    if (r != 0) return r;
  }
  return 0;
}

int32_t NC_TessSet_CutStock(NC_TessSet* set, const std::vector<double>& levels, double tol, int32_t direction,
                            CRgnContainer** regions) {
  ProgressScope progress(1);
  for (int32_t i = 0; i < set->count; ++i) {
    progress->push(1.0 / double(set->count - i));
    // The cut takes its getter by non-const reference, so each record gets a fresh one that starts
    // from the same levels.
    CNonPartZGetter getter(levels, tol);
    NC_LoopGroups dropped;
    const int32_t r = NC_Tess_CutLevels(&set->items[i], getter, direction, regions, dropped);
    progress->pop();
    if (r != 0) return r;
  }
  return 0;
}

int32_t NC_Tess_CutLevels(NC_Tess* tess, CZGetter& getter, int32_t direction, CRgnContainer** regions,
                          NC_LoopGroups& groupsOut) {
  // Cleared up front, so a failed cut or the NOCUT switch hands back no groups from an earlier
  // call.
  groupsOut.clear();
  if (!NC_SwitchOn("NOCUT")) {
    NC_LoopGroups list;
    const int32_t r = NC_Tess_ZCut_2(tess, getter, list);
    if (r != 0) return r;
    // Has to run before the move: it brings the groups in list to their nominal Z, and groupsOut
    // then receives them corrected.
    WriteLevelLoops(list, getter, direction, regions);
    groupsOut = std::move(list);
  }
  NC_Tess_Release(tess);
  return 0;
}

void WriteLevelLoops(NC_LoopGroups& groups, const CZGetter& getter, int32_t direction, CRgnContainer** regions) {
  // The Z correction comes before the append so that the regions receive loops at the level's
  // nominal Z.
  SyncLoopGroupZ(getter, groups);
  AppendLoopGroups(groups, direction, regions);
}

void GetLevelZs(const CZGetter& getter, std::vector<double>& list) {
  const auto& levels = getter.Levels();
  list.resize(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) list[i] = levels[i]->NominalZ();
}

void GetLevelFlags(const CZGetter& getter, std::vector<bool>& bits) {
  const auto& levels = getter.Levels();
  bits.resize(levels.size(), false);
  for (size_t i = 0; i < levels.size(); ++i) bits[i] = levels[i]->IsFlat();
}

void NC_LGroup_SyncZ(NC_LoopGroup* group, double z) {
  // With a unit tolerance of 0.001 the limit is 0.0000002; smaller drift is left alone, which
  // spares rewriting the loops.
  if (std::fabs(group->z - z) > UnitTolerance() * 0.0002) {
    // Stored first, since NC_LGroup_SetZ is given the group alone and has no other source for the
    // new Z.
    group->z = z;
    NC_LGroup_SetZ(group);
  }
}

void SyncLoopGroupZ(const CZGetter& getter, NC_LoopGroups& groups) {
  const auto& levels = getter.Levels();
  // Groups and levels are paired by index, so differing counts leave no reliable pairing. A null
  // group still holds its place and is passed over.
  if (levels.size() != groups.size()) return;
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i]) NC_LGroup_SyncZ(groups[i].get(), levels[i]->NominalZ());
}
