/*
 * Answers the body interface's calls by checking their arguments, finding bodies and entities
 * through the store, handing the geometry to the installed kernel and turning its shapes into
 * stored bodies. One session object, reached through S(), holds the kernel, the error state, the
 * silence flags and the caller's hooks. A call that builds something asks Need() for the kernel,
 * resolves its ids, runs the kernel with exceptions caught and gives the new shape to AddFreshBody
 * or AddDerivedBody. Entity views hold just a tag and resolve it again when a method runs. A
 * kernel must be in place before such calls, and shape lists and lofts keep their state between
 * their begin and end calls.
 */
#include "solids/bi/body_interface.h"
#include "solids/bi/edge_dervs.h"
#include "solids/bi/neutral.h"

#include <new>

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>

#include "services/folders.h"
#include "services/log.h"
#include "solids/bi/body_store.h"
#include "solids/bi/face_projection.h"
#include "solids/bi/spin_image.h"

namespace bi {
namespace {

// State of the interface for the whole process, one instance made by S(). The kernel's code lives
// in the module, so the module handle has to outlive the kernel; BiFreeLibrary drops them in that
// order.
struct Session {
  std::unique_ptr<Kernel> kernel;
  void* module = nullptr;
  bool initialised = false;
  // Follows the kernel in InstallKernel, but SetModellerLoaded can change it alone, so code that
  // needs the modeller tests the kernel pointer and not this flag.
  bool loaded = false;
  // Number of the last failure, 0 after a call that ended in Succeed. A query that calls neither
  // Fail nor Succeed leaves the earlier number standing.
  int error = 0;
  std::string reason;  // the last failure in words, where the modeller gave them
  // 1 keeps failures from the error hook; their number and reason are recorded all the same.
  int errorSilent = 0;
  int progressSilent = 0;
  BiHookError hookError = nullptr;
  BiHookAlert hookAlert = nullptr;
  BiHookSpinCursor hookSpin = nullptr;
  BiHookSetPath hookSetPath = nullptr;
  BiHookInterrupt hookInterrupt = nullptr;
};

Session& S() {
  static Session s;
  return s;
}

// The kernel is given this plain function and not the caller's hook, so a hook changed later, or
// progress silenced in between, takes effect without calling PassHost again.
void SpinThunk() {
  if (S().hookSpin && !S().progressSilent) S().hookSpin();
}
// 0 is the answer without a hook and while progress is silenced, so in silence the caller's hook
// gets no chance to stop the modeller.
int InterruptThunk() { return S().hookInterrupt && !S().progressSilent ? S().hookInterrupt() : 0; }

// A newly installed kernel knows nothing of the thunks, so InstallKernel calls this each time;
// after an install of null there is nobody to tell.
void PassHost() {
  if (S().kernel) S().kernel->setHost(Host{SpinThunk, InterruptThunk});
}

// Entry check of the calls that use the kernel. It fails with kBiErrNoModeller when there is none
// and otherwise clears the kernel's own error. Without that clearing, FailKernel could report a
// failure left over from an earlier call in place of this one's.
Kernel* Need() {
  if (!S().kernel) {
    Fail(kBiErrNoModeller);
    return nullptr;
  }
  S().kernel->setError(0);
  return S().kernel.get();
}

Resolved Res(UBiEntity tag) { return TheStore().resolve(tag); }

// The stored record (id, name, colour, selection, attributes) behind a resolved tag. The body's
// own record lies apart from the lists of its faces, edges, vertices and regions, hence the two
// cases. The pointer leads into the body and goes stale when those lists are assigned anew, as the
// mesh form of facetImport does.
Attr* AttrOf(const Resolved& r) {
  if (!r.body) return nullptr;
  return r.kind == kBodyKind ? &r.body->self : &r.body->attrs[r.kind][size_t(r.index)];
}

// Turns a topology index into a tag by way of the id in the matching attribute record, which needs
// attrs[kind] to run parallel to the topology's entities. A null body or an index out of range
// gives 0, so callers may pass on the -1 of NthIn or NextIn as it is.
UBiEntity Tag(const Body* b, int kind, int index) {
  if (!b || index < 0 || size_t(index) >= b->attrs[kind].size()) return 0;
  return TheStore().tagOf(b->id, kind, b->attrs[kind][size_t(index)].id);
}

// A region is its own region, and a body answers as region 0; topology_type of a body is therefore
// the type of its first region.
int RegionOf(const Resolved& r) {
  const Topology& t = r.body->shape->topology();
  switch (r.kind) {
    case kFace: return t.faceRegion[size_t(r.index)];
    case kEdge: return t.edgeRegion[size_t(r.index)];
    case kVertex: return t.vertexRegion[size_t(r.index)];
    case kRegion: return r.index;
    default: return 0;
  }
}

// Any kind other than face or edge reads the vertex list, so callers must not ask for regions or
// bodies through this.
const std::vector<int>& RegionList(const Topology& t, int kind) {
  return kind == kFace ? t.faceRegion : kind == kEdge ? t.edgeRegion : t.vertexRegion;
}

// The index-th entity of `kind` in region `region` (-1: any region), or -1.
int NthIn(const Topology& t, int kind, int region, int nth) {
  const auto& regions = RegionList(t, kind);
  // nth counts matches only, from 0. With regions {0, 1, 0}, region 0 and nth 1, entity 0 lowers
  // nth to 0, entity 1 is passed over and entity 2 is the answer.
  for (size_t i = 0; i < regions.size(); ++i)
    if (region < 0 || regions[i] == region)
      if (nth-- == 0) return int(i);
  return -1;
}

int CountIn(const Topology& t, int kind, int region) {
  int n = 0;
  for (int r : RegionList(t, kind)) n += (region < 0 || r == region);
  return n;
}

// The next entity of the same kind in the same region after `index`.
int NextIn(const Topology& t, int kind, int region, int index) {
  const auto& regions = RegionList(t, kind);
  // Starts one past index, so repeated calls walk the region in index order and end with -1.
  for (size_t i = size_t(index) + 1; i < regions.size(); ++i)
    if (regions[i] == region) return int(i);
  return -1;
}

// Keeps two failures apart: a zero id is a bad argument, a non-zero id the store does not hold is
// kBiErrNoSuchBody. A null answer has been reported already, so the caller just returns its own
// empty value.
Body* BodyOrFail(CBiId id) {
  Body* b = TheStore().body(id);
  if (!b) Fail(id ? kBiErrNoSuchBody : kBiErrBadArgument);
  return b;
}

// Declared ahead because ClearFacets needs it; the definition stands with the display callback
// further down, in the same unnamed namespace.
void NotifyFacetBody(int event, const Body& b);

// Drops all facet caches of the body, and with them the arrays that CBiFace::polygons and
// CBiEdge::points gave out pointers to. The callback hears of it as event 2, only when there was
// something to drop and only after the caches are empty.
void ClearFacets(Body& b) {
  const bool had = b.faceted || !b.edgeFloats.empty();
  b.faceted = false;
  b.strips.clear();
  b.stripViews.clear();
  b.edgeFloats.clear();
  if (had) NotifyFacetBody(2, b);
}

// Fills the strip cache at the body's own facet tolerance, or does nothing when it is there
// already. All faces go into a local list first, so one that fails leaves the body without facets
// and not with half of them.
bool MakeFacets(Body& b) {
  if (b.faceted) return true;
  const Topology& t = b.shape->topology();
  std::vector<std::vector<Strip>> strips(t.count(kFace));
  for (size_t f = 0; f < strips.size(); ++f)
    if (!b.shape->faceStrips(int(f), b.facetTol, strips[f])) return FailKernel(kBiErrNotDone);
  b.strips = std::move(strips);
  // The views point into the strips' own arrays, so they are built after the strips have reached
  // their place in the body, and they hold only as long as b.strips is left alone.
  b.stripViews.assign(b.strips.size(), {});
  for (size_t f = 0; f < b.strips.size(); ++f)
    for (Strip& s : b.strips[f])
      b.stripViews[f].push_back(SBiFacetStrip{int32_t(s.points.size()), s.points.data(), s.normals.data()});
  b.faceted = true;
  return true;
}

// Last step of the calls that make one body. A null body becomes the empty id and the error state
// is left alone, so whatever the step before recorded stays visible.
CBiId Result(Body* b) {
  if (!b) return CBiId{};
  Succeed();
  return CBiId{b->id};
}

}  // namespace

// Records the number, forgets the old reason and tells the hook unless errors are silenced. It
// returns 0 so that a call whose failure value is 0 can return it directly; others write Fail(n),
// value, where the comma drops the 0.
int Fail(int number) {
  S().error = number;
  S().reason.clear();
  if (!S().errorSilent && S().hookError) S().hookError(number);
  return 0;
}

// Clears what earlier calls left in the session. The kernel's own error is a separate number,
// which Need resets.
void Succeed() {
  S().error = 0;
  S().reason.clear();
}

// The kernel's number goes before the fallback: a kernel that says 9 is reported as 9 even where
// the caller passed kBiErrModellerFailure, while one that says 0 yields the fallback. The kernel's
// explanation goes along and can be read with BiErrorReason.
int FailKernel(int fallback) {
  int n = S().kernel ? S().kernel->lastError() : 0;
  return FailWhy(n ? n : fallback, S().kernel ? S().kernel->lastWhy() : std::string());
}

// Differs from Fail only in that the reason is kept and not emptied.
int FailWhy(int number, const std::string& why) {
  S().error = number;
  S().reason = why;
  if (!S().errorSilent && S().hookError) S().hookError(number);
  return 0;
}

// The store is emptied before the old kernel goes, because its bodies hold shapes which that
// kernel made. A null kernel is allowed and means that there is none; the loaded flag then turns
// false.
void InstallKernel(std::unique_ptr<Kernel> k) {
  TheStore().clear();
  S().kernel = std::move(k);
  S().loaded = S().kernel != nullptr;
  PassHost();
}

Kernel* CurrentKernel() { return S().kernel.get(); }

// The same rule as Need, but with external linkage, so that other sources of the namespace can use
// it.
Kernel* Modeller() {
  Kernel* k = CurrentKernel();
  if (!k) Fail(kBiErrNoModeller);
  else k->setError(0);
  return k;
}

// A length within 1e-6 of 1 passes; NaN and infinity are turned away by isfinite before the
// comparison.
bool UnitDirection(const CBiUnitVector& d) {
  const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return std::isfinite(l) && std::fabs(l - 1) < 1e-6;
}

}  // namespace bi

using namespace bi;

// ---- Values -----------------------------------------------------------------------------------

namespace {
// Kept apart from the session: a library reload must not lose the table's look-up.
BiSolidLookup& SolidLookup() {
  static BiSolidLookup lookup = nullptr;
  return lookup;
}
}  // namespace

// The installed look-up turns this id into a solid number. Without a look-up, for the empty id, or
// when it answers 0 or less, the result is 0.
uint32_t CBiId::BitoVuzID() const {
  const BiSolidLookup lookup = SolidLookup();
  if (!lookup || v_ == 0) return 0;
  const int32_t solid = lookup(*this);
  return solid > 0 ? uint32_t(solid) : 0;
}

// The previous look-up is returned so that a caller can put it back afterwards.
BiSolidLookup BiSolidLookupSet(BiSolidLookup lookup) {
  const BiSolidLookup before = SolidLookup();
  SolidLookup() = lookup;
  return before;
}

// An empty box goes over as CBox3d::Empty, since its corners are no real points. Note the order in
// the other type: the maximum corner stands first.
CBox3d CBiBBox::box3d() const {
  if (empty()) return CBox3d::Empty();
  return CBox3d{maxpnt.pt3d(), minpnt.pt3d()};
}

CBox3d BiBBoxToBox3d(const CBiBBox& box) { return box.box3d(); }

CBiTransform::CBiTransform(const trMatrix& m) : cls_(m.cls) { std::memcpy(m_, m.m, sizeof m_); }
CBiTransform::CBiTransform(int16_t cls, const double m[3][4]) : cls_(cls) {
  std::memcpy(m_, m, sizeof m_);
}

// Three columns turn and scale, the fourth is added as the shift. With 1 on the diagonal and (5,
// 0, 0) in the fourth column, (1, 2, 3) becomes (6, 2, 3).
CBiPoint CBiTransform::apply(const CBiPoint& p) const {
  return {m_[0][0] * p.x + m_[0][1] * p.y + m_[0][2] * p.z + m_[0][3],
          m_[1][0] * p.x + m_[1][1] * p.y + m_[1][2] * p.z + m_[1][3],
          m_[2][0] * p.x + m_[2][1] * p.y + m_[2][2] * p.z + m_[2][3]};
}

// Takes down both silence flags and the error number; the reason text is not part of the state.
CBiState CBiState::Save() { return CBiState{S().errorSilent, S().progressSilent, S().error}; }
// Puts back the silence flags only, so an error raised since Save can still be read.
void CBiState::Restore() const {
  S().errorSilent = errorSilent;
  S().progressSilent = progressSilent;
}
// Also rewinds the error number, for trial work whose errors should not show. The number is set
// directly, so no hook is told.
void CBiState::operator()() const {
  Restore();
  S().error = error;
}

// ---- Errors -----------------------------------------------------------------------------------

int BiError() { return S().error; }
// The pointer leads into the session's string and holds until the next success or failure changes
// that.
const char* BiErrorReason() { return S().reason.c_str(); }
// 0 clears without telling anybody. Other numbers go through Fail and so reach the hook; one
// outside 1 to EBi_Error_ is replaced by EBi_Error_, so 500 and -3 both arrive as 486.
void BiErrorSet(int number) {
  if (number == 0) {
    S().error = 0;
    S().reason.clear();
    return;
  }
  Fail(number < 1 || number > EBi_Error_ ? EBi_Error_ : number);
}
// Returns the previous setting so that nested users can restore it; any non-zero argument is
// stored as 1.
int BiErrorSilent(int silent) {
  int was = S().errorSilent;
  S().errorSilent = silent ? 1 : 0;
  return was;
}
int BiProgressSilent(int silent) {
  int was = S().progressSilent;
  S().progressSilent = silent ? 1 : 0;
  return was;
}

// ---- Library, memory and hooks ----------------------------------------------------------------

int BiLoadLibrary(const char* path) {
  // Already loaded counts as success, also when the kernel came through InstallKernel and no
  // module is open.
  if (S().module || S().kernel) return 0;
  std::string where;
  if (path && *path) {
    where = path;
  } else {
    // Without a path the module is looked for in the folder that GetCatFolderPath names.
    char folder[kZmkPathMax];
    GetCatFolderPath(folder, sizeof folder);
    where = std::string(folder) + "/Marsk_Bi.so";
  }
  // RTLD_NOW resolves the module's functions here, so one with a missing symbol fails at load and
  // not in the middle of a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
  // afterwards.
  void* module = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    KvLogDebug("solid modeller not loaded: %s", dlerror());
    return Fail(kBiErrLibraryLoad), -1;
  }
  auto create = reinterpret_cast<BiKernelCreateProc>(dlsym(module, "BiKernelCreate"));
  Kernel* k = create ? create() : nullptr;
  // No factory entry, or a factory that gives no kernel: the module is closed again and the
  // session stays untouched, so loading can be tried once more with another path.
  if (!k) {
    dlclose(module);
    return Fail(kBiErrLibraryLoad), -1;
  }
  // Going through InstallKernel empties the store and hands over the host thunks; the module
  // handle is stored afterwards for BiFreeLibrary to close.
  InstallKernel(std::unique_ptr<Kernel>(k));
  S().module = module;
  Succeed();
  return 0;
}

// Kernel and stored bodies go before dlclose, since destructors of a kernel from the module are
// code of that module and could not run once it is unmapped.
void BiFreeLibrary() {
  InstallKernel(nullptr);
  S().initialised = false;
  if (S().module) dlclose(S().module);
  S().module = nullptr;
}

bool IsModellerLoaded() { return S().loaded; }
// Sets the flag alone: no kernel is loaded or dropped by it.
void SetModellerLoaded(bool loaded) { S().loaded = loaded; }

// Needs a kernel in place and starts from an empty store, so bodies made before this call are gone
// after it.
int BiLibraryInit() {
  if (!Need()) return BiError();
  S().initialised = true;
  TheStore().clear();
  Succeed();
  return 0;
}
void BiLibraryExit() {
  TheStore().clear();
  S().initialised = false;
}
int BiMemoryInit() {
  if (!Need()) return BiError();
  Succeed();
  return 0;
}
void BiMemoryExit() {}

template <class H>
static H Swap(H& slot, H hook) {
  // Hands back the hook that was there, so a caller can pass events on to it or restore it later.
  // Setting null switches that hook off.
  H was = slot;
  slot = hook;
  return was;
}
BiHookError BiHookErrorSet(BiHookError h) { return Swap(S().hookError, h); }
BiHookAlert BiHookAlertSet(BiHookAlert h) { return Swap(S().hookAlert, h); }
BiHookSpinCursor BiHookSpinCursorSet(BiHookSpinCursor h) { return Swap(S().hookSpin, h); }
BiHookSetPath BiHookSetPathSet(BiHookSetPath h) { return Swap(S().hookSetPath, h); }
BiHookInterrupt BiHookInterruptSet(BiHookInterrupt h) { return Swap(S().hookInterrupt, h); }

// ---- Database -----------------------------------------------------------------------------------

int BiDatabaseNew() {
  if (!Need()) return BiError();
  TheStore().clear();
  TheStore().open = true;
  Succeed();
  return 0;
}

int BiDatabaseOpen(const uint8_t* data, size_t len) {
  if (!Need()) return BiError();
  uint64_t next = 0;
  std::vector<std::unique_ptr<Body>> read;
  // The bytes are read in full into a local list before the store is touched, so a file that
  // cannot be read leaves the present bodies in place.
  if (!ReadContainer(data, len, next, read)) return BiError();
  Store& s = TheStore();
  s.clear();
  // The file carries its next free id, so that ids given out from now on do not repeat those of
  // the bodies just read.
  s.nextId = next;
  for (auto& b : read) {
    uint64_t id = b->id;
    s.bodies.emplace(id, std::move(b));
  }
  s.open = true;
  Succeed();
  return 0;
}

// All bodies go out together with nextId, which BiDatabaseOpen takes back so that ids are not
// given out twice. The two integers are not read.
int BiDatabaseSave(std::vector<uint8_t>& out, int32_t, int32_t) {
  if (!Need()) return BiError();
  std::vector<const Body*> all;
  for (auto& [id, b] : TheStore().bodies) all.push_back(b.get());
  if (!WriteContainer(all, 0, TheStore().nextId, out)) return FailKernel(kBiErrModellerFailure), -1;
  Succeed();
  return 0;
}

void BiDatabaseClose() {
  TheStore().clear();
  TheStore().open = false;
}

int BiDatabaseCount() { return int(TheStore().bodies.size()); }

// An index out of range gives the empty id without an error. Destroying or adding bodies can shift
// the indices, so an id is the thing to hold on to.
CBiId BiDatabaseIndexedBody(int index) {
  if (index < 0 || size_t(index) >= TheStore().bodies.size()) return CBiId{};
  auto it = TheStore().bodies.begin();
  std::advance(it, index);
  return CBiId{it->first};
}

int BiDatabaseExport(const CBiIds& bodies, int version, std::vector<uint8_t>& out) {
  if (!Need()) return BiError();
  std::vector<const Body*> chosen;
  for (CBiId id : bodies) {
    Body* b = BodyOrFail(id);
    // One unknown id refuses the whole export before anything is written.
    if (!b) return BiError();
    chosen.push_back(b);
  }
  if (chosen.empty()) return Fail(kBiErrBadArgument), -1;
  // The next id stored in the file has to lie above all ids in it, those of the entities included.
  // A body 7 whose highest entity id is 12 gives 13.
  uint64_t next = 1;
  for (const Body* b : chosen) {
    next = std::max(next, b->id + 1);
    for (int k = 1; k <= 4; ++k)
      for (const Attr& a : b->attrs[k]) next = std::max(next, a.id + 1);
  }
  if (!WriteContainer(chosen, uint16_t(version), next, out)) return FailKernel(kBiErrModellerFailure), -1;
  Succeed();
  return 0;
}

// Adds to the open store, where BiDatabaseOpen replaces its content. The ids come back in the
// order of the file, and the list is empty when the bytes cannot be read.
CBiIds BiDatabaseImport(const uint8_t* data, size_t len) {
  CBiIds ids;
  if (!Need()) return ids;
  uint64_t next = 0;
  std::vector<std::unique_ptr<Body>> read;
  if (!ReadContainer(data, len, next, read)) return ids;
  // Ids of another database mean nothing here: the bodies get fresh ids of this database.
  Store& s = TheStore();
  for (auto& b : read) {
    b->id = s.newId();
    b->self.id = b->id;
    for (int k = 1; k <= 4; ++k)
      for (Attr& a : b->attrs[k]) a.id = s.newId();
    // The ids have just changed, so the look-up by id is rebuilt before the body goes into the
    // store.
    b->reindex();
    ids.push_back(CBiId{b->id});
    uint64_t id = b->id;
    s.bodies.emplace(id, std::move(b));
  }
  Succeed();
  return ids;
}

CBiId BiDatabaseImportBody(const uint8_t*, size_t, int) { return CBiId{uint64_t(Fail(kBiErrNotAvailable))}; }
// Our body files mark no body as a feature body: there is nothing to flag or to keep.
int BiDatabaseFBImportManager(const char*) {
  Succeed();
  return 0;
}

// ---- Attribute definitions ----------------------------------------------------------------------

namespace {
// An attribute definition: a name and the types of its fields. Its number is its place in Defs()
// plus 1, which leaves 0 for none.
struct AttrDef {
  std::string name;
  std::vector<int> fields;
  bool deleted = false;  // numbers stay taken, so a stale number never names a new definition
  BiAttCallbacks callbacks;
  int flags = 0;
  // True while at least one callback is set. BiBodyDestroy asks for it through AttrDefFollows to
  // decide whether a lost attribute is worth an event.
  bool hasCallbacks = false;
};
// Creating a definition may move the entries to new memory, so a pointer into this list must not
// be kept across a creation.
std::vector<AttrDef>& Defs() {
  static std::vector<AttrDef> d;
  return d;
}
}  // namespace

// Takes a name that no live definition has, up to 64 fields and field types from 1 to 7. A
// definition without fields is allowed, and fieldTypes may then be null. The name of a deleted
// definition may be used again and gets a new number.
BiAttrDef BiAttributeDefCreate(const char* name, int nFields, const int* fieldTypes) {
  if (!name || !*name || nFields < 0 || nFields > 64 || (nFields > 0 && !fieldTypes))
    return BiAttrDef(Fail(kBiErrBadArgument));
  for (int i = 0; i < nFields; ++i)
    if (fieldTypes[i] < 1 || fieldTypes[i] > 7) return BiAttrDef(Fail(kBiErrBadArgument));
  for (const AttrDef& d : Defs())
    if (!d.deleted && d.name == name) return BiAttrDef(Fail(kBiErrAttributeDef));
  Defs().push_back(AttrDef{name, std::vector<int>(fieldTypes, fieldTypes + nFields)});
  Succeed();
  return BiAttrDef(Defs().size());
}
// Deleted entries are passed over and a null name ends the loop at once. Finding nothing is an
// ordinary answer: 0, with BiError left alone.
BiAttrDef BiAttributeDefFind(const char* name) {
  for (size_t i = 0; name && i < Defs().size(); ++i)
    if (!Defs()[i].deleted && Defs()[i].name == name) return BiAttrDef(i + 1);
  return 0;
}
int BiAttributeDefCount() {
  int n = 0;
  for (const AttrDef& d : Defs()) n += d.deleted ? 0 : 1;
  return n;
}
namespace {
// The one test for a definition number: 0, a number beyond the list and a deleted entry all give
// null.
const AttrDef* LiveDef(BiAttrDef def) {
  if (def == 0 || def > Defs().size() || Defs()[def - 1].deleted) return nullptr;
  return &Defs()[def - 1];
}
// Takes the values off each stored body and all its entities, so that no record is left under a
// number whose definition is gone.
void DropAttributesOf(BiAttrDef def) {
  for (auto& [id, body] : TheStore().bodies) {
    body->self.attributes.erase(def);
    for (auto& list : body->attrs)
      for (Attr& a : list) a.attributes.erase(def);
  }
}
}  // namespace
// The values go first, then the entry is marked and loses its fields but keeps its place. No
// delete callbacks are run for the values dropped this way.
int BiAttributeDefDelete(BiAttrDef def) {
  if (!LiveDef(def)) return Fail(kBiErrBadArgument), -1;
  DropAttributesOf(def);
  Defs()[def - 1].deleted = true;
  Defs()[def - 1].fields.clear();
  Succeed();
  return 0;
}
int BiAttributeDefDelete(const char* name) {
  const BiAttrDef def = BiAttributeDefFind(name);
  if (def == 0) return Fail(kBiErrBadArgument), -1;
  return BiAttributeDefDelete(def);
}
// A copy is given out, so the caller may change it or keep it after the definition is deleted.
int BiAttributeDefFields(BiAttrDef def, std::vector<int>& fieldTypes) {
  if (!LiveDef(def)) return Fail(kBiErrBadArgument), -1;
  fieldTypes = Defs()[def - 1].fields;
  return 0;
}
int BiAttributeDefInfo(BiAttrDef def, std::string& name, int& nFields) {
  if (!LiveDef(def)) return Fail(kBiErrBadArgument), -1;
  name = Defs()[def - 1].name;
  nFields = int(Defs()[def - 1].fields.size());
  return 0;
}
int BiAttributeDefList(std::vector<std::string>& names) {
  names.clear();
  for (const AttrDef& d : Defs())
    if (!d.deleted) names.push_back(d.name);
  return int(names.size());
}
#define KV_NOT_AVAILABLE { return Fail(kBiErrNotAvailable); }
namespace {
AttrDef* NamedDef(const char* name) {
  const BiAttrDef def = BiAttributeDefFind(name);
  return def ? &Defs()[def - 1] : nullptr;
}
}  // namespace
int BiAttributeDefGetCallbacks(const char* name, BiAttCallbacks* callbacks) {
  AttrDef* d = NamedDef(name);
  if (!d || !callbacks) return Fail(kBiErrBadArgument), -1;
  *callbacks = d->callbacks;
  Succeed();
  return 0;
}
int BiAttributeDefSetCallbacks(const char* name, const BiAttCallbacks& callbacks) {
  AttrDef* d = NamedDef(name);
  if (!d) return Fail(kBiErrBadArgument), -1;
  d->callbacks = callbacks;
  // Worked out anew from the whole table, so setting a table of nulls switches the events off
  // again.
  d->hasCallbacks = false;
  for (BiAttCallback f : callbacks.fns) d->hasCallbacks = d->hasCallbacks || f != nullptr;
  Succeed();
  return 0;
}
int BiAttributeDefGetCallbackFlags(const char* name, int* flags) {
  AttrDef* d = NamedDef(name);
  if (!d || !flags) return Fail(kBiErrBadArgument), -1;
  *flags = d->flags;
  Succeed();
  return 0;
}
// Four bits, 0 to 15; RunAttrEvents tests the bit 1 << event. An event reaches its callback only
// when the function and its flag are both set.
int BiAttributeDefSetCallbackFlags(const char* name, int flags) {
  AttrDef* d = NamedDef(name);
  if (!d || flags < 0 || flags > 15) return Fail(kBiErrBadArgument), -1;
  d->flags = flags;
  Succeed();
  return 0;
}

