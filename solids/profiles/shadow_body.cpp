/*
 * Builds a sheet with a solid's shadow imprinted on it, tracks which of its faces are chosen, and
 * carries that choice through saves and reloads. The functions share the one manager from
 * ClearRgnMgr and reach the layers above through hooks. BuildShadowBody clears the old state,
 * makes the bodies and numbers the faces. The filters, picks and loaded lists then change the
 * manual and filter sets together with the modeller's selection flags, which DrawShadowBody turns
 * into colours. Sets hold face ids, while picks and stored lists use face numbers. Filters and
 * picks find no faces until a build has succeeded.
 */
#include "solids/profiles/shadow_body.h"

#include <cmath>
#include <cstring>

#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/callback_lists.h"
#include "services/log.h"
#include "services/plugin_registries.h"
#include "services/res_access.h"
#include "solids/modeller/face_marks.h"
#include "solids/profiles/shadow_imprint.h"
#include "solids/profiles/solid_roles.h"
#include "solids/selection/edge_features.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"

namespace {

constexpr ResType kShadowListType = FourCC("pshd");
// Added to the process number for the filter list's id: process 7 keeps its manual list under 7
// and its filter list under 107.
constexpr int16_t kFilterListOffset = 100;
const char* const kManualListName = "Manual Shadow Body Face List";
const char* const kFilterListName = "Filter Shadow Body Face List";

ShadowBodyHooks& Hooks() {
  static ShadowBodyHooks hooks;
  return hooks;
}

// The id is resolved against the current shadow body, so callers test is() before using the face.
CBiFace FaceOf(const CClearRgnMgr& m, uint64_t id) { return CBiFace(m.shadowBody, CBiId(id)); }

// The order of this walk, topology by topology and face by face, is what gives faces their stored
// numbers. Changing it would make lists already in a part name other faces.
template <class Fn>
void EachFace(CBiId body, Fn fn) {
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) fn(t, f);
}

// A face's box in part units in the shadow CS.
CBox3d FaceBox(const CClearRgnMgr& m, const CBiFace& f) {
  CBox3d box;
  GetFacePreciseBox(f, m.solidCS, m.shadowCS, box);
  return box;
}

// Dropping empty boxes here lets callers pass on a box that no face ever extended.
void Invalidate(const CBox3d& box, int16_t cs) {
  if (!box.IsEmpty() && Hooks().invalidateBox) Hooks().invalidateBox(box, cs);
}

// Deselects and forgets every face of the set; the union of their boxes.
CBox3d EmptySet(CClearRgnMgr& m, ShadowFaceSet& set, bool deselect = true) {
  CBox3d box;
  for (uint64_t id : set) {
    CBiFace f = FaceOf(m, id);
    if (!f.is()) continue;
    if (deselect) f.deselect();
    box.Extend(FaceBox(m, f));
  }
  set.clear();
  return box;
}

// The caller's id is reset as well, so a failure path can call this on an id that was never filled
// or is already destroyed.
void Destroy(CBiId& id) {
  if (uint64_t(id) != 0 && CBiBody(id).is()) BiBodyDestroy(id);
  id = CBiId();
}

// Step 2 of a build and the whole of a clear, solid aside.
void ClearState(CClearRgnMgr& m) {
  if (m.shadowPresent) {
    m.faceIndex.clear();
    m.faceNumber.clear();
    m.candidates.clear();
    m.manual.clear();
    m.filter.clear();
    Destroy(m.shadowBody);
  }
  if (m.companionPresent) Destroy(m.companionBody);
  m.shadowBody = m.companionBody = CBiId();
  m.shadowPresent = m.companionPresent = false;
  // Dropping the stored flags and blocks means a clear between OnBeforeWrite and OnAfterSave is
  // final: the bodies are not brought back after the save. The solid and both CS numbers stay as
  // they are.
  m.shadowStored = m.companionStored = false;
  m.shadowBlock.clear();
  m.companionBlock.clear();
  m.faceIndex.clear();
  m.faceNumber.clear();
  m.candidates.clear();
  m.manual.clear();
  m.filter.clear();
  m.allFaces = false;
  m.stockIsSolid = false;
}

