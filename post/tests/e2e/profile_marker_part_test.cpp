// A millimetre part on OpenCASCADE: a block 100 x 60 x 20 whose profile the solid profiler cuts
// in mode 1 at a depth through it. The rectangle profile (four lines) is selected; its start
// marker sits on the first side and its end marker on the third, trimmed 10 at the start and
// extended 5 at the end, side 1. A mill contour process on the solid is made by Do It with the
// Duz3 engine's level loops, posted with the shipped LinuxCNC post and read by LinuxCNC's
// interpreter (scripts/rs274.sh). Oracles: the stretch in closed form from the block's corners,
// the flat tool's centre offset by its radius off the sides and rolling round the two corners
// between; the exact distance of a point from the rectangle for the leads and every move below
// the block's top. The part saved to its file, closed and opened again regenerates the same
// toolpath, element by element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/process_class.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/workgroups.h"
#include "document/partio/part_document.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/regions/path_region_pending.h"
#include "post/tests/e2e/solid_part_posting.h"
#include "post/tests/run/nc_check_support.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/profile_compute.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/profiles/profile_markers.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_ops.h"
#include "toolpaths/contour/marker_contour.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/duz3/duz3_driver.h"
#include "toolpaths/duz3/duz3_fields.h"
#include "toolpaths/pocket/region_offset.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"
#include "platform/tests/support/test_skip.h"

using namespace nccheck;

