/*
 * Holds the managers of a batch in one locked registry, writes the engine's records to stream
 * files and collects earlier toolpaths for the engine. A setter registers a manager under a key,
 * and a Take call removes it and hands over the registry's reference; input geometry is looked up
 * and stays registered. Two numbering maps let a manager keep its key while the document renumbers
 * its operation. InitOpNumberMaps has to run before the output and toolpath setters, which read
 * the operation number from those maps. Stream files are deleted with their manager, so they must
 * be read back while it is alive.
 */
#include "toolpaths/adv3d/adv3d_managers.h"

#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/cs_find.h"
#include "machine/interop/op_instance_queries.h"
#include "machine/progitr/flow_itr.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/adv3d/adv3d_op_files.h"

#include <cstdlib>
#include <filesystem>
#include <ios>
#include <mutex>
#include <system_error>

namespace {

// One object for the whole program, made before main and destroyed at exit.
struct Adv3DRegistry {
  // Recursive because EmptyAdv3DRegistry destroys managers while holding it, and a destructor that
  // calls back into the registry would otherwise deadlock on its own thread.
  std::recursive_mutex lock;
  std::map<int16_t, std::shared_ptr<CAdv3DInputGeomMgr>> geom;
  std::map<int16_t, std::shared_ptr<CAdv3DInputBoundaryMgr>> boundaries;
  std::map<int16_t, std::shared_ptr<CAdv3DInputCompatibleOpsMgr>> compatible;
  std::map<int16_t, std::shared_ptr<CAdv3DOutputBoundaryMgr>> output;
  std::map<int16_t, std::shared_ptr<CAdv3DToolpathMgr>> toolpaths;
  // The first map leads from the number an operation has now to the key of its managers, the
  // second leads back. They are changed together on a renumbering: after operation 5 becomes 7
  // they hold 7 to 5 and 5 to 7, and the managers still sit under key 5.
  std::map<int16_t, int16_t> currentToRegistered;
  std::map<int16_t, int16_t> registeredToCurrent;

  // At exit: a manager's destructor may delete its cache files, so the maps go in a fixed order.
  ~Adv3DRegistry() { EmptyAdv3DRegistry(); }
};
Adv3DRegistry gRegistry;

// Releases each manager outside the map's erase, so a destructor that looks the registry up
// again finds a consistent map.
template <typename Map>
void Release(Map& map) {
  // The first element is fetched anew in each round, so no iterator has to survive a destructor
  // that changes the map.
  while (!map.empty()) {
    auto mgr = std::move(map.begin()->second);
    map.erase(map.begin());
    mgr.reset();
  }
}

// Moves the manager out before erasing its entry, so the caller gets the registry's reference and
// decides when it ends. An unknown key gives a null pointer.
template <typename Map>
typename Map::mapped_type Take(Map& map, int16_t key) {
  std::lock_guard guard(gRegistry.lock);
  const auto it = map.find(key);
  if (it == map.end()) return {};
  auto mgr = std::move(it->second);
  map.erase(it);
  return mgr;
}

// A manager already under the key is replaced. If the registry held its last reference, its
// destructor runs here with the lock held, deleting its files where it has any.
template <typename Map>
void Store(Map& map, int16_t key, typename Map::mapped_type mgr) {
  std::lock_guard guard(gRegistry.lock);
  map[key] = std::move(mgr);
}

// The compatible-operations and output boundary managers can stay registered until the program
// ends, holding temporary paths whose memory lives in the handle zone and the path layer's
// spare-page pool. Those are function statics, made after the registry, so at exit they would
// go first and the registry's own destructor would free paths into freed memory. Emptied by a
// handler instead, registered once after a scratch path has been made and dropped: that makes
// every static a path's memory passes through, and a handler runs before the statics made
// before it go.
void EmptyAtExitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    {
      CPath scratch;
      if (scratch.open(2, -1)) {
        CFeature f;
        f.set_type(kFeatLine);
        f.set_end({1, 0, 0});
        scratch.append(f);
      }
    }
    std::atexit(EmptyAdv3DRegistry);
  });
}

