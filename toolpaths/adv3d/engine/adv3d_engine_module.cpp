// "SurfMill3.so": our advanced 3-D engine behind the host's engine protocol. What it answers is
// listed in adv3d_engine.h.
#include "toolpaths/adv3d/engine/adv3d_engine.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "services/plugin_registries.h"
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/adv3d/adv3d_tool_levels.h"
#include "toolpaths/adv3d/engine/adv3d_engine_inputs.h"
#include "toolpaths/adv3d/engine/adv3d_raster.h"
#include "toolpaths/adv3d/engine/adv3d_slice_cut.h"

namespace {

// The host's registry, taken only when the program exports it: a host without it still runs the
// engine, with no named callbacks. It is looked up by its exported (C) name in the program's
// global scope: the module carries a private copy of the services the slicing kernel calls,
// registry included, which must not stand in for the host's.
using AddNamedCallbackProc = int32_t (*)(const char* name, NamedCallbackProc proc);
constexpr const char* kAddNamedCallbackSymbol = "qv_AddNamedCallback";
// The result is null when the running program exports no such symbol, so it has to be tested
// before it is called, as Start does.
AddNamedCallbackProc HostAddNamedCallback() {
  return reinterpret_cast<AddNamedCallbackProc>(dlsym(RTLD_DEFAULT, kAddNamedCallbackSymbol));
}

using namespace Adv3DEngine;

// One tolerance serves the STL export, the chords of the containment arcs, the raster passes and
// the slice loops. The export request carries it in the part's own units, the rest use it in
// millimetres.
constexpr double kToleranceMm = 0.01;
constexpr double kClearanceMm = 5.0;
constexpr int32_t kStatusComputed = 101;
// This is the general refusal of a run, not only a meshing failure: no work folder, an unusable
// cutter, a damaged file and a missing slice setup answer it too.
constexpr int32_t kTessellationError = -1;
// What a slice run the user stopped answers (the system's stop status).
constexpr int32_t kSliceStopped = -5256;
constexpr double kSliceStart = 0.1, kSliceCut = 0.5;  // progress when the file is read, cut

// The defaults here are also what a process that was never set answers and runs with. A stepover
// of 0 can only mean "not set", because SetInfo refuses anything that is not above zero.
struct ProcessValues {
  double stepover = 0;  // 0: 10 % of the tool diameter
  double angle = 0;
  double strategy = kAdv3DStrategyRaster;
};

// Guards both gValues and gSetup. It is held just long enough to copy values in or out, never
// across a call to the host, which may itself come back through GetInfo or SetInfo and would then
// deadlock.
std::mutex gLock;
std::map<int32_t, ProcessValues> gValues;

// Returns a copy, so an operation keeps the values it began with even if SetInfo changes them
// meanwhile; the change counts from the next operation that reads them.
ProcessValues ValuesOf(int32_t process) {
  std::lock_guard hold(gLock);
  const auto it = gValues.find(process);
  return it == gValues.end() ? ProcessValues{} : it->second;
}

// Fills whichever outputs are not null and answers -1 for an unknown key or when there is nothing
// to fill. The process number is not checked: one without an entry reads as the defaults.
int32_t GetInfo(int32_t process, int32_t key, int32_t* intValue, double* doubleValue, char* text) {
  if (!intValue && !doubleValue && !text) return -1;
  const ProcessValues v = ValuesOf(process);
  double value = 0;
  switch (key) {
    case kAdv3DKeyStepover: value = v.stepover; break;
    case kAdv3DKeyAngle: value = v.angle; break;
    case kAdv3DKeyStrategy: value = v.strategy; break;
    default: return -1;
  }
  if (doubleValue) *doubleValue = value;
  // The integer form is rounded, halves away from zero: a stepover of 2.5 reads as 3 here and as
  // 2.5 through the other two outputs.
  if (intValue) *intValue = int32_t(std::lround(value));
  if (text) {
    char shortest[32];
    // Finds the shortest text that reads back as the same double. For 12.5, one digit gives 1e+01
    // and two give 12, both different numbers; three give 12.5 and the loop ends. Seventeen digits
    // are enough for any finite double, so the loop ends with an exact text.
    for (int digits = 1; digits <= 17; ++digits) {
      std::snprintf(shortest, sizeof shortest, "%.*g", digits, value);
      if (std::strtod(shortest, nullptr) == value) break;
    }
    // The length of the caller's buffer is not passed in, so it must have room for the longest
    // form: 24 characters and the terminating zero.
    std::memcpy(text, shortest, std::strlen(shortest) + 1);
  }
  return 0;
}

// The value a set carries: the double, else the text (a number and nothing after it), else the
// integer.
bool SetValue(int32_t intValue, const double* doubleValue, const char* text, double* value) {
  if (doubleValue) {
    *value = *doubleValue;
    return true;
  }
  if (text) {
    char* end = nullptr;
    *value = std::strtod(text, &end);
    // Text without a number leaves end at the start and is refused, as is "12.5mm", where end
    // stops at the m. "inf" and "nan" do parse; SetInfo turns them away with its finite check.
    return end != text && *end == 0;
  }
  *value = intValue;
  return true;
}

// Works on a copy of the process's values and stores it only at the end, so a refused value or an
// unknown key leaves the map as it was and creates no entry.
int32_t SetInfo(int32_t process, int32_t key, int32_t intValue, const double* doubleValue, const char* text) {
  double value = 0;
  if (!SetValue(intValue, doubleValue, text, &value)) return -1;
  if (process < 1 || process > 99 || !std::isfinite(value)) return -1;
  std::lock_guard hold(gLock);
  ProcessValues v;
  // Starting from the stored values keeps the other two settings when one is changed.
  if (const auto it = gValues.find(process); it != gValues.end()) v = it->second;
  switch (key) {
    case kAdv3DKeyStepover:
      if (!(value > 0)) return -1;
      v.stepover = value;
      break;
    case kAdv3DKeyAngle: v.angle = value; break;
    case kAdv3DKeyStrategy:
      // Any whole number is kept here, including strategies the engine does not run; Generate is
      // where those are answered with kAdv3DNotSupported.
      if (value != std::floor(value)) return -1;
      v.strategy = value;
      break;
    default: return -1;
  }
  gValues[process] = v;
  return 0;
}

// Lengths from an inch part, in millimetres rounded to the nanometre: an inch part and a
// millimetre part of the same sizes then cut the same passes, not ones split differently by the
// last bits of the conversion.
double Millimetres(double v, double scale) {
  // An eighth of an inch becomes 3.175 after the rounding, the same double a millimetre part would
  // give. Millimetre values pass through untouched, not even rounded.
  return scale == 1.0 ? v : std::round(v * scale * 1e6) / 1e6;
}

// Text that is too long is cut to size - 1 characters. The last byte is set by hand because
// strncpy writes no terminator in that case; size must be at least 1.
void CopyText(char* to, size_t size, const char* text) {
  std::strncpy(to, text, size - 1);
  to[size - 1] = 0;
}

int32_t Start(Adv3DCallback callback) {
  if (callback) {
    Adv3DRegistration r{};
    CopyText(r.name, sizeof r.name, kAdv3DEngineProcessName);
    CopyText(r.textA, sizeof r.textA, "Raster finishing");
    CopyText(r.textB, sizeof r.textB, "Raster finishing passes over the part's surfaces");
    callback(kAdv3DRegister, &r, nullptr);
  }
  if (const AddNamedCallbackProc add = HostAddNamedCallback()) {
    // The casts drop the parameter lists, so whoever fetches these by name must cast them back to
    // the exact signatures of GetInfo and SetInfo before calling.
    add(kAdv3DGetInfoCallbackName, reinterpret_cast<NamedCallbackProc>(&GetInfo));
    add(kAdv3DSetInfoCallbackName, reinterpret_cast<NamedCallbackProc>(&SetInfo));
  }
  return 0;
}

// A private folder for the engine's files, removed with everything in it.
class WorkFolder {
 public:
  WorkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kv-surfmill-XXXXXX";
    // mkdtemp replaces the six X's in place and creates the folder for this user only. On failure
    // path_ stays empty, which is what Ok reports.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~WorkFolder() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor. Pass a
    // WorkFolder by reference: the destructor of a copy would delete the files still in use.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  bool Ok() const { return !path_.empty(); }
  // Meaningful only after Ok: with an empty path_ the result would name a file in the root folder.
  std::string File(const char* leaf) const { return path_ + "/" + leaf; }