namespace {

namespace OC = OpInfoContour;

constexpr double kLength = 100, kWidth = 60, kHeight = 20;  // the block [0, 100] x [0, 60] x [-20, 0]
constexpr double kRadius = 3;                                // the flat end mill's
constexpr double kLevel = -10;                               // the profile's depth and the cut's level
constexpr double kStartOffset = -10, kEndOffset = 5;
constexpr double kLeadRadius = 4, kLeadLine = 3;
constexpr double kTol = 0.01;  // the operation's tolerance
constexpr double kClearance = 25, kRetract = 10;
constexpr double kPi = 3.14159265358979323846;

struct P2 {
  double x, y;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator*(P2 a, double s) { return {a.x * s, a.y * s}; }
double Dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
double Norm(P2 a) { return std::hypot(a.x, a.y); }
P2 Unit(P2 a) { return a * (1 / Norm(a)); }

// The exact distance in XY of p from the rectangle [0, 100] x [0, 60]; negative inside.
double FromBlock(P2 p) {
  const double dx = std::max(-p.x, p.x - kLength), dy = std::max(-p.y, p.y - kWidth);
  if (dx <= 0 && dy <= 0) return std::max(dx, dy);
  return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
}

// A piece of the expected stretch: a segment a-b, or the arc about c of radius r from a to b
// turning the short way.
struct Piece {
  P2 a, b;
  bool arc = false;
  P2 c{0, 0};
  double length() const {
    if (!arc) return Norm(b - a);
    const double r = Norm(a - c);
    return r * std::acos(std::clamp(Dot(Unit(a - c), Unit(b - c)), -1.0, 1.0));
  }
  double distance(P2 p) const {
    if (!arc) {
      const P2 d = b - a;
      const double t = std::clamp(Dot(p - a, d) / Dot(d, d), 0.0, 1.0);
      return Norm(p - (a + d * t));
    }
    // Within the arc's sector: off the circle; outside it, to the nearer end.
    const P2 ua = Unit(a - c), ub = Unit(b - c), up = p - c;
    const double half = std::acos(std::clamp(Dot(ua, ub), -1.0, 1.0));
    const P2 mid = Unit(ua + ub);
    const double at = std::acos(std::clamp(Dot(Unit(up), mid), -1.0, 1.0));
    if (at <= half / 2 + 1e-12) return std::fabs(Norm(up) - Norm(a - c));
    return std::min(Norm(p - a), Norm(p - b));
  }
};

// One move the interpreter read: from, to, and for an arc its centre and turn (positive
// counter-clockwise).
struct Move {
  TPt3d from, to;
  bool arc = false, feed = false;
  TPt3d centre{0, 0, 0};
  double turn = 0;
  TPt3d at(double t) const {
    if (!arc) return from + (to - from) * t;
    const double r = std::hypot(from.x - centre.x, from.y - centre.y);
    const double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
    double sweep = std::atan2(to.y - centre.y, to.x - centre.x) - a0;
    if (turn > 0 && sweep <= 0) sweep += 2 * kPi;
    if (turn < 0 && sweep >= 0) sweep -= 2 * kPi;
    const double a = a0 + sweep * t;
    return {centre.x + r * std::cos(a), centre.y + r * std::sin(a), from.z + (to.z - from.z) * t};
  }
  double xyLength() const {
    if (!arc) return std::hypot(to.x - from.x, to.y - from.y);
    double len = 0;
    TPt3d prev = at(0);
    for (int k = 1; k <= 256; ++k) {
      const TPt3d q = at(k / 256.0);
      len += std::hypot(q.x - prev.x, q.y - prev.y);
      prev = q;
    }
    return len;
  }
  // The unit direction of travel in XY at fraction t.
  P2 direction(double t) const {
    if (!arc) return Unit(P2{to.x - from.x, to.y - from.y});
    const TPt3d q = at(t);
    const P2 radial{q.x - centre.x, q.y - centre.y};
    const P2 ccw{-radial.y, radial.x};
    return Unit(turn > 0 ? ccw : ccw * -1);
  }
};

std::vector<Move> MovesRead(const Interpreted& run) {
  std::vector<Move> out;
  TPt3d at{0, 0, 0};
  bool known = false;
  for (const std::string& l : run.lines) {
    const bool feed = l.find("STRAIGHT_FEED(") != l.npos, traverse = l.find("STRAIGHT_TRAVERSE(") != l.npos;
    if (feed || traverse) {
      const std::vector<double> a = CallArguments(l, feed ? "STRAIGHT_FEED" : "STRAIGHT_TRAVERSE");
      if (a.size() < 3) continue;
      const TPt3d to{a[0], a[1], a[2]};
      if (known) out.push_back(Move{at, to, false, feed});
      at = to;
      known = true;
    } else if (l.find("ARC_FEED(") != l.npos) {
      const std::vector<double> a = CallArguments(l, "ARC_FEED");
      if (a.size() < 6) continue;
      const TPt3d to{a[0], a[1], a[5]};
      Move m{at, to, true, true, {a[2], a[3], a[5]}, a[4]};
      out.push_back(m);
      at = to;
      known = true;
    }
  }
  return out;
}

// Do It hands a contour process without wireframe geometry to the surfacing group's creator,
// which hands it on to the contour generator; the stand-in does just that for every process the
// run takes.
void SurfacingGroupStandIn(std::vector<int16_t>& newOps) {
  newOps.clear();
  std::vector<int16_t> slots;
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    std::vector<int16_t> made;
    CreateContourOpsForProcess(p, false, false, made, nullptr);
    slots.insert(slots.end(), made.begin(), made.end());
  }
  OpSlotsToOpList(slots, newOps);
}

// A process group keeps the faces and edges of the solid selection it was made from, and opening
// the group selects them again: the solid selection's part of the group lists, as the
// application keeps them.
Handle SolidGroupList(ResType type) {
  if (type != FourCC("psol") && type != FourCC("pedg")) return nullptr;
  Handle h = nullptr;
  GetSolidSelectList().store_to(&h, type == FourCC("psol") ? kSolidListFace : kSolidListEdge, true);
  return h;
}
void RestoreSolidGroupSelection(int16_t group) {
  RestoreSolidSelection(GetDocRes(FourCC("psol"), group, true), GetDocRes(FourCC("pedg"), group, true));
}

bool AtLevel(const Move& m) { return std::fabs(m.from.z - kLevel) < 1e-3 && std::fabs(m.to.z - kLevel) < 1e-3; }

class ProfileMarkerPartRs274 : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_PROGRAM_FOLDER)
    KV_SKIP_MISSING("the OpenCASCADE module or the drop-cutter module is not built");
