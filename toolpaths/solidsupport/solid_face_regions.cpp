#include "toolpaths/solidsupport/solid_face_regions.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "services/progress.h"
#include "services/surface_progress.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/face_loop_set.h"
#include "solids/profiles/face_stamps.h"
#include "solids/profiles/slice_loop_set.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/pocket/solid_profile_paths.h"
#include "toolpaths/solidsupport/depth_levels.h"

// Face ids: the callers' vectors name the faces of the process's face list in the order they
// were chosen (their selection stamps): faceIds[i] is the id the moves made from the i-th chosen
// face carry, markMoves[i] non-zero marks those moves while mark-move stamping is on (offset 3520
// set, the part pass; for the outline way its first pass). The loop sets stamp the moves they
// write (face_stamps.h); the pocket's last offset stamps its moves with their indices, so they
// are stamped again after it.

namespace {

constexpr OpInfoField<int32_t> kSolidPassState{3432};
constexpr OpInfoField<double> kPartAllowance{3444};
constexpr OpInfoField<double> kExtraWall{3119};
constexpr OpInfoField<uint8_t> kStrictFaceList{3520};
// The gap (metres) within which the sheets of neighbouring faces are sewn: their edges are one.
constexpr double kSewGap = 1e-6;

// The modeller's silent-error mode on for a scope, the previous mode back on every way out.
class SilentModeller {
 public:
  SilentModeller() : previous_(BiErrorSilent(1)) {}
  ~SilentModeller() { BiErrorSilent(previous_); }
  SilentModeller(const SilentModeller&) = delete;
  SilentModeller& operator=(const SilentModeller&) = delete;

 private:
  int previous_;
};

// Another CS current for a scope, put back on every way out.
class CurrentCSScope {
 public:
  explicit CurrentCSScope(int16_t cs) : previous_(GetCurCS()) {
    if (cs != previous_) SetCurCS(cs, false);
  }
  ~CurrentCSScope() {
    if (GetCurCS() != previous_) SetCurCS(previous_, false);
  }
  CurrentCSScope(const CurrentCSScope&) = delete;
  CurrentCSScope& operator=(const CurrentCSScope&) = delete;

 private:
  int16_t previous_;
};

// A temporary region set of its own, closed unless handed over.
class TempRegions {
 public:
  TempRegions() { OpenRgnPath(&set_, 2, -1, 1, true); }
  ~TempRegions() { CloseRgnPath(&set_); }
  TempRegions(const TempRegions&) = delete;
  TempRegions& operator=(const TempRegions&) = delete;
  CRgnContainer* get() const { return set_; }
  CRgnContainer* release() {
    CRgnContainer* s = set_;
    set_ = nullptr;
    return s;
  }

 private:
  CRgnContainer* set_ = nullptr;
};

bool Usable(const SolidRec& r) { return r.status != 1 && r.status != 2; }

// The direction -Z of CS from, in the CS of a solid.
CBiVector DownIn(int16_t from, int16_t solidCS) {
  TPt3d v{0, 0, -1};
  TransformVecCS(v, from, solidCS);
  return CBiVector(v.x, v.y, v.z);
}

// The listed face's mark value, or -1 when the face is not in the list as a face.
int32_t ListedMark(const CSolidList& list, int32_t solid, const CBiFace& face) {
  SolidListPos pos;
  if (!list.Find(solid, face.entity(), &pos) || list.KindAt(pos) != kSolidListFace) return -1;
  return list.ValueAt(pos);
}

int32_t FaceCount(const CBiBody& body) {
  int32_t n = 0;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) ++n;
  return n;
}

// One progress step of 1/remaining around each face, closed however the face ends.
class FaceStep {
 public:
  FaceStep(CUtProgress& p, int32_t remaining) : p_(p) { p_.push(1.0 / double(std::max<int32_t>(1, remaining))); }
  ~FaceStep() { p_.pop(); }
  FaceStep(const FaceStep&) = delete;
  FaceStep& operator=(const FaceStep&) = delete;

 private:
  CUtProgress& p_;
};