namespace bi {
bool AttrDefFollows(uint32_t def) {
  const AttrDef* d = LiveDef(def);
  return d && d->hasCallbacks;
}
// Gives out the name and the field types, the two things AttrDefForFile needs to find or make the
// definition again.
bool AttrDefShape(uint32_t def, std::string& name, std::vector<int>& fields) {
  const AttrDef* d = LiveDef(def);
  if (!d) return false;
  name = d->name;
  fields = d->fields;
  return true;
}
uint32_t AttrDefForFile(const std::string& name, const std::vector<int>& fields) {
  // A live definition of that name serves only when its field types are the same, order included.
  // With others the answer is 0, since values of this shape could not be held under it.
  if (const BiAttrDef def = BiAttributeDefFind(name.c_str()))
    return Defs()[def - 1].fields == fields ? def : 0;
  // Made quietly: a part that brings another module's attributes is no error of the caller's.
  Defs().push_back(AttrDef{name, fields});
  return uint32_t(Defs().size());
}
// Turns recorded changes into callbacks, definition by definition in the order of their first
// event. Events of one kind go out in a single call.
void RunAttrEvents(const std::vector<AttrEvent>& events) {
  if (events.empty()) return;
  Store& s = TheStore();
  std::vector<uint32_t> defs;
  for (const AttrEvent& e : events)
    if (std::find(defs.begin(), defs.end(), e.def) == defs.end()) defs.push_back(e.def);
  // Copies and splits first, so that a merged entity already holds what its merge undoes.
  for (uint32_t def : defs)
    for (int event : {kBiAttSplit, kBiAttCopy, kBiAttMerge, kBiAttDelete}) {
      // Looked up again for each kind of event, because a callback that ran before may have
      // deleted the definition or created another and so moved the list.
      const AttrDef* d = LiveDef(def);
      if (!d || !(d->flags & (1 << event)) || !d->callbacks.fns[event]) continue;
      // Two parallel lists: from[i] is the tag of the entity that to[i] came from. Three copies of
      // one definition make one call with a count of 3.
      std::vector<UBiEntity> from, to;
      for (const AttrEvent& e : events)
        if (e.def == def && e.event == event) {
          from.push_back(s.tagOf(e.fromBody, e.fromKind, e.fromId));
          to.push_back(s.tagOf(e.toBody, e.toKind, e.toId));
        }
      if (!from.empty()) d->callbacks.fns[event](def, int(from.size()), from.data(), to.data());
    }
}
}  // namespace bi
namespace {
// A failure the call answers as its status: the number, also in BiError and told to the hook.
int Status(int number) {
  Fail(number);
  return number;
}
// A "none" that is no fault of the caller (no name, no import id): BiError holds it, the error
// hook is not told.
int Quiet(int number) {
  S().error = number;
  S().reason.clear();
  return number;
}

// Each typed list gets a slot for each field whatever its type, so a field number indexes any of
// them directly; the slots that do not fit the field's type stay empty.
Attr::Values EmptyValues(size_t fields) {
  Attr::Values v;
  v.ints.resize(fields);
  v.doubles.resize(fields);
  v.pointers.resize(fields);
  v.texts.resize(fields);
  v.wideTexts.resize(fields);
  return v;
}

// A handle is the place of its (tag, definition) pair in attrKeys plus 1. A pair asked for again
// gets the handle it had, so one attribute does not collect several.
BiAttr HandleOf(UBiEntity tag, uint32_t def) {
  Store& s = TheStore();
  const auto key = std::make_pair(tag, def);
  auto it = s.attrHandles.find(key);
  if (it != s.attrHandles.end()) return it->second;
  s.attrKeys.push_back(key);
  const BiAttr h = BiAttr(s.attrKeys.size());
  s.attrHandles.emplace(key, h);
  return h;
}

struct AttrRef {
  Attr::Values* values = nullptr;
  const AttrDef* def = nullptr;
  uint32_t number = 0;
};
// A handle names a pair and not the values, so tag, definition and attribute are looked up anew on
// each use. If one of them is gone the reference is empty; an attribute created again on the same
// entity answers to its old handle.
AttrRef ResolveAttr(BiAttr h) {
  Store& s = TheStore();
  if (h == 0 || h > s.attrKeys.size()) return {};
  const auto [tag, def] = s.attrKeys[h - 1];
  const AttrDef* d = LiveDef(def);
  Attr* a = AttrOf(Res(tag));
  if (!d || !a) return {};
  auto it = a->attributes.find(def);
  if (it == a->attributes.end()) return {};
  return {&it->second, d, def};
}

// The attribute and the type of one of its fields, or the status that refuses the call.
int FieldOf(BiAttr h, int field, AttrRef& r, int& type) {
  // A missing attribute is reported before a bad field number; type is set only when 0 is
  // returned.
  r = ResolveAttr(h);
  if (!r.values) return kBiErrNoAttribute;
  if (field < 0 || size_t(field) >= r.def->fields.size()) return kBiErrBadArgument;
  type = r.def->fields[size_t(field)];
  return 0;
}

// Points and vectors share the list of doubles, three to an item, so 6 numbers count as 2 items.
int ItemCount(const Attr::Values& v, size_t f, int type) {
  switch (type) {
    case kBiFieldInt: return int(v.ints[f].size());
    case kBiFieldDouble: return int(v.doubles[f].size());
    case kBiFieldPoint:
    case kBiFieldVector: return int(v.doubles[f].size() / 3);
    case kBiFieldPointer: return int(v.pointers[f].size());
    case kBiFieldText: return int(v.texts[f].size());
    case kBiFieldWideText: return int(v.wideTexts[f].size());
    default: return 0;
  }
}

// Reads item `index` of a field of type `type` through `read`, or refuses.
template <class F>
int GetItem(BiAttr h, int field, int index, int type, const void* out, F read) {
  AttrRef r;
  int t = 0;
  // The order of the checks decides which error a caller sees: missing attribute or bad field,
  // then wrong type, then a null target or an index beyond the items. read runs only when all have
  // passed.
  if (int n = FieldOf(h, field, r, t)) return Status(n);
  if (t != type) return Status(kBiErrWrongKind);
  if (!out || index < 0 || index >= ItemCount(*r.values, size_t(field), t)) return Status(kBiErrBadArgument);
  read(*r.values, size_t(field), size_t(index));
  Succeed();
  return 0;
}

// Writes item `index` (an existing one, or one past the last to add it) through `write`.
template <class F>
int SetItem(BiAttr h, int field, int index, int type, F write) {
  AttrRef r;
  int t = 0;
  if (int n = FieldOf(h, field, r, t)) return Status(n);
  if (t != type) return Status(kBiErrWrongKind);
  // index may equal the count, which appends; anything beyond is refused so that no gap can arise.
  // With 2 items, index 2 adds one and index 3 fails.
  if (index < 0 || index > ItemCount(*r.values, size_t(field), t)) return Status(kBiErrBadArgument);
  write(*r.values, size_t(field), size_t(index));
  Succeed();
  return 0;
}

template <class T>
void Put(std::vector<T>& items, size_t index, const T& value) {
  if (index == items.size()) items.push_back(value);
  else items[index] = value;
}
// Item index covers the numbers 3 * index to 3 * index + 2. With 6 numbers stored, index 2 appends
// three more and index 1 overwrites numbers 3 to 5.
void PutTriple(std::vector<double>& items, size_t index, double x, double y, double z) {
  if (3 * index == items.size()) items.insert(items.end(), {x, y, z});
  else items[3 * index] = x, items[3 * index + 1] = y, items[3 * index + 2] = z;
}
}  // namespace

BiAttr BiAttributeCreate(UBiEntity owner, BiAttrDef def) {
  Attr* a = AttrOf(Res(owner));
  if (!a) return BiAttr(Fail(kBiErrNoSuchEntity));
  const AttrDef* d = LiveDef(def);
  if (!d) return BiAttr(Fail(kBiErrBadArgument));
  // An attribute of this definition already on the entity is replaced by an empty one, so its old
  // values are lost.
  a->attributes[def] = EmptyValues(d->fields.size());
  Succeed();
  return HandleOf(owner, def);
}
BiAttrDef BiAttributeGetDef(BiAttr attr) {
  const AttrRef r = ResolveAttr(attr);
  if (!r.values) return BiAttrDef(Fail(kBiErrNoAttribute));
  Succeed();
  return r.number;
}
// -1 marks a failure, because 0 is the proper count of a field without items.
int BiAttributeGetItemCount(BiAttr attr, int field) {
  AttrRef r;
  int t = 0;
  if (int n = FieldOf(attr, field, r, t)) return Fail(n), -1;
  Succeed();
  return ItemCount(*r.values, size_t(field), t);
}
int BiAttributeGetInt(BiAttr attr, int field, int index, int* value) {
  return GetItem(attr, field, index, kBiFieldInt, value,
                 [&](const Attr::Values& v, size_t f, size_t i) { *value = v.ints[f][i]; });
}
int BiAttributeSetInt(BiAttr attr, int field, int index, int value) {
  return SetItem(attr, field, index, kBiFieldInt,
                 [&](Attr::Values& v, size_t f, size_t i) { Put(v.ints[f], i, int32_t(value)); });
}
int BiAttributeGetDouble(BiAttr attr, int field, int index, double* value) {
  return GetItem(attr, field, index, kBiFieldDouble, value,
                 [&](const Attr::Values& v, size_t f, size_t i) { *value = v.doubles[f][i]; });
}
int BiAttributeSetDouble(BiAttr attr, int field, int index, double value) {
  return SetItem(attr, field, index, kBiFieldDouble,
                 [&](Attr::Values& v, size_t f, size_t i) { Put(v.doubles[f], i, value); });
}
int BiAttributeGetString(BiAttr attr, int field, const char** value) {
  AttrRef r;
  int t = 0;
  if (int n = FieldOf(attr, field, r, t)) return Status(n);
  if (t != kBiFieldText) return Status(kBiErrWrongKind);
  if (!value) return Status(kBiErrBadArgument);
  // The text stays in the attribute, so the pointer holds only until the field is set again or the
  // attribute goes. A field that was not set reads as an empty text.
  const auto& texts = r.values->texts[size_t(field)];
  *value = texts.empty() ? "" : texts[0].c_str();
  Succeed();
  return 0;
}
// Goes through the pointer form and copies, so the result does not depend on the attribute
// afterwards.
int BiAttributeGetString(BiAttr attr, int field, std::string* value) {
  const char* text = nullptr;
  if (!value) return Status(kBiErrBadArgument);
  if (int n = BiAttributeGetString(attr, field, &text)) return n;
  *value = text;
  return 0;
}
// Index 0 either exists or is one past an empty list, so SetItem accepts it in both cases;
// assign(1, value) then leaves exactly one text in the field.
int BiAttributeSetString(BiAttr attr, int field, const char* value) {
  if (!value) return Status(kBiErrBadArgument);
  return SetItem(attr, field, 0, kBiFieldText,
                 [&](Attr::Values& v, size_t f, size_t) { v.texts[f].assign(1, value); });
}
int BiAttributeGetWString(BiAttr attr, int field, const wchar_t** value) {
  AttrRef r;
  int t = 0;
  if (int n = FieldOf(attr, field, r, t)) return Status(n);
  if (t != kBiFieldWideText) return Status(kBiErrWrongKind);
  if (!value) return Status(kBiErrBadArgument);
  const auto& texts = r.values->wideTexts[size_t(field)];
  *value = texts.empty() ? L"" : texts[0].c_str();
  Succeed();
  return 0;
}
int BiAttributeGetWString(BiAttr attr, int field, std::wstring* value) {
  const wchar_t* text = nullptr;
  if (!value) return Status(kBiErrBadArgument);
  if (int n = BiAttributeGetWString(attr, field, &text)) return n;
  *value = text;
  return 0;
}
// Keeps the one-text rule of BiAttributeSetString for wide characters.
int BiAttributeSetWString(BiAttr attr, int field, const wchar_t* value) {
  if (!value) return Status(kBiErrBadArgument);
  return SetItem(attr, field, 0, kBiFieldWideText,
                 [&](Attr::Values& v, size_t f, size_t) { v.wideTexts[f].assign(1, value); });
}
int BiAttributeGetPoint(BiAttr attr, int field, int index, CBiPoint* value) {
  return GetItem(attr, field, index, kBiFieldPoint, value, [&](const Attr::Values& v, size_t f, size_t i) {
    *value = CBiPoint(v.doubles[f][3 * i], v.doubles[f][3 * i + 1], v.doubles[f][3 * i + 2]);
  });
}
int BiAttributeSetPoint(BiAttr attr, int field, int index, const CBiPoint& value) {
  return SetItem(attr, field, index, kBiFieldPoint, [&](Attr::Values& v, size_t f, size_t i) {
    PutTriple(v.doubles[f], i, value.x, value.y, value.z);
  });
}
int BiAttributeGetVector(BiAttr attr, int field, int index, CBiVector* value) {
  return GetItem(attr, field, index, kBiFieldVector, value, [&](const Attr::Values& v, size_t f, size_t i) {
    *value = CBiVector(v.doubles[f][3 * i], v.doubles[f][3 * i + 1], v.doubles[f][3 * i + 2]);
  });
}
int BiAttributeSetVector(BiAttr attr, int field, int index, const CBiVector& value) {
  return SetItem(attr, field, index, kBiFieldVector, [&](Attr::Values& v, size_t f, size_t i) {
    PutTriple(v.doubles[f], i, value.x, value.y, value.z);
  });
}
int BiAttributeGetPointer(BiAttr attr, int field, int index, void** value) {
  return GetItem(attr, field, index, kBiFieldPointer, value,
                 [&](const Attr::Values& v, size_t f, size_t i) { *value = v.pointers[f][i]; });
}
// Just the address is stored. What it points to stays the caller's, and nothing here frees or
// copies it.
int BiAttributeSetPointer(BiAttr attr, int field, int index, void* value) {
  return SetItem(attr, field, index, kBiFieldPointer,
                 [&](Attr::Values& v, size_t f, size_t i) { Put(v.pointers[f], i, value); });
}

// ---- Views ------------------------------------------------------------------------------------

CBiEntity::CBiEntity(CBiId id) {
  Store& s = TheStore();
  // A body's id is tried first. Any other id is searched for body by body, so the constructor that
  // is told the body does less work. An id found nowhere leaves tag_ at its initial value.
  if (s.body(id)) {
    tag_ = s.tagOf(id, kBodyKind, id);
    return;
  }
  for (auto& [bid, b] : s.bodies) {
    auto it = b->byId.find(id);
    if (it != b->byId.end()) {
      tag_ = s.tagOf(bid, it->second.first, id);
      return;
    }
  }
}

CBiEntity::CBiEntity(CBiId body, CBiId id) {
  Store& s = TheStore();
  Body* b = s.body(body);
  if (!b) return;
  // The body's id given twice means the body itself; its own record is not among the entities that
  // byId lists.
  if (id == body) {
    tag_ = s.tagOf(body, kBodyKind, body);
    return;
  }
  auto it = b->byId.find(id);
  if (it != b->byId.end()) tag_ = s.tagOf(body, it->second.first, id);
}

int CBiEntity::is() const { return Res(tag_).body ? 1 : 0; }

CBiId CBiEntity::id() const {
  Attr* a = AttrOf(Res(tag_));
  return a ? CBiId{a->id} : CBiId{};
}
CBiId CBiEntity::body_id() const {
  Resolved r = Res(tag_);
  return r.body ? CBiId{r.body->id} : CBiId{};
}
// Place of the entity among those of its kind, counted from 1, so that 0 is left for a body or for
// a tag that names nothing.
int32_t CBiEntity::node_id() const {
  Resolved r = Res(tag_);
  return r.body ? (r.kind == kBodyKind ? 0 : r.index + 1) : 0;
}
// 1 for a body, 3 for a region, 2 for a face, edge or vertex, and 0 when the tag names nothing.
int CBiEntity::entity_type() const {
  Resolved r = Res(tag_);
  if (!r.body) return 0;
  return r.kind == kBodyKind ? 1 : r.kind == kRegion ? 3 : 2;
}
int CBiEntity::geometry_type() const {
  Resolved r = Res(tag_);
  return r.body && r.kind >= 1 && r.kind <= 3 ? r.kind : 0;
}
int CBiEntity::topology_type() const {
  Resolved r = Res(tag_);
  if (!r.body) return 0;
  const Topology& t = r.body->shape->topology();
  int region = RegionOf(r);
  // A region index outside the list, such as -1, gives type 0 and is not used to read.
  return region >= 0 && size_t(region) < t.regionType.size() ? t.regionType[size_t(region)] : 0;
}
int CBiEntity::is_facet_body() const {
  Resolved r = Res(tag_);
  return r.body && (r.body->flags & kBodyFacet) ? 1 : 0;
}

// Mode 1 on a body marks all its entities as well; otherwise only the one record changes. Blends,
// BiSplit and BiBodyFacesToSheets read these marks as their input.
int CBiEntity::select(int mode) {
  Resolved r = Res(tag_);
  Attr* a = AttrOf(r);
  if (!a) return Fail(kBiErrNoSuchEntity);
  if (mode == 1 && r.kind == kBodyKind)
    for (int k = 1; k <= 4; ++k)
      for (Attr& e : r.body->attrs[k]) e.selected = true;
  a->selected = true;
  Succeed();
  return 1;
}
int CBiEntity::deselect(int mode) {
  Resolved r = Res(tag_);
  Attr* a = AttrOf(r);
  if (!a) return Fail(kBiErrNoSuchEntity);
  if (mode == 1 && r.kind == kBodyKind)
    for (int k = 1; k <= 4; ++k)
      for (Attr& e : r.body->attrs[k]) e.selected = false;
  a->selected = false;
  Succeed();
  return 1;
}
int CBiEntity::selected() const {
  Attr* a = AttrOf(Res(tag_));
  return a && a->selected ? 1 : 0;
}
int CBiEntity::mark_attach(int32_t mark) {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Fail(kBiErrNoSuchEntity);
  a->hasMark = true;
  a->mark = mark;
  Succeed();
  return 1;
}
// No mark is an ordinary answer: 0, with no error raised and *mark left as it was.
int CBiEntity::mark_attached(int32_t* mark) const {
  Attr* a = AttrOf(Res(tag_));
  if (!a || !a->hasMark) return 0;
  if (mark) *mark = a->mark;
  return 1;
}
int CBiEntity::mark_remove() {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Fail(kBiErrNoSuchEntity);
  a->hasMark = false;
  a->mark = 0;
  return 1;
}
int CBiEntity::set_color(double red, double green, double blue) {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Fail(kBiErrNoSuchEntity);
  // All three components are checked before the first is stored, and the negated form of the test
  // refuses a NaN too.
  for (double c : {red, green, blue})
    if (!(c >= 0 && c <= 1)) return Fail(kBiErrBadArgument);
  a->hasColor = true;
  a->rgb[0] = float(red), a->rgb[1] = float(green), a->rgb[2] = float(blue);
  Succeed();
  return 1;
}
int CBiEntity::get_color(double* red, double* green, double* blue) const {
  Attr* a = AttrOf(Res(tag_));
  if (!a || !a->hasColor) return 0;
  if (red) *red = a->rgb[0];
  if (green) *green = a->rgb[1];
  if (blue) *blue = a->rgb[2];
  return 1;
}
int CBiEntity::set_layer(const char* name) {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Fail(kBiErrNoSuchEntity);
  if (!name || std::strlen(name) > 4096) return Fail(kBiErrBadArgument);
  a->layer = name;
  Succeed();
  return 1;
}
std::string CBiEntity::layer() const {
  Attr* a = AttrOf(Res(tag_));
  return a ? a->layer : std::string();
}
// Answers a status, 0 for success, where set_layer returns 1. An entity without a layer gets
// kBiErrNoAttribute with no call of the error hook, and the pointer given on success leads into
// the record itself.
int CBiEntity::get_layer(const char** name) const {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Status(kBiErrNoSuchEntity);
  if (!name) return Status(kBiErrBadArgument);
  if (a->layer.empty()) return Quiet(kBiErrNoAttribute);
  *name = a->layer.c_str();
  Succeed();
  return 0;
}
int CBiEntity::get_name(const char** name) const {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Status(kBiErrNoSuchEntity);
  if (!name) return Status(kBiErrBadArgument);
  // The flag decides and not the text, so a name set to "" is still found as a name.
  if (!a->hasName) return Quiet(kBiErrNoAttribute);
  *name = a->name.c_str();
  Succeed();
  return 0;
}
int CBiEntity::set_name(const char* name) {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Status(kBiErrNoSuchEntity);
  if (!name || std::strlen(name) > 4096) return Status(kBiErrBadArgument);
  a->hasName = true;
  a->name = name;
  Succeed();
  return 0;
}
int CBiEntity::get_import_id(int32_t* id) const {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Status(kBiErrNoSuchEntity);
  if (!id) return Status(kBiErrBadArgument);
  // Any number may be an import id, 0 included, hence the separate flag.
  if (!a->hasImportId) return Quiet(kBiErrNoAttribute);
  *id = a->importId;
  Succeed();
  return 0;
}
int CBiEntity::set_import_id(int32_t id) {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Status(kBiErrNoSuchEntity);
  a->hasImportId = true;
  a->importId = id;
  Succeed();
  return 0;
}

// Boxes of a body and of single entities come from the shape. For a region the boxes of its faces
// are united by adding their corners, so a region without faces gives an empty box.
static CBiBBox BoxOf(UBiEntity tag, bool precise, const CBiTransform* t) {
  Resolved r = Res(tag);
  if (!r.body) return Fail(kBiErrNoSuchEntity), CBiBBox{};
  const Shape& s = *r.body->shape;
  if (r.kind == kBodyKind) return s.bodyBox(precise, t);
  if (r.kind == kRegion) {
    CBiBBox box;
    const Topology& topo = s.topology();
    for (size_t i = 0; i < topo.faceRegion.size(); ++i)
      if (topo.faceRegion[i] == r.index) {
        CBiBBox f = s.box(kFace, int(i), precise, t);
        if (!f.empty()) box.add(f.minpnt), box.add(f.maxpnt);
      }
    return box;
  }
  return s.box(r.kind, r.index, precise, t);
}

CBiBBox CBiEntity::bbox() const { return BoxOf(tag_, false, nullptr); }
CBiBBox CBiEntity::precise_bbox() const { return BoxOf(tag_, true, nullptr); }
CBiBBox CBiEntity::precise_bbox(const CBiTransform& t) const { return BoxOf(tag_, true, &t); }

// Throws the old facets away first, so the strips are made anew even if some were there; polygons,
// by contrast, uses what it finds.
int CBiEntity::facet() {
  Resolved r = Res(tag_);
  if (!r.body) return Fail(kBiErrNoSuchEntity), -1;
  ClearFacets(*r.body);
  if (!MakeFacets(*r.body)) return -1;
  Succeed();
  return 0;
}
int CBiEntity::has_facets() const {
  Resolved r = Res(tag_);
  return r.body && r.body->faceted ? 1 : 0;
}

// Each output may be null. Results are stored only after the kernel has succeeded, so a failure
// leaves the caller's values alone. The accuracy must lie between 0 and 1, both excluded.
int CBiEntity::mass_props(double accuracy, double* area, double* volume, double* areaBound,
                          double* volumeBound) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kBodyKind) return Fail(r.body ? kBiErrWrongKind : kBiErrNoSuchEntity), -1;
  if (!(accuracy > 0 && accuracy < 1)) return Fail(kBiErrBadArgument), -1;
  if (Kernel* k = Need(); !k) return -1;
  MassProps m;
  if (!r.body->shape->massProps(accuracy, m)) return FailKernel(kBiErrNotDone), -1;
  if (area) *area = m.area;
  if (volume) *volume = m.volume;
  if (areaBound) *areaBound = m.areaBound;
  if (volumeBound) *volumeBound = m.volumeBound;
  Succeed();
  return 0;
}

