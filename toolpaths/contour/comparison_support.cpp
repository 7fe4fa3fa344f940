/*
 * Takes one comparison run of the contour engine from its settings to its verdict. The setters
 * change the caller's copy of the record, StoreRunInfo puts it into the operation and the process,
 * and ComputeRunSlices fills one loop group per Z level. Those groups are then compared level by
 * level with a baseline, read from a master file or measured on the stored toolpath, and summed up
 * in a report. The toolpath helpers find the stored path through the operation's data index and
 * treat a missing path as empty, not as an error. The geometry deleter is the one piece of state
 * kept here between calls.
 */
#include "toolpaths/contour/comparison_support.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <vector>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/opcreate/debug_keywords.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/processes.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/curvetools/curve_tool_hooks.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/scratch_path.h"
#include "pathdata/store/stored_path.h"
#include "services/plugin_registries.h"
#include "services/user_abort.h"
#include "toolpaths/contour/chain_contour.h"
#include "toolpaths/contour/comparison_files.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_regions.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/contour/shape_columns.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/links/tool_bracket.h"

namespace OC = OpInfoContour;
namespace K = ContourKeyword;

namespace {

bool Keyword(int32_t n) { return HasContourDebugKeyword(GetContourDebugKeywords(), n); }

std::string Upper(std::string s) {
  // toupper is defined only for unsigned char values and EOF, so a negative char, such as a byte
  // of a UTF-8 name, has to be cast first.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The corner class field of an element; class 2 elements are left out of measuring.
int32_t CornerClass(const CFeature& f) { return f.u.std_feat.corner; }

// Opens op's stored toolpath for reading; false when it has none.
bool OpenOpPath(int16_t op, CPath& path) {
  // The index is tested first, so the store is not asked about a negative slot. After true the
  // caller has to close the path.
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(kOpPathToolpath, slot)) return false;
  return path.open_ex(kOpPathToolpath, slot, false, 0, 0);
}

}  // namespace