// The faces of the process's face list used by a pass, with the ids and flags the caller gave
// them by the order of their choice; no ids given, no stamps.
FaceStamps StampsForPass(int32_t pass, bool stamping, const std::vector<int32_t>& faceIds,
                         const std::vector<int32_t>& markMoves) {
  FaceStamps out;
  out.stamping = stamping;
  if (faceIds.empty()) return out;
  const CSolidList& list = GetSolidSelectList();
  struct Chosen {
    int32_t stamp, solid, tag, value;
  };
  std::vector<Chosen> chosen;
  for (int n = 0; CSolidListBody* b = list.NthBody(n); ++n)
    for (int i = 0; i < b->Size(); ++i)
      if (b->At(i).kind == kSolidListFace) chosen.push_back({b->At(i).stamp, b->Solid(), b->At(i).tag, b->At(i).value});
  std::stable_sort(chosen.begin(), chosen.end(), [](const Chosen& a, const Chosen& b) { return a.stamp < b.stamp; });
  for (size_t k = 0; k < chosen.size() && k < faceIds.size(); ++k) {
    const Chosen& c = chosen[k];
    if (c.value != pass) continue;
    const SolidRec* r = GetSolidRecPtr(c.solid);
    if (!r || !Usable(*r)) continue;
    const CBiBody body{CBiId(r->bodyId)};
    for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next())
        if (int32_t(f.entity()) == c.tag)
          out.faces.push_back(FaceStamp{FaceLoopFace{f.id(), r->cs, body.id()}, faceIds[k],
                                        k < markMoves.size() && markMoves[k] != 0});
  }
  return out;
}

// The outline way's walk: the faces used are selected in the modeller and, solid by solid,
// become sheets whose records the set takes over; the up-facing ones give their depths.
int16_t WalkOutlineFaces(SliceLoopSet& set, int32_t pass, CUtProgress& progress) {
  const CSolidList& list = GetSolidSelectList();
  const int32_t count = SolidCount();
  // A part solid with its byte at 8 clear gives no face to this way.
  const auto usable = [](const SolidRec& r) { return Usable(r) && !(r.type == 0 && r.selected == 0); };
  int32_t total = 0;
  for (int32_t s = 1; s <= count; ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (r && usable(*r)) total += FaceCount(CBiBody(CBiId(r->bodyId)));
  }
  if (total == 0) return kFaceRegionsNone;
  int32_t done = 0;
  for (int32_t s = 1; s <= count; ++s) {
    const SolidRec* rp = GetSolidRecPtr(s);
    if (!rp || !usable(*rp)) continue;
    const SolidRec rec = *rp;
    const CBiBody body{CBiId(rec.bodyId)};
    const bool listTest = !((rec.type == 1 && pass == 2) || (rec.type == 2 && pass == 1));
    const CBiVector down = DownIn(GetCurCS(), rec.cs);
    std::vector<CBiFace> marked;  // selected here, to be let go again
    bool any = false;
    int16_t status = 0;
    for (CBiTopology t = body.first_topology(); t.is() && status == 0; t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
        FaceStep step(progress, total - done++);
        if (set.user_stopped()) {
          status = kFaceRegionsStopped;
          break;
        }
        if (listTest && ListedMark(list, s, f) != pass) continue;
        if (!f.selected()) {
          f.select(0);
          marked.push_back(f);
        }
        any = true;
        if (f.classify(down) == kBiFaceFacing) set.add_face_top(f, rec.cs);
      }
    if (status == 0 && any) {
      CBiIds sheets = BiBodyFacesToSheets(body.id(), 1);
      // Each face is a sheet of its own: a cut through sheets apart gives one open piece per
      // face. Sewn where they meet, neighbouring faces give one chain round the level.
      CBiIds sewn;
      if (sheets.size() > 1 && BiSheetKnit(1, sheets, &sewn, 0, 0, kSewGap) > 0) {
        for (CBiId s : sheets) BiBodyDestroy(s);
        sheets = sewn;
      }
      for (CBiId sheet : sheets) {
        SolidRec copy = rec;
        copy.bodyId = uint64_t(sheet);
        set.add_solid(copy);
      }
    }
    for (CBiFace& f : marked) f.deselect(0);
    if (status != 0) return status;
  }
  return 0;
}