int CBiEntity::boundary_length(double accuracy, double* length, double* lengthBound) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kBodyKind) return Fail(r.body ? kBiErrWrongKind : kBiErrNoSuchEntity), -1;
  if (!(accuracy > 0 && accuracy < 1)) return Fail(kBiErrBadArgument), -1;
  // Types 9 and 10 are what the calls here treat as solids; from 9 on a body is refused as having
  // no boundary to measure.
  if (r.body->shape->topology().type >= 9) return Fail(kBiErrWrongKind), -1;
  if (Kernel* k = Need(); !k) return -1;
  MassProps m;
  if (!r.body->shape->massProps(accuracy, m)) return FailKernel(kBiErrNotDone), -1;
  if (length) *length = m.length;
  if (lengthBound) *lengthBound = m.lengthBound;
  Succeed();
  return 0;
}

int CBiEntity::count_attributes() const {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Fail(kBiErrNoSuchEntity);
  return int(a->attributes.size());
}
// Fills a whole attribute at once, reading itemCounts[i] items of field i from values[i] in the
// type the definition gives. All is gathered in a local record, so a refused call leaves an
// attribute already on the entity untouched, while success replaces it.
int CBiEntity::create_attribute(BiAttrDef def, const int* itemCounts, const void* const* values) {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Status(kBiErrNoSuchEntity);
  const AttrDef* d = LiveDef(def);
  if (!d || (!d->fields.empty() && (!itemCounts || !values))) return Status(kBiErrBadArgument);
  Attr::Values v = EmptyValues(d->fields.size());
  for (size_t i = 0; i < d->fields.size(); ++i) {
    const int n = itemCounts[i];
    if (n < 0 || (n > 0 && !values[i])) return Status(kBiErrBadArgument);
    if (n == 0) continue;
    const size_t count = size_t(n);
    switch (d->fields[i]) {
      case kBiFieldInt: {
        const auto* p = static_cast<const int32_t*>(values[i]);
        v.ints[i].assign(p, p + count);
        break;
      }
      case kBiFieldDouble: {
        const auto* p = static_cast<const double*>(values[i]);
        v.doubles[i].assign(p, p + count);
        break;
      }
      case kBiFieldPoint:
      case kBiFieldVector: {
        const auto* p = static_cast<const double*>(values[i]);
        // The count is in triples: 2 points are read as 6 doubles, x, y and z of the first and
        // then of the second.
        v.doubles[i].assign(p, p + 3 * count);
        break;
      }
      case kBiFieldPointer: {
        const auto* p = static_cast<void* const*>(values[i]);
        v.pointers[i].assign(p, p + count);
        break;
      }
      case kBiFieldText:
        // A text field holds a single text, the rule BiAttributeSetString keeps by writing index 0
        // only.
        if (n != 1) return Status(kBiErrBadArgument);
        v.texts[i].assign(1, static_cast<const char*>(values[i]));
        break;
      case kBiFieldWideText:
        if (n != 1) return Status(kBiErrBadArgument);
        v.wideTexts[i].assign(1, static_cast<const wchar_t*>(values[i]));
        break;
      default: return Status(kBiErrBadArgument);
    }
  }
  a->attributes[def] = std::move(v);
  Succeed();
  return 0;
}
int CBiEntity::delete_attribute(BiAttrDef def) {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Fail(kBiErrNoSuchEntity), -1;
  if (a->attributes.erase(def) == 0) return Fail(kBiErrBadArgument), -1;
  Succeed();
  return 0;
}
BiAttr CBiEntity::find_attribute(BiAttrDef def) const {
  Attr* a = AttrOf(Res(tag_));
  return a && LiveDef(def) && a->attributes.count(def) ? HandleOf(tag_, def) : 0;
}
// With null it only counts, so a caller can ask once for the number and again with room for that
// many handles. Handles are made by HandleOf as they are listed.
int CBiEntity::list_attributes(BiAttr* handles) const {
  Attr* a = AttrOf(Res(tag_));
  if (!a) return Fail(kBiErrNoSuchEntity), -1;
  int n = 0;
  for (const auto& [def, values] : a->attributes) {
    if (!LiveDef(def)) continue;
    if (handles) handles[n] = HandleOf(tag_, def);
    ++n;
  }
  Succeed();
  return n;
}
bool CBiEntity::attribute_ints(BiAttrDef def, int field, std::vector<int32_t>* items) const {
  Attr* a = AttrOf(Res(tag_));
  if (!a || !LiveDef(def)) return false;
  auto it = a->attributes.find(def);
  // EmptyValues gives each field a slot in ints, so asking for a field of another type answers
  // true with an empty list.
  if (it == a->attributes.end() || field < 0 || size_t(field) >= it->second.ints.size()) return false;
  if (items) *items = it->second.ints[size_t(field)];
  return true;
}
BiAttr CBiEntity::create_attribute(BiAttrDef def) { return BiAttributeCreate(tag_, def); }
CBiId CBiEntity::geometry_id() const { return CBiId{uint64_t(Fail(kBiErrNotAvailable))}; }
int CBiEntity::geometry_is() const { return Fail(kBiErrNotAvailable); }
// Walks ---------------------------------------------------------------------------------------

CBiGeometry CBiGeometry::next() const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind < 1 || r.kind > 3) return CBiGeometry();
  const Topology& t = r.body->shape->topology();
  int region = RegionOf(r);
  // The same kind goes first; -1 means that the region has no more of it and the walk moves on to
  // the next kind.
  int n = NextIn(t, r.kind, region, r.index);
  if (n >= 0) return CBiGeometry(Tag(r.body, r.kind, n));
  // Faces, then edges, then vertices of the region.
  for (int k : {kFace, kEdge, kVertex}) {
    // Skips the kinds already walked: after a face come edges and vertices, after an edge only
    // vertices, after a vertex nothing, and the empty view ends the walk.
    if ((r.kind == kFace) ? k == kFace : (r.kind == kEdge ? k != kVertex : true)) continue;
    int first = NthIn(t, k, region, 0);
    if (first >= 0) return CBiGeometry(Tag(r.body, k, first));
  }
  return CBiGeometry();
}

// Tag turns the -1 at the end of a region into 0, and the empty view made from it ends loops that
// test is().
static UBiEntity NextSame(UBiEntity tag, int kind) {
  Resolved r = Res(tag);
  if (!r.body || r.kind != kind) return 0;
  const Topology& t = r.body->shape->topology();
  return Tag(r.body, kind, NextIn(t, kind, RegionOf(r), r.index));
}

CBiFace CBiFace::next() const { return CBiFace(NextSame(tag_, kFace)); }
CBiEdge CBiEdge::next() const { return CBiEdge(NextSame(tag_, kEdge)); }
CBiVertex CBiVertex::next() const { return CBiVertex(NextSame(tag_, kVertex)); }

int CBiFace::n_edges() const {
  Resolved r = Res(tag_);
  return r.body && r.kind == kFace ? int(r.body->shape->topology().faceEdges[size_t(r.index)].size()) : 0;
}
CBiEdge CBiFace::edge_n(int i) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kFace) return CBiEdge();
  const auto& e = r.body->shape->topology().faceEdges[size_t(r.index)];
  return i >= 0 && size_t(i) < e.size() ? CBiEdge(Tag(r.body, kEdge, e[size_t(i)])) : CBiEdge();
}
// Gathers vertices through the face's edges, each once, in the order first met. On a four-sided
// face the edges name 8 ends and 4 vertices remain. n_vertices and vertex_n both build the list
// anew, so their numbering agrees as long as the shape stays.
static std::vector<int> FaceVertices(const Topology& t, int face) {
  std::vector<int> v;
  for (int e : t.faceEdges[size_t(face)])
    for (int x : t.edgeVertices[size_t(e)])
      if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
  return v;
}
int CBiFace::n_vertices() const {
  Resolved r = Res(tag_);
  return r.body && r.kind == kFace ? int(FaceVertices(r.body->shape->topology(), r.index).size()) : 0;
}
CBiVertex CBiFace::vertex_n(int i) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kFace) return CBiVertex();
  auto v = FaceVertices(r.body->shape->topology(), r.index);
  return i >= 0 && size_t(i) < v.size() ? CBiVertex(Tag(r.body, kVertex, v[size_t(i)])) : CBiVertex();
}
int CBiFace::fin_edge_same_dir(int i) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kFace) return 0;
  // faceEdgeSense runs parallel to faceEdges, so i means the same edge as in edge_n.
  const auto& s = r.body->shape->topology().faceEdgeSense[size_t(r.index)];
  return i >= 0 && size_t(i) < s.size() ? s[size_t(i)] : 0;
}
int CBiFace::n_loops() const {
  Resolved r = Res(tag_);
  return r.body && r.kind == kFace ? r.body->shape->topology().faceLoops[size_t(r.index)] : 0;
}
// The strips belong to the body's cache, which is filled for all its faces on the first request.
// They hold until ClearFacets runs, for instance through facet, BiFacetDestroy or a new facet
// tolerance.
int CBiFace::polygons(SBiFacetStrip** strips) const {
  Resolved r = Res(tag_);
  if (strips) *strips = nullptr;
  if (!r.body || r.kind != kFace) return Fail(kBiErrNoSuchEntity);
  if (!Need() || !MakeFacets(*r.body)) return 0;
  auto& v = r.body->stripViews[size_t(r.index)];
  if (strips) *strips = v.data();
  Succeed();
  return int(v.size());
}
int CBiFace::eval(double u, double v, CBiPoint* p) const {
  Resolved r = Res(tag_);
  CBiPoint q;
  if (!r.body || r.kind != kFace) return Fail(kBiErrNoSuchEntity);
  if (!r.body->shape->faceEval(r.index, u, v, q)) return Fail(kBiErrBadArgument);
  // Written only after the evaluation succeeded, so a refused parameter pair leaves the caller's
  // point alone.
  if (p) *p = q;
  return 1;
}
int CBiFace::param(const CBiPoint& p, double* u, double* v) const {
  Resolved r = Res(tag_);
  double a = 0, b = 0;
  if (!r.body || r.kind != kFace) return Fail(kBiErrNoSuchEntity);
  if (!r.body->shape->faceParam(r.index, p, a, b)) return Fail(kBiErrNotDone);
  if (u) *u = a;
  if (v) *v = b;
  return 1;
}
int CBiFace::normal(double u, double v, CBiUnitVector* n) const {
  Resolved r = Res(tag_);
  CBiUnitVector q;
  if (!r.body || r.kind != kFace) return Fail(kBiErrNoSuchEntity);
  if (!r.body->shape->faceNormal(r.index, u, v, q)) return Fail(kBiErrBadArgument);
  if (n) *n = q;
  return 1;
}
int CBiFace::param_bounds(double* u0, double* u1, double* v0, double* v1) const {
  Resolved r = Res(tag_);
  double b[4];
  if (!r.body || r.kind != kFace) return Fail(kBiErrNoSuchEntity);
  // The four bounds come as u low, u high, v low, v high, the layout that all users of faceBounds
  // here rely on.
  if (!r.body->shape->faceBounds(r.index, b)) return Fail(kBiErrNotDone);
  if (u0) *u0 = b[0];
  if (u1) *u1 = b[1];
  if (v0) *v0 = b[2];
  if (v1) *v1 = b[3];
  return 1;
}
namespace {
bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The derivatives of a face by the kernel, or the status that refuses them.
int FaceDerivs(const Resolved& r, double u, double v, int order, std::vector<CBiVector>& d) {
  if (!Finite(u, v)) return Status(kBiErrBadArgument);
  if (!Need()) return BiError();
  // Order 2 means 3 x 3 vectors; entry i * (order + 1) + j is the derivative taken i times in u
  // and j times in v. Another number of vectors than that is treated as a kernel that cannot do
  // it.
  if (!r.body->shape->faceDerivs(r.index, u, v, order, d) || d.size() != size_t((order + 1) * (order + 1))) {
    FailKernel(kBiErrNotAvailable);
    return BiError();
  }
  return 0;
}

// k1 is the larger of the two curvatures. dir1 and dir2 are unit vectors in the tangent plane that
// belong to k1 and k2.
struct Curvature {
  double k1 = 0, k2 = 0;
  CBiVector dir1, dir2, normal;
};

// A vector of length 0 comes back as it is, which avoids dividing by 0.
CBiVector Unit(const CBiVector& v) {
  const double l = v.length();
  return l > 0 ? v * (1 / l) : v;
}

// The principal curvatures from the first and second fundamental forms, with the signs turned
// so that a face bending away from its normal (a convex face) has positive curvature.
int FaceCurvature(const Resolved& r, double u, double v, Curvature& c) {
  std::vector<CBiVector> d;
  if (int n = FaceDerivs(r, u, v, 2, d)) return n;
  // Rows of three vectors: entry 0 is the point, 3 is d/du, 1 is d/dv, and 6, 4 and 2 are the
  // second derivatives uu, uv and vv.
  const CBiVector &Su = d[3], &Sv = d[1], &Suu = d[6], &Suv = d[4], &Svv = d[2];
  CBiUnitVector faceNormal;
  // Between two vectors * is the cross product and % the dot product.
  const CBiVector cross = Su * Sv;
  const double E = Su % Su, F = Su % Sv, G = Sv % Sv, det = E * G - F * F;
  // A cross product this short means that Su and Sv are parallel or one of them has vanished, as
  // at the pole of a sphere. The first form cannot be inverted there, so the point is refused.
  if (!(cross.length() > 1e-12 * std::max(E, G)) || !(det > 0) ||
      !r.body->shape->faceNormal(r.index, u, v, faceNormal))
    return Status(kBiErrNotDone);
  const CBiVector N = faceNormal;
  // The minus signs make convex positive: on a sphere of radius 2 with its normal outward both
  // curvatures come out as 0.5.
  const double L = -(Suu % N), M = -(Suv % N), Nn = -(Svv % N);
  // The shape operator I^-1 II, whose eigenvalues are the principal curvatures: taken from its
  // entries, an umbilic point (a sphere) loses no digits to the cancellation of H^2 - K.
  const double a = (G * L - F * M) / det, b = (G * M - F * Nn) / det;
  const double cc = (E * M - F * L) / det, dd = (E * Nn - F * M) / det;
  const double H = (a + dd) / 2;
  // Half the distance between the two eigenvalues, with H in the middle. The max with 0 absorbs a
  // small negative value that rounding can leave under the root.
  const double root = std::sqrt(std::max(0.0, (a - dd) * (a - dd) + 4 * b * cc)) / 2;
  c.k1 = H + root;
  c.k2 = H - root;
  c.normal = N;
  // The direction of k1: the eigenvector (du, dv), from the larger row of (S - k1).
  const double r1a = a - c.k1, r2b = dd - c.k1;
  // Either row of (S - k1) gives the eigenvector: the row (r1a, b) is square to (-b, r1a). The
  // longer row is used, since the other may be almost zero and hold little but rounding.
  const double n1 = std::hypot(r1a, b), n2 = std::hypot(cc, r2b);
  const double scale = std::fabs(a) + std::fabs(b) + std::fabs(cc) + std::fabs(dd);
  CBiVector dir;
  if (root <= 1e-9 * scale || std::max(n1, n2) <= 1e-12 * scale)
    dir = Su;  // an umbilic point: every tangent is a principal direction
  else if (n1 >= n2)
    dir = Su * (-b) + Sv * r1a;
  else
    dir = Su * r2b + Sv * (-cc);
  // Square to the normal and of unit length; the second direction completes the frame.
  dir = Unit(dir - N * (dir % N));
  c.dir1 = dir;
  c.dir2 = Unit(N * dir);
  return 0;
}

// A tag that names something other than a face comes back without a body, so callers have a single
// test to make.
Resolved FaceRes(UBiEntity tag) {
  Resolved r = Res(tag);
  if (r.body && r.kind != kFace) r.body = nullptr;
  return r;
}
}  // namespace

// out needs room for (order + 1) squared vectors, 4 for order 1 and 9 for order 2, with the point
// itself in entry 0.
int CBiFace::eval_dervs(double u, double v, int order, CBiVector* out) const {
  const Resolved r = FaceRes(tag_);
  if (!r.body) return Status(kBiErrNoSuchEntity);
  if (order < 0 || order > kBiMaxDerivOrder || !out) return Status(kBiErrBadArgument);
  std::vector<CBiVector> d;
  if (int n = FaceDerivs(r, u, v, order, d)) return n;
  std::copy(d.begin(), d.end(), out);
  Succeed();
  return 0;
}

int CBiFace::eval_grid(int nu, const double* u, int nv, const double* v, int order, CBiVector* out) const {
  const Resolved r = FaceRes(tag_);
  if (!r.body) return Status(kBiErrNoSuchEntity);
  if (order < 0 || order > kBiMaxDerivOrder || nu < 1 || nv < 1 || !u || !v || !out)
    return Status(kBiErrBadArgument);
  // Vectors per point. In out the groups run with v fastest: with nv 3 and order 1, the point
  // (u[1], v[2]) starts at vector (1 * 3 + 2) * 4 = 20.
  const size_t group = size_t((order + 1) * (order + 1));
  // Gathered aside, so a point that fails half way leaves the caller's array untouched.
  std::vector<CBiVector> all;
  all.reserve(size_t(nu) * size_t(nv) * group);
  std::vector<CBiVector> d;
  for (int a = 0; a < nu; ++a)
    for (int b = 0; b < nv; ++b) {
      if (int n = FaceDerivs(r, u[a], v[b], order, d)) return n;
      all.insert(all.end(), d.begin(), d.end());
    }
  std::copy(all.begin(), all.end(), out);
  Succeed();
  return 0;
}

int CBiFace::eval_curvature(double u, double v, double* k1, double* k2, CBiVector* dir1,
                            CBiVector* dir2, CBiVector* normal) const {
  const Resolved r = FaceRes(tag_);
  if (!r.body) return Status(kBiErrNoSuchEntity);
  if (!k1 || !k2 || !dir1 || !dir2 || !normal) return Status(kBiErrBadArgument);
  Curvature c;
  if (int n = FaceCurvature(r, u, v, c)) return n;
  *k1 = c.k1, *k2 = c.k2, *dir1 = c.dir1, *dir2 = c.dir2, *normal = c.normal;
  Succeed();
  return 0;
}

// Takes the largest curvature of either sign on a 17 x 17 grid over the parameter box and inverts
// it; what lies between grid points is not seen. A sphere of radius 2 gives 1 / 0.5 = 2. A flat
// face gives 0, and so does a failure, so BiError has to tell them apart.
double CBiFace::SurfMinRadius() const {
  const Resolved r = FaceRes(tag_);
  if (!r.body) return Fail(kBiErrNoSuchEntity), 0.0;
  if (!Need()) return 0.0;
  double b[4];
  if (!r.body->shape->faceBounds(r.index, b)) return FailKernel(kBiErrNotDone), 0.0;
  constexpr int kSteps = 16;
  double most = 0;
  bool any = false;
  {
    // Points where the surface has no normal (a sphere's poles) are passed over quietly.
    const int was = S().errorSilent;
    S().errorSilent = 1;
    for (int i = 0; i <= kSteps; ++i)
      for (int j = 0; j <= kSteps; ++j) {
        Curvature c;
        const double uu = b[0] + (b[1] - b[0]) * i / kSteps, vv = b[2] + (b[3] - b[2]) * j / kSteps;
        if (FaceCurvature(r, uu, vv, c) != 0) continue;
        any = true;
        most = std::max({most, std::fabs(c.k1), std::fabs(c.k2)});
      }
    S().errorSilent = was;
  }
  // Only a face without a single usable point fails. Otherwise the Succeed that follows also wipes
  // the error numbers which skipped points recorded while the hook was silenced.
  if (!any) return Fail(kBiErrNotDone), 0.0;
  Succeed();
  return most > 1e-12 ? 1 / most : 0.0;
}

int CBiFace::get_param_info(double* period, int* uPeriodic, int* vPeriodic, int* uSingular,
                            int* vSingular) const {
  const Resolved r = FaceRes(tag_);
  if (!r.body) return Status(kBiErrNoSuchEntity);
  if (!Need()) return BiError();
  const Shape& shape = *r.body->shape;
  Shape::SurfaceParams p;
  double b[4];
  if (!shape.surfaceParams(r.index, p) || !shape.faceBounds(r.index, b)) {
    FailKernel(kBiErrNotAvailable);
    return BiError();
  }
  // The surface collapses at the end of a range when the iso line there, over the face's span
  // of the other parameter, stays at one point.
  auto collapses = [&](bool alongU, double at) {
    // A range without an end has no place where the surface could collapse.
    if (!std::isfinite(at)) return false;
    const double lo = alongU ? b[2] : b[0], hi = alongU ? b[3] : b[1];
    CBiPoint first;
    // Nine points along the iso line; each after the first must lie within 1e-9 of it, and a point
    // that cannot be evaluated counts as no collapse.
    for (int k = 0; k <= 8; ++k) {
      const double t = lo + (hi - lo) * k / 8;
      CBiPoint q;
      if (!(alongU ? shape.faceEval(r.index, at, t, q) : shape.faceEval(r.index, t, at, q))) return false;
      if (k == 0) first = q;
      else if ((q - first).length() > 1e-9) return false;
    }
    return true;
  };
  int singular[2] = {0, 0};
  // k 0 stands for u and 1 for v. The value 1 marks the low end of the range and 2 the high end,
  // so a parameter that collapses at both ends reads 3.
  for (int k = 0; k < 2; ++k) {
    singular[k] |= collapses(k == 0, p.range[2 * k]) ? 1 : 0;
    singular[k] |= collapses(k == 0, p.range[2 * k + 1]) ? 2 : 0;
  }
  if (period) period[0] = p.period[0], period[1] = p.period[1];
  if (uPeriodic) *uPeriodic = p.period[0] > 0 ? 1 : 0;
  if (vPeriodic) *vPeriodic = p.period[1] > 0 ? 1 : 0;
  if (uSingular) *uSingular = singular[0];
  if (vSingular) *vSingular = singular[1];
  Succeed();
  return 0;
}

int CBiFace::classify(const CBiVector& d) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kFace) return Fail(kBiErrNoSuchEntity), kBiFaceOther;
  const double len = d.length();
  if (!(len > 0) || !std::isfinite(len)) return Fail(kBiErrBadArgument), kBiFaceOther;
  const CBiVector u(d.x / len, d.y / len, d.z / len);
  const bi::Shape& shape = *r.body->shape;
  // A kernel that can tell the class outright answers 0 or more, and that is final; a negative
  // answer leads to the sampled normals.
  const int known = shape.faceDirectionClass(r.index, u);
  if (known >= 0) return Succeed(), known;
  // The normals over the face's parameter box, 9 x 9 with its sides.
  double b[4];
  if (!shape.faceBounds(r.index, b)) return FailKernel(kBiErrNotDone), kBiFaceOther;
  std::vector<double> dots;
  constexpr int kSteps = 8;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j) {
      CBiUnitVector n;
      const double uu = b[0] + (b[1] - b[0]) * i / kSteps, vv = b[2] + (b[3] - b[2]) * j / kSteps;
      // Both vectors have length 1, so the product is a cosine. Points without a normal are left
      // out, and the call fails only when none remains.
      if (shape.faceNormal(r.index, uu, vv, n)) dots.push_back(n.x * u.x + n.y * u.y + n.z * u.z);
    }
  if (dots.empty()) return FailKernel(kBiErrNotDone), kBiFaceOther;
  Succeed();
  return bi::DirectionClassOfNormals(shape.surfaceClass(r.index) == 1, dots);
}
// The edges keep their curves in their own direction, so a fin runs with its edge's curve
// exactly when it runs with the edge.
int CBiFace::fin_cv_same_dir(int i) const { return fin_edge_same_dir(i); }
int CBiFace::loop_n(int i) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kFace) return Fail(kBiErrNoSuchEntity), 0;
  const Topology& t = r.body->shape->topology();
  const size_t f = size_t(r.index);
  const int loops = t.faceLoops[f];
  // The answer is the number of edges in loop i; a loop number out of range gives 0 without an
  // error.
  if (i < 0 || i >= loops) return 0;
  if (f < t.faceLoopEdges.size() && size_t(i) < t.faceLoopEdges[f].size()) return t.faceLoopEdges[f][size_t(i)];
  // A kernel that does not tell the loops apart: a face of one loop has all its edges in it.
  return loops == 1 ? int(t.faceEdges[f].size()) : 0;
}
// *v: the direction on the way in, the step from p to the face on the way out.
int CBiFace::proj_vec(const CBiPoint& p, CBiVector* v) const {
  if (!v) return Fail(kBiErrBadArgument), kBiErrBadArgument;
  CBiPoint hit;
  // *v is read as the direction before it is overwritten, and a failure leaves it as the caller
  // set it.
  if (int n = BiFaceProjVec(*this, p, *v, &hit)) return n;
  *v = hit - p;
  return 0;
}
namespace {
// Every sampled normal n of the face meets keep(n . axis); false (with BiError) when the face
// is not there, the axis has no length or no normal could be evaluated.
template <class Keep>
bool AllNormals(UBiEntity tag, int32_t samples, const CBiUnitVector& axis, Keep keep) {
  Resolved r = Res(tag);
  if (!r.body || r.kind != kFace) return Fail(kBiErrNoSuchEntity);
  // The axis may have any length above 0. It is brought to 1 here, so that keep receives cosines.
  const double len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  if (!(len > 0) || !std::isfinite(len) || samples < 1) return Fail(kBiErrBadArgument);
  const CBiVector a(axis.x / len, axis.y / len, axis.z / len);
  const bi::Shape& shape = *r.body->shape;
  double b[4];
  if (!shape.faceBounds(r.index, b)) return FailKernel(kBiErrNotDone);
  // A plane has one normal: its middle speaks for all of it.
  const int steps = shape.surfaceClass(r.index) == 1 ? 0 : samples;
  int asked = 0;
  for (int i = 0; i <= steps; ++i)
    for (int j = 0; j <= steps; ++j) {
      // With steps 0 the middle of the box is asked once; otherwise the grid has (steps + 1)
      // squared points, the sides included, so 4 samples mean 25 normals.
      const double fu = steps ? double(i) / steps : 0.5, fv = steps ? double(j) / steps : 0.5;
      CBiUnitVector n;
      if (!shape.faceNormal(r.index, b[0] + (b[1] - b[0]) * fu, b[2] + (b[3] - b[2]) * fv, n)) continue;
      ++asked;
      // The first normal that fails settles it. Succeed marks this false as an answer, apart from
      // the false of a failure, which leaves a number in BiError.
      if (!keep(n.x * a.x + n.y * a.y + n.z * a.z)) return Succeed(), false;
    }
  if (!asked) return FailKernel(kBiErrNotDone);
  Succeed();
  return true;
}
// Room for the rounding of a normal: an angle of 0 still takes exactly square or level faces.
constexpr double kNormalSlack = 1e-12;
}  // namespace