#else
    StartSolidMillPart("markers.kvp", KV_BI_MODULE, KV_PROGRAM_FOLDER);
    if (HasFatalFailure()) return;
    savedSources_ = GetProcGeoSourceHooks();
    savedSetters_ = GetInfoSetterHooks();
    savedRegionHooks_ = RegionEngineHooks::Get();
    savedEngine_ = GetContourEngineHooks();
    savedLeads_ = PocketEngineHooks::Get().leadSettings;
    savedPartOffsetZ_ = GetWPPartOffsetCoord(1, 2);
    hooked_ = true;
    // The tool comes to the part and leaves it at the clearance height.
    SetWPPartOffsetCoord(1, 2, kClearance);
    InstallContourOpCreator();
    SetOpCreator(10, SurfacingGroupStandIn);
    InstallRegionEngineHooks();
    InstallDuz3EngineHooks();
    InstallProfileMarkerContour();
    // A lead arc and a lead line at both ends of every pass.
    PocketEngineHooks::Get().leadSettings = [](const trOpInfo&, LeadSettings& out) {
      out = LeadSettings{};
      out.entry.radius = out.exit.radius = kLeadRadius;
      out.entry.line = out.exit.line = kLeadLine;
      return true;
    };
    ResetProfilerState();
    ResetProfileMarkers();
    ProfilerDisplayHooks d;
    d.partOpen = [] { return true; };
    d.stockZRange = [](int32_t, int16_t, double* b, double* t) {
      *b = -kHeight, *t = 0;
      return true;
    };
    d.anyViewShowsProfiles = [] { return true; };
    d.buttonEnabled = [] { return true; };
    SetProfilerDisplayHooks(d);
    // Before the profiler, whose marker block rides on the group's selection.
    OpServiceHooks ops = GetOpServiceHooks();
    ops.buildGroupList = SolidGroupList;
    ops.restoreGroupSelection = RestoreSolidGroupSelection;
    SetOpServiceHooks(ops);
    InstallProfiler();
    InstallProfileComputation();