std::string ContourPartDocName() {
  const std::string full = CurrentPartFullPath();
  // Only '/' separates folders: "/parts/plate.ekvx" gives "plate.ekvx", and a path without a slash
  // is returned whole.
  const size_t slash = full.find_last_of('/');
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

std::string ContourPartName() {
  const std::string doc = ContourPartDocName();
  // StripFileExtension cuts the name in place, so it gets a writable copy with its own terminating
  // zero.
  std::vector<char> name(doc.begin(), doc.end());
  name.push_back('\0');
  StripFileExtension(name.data(), kPartFileExtension);
  return Upper(name.data());
}

// Keeps the case of the part's name, unlike ContourPartName. A name too long for the buffer is cut
// to size - 1 characters and still terminated; a null suffix adds nothing, and a null buffer or
// zero size leaves everything untouched.
void ContourPartFileName(char* buffer, size_t size, const char* suffix) {
  if (!buffer || size == 0) return;
  std::string name = ContourPartDocName();
  std::vector<char> cut(name.begin(), name.end());
  cut.push_back('\0');
  StripFileExtension(cut.data(), kPartFileExtension);
  std::snprintf(buffer, size, "%s%s", cut.data(), suffix ? suffix : "");
}

void ContourParamFileName(char* buffer, size_t size) { ContourPartFileName(buffer, size, ".prm"); }

void SetContourRunTolerance(trOpInfo& info, double tolerance) {
  info.set(OpInfoCut::kOwnTolerance, tolerance);
  info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
}

void SetRunEngineBits(trOpInfo& info, bool duz3) {
  // Engine bits count from the byte's high bit.
  constexpr uint8_t kBit0 = 0x80, kBit5 = 0x04;
  // Clearing touches bit 5 only, so bit 0 stays set once the Duz3 engine was chosen in this
  // record: 0x01 becomes 0x85 with duz3, and 0x85 becomes 0x81 without it.
  const uint8_t bits = info.get(OC::kEngineFlags);
  info.set(OC::kEngineFlags, uint8_t(duz3 ? (bits | kBit5 | kBit0) : (bits & ~kBit5)));
}

// The setters above work on the caller's record alone; their changes reach the operation and the
// process only through this call, which gives both the same record.
void StoreRunInfo(int16_t op, int16_t process, const trOpInfo& info) {
  SetOpInfo(op, info);
  SetProcessOpInfo(process, info);
}

void ApplyRunRetractSettings(const trOpInfo& info) {
  SetClearanceZ(info.get(OC::kClearanceHeight));
  SetRetractHeights(info.get(OC::kRetractHeight), 0);
  SetRetractMode(IsOpInfoRapidIn(info) ? 0 : 1);
}

// The region set and the level list serve the computation only and are dropped at the end; the
// caller gets the status and the groups. The container is closed whatever the status is.
int16_t ComputeRunSlices(int16_t op, int16_t process, int32_t engineMode, bool passFlag, NC_LoopGroups& groups) {
  ContourRegionSets sets;
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  std::vector<double> levels;
  const int16_t status = ComputeContourSlicesForOp(op, process, sets, out, engineMode, passFlag, levels, &groups);
  CloseRgnPath(&out);
  return status;
}

// The kind is tested before the corner radius, so a ball tool is named "BALL" whatever its radius.
// For the others a radius of 0 gives "FLAT" and 0.5 gives "BULL".
const char* ContourToolKindName(int32_t tool) {
  if (GetToolKind(tool) == 2) return "BALL";
  return GetMTlCornerRad(tool) < 1e-6 ? "FLAT" : "BULL";
}

// Adds up both sides over the compared levels and goes on after a difference, so the totals cover
// the whole run. Either stream may be null, which just leaves its text out.
bool AnalyseContourRun(int32_t run, const NC_LoopGroups& groups, int16_t op, int32_t& baseLoops,
                       int32_t& baseFeatures, double& baseLength, int32_t& duzLoops, int32_t& duzFeatures,
                       double& duzLength, int32_t& nets, std::ostream* result, std::ostream* log) {
  const bool stored = Keyword(K::kDuz3) && !Keyword(K::kCompareAuto);
  std::ifstream master;
  if (stored) master.open(ContourPartName() + "_MASTER.txt");
  baseLoops = baseFeatures = duzLoops = duzFeatures = nets = 0;
  baseLength = duzLength = 0;

  // Trailing levels without loops are neither compared nor counted; with no loops anywhere every
  // level is compared.
  size_t count = groups.size();
  while (count > 0 && NC_LGroup_LiveCount(groups[count - 1].get()) <= 0) --count;
  if (count == 0) count = groups.size();

  // Levels are matched within a quarter of the smallest spacing, so the windows of neighbouring
  // levels cannot overlap: levels at 0, -1 and -1.5 give 0.125. Two levels at the same Z give 0,
  // which lets only exact Z values match. A single level has no spacing and keeps 1e-8.
  double tol = 1e-8;
  if (count >= 2) {
    double smallest = std::numeric_limits<double>::infinity();
    for (size_t i = 1; i < count; ++i) smallest = std::min(smallest, std::fabs(groups[i]->z - groups[i - 1]->z));
    tol = 0.25 * smallest;
  }

  bool equal = true;
  for (size_t i = 0; i < count; ++i) {
    const NC_LoopGroup& g = *groups[i];
    const double z = g.z;
    // A net value of -1 means the baseline knows nothing about nets. It stays so for a measured
    // toolpath, and the net test below is then skipped.
    int32_t bLoops = 0, bFeatures = 0, bNet = -1;
    double bLength = 0;
    if (stored) {
      bool net = false;
      ReadDuz3ResultRecord(master, run, z, tol, bLoops, bFeatures, bLength, net);
      bNet = net ? 1 : 0;
    } else {
      MeasureOpPathAtZ(op, z, tol, bLoops, bFeatures, bLength);
    }
    const int32_t dLoops = NC_LGroup_LiveCount(&g);
    const int32_t dFeatures = NC_LGroup_FeatureCount(&g);
    const double dLength = NC_LGroup_Length(&g);
    const int32_t dNet = g.retried == 1 ? 1 : 0;
    baseLoops += bLoops;
    baseFeatures += bFeatures;
    baseLength += bLength;
    duzLoops += dLoops;
    duzFeatures += dFeatures;
    duzLength += dLength;
    nets += dNet;

    const double longer = std::max(bLength, dLength);
    // The lengths differ when they are more than 10 percent of the longer one apart: 100 against
    // 89 differs, 100 against 91 does not. Without Duz3 loops the loop count alone decides about
    // the geometry.
    const bool lengthDiffers = dLoops != 0 && longer > 0 && std::fabs(bLength - dLength) / longer > 0.1;
    // Feature counts are totalled and printed but do not decide, so the same loops cut into more
    // elements still compare equal.
    const bool different = dLoops != bLoops || (bNet >= 0 && bNet != dNet) || lengthDiffers;
    if (Keyword(K::kDump) && result) {
      *result << " DUZ3 RUN# " << run << " Z " << z << " nloop " << dLoops << " nfeat " << dFeatures << " len "
              << dLength << (dNet ? "  NET     " : "  NO_NET  ") << (different ? "  **DIFFERENT**  " : "  SAME  ")
              << '\n';
    }
    // A level without loops on both sides does not make the run unequal, even if the net flags
    // differ and the dump line above says so.
    if ((bLoops != 0 || dLoops != 0) && different) {
      equal = false;
      if (!Keyword(K::kCompareAll)) {
        HighlightOpPathAtZ(op, z, tol);
        NC_LGroup_Draw(&g);
      }
      if (!Keyword(K::kCompareAuto) && log) {
        *log << " DIFFERENCE AT RUN NUMBER " << run << "  Z " << z << "\n\n"
             << "       GEN_BASE   num_loops " << bLoops << "  num_features " << bFeatures << "     length "
             << bLength << '\n'
             << "       DUZ3       num_loops " << dLoops << "  num_features " << dFeatures << "     length "
             << dLength << '\n'
             << '\n';
      }
    }
  }
  // A run with differences has drawn its differing levels already; an equal one draws all its
  // groups here, trailing empty levels included.
  if (equal && !Keyword(K::kCompareAll) && !Keyword(K::kCompareAuto))
    for (const auto& g : groups) NC_LGroup_Draw(g.get());
  return equal;
}

// The buffer has to hold kDuz3TestFilenameSize bytes, because the last of them is written here. It
// is emptied before the call, so a callback that writes nothing yields an empty name and still
// true.
bool CallDuz3TestFilename(char* buffer) {
  static const char kName[] = "MRK:Duz3 test filename";
  NamedCallbackProc proc = nullptr;
  if (!buffer || qv_GetNamedCallback(kName, &proc) != 0 || !proc) return false;
  buffer[0] = '\0';
  // The registry hands out a general function pointer, so the function registered under this name
  // must have exactly this signature; the compiler cannot check it.
  reinterpret_cast<void (*)(const char*, char*)>(proc)(kName, buffer);
  buffer[kDuz3TestFilenameSize - 1] = '\0';
  return true;
}

// True tells that the callback was found and called; it is also returned when the file could not
// be opened.
bool WriteContourRunReport(const NC_LoopGroups& groups, double seconds, int16_t op) {
  char path[kDuz3TestFilenameSize] = {};
  if (!CallDuz3TestFilename(path)) return false;
  std::error_code ec;
  // One earlier report is kept: the older ".bak" goes first, then the last report takes its name.
  // The error code forms do not throw, and if the rename fails the truncating open below
  // overwrites the old report.
  if (path[0] && std::filesystem::exists(path, ec)) {
    const std::string bak = std::string(path) + ".bak";
    std::filesystem::remove(bak, ec);
    std::filesystem::rename(path, bak, ec);
  }
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  if (out) {
    out.precision(10);
    trOpInfo info;
    GetOpInfo(&info, op);
    const int32_t tool = GetOpTool(op);
    int32_t loops = 0, features = 0, nets = 0;
    double length = 0;
    // Runs over all groups, while AnalyseContourRun leaves out trailing empty levels, so SLICES
    // can be larger than the number of levels compared.
    for (const auto& g : groups) {
      loops += NC_LGroup_LiveCount(g.get());
      features += NC_LGroup_FeatureCount(g.get());
      length += NC_LGroup_Length(g.get());
      if (g->retried == 1) ++nets;
    }
    out << "PART: " << ContourPartName() << "\n\n"
        << "TOOL #" << tool << ":" << '\n'
        << "    Type        = " << ContourToolKindName(tool) << '\n'
        << "    Radius      = " << GetMTlRad(tool) << '\n'
        << "    Corner Rad  = " << GetMTlCornerRad(tool) << "\n\n"
        << "OP INFO:" << '\n'
        << "    Z Top       = " << info.get(OC::kZTop) << '\n'
        << "    Z Bottom    = " << info.get(OC::kZBottom) << '\n'
        << "    Z Step      = " << info.get(OC::kCutDepth) << '\n'
        << "    Tolerance   = " << GetOpInfoTolerance(info) << "\n\n"
        << "LOOPS:        " << loops << '\n'
        << "LENGTH:       " << length << '\n'
        << "FEATURES:     " << features << '\n'
        << "TIME (SECS):  " << seconds << '\n'
        << "SLICES:       " << groups.size() << '\n'
        << "NETS:         " << nets << '\n';
  }
  return true;
}

// The name carries no folder, so the file lies in the working directory. Append mode lets
// successive runs collect their lines in one file.
void AppendContourRunParams(int16_t op) {
  char name[kDuz3TestFilenameSize];
  ContourParamFileName(name, sizeof name);
  std::ofstream out(name, std::ios::out | std::ios::app);
  trOpInfo info;
  GetOpInfo(&info, op);
  const int32_t tool = GetOpTool(op);
  out << "RADIUS " << GetMTlRad(tool) << " CORNER " << GetMTlCornerRad(tool) << " TOL " << GetOpInfoTolerance(info)
      << " ZSTEP " << info.get(OC::kDepthStep) << '\n';
}

// The results are cleared before the checks, so a missing toolpath gives zeros like an empty one.
void MeasureOpPathAtZ(int16_t op, double z, double tolerance, int32_t& loops, int32_t& features, double& length) {
  loops = features = 0;
  length = 0;
  if (op < 1 || op > 16000) return;
  CPath path;
  if (!OpenOpPath(op, path)) return;
  // The previous end starts far away so that the first counted element opens a loop.
  TPt3d previous{1e30, 1e30, 0};
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || f.type == kFeatCTool || CornerClass(f) == 2) continue;
    const TPt3d a = f.start(), b = f.end();
    // Both ends must lie at the level, which leaves out ramps and plunges that only touch it.
    if (std::fabs(a.z - z) > tolerance || std::fabs(b.z - z) > tolerance) continue;
    ++features;
    length += f.length();
    // A loop begins wherever an element does not start at the previous counted end in XY: a square
    // of four joined lines is 1 loop with 4 features, and a second square elsewhere makes it 2.
    // Skipped elements do not move the previous end, so a gap they leave also begins a loop.
    if (std::hypot(a.x - previous.x, a.y - previous.y) > 1e-6) ++loops;
    previous = b;
  }
  path.close();
}