// The flag is set even without a hook, so ToggleShadowCallbacks flips from "installed" after any
// build.
void InstallCallbacks(CClearRgnMgr& m) {
  if (Hooks().setCallbacks) Hooks().setCallbacks(true);
  m.callbacksInstalled = true;
}

// Empty without a shadow body, which Invalidate then ignores.
CBox3d ShadowBox(const CClearRgnMgr& m) {
  CBox3d box;
  if (m.shadowPresent) GetBodyPreciseBox(CBiBody(m.shadowBody), m.solidCS, m.solidCS, box);
  return box;
}

// Steps 3 to 11 of a build; false on any failure, with every body it made gone.
bool MakeShadow(CClearRgnMgr& m) {
  // A solid kept from an earlier build is used again together with its solidCS, and the selection
  // is not consulted. ClearShadowBody puts the solid back to 0, which makes the next build read
  // the selection.
  if (m.solid == 0) {
    CSolidListBody* entry = GetSolidSelectList().NthBody(0);
    if (!entry) return false;
    m.solid = entry->Solid();
    entry->SelectInModeller(kSolidListFace);
    m.solidCS = GetSolidCS(m.solid);
  }
  const CBiId body = GetSolidBiId(m.solid);
  if (uint64_t(body) == 0) return false;
  const int32_t wp = GetCSWorkpiece(m.solidCS);
  CBiId stock;
  // A stock solid with a body is used directly. Otherwise a block is made from the stock box,
  // after the stock path has had its chance to be built. stockIsSolid records which case holds,
  // and with it whether this function owns the stock body.
  const int32_t stockSolid = FindWPStockSolid(wp, false);
  if (stockSolid != 0 && uint64_t(GetSolidBiId(stockSolid)) != 0) {
    stock = GetSolidBiId(stockSolid);
    m.stockIsSolid = true;
  } else {
    if (Hooks().ensureStockPath) Hooks().ensureStockPath(wp);
    CBox3d box;
    if (!Hooks().stockBox || !Hooks().stockBox(wp, box) || box.IsEmpty()) return false;
    CBiPoint lo(box.min.x, box.min.y, box.min.z), hi(box.max.x, box.max.y, box.max.z);
    stock = BiPrimitiveBlock(BiPointToModeller(lo), BiPointToModeller(hi));
    if (uint64_t(stock) == 0) return false;
  }
  // Straight down the Z axis of the shadow CS, turned into the solid's CS because the bodies are
  // handled there.
  TPt3d d{0, 0, -1};
  TransformVecCS(d, m.shadowCS, m.solidCS);
  const CBiUnitVector dir(d.x, d.y, d.z);
  CBiId sheet = BiBodyToSheetBodyByShadow(stock, dir);
  int32_t count = 0;
  std::vector<UBiEntity> made;
  CBiIdPair first;
  // Two passes share one sheet. The first casts the stock on its own outline sheet; the second
  // casts the part on the sheet the first returned. In each pair, first is the copy of the casting
  // body and second is the imprinted sheet.
  if (uint64_t(sheet) != 0) first = BiBodyMakeShadowOnSheet(stock, sheet, dir, &count, &made, true);
  Destroy(sheet);
  // Only the temporary block is destroyed; a stock solid belongs to the solid table and must
  // survive the build.
  if (!m.stockIsSolid) Destroy(stock);
  // The stock's own copy serves nothing further.
  Destroy(first.first);
  if (uint64_t(first.second) == 0) return false;
  CBiIdPair last = BiBodyMakeShadowOnSheet(body, first.second, dir, &count, &made, false);
  Destroy(first.second);
  // Half a pair is of no use, so whichever body did come back is destroyed before failing.
  if (uint64_t(last.first) == 0 || uint64_t(last.second) == 0) {
    Destroy(last.first);
    Destroy(last.second);
    return false;
  }
  m.shadowBody = last.second;
  m.companionBody = last.first;
  // From here ClearState owns both bodies and destroys them through these flags.
  m.shadowPresent = m.companionPresent = true;
  // The attributes must be attached before the walk below, which collects as candidates the faces
  // that carry one. The filters look at candidates and at no other faces.
  AttachVisibilityAttribute(made);
  SelectMarkedFaces(CBiBody(m.companionBody));
  DeselectUnattributedFaces(m.companionBody);
  EachFace(m.shadowBody, [&](const CBiTopology&, CBiFace f) {
    if (HasVisibilityAttribute(f)) m.candidates.push_back(uint64_t(f.id()));
  });
  // Faceted before the redraw is requested, since DrawShadowBody takes its triangles from the
  // faces' polygons.
  CBiBody(m.shadowBody).facet();
  Invalidate(ShadowBox(m), m.solidCS);
  // Numbers run from 0 in walk order. The two maps are inverses: faceIndex serves saving and
  // drawing, faceNumber serves loading and picking.
  int32_t n = 0;
  EachFace(m.shadowBody, [&](const CBiTopology&, CBiFace f) {
    m.faceIndex[uint64_t(f.id())] = n;
    m.faceNumber[n] = uint64_t(f.id());
    ++n;
  });
  return true;
}