#endif
  }
  void TearDown() override {
    // A part the document opened is closed the way the program closes it, which also gives back
    // the units of before it.
    if (rPart.open) ClosePart(true, false);
    ResetPartDocumentState();
    if (runFolderSet_) {
      if (hadRuntime_)
        setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
      else
        unsetenv("XDG_RUNTIME_DIR");
      SetProgramFolder(nullptr);
    }
    if (hooked_) {
      ResetProfileMarkers();
      ClearProfilerPaths();
      ResetProfilerState();
      SetProfilerDisplayHooks(ProfilerDisplayHooks{});
      SetProfileComputation(nullptr);
      SetProfilerPathHooks(ProfilerPathHooks{});
      PocketEngineHooks::Get().leadSettings = savedLeads_;
      GetContourEngineHooks() = savedEngine_;
      RegionEngineHooks::Get() = savedRegionHooks_;
      SetInfoSetterHooks(savedSetters_);
      SetProcGeoSourceHooks(savedSources_);
      SetWPPartOffsetCoord(1, 2, savedPartOffsetZ_);
    }
    if (!based_) return;
    EndSolidMillPart();
  }

  // Tool 1: a flat end mill of radius kRadius.
  static void MakeFlatTool() {
    ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(1), "", nullptr), 0);
    QVTools::GetTool(1)->SetTG(1);
    QVTools::GetTool(1)->SetTGPos(1);
    SetToolStatus(1, 2);
    SetMTlRad(1, kRadius);
    ASSERT_DOUBLE_EQ(GetMTlRad(1), kRadius);
  }

  // The block as a part solid in the part frame, every face of it in the solid selection.
  void MakeBlock() {
    const double m = 0.001;
    const CBiId block = BiPrimitiveBlock({0, 0, -kHeight * m}, {kLength * m, kWidth * m, 0});
    ASSERT_NE(uint64_t(block), 0u) << BiError();
    SolidRec r;
    r.bodyId = uint64_t(block);
    r.cs = int16_t(cs_);
    solid_ = AddSolidToList(r, "block");
    ASSERT_GT(solid_, 0);
    solidBody_ = GetSolidBiId(solid_);
    SetSolidType(solid_, 0);
    int faces = 0;
    for (CBiFace f = CBiBody(GetSolidBiId(solid_)).first_topology().first_face(); f.is(); f = f.next(), ++faces)
      GetSolidSelectList().AddWithValue(solid_, f.entity(), kSolidListFace, 0, false);
    ASSERT_EQ(faces, 6);
    ASSERT_TRUE(HasSolidSelection());
    CBox3d box;
    box.min = {0, 0, -kHeight};
    box.max = {kLength, kWidth, 0};
    ASSERT_TRUE(SetWPStockBox(wp_, 0, box));
  }

  // The contour's record: the Duz3 engine down to kLevel in one cut from the block's top, no
  // allowance, the retract plane above the block.
  static trOpInfo Record() {
    trOpInfo info = ContourInfo();
    info.set(OC::kClearanceHeight, kClearance);
    info.set(OC::kRetractHeight, kRetract);
    info.set(OpInfoCommon::kZValue, kClearance);
    info.set(OC::kZTop, 0.0);
    info.set(OC::kZBottom, kLevel);
    info.set(OC::kCutDepth, -kLevel);
    info.set(OC::kDepthStep, -kLevel);
    info.set(OC::kDepthCuts, uint16_t(1));
    info.set(OC::kSeveralDepths, uint8_t(0));
    info.set(OC::kXYOffset, 0.0);
    info.set(OC::kXYPasses, int16_t(0));
    info.set(OpInfoDuz3::kDepthValue, kLevel);
    info.set(OpInfoMill::GeneratorField(info), int32_t(2));
    info.set(OpInfoCommon::kTolerance, kTol);
    info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
    info.set(OpInfoCut::kOwnTolerance, kTol);
    info.set(OpInfoCommon::kSpindleSpeed, 3000.0);
    info.set(OpInfoCut::kEntryFeed, 200.0);
    info.set(OpInfoCut::kFeed, 600.0);
    return info;
  }

  // The profile cut through the block, its path selected with the markers placed as the user
  // places them: the start marker on the first side, the end marker on the third, the offsets
  // through the offset dialogs.
  void PlaceMarkers() {
    SetProcessListClassCache(-1);
    SetProfilerMode(1);
    SetProfilerDepth(kLevel);
    UpdateProfiles();
    ASSERT_EQ(ProfilerPathListCount(), 1);
    ASSERT_TRUE(ProfilerMarkersEnabled());
    SetProfilerPathSelected(0, true);
    int32_t sets = 0;
    ASSERT_EQ(MarkerApiGetSetCount(&sets), 0);
    ASSERT_EQ(sets, 1);
    ASSERT_EQ(MarkerApiSetSide(0, 1), 0);
    ASSERT_EQ(MarkerApiSetMarker(0, 0, 0, 0.5), 0);
    ASSERT_EQ(MarkerApiSetMarker(0, 1, 2, 0.5), 0);
    SliceToolSet* set = GetMarkerSet(0);
    ASSERT_NE(set, nullptr);
    SetMarkerFeature(*set, 2, 0);
    SetMarkerFeature(*set, 3, 2);
    SetMarkerOffsetFromDialog(kStartOffsetWindow, kStartOffset);
    SetMarkerOffsetFromDialog(kEndOffsetWindow, kEndOffset);
    ASSERT_NEAR(GetMarkerOffset(*set, 2), kStartOffset, 1e-9);
    ASSERT_NEAR(GetMarkerOffset(*set, 3), kEndOffset, 1e-9);
  }

  // The corners of the profile path in its order: the first side runs from corners[0] to
  // corners[1], the second to corners[2], the third to corners[3]. Each is a corner of the block.
  void ProfileCorners(std::vector<P2>& corners) {
    CPath& p = GetProfilerPath(0).path;
    ASSERT_EQ(p.count(), 4);
    corners.clear();
    for (int32_t i = 0; i < 4; ++i) {
      CFeature f;
      ASSERT_TRUE(p.get(i, f));
      ASSERT_EQ(int32_t(f.type), int32_t(kFeatLine));
      const TPt3d s = f.start(), e = f.end();
      if (i > 0) ASSERT_LT(std::hypot(s.x - corners.back().x, s.y - corners.back().y), 1e-6);
      if (i == 0) corners.push_back({s.x, s.y});
      corners.push_back({e.x, e.y});
    }
    for (const P2& c : corners) {
      const bool x = std::fabs(c.x) < 1e-6 || std::fabs(c.x - kLength) < 1e-6;
      const bool y = std::fabs(c.y) < 1e-6 || std::fabs(c.y - kWidth) < 1e-6;
      ASSERT_TRUE(x && y) << c.x << ", " << c.y;
    }
    corners.pop_back();  // the path closes on its start
  }

  std::string WriteToolTable() const {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream(path) << "T1 P1 D" << 2 * kRadius << " Z0\n";
    return path;
  }

  // The fixture's part as the open part of the part document: a millimetre part whose file is
  // to be markers.kvp in a folder of the test's own, its working copy the fixture's part
  // resources, and the working copies of later opens in a run folder of the test's own. The
  // part's tools take their units from the open part: this comes before they are made.
  void OpenAsPartDocument() {
    namespace fs = std::filesystem;
    fs::create_directories(dir_ + "parts");
    fs::create_directories(dir_ + "run");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    hadRuntime_ = runtime != nullptr;
    if (runtime) savedRuntime_ = runtime;
    setenv("XDG_RUNTIME_DIR", (dir_ + "run").c_str(), 1);
    SetProgramFolder(nullptr);
    runFolderSet_ = true;
    ASSERT_TRUE(SetPartFilePath(rPart, (dir_ + "parts/markers.kvp").c_str()));
    rPart.info.units = 0;
    rPart.open = 1;
    ASSERT_FALSE(PartUnitsInches());
  }

  // The part written to its file with its solid data, closed, and opened again through the part
  // document's own flows. The step that makes the part's CSs current again is the application's
  // and not here: the part frame is made current as it does.
  void SaveCloseAndReopen() {
    ASSERT_TRUE(rPart.open);
    const std::string file = PartFilePath(rPart);
    SetPartChanged(true);
    OSKClearMessageBoxLog();
    ASSERT_TRUE(SaveCurrentPart(1, true, 0)) << (OSKMessageBoxLog().empty() ? "" : OSKMessageBoxLog().front().text);
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(ClosePart(true, false));
    ASSERT_FALSE(rPart.open);
    ASSERT_FALSE(CBiBody(solidBody_).is()) << "the part's modeller database went with it";
    ASSERT_EQ(ProfilerPathListCount(), 0);
    ASSERT_TRUE(ExistingOps().empty());
    EXPECT_TRUE(IsMarkerListEmpty()) << "closing the part drops its markers";
    EXPECT_FALSE(HasSolidSelection()) << "closing the part empties the solid selection";

    Str255 name;
    const std::string leaf = "markers.kvp";
    name[0] = uint8_t(leaf.size());
    std::memcpy(name + 1, leaf.data(), leaf.size());
    ASSERT_TRUE(OpenPartFile(name, zmk_storeWD((dir_ + "parts/").c_str()), false))
        << (OSKMessageBoxLog().empty() ? "" : OSKMessageBoxLog().front().text);
    ASSERT_FALSE(PartUnitsInches()) << "the part's own units";
    ASSERT_TRUE(SetCurCS(cs_, false));
  }

  bool hooked_ = false, runFolderSet_ = false, hadRuntime_ = false;
  std::string savedRuntime_;
  CBiId solidBody_;
  double savedPartOffsetZ_ = 0;
  int32_t solid_ = 0;
  ProcGeoSourceHooks savedSources_;
  InfoSetterHooks savedSetters_;
  RegionEngineHooks savedRegionHooks_;
  ContourEngineHooks savedEngine_;
  decltype(PocketEngineHooks::Get().leadSettings) savedLeads_;
};