// The boundary way's walk.
int16_t WalkBoundaryFaces(FaceLoopSet& set, const trOpInfo& info, int32_t pass, bool takeClass3,
                          CUtProgress& progress, int32_t& added) {
  const CSolidList& list = GetSolidSelectList();
  const bool strict = info.get(kStrictFaceList) != 0;
  const int32_t count = SolidCount();
  int32_t total = 0;
  for (int32_t s = 1; s <= count; ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (r && Usable(*r)) total += FaceCount(CBiBody(CBiId(r->bodyId)));
  }
  if (total == 0) return kFaceRegionsFailed;
  const int16_t cs = GetCurCS();
  int32_t done = 0;
  for (int32_t s = 1; s <= count; ++s) {
    const SolidRec* rp = GetSolidRecPtr(s);
    if (!rp || !Usable(*rp)) continue;
    const SolidRec rec = *rp;
    const CBiBody body{CBiId(rec.bodyId)};
    const CBiVector down = DownIn(cs, rec.cs);
    for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
        FaceStep step(progress, total - done++);
        if (set.user_stopped()) return kFaceRegionsStopped;
        const int32_t mark = ListedMark(list, s, f);
        if (mark < 0) {
          if (strict || rec.type != 2) continue;
        } else if (mark != pass) {
          if (pass == 0) continue;
          if (pass == 1 && rec.type != 2) continue;
          if (pass == 2 && rec.type != 1) continue;
        }
        switch (f.classify(down)) {
          case kBiFaceFacing:
            // The floors and tops give the depths the walls' loops are cut at.
            if (takeClass3) set.add_face_top(f.id(), rec.cs, body.id()), ++added;
            break;
          case kBiFaceSquare:
            set.add_face(f.id(), rec.cs, body.id());
            ++added;
            break;
          case kBiFaceAlong:
            break;
          default:
            return kFaceRegionsFailed;
        }
      }
  }
  return 0;
}

// Every region of the set moved out (or in) by o in two halves, the moves stamped with their
// indices: the side is the region's material side for the cut direction.
void OffsetPocketRegions(CRgnContainer*& set, double o, int32_t side) {
  TempRegions moved;
  const CIndexStamper stamper;
  for (const auto& region : set->regions) {
    CPathRgn copy = *region;
    const bool plus = side != 0 ? copy.direction() == 1 : copy.direction() != 1;
    const double h = plus ? o / 2 : -o / 2;
    copy.offset(h, 0, nullptr, &stamper);
    copy.offset(h, 0, nullptr, &stamper);
    RgnContainerAdd(moved.get(), copy);
  }
  CloseRgnPath(&set);
  set = moved.release();
}

// The regions of source added to *target (made when null).
void HandOver(CRgnContainer*& source, CRgnContainer** target) {
  if (!*target) {
    *target = source;
    source = nullptr;
    return;
  }
  for (const auto& region : source->regions) RgnContainerAdd(*target, *region);
  CloseRgnPath(&source);
}

double KindAllowance(const trOpInfo& info, int32_t pass) {
  if (pass == 0) return info.get(kPartAllowance);
  if (pass == 1) return info.GetKindParamA();
  return 0;
}

// The regions of a set into a stored path: their moves appended and their table as its region
// block, so that the path reads back as the same regions.
void WriteRegionsToPath(CRgnContainer& set, CPath& path) {
  if (!path.is_open() && !path.open(2, -1)) return;
  std::vector<RgnTableRecord> records;
  for (const auto& region : set.regions) {
    RgnTableRecord rec{region->z(), region->direction(), {}};
    for (const CPathShape& s : region->shapes()) {
      const int32_t first = path.count();
      CFeature f;
      for (int32_t i = s.first; i <= s.last; ++i)
        if (region->path()->get(i, f)) path.append(f);
      rec.shapes.push_back(RgnTableShape{s.closed, s.outer, first, path.count() - 1});
    }
    records.push_back(std::move(rec));
  }
  const std::vector<uint8_t> table = EncodeRegionTable(records);
  path.set_block(kPathRegionBlockId, table.data(), int32_t(table.size()));
}

// The contour entries' common frame: a new temporary set built by the way, which on success
// replaces set 0 of the renewed sets.
int16_t IntoContourSets(ContourRegionSets& sets, const std::function<int16_t(CRgnContainer**)>& build) {
  CRgnContainer* fresh = nullptr;
  OpenRgnPath(&fresh, 2, -1, 1, true);
  const int16_t r = build(&fresh);
  if (r != 0) {
    CloseRgnPath(&fresh);
    return r;
  }
  RenewPathBuffers(sets, true, true, true, true, true);
  RgnSetReplace(&sets[0], fresh);
  return 0;
}

}  // namespace