// Every point of every edge of the face within (d + t) / 2 of the box's centre in X-Y.
bool FitsCircle(const CClearRgnMgr& m, const CBiFace& f, const CBox3d& box, double d) {
  // The tolerance is a thousandth of the box width. For a box 10 wide and d = 10, t is 0.01 and
  // reach is 5.005, so edge points may lie up to 0.005 outside the circle. The same t sets how
  // finely curved edges are stepped into points.
  const double dx = box.max.x - box.min.x;
  const double cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
  const double t = 0.001 * dx;
  const double reach = (d + t) / 2;
  for (int i = 0; i < f.n_edges(); ++i) {
    CFeature e;
    // An edge that does not convert ends the test with what the edges before it said.
    if (!EdgeAsFeature(f.edge_n(i), m.solidCS, m.shadowCS, 0, e)) return true;
    std::vector<ParamPoint> pts;
    if (!StepFeatureToPoints(e, t, pts)) return true;
    for (const ParamPoint& p : pts)
      if (std::hypot(p.pt.x - cx, p.pt.y - cy) > reach) return false;
  }
  return true;
}

// Set membership and the modeller's selection flag change together, because drawing reads the flag
// while saving reads the set. The touched box grows over several calls so that the caller redraws
// once.
void AddToSet(CClearRgnMgr& m, ShadowFaceSet& set, uint64_t id, CBox3d& touched) {
  CBiFace f = FaceOf(m, id);
  if (!f.is()) return;
  f.select();
  set.insert(id);
  touched.Extend(FaceBox(m, f));
}

// The id leaves the set even when its face can no longer be found.
void RemoveFromSet(CClearRgnMgr& m, ShadowFaceSet& set, uint64_t id, CBox3d& touched) {
  CBiFace f = FaceOf(m, id);
  if (f.is()) {
    f.deselect();
    touched.Extend(FaceBox(m, f));
  }
  set.erase(id);
}

// The set's faces by number, ascending.
Handle NumbersHandle(const CClearRgnMgr& m, const ShadowFaceSet& set) {
  // The sets are ordered by face id, so the numbers are collected in a set of their own to come
  // out ascending. Ids without a number are dropped.
  std::set<uint64_t> numbers;
  for (uint64_t id : set) {
    const auto n = m.faceIndex.find(id);
    if (n != m.faceIndex.end()) numbers.insert(uint64_t(n->second));
  }
  if (numbers.empty()) return nullptr;
  Handle h = NewHandle(Size(numbers.size() * 8));
  if (!h) return nullptr;
  uint8_t* p = reinterpret_cast<uint8_t*>(*h);
  // Lowest byte first, whatever the machine's own byte order: number 300 is written as 44, 1 and
  // six zero bytes.
  for (uint64_t v : numbers)
    for (int b = 0; b < 8; ++b) *p++ = uint8_t(v >> (8 * b));
  return h;
}