int32_t HighlightOpPathAtZ(int16_t op, double z, double tolerance) {
  if (op < 1 || op > 16000) return 0;
  CPath path;
  if (!OpenOpPath(op, path)) return 0;
  ScratchPath shown;
  CFeature f;
  int32_t n = 0;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || f.type == kFeatCTool || CornerClass(f) == 2) continue;
    // Only the start is tested here, so an element that leaves the level is shown although
    // MeasureOpPathAtZ does not count it.
    if (std::fabs(f.start().z - z) > tolerance) continue;
    shown.p.append(f);
    ++n;
  }
  path.close();
  if (n > 0) DrawPathImmediately(shown.p, GetOpCS(op));
  return n;
}

// Turns the toolpath into regions, offsets each one and builds the new path in scratch. The stored
// path is deleted only after the last region, so a user stop or an empty region set leaves it as
// it was.
int16_t OffsetOpPathShapes(int16_t op, double distance) {
  if (GetOpStatus(op) != 2) return 0;
  CPath source;
  if (!OpenOpPath(op, source)) return 0;
  CRgnContainer* set = nullptr;
  OpenRgnPath(&set, 2, -1, 1, true);
  PathToRegionSet(source, set);
  // The type is read while the source is open, because the rewritten path has to be created with
  // the same one.
  const int32_t type = source.type();
  source.close();
  if (RgnSetEmpty(set)) {
    CloseRgnPath(&set);
    return 0;
  }
  trOpInfo info;
  GetOpInfo(&info, op);
  ScratchPath out;
  AppendCToolMarker(out.p, EndEntryCT);
  uint32_t lastPoll = 0;
  for (auto& region : set->regions) {
    if (TickElapsedSince(&lastPoll, 20) && CheckUserAbort(0)) {
      CloseRgnPath(&set);
      return -5256;
    }
    CPathRgn offset(region->direction(), region->z());
    region->offset_to(offset, distance, GetOpInfoSetting(info, GetOpTool(op)) != 0 ? 0 : 1, nullptr, nullptr);
    // One region can give several shapes or none after the offset; each gets its own jump markers
    // in front.
    for (CPathShape& s : offset.shapes()) {
      AppendCToolMarker(out.p, NextShapeJmpStart);
      AppendCToolMarker(out.p, EndJump);
      s.copy_to(*offset.path(), out.p);
    }
  }
  CloseRgnPath(&set);
  // The path closes with a jump as well. FinishContourToolpath ends a segment at the next EndJump,
  // so without this pair it would not write the last shape.
  AppendCToolMarker(out.p, RetractJmpStart);
  AppendCToolMarker(out.p, EndJump);
  const int16_t slot = GetOpDataIndex(op);
  DeleteStoredPath(kOpPathToolpath, slot);
  CPath target;
  if (!target.open_ex(kOpPathToolpath, slot, false, 1, type)) return 0;
  out.p.copy_to(target);
  target.close();
  return 0;
}

namespace {
void (*gGeometryDeleter)() = nullptr;
}  // namespace

// A later call replaces the earlier deleter, and null switches the deletion off again.
void SetComparisonGeometryDeleter(void (*deleter)()) { gGeometryDeleter = deleter; }

void DeleteComparisonSelection() {
  if (gGeometryDeleter) gGeometryDeleter();
}