// The solid passes' tolerance is the lift of a level on a flat face, which the section loops
// read when they cut (SliceLoopLevelHooks::cutTolerance).
double SetSolidPassTolerance(const trOpInfo& info) {
  SetLevelLiftToTolerance(info);
  return LevelLift();
}

int16_t BuildSolidFaceRegions(trOpInfo& info, int32_t tool, CRgnContainer** regions, int32_t pass, bool pocket,
                              double d, double e, bool* madeSheets, bool firstPass,
                              const std::vector<int32_t>& faceIds, const std::vector<int32_t>& markMoves) {
  ProgressScope progress(1);
  info.set(kSolidPassState, int32_t(0));
  SilentModeller silent;
  const double m = GetMTlCornerRad(tool) + d;
  const double o = std::max(0.0, GetMTlRad(tool) + e + d - m);
  const double t = GetOpInfoTolerance(info);
  const int32_t side = GetOpInfoSetting(info, tool);
  if (madeSheets) *madeSheets = false;

  SliceLoopSet set(m, o, t / 2);
  progress->push(0.25);
  const int16_t walked = WalkOutlineFaces(set, pass, *progress);
  progress->pop();
  if (walked != 0) return walked;
  if (set.solids().empty()) return kFaceRegionsNone;

  progress->title(CUtString(GetSurfaceProgressTitle(5)));
  if (m > 0.00005) {
    progress->push(0.5);
    const int16_t r = set.offset_solids();
    progress->pop();
    if (r != 0) return r == kFaceRegionsStopped ? r : kFaceRegionsFailed;
    if (madeSheets) *madeSheets = true;
    set.set_base_offset(m - d);
  }
  // Mark-move stamping on the first pass, for the part faces with offset 3520 set; otherwise the
  // plain face ids.
  const FaceStamps stamps =
      StampsForPass(pass, firstPass && pass == 0 && info.get(kStrictFaceList) != 0, faceIds, markMoves);
  set.set_faces(stamps);
  // The levels: the process's depth cuts with the up-facing faces' depths among them.
  std::vector<double> depths;
  std::vector<bool> bits;
  set.levels_from_process(info, false, depths, bits);

  progress->title(CUtString(GetSurfaceProgressTitle(1)));
  progress->push(0.9);
  const int16_t cut = set.slice_solids();
  progress->pop();
  if (cut != 0) return cut == kFaceRegionsStopped ? cut : kFaceRegionsFailed;
  if (pocket) {
    set.drop_open_loops();
    if (!set.has_valid_loop()) return kFaceRegionsNoLoop;
  } else if (o > 0.00005) {
    // The flat part of the tool: crossings, the loops' offsets, the merges at one level.
    set.find_crossings();
    const int16_t r = set.offset_loops();
    if (r != 0) return r == kFaceRegionsStopped ? r : kFaceRegionsFailed;
    set.merge_same_level_loops();
  }
  set.set_direction(side);
  set.sort_loops();
  TempRegions made;
  set.regions_by_level(*made.get());
  CRgnContainer* built = made.release();
  if (pocket) {
    OffsetPocketRegions(built, o, side);
    StampRegionMoves(*built, stamps);
  }
  HandOver(built, regions);
  return 0;
}

int16_t BuildSolidFaceBoundaries(const trOpInfo& info, int32_t tool, CRgnContainer** regions, int32_t pass,
                                 bool takeClass3, bool markFlag, const std::vector<int32_t>& faceIds,
                                 const std::vector<int32_t>& markMoves) {
  ProgressScope progress(1);
  SilentModeller silent;
  FaceLoopSet set;
  const CurrentCSScope cs{int16_t(GetCurOpCS())};
  const double t = GetOpInfoTolerance(info);
  const double radius = GetMTlRad(tool);
  const double x = KindAllowance(info, pass);

  int32_t added = 0;
  progress->push(0.25);
  const int16_t walked = WalkBoundaryFaces(set, info, pass, takeClass3, *progress, added);
  progress->pop();
  if (walked != 0) return walked;
  if (added == 0) return kFaceRegionsNone;
  if (!set.build_loops(GetCurCS(), 0, 0, true, true, t)) return kFaceRegionsStopped;

  int32_t side = GetOpInfoSetting(info, tool);
  if (pass == 2 && (side == 0 || side == 1)) side = 1 - side;
  set.set_direction(side);
  set.bridge_open_loops(t);
  set.offset_loops(radius, x);
  set.merge_overlapping_loops();
  if (set.active_loop_count() == 0) return kFaceRegionsNone;
  std::vector<double> levels;
  std::vector<bool> flags;
  set.levels_from_process(info, false, levels, flags);
  // With the mark flag the ids with mark-move stamping (on for the part pass with offset 3520
  // set), otherwise the plain ids.
  set.set_face_stamps(StampsForPass(pass, markFlag && pass == 0 && info.get(kStrictFaceList) != 0, faceIds, markMoves));
  TempRegions made;
  set.regions_by_level(*made.get());
  CRgnContainer* built = made.release();
  HandOver(built, regions);
  return 0;
}