// No open part, no such resource and an empty resource all give an empty list, which
// LoadShadowFaceLists treats as nothing stored.
std::vector<uint64_t> ReadList(int16_t id) {
  if (refnums.docRefNum < 1) return {};
  Handle h = GetDocRes(kShadowListType, id, true);
  if (!h || !*h) return {};
  return ShadowFaceIdsFromBytes(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
}

// ---- Listeners --------------------------------------------------------------------------------

int32_t OnProcessClosed(int32_t process, int64_t) {
  // The shadow body stays while some other process still meets these three tests. The closing
  // process is left out of the search so that it cannot keep the body alive by itself.
  for (int16_t p = 0; p < 100; ++p)
    if (p != process && GetProcessStatus(p) == 2 && GetProcessMachineType(p) == 0 && GetMProcessType(p) == 2)
      return 0;
  ClearShadowBody();
  return 0;
}

void OnPartClosed(const char*) { ClearShadowBody(); }

// Before the part is written: the bodies go into memory blocks, so the file never holds them.
void OnBeforeWrite(const char*) {
  CClearRgnMgr& m = ClearRgnMgr();
  // Moves one body into its block. While it is away present is false, so drawing and picking
  // return early, but the face sets and number maps remain, and SaveShadowFaceLists needs nothing
  // more than those.
  auto store = [&](CBiId& body, bool& present, bool& stored, std::vector<uint8_t>& block) {
    if (!present) return;
    block.clear();
    if (BiBodyTransmitToMemBlk(body, block) != 0) {
      // A body that cannot be kept aside still must not reach the file.
      KvLogInfo("shadow body %llu could not be kept aside for the save; it is rebuilt on demand",
                static_cast<unsigned long long>(uint64_t(body)));
      // An empty block leaves stored false below, so OnAfterSave does not try to receive from it.
      block.clear();
    }
    // The box has to be measured before the body is destroyed, as the redraw needs it afterwards.
    CBox3d box;
    GetBodyPreciseBox(CBiBody(body), m.solidCS, m.solidCS, box);
    Destroy(body);
    present = false;
    stored = !block.empty();
    Invalidate(box, m.solidCS);
  };
  store(m.shadowBody, m.shadowPresent, m.shadowStored, m.shadowBlock);
  store(m.companionBody, m.companionPresent, m.companionStored, m.companionBlock);
}

// After the save: the bodies come back and the chosen faces are selected again.
void OnAfterSave(const char*) {
  CClearRgnMgr& m = ClearRgnMgr();
  if (m.shadowStored) {
    m.shadowBody = BiBodyReceiveFromMemBlk(m.shadowBlock.data(), m.shadowBlock.size());
    m.shadowStored = false;
    m.shadowBlock.clear();
    m.shadowPresent = uint64_t(m.shadowBody) != 0;
    if (m.shadowPresent) {
      CBox3d box;
      // The sets kept their ids during the save, so only the selection flags need restoring. An id
      // that finds no face in the received body is passed over.
      for (const ShadowFaceSet* set : {&m.manual, &m.filter})
        for (uint64_t id : *set) {
          CBiFace f = FaceOf(m, id);
          if (!f.is()) continue;
          f.select();
          box.Extend(FaceBox(m, f));
        }
      CBiBody(m.shadowBody).facet();
      Invalidate(box, m.shadowCS);
    }
  }
  if (m.companionStored) {
    m.companionBody = BiBodyReceiveFromMemBlk(m.companionBlock.data(), m.companionBlock.size());
    m.companionStored = false;
    m.companionBlock.clear();
    m.companionPresent = uint64_t(m.companionBody) != 0;
  }
}

}  // namespace

std::shared_ptr<CClearRgnMgr> ClearRgnMgrRef() {
  static std::shared_ptr<CClearRgnMgr> mgr = std::make_shared<CClearRgnMgr>();
  return mgr;
}
CClearRgnMgr& ClearRgnMgr() { return *ClearRgnMgrRef(); }

void SetShadowBodyHooks(const ShadowBodyHooks& hooks) { Hooks() = hooks; }
const ShadowBodyHooks& GetShadowBodyHooks() { return Hooks(); }

bool BuildShadowBody() {
  CClearRgnMgr& m = ClearRgnMgr();
  const int16_t cs = GetCurCS();
  // The previous drawing CS is held until the end and put back on success and failure alike.
  const int16_t drawingWas = Hooks().setDrawingCS ? Hooks().setDrawingCS(cs) : 0;
  // Must be set before MakeShadow, which takes the shadow direction from this CS.
  m.shadowCS = cs;
  // The old shadow and its chosen faces go first, so a failed build leaves no shadow body rather
  // than the former one.
  ClearState(m);
  bool ok = false;
  {
    const BiSilence silent;
    ok = MakeShadow(m);
  }
  // A failed build can already have set stockIsSolid, hence the second clear.
  if (!ok) {
    const int32_t keep = m.solid;
    ClearState(m);
    m.solid = keep;
  }
  if (Hooks().redrawItem) Hooks().redrawItem(121, 1);
  InstallCallbacks(m);
  if (Hooks().setDrawingCS) Hooks().setDrawingCS(drawingWas);
  return ok;
}