// The same elements in the same order: types, tool-control codes, ends within 1e-9.
void ExpectSamePath(const std::vector<CFeature>& after, const std::vector<CFeature>& before) {
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(int32_t(after[i].type), int32_t(before[i].type));
    if (after[i].type == kFeatCTool) {
      EXPECT_EQ(int32_t(after[i].u.ctool.code), int32_t(before[i].u.ctool.code));
      continue;
    }
    EXPECT_LT(Length(after[i].start() - before[i].start()), 1e-9);
    EXPECT_LT(Length(after[i].end() - before[i].end()), 1e-9);
  }
}

TEST_F(ProfileMarkerPartRs274, TheContourCutsTheMarkedStretchWithItsLeadsAndIsReadByTheInterpreter) {
  ASSERT_NO_FATAL_FAILURE(MakeFlatTool());
  ASSERT_NO_FATAL_FAILURE(MakeBlock());
  MakeProcess(1, Record(), 1);
  ASSERT_NO_FATAL_FAILURE(PlaceMarkers());
  ASSERT_TRUE(UsesProfileMarkers(1));
  std::vector<P2> k;
  ASSERT_NO_FATAL_FAILURE(ProfileCorners(k));

  // Do It.
  CreateOpsForProcessGroup();
  const std::vector<int16_t> ops = ExistingOps();
  ASSERT_EQ(ops.size(), 1u);
  ASSERT_FALSE(OpPath(ops[0]).empty());

  std::vector<std::string> lines;
  Interpreted run;
  ASSERT_NO_FATAL_FAILURE(PostAndRead(WriteToolTable(), lines, run));
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(lines.front(), "%");
  EXPECT_EQ(lines.back(), "%");

  // The stretch in closed form: the sides' directions u, their outward normals n, the tool's
  // centre r off each side and round the corners between.
  const P2 middle{kLength / 2, kWidth / 2};
  P2 u[3], n[3];
  for (int s = 0; s < 3; ++s) {
    u[s] = Unit(k[size_t(s) + 1] - k[size_t(s)]);
    n[s] = {u[s].y, -u[s].x};
    if (Dot(n[s], k[size_t(s)] - middle) < 0) n[s] = n[s] * -1;
  }
  const P2 start = k[0] + u[0] * -kStartOffset + n[0] * kRadius;
  const P2 end = k[3] + n[2] * kRadius + u[2] * kEndOffset;
  const std::vector<Piece> want = {
      {start, k[1] + n[0] * kRadius},
      {k[1] + n[0] * kRadius, k[1] + n[1] * kRadius, true, k[1]},
      {k[1] + n[1] * kRadius, k[2] + n[1] * kRadius},
      {k[2] + n[1] * kRadius, k[2] + n[2] * kRadius, true, k[2]},
      {k[2] + n[2] * kRadius, k[3] + n[2] * kRadius},
      {k[3] + n[2] * kRadius, end},
  };
  double wantLength = 0;
  for (const Piece& p : want) wantLength += p.length();
  EXPECT_NEAR(wantLength, (Norm(k[1] - k[0]) + kStartOffset) + Norm(k[2] - k[1]) + Norm(k[3] - k[2]) + kEndOffset +
                              kPi * kRadius,
              1e-9);
  auto onStretch = [&](const TPt3d& q) {
    double d = 1e300;
    for (const Piece& p : want) d = std::min(d, p.distance({q.x, q.y}));
    return d;
  };

  const std::vector<Move> moves = MovesRead(run);
  ASSERT_FALSE(moves.empty());
  // Nothing below the block's top comes nearer its sides than the tool's radius, nothing goes
  // below the level, and every cut across below the top is at the level: the engine's one level.
  for (const Move& m : moves) {
    if (m.feed && std::hypot(m.to.x - m.from.x, m.to.y - m.from.y) > 1e-9 && std::min(m.from.z, m.to.z) < -1e-3)
      EXPECT_TRUE(AtLevel(m)) << m.from.z << " to " << m.to.z;
    for (int s = 0; s <= 32; ++s) {
      const TPt3d q = m.at(s / 32.0);
      EXPECT_GE(q.z, kLevel - 1e-3);
      if (q.z < -1e-3) EXPECT_GE(FromBlock({q.x, q.y}), kRadius - kTol) << q.x << ", " << q.y << ", " << q.z;
    }
  }

  // The cut at the level: one run of feeds, the entry moves, the stretch, the exit moves.
  std::vector<Move> cut;
  size_t runs = 0;
  bool inRun = false;
  for (const Move& m : moves) {
    const bool level = m.feed && AtLevel(m);
    if (level && !inRun) ++runs;
    if (level && std::hypot(m.to.x - m.from.x, m.to.y - m.from.y) > 1e-9) cut.push_back(m);
    inRun = level;
  }
  ASSERT_EQ(runs, 1u) << Joined(run.lines);
  // The moves all of whose points lie on the stretch.
  std::vector<bool> on(cut.size());
  for (size_t i = 0; i < cut.size(); ++i) {
    bool all = true;
    for (int s = 0; s <= 16 && all; ++s) all = onStretch(cut[i].at(s / 16.0)) < kTol;
    on[i] = all;
  }
  const auto first = std::find(on.begin(), on.end(), true);
  ASSERT_NE(first, on.end()) << Joined(run.lines);
  const size_t a = size_t(first - on.begin());
  size_t b = a;
  while (b + 1 < on.size() && on[b + 1]) ++b;
  for (size_t i = b + 1; i < on.size(); ++i) EXPECT_FALSE(on[i]) << "the stretch is cut once";
  // The stretch from its start to its end, all of it.
  EXPECT_NEAR(cut[a].from.x, start.x, kTol);
  EXPECT_NEAR(cut[a].from.y, start.y, kTol);
  EXPECT_NEAR(cut[b].to.x, end.x, kTol);
  EXPECT_NEAR(cut[b].to.y, end.y, kTol);
  double length = 0;
  for (size_t i = a; i <= b; ++i) length += cut[i].xyLength();
  EXPECT_NEAR(length, wantLength, 2 * kTol);
  // The entry before it and the exit after it, off the block, joining the stretch along its
  // direction there and no longer than a lead arc's half turn and a lead line.
  ASSERT_GT(a, 0u) << "entry moves";
  ASSERT_LT(b + 1, cut.size()) << "exit moves";
  double entry = 0, exit = 0;
  for (size_t i = 0; i < a; ++i) entry += cut[i].xyLength();
  for (size_t i = b + 1; i < cut.size(); ++i) exit += cut[i].xyLength();
  EXPECT_GT(entry, kLeadLine);
  EXPECT_GT(exit, kLeadLine);
  EXPECT_LT(entry, kPi * kLeadRadius + kLeadLine + kTol);
  EXPECT_LT(exit, kPi * kLeadRadius + kLeadLine + kTol);
  EXPECT_GT(Dot(cut[a - 1].direction(1), u[0]), 1 - 1e-4);
  EXPECT_GT(Dot(cut[b + 1].direction(0), u[2]), 1 - 1e-4);
}