 private:
  std::string path_;
};

// What the operations of one run share: the first operation fetches it and the later ones reuse
// it.
struct RunInputs {
  SurfEngine::DropMesh mesh;
  std::unique_ptr<SurfEngine::DropIndex> index;
  CBox3d stockBox;
  bool haveStock = false;
  bool meshFetched = false;
  Containment region;
  bool haveContainment = false;
  bool boundariesFetched = false;
};

// Request 27 once per run: the part's two files make the mesh, the stock file its box.
int32_t FetchMesh(Adv3DCallback cb, Adv3DRunRecord* run, const WorkFolder& dir, double scale,
                  RunInputs& in) {
  if (in.meshFetched) return 0;
  // Set before the work is done; a failure ends the whole run, so no later operation meets a
  // half-filled mesh.
  in.meshFetched = true;
  auto r = std::make_unique<Adv3DStlRecord>();
  std::memset(r.get(), 0, sizeof *r);
  r->key = run->ops.front();
  r->progressTag = 0;
  // In the part's units: for an inch part 0.01 / 25.4, about 0.0004 in.
  r->tolerance = kToleranceMm / scale;
  r->stockFlag = 1;
  const char* leaves[3] = {"part.stl", "solids.stl", "stock.stl"};
  for (int i = 0; i < 3; ++i) CopyText(r->path[i], kAdv3DNameMax, dir.File(leaves[i]).c_str());
  if (cb(kAdv3DStlExport, r.get(), run) != 1) return kTessellationError;
  // Either file may be missing, since a part can have surfaces without solids or the reverse. The
  // check below asks that the two together give at least one triangle.
  for (int i = 0; i < 2; ++i)
    if (AppendStl(dir.File(leaves[i]), in.mesh) == ReadResult::kDamaged) return kTessellationError;
  if (in.mesh.TriangleCount() == 0 || !in.mesh.IsValid()) return kTessellationError;
  SurfEngine::DropMesh stock;
  const ReadResult s = AppendStl(dir.File(leaves[2]), stock);
  if (s == ReadResult::kDamaged) return kTessellationError;
  for (const TPt3d& p : stock.vertices) in.stockBox.AddPoint(p);
  // A missing stock file is no error: haveStock stays false and Generate falls back on the mesh's
  // own box.
  in.haveStock = !stock.vertices.empty();
  in.index = std::make_unique<SurfEngine::DropIndex>(in.mesh);
  return in.index->IsValid() ? 0 : kTessellationError;
}

// Request 28 once per run: the containment script with its outer and island positions.
int32_t FetchBoundaries(Adv3DCallback cb, Adv3DRunRecord* run, const WorkFolder& dir,
                        RunInputs& in) {
  if (in.boundariesFetched) return 0;
  in.boundariesFetched = true;
  auto h = std::make_unique<Adv3DBoundaryHandOver>();
  std::memset(h.get(), 0, sizeof *h);
  h->key = run->ops.front();
  h->fillLists = 1;
  const std::string cnt = dir.File("containment.txt");
  CopyText(h->dest[0], kAdv3DNameMax, cnt.c_str());
  // A host that refuses, or has no boundaries, means an uncontained run and not a failure. Once a
  // count is announced, though, a missing script is an error like a damaged one.
  if (cb(kAdv3DBoundaryFiles, h.get(), run) != 1 || h->cntCount <= 0) return 0;
  std::vector<Loop> loops;
  const ReadResult r = ReadBoundaryScript(cnt, h->cntCount, kToleranceMm, loops);
  if (r != ReadResult::kOk) return kTessellationError;
  // Both counts are checked before either list is read, so the loops below stay within 260
  // entries.
  if (h->count1 < 0 || h->count1 > 260 || h->count2 < 0 || h->count2 > 260)
    return kTessellationError;
  if (h->count1 == 0 && h->count2 == 0) {
    in.region.outer = loops;  // no lists: every boundary an outer one
  } else {
    for (int32_t i = 0; i < h->count1; ++i) {
      // The entries are zero-based positions in the script: with three loops read, 0 to 2 are
      // accepted and 3 is refused.
      if (h->list1[i] < 0 || size_t(h->list1[i]) >= loops.size()) return kTessellationError;
      in.region.outer.push_back(loops[size_t(h->list1[i])]);
    }
    for (int32_t i = 0; i < h->count2; ++i) {
      if (h->list2[i] < 0 || size_t(h->list2[i]) >= loops.size()) return kTessellationError;
      in.region.islands.push_back(loops[size_t(h->list2[i])]);
    }
  }
  // Islands without an outer boundary count as no containment; Generate then uses the box and
  // drops them.
  in.haveContainment = !in.region.outer.empty();
  return 0;
}

// Callers pass kind 0 for moves to and away from a cut, 1 along a raster cut and 2 around a slice
// loop.
void SendMove(Adv3DCallback cb, Adv3DRunRecord* run, const TPt3d& p, int32_t kind) {
  Adv3DMove m{};
  m.x = p.x;
  m.y = p.y;
  m.z = p.z;
  m.kind = kind;
  cb(kAdv3DLine, &m, run);
}

// The setup record of command 27 (packed, as the host lays it out): the cutter of the slice runs
// that follow.
struct SliceSetup {
  bool have = false;
  Adv3DSliceSetup record{};
};
SliceSetup gSetup;  // under gLock

// A null argument or a record for another operation leaves the earlier setup in force.
int32_t KeepSetup(const void* argument) {
  if (!argument) return 0;
  SliceSetup s;
  // Copied bytewise because a packed record need not be aligned for direct access to its fields.
  std::memcpy(&s.record, argument, sizeof s.record);
  if (s.record.op != kAdv3DSliceOp) return kTessellationError;
  s.have = true;
  std::lock_guard hold(gLock);
  gSetup = s;
  return 0;
}

// The STL file of request 27 as triangles; false when the host refuses or the file is missing,
// short or damaged.
bool FetchSliceTriangles(Adv3DCallback cb, Adv3DRunRecord* run, const WorkFolder& dir, double scale,
                         std::vector<SliceTriangle>& out) {
  auto r = std::make_unique<Adv3DStlRecord>();
  std::memset(r.get(), 0, sizeof *r);
  r->key = kAdv3DSliceOp;
  r->tolerance = kToleranceMm / scale;
  const std::string file = dir.File("slice.stl");
  CopyText(r->path[0], kAdv3DNameMax, file.c_str());
  if (cb(kAdv3DStlExport, r.get(), run) != 1) return false;
  SurfEngine::DropMesh mesh;
  if (AppendStl(file, mesh) != ReadResult::kOk || !mesh.IsValid()) return false;
  out.clear();
  for (size_t t = 0; t < mesh.TriangleCount(); ++t)
    out.push_back({mesh.vertices[mesh.indices[3 * t]], mesh.vertices[mesh.indices[3 * t + 1]],
                   mesh.vertices[mesh.indices[3 * t + 2]]});
  return true;
}

void SendArc(Adv3DCallback cb, Adv3DRunRecord* run, const SliceElement& e, int32_t kind) {
  Adv3DArc a{};
  a.cx = e.centre.x, a.cy = e.centre.y, a.cz = e.centre.z;
  a.radius = e.radius;
  // The arc's direction travels as the sign of its normal: 1 is counter-clockwise, -1 clockwise.
  a.nz = e.ccw ? 1 : -1;
  a.sx = e.start.x, a.sy = e.start.y, a.sz = e.start.z;
  a.ex = e.end.x, a.ey = e.end.y, a.ez = e.end.z;
  a.kind = kind;
  cb(kAdv3DArc3D, &a, run);
}

// A slice run: the tool-centre loops of the cutter of the last setup record around the solid
// of request 27, at the levels of request 38, streamed as one toolpath.
int32_t SliceRun(Adv3DCallback cb, Adv3DRunRecord* run) {
  SliceSetup setup;
  {
    std::lock_guard hold(gLock);
    // Copied under the lock, so a setup that arrives during the run affects only the next one.
    setup = gSetup;
  }
  if (!setup.have) return kTessellationError;
  const Adv3DSliceToolRecord& tool = setup.record.tool;
  const double scale = tool.inch ? 25.4 : 1.0;
  SliceCutter cutter;
  cutter.radius = Millimetres(tool.cuttingDiameter, scale) / 2;
  // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow; a
  // radius that is negative or zero is refused just after.
  cutter.cornerRadius = std::clamp(Millimetres(tool.cornerRad, scale), 0.0, std::max(cutter.radius, 0.0));
  if (!(cutter.radius > 0) || !std::isfinite(cutter.radius)) return kTessellationError;

  const auto stopAsked = [&](double fraction) {
    Adv3DProgressRecord r{};
    r.op = kAdv3DSliceOp;
    r.a = 1;
    r.c = fraction;
    r.text = "Stock sections";
    cb(kAdv3DProgress, &r, run);
    return r.stop != 0;
  };
  Adv3DZLevelsRecord z{};
  z.op = kAdv3DSliceOp;
  if (cb(kAdv3DZLevels, &z, run) != 1 || z.levels.empty()) return 0;  // nothing to slice
  std::vector<double> levels;
  for (double v : z.levels) {
    if (!std::isfinite(v)) return kTessellationError;
    levels.push_back(Millimetres(v, scale));
  }
  if (stopAsked(0)) return kSliceStopped;
  WorkFolder dir;
  if (!dir.Ok()) return kTessellationError;
  std::vector<SliceTriangle> triangles;
  if (!FetchSliceTriangles(cb, run, dir, scale, triangles)) return kTessellationError;
  if (stopAsked(kSliceStart)) return kSliceStopped;
  std::vector<std::vector<SliceLoop>> loops;
  // All levels are cut before the header is sent, so a failure here leaves no half-sent toolpath
  // with the host.
  if (CutSliceLevels(triangles, cutter, levels, kToleranceMm, loops) != SliceCutResult::kOk)
    return kTessellationError;

  Adv3DToolpathHeader header{};
  std::memcpy(header.bytes, "KVSlice1", 8);
  cb(kAdv3DToolpathStart, &header, run);
  for (size_t i = 0; i < loops.size(); ++i) {
    // The cut levels fill the second half of the progress: with four levels the reports are 0.5,
    // 0.625, 0.75 and 0.875.
    if (stopAsked(kSliceCut + (1 - kSliceCut) * double(i) / double(loops.size()))) {
      // A stopped run still closes the toolpath it opened.
      cb(kAdv3DToolpathEnd, nullptr, run);
      return kSliceStopped;
    }
    for (const SliceLoop& loop : loops[i]) {
      // To the loop's start, around it, and away: the move away ends the loop.
      const TPt3d& s = loop.front().start;
      SendMove(cb, run, s, 0);
      // Just the end of a straight element is sent, so the elements must follow one another end to
      // start.
      for (const SliceElement& e : loop) {
        if (e.arc) SendArc(cb, run, e, 2);
        else SendMove(cb, run, e.end, 2);
      }
      SendMove(cb, run, {s.x, s.y, s.z + kClearanceMm}, 0);
    }
  }
  cb(kAdv3DToolpathEnd, nullptr, run);
  return 0;
}

int32_t Generate(Adv3DCallback cb, Adv3DRunRecord* run) {
  if (!run || !cb) return 0;
  // Tested before the operation list, because a slice run is recognised by currentOp alone and may
  // have an empty list.
  if (run->currentOp == kAdv3DSliceOp) return SliceRun(cb, run);
  if (run->ops.empty()) return 0;
  WorkFolder dir;
  if (!dir.Ok()) return kTessellationError;
  RunInputs in;
  const int32_t n = int32_t(run->ops.size());
  for (int32_t i = 0; i < n; ++i) {
    const int16_t op = run->ops[size_t(i)];
    // The run record goes along with each callback, so it has to describe this operation before
    // the first request is made.
    run->position = int16_t(i);
    run->currentOp = op;
    run->pieceCount = 0;
    run->advance = 0;
    run->expectedPieces[op] = 1;
    const auto p = run->processOf.find(op);
    // Process 0 can never hold stored values, as SetInfo takes 1 to 99, so an operation without a
    // process runs on the defaults.
    const int16_t process = p == run->processOf.end() ? 0 : p->second;
    const ProcessValues values = ValuesOf(process);
    if (values.strategy != kAdv3DStrategyRaster) return kAdv3DNotSupported;

    Adv3DToolRequest tool{};
    tool.process = process;
    if (cb(kAdv3DToolData, &tool, run) != 1) return kTessellationError;
    const double scale = tool.tool.inch ? 25.4 : 1.0;
    SurfEngine::DropTool cutter{Millimetres(tool.tool.cuttingDiameter, scale) / 2,
                                Millimetres(tool.tool.cornerRad, scale)};
    if (!cutter.IsValid() || !(cutter.radius > 0) || !std::isfinite(cutter.radius))
      return kTessellationError;
    Adv3DStockZRecord stockZ{};
    const bool haveTop = cb(kAdv3DStockZ, &stockZ, run) == 1 && std::isfinite(stockZ.top);
    if (const int32_t e = FetchMesh(cb, run, dir, scale, in)) return e;
    if (const int32_t e = FetchBoundaries(cb, run, dir, in)) return e;

    // A copy, so that the box put in below does not change the region shared by the run.
    Containment region = in.region;
    if (!in.haveContainment) {
      const CBox3d& b = in.haveStock ? in.stockBox : in.index->Box();
      region.outer = {{{b.min.x, b.min.y}, {b.max.x, b.min.y}, {b.max.x, b.max.y},
                       {b.min.x, b.max.y}}};
      region.islands.clear();
    }
    RasterParams params;
    // A 10 mm cutter without a set stepover gets 0.1 * 2 * 5 = 1 mm.
    params.stepover = values.stepover > 0 ? values.stepover : 0.1 * 2 * cutter.radius;
    params.angleDeg = values.angle;
    params.tolerance = kToleranceMm;
    std::vector<RasterCut> cuts;
    bool stopped = false;
    const auto progress = [&](int32_t done, int32_t total) {
      Adv3DProgressRecord r{};
      r.op = op;
      r.a = 1.0 / n;
      r.b = i;
      // Progress over the whole run is i / n plus this share: in the second of four operations, 5
      // of 10 passes give 0.25 + 0.125.
      r.c = double(done) / double(total) / n;
      r.text = "Raster passes";
      cb(kAdv3DProgress, &r, run);
      return r.stop == 0;
    };
    const bool cut = RasterCuts(*in.index, cutter, region, params, cuts, progress, &stopped);
    // RasterCuts returns false for a failure and for a stop alike; only the flag tells them apart.
    // After a stop, the passes already finished are still sent below.
    if (!cut && !stopped) return kTessellationError;

    double meshTop = in.index->Box().max.z;
    for (const TPt3d& v : in.mesh.vertices) meshTop = std::max(meshTop, v.z);
    double safe = meshTop;
    // With the mesh top at 20 mm and an inch stock top of 1, the safe height is 25.4 + 5 = 30.4
    // mm.
    if (haveTop) safe = std::max(safe, Millimetres(stockZ.top, scale));
    safe += kClearanceMm;

    Adv3DToolpathHeader header{};
    std::memcpy(header.bytes, "KVRaster1", 9);
    cb(kAdv3DToolpathStart, &header, run);
    for (const RasterCut& c : cuts) {
      const TPt3d& s = c.points.front();
      SendMove(cb, run, {s.x, s.y, safe}, 0);
      SendMove(cb, run, s, 0);
      for (size_t k = 1; k < c.points.size(); ++k) SendMove(cb, run, c.points[k], 1);
      const TPt3d& e = c.points.back();
      SendMove(cb, run, {e.x, e.y, safe}, 0);
    }
    cb(kAdv3DToolpathEnd, nullptr, run);
    // A stop ends the run without the computed status, and later operations are not begun.
    if (stopped) return 0;
    Adv3DOpStatusRecord status{op, kStatusComputed};
    cb(kAdv3DOpStatus, &status, run);
  }
  return 0;
}

}  // namespace

extern "C" {

// The command decides what argument points to, and the casts below rely on the host to match them.
// Commands not listed answer 0.
__attribute__((visibility("default"))) int32_t Adv3D_Run(int32_t command, Adv3DCallback callback,
                                                         void* argument) {
  switch (command) {
    case kAdv3DStart:
      return Start(callback);
    case kAdv3DProcessName:
      if (argument)
        CopyText(static_cast<Adv3DNameArg*>(argument)->text, sizeof(Adv3DNameArg::text),
                 kAdv3DEngineProcessName);
      return 0;
    case kAdv3DCreateOps:
      return 1;
    case kAdv3DWantsCompatible:
      return 0;
    case kAdv3DWithFirstOp:
      return 1;
    case kAdv3DGenerate:
      return Generate(callback, static_cast<Adv3DRunRecord*>(argument));
    case kAdv3DSlice:
      return KeepSetup(argument);
    default:
      // 13, 15, 17, 25 and every notification: 0, nothing changed.
      return 0;
  }
}

}  // extern "C"