void ClearShadowBody() {
  CClearRgnMgr& m = ClearRgnMgr();
  ClearState(m);
  m.solid = 0;
}

bool FilterCircularFaces(double diameter) {
  CClearRgnMgr& m = ClearRgnMgr();
  // This filter starts over from an empty set, whereas FilterSmallFaces adds to what is there.
  CBox3d touched = EmptySet(m, m.filter);
  for (uint64_t id : m.candidates) {
    // Faces picked by hand are skipped, which keeps a filter from putting a face in both sets.
    if (m.manual.count(id)) continue;
    CBiFace f = FaceOf(m, id);
    if (!f.is()) continue;
    const CBox3d box = FaceBox(m, f);
    const double dx = box.max.x - box.min.x, dy = box.max.y - box.min.y;
    // The box must be nearly square: sides 10 and 10.4 differ by 0.4, under the limit of 0.5, and
    // pass, while 10 and 10.6 do not. A box with a zero side fails too, because the comparison is
    // strict.
    if (!(std::fabs(dx - dy) < 0.05 * std::min(dx, dy))) continue;
    if (!FitsCircle(m, f, box, diameter)) continue;
    AddToSet(m, m.filter, id, touched);
  }
  Invalidate(touched, m.shadowCS);
  return true;
}

bool FilterSmallFaces(double size) {
  CClearRgnMgr& m = ClearRgnMgr();
  CBox3d touched;
  for (uint64_t id : m.candidates) {
    if (m.manual.count(id)) continue;
    CBiFace f = FaceOf(m, id);
    if (!f.is()) continue;
    const CBox3d box = FaceBox(m, f);
    // The longer side decides, strictly: with size 5, a 4 by 3 face is added and a 4 by 5 face is
    // not.
    if (size > std::max(box.max.x - box.min.x, box.max.y - box.min.y)) AddToSet(m, m.filter, id, touched);
  }
  Invalidate(touched, m.shadowCS);
  return true;
}

void ToggleShadowCallbacks() {
  CClearRgnMgr& m = ClearRgnMgr();
  m.callbacksInstalled = !m.callbacksInstalled;
  if (Hooks().setCallbacks) Hooks().setCallbacks(m.callbacksInstalled);
  Invalidate(ShadowBox(m), m.solidCS);
}

std::vector<uint64_t> ShadowFaceIdsFromBytes(const uint8_t* data, size_t size) {
  std::vector<uint64_t> ids;
  if (!data) return ids;
  if (size % 8 != 0)
    KvLogInfo("a shadow body face list of %zu bytes ends in a partial entry; its last %zu bytes are ignored", size,
              size % 8);
  // The bound is on the end of each value, so 20 bytes give two values and the last 4 bytes are
  // never read.
  for (size_t i = 0; i + 8 <= size; i += 8) {
    uint64_t id = 0;
    for (int b = 0; b < 8; ++b) id |= uint64_t(data[i + size_t(b)]) << (8 * b);
    ids.push_back(id);
  }
  return ids;
}

void DeleteShadowFaceLists(int16_t process) {
  if (refnums.docRefNum < 1) return;
  DeleteResFromFile(refnums.docRefNum, kShadowListType, process, false);
  DeleteResFromFile(refnums.docRefNum, kShadowListType, int16_t(process + kFilterListOffset), false);
}

void SaveShadowFaceLists(int16_t process) {
  CClearRgnMgr& m = ClearRgnMgr();
  // Both old lists are deleted first, so a set that has since become empty leaves no stale list
  // behind.
  DeleteShadowFaceLists(process);
  if (refnums.docRefNum < 1) return;
  if (!m.manual.empty()) {
    if (Handle h = NumbersHandle(m, m.manual)) {
      AddDocResCk(h, kShadowListType, process, kManualListName);
      HPurge(h);
    }
  }
  if (!m.filter.empty()) {
    if (Handle h = NumbersHandle(m, m.filter)) {
      AddDocResCk(h, kShadowListType, int16_t(process + kFilterListOffset), kFilterListName);
      HPurge(h);
    }
  }
}