// The process group keeps the marker set: with the markers and the process list gone and the
// profiles computed again, opening the group gives them back and Do It makes the same toolpath.
TEST_F(ProfileMarkerPartRs274, TheGroupsMarkersGiveTheSameToolpathAfterTheProfilesAreComputedAgain) {
  ASSERT_NO_FATAL_FAILURE(MakeFlatTool());
  ASSERT_NO_FATAL_FAILURE(MakeBlock());
  MakeProcess(1, Record(), 1);
  ASSERT_NO_FATAL_FAILURE(PlaceMarkers());
  CreateOpsForProcessGroup();
  const std::vector<int16_t> first = ExistingOps();
  ASSERT_EQ(first.size(), 1u);
  const std::vector<CFeature> before = OpPath(first[0]);
  ASSERT_FALSE(before.empty());
  const int16_t group = GetOpProcessID(first[0]);
  ASSERT_GT(group, 0);

  ResetProfileMarkers();
  ClearProfilerPaths();
  ClearProcessList();
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathListCount(), 1);
  ASSERT_TRUE(IsMarkerListEmpty());
  OpenProcessGroup(group);
  ASSERT_EQ(GetProcessStatus(1), 2);
  ASSERT_EQ(MarkerSetCount(), 1);
  SliceToolSet* set = GetMarkerSet(0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(GetMarkerSetSide(0), 1);
  EXPECT_NEAR(GetMarkerOffset(*set, 2), kStartOffset, 1e-9);
  EXPECT_NEAR(GetMarkerOffset(*set, 3), kEndOffset, 1e-9);

  // The first operation taken away, so that the one compared is the one made again.
  KillOp(first[0]);
  ASSERT_TRUE(ExistingOps().empty());
  CreateOpsForProcessGroup();
  const std::vector<int16_t> made = ExistingOps();
  ASSERT_EQ(made.size(), 1u);
  ExpectSamePath(OpPath(made[0]), before);
}