int16_t ContourFaceRegions(const trOpInfo& info, int32_t tool, ContourRegionSets& sets,
                           const std::vector<int32_t>& faceIds, const std::vector<int32_t>& markMoves) {
  SetSolidPassTolerance(info);
  trOpInfo work = info;
  bool made = false;
  return IntoContourSets(sets, [&](CRgnContainer** fresh) {
    return BuildSolidFaceRegions(work, tool, fresh, 0, false, work.get(kPartAllowance), work.get(kExtraWall), &made,
                                 true, faceIds, markMoves);
  });
}

int16_t ContourFaceBoundaries(const trOpInfo& info, int32_t tool, ContourRegionSets& sets,
                              const std::vector<int32_t>& faceIds, const std::vector<int32_t>& markMoves) {
  return IntoContourSets(sets, [&](CRgnContainer** fresh) {
    return BuildSolidFaceBoundaries(info, tool, fresh, 0, true, true, faceIds, markMoves);
  });
}

uint16_t BuildSolidProfilePath(const trOpInfo& info, int32_t tool, CPath& path, int32_t stage, double offset,
                               bool& madeSheets, const std::vector<int32_t>& faceIds,
                               const std::vector<int32_t>& markMoves) {
  trOpInfo work = info;
  CRgnContainer* built = nullptr;
  const int16_t r =
      BuildSolidFaceRegions(work, tool, &built, stage, true, offset, 0, &madeSheets, stage == 0, faceIds, markMoves);
  if (r == 0 && built) WriteRegionsToPath(*built, path);
  CloseRgnPath(&built);
  return uint16_t(r);
}

uint16_t BuildSolidSectionPath(const trOpInfo& info, int32_t tool, CPath& path, int32_t stage,
                               const std::vector<int32_t>& faceIds, const std::vector<int32_t>& markMoves) {
  CRgnContainer* built = nullptr;
  const bool first = stage == 0;
  const int16_t r = BuildSolidFaceBoundaries(info, tool, &built, stage, first, first, faceIds, markMoves);
  if (r == 0 && built) WriteRegionsToPath(*built, path);
  CloseRgnPath(&built);
  return uint16_t(r);
}

namespace {

int16_t DepthRegionsHook(const trOpInfo& info, int32_t tool, ContourRegionSets& sets, std::vector<double>& levels,
                         std::vector<bool>& levelFlags) {
  // The generator keeps its own levels: none come back from here.
  levels.clear();
  levelFlags.clear();
  return ContourFaceRegions(info, tool, sets, {}, {});
}

int16_t BoundaryRegionsHook(const trOpInfo& info, int32_t tool, ContourRegionSets& sets,
                            std::vector<double>& levels, std::vector<bool>& levelFlags) {
  levels.clear();
  levelFlags.clear();
  return ContourFaceBoundaries(info, tool, sets, {}, {});
}

}  // namespace

void InstallSolidFaceRegions() {
  SolidProfileHooks& p = SolidProfileHooks::Get();
  p.buildProfilePath = &BuildSolidProfilePath;
  p.buildSectionPath = &BuildSolidSectionPath;
  p.errorSilent = [](bool silent) { return BiErrorSilent(silent ? 1 : 0) != 0; };
  p.setSharedTolerance = &SetLevelLift;
  ContourEngineHooks& c = GetContourEngineHooks();
  c.solidDepthContourRegions = &DepthRegionsHook;
  c.sectionContourRegions = &BoundaryRegionsHook;
}