void LoadShadowFaceLists(int16_t process) {
  // Despite the helper's name these are face numbers, not ids. Both lists are read before the
  // build, and when both are empty no build is made and the manager stays as it was.
  const std::vector<uint64_t> manual = ReadList(process);
  const std::vector<uint64_t> filter = ReadList(int16_t(process + kFilterListOffset));
  if (manual.empty() && filter.empty()) return;
  BuildShadowBody();
  CClearRgnMgr& m = ClearRgnMgr();
  if (!m.shadowPresent) return;
  CBox3d touched;
  auto restore = [&](const std::vector<uint64_t>& numbers, ShadowFaceSet& set) {
    for (uint64_t n : numbers) {
      // The range check comes before the narrowing: 4294967296 cut to 32 bits could turn into 0
      // and select face 0.
      const auto face = n <= uint64_t(INT32_MAX) ? m.faceNumber.find(int32_t(n)) : m.faceNumber.end();
      if (face != m.faceNumber.end()) AddToSet(m, set, face->second, touched);
    }
  };
  restore(manual, m.manual);
  restore(filter, m.filter);
  Invalidate(touched, m.shadowCS);
}

int32_t GetShadowBodyBox(CBox3d& box) {
  const CClearRgnMgr& m = ClearRgnMgr();
  if (!m.shadowPresent) return -1;
  const int16_t to = Hooks().viewCS ? Hooks().viewCS() : m.solidCS;
  box.SetEmpty();
  GetBodyPreciseBox(CBiBody(m.shadowBody), m.solidCS, to, box);
  return 0;
}

void DrawShadowBody(bool pick) {
  const CClearRgnMgr& m = ClearRgnMgr();
  if (!m.shadowPresent) return;
  const ShadowBodyHooks& h = Hooks();
  if (h.setupRenderView) h.setupRenderView(m.solidCS);
  // The buffers are shared by all strips and only grow, so their size can exceed the current
  // strip; loops must run to strip.n.
  std::vector<TPt3d> pts, nrm;
  for (CBiTopology t = CBiBody(m.shadowBody).first_topology(); t.is(); t = t.next()) {
    const bool sheet = t.topology_type() == 2;
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      if (pick && h.boxInPickRect) {
        CBox3d box;
        GetFacePreciseBox(f, m.solidCS, m.solidCS, box);
        if (!h.boxInPickRect(box, m.solidCS)) continue;
      }
      const auto number = m.faceIndex.find(uint64_t(f.id()));
      // Face numbers start at 0, so -1 matches none; a pick hit reported with it is handled by
      // ShadowBodyPickHit as a miss.
      const int32_t faceNo = number == m.faceIndex.end() ? -1 : number->second;
      const int32_t colour = f.selected() ? 3 : 4;
      SBiFacetStrip* strips = nullptr;
      const int n = f.polygons(&strips);
      for (int s = 0; s < n; ++s) {
        const SBiFacetStrip& strip = strips[s];
        if (size_t(strip.n) > pts.size()) {
          pts.resize(size_t(strip.n));
          nrm.resize(size_t(strip.n));
        }
        for (int i = 0; i < strip.n; ++i) {
          CBiPoint p(strip.points[i].x, strip.points[i].y, strip.points[i].z);
          // Points are converted from modeller units; normals are directions and are passed on
          // unscaled.
          BiPointFromModeller(p);
          pts[size_t(i)] = {p.x, p.y, p.z};
          nrm[size_t(i)] = {strip.normals[i].x, strip.normals[i].y, strip.normals[i].z};
        }
        // A strip of n points holds n - 2 triangles. Five points give (0,1,2), (1,3,2) and
        // (2,3,4), all wound the same way; fewer than three points give none.
        for (int i = 0; i + 2 < strip.n; ++i) {
          // Every other triangle of a strip runs the other way.
          const int a = i, b = (i % 2) ? i + 2 : i + 1, c = (i % 2) ? i + 1 : i + 2;
          const TPt3d tri[3] = {pts[size_t(a)], pts[size_t(b)], pts[size_t(c)]};
          const TPt3d tn[3] = {nrm[size_t(a)], nrm[size_t(b)], nrm[size_t(c)]};
          if (pick) {
            if (h.pickTriangle) h.pickTriangle(tri, faceNo, sheet);
          } else if (h.drawTriangle) {
            h.drawTriangle(tri, tn, colour);
          }
        }
      }
    }
  }
}