// The part saved to its file with the block, the process group with its face selection and its
// marker set, closed and opened again: the block comes back from the file's solid data, the
// profiles are computed again over it, and the operation regenerated as Redo All does it (its
// group opened, Do It over the group) is the toolpath made before the save, element by element.
TEST_F(ProfileMarkerPartRs274, ThePartSavedAndReopenedGivesTheSameToolpathOnRegeneration) {
  ASSERT_NO_FATAL_FAILURE(OpenAsPartDocument());
  ASSERT_NO_FATAL_FAILURE(MakeFlatTool());
  ASSERT_NO_FATAL_FAILURE(MakeBlock());
  MakeProcess(1, Record(), 1);
  ASSERT_NO_FATAL_FAILURE(PlaceMarkers());
  CreateOpsForProcessGroup();
  const std::vector<int16_t> first = ExistingOps();
  ASSERT_EQ(first.size(), 1u);
  const int16_t op = first[0];
  const std::vector<CFeature> before = OpPath(op);
  ASSERT_FALSE(before.empty());
  const int16_t group = GetOpProcessID(op);
  ASSERT_GT(group, 0);
  ASSERT_TRUE(GroupHasGeoList(op, 4)) << "the group's faces";
  ASSERT_NE(Get1ResInFile(refnums.docRefNum, FourCC("pslc"), group, false), nullptr) << "the group's marker set";

  ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen());
  EXPECT_DOUBLE_EQ(GetMTlRad(1), kRadius);

  // The block read back from the part file: the same body, passing OpenCASCADE's own check, of
  // the block's volume in cubic metres and with its six faces.
  ASSERT_EQ(GetSolidBiId(solid_), solidBody_);
  ASSERT_TRUE(CBiBody(solidBody_).is());
  EXPECT_EQ(CBiBody(solidBody_).check(), 0);
  {
    double area = 0, volume = 0, areaBound = 0, volumeBound = 0;
    CBiEntity(solidBody_).mass_props(1e-6, &area, &volume, &areaBound, &volumeBound);
    EXPECT_NEAR(volume, kLength * kWidth * kHeight * 1e-9, 1e-12);
  }
  int faces = 0;
  for (CBiFace f = CBiBody(solidBody_).first_topology().first_face(); f.is(); f = f.next()) ++faces;
  EXPECT_EQ(faces, 6);
  EXPECT_FALSE(HasSolidSelection());
  EXPECT_TRUE(IsMarkerListEmpty());
  const std::vector<int16_t> reopened = ExistingOps();
  ASSERT_EQ(reopened, first);
  EXPECT_EQ(OpPath(op).size(), before.size()) << "the stored toolpath read back";
  EXPECT_EQ(GetOpProcessID(op), group);

  // The profiles computed again over the block read back.
  EXPECT_EQ(ProfilerMode(), 1);
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathListCount(), 1);

  // Regenerated: the operation's frame and work group current, its group opened, Do It.
  SetCurOpCS(uint16_t(GetOpCS(op)));
  SetCurPathCS(uint16_t(GetOpEffectiveCS(op)));
  ASSERT_TRUE(SetCurWG(GetOpWorkgroup(op)));
  OpenProcessGroup(group);
  SetCurrentGroupId(group);
  ASSERT_EQ(GetProcessStatus(1), 2);
  // The group gave back the six faces and the marker set with its side and offsets.
  ASSERT_TRUE(HasSolidSelection());
  int selected = 0;
  for (CBiFace f = CBiBody(solidBody_).first_topology().first_face(); f.is(); f = f.next())
    if (GetSolidSelectList().Contains(solid_, f.entity())) ++selected;
  EXPECT_EQ(selected, 6);
  ASSERT_EQ(MarkerSetCount(), 1);
  SliceToolSet* set = GetMarkerSet(0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(GetMarkerSetSide(0), 1);
  EXPECT_NEAR(GetMarkerOffset(*set, 2), kStartOffset, 1e-9);
  EXPECT_NEAR(GetMarkerOffset(*set, 3), kEndOffset, 1e-9);
  ASSERT_TRUE(UsesProfileMarkers(1));

  // A feed the process does not have, put into the operation read back: the operation compared
  // below is the one the regeneration made from the process, not the one the file gave back.
  trOpInfo old;
  GetOpInfo(&old, op);
  ASSERT_DOUBLE_EQ(old.get(OpInfoCut::kFeed), 600.0);
  old.set(OpInfoCut::kFeed, 1234.0);
  SetOpInfo(op, old);
  CreateOpsForProcessGroup();
  const std::vector<int16_t> made = ExistingOps();
  ASSERT_EQ(made.size(), 1u) << "the regenerated operation takes the place of the old one";
  trOpInfo regenerated;
  GetOpInfo(&regenerated, made[0]);
  EXPECT_DOUBLE_EQ(regenerated.get(OpInfoCut::kFeed), 600.0);
  ExpectSamePath(OpPath(made[0]), before);
}

}  // namespace