// Each sampled normal must lie within the angle whose cosine is cosLimit. The direction counts: a
// face looking against the axis gives -1 and fails for any positive limit.
bool CBiFace::IsFloor(int32_t samples, double cosLimit, const CBiUnitVector& axis) const {
  return AllNormals(tag_, samples, axis, [&](double d) { return d >= cosLimit - kNormalSlack; });
}
// fabs lets a normal lean either way along the axis. A limit of 0 takes only faces that run along
// the axis, 0.5 also those leaning by up to 30 degrees.
bool CBiFace::IsWall(int32_t samples, double sinLimit, const CBiUnitVector& axis) const {
  return AllNormals(tag_, samples, axis, [&](double d) { return std::fabs(d) <= sinLimit + kNormalSlack; });
}

int CBiEdge::n_faces() const {
  Resolved r = Res(tag_);
  return r.body && r.kind == kEdge ? int(r.body->shape->topology().edgeFaces[size_t(r.index)].size()) : 0;
}
CBiFace CBiEdge::face_n(int i) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kEdge) return CBiFace();
  const auto& f = r.body->shape->topology().edgeFaces[size_t(r.index)];
  return i >= 0 && size_t(i) < f.size() ? CBiFace(Tag(r.body, kFace, f[size_t(i)])) : CBiFace();
}
// An edge's two end vertices; none for a closed edge, which starts and ends at one vertex or
// has none.
static const std::vector<int>* EndVertices(const Resolved& r) {
  if (!r.body || r.kind != kEdge) return nullptr;
  const auto& v = r.body->shape->topology().edgeVertices[size_t(r.index)];
  return v.size() == 2 ? &v : nullptr;
}
int CBiEdge::n_vertices() const {
  const std::vector<int>* v = EndVertices(Res(tag_));
  return v ? int(v->size()) : 0;
}
CBiVertex CBiEdge::vertex_n(int i) const {
  Resolved r = Res(tag_);
  const std::vector<int>* v = EndVertices(r);
  return v && i >= 0 && size_t(i) < v->size() ? CBiVertex(Tag(r.body, kVertex, (*v)[size_t(i)])) : CBiVertex();
}
int CBiEdge::is_boundary() const { return is() && n_faces() == 1 ? 1 : 0; }
// Computed anew at the body's facet tolerance into the caller's own vector; unlike the other form
// it leaves the body's cache alone.
int CBiEdge::points(std::vector<CBiPoint>* pts) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kEdge) return Fail(kBiErrNoSuchEntity);
  std::vector<CBiPoint> v;
  if (!r.body->shape->edgePoints(r.index, r.body->facetTol, v)) return Fail(kBiErrNotDone);
  if (pts) *pts = v;
  return int(v.size());
}
int CBiEdge::points(const SBiFacetPoint** pts) const {
  Resolved r = Res(tag_);
  if (pts) *pts = nullptr;
  if (!r.body || r.kind != kEdge) return Fail(kBiErrNoSuchEntity);
  std::vector<CBiPoint> v;
  if (!r.body->shape->edgePoints(r.index, r.body->facetTol, v)) return Fail(kBiErrNotDone);
  auto& cache = r.body->edgeFloats;
  // One slot for each edge, so refilling this edge leaves the arrays given out for others in
  // place. The pointer holds until the same edge is asked again or ClearFacets runs.
  if (cache.size() < r.body->shape->topology().count(kEdge)) cache.resize(r.body->shape->topology().count(kEdge));
  auto& out = cache[size_t(r.index)];
  out.clear();
  for (const CBiPoint& p : v) out.push_back(SBiFacetPoint{float(p.x), float(p.y), float(p.z)});
  if (pts) *pts = out.data();
  Succeed();
  return int(out.size());
}
int CBiEdge::eval(double t, CBiPoint* p) const {
  Resolved r = Res(tag_);
  CBiPoint q;
  if (!r.body || r.kind != kEdge) return Fail(kBiErrNoSuchEntity);
  if (!r.body->shape->edgeEval(r.index, t, q)) return Fail(kBiErrBadArgument);
  if (p) *p = q;
  return 1;
}
// BiEdgeEvalDervs delivers n + 1 vectors with the point in front. The point goes to p, and dervs
// receives the derivatives 1 to n, so it needs room for n vectors.
int CBiEdge::eval(double t, CBiPoint* p, int n, CBiVector* dervs) const {
  if (n < 1 || n > kBiMaxEdgeDerivOrder || !dervs) return Fail(kBiErrBadArgument);
  std::vector<CBiVector> d(size_t(n) + 1);
  if (BiEdgeEvalDervs(*this, t, n, d.data()) != 0) return 0;
  if (p) *p = CBiPoint{d[0].x, d[0].y, d[0].z};
  std::copy(d.begin() + 1, d.end(), dervs);
  return 1;
}
int CBiEdge::param(const CBiPoint& p, double* t) const {
  Resolved r = Res(tag_);
  double a = 0;
  if (!r.body || r.kind != kEdge) return Fail(kBiErrNoSuchEntity);
  if (!r.body->shape->edgeParam(r.index, p, a)) return Fail(kBiErrNotDone);
  if (t) *t = a;
  return 1;
}
int CBiEdge::param_bounds(double* t0, double* t1) const {
  Resolved r = Res(tag_);
  double b[2];
  if (!r.body || r.kind != kEdge) return Fail(kBiErrNoSuchEntity);
  if (!r.body->shape->edgeBounds(r.index, b)) return Fail(kBiErrNotDone);
  if (t0) *t0 = b[0];
  if (t1) *t1 = b[1];
  return 1;
}

namespace {
// An edge and, for the face forms, a face of the same body that uses it.
struct EdgeUse {
  Resolved edge, face;
};
// With a face given, both must belong to one body and the edge must be among that face's edges; an
// edge of the same body that only lies elsewhere is refused. Without a face only the edge is
// checked.
bool ResolveUse(const CBiFace* face, const CBiEdge& edge, EdgeUse& use) {
  use.edge = Res(edge.entity());
  if (!use.edge.body || use.edge.kind != kEdge) return false;
  if (!face) return true;
  use.face = Res(face->entity());
  if (use.face.body != use.edge.body || use.face.kind != kFace) return false;
  const auto& edges = use.face.body->shape->topology().faceEdges[size_t(use.face.index)];
  return std::find(edges.begin(), edges.end(), use.edge.index) != edges.end();
}

// Shared by the edge form and the face-edge form; a null face asks for the edge's own curve. out
// needs room for n + 1 vectors and is written only when the kernel has delivered exactly that
// many.
int EdgeDervs(const CBiFace* face, const CBiEdge& edge, double t, int n, CBiVector* out) {
  EdgeUse use;
  if (!ResolveUse(face, edge, use)) return Status(kBiErrNoSuchEntity);
  if (n < 0 || n > kBiMaxEdgeDerivOrder || !out || !std::isfinite(t)) return Status(kBiErrBadArgument);
  if (!Need()) return BiError();
  const Shape& shape = *use.edge.body->shape;
  std::vector<CBiVector> d;
  const bool done = face ? shape.faceEdgeDerivs(use.face.index, use.edge.index, t, n, d)
                         : shape.edgeDerivs(use.edge.index, t, n, d);
  if (!done || d.size() != size_t(n + 1)) {
    FailKernel(kBiErrNotAvailable);
    return BiError();
  }
  std::copy(d.begin(), d.end(), out);
  Succeed();
  return 0;
}
}  // namespace

int BiEdgeEvalDervs(const CBiEdge& edge, double t, int n, CBiVector* out) {
  return EdgeDervs(nullptr, edge, t, n, out);
}
int BiFaceEdgeEvalDervs(const CBiFace& face, const CBiEdge& edge, double t, int n, CBiVector* out) {
  return EdgeDervs(&face, edge, t, n, out);
}
int BiFaceEdgeBounds(const CBiFace& face, const CBiEdge& edge, double* t0, double* t1) {
  EdgeUse use;
  if (!ResolveUse(&face, edge, use)) return Status(kBiErrNoSuchEntity);
  if (!Need()) return BiError();
  double b[2];
  // Asks for the range of the edge as seen from this face, the range in which BiFaceEdgeEvalDervs
  // and BiFaceEdgeParam also work.
  if (!use.edge.body->shape->faceEdgeBounds(use.face.index, use.edge.index, b)) return Status(kBiErrNotDone);
  if (t0) *t0 = b[0];
  if (t1) *t1 = b[1];
  Succeed();
  return 0;
}
int BiFaceEdgeParam(const CBiFace& face, const CBiEdge& edge, const CBiPoint& p, double* t) {
  EdgeUse use;
  if (!ResolveUse(&face, edge, use)) return Status(kBiErrNoSuchEntity);
  if (!Need()) return BiError();
  double a = 0;
  if (!use.edge.body->shape->faceEdgeParam(use.face.index, use.edge.index, p, a)) return Status(kBiErrNotDone);
  if (t) *t = a;
  Succeed();
  return 0;
}

CBiPoint CBiVertex::point() const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kVertex) return Fail(kBiErrNoSuchEntity), CBiPoint();
  return r.body->shape->vertexPoint(r.index);
}
int CBiVertex::n_edges() const {
  Resolved r = Res(tag_);
  return r.body && r.kind == kVertex ? int(r.body->shape->topology().vertexEdges[size_t(r.index)].size()) : 0;
}
CBiEdge CBiVertex::edge_n(int i) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kVertex) return CBiEdge();
  const auto& e = r.body->shape->topology().vertexEdges[size_t(r.index)];
  return i >= 0 && size_t(i) < e.size() ? CBiEdge(Tag(r.body, kEdge, e[size_t(i)])) : CBiEdge();
}

int CBiTopology::is() const {
  Resolved r = Res(tag_);
  return r.body && r.kind == kRegion ? 1 : 0;
}
// A tag of any other kind comes back without a body, the same convention as FaceRes.
static Resolved Region(UBiEntity tag) {
  Resolved r = Res(tag);
  if (r.kind != kRegion) r.body = nullptr;
  return r;
}
CBiTopology CBiTopology::next() const {
  Resolved r = Region(tag_);
  return r.body ? CBiTopology(Tag(r.body, kRegion, r.index + 1)) : CBiTopology();
}
CBiSheet CBiSheet::next() const {
  Resolved r = Region(tag_);
  if (!r.body) return CBiSheet();
  // Region type 2 is a sheet, as 1 is a solid in n_solidregions; regions of other types are
  // stepped over.
  const auto& types = r.body->shape->topology().regionType;
  for (size_t i = size_t(r.index) + 1; i < types.size(); ++i)
    if (types[i] == 2) return CBiSheet(Tag(r.body, kRegion, int(i)));
  return CBiSheet();
}
// An i beyond the region's entities makes NthIn answer -1, which Tag turns into 0 and the caller
// into an empty view.
static UBiEntity RegionNth(UBiEntity tag, int kind, int i) {
  Resolved r = Region(tag);
  if (!r.body || i < 0) return 0;
  return Tag(r.body, kind, NthIn(r.body->shape->topology(), kind, r.index, i));
}
static int RegionCount(UBiEntity tag, int kind) {
  Resolved r = Region(tag);
  return r.body ? CountIn(r.body->shape->topology(), kind, r.index) : 0;
}
CBiFace CBiTopology::first_face() const { return CBiFace(RegionNth(tag_, kFace, 0)); }
CBiEdge CBiTopology::first_edge() const { return CBiEdge(RegionNth(tag_, kEdge, 0)); }
CBiVertex CBiTopology::first_vertex() const { return CBiVertex(RegionNth(tag_, kVertex, 0)); }
// Starts the walk that CBiGeometry::next continues, so the order of kinds here has to match the
// faces, edges, vertices used there.
CBiGeometry CBiTopology::first_geometry() const {
  for (int k : {kFace, kEdge, kVertex})
    if (UBiEntity t = RegionNth(tag_, k, 0)) return CBiGeometry(t);
  return CBiGeometry();
}
int CBiTopology::n_faces() const { return RegionCount(tag_, kFace); }
int CBiTopology::n_edges() const { return RegionCount(tag_, kEdge); }
int CBiTopology::n_vertices() const { return RegionCount(tag_, kVertex); }
CBiFace CBiTopology::face_n(int i) const { return CBiFace(RegionNth(tag_, kFace, i)); }
CBiEdge CBiTopology::edge_n(int i) const { return CBiEdge(RegionNth(tag_, kEdge, i)); }
CBiVertex CBiTopology::vertex_n(int i) const { return CBiVertex(RegionNth(tag_, kVertex, i)); }

// Null as well for the tag of a face or another entity: questions about the body are answered only
// through the body's own tag.
static Body* BodyView(UBiEntity tag) {
  Resolved r = Res(tag);
  return r.body && r.kind == kBodyKind ? r.body : nullptr;
}
int CBiBody::is() const { return BodyView(tag_) ? 1 : 0; }
// The calls here take 5 as a sheet body and 9 and 10 as solid bodies; 0 means that the tag names
// no body.
int CBiBody::type() const {
  Body* b = BodyView(tag_);
  return b ? b->shape->topology().type : 0;
}
// Tag accepts the null that BodyView gives for a stale tag, so the view simply comes out empty.
CBiTopology CBiBody::first_topology() const { return CBiTopology(Tag(BodyView(tag_), kRegion, 0)); }
CBiSheet CBiBody::first_sheet() const {
  Body* b = BodyView(tag_);
  if (!b) return CBiSheet();
  const auto& types = b->shape->topology().regionType;
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i] == 2) return CBiSheet(Tag(b, kRegion, int(i)));
  return CBiSheet();
}
int CBiBody::n_topologies() const {
  Body* b = BodyView(tag_);
  return b ? int(b->shape->topology().regionType.size()) : 0;
}
int CBiBody::n_solidregions() const {
  Body* b = BodyView(tag_);
  if (!b) return 0;
  int n = 0;
  for (int t : b->shape->topology().regionType) n += (t == 1);
  return n;
}
CBiTopology CBiBody::topology_n(int i) const { return CBiTopology(Tag(BodyView(tag_), kRegion, i)); }
int CBiBody::n_faces() const {
  Body* b = BodyView(tag_);
  return b ? int(b->shape->topology().count(kFace)) : 0;
}
int CBiBody::n_edges() const {
  Body* b = BodyView(tag_);
  return b ? int(b->shape->topology().count(kEdge)) : 0;
}
int CBiBody::n_vertices() const {
  Body* b = BodyView(tag_);
  return b ? int(b->shape->topology().count(kVertex)) : 0;
}
CBiFace CBiBody::face_n(int i) const { return CBiFace(Tag(BodyView(tag_), kFace, i)); }
CBiEdge CBiBody::edge_n(int i) const { return CBiEdge(Tag(BodyView(tag_), kEdge, i)); }
CBiVertex CBiBody::vertex_n(int i) const { return CBiVertex(Tag(BodyView(tag_), kVertex, i)); }
// Three answers: 0 when no fault was found, 1 for a fault and -1 when there is no body to check.
int CBiBody::check() const {
  Body* b = BodyView(tag_);
  if (!b) return Fail(kBiErrNoSuchEntity), -1;
  if (!b->shape->check()) return Fail(kBiErrCheckFault), 1;
  Succeed();
  return 0;
}
int CBiBody::first_shape() const { return Fail(kBiErrNotAvailable); }

// ---- Bodies -----------------------------------------------------------------------------------

double BiFacetTolerance(CBiId body) {
  Body* b = BodyOrFail(body);
  return b ? b->facetTol : 0.0;
}
int BiFacetTolerance(CBiId body, double tolerance) {
  Body* b = BodyOrFail(body);
  if (!b) return -1;
  // Written as a negated range so that a NaN, for which both comparisons are false, is refused
  // too. The other tolerance calls do the same.
  if (!(tolerance > 0 && tolerance < 1)) return Fail(kBiErrBadArgument), -1;
  b->facetTol = tolerance;
  // Facets made at the old tolerance no longer fit; they are dropped here and made again when
  // somebody asks.
  ClearFacets(*b);
  Succeed();
  return 0;
}
double BiFacetToleranceDefault() { return TheStore().defaultFacetTol; }
void BiFacetToleranceDefault(double tolerance) {
  if (!(tolerance > 0 && tolerance < 1)) {
    Fail(kBiErrBadArgument);
    return;
  }
  // Only the default changes; bodies already in the store keep the tolerance they have.
  TheStore().defaultFacetTol = tolerance;
}
double GetBiFaceBlendTol() { return TheStore().faceBlendTol; }
void SetBiFaceBlendTol(double tolerance) {
  if (!(tolerance > 0 && tolerance < 1)) {
    Fail(kBiErrBadArgument);
    return;
  }
  TheStore().faceBlendTol = tolerance;
  Succeed();
}
void BiFacetDestroy(CBiId body) {
  if (Body* b = TheStore().body(body)) ClearFacets(*b);
}
void BiFreeTessel(SBiFacetStrip*, int) {}  // strips are owned by their body's facet cache

// Runs a kernel call that may throw; a throw is the modeller's failure, never a crash.
template <class F>
static std::unique_ptr<Shape> Guard(F&& f) {
  // A null result tells the caller to go through FailKernel, which then finds the number set here.
  // Need must have found a kernel before, as CurrentKernel is used without a test.
  try {
    return f();
  } catch (const std::exception&) {
    CurrentKernel()->setError(kBiErrModellerFailure);
    return nullptr;
  }
}