void ShadowBodyPickHit(int32_t face, int32_t mode) {
  CClearRgnMgr& m = ClearRgnMgr();
  if (!m.shadowPresent) return;
  const auto hit = m.faceNumber.find(face);
  // A hit on no known face empties the manual set and leaves the filter set alone.
  if (hit == m.faceNumber.end()) {
    Invalidate(EmptySet(m, m.manual), m.shadowCS);
    return;
  }
  const uint64_t id = hit->second;
  CBox3d touched;
  // Without the hook, picks work in body mode.
  if (Hooks().faceMode && Hooks().faceMode()) {
    // A toggle removes the face from whichever set holds it, and adds it to the manual set only
    // when neither does.
    if (mode == 1) {
      if (m.manual.count(id)) RemoveFromSet(m, m.manual, id, touched);
      else if (m.filter.count(id)) RemoveFromSet(m, m.filter, id, touched);
      else AddToSet(m, m.manual, id, touched);
    } else if (m.manual.count(id)) {
      // A plain pick on a face already chosen by hand keeps that face alone among the manual ones.
      // The loop runs over a copy because RemoveFromSet erases from m.manual, which would
      // invalidate the iterator in use.
      ShadowFaceSet others = m.manual;
      others.erase(id);
      for (uint64_t o : others) RemoveFromSet(m, m.manual, o, touched);
    } else {
      touched.Extend(EmptySet(m, m.manual));
      touched.Extend(EmptySet(m, m.filter));
      AddToSet(m, m.manual, id, touched);
    }
    Invalidate(touched, m.shadowCS);
    return;
  }
  // Body mode: one pick takes every face, a toggle pick gives them all back.
  if (!m.allFaces) {
    // Before all faces are taken, a toggle on a face chosen by hand gives back just that face.
    if (mode == 1 && m.manual.count(id)) {
      RemoveFromSet(m, m.manual, id, touched);
      Invalidate(touched, m.shadowCS);
      return;
    }
    EachFace(m.shadowBody, [&](const CBiTopology&, CBiFace f) {
      f.select();
      m.manual.insert(uint64_t(f.id()));
    });
    // The filter set is emptied without deselecting: its faces now belong to the manual set and
    // must stay selected.
    m.filter.clear();
    m.allFaces = true;
  } else if (mode == 1) {
    // The whole body is walked, so faces are deselected whichever set held them.
    EachFace(m.shadowBody, [&](const CBiTopology&, CBiFace f) { f.deselect(); });
    m.manual.clear();
    m.filter.clear();
    m.allFaces = false;
  }
  Invalidate(ShadowBox(m), m.solidCS);
}

void ClearShadowSelection() {
  CClearRgnMgr& m = ClearRgnMgr();
  const bool any = !m.manual.empty() || !m.filter.empty();
  CBox3d box = EmptySet(m, m.manual);
  box.Extend(EmptySet(m, m.filter));
  if (any) Invalidate(box, m.shadowCS);
}

bool PocketBuildShadow(const PocketShadowItems& items, uint8_t* settingsByte3, bool* item83On) {
  const bool ok = BuildShadowBody();
  if (settingsByte3 && *settingsByte3 == 0) {
    if (item83On) *item83On = true;
    *settingsByte3 = 1;
  }
  // The circular filter has to run first, since it empties the filter set and would discard the
  // small faces. After a failed build there are no candidates, and both filters add nothing.
  if (items.filtersOn) {
    if (items.circular) FilterCircularFaces(items.diameter);
    if (items.small) FilterSmallFaces(items.size);
  }
  return ok;
}

void InstallShadowBodyListeners() {
  (void)ClearRgnMgrRef();
  AddEventCallback(25, OnProcessClosed);
  qv_SetFileIOCallBack(8, OnPartClosed);
  qv_SetFileIOCallBack(9, OnBeforeWrite);
  // Both events lead to the same handler. It clears each stored flag as it restores a body, so if
  // both arrive for one save the second does nothing.
  qv_SetFileIOCallBack(3, OnAfterSave);
  qv_SetFileIOCallBack(4, OnAfterSave);
}