// Binary mode keeps a byte of value 10 inside a record from being expanded to a line ending on
// Windows, and truncation drops what an earlier run left under the same name.
constexpr auto kBinaryOut = std::ios::binary | std::ios::out | std::ios::trunc;

// Puts the record code in front of its data as four bytes in the machine's byte order, so code 3
// is written as 03 00 00 00 on a little-endian machine.
template <typename Stream>
void WriteCode(Stream& out, uint32_t code) {
  const int32_t value = static_cast<int32_t>(code);
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

// ---- Teardown ---------------------------------------------------------------------------------
namespace {
// Called from destructors, where an exception would end the program, hence the form of remove that
// reports through an error code.
void RemoveCacheFile(const std::string& name) {
  if (name.empty()) return;
  std::error_code ignored;  // a file already gone, or one that cannot go, is passed over
  std::filesystem::remove(Adv3DOpenName(name), ignored);
}
}  // namespace

CAdv3DToolpathMgr::~CAdv3DToolpathMgr() {
  // Closed before the removal, because Windows can refuse to delete a file that is still open.
  if (out_.is_open()) out_.close();
  RemoveCacheFile(file_name_);
  // The buffer must not flush into a path this manager no longer holds.
  if (buffer_.path()) buffer_.attach(nullptr, buffer_.params());
}

CAdv3DOutputBoundaryMgr::~CAdv3DOutputBoundaryMgr() {
  if (out_.is_open()) out_.close();
  RemoveCacheFile(file_name_);
  // A name made by code 9 is both the current name and in the list, so the current one is passed
  // over here to avoid a second removal.
  for (const std::string& name : file_names_)
    if (name != file_name_) RemoveCacheFile(name);
  if (path_.is_open()) path_.close();
}

CAdv3DInputBoundaryMgr::~CAdv3DInputBoundaryMgr() {
  // The files last only as long as this object, so it has to be kept until the engine has finished
  // reading them.
  for (const std::string* name : {&cnt_, &prj_, &drv1_, &drv2_, &trm1_, &trm2_})
    RemoveCacheFile(*name);
  for (const std::string& name : rcnt_) RemoveCacheFile(name);
}

CAdv3DInputCompatibleOpsMgr::~CAdv3DInputCompatibleOpsMgr() {
  std::lock_guard guard(lock_);
  ops_.clear();
}

// Can run twice at exit, from the handler and from the registry's destructor; the second pass
// finds empty maps and does nothing.
void EmptyAdv3DRegistry() {
  std::lock_guard guard(gRegistry.lock);
  gRegistry.currentToRegistered.clear();
  gRegistry.registeredToCurrent.clear();
  Release(gRegistry.toolpaths);
  Release(gRegistry.output);
  Release(gRegistry.compatible);
  Release(gRegistry.boundaries);
  Release(gRegistry.geom);
}

// ---- Stream writers ---------------------------------------------------------------------------
const std::string& CAdv3DToolpathMgr::FileName() {
  // The name is fixed by the operation number at the first call. If operation 5 has its name and
  // then becomes 7, the name made for 5 is still returned, so the file already written is found
  // again.
  if (file_name_.empty()) file_name_ = Adv3DToolpathStreamName(op_);
  return file_name_;
}

// A complete stream is code 2, any mix of 3, 4 and 5, then 6 and 7. Code 1 closes the file without
// writing anything, so a stream cut off that way has no end record.
void CAdv3DToolpathMgr::Handle(uint32_t code, const void* record) {
  const char* bytes = static_cast<const char*>(record);
  switch (code) {
    case 1:
      if (out_.is_open()) out_.close();
      return;
    case 2:
      if (!record) return;
      if (out_.is_open()) out_.close();
      // The stream object is reused between runs, so error flags left by the previous one are
      // dropped before it opens again.
      out_.clear();
      out_.open_ansi(FileName(), kBinaryOut);
      WriteCode(out_, code);
      out_.write(bytes, sizeof(Adv3DToolpathHeader));
      return;
    case 3:
      if (!record) return;
      WriteCode(out_, code);
      out_.write(bytes, sizeof(Adv3DMove));
      return;
    // Both arc codes carry the same record layout; only the code written in front tells them apart
    // in the file.
    case 4:
    case 5:
      if (!record) return;
      WriteCode(out_, code);
      out_.write(bytes, sizeof(Adv3DArc));
      return;
    case 6:
      WriteCode(out_, code);
      return;
    case 7:
      WriteCode(out_, code);
      if (out_.is_open()) out_.close();
      return;
    default:
      return;
  }
}

// The counter moves on with each call, so an operation with three boundaries gets names for 0, 1
// and 2. The list is needed because file_name_ remembers just the latest one, while the destructor
// has to delete them all.
std::string CAdv3DOutputBoundaryMgr::NewFileName() {
  std::string name = Adv3DBoundaryStreamName(op_, counter_);
  ++counter_;
  file_names_.push_back(name);
  return name;
}

void CAdv3DOutputBoundaryMgr::Handle(uint32_t code, const void* record) {
  const char* bytes = static_cast<const char*>(record);
  switch (code) {
    case 9:
      // A new boundary may begin before code 12 has ended the last one, so the file still open is
      // closed first.
      if (out_.is_open()) out_.close();
      out_.clear();
      file_name_ = NewFileName();
      out_.open_ansi(file_name_, kBinaryOut);
      WriteCode(out_, code);
      return;
    case 10:
      if (!record) return;
      WriteCode(out_, code);
      out_.write(bytes, sizeof(Adv3DBoundaryPoint));
      return;
    case 11:
      if (!record) return;
      WriteCode(out_, code);
      out_.write(bytes, sizeof(Adv3DBoundaryArc));
      return;
    case 12:
      WriteCode(out_, code);
      if (out_.is_open()) out_.close();
      return;
    default:
      return;
  }
}

// ---- Compatible operations ----------------------------------------------------------------------
void CAdv3DInputCompatibleOpsMgr::WriteOpFile(const std::string& name, int16_t op) {
  // WriteCompatibleOpFiles already holds this lock when it calls here, which works only because
  // the mutex is recursive.
  std::lock_guard guard(lock_);
  qvofstream out(name, kBinaryOut);
  if (!out.is_open()) return;
  const auto it = ops_.find(op);
  if (it != ops_.end() && it->second.path) {
    std::vector<CFeature> features;
    CPath& path = *it->second.path;
    const int32_t n = path.count();
    // A negative count must not reach the cast, where it would turn into an enormous size to
    // reserve.
    features.reserve(static_cast<size_t>(n > 0 ? n : 0));
    CFeature f;
    for (int32_t i = 0; i < n; ++i)
      if (path.get(i, f)) features.push_back(f);
    WriteOpPathForEngine(out, features);
  }
  out.close();
}

void WriteCompatibleOpFiles(CAdv3DInputCompatibleOpsMgr& mgr, int32_t count, const int16_t* ops,
                            const char* const* names) {
  // Held over the whole list, so all files of one request come from the same state of the map.
  std::lock_guard guard(mgr.lock_);
  if (count <= 0 || !ops || !names) return;
  for (int32_t i = 0; i < count; ++i) {
    // A null name skips just that operation; names and numbers stay paired by index for the rest.
    if (!names[i]) continue;
    mgr.WriteOpFile(names[i], ops[i]);
  }
}

// ---- Registry ---------------------------------------------------------------------------------
std::shared_ptr<CAdv3DInputGeomMgr> GetInputGeomMgr(int16_t key) {
  // The returned copy shares ownership, so the geometry stays valid for the caller even if
  // ClearAdv3DRegistry empties the map meanwhile.
  std::lock_guard guard(gRegistry.lock);
  const auto it = gRegistry.geom.find(key);
  return it == gRegistry.geom.end() ? nullptr : it->second;
}
std::shared_ptr<CAdv3DInputBoundaryMgr> TakeInputBoundaryMgr(int16_t key) {
  return Take(gRegistry.boundaries, key);
}
std::shared_ptr<CAdv3DInputCompatibleOpsMgr> TakeCompatibleOpsMgr(int16_t key) {
  return Take(gRegistry.compatible, key);
}
std::shared_ptr<CAdv3DOutputBoundaryMgr> TakeOutputBoundaryMgr(int16_t key) {
  return Take(gRegistry.output, key);
}

// Unlike the other Take calls, this one also ends the operation's numbering, after which
// RenumberOp passes it over. An output boundary manager still registered then stops following the
// document, so it should be taken first.
std::shared_ptr<CAdv3DToolpathMgr> TakeToolpathMgr(int16_t key) {
  std::lock_guard guard(gRegistry.lock);
  const auto it = gRegistry.toolpaths.find(key);
  if (it == gRegistry.toolpaths.end()) return nullptr;
  auto mgr = std::move(it->second);
  gRegistry.toolpaths.erase(it);
  const auto num = gRegistry.registeredToCurrent.find(key);
  if (num != gRegistry.registeredToCurrent.end()) {
    // The current number is read through the iterator, so this erase has to come before the one
    // that invalidates it.
    gRegistry.currentToRegistered.erase(num->second);
    gRegistry.registeredToCurrent.erase(num);
  }
  return mgr;
}

void SetGeomMgr(int16_t key, std::shared_ptr<CAdv3DInputGeomMgr> mgr) {
  Store(gRegistry.geom, key, std::move(mgr));
}
void SetInputBoundaryMgr(int16_t key, std::shared_ptr<CAdv3DInputBoundaryMgr> mgr) {
  Store(gRegistry.boundaries, key, std::move(mgr));
}
void SetCompatibleOpsMgr(int16_t key, std::shared_ptr<CAdv3DInputCompatibleOpsMgr> mgr) {
  if (mgr) EmptyAtExitOnce();
  Store(gRegistry.compatible, key, std::move(mgr));
}
void SetOutputBoundaryMgr(int16_t key, std::shared_ptr<CAdv3DOutputBoundaryMgr> mgr) {
  // A null manager holds no paths and needs no exit handler.
  if (mgr) EmptyAtExitOnce();
  std::lock_guard guard(gRegistry.lock);
  // Overwrites the number given at construction with the operation's current one. The key must
  // already be in the numbering map, since the lookup inserts 0 for an unknown key.
  if (mgr) mgr->op_ = gRegistry.registeredToCurrent[key];
  gRegistry.output[key] = std::move(mgr);
}
void SetToolpathMgr(int16_t key, std::shared_ptr<CAdv3DToolpathMgr> mgr) {
  std::lock_guard guard(gRegistry.lock);
  if (mgr) mgr->op_ = gRegistry.registeredToCurrent[key];
  gRegistry.toolpaths[key] = std::move(mgr);
}

void InitOpNumberMaps(const std::vector<int16_t>& ops) {
  std::lock_guard guard(gRegistry.lock);
  for (const int16_t op : ops) {
    gRegistry.currentToRegistered[op] = op;
    gRegistry.registeredToCurrent[op] = op;
  }
}

// The managers keep their key; only their op_ and the two maps change. Moving 5 to 7 and then 7 to
// 9 leaves 9 to 5 in one map and 5 to 9 in the other. The new number must not belong to another
// pending operation, whose entry would be overwritten.
void RenumberOp(int16_t oldOp, int16_t newOp) {
  std::lock_guard guard(gRegistry.lock);
  const auto it = gRegistry.currentToRegistered.find(oldOp);
  if (it == gRegistry.currentToRegistered.end()) return;
  const int16_t registered = it->second;
  const auto tp = gRegistry.toolpaths.find(registered);
  const auto ob = gRegistry.output.find(registered);
  // The numbers inside the managers change only when both are present, while the maps below are
  // updated in either case.
  if (tp != gRegistry.toolpaths.end() && ob != gRegistry.output.end() && tp->second &&
      ob->second) {
    tp->second->op_ = newOp;
    ob->second->op_ = newOp;
  }
  // Erased before the new entry is written, so that renumbering an operation to its own number
  // keeps it in the map.
  gRegistry.currentToRegistered.erase(oldOp);
  gRegistry.currentToRegistered[newOp] = registered;
  gRegistry.registeredToCurrent[registered] = newOp;
}

bool Adv3DRegisteredOp(int16_t current, int16_t* registered) {
  std::lock_guard guard(gRegistry.lock);
  const auto it = gRegistry.currentToRegistered.find(current);
  if (it == gRegistry.currentToRegistered.end()) return false;
  if (registered) *registered = it->second;
  return true;
}

// With the numbering gone, RenumberOp has no effect until InitOpNumberMaps fills the maps again.
void ClearAdv3DRegistry() {
  std::lock_guard guard(gRegistry.lock);
  gRegistry.geom.clear();
  gRegistry.boundaries.clear();
  gRegistry.toolpaths.clear();
  gRegistry.currentToRegistered.clear();
  gRegistry.registeredToCurrent.clear();
}

void CollectCompatibleOps(int16_t plane, int16_t op, std::vector<int16_t>& list) {
  list.clear();
  // Only lower numbers are tried, in ascending order, so operation 1 gets an empty list.
  for (int16_t c = 1; c < op; ++c) {
    if (GetOpMachineType(c) != 0 || OpUsesCylInterp(c) || OpPathHasIJK(c)) continue;
    CSList first, second;
    GetOpInstCSLists(OpInstOf(c), 0, false, first, second);
    // Just the first CS of each list counts: lists 2, 3 and 2 agree, while an empty list beside a
    // filled one does not.
    const bool sameStart = (first.empty() && second.empty()) ||
                           (!first.empty() && !second.empty() && first.front() == second.front());
    if (!sameStart) continue;
    const int16_t cplane = GetOpCS(c);
    if (cplane != plane && !CSZAxesCoincide(cplane, plane)) continue;
    list.push_back(c);
  }
}

void FillCompatibleOps(CAdv3DInputCompatibleOpsMgr& mgr, const std::vector<int16_t>& ops) {
  std::lock_guard<std::recursive_mutex> hold(mgr.lock_);
  for (const int16_t op : ops) {
    CPath stored;
    const int16_t slot = GetOpDataIndex(op);
    if (slot < 0 || !stored.open_ex(0, slot, false, 0, 0)) continue;
    // The path is copied into a temporary one, so the files written later do not depend on the
    // stored toolpath staying open.
    auto copy = std::make_shared<CPath>();
    if (!copy->open(2, -1)) continue;
    CPathReader reader(&stored);
    CSegReader seg(reader, xAccuracy, 2);
    CFeature f;
    for (seg.reset(); !seg.at_end(); seg.next()) copy->append(seg.current(f));
    // Closed only after the loop, because the readers draw their elements from the stored path.
    stored.close();
    // Without a matrix between the two CSs the copy keeps its coordinates and is still registered.
    if (const trMatrix* m = GetMatrixCSToCS(GetOpCS(op), int16_t(GetCurOpCS()), false)) {
      const trMatrix toCurrent = *m;  // the cache's matrix may change under the transform
      copy->transform(toCurrent);
    }
    mgr.ops_[op] = CAdv3DInputCompatibleOpsMgr::Entry{std::move(copy), 0};
  }
}