CBiId BiBodyDuplicate(CBiId body) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return CBiId{};
  auto s = Guard([&] { return k->copy(*b->shape); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  // The identity history says that entity i of the copy comes from entity i of the original, which
  // is what ties the original's records to the new entities.
  return Result(AddDerivedBody(std::move(s), History::Identity(b->shape->topology()), {b}));
}

int BiBodyDestroy(CBiId body) {
  Body* b = BodyOrFail(body);
  if (!b) return -1;
  // Events are collected first and the callbacks run while the body is still in the store, so the
  // entities they are told about can still be looked up.
  std::vector<AttrEvent> gone;
  for (int k : {kEdge, kFace, kVertex})
    for (const Attr& a : b->attrs[k])
      for (const auto& [def, values] : a.attributes)
        if (AttrDefFollows(def)) gone.push_back(AttrEvent{def, kBiAttDelete, b->id, a.id, k, b->id, a.id, k});
  RunAttrEvents(gone);
  b = TheStore().body(body);  // a callback may have destroyed it already
  if (!b) return Succeed(), 0;
  // Event 0 announces the end of the body. It has to come before the erase, since the tag is made
  // from the stored body.
  NotifyFacetBody(0, *b);
  TheStore().bodies.erase(body);
  Succeed();
  return 0;
}

static CBiId Transform(CBiId body, const CBiTransform& t, bool affine) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return CBiId{};
  const auto& m = t.matrix();
  // Determinant of the 3 x 3 part; the shift in the fourth column plays no role. A value near 0
  // would flatten the body and is refused below, while a negative one, a mirror image, passes.
  double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  for (auto& row : m)
    for (double x : row)
      if (!std::isfinite(x)) return Fail(kBiErrBadArgument), CBiId{};
  if (!(std::fabs(det) > 1e-12)) return Fail(kBiErrBadArgument), CBiId{};
  if (affine) {
    // A rigid motion with a uniform scale: the columns are orthogonal and of one length.
    double l[3];
    // The length of a column is the scale along that axis. A uniform scale by 2 gives 2, 2, 2 and
    // passes; a scale of (2, 2, 1) fails here and has to go through BiTransformNonAffine.
    for (int c = 0; c < 3; ++c) l[c] = std::sqrt(m[0][c] * m[0][c] + m[1][c] * m[1][c] + m[2][c] * m[2][c]);
    for (int c = 0; c < 3; ++c) {
      if (std::fabs(l[c] - l[0]) > 1e-9 * l[0]) return Fail(kBiErrBadArgument), CBiId{};
      // Each column is held against the next one, the last against the first. The tolerances grow
      // with the scale, so large and tiny scales are judged alike.
      int d = (c + 1) % 3;
      double dot = m[0][c] * m[0][d] + m[1][c] * m[1][d] + m[2][c] * m[2][d];
      if (std::fabs(dot) > 1e-9 * l[0] * l[0]) return Fail(kBiErrBadArgument), CBiId{};
    }
  }
  auto s = Guard([&] { return k->transform(*b->shape, t, affine); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  // The identity history used below is true only if faces and edges kept their number, so a shape
  // with another count is refused and not stored.
  if (s->topology().count(kFace) != b->shape->topology().count(kFace) ||
      s->topology().count(kEdge) != b->shape->topology().count(kEdge))
    return Fail(kBiErrModellerFailure), CBiId{};
  return Result(AddDerivedBody(std::move(s), History::Identity(b->shape->topology()), {b}));
}
CBiId BiTransformAffine(CBiId body, const CBiTransform& t) { return Transform(body, t, true); }
CBiId BiTransformNonAffine(CBiId body, const CBiTransform& t) { return Transform(body, t, false); }

CBiId BiPrimitiveBlock(const CBiPoint& c1, const CBiPoint& c2) {
  Kernel* k = Need();
  if (!k) return CBiId{};
  // The two corners may be given in any order; sorting each coordinate makes the low and the high
  // corner of the box.
  CBiPoint lo{std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::min(c1.z, c2.z)};
  CBiPoint hi{std::max(c1.x, c2.x), std::max(c1.y, c2.y), std::max(c1.z, c2.z)};
  // Each side must be longer than 1e-9 and shorter than 1e6, so corners that share a coordinate
  // make no block.
  for (double d : {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z})
    if (!(d > 1e-9 && d < 1e6)) return Fail(kBiErrBadArgument), CBiId{};
  auto s = Guard([&] { return k->block(lo, hi); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

CBiId BiPrimitiveSphere(const CBiPoint& centre, double radius) {
  Kernel* k = Need();
  if (!k) return CBiId{};
  // A NaN or infinite coordinate makes the sum one as well, so a single test covers all three.
  if (!(radius > 1e-9 && radius < 1e6) || !std::isfinite(centre.x + centre.y + centre.z))
    return Fail(kBiErrBadArgument), CBiId{};
  auto s = Guard([&] { return k->sphere(centre, radius); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

CBiId BiBoolean(CBiId target, CBiId tool, int code, const CBiTransform& t) {
  if (code < 1 || code > 3) return Fail(EBi_Error_), CBiId{};
  Kernel* k = Need();
  Body* a = k ? BodyOrFail(target) : nullptr;
  // The tool is looked up only when the target was found, so one call raises one error.
  Body* b = a ? BodyOrFail(tool) : nullptr;
  if (!b) return CBiId{};
  if ((a->flags | b->flags) & kBodyFacet) return Fail(kBiErrFacetBodyBoolean), CBiId{};
  std::unique_ptr<Shape> moved;
  // The tool is moved as a copy and the stored tool body keeps its place; an identity transform
  // saves making the copy.
  if (!t.is_identity()) {
    moved = Guard([&] { return k->transform(*b->shape, t, false); });
    if (!moved) return FailKernel(kBiErrModellerFailure), CBiId{};
  }
  History h;
  auto s = Guard([&] { return k->boolean(*a->shape, moved ? *moved : *b->shape, code, h); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  // The order of the list has to match the inputs that the history counts, target first and tool
  // second.
  return Result(AddDerivedBody(std::move(s), h, {a, b}));
}

// ---- Shape lists ------------------------------------------------------------------------------

namespace {
// Profiles under construction. Edges go into shape, a finished shape into building and a finished
// list into done, from which extrusion, revolving, lofting and projection read. done stays until
// another list is completed, so several calls can use the same one.
struct ShapeListState {
  bool inList = false, inShape = false;
  std::vector<ProfileShape> building;
  ProfileShape shape;
  std::vector<ProfileShape> done;  // the list completed last
};
ShapeListState& SL() {
  static ShapeListState s;
  return s;
}
bool Finite(const CBiPoint& p) { return std::isfinite(p.x + p.y + p.z); }
bool Finite(const CBiVector& v) { return std::isfinite(v.x + v.y + v.z); }
// An edge belongs to an open shape; outside BiShapeBegin and BiShapeEnd it is refused with
// EBi_Error_.
int AddEdge(ProfileEdge e) {
  if (!SL().inShape) return Fail(EBi_Error_);
  SL().shape.push_back(std::move(e));
  Succeed();
  return 0;
}
}  // namespace

int BiShapeListBegin() {
  // Starts over whatever the state, dropping a list or shape left unfinished. The list completed
  // last stays usable until BiShapeListEnd.
  SL().inList = true;
  SL().inShape = false;
  SL().building.clear();
  SL().shape.clear();
  Succeed();
  return 0;
}
int BiShapeListEnd() {
  if (!SL().inList || SL().inShape) return Fail(EBi_Error_);
  SL().inList = false;
  // Replaces the earlier list even when the new one has no shapes; calls that need profiles then
  // find none and refuse.
  SL().done = std::move(SL().building);
  SL().building.clear();
  Succeed();
  return 0;
}
int BiShapeBegin() {
  if (!SL().inList || SL().inShape) return Fail(EBi_Error_);
  SL().inShape = true;
  SL().shape.clear();
  Succeed();
  return 0;
}
int BiShapeEnd() {
  if (!SL().inShape) return Fail(EBi_Error_);
  SL().inShape = false;
  // A shape without edges is dropped with no error and does not count as a profile, which matters
  // to BiShapeExtrude, where shapes are counted.
  if (!SL().shape.empty()) SL().building.push_back(std::move(SL().shape));
  SL().shape.clear();
  Succeed();
  return 0;
}
int BiShapeEdgeLine(const CBiPoint& a, const CBiPoint& b) {
  if (!Finite(a) || !Finite(b)) return Fail(kBiErrBadArgument);
  ProfileEdge e;
  e.kind = ProfileEdge::kLine;
  e.a = a;
  e.b = b;
  return AddEdge(std::move(e));
}
int BiShapeEdgeEllipse(const CBiPoint& centre, const CBiUnitVector& normal,
                       const CBiVector& major, double ratio, double start, double end) {
  const CBiVector n(normal.x, normal.y, normal.z);
  // A ratio of 1 makes a circle. Equal start and end would leave no curve, so they are refused.
  if (!Finite(centre) || !Finite(n) || !Finite(major) || !(ratio > 0 && ratio <= 1) ||
      !std::isfinite(start) || !std::isfinite(end) || end == start)
    return Fail(kBiErrBadArgument);
  ProfileEdge e;
  e.kind = ProfileEdge::kEllipse;
  e.centre = centre;
  e.normal = n;
  e.major = major;
  e.ratio = ratio;
  e.start = start;
  e.end = end;
  return AddEdge(std::move(e));
}
int BiShapeEdgeSpline(int degree, int rational, int closed, int, int count, const double* x,
                      const double* y, const double* z, const double* w, int knotCount,
                      const double* knots) {
  // A B-spline has count + degree + 1 knots, so a cubic with 4 controls needs 8. Weights are
  // required only for a rational curve; otherwise each control gets 1.
  if (degree < 1 || count < degree + 1 || knotCount != count + degree + 1 || !x || !y || !z ||
      !knots || (rational && !w))
    return Fail(kBiErrBadArgument);
  ProfileEdge e;
  e.kind = ProfileEdge::kSpline;
  e.degree = degree;
  e.rational = rational != 0;
  e.closed = closed != 0;
  for (int i = 0; i < count; ++i) {
    e.controls.emplace_back(x[i], y[i], z[i]);
    e.weights.push_back(rational ? w[i] : 1.0);
  }
  e.knots.assign(knots, knots + knotCount);
  return AddEdge(std::move(e));
}
CBiId BiShapeExtrude(int shapes, const CBiVector& v, double draft, int option) {
  Kernel* k = Need();
  if (!k) return CBiId{};
  // Takes that many shapes from the front of the list completed last; asking for more than it
  // holds is refused.
  if (shapes < 1 || size_t(shapes) > SL().done.size()) return Fail(EBi_Error_), CBiId{};
  // The squared length is compared with 1e-18, so a vector shorter than 1e-9 does not count as a
  // direction.
  if (!Finite(v) || v.x * v.x + v.y * v.y + v.z * v.z < 1e-18 || !std::isfinite(draft) ||
      std::fabs(draft) >= 1.5)
    return Fail(kBiErrBadArgument), CBiId{};
  const std::vector<ProfileShape> list(SL().done.begin(), SL().done.begin() + shapes);
  auto s = Guard([&] { return k->extrude(list, v, draft, option); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}
namespace {
// Expanded knots to distinct values and multiplicities; false unless they rise.
bool SplitKnots(const double* k, int n, std::vector<double>& values, std::vector<int>& mults) {
  // The list 0, 0, 0, 1, 2, 2, 2 becomes the values 0, 1, 2 with multiplicities 3, 1, 3. Only
  // exactly equal knots are joined, and at least two different values are needed, since a single
  // one spans nothing.
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(k[i])) return false;
    if (!values.empty() && k[i] < values.back()) return false;
    if (!values.empty() && k[i] == values.back()) {
      ++mults.back();
    } else {
      values.push_back(k[i]);
      mults.push_back(1);
    }
  }
  return values.size() >= 2;
}
}  // namespace

namespace {
// Loops of parameter-space curves (x, y, w of the controls are u, v and the weight); false
// when a curve's counts, knots or weights are not those of a B-spline.
bool ParamLoops(int count, const SBiSplineLoop2* loops,
                std::vector<std::vector<Kernel::ParamCurve>>& out) {
  for (int l = 0; l < count; ++l) {
    if (loops[l].curves.empty()) return false;
    std::vector<Kernel::ParamCurve>& loop = out.emplace_back();
    for (const SBiSplineCurve& c : loops[l].curves) {
      if (c.degree < 1 || c.degree > 25 || c.n_controls <= c.degree || !c.controls ||
          !c.knots || c.n_knots != c.n_controls + c.degree + 1)
        return false;
      Kernel::ParamCurve& p = loop.emplace_back();
      p.degree = c.degree;
      p.rational = c.rational != 0;
      for (int i = 0; i < c.n_controls; ++i) {
        // Each control has four doubles. In parameter space the first two are u and v, the third
        // is ignored, and the fourth is the weight, read only for a rational curve.
        const double* q = c.controls + 4 * i;
        const double w = p.rational ? q[3] : 1.0;
        if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !(w > 0) || !std::isfinite(w))
          return false;
        p.poles.insert(p.poles.end(), {q[0], q[1], w});
      }
      for (int i = 0; i < c.n_knots; ++i) {
        // Knots may repeat but not fall.
        if (!std::isfinite(c.knots[i]) || (i > 0 && c.knots[i] < c.knots[i - 1])) return false;
        p.knots.push_back(c.knots[i]);
      }
    }
  }
  return true;
}

// Model-space loops (trim options 1 to 3) as the kernel takes them; false for a curve that is
// malformed or not finite.
bool ModelLoops(int count, const SBiSplineLoop2* loops,
                std::vector<std::vector<Kernel::ModelCurve>>& out) {
  for (int l = 0; l < count; ++l) {
    if (loops[l].curves.empty()) return false;
    // Loops are added behind those already in out, so BiSheetTrim can call this once for each loop
    // with a count of 1.
    std::vector<Kernel::ModelCurve>& loop = out.emplace_back();
    for (const SBiSplineCurve& c : loops[l].curves) {
      if (c.degree < 1 || c.degree > 25 || c.n_controls <= c.degree || !c.controls ||
          !c.knots || c.n_knots != c.n_controls + c.degree + 1)
        return false;
      Kernel::ModelCurve& m = loop.emplace_back();
      m.degree = c.degree;
      m.rational = c.rational != 0;
      for (int i = 0; i < c.n_controls; ++i) {
        // All three coordinates count here, unlike in ParamLoops, and a pole goes on as x, y, z
        // and weight.
        const double* q = c.controls + 4 * i;
        const double w = m.rational ? q[3] : 1.0;
        if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2]) ||
            !(w > 0) || !std::isfinite(w))
          return false;
        m.poles.insert(m.poles.end(), {q[0], q[1], q[2], w});
      }
      for (int i = 0; i < c.n_knots; ++i) {
        if (!std::isfinite(c.knots[i]) || (i > 0 && c.knots[i] < c.knots[i - 1])) return false;
        m.knots.push_back(c.knots[i]);
      }
      // Knots of one single value would give a curve without extent.
      if (!(m.knots.back() > m.knots.front())) return false;
    }
  }
  return true;
}

// The sheet on the surface bounded by the loops: parameter-space ones for option 0, model-space
// ones projected onto the surface for 1 to 3.
CBiId TrimmedSheet(Kernel* k, const NeutralSurface& n, int loopCount, const SBiSplineLoop2* loops,
                   int trimOption) {
  std::unique_ptr<Shape> t;
  // Option 0 and the others differ in the space of their curves, so each has its own reader; a
  // loop that one reader takes may be refused by the other.
  if (trimOption == 0) {
    std::vector<std::vector<Kernel::ParamCurve>> pl;
    if (!ParamLoops(loopCount, loops, pl)) return Fail(kBiErrBadArgument), CBiId{};
    t = Guard([&] { return k->trimmedSplineSheet(n, pl); });
  } else {
    std::vector<std::vector<Kernel::ModelCurve>> ml;
    if (!ModelLoops(loopCount, loops, ml)) return Fail(kBiErrBadArgument), CBiId{};
    t = Guard([&] { return k->modelTrimmedSheet(n, ml, trimOption); });
  }
  if (!t) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(t)));
}
}  // namespace

CBiId BiSheetSurf(int rational, int periodicU, int periodicV, int degreeU, int degreeV,
                  int knotCountU, int knotCountV, int controlsU, int controlsV,
                  const double* knotsU, const double* knotsV, const SBiSplineControl* controls,
                  int loopCount, SBiSplineLoop2* loops, int trimOption, int strict) {
  (void)loops;
  (void)trimOption;
  Kernel* k = Need();
  if (!k) return CBiId{};
  if (loopCount > 0 && (trimOption < 0 || trimOption > 3 || !loops))
    return Fail(kBiErrBadArgument), CBiId{};
  // The product is formed in 64 bits: two counts of 100000 pass their own limits, but together
  // make 10^10, more than an int holds.
  if (degreeU < 1 || degreeV < 1 || degreeU > 25 || degreeV > 25 || controlsU <= degreeU ||
      controlsV <= degreeV || controlsU > 100000 || controlsV > 100000 ||
      int64_t(controlsU) * controlsV > 4000000 || knotCountU != controlsU + degreeU + 1 ||
      knotCountV != controlsV + degreeV + 1 || !knotsU || !knotsV || !controls)
    return Fail(kBiErrBadArgument), CBiId{};
  NeutralSurface n;
  n.kind = kSplineSurface;
  n.degU = degreeU;
  n.degV = degreeV;
  n.nU = controlsU;
  n.nV = controlsV;
  n.rational = rational != 0;
  n.periodicU = periodicU != 0;
  n.periodicV = periodicV != 0;
  // The caller repeats a knot as often as it counts; the surface description wants each value once
  // with its multiplicity.
  if (!SplitKnots(knotsU, knotCountU, n.knotsU, n.multsU) ||
      !SplitKnots(knotsV, knotCountV, n.knotsV, n.multsV))
    return Fail(kBiErrBadArgument), CBiId{};
  // A knot repeated more than degree + 1 times would leave a control without any influence on the
  // surface.
  for (int m : n.multsU)
    if (m > degreeU + 1) return Fail(kBiErrBadArgument), CBiId{};
  for (int m : n.multsV)
    if (m > degreeV + 1) return Fail(kBiErrBadArgument), CBiId{};
  n.poles.resize(size_t(controlsU) * size_t(controlsV) * 4);
  for (int i = 0; i < controlsU; ++i)
    for (int j = 0; j < controlsV; ++j) {
      // The caller's controls run along u first, the surface's poles along v first. Of 4 x 3
      // controls the one at i 1, j 2 is read at 1 + 2 * 4 = 9 and written as pole 1 * 3 + 2 = 5,
      // starting at double 20.
      const SBiSplineControl& c = controls[size_t(i) + size_t(j) * size_t(controlsU)];
      // Within 1,000 km, as the neutral import takes them: a sheet beyond that is no part and
      // would keep the faceter busy without end.
      if (!(std::fabs(c.x) <= 1e6) || !(std::fabs(c.y) <= 1e6) || !(std::fabs(c.z) <= 1e6) ||
          !(c.w > 0))
        return Fail(kBiErrBadArgument), CBiId{};
      double* p = &n.poles[4 * (size_t(i) * size_t(controlsV) + size_t(j))];
      p[0] = c.x, p[1] = c.y, p[2] = c.z, p[3] = n.rational ? c.w : 1.0;
    }
  if (loopCount > 0) return TrimmedSheet(k, n, loopCount, loops, trimOption);
  auto s = Guard([&] { return k->splineSheet(n, strict != 0); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

CBiId BiSheetSurf(const CUiSurface* surface, int loopCount, SBiSplineLoop2* loops, int trimOption,
                  int strict) {
  Kernel* k = Need();
  if (!k) return CBiId{};
  NeutralSurface n;
  if (!NeutralSurfaceFromUi(surface, n)) return Fail(kBiErrBadArgument), CBiId{};
  // A B-spline surface is bounded by its knots: without loops the face covers all of it.
  // Planes, cones and extrusions have no bounds of their own, so they need a boundary.
  if (loopCount == 0 && n.kind == kSplineSurface) {
    auto s = Guard([&] { return k->splineSheet(n, strict != 0); });
    if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
    return Result(AddFreshBody(std::move(s)));
  }
  // With loops the face is always repaired: they come from a reader's parameter space.
  if (loopCount < 1 || !loops || trimOption < 0 || trimOption > 3)
    return Fail(kBiErrBadArgument), CBiId{};
  return TrimmedSheet(k, n, loopCount, loops, trimOption);
}

CBiId BiSheetSurfWhole(const CUiSurface* surface, double reach) {
  Kernel* k = Need();
  if (!k) return CBiId{};
  NeutralSurface n;
  if (!NeutralSurfaceFromUi(surface, n) || !(reach > 0) || !(reach <= 1e6))
    return Fail(kBiErrBadArgument), CBiId{};
  // A spline ends at its knots and does not use reach; the other kinds pass it on as the size
  // wanted. It is checked in both cases, so a caller with a spline must still give a valid one.
  auto s = Guard([&] { return n.kind == kSplineSurface ? k->splineSheet(n, true) : k->wholeSheet(n, reach); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

// The loops are in model space and are projected onto the sheet's one face; the sheet itself
// is left as it was.
CBiId BiSheetTrim(CBiId sheet, const std::vector<SBiSplineLoop2*>& loops) {
  return BiSheetTrim(sheet, 1, loops);
}

CBiId BiSheetTrim(CBiId sheet, int option, const std::vector<SBiSplineLoop2*>& loops) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(sheet) : nullptr;
  if (!b) return CBiId{};
  // Type 5 is a sheet. Only the options 1 and 3 are taken by this form, and the kernel learns
  // which of them through the last argument of trimSheet.
  if (CBiBody(sheet).type() != 5 || loops.empty() || (option != 1 && option != 3))
    return Fail(kBiErrBadArgument), CBiId{};
  std::vector<std::vector<Kernel::ModelCurve>> ml;
  for (const SBiSplineLoop2* l : loops)
    if (!l || !ModelLoops(1, l, ml)) return Fail(kBiErrBadArgument), CBiId{};
  auto s = Guard([&] { return k->trimSheet(*b->shape, ml, option == 3); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

// Only a whole sheet moves so far: the faces given must be all of its faces (none: all), and
// a solid's offset, which must stay closed, is not built.
static CBiId ShellSolid(Kernel* k, Body* b, double distance, int nFaces, const CBiId* faces);

CBiId BiOffset(CBiId body, int shell, double distance, int nFaces, const CBiId* faces) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return CBiId{};
  // Sorts by kind: a solid goes to ShellSolid or, without shell, to the plain solid offset; a
  // sheet is offset here; the remaining kinds are refused.
  const int type = CBiBody(body).type();
  if ((type == 9 || type == 10) && !(b->flags & kBodyFacet)) {
    if (shell) return ShellSolid(k, b, distance, nFaces, faces);
    return BiOffset(body, distance);
  }
  if (shell) return Fail(kBiErrWrongKind), CBiId{};
  if (type != 5) return Fail(kBiErrNotAvailable), CBiId{};
  if (!std::isfinite(distance) || !(std::fabs(distance) < 1e3) || nFaces < 0 || (nFaces > 0 && !faces))
    return Fail(kBiErrBadArgument), CBiId{};
  const int all = int(b->attrs[kFace].size());
  if (nFaces > 0) {
    // One flag for each face. A face named twice does no harm, but any face left out refuses the
    // call: on a body of 3 faces, the ids of faces 0, 2 and 2 leave face 1 unmarked.
    std::vector<bool> seen(size_t(all), false);
    for (int i = 0; i < nFaces; ++i) {
      const auto it = b->byId.find(uint64_t(faces[i]));
      if (it == b->byId.end() || it->second.first != kFace) return Fail(kBiErrBadArgument), CBiId{};
      seen[size_t(it->second.second)] = true;
    }
    for (bool s : seen)
      if (!s) return Fail(kBiErrNotAvailable), CBiId{};
  }
  auto s = Guard([&] { return k->offsetSheet(*b->shape, distance); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

// The listed faces are opened; each id must be a face of the body, and one face may be given
// only once.
static CBiId ShellSolid(Kernel* k, Body* b, double distance, int nFaces, const CBiId* faces) {
  if (!std::isfinite(distance) || distance == 0 || !(std::fabs(distance) < 1e3) || nFaces < 0 ||
      (nFaces > 0 && !faces))
    return Fail(kBiErrBadArgument), CBiId{};
  std::vector<int> open;
  for (int i = 0; i < nFaces; ++i) {
    const auto it = b->byId.find(uint64_t(faces[i]));
    if (it == b->byId.end() || it->second.first != kFace) return Fail(kBiErrBadArgument), CBiId{};
    if (std::find(open.begin(), open.end(), it->second.second) != open.end())
      return Fail(kBiErrBadArgument), CBiId{};
    open.push_back(it->second.second);
  }
  // At least one face must stay closed, otherwise nothing would be left to give a wall.
  if (open.size() >= b->attrs[kFace].size()) return Fail(kBiErrBadArgument), CBiId{};
  History h;
  auto s = Guard([&] { return k->thickSolid(*b->shape, open, distance, h); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddDerivedBody(std::move(s), h, {b}));
}

CBiId BiDraftFaces(CBiId body, const CBiUnitVector& pull, double angle, int nPairs,
                   const UBiEntity* faces, const UBiEntity* neutral) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return CBiId{};
  if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind), CBiId{};
  const int type = CBiBody(body).type();
  if (type != 9 && type != 10) return Fail(kBiErrWrongKind), CBiId{};
  const double len = std::sqrt(pull.x * pull.x + pull.y * pull.y + pull.z * pull.z);
  // The pull direction must have length 1 within 1e-6, and the angle must stay short of a right
  // angle on either side.
  if (nPairs <= 0 || !faces || !neutral || !std::isfinite(angle) ||
      !(std::fabs(angle) < M_PI / 2) || !(std::fabs(len - 1) < 1e-6))
    return Fail(kBiErrBadArgument), CBiId{};
  std::vector<Kernel::DraftPair> pairs;
  for (int i = 0; i < nPairs; ++i) {
    // Both partners must be entities of this very body. The neutral one may be a face or an edge,
    // but not the face that is being drafted.
    const Resolved f = Res(faces[i]), n = Res(neutral[i]);
    if (f.body != b || f.kind != kFace || n.body != b || (n.kind != kFace && n.kind != kEdge) ||
        (n.kind == kFace && n.index == f.index))
      return Fail(kBiErrBadArgument), CBiId{};
    pairs.push_back(Kernel::DraftPair{f.index, n.kind, n.index});
  }
  History h;
  auto s = Guard([&] { return k->draft(*b->shape, pull, angle, pairs, h); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddDerivedBody(std::move(s), h, {b}));
}

// ---- Solid offsets ----
CBiId BiOffset(CBiId body, double distance) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return CBiId{};
  if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind), CBiId{};
  const int type = CBiBody(body).type();
  if (type != 9 && type != 10) return Fail(kBiErrWrongKind), CBiId{};
  if (!std::isfinite(distance) || distance == 0 || !(std::fabs(distance) < 1e3))
    return Fail(kBiErrBadArgument), CBiId{};
  auto s = Guard([&] { return k->offsetSolid(*b->shape, distance); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  // Stored as a fresh body with no history, unlike the result of ShellSolid, which is tied to its
  // source.
  return Result(AddFreshBody(std::move(s)));
}

CBiId BiOffsetSheetJoined(CBiId sheet, double distance) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(sheet) : nullptr;
  if (!b) return CBiId{};
  if ((b->flags & kBodyFacet) || CBiBody(sheet).type() != 5) return Fail(kBiErrWrongKind), CBiId{};
  // Zero is refused here, while the sheet branch of the BiOffset form with faces lets it through.
  if (!std::isfinite(distance) || distance == 0 || !(std::fabs(distance) < 1e3))
    return Fail(kBiErrBadArgument), CBiId{};
  auto s = Guard([&] { return k->offsetSheetJoined(*b->shape, distance); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

namespace {

// The shape list's shapes turned about the axis: closed profiles into a solid, or (sheet) every
// edge into a sheet. Both check the list and the axis alike.
CBiId RevolveShapeList(const CBiPoint& origin, const CBiUnitVector& axis, double angle, bool sheet) {
  Kernel* k = Need();
  if (!k) return CBiId{};
  if (SL().done.empty()) return Fail(EBi_Error_), CBiId{};
  const CBiVector a(axis.x, axis.y, axis.z);
  // Up to a full turn either way, with 1e-9 of room for a 2 pi that was rounded up. An angle of 0
  // would sweep nothing.
  if (!Finite(origin) || !Finite(a) || a.x * a.x + a.y * a.y + a.z * a.z < 1e-18 ||
      !std::isfinite(angle) || angle == 0 || std::fabs(angle) > 2 * M_PI + 1e-9)
    return Fail(kBiErrBadArgument), CBiId{};
  auto s = Guard([&] {
    return sheet ? k->revolveSheet(SL().done, origin, axis, angle) : k->revolve(SL().done, origin, axis, angle);
  });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

}  // namespace

CBiId BiShapeRevolve(const CBiPoint& origin, const CBiUnitVector& axis, double angle) {
  return RevolveShapeList(origin, axis, angle, false);
}

// ---- Curves projected onto a body -------------------------------------------------------------

CBiId BiBodyProjCurve(CBiId body, CBiId curve, const CBiUnitVector& direction) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return CBiId{};
  if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind), CBiId{};
  const int type = CBiBody(body).type();
  if (type != 5 && type != 9 && type != 10) return Fail(kBiErrWrongKind), CBiId{};
  Body* c = nullptr;
  // With an empty curve id the shape list completed last supplies the curves. A curve body must
  // have edges and must not be the target itself.
  if (curve) {
    c = BodyOrFail(curve);
    if (!c) return CBiId{};
    if ((c->flags & kBodyFacet) || c == b || c->shape->topology().count(kEdge) == 0)
      return Fail(kBiErrWrongKind), CBiId{};
  } else if (SL().done.empty()) {
    return Fail(EBi_Error_), CBiId{};
  }
  const CBiVector d(direction.x, direction.y, direction.z);
  if (!Finite(d)) return Fail(kBiErrBadArgument), CBiId{};
  const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A direction of no length asks for the modeller's own way, the normal projection.
  const CBiUnitVector along(d);
  const bool hasDirection = len > 1e-12;
  auto s = Guard([&] {
    return k->projectCurves(*b->shape, SL().done, c ? c->shape.get() : nullptr, hasDirection ? &along : nullptr);
  });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  Body* r = AddFreshBody(std::move(s));
  // Tested before the edges are selected, because Result, which also accepts null, comes only
  // after that.
  if (!r) return CBiId{};
  // The projected curves are what the caller takes from the result: all of them selected.
  for (auto& e : r->attrs[kEdge]) e.selected = true;
  return Result(r);
}

// ---- Lofts ----------------------------------------------------------------------------------

namespace {
// A loft under way: BiShapeLoftBegin announces the number of sets, and each BiShapeLoft adds one
// from the shape list until that number is reached.
struct LoftState {
  bool open = false, closed = false, body = false;
  int spans = 0;
  std::vector<std::vector<ProfileShape>> sets;
};
LoftState& TheLoft() {
  static LoftState s;
  return s;
}
CBiId RunLoft(const std::vector<std::vector<ProfileShape>>& sets, bool closed, bool body) {
  Kernel* k = Need();
  if (!k) return CBiId{};
  auto s = Guard([&] { return k->loft(sets, closed, body); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}
}  // namespace

int BiShapeLoftBegin(int spans, int closed, int body) {
  if (spans < 1) return Fail(kBiErrBadArgument);
  // Replaces a loft that was left unfinished, together with the sets it had.
  TheLoft() = LoftState{true, closed != 0, body != 0, spans, {}};
  Succeed();
  return 0;
}
int BiShapeLoft() {
  LoftState& l = TheLoft();
  if (!l.open || int(l.sets.size()) >= l.spans) return Fail(EBi_Error_);
  const std::vector<ProfileShape>& set = SL().done;
  // A set needs at least two profiles, and each further set as many as the first: after a set of 3
  // profiles, one with 4 is refused and the loft stays open.
  if (set.size() < 2 || (!l.sets.empty() && set.size() != l.sets[0].size()))
    return Fail(kBiErrBadArgument);
  l.sets.push_back(set);
  Succeed();
  return 0;
}
CBiId BiShapeLoftEnd() {
  if (!TheLoft().open) return Fail(EBi_Error_), CBiId{};
  // The state is moved out and reset before the checks, so a loft that fails is over and the next
  // one starts from nothing.
  const LoftState l = std::move(TheLoft());
  TheLoft() = LoftState{};
  if (int(l.sets.size()) != l.spans) return Fail(kBiErrBadArgument), CBiId{};
  return RunLoft(l.sets, l.closed, l.body);
}
// The one-call form reads the shape list directly and leaves a loft begun with BiShapeLoftBegin
// alone.
CBiId BiShapeLoft(int sets, int closed, int body) {
  if (sets != 1 || SL().done.size() < 2) return Fail(kBiErrBadArgument), CBiId{};
  return RunLoft({SL().done}, closed != 0, body != 0);
}

CBiId BiSolidifyCap(CBiId sheet) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(sheet) : nullptr;
  if (!b) return CBiId{};
  if ((b->flags & kBodyFacet) || CBiBody(sheet).type() != 5) return Fail(kBiErrWrongKind), CBiId{};
  auto s = Guard([&] { return k->capSheet(*b->shape); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

CBiId BiSolidifyExtrude(CBiId sheet, const CBiVector& direction) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(sheet) : nullptr;
  if (!b) return CBiId{};
  if ((b->flags & kBodyFacet) || CBiBody(sheet).type() != 5) return Fail(kBiErrWrongKind), CBiId{};
  // A squared length between 1e-18 and 1e12 lets through directions from 1e-9 to 1e6 long.
  const double ll = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
  if (!Finite(direction) || !(ll > 1e-18 && ll < 1e12)) return Fail(kBiErrBadArgument), CBiId{};
  auto s = Guard([&] { return k->extrudeSheet(*b->shape, direction); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

CBiId BiSolidifyOffset(CBiId sheet, double distance1, double distance2) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(sheet) : nullptr;
  if (!b) return CBiId{};
  if ((b->flags & kBodyFacet) || CBiBody(sheet).type() != 5) return Fail(kBiErrWrongKind), CBiId{};
  // The solid fills the space between the two offsets, so equal distances would leave nothing. The
  // distances 0.002 and -0.001 lie 0.003 apart.
  if (!(std::fabs(distance1) < 1e3 && std::fabs(distance2) < 1e3) ||
      !(std::fabs(distance1 - distance2) > 1e-12))
    return Fail(kBiErrBadArgument), CBiId{};
  auto s = Guard([&] { return k->thickenSheet(*b->shape, distance1, distance2); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

// The shape is replaced under the same body: the reversed shape has the same entities in the
// same order, so the attribute records (ids, marks, selection) stay with them.
int BiBodyInvert(CBiId body) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return BiError();
  if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind), kBiErrWrongKind;
  auto s = Guard([&] { return k->reversed(*b->shape); });
  if (!s) return FailKernel(kBiErrModellerFailure), BiError();
  const Topology& was = b->shape->topology();
  const Topology& now = s->topology();
  // That the entities kept their places is checked by their counts before the body is touched; a
  // mismatch leaves it as it was.
  for (int kind : {kEdge, kFace, kVertex})
    if (was.count(kind) != now.count(kind)) return Fail(kBiErrModellerFailure), kBiErrModellerFailure;
  // The cached facets belong to the old shape, so they go before the new one takes its place.
  ClearFacets(*b);
  b->shape = std::move(s);
  Succeed();
  return 0;
}

CBiId BiShapePlane(const CBiPoint& origin, const CBiUnitVector& normal, const CBiVector& direction,
                   int option) {
  Kernel* k = Need();
  if (!k) return CBiId{};
  const CBiVector n(normal.x, normal.y, normal.z);
  const double nn = n.x * n.x + n.y * n.y + n.z * n.z;
  const double dd = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
  // x is normal cross direction. Its squared length over nn * dd is the squared sine of the angle
  // between the two, so a direction closer than about 1e-6 radians to the normal is refused.
  const CBiVector x(n.y * direction.z - n.z * direction.y, n.z * direction.x - n.x * direction.z,
                    n.x * direction.y - n.y * direction.x);
  const double xx = x.x * x.x + x.y * x.y + x.z * x.z;
  if (option != 1 || !Finite(origin) || !Finite(n) || !Finite(direction) || nn < 1e-18 ||
      !(dd > 1e-18 && dd <= 1e12) || !(xx > 1e-12 * nn * dd))
    return Fail(kBiErrBadArgument), CBiId{};
  auto s = Guard([&] { return k->planeSheet(origin, normal, direction); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

CBiId BiShapeRevolve2(const CBiPoint& origin, const CBiUnitVector& axis, double angle) {
  return RevolveShapeList(origin, axis, angle, true);
}

static CBiId Blend(CBiId body, double size, bool chamfer) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return CBiId{};
  if (!(size > 0 && size < 1e3)) return Fail(kBiErrBadArgument), CBiId{};
  std::vector<int> edges;
  // The selection on the body is the input: callers mark edges with select first, and without any
  // the call ends in kBiErrNoSelection.
  for (size_t i = 0; i < b->attrs[kEdge].size(); ++i)
    if (b->attrs[kEdge][i].selected) edges.push_back(int(i));
  if (edges.empty()) return Fail(kBiErrNoSelection), CBiId{};
  History h;
  auto s = Guard([&] { return k->blend(*b->shape, edges, size, chamfer, h); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddDerivedBody(std::move(s), h, {b}));
}
CBiId BiRound(CBiId body, double radius) { return Blend(body, radius, false); }
CBiId BiChamfer(CBiId body, double distance) { return Blend(body, distance, true); }
CBiId BiRound(CBiId body, double radius, int /*flag*/) { return Blend(body, radius, false); }

CBiId BiRound(CBiId body, int n, const CBiId* edges, const double* parameters,
              const double* radii, int /*flag*/) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return CBiId{};
  if (n <= 0 || !edges || !parameters || !radii) return Fail(kBiErrBadArgument), CBiId{};
  std::vector<Kernel::RadiusLaw> laws;
  // The three arrays run in parallel: entry i gives edge, parameter and radius. An edge may come
  // up several times, and its entries are gathered in one law.
  for (int i = 0; i < n; ++i) {
    const auto it = b->byId.find(uint64_t(edges[i]));
    if (it == b->byId.end() || it->second.first != kEdge) return Fail(kBiErrBadArgument), CBiId{};
    const int e = it->second.second;
    double range[2];
    if (!b->shape->edgeBounds(e, range)) return FailKernel(kBiErrModellerFailure), CBiId{};
    const double t = parameters[i], r = radii[i];
    // Forgives rounding at the ends by 1e-9 of the range, or 1e-9 for ranges shorter than 1. On a
    // range from 0 to 2, t = 2.000000001 passes, and the clamp below stores it as 2.
    const double slack = 1e-9 * std::max(1.0, std::fabs(range[1] - range[0]));
    if (!std::isfinite(t) || t < range[0] - slack || t > range[1] + slack || !(r > 0 && r < 1e3))
      return Fail(kBiErrBadArgument), CBiId{};
    auto law = std::find_if(laws.begin(), laws.end(), [&](const Kernel::RadiusLaw& l) { return l.edge == e; });
    if (law == laws.end()) law = laws.insert(laws.end(), Kernel::RadiusLaw{e, {}});
    law->points.emplace_back(std::clamp(t, range[0], range[1]), r);
  }
  for (Kernel::RadiusLaw& l : laws) {
    // The sort must be stable: of two entries at one parameter the one given first stays in front,
    // and unique keeps that one.
    std::stable_sort(l.points.begin(), l.points.end(),
                     [](const auto& a, const auto& c) { return a.first < c.first; });
    // Two entries at one parameter (a marker given twice) keep the first.
    l.points.erase(std::unique(l.points.begin(), l.points.end(),
                               [](const auto& a, const auto& c) { return a.first == c.first; }),
                   l.points.end());
  }
  History h;
  auto s = Guard([&] { return k->variableRound(*b->shape, laws, h); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddDerivedBody(std::move(s), h, {b}));
}

int BiGetBodyGeometries(UBiEntity body, int count, const CBiId* ids, UBiEntity* tags) {
  const Resolved r = Res(body);
  if (!r.body || r.kind != kBodyKind) return Fail(kBiErrNoSuchBody);
  if (count < 0 || (count > 0 && (!ids || !tags))) return Fail(kBiErrBadArgument);
  int found = 0;
  for (int i = 0; i < count; ++i) {
    // Set before the look-up, so an id that names nothing here, or names a region, leaves 0 in its
    // place. tags stays parallel to ids, and the return is the number of those found.
    tags[i] = 0;
    const auto it = r.body->byId.find(uint64_t(ids[i]));
    if (it == r.body->byId.end()) continue;
    const auto [kind, index] = it->second;
    if (kind != kFace && kind != kEdge && kind != kVertex) continue;  // only geometries
    tags[i] = Tag(r.body, kind, index);
    found += tags[i] != 0;
  }
  Succeed();
  return found;
}

void BiSplineCurveTolerance(double tolerance) {
  if (!(tolerance > 0 && tolerance < 1)) return (void)Fail(kBiErrBadArgument);
  TheStore().splineCurveTol = tolerance;
  Succeed();
}
void BiSplineSurfTolerance(double tolerance) {
  if (!(tolerance > 0 && tolerance < 1)) return (void)Fail(kBiErrBadArgument);
  TheStore().splineSurfTol = tolerance;
  Succeed();
}

// ---- Splits along selected entities, sheet extension and untrimming ---------------------------

int BiSplit(CBiId body, CBiIds* pieces, int* complete) {
  if (pieces) pieces->clear();
  if (complete) *complete = 0;
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return 0;
  const int type = CBiBody(body).type();
  if ((b->flags & kBodyFacet) || (type != 9 && type != 10)) return Fail(kBiErrWrongKind);
  // The selected edges say where to cut; only without them the selected faces do.
  int kind = kEdge;
  std::vector<int> chosen;
  for (int pass = 0; pass < 2 && chosen.empty(); ++pass) {
    kind = pass == 0 ? kEdge : kFace;
    const auto& attrs = b->attrs[kind];
    for (size_t i = 0; i < attrs.size(); ++i)
      if (attrs[i].selected) chosen.push_back(int(i));
  }
  if (chosen.empty()) return Fail(kBiErrBadArgument);
  std::vector<std::unique_ptr<Shape>> made;
  std::vector<History> histories;
  bool whole = false, ok = false;
  // Guard can carry only one shape, so the calls that give back several catch for themselves in
  // the same way.
  try {
    ok = k->split(*b->shape, kind, chosen, made, histories, whole);
  } catch (const std::exception&) {
    k->setError(kBiErrModellerFailure);
  }
  // Each piece needs its own history, and all pieces are checked before the first is stored, so a
  // failure adds no body.
  if (!ok || histories.size() != made.size()) return FailKernel(kBiErrNotDone);
  for (const auto& m : made)
    if (!m) return FailKernel(kBiErrNotDone);
  for (size_t i = 0; i < made.size(); ++i) {
    const CBiId id{AddDerivedBody(std::move(made[i]), histories[i], {b})->id};
    if (pieces) pieces->push_back(id);
  }
  if (complete) *complete = whole ? 1 : 0;
  Succeed();
  return int(made.size());
}

namespace {

// The sheet whose one face the extensions and the untrimming grow.
Body* OneFaceSheet(Kernel* k, CBiId sheet) {
  // Takes the null of a failed Need as well, so callers have only this result to test.
  Body* b = k ? BodyOrFail(sheet) : nullptr;
  if (!b) return nullptr;
  if ((b->flags & kBodyFacet) || CBiBody(sheet).type() != 5 || b->shape->topology().count(kFace) != 1) {
    Fail(kBiErrWrongKind);
    return nullptr;
  }
  return b;
}

CBiId ExtendedSheet(Kernel* k, Body* b, const CBiBBox& box) {
  // An empty or unbounded box gives the kernel no size to grow to.
  if (box.empty() || !Finite(box.minpnt) || !Finite(box.maxpnt)) return Fail(kBiErrBadArgument), CBiId{};
  auto s = Guard([&] { return k->extendSheet(*b->shape, box); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

}  // namespace

CBiId BiSheetExtendBox(CBiId sheet, const CBiBBox& box) {
  Kernel* k = Need();
  Body* b = OneFaceSheet(k, sheet);
  return b ? ExtendedSheet(k, b, box) : CBiId{};
}

// The box the sheet grows into holds the sheet and the point.
CBiId BiSheetExtendPoint(CBiId sheet, const CBiPoint& p) {
  Kernel* k = Need();
  Body* b = OneFaceSheet(k, sheet);
  if (!b) return CBiId{};
  if (!Finite(p)) return Fail(kBiErrBadArgument), CBiId{};
  // Starts from the exact box and not the quick one, then takes the point in. A point already
  // inside the box leaves its size as it is.
  CBiBBox box = CBiBody(sheet).precise_bbox();
  box.add(p);
  return ExtendedSheet(k, b, box);
}

// An unbounded surface (a plane, a cylinder's length) comes back this far (metres) round the
// face, the modeller's size limit; the caller clips it down to what it wants.
CBiId BiSheetUntrim(CBiId sheet) {
  Kernel* k = Need();
  Body* b = OneFaceSheet(k, sheet);
  if (!b) return CBiId{};
  auto s = Guard([&] { return k->untrimSheet(*b->shape, 1e3); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

// The chain (one loop of curves, in the sheet's coordinates) need not close.
CBiId BiSheetTrim(CBiId sheet, int option, int count, SBiSplineLoop2* loops) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(sheet) : nullptr;
  if (!b) return CBiId{};
  if ((b->flags & kBodyFacet) || CBiBody(sheet).type() != 5) return Fail(kBiErrWrongKind), CBiId{};
  // Option 0 works on a sheet of any number of faces; other options need a sheet with a single
  // one.
  if (option != 0 && b->shape->topology().count(kFace) != 1) return Fail(kBiErrWrongKind), CBiId{};
  std::vector<std::vector<Kernel::ModelCurve>> ml;
  if (count != 1 || !loops || !ModelLoops(1, loops, ml)) return Fail(kBiErrBadArgument), CBiId{};
  auto s = Guard([&] { return k->sheetLeftOf(*b->shape, ml[0]); });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddFreshBody(std::move(s)));
}

// ---- Declared for later issues ----------------------------------------------------------------

#define KV_NO_BODY { Fail(kBiErrNotAvailable); return CBiId{}; }
// The five split options (bits 0 to 4, in the order of the Unstitch Options dialog) are kept
// here for the modeller and given back as they were set; BiSplit reads
// none of them.
namespace {
int gSplitOptions = 0;
}
int BiSplitGetOptions() { return gSplitOptions; }
// Only the five low bits are kept, so 0xFF is stored and given back as 0x1F.
void BiSplitSetOptions(int options) { gSplitOptions = options & 0x1F; }
CBiId BiPickBody(const CBiPoint&, const CBiUnitVector&, double) KV_NO_BODY
double BiRadiusOfCurvature(UBiEntity, double, double) { return Fail(kBiErrNotAvailable); }
void BiSetFacetBodyCallback(void (*)(CBiId)) { Fail(kBiErrNotAvailable); }
int BiTesselateFace(UBiEntity, double, std::vector<SBiFacetStrip>*) KV_NOT_AVAILABLE
int BiTesselateFaces(const std::vector<UBiEntity>&, double, std::vector<SBiFacetStrip>*) KV_NOT_AVAILABLE
int BiTessSolidToSTL(CBiId, const char*, int) KV_NOT_AVAILABLE
void BiSplineDestroy(SBiSplineControl*) { Fail(kBiErrNotAvailable); }
namespace {
CBiBBox gImportBox;
bool gHaveImportBox = false;
}  // namespace
void BiUniversalImportBox(const CBiBBox& box) {
  gImportBox = box;
  gHaveImportBox = true;
}
bool BiUniversalGetImportBox(CBiBBox* box) {
  // The box is written only if one was set; the return value tells the caller whether to use it.
  if (box && gHaveImportBox) *box = gImportBox;
  return gHaveImportBox;
}
CBiIds BiOmnigeomImport(const CUiBody* neutral, bool* imported, int firstAttempt) {
  if (imported) *imported = false;
  const int was = S().errorSilent;
  if (firstAttempt) S().errorSilent = 1;
  // The destructor puts the silence flag back on each way out, also when the import throws.
  struct Back {
    int was;
    ~Back() { S().errorSilent = was; }
  } back{was};
  CBiIds ids = BiUniversalImport(neutral);
  if (imported) *imported = !ids.empty();
  return ids;
}
// The mend-body setting of the neutral import: kept for the run, read by the preferences.
namespace {
int gMendBody = 0;
}  // namespace
int BiUniversalGetMendBody() { return gMendBody; }
void BiUniversalSetMendBody(int mend) { gMendBody = mend; }

// ---- Sheets, stitching, merge and simplify ----------------------------------------------------

CBiIds BiBodyFacesToSheets(CBiId body, int) {
  CBiIds out;
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return out;
  std::vector<int> faces;
  for (size_t i = 0; i < b->attrs[kFace].size(); ++i)
    if (b->attrs[kFace][i].selected) faces.push_back(int(i));
  if (faces.empty()) return Fail(kBiErrNoSelection), out;
  // Each sheet is its own derived body; the shapes are made first so that a failure leaves none.
  std::vector<std::unique_ptr<Shape>> sheets;
  // histories[i] belongs to sheet i; the list is sized up front so that the kernel can fill each
  // entry in place.
  std::vector<History> histories(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    auto s = Guard([&] { return k->faceSheet(*b->shape, faces[i], histories[i]); });
    if (!s) return FailKernel(kBiErrModellerFailure), out;
    sheets.push_back(std::move(s));
  }
  for (size_t i = 0; i < sheets.size(); ++i)
    out.push_back(CBiId{AddDerivedBody(std::move(sheets[i]), histories[i], {b})->id});
  Succeed();
  return out;
}

int BiSheetKnit(int, const CBiIds& sheets, CBiIds* results, int option1, int option2, double gap) {
  if (results) results->clear();
  Kernel* k = Need();
  if (!k) return 0;
  if (sheets.empty() || !(gap > 0 && gap < 1)) return Fail(kBiErrBadArgument);
  // inputs and shapes run in parallel. The histories count their sources in this order, so
  // AddDerivedBody has to get inputs unchanged.
  std::vector<const Body*> inputs;
  std::vector<const Shape*> shapes;
  for (CBiId id : sheets) {
    Body* b = BodyOrFail(id);
    if (!b) return 0;
    if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind);
    inputs.push_back(b);
    shapes.push_back(b->shape.get());
  }
  std::vector<std::unique_ptr<Shape>> out;
  std::vector<History> histories;
  bool ok = false;
  try {
    ok = k->sew(shapes, gap, option1 != 0, option2 != 0, out, histories);
  } catch (const std::exception&) {
    k->setError(kBiErrModellerFailure);
  }
  // A sewing that gives no shape at all counts as a failure, as does one with a shape lacking its
  // history.
  if (!ok || out.empty() || histories.size() != out.size()) return FailKernel(kBiErrNotDone);
  CBiIds made;
  for (size_t i = 0; i < out.size(); ++i)
    made.push_back(CBiId{AddDerivedBody(std::move(out[i]), histories[i], inputs)->id});
  if (results) *results = made;
  Succeed();
  return int(made.size());
}

// Serves merge and simplify, which differ in the kernel call alone; simplify also works to the
// spline surface tolerance set with BiSplineSurfTolerance.
static CBiId Rework(CBiId body, bool simplify) {
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return CBiId{};
  if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind), CBiId{};
  History h;
  auto s = Guard([&] {
    return simplify ? k->simplify(*b->shape, TheStore().splineSurfTol, h) : k->merge(*b->shape, h);
  });
  if (!s) return FailKernel(kBiErrModellerFailure), CBiId{};
  return Result(AddDerivedBody(std::move(s), h, {b}));
}
CBiId BiBodyMerge(CBiId body) { return Rework(body, false); }
CBiId BiBodySimplify(CBiId body) { return Rework(body, true); }

// ---- Checks, containment and edge tolerances --------------------------------------------------

static int PutFaults(Body* b, const std::vector<CheckFault>& faults, std::vector<int>* codes,
                     std::vector<UBiEntity>* entities, std::vector<CBiPoint>* points) {
  // The lists are emptied even when there is nothing to add; the failure paths call this with no
  // faults for just that purpose.
  if (codes) codes->clear();
  if (entities) entities->clear();
  if (points) points->clear();
  for (const CheckFault& f : faults) {
    if (codes) codes->push_back(f.code);
    // The three lists stay parallel. A fault that concerns no single edge, face or vertex gets tag
    // 0 and keeps its place.
    if (entities) entities->push_back(f.kind >= kEdge && f.kind <= kVertex ? Tag(b, f.kind, f.index) : 0);
    if (points) points->push_back(f.point);
  }
  Succeed();
  return int(faults.size());
}

int CBiBody::check(std::vector<int>* codes, std::vector<UBiEntity>* entities,
                   std::vector<CBiPoint>* points) const {
  Body* b = BodyView(tag_);
  // The order around the comma matters: PutFaults ends in Succeed, so Fail has to come after it or
  // the error would be wiped.
  if (!b) return PutFaults(nullptr, {}, codes, entities, points), Fail(kBiErrNoSuchEntity);
  std::vector<CheckFault> faults;
  // -1 asks about the whole body, where CBiFace::check passes the index of its face.
  b->shape->faults(-1, faults);
  return PutFaults(b, faults, codes, entities, points);
}

int CBiFace::check(std::vector<int>* codes, std::vector<UBiEntity>* entities,
                   std::vector<CBiPoint>* points) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kFace) return PutFaults(nullptr, {}, codes, entities, points), Fail(kBiErrNoSuchEntity);
  std::vector<CheckFault> faults;
  r.body->shape->faults(r.index, faults);
  return PutFaults(r.body, faults, codes, entities, points);
}

int CBiFace::contains(const CBiPoint& p) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kFace) return Fail(kBiErrNoSuchEntity);
  const int in = r.body->shape->faceContains(r.index, p);
  // A negative answer means that the kernel cannot tell, which must not be read as outside.
  if (in < 0) return Fail(kBiErrNotAvailable);
  Succeed();
  return in;
}

int CBiEdge::set_tolerance(double tol) {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kEdge) return Fail(kBiErrNoSuchEntity);
  if (!(tol > 0 && tol < 1)) return Fail(kBiErrBadArgument);
  if (!r.body->shape->setEdgeTolerance(r.index, tol)) return Fail(kBiErrNotAvailable);
  Succeed();
  return 1;
}

double CBiEdge::tolerance() const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kEdge) return Fail(kBiErrNoSuchEntity);
  const double t = r.body->shape->edgeTolerance(r.index);
  // A negative tolerance is the kernel's way to say that it has none to give.
  if (t < 0) return Fail(kBiErrNotAvailable);
  return t;
}

// ---- Memory figures -----------------------------------------------------------------------------

namespace {
int gAuditing = 0, gTracing = 0;
}

int BiMemoryStatus(int64_t counters[3]) {
  const struct mallinfo2 m = mallinfo2();
  // The first figure is heap memory in use, blocks mapped on their own included; the third is what
  // the heap holds free.
  counters[0] = int64_t(m.uordblks + m.hblkhd);
  // Resident pages of the process: the one figure every allocator (also a sanitizer's) leaves.
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    // The second number is the resident set in pages. If the file cannot be opened or read, the
    // figure stays 0 and the call still succeeds.
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  counters[1] = int64_t(resident) * int64_t(sysconf(_SC_PAGESIZE));
  counters[2] = int64_t(m.fordblks);
  Succeed();
  return 0;
}
int BiMemoryAuditing() { return gAuditing; }
void BiMemoryAuditingOn() { gAuditing = 1; }
void BiMemoryAuditingOff() { gAuditing = 0; }
int BiMemoryTracing() { return gTracing; }
void BiMemoryTracingOn() { gTracing = 1; }
void BiMemoryTracingOff() { gTracing = 0; }

// ---- Body interface for display -------------------------------------------------------------

namespace bi {
namespace {
BiFacetBodyEventProc gFacetBodyCallback = nullptr;
// Set while the callback runs, so facets dropped by the callback itself raise no nested event.
bool gInFacetBodyCallback = false;

void NotifyFacetBody(int event, const Body& b) {
  if (!gFacetBodyCallback || gInFacetBodyCallback) return;
  // The tag is found through the id, so the body must still be in the store when this runs.
  UBiEntity tag = CBiEntity(CBiId{b.id}).entity();
  if (tag == 0) return;
  gInFacetBodyCallback = true;
  gFacetBodyCallback(event, &tag);
  gInFacetBodyCallback = false;
}
}  // namespace
}  // namespace bi

void BiSetFacetBodyCallback(BiFacetBodyEventProc callback) { gFacetBodyCallback = callback; }

static int TesselateFace(UBiEntity face, double tolerance, SBiTesselNode** out);

// Wraps TesselateFace so that running out of memory reaches the caller as XBiMemory. The three
// integers and the direction are not read.
int BiTesselateFace(UBiEntity face, int, int, int, double tolerance, const CBiUnitVector&, SBiTesselNode** out) {
  try {
    return TesselateFace(face, tolerance, out);
  } catch (const std::bad_alloc&) {
    // Whatever was handed out is gone with the stack; the caller gets no tessellation.
    if (out) *out = nullptr;
    throw XBiMemory{};
  }
}

// Builds a list of two nodes, a point table followed by a facet table. First the strips of all
// faces are collected, then they are counted, and the arrays are filled at exactly that size. On
// failure the answer is -1 and *out stays null.
static int TesselateFace(UBiEntity face, double tolerance, SBiTesselNode** out) {
  if (!out) return Fail(kBiErrBadArgument), -1;
  *out = nullptr;
  // A face, or a region with all its faces in walk order.
  std::vector<UBiEntity> faces;
  if (CBiFace f(face); f.is()) {
    faces.push_back(face);
  } else if (CBiTopology t(face); t.is()) {
    for (CBiFace g = t.first_face(); g.is(); g = g.next()) faces.push_back(g.entity());
  } else {
    return Fail(kBiErrNoSuchEntity), -1;
  }
  if (!Need()) return -1;
  // A tessellation at another tolerance is made for the caller alone: the body keeps its own
  // tolerance and its facets, so no facet event reaches the display while it draws.
  struct FaceStrips {
    UBiEntity tag;
    std::vector<Strip> own;
    const SBiFacetStrip* strips;
    int n;
  };
  std::vector<FaceStrips> parts;
  std::vector<std::vector<SBiFacetStrip>> ownViews;
  // The views point at arrays held by own and ownViews. Those arrays keep their address when the
  // vectors that hold them are moved, which happens when a part is put into the list.
  parts.reserve(faces.size());
  ownViews.reserve(faces.size());
  for (UBiEntity tag : faces) {
    Resolved r = Res(tag);
    FaceStrips part{tag, {}, nullptr, 0};
    // A tolerance of 0 or less, or the body's own, uses the cached facets; any other value is
    // worked out for this call.
    if (tolerance > 0 && tolerance != r.body->facetTol) {
      if (!r.body->shape->faceStrips(r.index, tolerance, part.own) || part.own.empty())
        return FailKernel(kBiErrNotDone), -1;
      ownViews.emplace_back();
      for (Strip& s : part.own)
        ownViews.back().push_back(SBiFacetStrip{int32_t(s.points.size()), s.points.data(), s.normals.data()});
      part.strips = ownViews.back().data();
      part.n = int(ownViews.back().size());
    } else {
      SBiFacetStrip* strips = nullptr;
      part.n = CBiFace(tag).polygons(&strips);
      if (part.n <= 0 || !strips) return -1;
      part.strips = strips;
    }
    parts.push_back(std::move(part));
  }
  int32_t points = 0, facets = 0;
  for (const FaceStrips& part : parts)
    for (int i = 0; i < part.n; ++i) {
      points += part.strips[i].n;
      // A strip of n points makes n - 2 triangles, so 5 points give 3; the max keeps a shorter
      // strip from lowering the sum.
      facets += std::max(0, part.strips[i].n - 2);
    }
  // Held until the whole result stands, so that running out of memory half way loses nothing.
  auto positions = std::make_unique<double[]>(size_t(points) * 3);
  auto normals = std::make_unique<double[]>(size_t(points) * 3);
  auto indexMap = std::make_unique<int32_t[]>(size_t(points));
  auto indices = std::make_unique<int32_t[]>(size_t(facets) * 3);
  auto groups = std::make_unique<int32_t[]>(size_t(facets));
  auto pt = std::make_unique<SBiTesselPoints>();
  auto ft = std::make_unique<SBiTesselFacets>();
  auto pointNode = std::make_unique<SBiTesselNode>();
  auto facetNode = std::make_unique<SBiTesselNode>();
  pt->count = points;
  pt->positions = positions.get();
  pt->normals = normals.get();
  pt->indexMap = indexMap.get();
  ft->count = facets;
  ft->indices = indices.get();
  ft->groups = groups.get();
  int32_t p = 0, k = 0;
  for (const FaceStrips& part : parts)
    for (int i = 0; i < part.n; ++i) {
      const SBiFacetStrip& s = part.strips[i];
      // Points are numbered within a strip but stored in one table for all of them, so each index
      // is shifted by the strip's first place.
      const int32_t first = p;
      for (int32_t j = 0; j < s.n; ++j, ++p) {
        const SBiFacetPoint& a = s.points[j];
        const SBiFacetPoint nn = s.normals ? s.normals[j] : SBiFacetPoint{};
        pt->positions[3 * p] = a.x, pt->positions[3 * p + 1] = a.y, pt->positions[3 * p + 2] = a.z;
        pt->normals[3 * p] = nn.x, pt->normals[3 * p + 1] = nn.y, pt->normals[3 * p + 2] = nn.z;
        pt->indexMap[p] = p;  // strips share no points: every table point is its own vertex
      }
      // Triangle j of a strip: points j, j+1, j+2, the odd ones reversed, all turning outward.
      for (int32_t j = 0; j + 2 < s.n; ++j, ++k) {
        // A strip of 4 points that starts at 10 gives (10, 11, 12) and (11, 13, 12).
        const bool odd = j % 2 == 1;
        ft->indices[3 * k] = first + j;
        ft->indices[3 * k + 1] = first + (odd ? j + 2 : j + 1);
        ft->indices[3 * k + 2] = first + (odd ? j + 1 : j + 2);
        // Each triangle carries the tag of its face, so it can be traced back when several faces
        // share one table.
        ft->groups[k] = int32_t(part.tag);
      }
    }
  // Everything has been allocated by now, so ownership passes to the plain pointers in the nodes
  // with nothing left that could throw. BiFreeTessel frees the whole list.
  positions.release(), normals.release(), indexMap.release(), indices.release(), groups.release();
  *facetNode = SBiTesselNode{kBiTesselFacets, ft.release(), nullptr};
  *pointNode = SBiTesselNode{kBiTesselPoints, pt.release(), facetNode.release()};
  *out = pointNode.release();
  Succeed();
  return 0;
}

void BiFreeTessel(SBiTesselNode* t) {
  while (t) {
    // Read before the node is deleted, as the walk needs it afterwards.
    SBiTesselNode* next = t->next;
    if (t->kind == kBiTesselPoints) {
      auto* pt = static_cast<SBiTesselPoints*>(t->data);
      delete[] pt->positions;
      delete[] pt->normals;
      delete[] pt->indexMap;
      delete pt;
    } else if (t->kind == kBiTesselFacets) {
      auto* ft = static_cast<SBiTesselFacets*>(t->data);
      delete[] ft->indices;
      delete[] ft->groups;
      delete ft;
    }
    delete t;
    t = next;
  }
}

namespace {

// Written byte by byte, low byte first, the order binary STL uses whatever the machine.
void StlPutU32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
void StlPutF32(std::FILE* f, double x) {
  const float v = float(x);
  uint32_t u;
  std::memcpy(&u, &v, 4);
  StlPutU32(f, u);
}

// One output file of BiTessSolidToSTL2: its header and zero count first, the count patched
// when every facet is out.
struct StlOut {
  std::FILE* f = nullptr;
  std::string path;
  uint32_t count = 0;
  bool open(const char* name, const char* header) {
    // No name means that this output is not wanted, which is no failure; f stays null, and finish
    // has nothing to do.
    if (!name) return true;
    path = name;
    f = std::fopen(name, "w+b");
    if (!f) return false;
    char h[80];
    std::memset(h, ' ', 80);
    // A header given by the caller must have 80 readable bytes, as it is copied by length and not
    // as a text. Without one the header is blanks.
    if (header) std::memcpy(h, header, 80);
    std::fwrite(h, 1, 80, f);
    StlPutU32(f, 0);
    return true;
  }
  void facet(const TPt3d* p, int32_t k) {
    // Strip triangle k; odd triangles reversed so that every facet keeps the strip's turn.
    TPt3d a = p[k], b = p[k + 1], c = p[k + 2];
    // Worked out before the corners of an odd triangle are swapped and then turned, which gives
    // what the swapped corners would. A triangle without area gets (1, 0, 0), or its opposite when
    // odd.
    TPt3d n = Cross(b - a, c - a);
    const double len = n.length();
    n = len <= 1e-15 ? TPt3d{1, 0, 0} : n * (1.0 / len);
    if (k % 2) std::swap(a, c), n = -n;
    // The normal and three corners make 12 floats, which with the two attribute bytes are 50 bytes
    // for each facet.
    for (const TPt3d& q : {n, a, b, c}) StlPutF32(f, q.x), StlPutF32(f, q.y), StlPutF32(f, q.z);
    const uint8_t attribute[2] = {0, 0};
    std::fwrite(attribute, 1, 2, f);
    ++count;
  }
  bool finish() {
    if (!f) return true;
    std::fflush(f);
    // The count stands at byte 80, right behind the header, where open wrote a zero.
    std::fseek(f, 80, SEEK_SET);
    StlPutU32(f, count);
    // ferror still remembers a write that failed earlier on this stream, so a disk that filled up
    // half way shows here.
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    std::fclose(f);
    f = nullptr;
    return ok;
  }
  // Works after finish too: the stream is closed by then, and the file is removed by its path.
  void discard() {
    if (f) std::fclose(f);
    f = nullptr;
    if (!path.empty()) std::remove(path.c_str());
  }
};

}  // namespace

int BiTessSolidToSTL2(const UBiEntity* faces, int32_t nFaces, const UBiEntity* marked,
                      int32_t nMarked, const int32_t* matrixIndex, double tolerance,
                      const trMatrix* matrices, bool, const char* file1, const char* header1,
                      const char* file2, const char* header2, BiTessProgressProc progress, int16_t,
                      int32_t) {
  // In one pass file1 receives the marked faces and file2 all faces. The answer is 0, or -1 for
  // bad arguments, -3 for trouble with a file, -5 for the modeller or a face, and -6 for a stop
  // asked for by progress.
  if (nFaces <= 0 || !faces || !matrixIndex || !matrices || nMarked < 0 || (nMarked > 0 && !marked))
    return Fail(kBiErrBadArgument), -1;
  if (!(tolerance > 0 && tolerance < 1)) return Fail(kBiErrBadArgument), -1;
  if (!Need()) return -5;
  for (int32_t i = 0; i < nFaces; ++i)
    if (matrixIndex[i] < 0) return Fail(kBiErrBadArgument), -1;
  // Sorted so that each face can be looked up by binary search.
  std::vector<UBiEntity> markedSorted(marked, marked + nMarked);
  std::sort(markedSorted.begin(), markedSorted.end());
  StlOut out1, out2;
  if (!out1.open(file1, header1) || !out2.open(file2, header2)) {
    out1.discard();
    out2.discard();
    return Fail(kBiErrBadArgument), -3;
  }
  std::vector<Strip> strips;
  std::vector<TPt3d> pts;
  for (int32_t i = 0; i < nFaces; ++i) {
    // Asked between faces; a stop leaves no half-written file behind.
    if (progress && progress(double(i) / double(nFaces)) == 0) {
      out1.discard();
      out2.discard();
      return Fail(kBiErrInterrupted), -6;
    }
    Resolved r = Res(faces[i]);
    if (!r.body || r.kind != kFace) {
      out1.discard();
      out2.discard();
      return Fail(kBiErrNoSuchEntity), -5;
    }
    strips.clear();
    if (!r.body->shape->faceStrips(r.index, tolerance, strips)) {
      out1.discard();
      out2.discard();
      return FailKernel(kBiErrNotDone), -5;
    }
    // Each face is placed by its own matrix. The length of matrices is not passed, so the caller
    // must see to it that the array reaches the largest index used.
    const trMatrix& m = matrices[matrixIndex[i]];
    const bool toFirst = out1.f && std::binary_search(markedSorted.begin(), markedSorted.end(), faces[i]);
    for (const Strip& s : strips) {
      pts.resize(s.points.size());
      for (size_t j = 0; j < s.points.size(); ++j) {
        pts[j] = {s.points[j].x, s.points[j].y, s.points[j].z};
        TransformPos(pts[j], m);
      }
      for (int32_t k = 0; k + 2 < int32_t(pts.size()); ++k) {
        if (toFirst) out1.facet(pts.data(), k);
        if (out2.f) out2.facet(pts.data(), k);
      }
    }
  }
  // With || a failure of the first file would skip the second, which would then stay open with a
  // count of 0; the single | finishes both.
  if (!out1.finish() | !out2.finish()) {
    out1.discard();
    out2.discard();
    return Fail(kBiErrNotDone), -3;
  }
  Succeed();
  return 0;
}

int BiSetFission(CBiId body, CBiIds* pieces) {
  if (pieces) pieces->clear();
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return 0;
  const Topology& t = b->shape->topology();
  int solids = 0;
  for (int r : t.regionType) solids += r == 1;
  // Only a body made of nothing but solid regions, at least two of them, is taken apart. For any
  // other the call succeeds with 0 pieces and the body stays whole.
  if (solids < 2 || int(t.regionType.size()) != solids) {
    Succeed();
    return 0;
  }
  // Every piece is made before any is added, so that a failure leaves none behind.
  std::vector<std::unique_ptr<Shape>> made;
  std::vector<History> histories(static_cast<size_t>(solids));
  for (int r = 0; r < solids; ++r) {
    auto s = Guard([&] { return k->regionShape(*b->shape, r, histories[size_t(r)]); });
    if (!s) return FailKernel(kBiErrModellerFailure), 0;
    made.push_back(std::move(s));
  }
  for (size_t i = 0; i < made.size(); ++i) {
    const CBiId id{AddDerivedBody(std::move(made[i]), histories[i], {b})->id};
    if (pieces) pieces->push_back(id);
  }
  Succeed();
  return solids;
}

// ---- Cuts by a plane or a cylinder -------------------------------------------------------------
namespace {

bool UnitLength(const CBiVector& v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return std::isfinite(l) && std::fabs(l - 1) < 1e-6;
}

// The results of a cut become bodies, none before all were made. In a result the cut's edges
// are selected: the edges of one face (where an open piece was cut) and the edges of the faces
// that came from no face of the body (the caps of a closed piece).
int AddCutResults(Body* b, std::vector<std::unique_ptr<Shape>>& made, std::vector<History>& histories,
                  CBiIds* pieces) {
  if (made.empty() || histories.size() != made.size()) return FailKernel(kBiErrNotDone);
  for (const auto& m : made)
    if (!m) return FailKernel(kBiErrNotDone);
  for (size_t i = 0; i < made.size(); ++i) {
    Body* r = AddDerivedBody(std::move(made[i]), histories[i], {b});
    // A single result means that nothing was parted, so its selection is left as it came.
    if (made.size() > 1) {
      const Topology& t = r->shape->topology();
      std::vector<bool> cap(t.count(kFace), false);
      for (size_t f = 0; f < cap.size(); ++f) {
        // from[kFace][f] lists where face f of the result came from. Input 0 is the body that was
        // cut, so a face with no source there is new: a cap.
        const auto& from = f < histories[i].from[kFace].size() ? histories[i].from[kFace][f]
                                                              : std::vector<Source>{};
        cap[f] = std::none_of(from.begin(), from.end(), [](const Source& s) { return s.input == 0; });
      }
      for (size_t e = 0; e < t.count(kEdge); ++e) {
        const auto& faces = t.edgeFaces[e];
        bool on = faces.size() == 1;
        for (int f : faces) on = on || cap[size_t(f)];
        // Set on each edge, to true or to false, so a selection brought over from the body does
        // not mix with the cut's edges.
        r->attrs[kEdge][e].selected = on;
      }
    }
    if (pieces) pieces->push_back(CBiId{r->id});
  }
  Succeed();
  return int(made.size());
}

}  // namespace

int BiSlice(CBiId body, const CBiPoint& origin, const CBiUnitVector& normal, bool keepBoth, CBiIds* pieces) {
  if (pieces) pieces->clear();
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return 0;
  if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind);
  if (!Finite(origin) || !UnitLength(normal)) return Fail(kBiErrBadArgument);
  std::vector<std::unique_ptr<Shape>> made;
  std::vector<History> histories;
  bool ok = false;
  try {
    ok = k->slice(*b->shape, origin, normal, keepBoth, made, histories);
  } catch (const std::exception&) {
    k->setError(kBiErrModellerFailure);
  }
  if (!ok) return FailKernel(kBiErrNotDone);
  // From here on a plane, a cylinder or a tool body makes no difference: all three cuts share the
  // storing and the selecting of edges.
  return AddCutResults(b, made, histories, pieces);
}

int BiSlice(CBiId body, CBiId tool, const CBiTransform& t, CBiIds* pieces) {
  if (pieces) pieces->clear();
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  Body* c = b ? BodyOrFail(tool) : nullptr;
  if (!c) return 0;
  if ((b->flags | c->flags) & kBodyFacet) return Fail(kBiErrWrongKind);
  std::unique_ptr<Shape> moved;
  if (!t.is_identity()) {
    moved = Guard([&] { return k->transform(*c->shape, t, false); });
    if (!moved) return FailKernel(kBiErrModellerFailure);
  }
  std::vector<std::unique_ptr<Shape>> made;
  std::vector<History> histories;
  bool ok = false;
  try {
    ok = k->sliceBy(*b->shape, moved ? *moved : *c->shape, made, histories);
  } catch (const std::exception&) {
    k->setError(kBiErrModellerFailure);
  }
  if (!ok) return FailKernel(kBiErrNotDone);
  return AddCutResults(b, made, histories, pieces);
}

int BiSliceCyl(CBiId body, const CBiPoint& origin, const CBiUnitVector& axis, double radius, bool keepBoth,
               CBiIds* pieces) {
  if (pieces) pieces->clear();
  Kernel* k = Need();
  Body* b = k ? BodyOrFail(body) : nullptr;
  if (!b) return 0;
  if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind);
  // The comparisons are joined with a finiteness test, so a radius of NaN is refused along with 0,
  // negative values and anything over 1000.
  if (!Finite(origin) || !UnitLength(axis) || !std::isfinite(radius) || !(radius > 0) || radius > 1e3)
    return Fail(kBiErrBadArgument);
  std::vector<std::unique_ptr<Shape>> made;
  std::vector<History> histories;
  bool ok = false;
  try {
    ok = k->sliceCylinder(*b->shape, origin, axis, radius, keepBoth, made, histories);
  } catch (const std::exception&) {
    k->setError(kBiErrModellerFailure);
  }
  if (!ok) return FailKernel(kBiErrNotDone);
  return AddCutResults(b, made, histories, pieces);
}

// ---- Faces along their parameter lines: trim data, iso curves, blends --------------------------
// Answered here from the kernel's evaluation, normals, bounds and boundary sides, so that every
// implementation gives the same answers for the same geometry.
namespace {

// Borrows the shape from its body, so it must not be kept beyond the call: replacing or destroying
// the body leaves the pointer dangling.
struct FaceAt {
  const bi::Shape* shape = nullptr;
  int index = -1;
  bool ok() const { return shape != nullptr; }
};
FaceAt FaceOf(UBiEntity tag) {
  Resolved r = Res(tag);
  if (!r.body || r.kind != kFace) return {};
  return {r.body->shape.get(), r.index};
}

// Trim-data records: id to the face they were made for.
struct TrimRecords {
  // Ids start at 1 and only rise, so the id of a deleted record is not given out again.
  int32_t next = 1;
  std::map<int32_t, UBiEntity> faces;
};
TrimRecords& Trims() {
  static TrimRecords t;
  return t;
}

// alongU says which parameter t drives: true moves u at v = fixed, false moves v at u = fixed.
CBiPoint IsoPoint(const FaceAt& f, bool alongU, double fixed, double t) {
  CBiPoint p;
  if (alongU) f.shape->faceEval(f.index, t, fixed, p);
  else f.shape->faceEval(f.index, fixed, t, p);
  return p;
}

// Points of the iso curve from a to b: 16 even pieces, each halved while its middle lies
// farther than tol from its chord (at most 12 times).
void SampleIso(const FaceAt& f, bool alongU, double fixed, double a, double b, double tol,
               std::vector<CBiPoint>& pts, std::vector<double>& params) {
  // Each piece adds only its end point, since its start is in the list from the piece before; so
  // no point is doubled. Doing the left half first keeps points and parameters in order.
  std::function<void(double, const CBiPoint&, double, const CBiPoint&, int)> split =
      [&](double t0, const CBiPoint& p0, double t1, const CBiPoint& p1, int depth) {
        const double tm = 0.5 * (t0 + t1);
        const CBiPoint pm = IsoPoint(f, alongU, fixed, tm);
        const CBiPoint mid = p0 + (p1 - p0) * 0.5;
        // Twelve halvings cut a piece into at most 4096 parts, so the recursion ends even where
        // the tolerance cannot be met.
        if (depth < 12 && (pm - mid).length() > tol) {
          split(t0, p0, tm, pm, depth + 1);
          split(tm, pm, t1, p1, depth + 1);
          return;
        }
        pts.push_back(p1);
        params.push_back(t1);
      };
  constexpr int kPieces = 16;
  CBiPoint prev = IsoPoint(f, alongU, fixed, a);
  pts.push_back(prev);
  params.push_back(a);
  for (int i = 1; i <= kPieces; ++i) {
    // The last piece ends at b itself and not at a sum that rounding may have moved beside it.
    const double t0 = a + (b - a) * (i - 1) / kPieces, t1 = i == kPieces ? b : a + (b - a) * i / kPieces;
    const CBiPoint p1 = IsoPoint(f, alongU, fixed, t1);
    split(t0, prev, t1, p1, 0);
    prev = p1;
  }
}

// The length of an iso curve: chord sums of n and 2n pieces, extrapolated (the error of a
// chord sum falls with the square of the piece count).
double IsoLength(const FaceAt& f, bool alongU, double fixed, double a, double b) {
  constexpr int n = 256;
  double coarse = 0, fine = 0;
  CBiPoint prev = IsoPoint(f, alongU, fixed, a), prevCoarse = prev;
  for (int i = 1; i <= 2 * n; ++i) {
    const CBiPoint p = IsoPoint(f, alongU, fixed, a + (b - a) * i / (2 * n));
    fine += (p - prev).length();
    prev = p;
    // Each second point also feeds the coarse sum, so both sums come from one walk along the
    // curve.
    if (i % 2 == 0) {
      coarse += (p - prevCoarse).length();
      prevCoarse = p;
    }
  }
  // Doubling the pieces cuts the error to a quarter, and this combination cancels it: sums of
  // 9.996 and 9.999 give (39.996 - 9.996) / 3 = 10.
  return (4 * fine - coarse) / 3;
}

double MaxIsoLength(UBiEntity tag, bool alongU, int samples) {
  const FaceAt f = FaceOf(tag);
  double b[4];
  if (!f.ok()) return Fail(kBiErrNoSuchEntity), 0.0;
  if (samples < 1) return Fail(kBiErrBadArgument), 0.0;
  if (!f.shape->faceBounds(f.index, b)) return FailKernel(kBiErrNotDone), 0.0;
  const double a0 = alongU ? b[0] : b[2], a1 = alongU ? b[1] : b[3];
  const double c0 = alongU ? b[2] : b[0], c1 = alongU ? b[3] : b[1];
  double best = 0;
  // samples + 1 lines from one bound of the other parameter to the opposite one. The result is the
  // longest of these, so a longer line between two of them goes unseen.
  for (int k = 0; k <= samples; ++k) best = std::max(best, IsoLength(f, alongU, c0 + (c1 - c0) * k / samples, a0, a1));
  Succeed();
  return best;
}

double OneIsoLength(UBiEntity tag, bool alongU, double fixed, double a, double b) {
  const FaceAt f = FaceOf(tag);
  if (!f.ok()) return Fail(kBiErrNoSuchEntity), 0.0;
  Succeed();
  return IsoLength(f, alongU, fixed, a, b);
}

// The two arrays are made with new[] and pass to the caller. An output given as null is left out,
// and the others are still filled.
int IsoVectors(UBiEntity tag, bool alongU, double fixed, double a, double b, double tol,
               int32_t* count, CBiPoint** points, double** params) {
  if (count) *count = 0;
  if (points) *points = nullptr;
  if (params) *params = nullptr;
  const FaceAt f = FaceOf(tag);
  if (!f.ok()) return Fail(kBiErrNoSuchEntity);
  if (!(std::fabs(b - a) > 0) || !(tol > 0)) return Succeed(), 1;  // no curve: count 0
  std::vector<CBiPoint> pts;
  std::vector<double> ts;
  SampleIso(f, alongU, fixed, a, b, tol, pts, ts);
  if (count) *count = int32_t(pts.size());
  if (points) {
    *points = new CBiPoint[pts.size()];
    std::copy(pts.begin(), pts.end(), *points);
  }
  if (params) {
    *params = new double[ts.size()];
    std::copy(ts.begin(), ts.end(), *params);
  }
  Succeed();
  return 1;
}

// The circle through three points: false when they lie on a line.
bool CircleThrough(const CBiPoint& p0, const CBiPoint& p1, const CBiPoint& p2, CBiPoint& c, double& r) {
  const CBiVector a = p1 - p0, b = p2 - p0, n = a * b;
  const double nn = n % n;
  // nn is the squared lengths of a and b times the squared sine of the angle between them, so a
  // sine below about 1e-12 counts as a straight line.
  if (!(nn > 1e-24 * (a % a) * (b % b)) || nn == 0) return false;
  // For (1, 0, 0), (0, 1, 0) and (-1, 0, 0): n is (0, 0, 2) and nn 4. The bracket gives (-8, -8,
  // 0) + (0, 8, 0), and times 1/8 that is (-1, 0, 0), so the centre lies at the origin and r is 1.
  c = p0 + ((n * a) * (b % b) + (b * n) * (a % a)) * (1.0 / (2 * nn));
  r = (p0 - c).length();
  return true;
}

// Sections across one direction: the curves along u (v fixed) when alongU. Every section is an
// arc of one radius within tol of its circle and plane; the radius and the centre of the
// middle section's circle with that section's middle (u, v).
struct ArcSections {
  bool arcs = false;
  double radius = 0;
  CBiPoint centre;
  double u = 0, v = 0;
};
ArcSections SectionsAreArcs(const FaceAt& f, const double b[4], bool alongU) {
  ArcSections out;
  const double a0 = alongU ? b[0] : b[2], a1 = alongU ? b[1] : b[3];
  const double c0 = alongU ? b[2] : b[0], c1 = alongU ? b[3] : b[1];
  // Five sections, the outermost 2 percent in from the ends of the range.
  constexpr double kAcross[] = {0.02, 0.25, 0.5, 0.75, 0.98};
  constexpr int kAlong = 9;
  double r0 = -1;
  for (double s : kAcross) {
    const double fixed = c0 + (c1 - c0) * s;
    CBiPoint p[kAlong];
    for (int j = 0; j < kAlong; ++j) p[j] = IsoPoint(f, alongU, fixed, a0 + (a1 - a0) * j / (kAlong - 1));
    CBiPoint c;
    double r;
    // The circle is fixed by the first, middle and last of the nine points; the check below then
    // holds all nine against it.
    if (!CircleThrough(p[0], p[kAlong / 2], p[kAlong - 1], c, r)) return {};
    // A tenth of a percent of the radius plus a fixed 1e-7, which keeps very small arcs from being
    // judged by rounding.
    const double tol = 1e-7 + 1e-3 * r;
    const CBiVector n = CBiUnitVector((p[kAlong / 2] - p[0]) * (p[kAlong - 1] - p[0]));
    for (const CBiPoint& q : p)
      if (std::fabs((q - c).length() - r) > tol || std::fabs((q - c) % n) > tol) return {};
    // Each radius is compared with that of the first section, so slow changes cannot add up
    // unnoticed from one section to the next.
    if (r0 >= 0 && std::fabs(r - r0) > 1e-7 + 1e-3 * r0) return {};
    if (r0 < 0) r0 = r;
    // The middle section supplies the point at which IsBlend decides between round and fillet. 0.5
    // is held exactly, so the comparison is reliable.
    if (s == 0.5) {
      out.centre = c;
      out.u = alongU ? 0.5 * (a0 + a1) : fixed;
      out.v = alongU ? fixed : 0.5 * (a0 + a1);
    }
  }
  out.arcs = true;
  out.radius = r0;
  return out;
}

}  // namespace

int CBiFace::eval_with_norm(int32_t trimId, uint8_t flag, double u, double v, CBiPoint* p,
                            CBiUnitVector* n) const {
  if (!eval(u, v, p)) return 0;
  return normal(trimId, flag, u, v, n);
}

int CBiFace::normal(int32_t, uint8_t flag, double u, double v, CBiUnitVector* n) const {
  CBiUnitVector q;
  if (!normal(u, v, &q)) return 0;
  // The surface's own normal is opposite to the face's where orientation answers 0; with any other
  // flag the face normal goes out unchanged.
  if (flag == kBiEvalSurfaceNormal && orientation() == 0) q = CBiUnitVector(q * -1.0);
  Succeed();
  if (n) *n = q;
  return 1;
}

int CBiFace::orientation() const {
  const FaceAt f = FaceOf(tag_);
  double b[4];
  if (!f.ok()) return Fail(kBiErrNoSuchEntity);
  if (!f.shape->faceBounds(f.index, b)) return FailKernel(kBiErrNotDone);
  // The surface's own normal by central differences at the middle of the box.
  const double u = 0.5 * (b[0] + b[1]), v = 0.5 * (b[2] + b[3]);
  // Steps of a millionth of each range; the lower limit keeps them above 0 on a range that has
  // shrunk to nothing.
  const double hu = 1e-6 * std::max(b[1] - b[0], 1e-9), hv = 1e-6 * std::max(b[3] - b[2], 1e-9);
  CBiPoint u0, u1, v0, v1;
  f.shape->faceEval(f.index, u - hu, v, u0);
  f.shape->faceEval(f.index, u + hu, v, u1);
  f.shape->faceEval(f.index, u, v - hv, v0);
  f.shape->faceEval(f.index, u, v + hv, v1);
  CBiUnitVector n;
  if (!f.shape->faceNormal(f.index, u, v, n)) return FailKernel(kBiErrNotDone);
  Succeed();
  // The cross product of the two differences points along the surface's own normal. 1 means that
  // the face looks the same way, 0 the opposite way.
  return ((u1 - u0) * (v1 - v0)) % n >= 0 ? 1 : 0;
}

int CBiFace::is_uv_box(double* umin, double* vmin, double* umax, double* vmax) const {
  const FaceAt f = FaceOf(tag_);
  double b[4];
  if (!f.ok()) return Fail(kBiErrNoSuchEntity);
  if (!f.shape->faceBounds(f.index, b)) return FailKernel(kBiErrNotDone);
  if (umin) *umin = b[0];
  if (vmin) *vmin = b[2];
  if (umax) *umax = b[1];
  if (vmax) *vmax = b[3];
  std::vector<std::vector<double>> sides;
  if (!f.shape->faceTrimCurves(f.index, 1e-6, sides) || sides.empty()) return FailKernel(kBiErrNotDone);
  Succeed();
  // The tolerance grows with the range but does not fall below 1e-9.
  const double eu = 1e-9 * std::max(1.0, b[1] - b[0]), ev = 1e-9 * std::max(1.0, b[3] - b[2]);
  auto at = [](double x, double to, double e) { return std::fabs(x - to) <= e; };
  // Every side keeps to one side of the box: all its points at one of the box's u or v values.
  for (const std::vector<double>& s : sides) {
    // One flag for each side of the box: u low, u high, v low, v high. A flag survives while all
    // points seen so far lie on that side; a slanted boundary loses all four, and the face is no
    // box.
    bool on[4] = {true, true, true, true};
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      on[0] = on[0] && at(s[i], b[0], eu), on[1] = on[1] && at(s[i], b[1], eu);
      on[2] = on[2] && at(s[i + 1], b[2], ev), on[3] = on[3] && at(s[i + 1], b[3], ev);
    }
    if (!(on[0] || on[1] || on[2] || on[3])) return 0;
  }
  return 1;
}

int CBiFace::OutputParamTrimLoops(double tol, int, int, int32_t* trimId, uint8_t* flag,
                                  int32_t* count, stSpCurvePoints** loops) const {
  if (count) *count = 0;
  if (loops) *loops = nullptr;
  const FaceAt f = FaceOf(tag_);
  if (!f.ok()) return Fail(kBiErrNoSuchEntity);
  if (!(tol > 0)) return Fail(kBiErrBadArgument);
  std::vector<std::vector<double>> sides;
  if (!f.shape->faceTrimCurves(f.index, tol, sides)) return FailKernel(kBiErrNotDone);
  // The id is taken only after the sides are there, so a failed call uses up none.
  const int32_t id = Trims().next++;
  Trims().faces[id] = tag_;
  if (trimId) *trimId = id;
  if (flag) *flag = kBiEvalFaceNormal;
  if (count) *count = int32_t(sides.size());
  // One entry for each boundary side. The arrays come from new[] and pass to the caller;
  // DeleteTrimData drops the record of the id and not these points.
  if (loops) {
    *loops = new stSpCurvePoints[sides.size()];
    for (size_t i = 0; i < sides.size(); ++i) {
      const size_t n = sides[i].size() / 2;
      (*loops)[i].count = int32_t(n);
      (*loops)[i].points = new SBiUVW[n];
      for (size_t k = 0; k < n; ++k) (*loops)[i].points[k] = {sides[i][2 * k], sides[i][2 * k + 1], 0.0};
    }
  }
  Succeed();
  return 1;
}

int CBiFace::DeleteTrimData(int32_t trimId) const {
  return Trims().faces.erase(trimId) ? (Succeed(), 1) : Fail(kBiErrBadArgument);
}

int CBiFace::OutputUIsoparamCurveVectors(int32_t, double u, double v0, double v1, double tol,
                                         int32_t* count, CBiPoint** points, double** params) const {
  // A U curve keeps u fixed, so v is what runs: hence false for alongU. The V curve below is the
  // other way round.
  return IsoVectors(tag_, false, u, v0, v1, tol, count, points, params);
}
int CBiFace::OutputVIsoparamCurveVectors(int32_t, double v, double u0, double u1, double tol,
                                         int32_t* count, CBiPoint** points, double** params) const {
  return IsoVectors(tag_, true, v, u0, u1, tol, count, points, params);
}

// Measures along u, at v values spread over the face; the V form measures along v.
double CBiFace::SurfUMaxLength(int samples) const { return MaxIsoLength(tag_, true, samples); }
double CBiFace::SurfVMaxLength(int samples) const { return MaxIsoLength(tag_, false, samples); }
double CBiFace::SurfUMaxLength(double v, double u0, double u1) const { return OneIsoLength(tag_, true, v, u0, u1); }
double CBiFace::SurfVMaxLength(double u, double v0, double v1) const { return OneIsoLength(tag_, false, u, v0, v1); }

int CBiFace::IsBlend(double* radius, int32_t* type) const {
  if (radius) *radius = 0;
  if (type) *type = kBiNotBlend;
  const FaceAt f = FaceOf(tag_);
  double b[4];
  if (!f.ok()) return Fail(kBiErrNoSuchEntity);
  const int kind = f.shape->surfaceClass(f.index);
  // Only the surface classes 2 to 5 are examined further; a face of any other class is answered at
  // once as no blend.
  if (kind != 2 && kind != 3 && kind != 4 && kind != 5) return Succeed(), kBiNotBlend;
  if (!f.shape->faceBounds(f.index, b)) return FailKernel(kBiErrNotDone);
  // Sections are tried in both directions. Where both are arcs, as on a torus, the smaller radius
  // counts: a tube of radius 2 bent round at 10 is taken as a blend of 2.
  ArcSections s = SectionsAreArcs(f, b, true), t = SectionsAreArcs(f, b, false);
  if (t.arcs && (!s.arcs || t.radius < s.radius)) s = t;
  if (!s.arcs) return Succeed(), kBiNotBlend;
  // Tangent to two neighbours: edges between this face and another one, smooth within 2.5
  // degrees.
  int tangent = 0;
  for (int i = 0; i < n_edges(); ++i) {
    const CBiEdge e = edge_n(i);
    if (e.n_faces() != 2) continue;
    // The edge lists two faces, and the neighbour is whichever is not this one.
    const CBiFace other = e.face_n(0).entity() == tag_ ? e.face_n(1) : e.face_n(0);
    if (other.entity() == tag_) continue;  // a seam
    if (e.is_smooth(kBlendSmoothAngle)) ++tangent;
  }
  Succeed();
  // A blend has to run smoothly into its surroundings along at least two edges; a round hole with
  // sharp rims fails here.
  if (tangent < 2) return kBiNotBlend;
  CBiPoint p;
  CBiUnitVector n;
  f.shape->faceEval(f.index, s.u, s.v, p);
  if (!f.shape->faceNormal(f.index, s.u, s.v, n)) return FailKernel(kBiErrNotDone);
  // A normal that points away from the arc's centre belongs to a convex face, a round; one that
  // points toward it belongs to a fillet.
  const int32_t kindOf = (p - s.centre) % n > 0 ? kBiBlendRound : kBiBlendFillet;
  if (radius) *radius = s.radius;
  if (type) *type = kindOf;
  return kindOf;
}

std::unique_ptr<SBiSplineFace> CBiFace::spline_face() const {
  const FaceAt f = FaceOf(tag_);
  if (!f.ok()) return Fail(kBiErrNoSuchEntity), nullptr;
  std::vector<std::vector<double>> sides;
  f.shape->faceTrimCurves(f.index, 1e-6, sides);
  std::vector<double> uv;
  // The sides are passed on end to end in one list and cut apart again further down by their old
  // lengths, so their order and sizes must still be the same after faceSpline.
  for (const auto& c : sides) uv.insert(uv.end(), c.begin(), c.end());
  bi::NeutralSurface s;
  if (f.shape->surfaceClass(f.index) == 1 || !f.shape->faceSpline(f.index, s, uv)) {
    Succeed();
    return nullptr;  // a plane has no spline description
  }
  auto out = std::make_unique<SBiSplineFace>();
  // The reverse of SplitKnots: the values 0, 1, 2 with multiplicities 3, 1, 3 become 0, 0, 0, 1,
  // 2, 2, 2. A value without a multiplicity counts once.
  auto expand = [](const std::vector<double>& k, const std::vector<int>& m, std::vector<double>& to) {
    for (size_t i = 0; i < k.size(); ++i)
      for (int j = 0; j < (i < m.size() ? m[i] : 1); ++j) to.push_back(k[i]);
  };
  expand(s.knotsU, s.multsU, out->uKnots);
  expand(s.knotsV, s.multsV, out->vKnots);
  out->controls = s.poles;
  out->header[0] = 1;
  out->header[1] = s.degU;
  out->header[2] = s.degV;
  out->header[3] = int32_t(out->uKnots.size());
  out->header[4] = int32_t(out->vKnots.size());
  out->header[5] = s.nU;
  out->header[6] = s.nV;
  // Sums of 1 for rational, 2 for closed in u and 4 for closed in v, so 5 means rational and
  // closed in v.
  out->header[7] = (s.rational ? 1 : 0) | (s.closedU ? 2 : 0) | (s.closedV ? 4 : 0);
  // The boundary sides, in the spline's plane, as one loop (a wire's sides follow each other).
  size_t at = 0;
  std::vector<std::vector<double>> loop;
  for (const auto& c : sides) {
    loop.emplace_back(uv.begin() + long(at), uv.begin() + long(at + c.size()));
    at += c.size();
  }
  if (!loop.empty()) out->loops.push_back(std::move(loop));
  Succeed();
  return out;
}

int CBiEdge::is_smooth(double angle) const {
  Resolved r = Res(tag_);
  if (!r.body || r.kind != kEdge) return Fail(kBiErrNoSuchEntity);
  const bi::Shape& shape = *r.body->shape;
  const auto& faces = shape.topology().edgeFaces[size_t(r.index)];
  Succeed();
  // Only an edge between two faces can be smooth; a boundary edge, or one with more faces, gives 0
  // without an error.
  if (faces.size() != 2) return 0;
  double t[2];
  if (!shape.edgeBounds(r.index, t)) return FailKernel(kBiErrNotDone);
  const double cosMax = std::cos(angle);
  constexpr int kProbes = 5;
  // Five probes at 1/6 to 5/6 of the range, so the end vertices are left out.
  for (int i = 1; i <= kProbes; ++i) {
    CBiPoint p;
    if (!shape.edgeEval(r.index, t[0] + (t[1] - t[0]) * i / (kProbes + 1), p)) return FailKernel(kBiErrNotDone);
    CBiUnitVector n[2];
    for (int k = 0; k < 2; ++k) {
      double u, v;
      if (!shape.faceParam(faces[size_t(k)], p, u, v) || !shape.faceNormal(faces[size_t(k)], u, v, n[k]))
        return FailKernel(kBiErrNotDone);
    }
    // The product of two unit normals is the cosine of the angle between them, so a smaller value
    // means a sharper bend. One sharp probe settles the matter; the 1e-12 leaves room for
    // rounding.
    if (n[0] % n[1] < cosMax - 1e-12) return 0;
  }
  return 1;
}

// The outline is worked from the body's facets at a quarter of its facet tolerance, whatever
// kernel gives them. Algorithms 0 to 5 are one and the same here: facet images united, holes
// filled, each outer loop given as line edges.
int BiMakeSpunOutline(CBiId body, const CBiPoint& origin, const CBiUnitVector& spin,
                      const CBiUnitVector& view, std::unique_ptr<CUiEdge>* edges, int algorithm) {
  if (!edges) return Fail(kBiErrBadArgument), kBiErrBadArgument;
  edges->reset();
  if (algorithm < 0 || algorithm > 5) return Fail(kBiErrBadArgument), kBiErrBadArgument;
  Body* b = BodyOrFail(body);
  if (!b) return BiError();  // no such body
  const double sl = std::sqrt(spin.x * spin.x + spin.y * spin.y + spin.z * spin.z);
  if (!(sl > 0.5)) return Fail(kBiErrBadArgument), kBiErrBadArgument;
  // The half-plane lies on the side of view x spin.
  CBiVector w(view.y * spin.z - view.z * spin.y, view.z * spin.x - view.x * spin.z,
              view.x * spin.y - view.y * spin.x);
  // A view along the axis gives no side for the half-plane, so it is refused before the division.
  const double wl = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
  if (!(wl > 1e-9)) return Fail(kBiErrBadArgument), kBiErrBadArgument;
  w = CBiVector(w.x / wl, w.y / wl, w.z / wl);
  // A body without a positive tolerance of its own is worked as if it had 1e-4.
  const double tol = 0.25 * (b->facetTol > 0 ? b->facetTol : 1e-4);
  std::vector<std::array<CBiPoint, 3>> facets;
  const int nf = b->shape->topology().count(kFace);
  for (int f = 0; f < nf; ++f) {
    std::vector<Strip> strips;
    if (!b->shape->faceStrips(f, tol, strips)) return FailKernel(kBiErrNotDone), BiError();
    for (const Strip& s : strips)
      for (size_t k = 0; k + 2 < s.points.size(); ++k) {
        std::array<CBiPoint, 3> t;
        for (size_t j = 0; j < 3; ++j) {
          const SBiFacetPoint& q = s.points[k + j];
          t[j] = CBiPoint(q.x, q.y, q.z);
        }
        if (k % 2) std::swap(t[1], t[2]);  // every triangle turned by its outward normal
        facets.push_back(t);
      }
  }
  std::vector<std::vector<bi::SpinPoint>> loops;
  if (!bi::SpinImageLoops(facets, origin, spin, tol, loops)) return Fail(kBiErrNotDone), kBiErrNotDone;
  // a runs along the axis and r away from it toward w. With spin (0, 0, 1) and view (0, 1, 0), w
  // is (1, 0, 0), and the point a 3, r 2 lands at origin + (2, 0, 3).
  auto at = [&](const bi::SpinPoint& p) {
    return CBiPoint(origin.x + p.a * spin.x + p.r * w.x, origin.y + p.a * spin.y + p.r * w.y,
                    origin.z + p.a * spin.z + p.r * w.z);
  };
  // Points at the link to fill next: first the caller's, then the next link of the edge just
  // added. The edges are chained in order with no search for the end.
  std::unique_ptr<CUiEdge>* tail = edges;
  int32_t key = 0;
  for (size_t c = 0; c < loops.size(); ++c)
    for (size_t i = 0; i < loops[c].size(); ++i) {
      // The remainder joins the last point to the first, which closes the loop. Keys run on
      // through all loops, while chain numbers the loops from 1.
      const CBiPoint p = at(loops[c][i]), q = at(loops[c][(i + 1) % loops[c].size()]);
      auto e = std::make_unique<CUiEdge>(++key);
      e->chain = int32_t(c + 1);
      e->set_curve(std::make_unique<CUiLine>(p, CBiVector(q.x - p.x, q.y - p.y, q.z - p.z)));
      *tail = std::move(e);
      tail = &(*tail)->next;
    }
  Succeed();
  return 0;
}

// Newton on S(u, v) - t d = p from the face point nearest p: the unknowns u, v and t, the
// Jacobian (Su, Sv, -d). The line meets the face where the walk settles inside its boundary.
int BiFaceProjVec(const CBiFace& face, const CBiPoint& p, const CBiVector& d, CBiPoint* out) {
  // The error number is the answer as well as the error state: Fail alone answers 0.
  const auto Missed = [](int number) {
    Fail(number);
    return number;
  };
  const Resolved r = Res(face.entity());
  if (!r.body || r.kind != kFace) return Missed(kBiErrNoSuchEntity);
  if (!out || !(d.length() > 0) || !std::isfinite(d.length())) return Missed(kBiErrBadArgument);
  if (!Need()) return BiError();
  const Shape& shape = *r.body->shape;
  double u = 0, v = 0;
  if (!shape.faceParam(r.index, p, u, v)) return Missed(kBiErrProjectionMissed);
  double t = 0;
  std::vector<CBiVector> dv;
  const double scale = std::max(1.0, CBiVector(p.x, p.y, p.z).length());
  bool settled = false;
  for (int it = 0; it < 60 && !settled; ++it) {
    if (!shape.faceDerivs(r.index, u, v, 1, dv) || dv.size() != 4) return Missed(kBiErrProjectionMissed);
    const CBiVector su = dv[2], sv = dv[1];  // vector i (order + 1) + j is d/du^i dv^j
    // What still separates the surface point from the line. On a flat face the first step already
    // lands on the solution, and the next pass only confirms it.
    const CBiVector f = CBiVector(dv[0].x, dv[0].y, dv[0].z) - CBiVector(p.x, p.y, p.z) - d * t;
    if (f.length() < 1e-12 * scale) {
      settled = true;
      break;
    }
    // Solve [su sv -d] x = -f by Cramer's rule.
    const CBiVector c3 = d * -1.0;
    // With su (1, 0, 0), sv (0, 1, 0) and d (0, 0, 1) det is -1. For a face 5 above p, g is (0, 0,
    // -5) and su % (sv * g) is -5, so dt comes out as 5.
    const double det = su % (sv * c3);
    // The determinant vanishes when d lies in the tangent plane; there is no step to take then.
    if (!(std::fabs(det) > 1e-300)) return Missed(kBiErrProjectionMissed);
    const CBiVector g = f * -1.0;
    const double du = g % (sv * c3) / det, dvv = su % (g * c3) / det, dt = su % (sv * g) / det;
    u += du, v += dvv, t += dt;
    if (!std::isfinite(u) || !std::isfinite(v) || !std::isfinite(t)) return Missed(kBiErrProjectionMissed);
  }
  if (!settled) return Missed(kBiErrProjectionMissed);
  CBiPoint q;
  if (!shape.faceEval(r.index, u, v, q)) return Missed(kBiErrProjectionMissed);
  int inside = shape.faceContains(r.index, q);
  // A kernel that cannot tell inside from outside: the parameter box of the face decides, with
  // 1e-9 of room at its sides.
  if (inside < 0) {
    double b[4];
    inside = shape.faceBounds(r.index, b) && u >= b[0] - 1e-9 && u <= b[1] + 1e-9 && v >= b[2] - 1e-9 &&
                     v <= b[3] + 1e-9
                 ? 1
                 : 0;
  }
  if (!inside) return Missed(kBiErrProjectionMissed);
  *out = q;
  Succeed();
  return 0;
}

// The strips' triangles (strip triangle order) as a new body of the modeller; this entity only
// names the database. None (with BiError) for strips that make no body.
CBiId CBiEntity::facetImport(const std::vector<SBiFacetStrip>& strips) {
  Kernel* k = Need();
  if (!k) return CBiId{};
  std::vector<std::array<CBiPoint, 3>> tris;
  for (const SBiFacetStrip& s : strips) {
    // A strip too short for one triangle is skipped and not treated as an error; only when no
    // triangle is left does the call fail.
    if (s.n < 3 || !s.points) continue;
    for (int32_t t = 0; t + 2 < s.n; ++t) {
      // Odd triangles are read from their far end: triangle 1 takes the points 3, 2, 1, which
      // turns the same way as triangle 0 with 0, 1, 2.
      const int32_t a = t % 2 == 0 ? t : t + 2, c = t % 2 == 0 ? t + 2 : t;
      const SBiFacetPoint* p = s.points;
      tris.push_back({CBiPoint(p[a].x, p[a].y, p[a].z), CBiPoint(p[t + 1].x, p[t + 1].y, p[t + 1].z),
                      CBiPoint(p[c].x, p[c].y, p[c].z)});
    }
  }
  if (tris.empty()) return Fail(kBiErrBadArgument), CBiId{};
  auto shape = Guard([&] { return k->triangles(tris); });
  if (!shape) return FailKernel(kBiErrNotAvailable), CBiId{};
  return Result(AddFreshBody(std::move(shape)));
}

CBiBBox CBiEntity::facetImport(int32_t pointCount, const float* points, int32_t facetCount,
                               const int32_t* facetIndices, const float* facetData) {
  Kernel* k = Need();
  if (!k) return CBiBBox{};
  const Resolved r = Res(tag_);
  // The view must name a body that is already stored; the mesh replaces that body's shape, and no
  // new body is made.
  if (!r.body || r.kind != kBodyKind) return Fail(kBiErrNoSuchEntity), CBiBBox{};
  if (pointCount < 1 || facetCount < 1 || !points || !facetIndices) return Fail(kBiErrBadArgument), CBiBBox{};
  for (int32_t i = 0; i < 3 * pointCount; ++i)
    if (!std::isfinite(points[i])) return Fail(kBiErrBadArgument), CBiBBox{};
  std::vector<CBiPoint> nodes;
  nodes.reserve(size_t(pointCount));
  for (int32_t i = 0; i < pointCount; ++i) nodes.emplace_back(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
  std::vector<std::array<int32_t, 3>> tris;
  tris.reserve(size_t(facetCount));
  for (int32_t t = 0; t < facetCount; ++t) {
    std::array<int32_t, 3> n;
    for (int i = 0; i < 3; ++i) {
      n[size_t(i)] = facetIndices[3 * t + i];
      // Indices count the points from 0; one that points outside refuses the whole mesh.
      if (n[size_t(i)] < 0 || n[size_t(i)] >= pointCount) return Fail(kBiErrBadArgument), CBiBBox{};
    }
    if (facetData) {
      // facetData, when given, holds one normal for each facet. Corners that turn against it are
      // swapped, so the normals decide and not the order of the indices.
      const CBiVector a = nodes[size_t(n[1])] - nodes[size_t(n[0])], b = nodes[size_t(n[2])] - nodes[size_t(n[0])];
      const CBiVector turn(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
      const float* nd = facetData + 3 * t;
      if (turn.x * nd[0] + turn.y * nd[1] + turn.z * nd[2] < 0) std::swap(n[1], n[2]);
    }
    tris.push_back(n);
  }
  auto shape = Guard([&] { return k->facetMesh(nodes, tris); });
  if (!shape) return FailKernel(kBiErrNotDone), CBiBBox{};
  Body& b = *r.body;
  // The body is touched only now that the mesh stands, so a refused one leaves it as it was.
  ClearFacets(b);
  b.shape = std::move(shape);
  // From here on the calls that need exact geometry, such as booleans, offsets and cuts, refuse
  // this body.
  b.flags |= kBodyFacet;
  const Topology& t = b.shape->topology();
  // The old records described entities that are no longer there. Each kind gets empty ones with
  // fresh ids, so names, colours and attributes of the old faces are lost, while the body's own
  // record stays.
  for (int kind : {kEdge, kFace, kVertex}) b.attrs[kind].assign(t.count(kind), Attr{});
  b.attrs[kRegion].assign(t.regionType.size(), Attr{});
  for (int kind = 1; kind <= 4; ++kind)
    for (Attr& a : b.attrs[kind]) a.id = TheStore().newId();
  b.reindex();
  Succeed();
  return b.shape->bodyBox(true, nullptr);
}
