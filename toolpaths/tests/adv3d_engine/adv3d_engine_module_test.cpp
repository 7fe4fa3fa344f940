// Our engine module opened with dlopen and answered command by command behind a host double:
// the double answers the engine's requests from a small dome mesh, writes the files the engine
// asks for and records what comes back.
#include "services/plugin_registries.h"
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/adv3d/adv3d_tool_levels.h"
#include "toolpaths/adv3d/engine/adv3d_engine.h"
#include "toolpaths/tests/adv3d_engine/adv3d_engine_fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace adv3dengine;
namespace fs = std::filesystem;

// The host's named-callback registry, as the program exports it.
std::map<std::string, NamedCallbackProc> gNamed;
// Answers 0 when added, -1 for a null or empty name, -2 for a null procedure and -3 for a name
// already taken, in which case emplace keeps the first procedure.
int32_t qv_AddNamedCallback(const char* name, NamedCallbackProc proc) {
  if (!name || !*name) return -1;
  if (!proc) return -2;
  return gNamed.emplace(name, proc).second ? 0 : -3;
}

namespace {

// A test sets the upper fields before it runs the engine, HostCallback fills the lower ones, and
// the test then checks them. Assigning a new Host{} resets both halves.
struct Host {
  // Answers.
  bool inch = false;
  // The defaults make a ball tool: the corner radius is half the diameter.
  double diameter = 4, corner = 2;  // in the part's units
  double stockTop = 0;
  int32_t stlAnswer = 1;
  bool damageStl = false;
  bool containment = true;
  std::string script;  // the containment file's text
  int32_t cntCount = 1;
  std::vector<int32_t> outer{0}, islands;
  // Negative never stops. Otherwise this many progress requests pass and the next one is told to
  // stop.
  int stopAfterProgress = -1;
  // Heard.
  std::vector<uint32_t> requests;
  std::vector<Adv3DRegistration> registrations;
  // One toolpath stream, from its start request to its end request, with the moves sent between
  // them.
  struct Piece {
    int16_t op;
    std::vector<Adv3DMove> moves;
    bool ended = false;
  };
  std::vector<Piece> pieces;
  std::vector<Adv3DOpStatusRecord> statuses;
  int progressCount = 0;
  std::vector<int16_t> expectedAtStart;  // expectedPieces of the current op at request 2
  std::vector<std::string> engineFiles;
};
// The callback's context carries the run record, so the double is reached through this pointer. It
// must be set before the module is called.
Host* gHost = nullptr;
SurfEngine::DropMesh gMesh;

// The length is bounded because a name that fills its field has no terminating zero.
std::string Text(const char* field) { return std::string(field, strnlen(field, kAdv3DNameMax)); }

// Answers as the host would and logs every request first, even those it has no case for. The
// context is null outside a run, so `run` is used only in cases sent during one.
int32_t HostCallback(uint32_t request, void* record, void* context) {
  Host& h = *gHost;
  h.requests.push_back(request);
  auto* run = static_cast<Adv3DRunRecord*>(context);
  // Turns millimetres into the part's units.
  const double k = h.inch ? 1 / 25.4 : 1;
  switch (request) {
    case kAdv3DRegister:
      h.registrations.push_back(*static_cast<Adv3DRegistration*>(record));
      return 1;
    case kAdv3DToolData: {
      auto* t = static_cast<Adv3DToolRequest*>(record);
      t->tool.inch = h.inch ? 1 : 0;
      t->tool.cuttingDiameter = t->tool.tipDiameter = h.diameter;
      t->tool.cornerRad = h.corner;
      return 1;
    }
    case kAdv3DStockZ:
      static_cast<Adv3DStockZRecord*>(record)->top = h.stockTop;
      return 1;
    case kAdv3DStlExport: {
      auto* r = static_cast<Adv3DStlRecord*>(record);
      // The engine asks for 0.01 mm in the part's units, which is about 0.000394 for an inch part.
      EXPECT_NEAR(r->tolerance, 0.01 * k, 1e-12);
      // The key is the first operation of the run, whichever operation is current.
      EXPECT_EQ(r->key, run->ops.front());
      // A refusal leaves before any file is written.
      if (h.stlAnswer != 1) return h.stlAnswer;
      // The part's faces split over the two files; the stock a box below them.
      SurfEngine::DropMesh a = gMesh, b = gMesh;
      // Of the 512 triangles of the 16 x 16 grid, 256 go to each file. Both copies keep all
      // vertices, which does no harm because WriteStl writes only the corners that the indices
      // name.
      const size_t half = gMesh.TriangleCount() / 2;
      a.indices.resize(3 * half);
      a.faces.resize(half);
      b.indices.erase(b.indices.begin(), b.indices.begin() + long(3 * half));
      b.faces.resize(gMesh.TriangleCount() - half);
      // Coordinates go out unscaled, so the files are in millimetres for an inch part too.
      EXPECT_TRUE(WriteStl(Text(r->path[0]), a));
      EXPECT_TRUE(WriteStl(Text(r->path[1]), b));
      SurfEngine::DropMesh stock;
      // The stock reaches 9 each way and the part 10, so a cut bounded by the stock can be told
      // from one bounded by the part.
      stock.vertices = {{-9, -9, -5}, {9, -9, -5}, {9, 9, -5}, {-9, 9, -5}};
      stock.indices = {0, 1, 2, 0, 2, 3};
      stock.faces = {0, 0};
      EXPECT_TRUE(WriteStl(Text(r->path[2]), stock));
      for (int i = 0; i < 3; ++i) h.engineFiles.push_back(Text(r->path[i]));
      // Cuts into the last record but leaves the count in the header as it was, so the file is too
      // short for its own count.
      if (h.damageStl) fs::resize_file(Text(r->path[1]), fs::file_size(Text(r->path[1])) - 7);
      return 1;
    }
    case kAdv3DBoundaryFiles: {
      auto* r = static_cast<Adv3DBoundaryHandOver*>(record);
      EXPECT_EQ(r->key, run->ops.front());
      // Answering 0 without writing a file tells the engine that the run has no containment.
      if (!h.containment) return 0;
      std::ofstream(Text(r->dest[0])) << h.script;
      h.engineFiles.push_back(Text(r->dest[0]));
      r->cntCount = h.cntCount;
      EXPECT_EQ(r->fillLists, 1);
      r->count1 = int32_t(h.outer.size());
      // The numbers are places in the script's order of entities: 0 is the first boundary in the
      // text.
      for (size_t i = 0; i < h.outer.size(); ++i) r->list1[i] = h.outer[i];
      r->count2 = int32_t(h.islands.size());
      for (size_t i = 0; i < h.islands.size(); ++i) r->list2[i] = h.islands[i];
      return 1;
    }
    case kAdv3DProgress: {
      auto* r = static_cast<Adv3DProgressRecord*>(record);
      EXPECT_EQ(r->op, run->currentOp);
      // Compared before the count goes up. With a limit of 3, the requests that find 0, 1 and 2
      // pass and the fourth is stopped.
      if (h.stopAfterProgress >= 0 && h.progressCount >= h.stopAfterProgress) r->stop = 1;
      ++h.progressCount;
      return 1;
    }
    case kAdv3DToolpathStart:
      // Position and current operation must move together, or the stream would be filed under the
      // wrong operation.
      EXPECT_EQ(run->ops[size_t(run->position)], run->currentOp);
      // operator[] gives 0 for an operation the engine never announced, so a missing entry shows
      // up as a wrong number in the test.
      h.expectedAtStart.push_back(run->expectedPieces[run->currentOp]);
      h.pieces.push_back({run->currentOp, {}, false});
      return 1;
    case kAdv3DLine:
      // A move belongs inside an open stream. EXPECT doesn't leave the function, so the next line
      // checks again before it calls back() on a list that may be empty.
      EXPECT_FALSE(h.pieces.empty() || h.pieces.back().ended);
      if (!h.pieces.empty()) h.pieces.back().moves.push_back(*static_cast<Adv3DMove*>(record));
      return 1;
    case kAdv3DToolpathEnd:
      EXPECT_FALSE(h.pieces.empty() || h.pieces.back().ended);
      if (!h.pieces.empty()) h.pieces.back().ended = true;
      return 1;
    case kAdv3DOpStatus:
      h.statuses.push_back(*static_cast<Adv3DOpStatusRecord*>(record));
      return 0;
    default:
      return 0;
  }
}

// "ekBoundary" entities as the host's writer makes them: a point list and its numbers, an arc's
// centre numbered with 0x4000000 (clockwise) or 0x5000000 (counter-clockwise) added.
std::string RectEntity(int n, double x0, double y0, double x1, double y1) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "// 2D boundary\n  entity ekBoundary%d = Create2DBoundary(\n"
                "                [r: %f, %f,\n                    %f, %f,\n"
                "                    %f, %f,\n                    %f, %f,\n"
                "                    %f, %f],\n"
                "                [i: 0,\n                    1,\n                    2,\n"
                "                    3,\n                    4],\n                true);\n\n",
                n, x0, y0, x1, y0, x1, y1, x0, y1, x0, y0);
  return buf;
}

// Loads the real module for each test and points the double at this fixture's host_. The temporary
// folder is the only place the engine is given for its files, which is how leftovers are noticed.
class Adv3DEngineModule : public ::testing::Test {
 public:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-engine-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    tmp_ = tmpl;
    // Set before the module is loaded and run, so that its work folder lands inside tmp_, where
    // WorkFolderLeft looks.
    setenv("TMPDIR", tmp_.c_str(), 1);
    // Names left from an earlier test would make the module's registration answer -3.
    gNamed.clear();
    module_ = dlopen(KV_SURFMILL3, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    run_ = reinterpret_cast<Adv3DRunProc>(dlsym(module_, kAdv3DEntryName));
    ASSERT_NE(run_, nullptr);
    gHost = &host_;
    // Cells are 1.25 mm wide, so the grid's x and y survive the rounding to floats exactly.
    gMesh = DomeMesh(10, 16);
    host_.script = RectEntity(0, -6, -5, 6, 5);
  }
  void TearDown() override {
    if (module_) dlclose(module_);
    gHost = nullptr;
    unsetenv("TMPDIR");
    fs::remove_all(tmp_);
  }
  int32_t Generate(Adv3DRunRecord& run) { return run_(kAdv3DGenerate, HostCallback, &run); }
  // Operation 12 belongs to process 2 and 13 to process 3; tests that set values for a process
  // rely on this.
  static Adv3DRunRecord Run(std::vector<int16_t> ops) {
    Adv3DRunRecord r;
    r.ops = ops;
    for (int16_t op : ops) r.processOf[op] = int16_t(op - 10);
    return r;
  }
  // tmp_ is empty again once the engine has removed what it made there.
  bool WorkFolderLeft() const { return !fs::is_empty(tmp_); }
  // An unregistered name gives a null pointer, and the lookup adds an empty entry to gNamed, so
  // check the map's size before calling this.
  Adv3DApiGetInfoProc Get() { return reinterpret_cast<Adv3DApiGetInfoProc>(gNamed["cbAdv3DApiGetInfo"]); }
  Adv3DApiSetInfoProc Set() { return reinterpret_cast<Adv3DApiSetInfoProc>(gNamed["cbAdv3DApiSetInfo"]); }

  std::string tmp_;
  void* module_ = nullptr;
  Adv3DRunProc run_ = nullptr;
  Host host_;
};

TEST_F(Adv3DEngineModule, TheStartRegistersTheProcessOnceAndItsNamedCallbacks) {
  EXPECT_EQ(run_(kAdv3DStart, HostCallback, nullptr), 0);
  ASSERT_EQ(host_.registrations.size(), 1u);
  EXPECT_EQ(host_.requests, (std::vector<uint32_t>{kAdv3DRegister}));
  EXPECT_STREQ(host_.registrations[0].name, "Advanced 3D Machining");
  EXPECT_GT(std::strlen(host_.registrations[0].textA), 0u);
  ASSERT_EQ(gNamed.size(), 2u);
  const Adv3DApiGetInfoProc get = Get();
  const Adv3DApiSetInfoProc set = Set();
  ASSERT_TRUE(get && set);
  double v = -1;
  int32_t i = -1;
  char text[64] = "unset";
  // The module may stay mapped between tests (the C++ runtime's unique symbols keep it loaded),
  // so these processes are ones no run of the other tests uses.
  // A process without values of its own: the stepover of the tool (0), the angle 0, raster.
  EXPECT_EQ(get(53, kAdv3DKeyStepover, nullptr, &v, nullptr), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(get(53, kAdv3DKeyStrategy, &i, &v, text), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(i, 1);
  EXPECT_STREQ(text, "1");
  const double stepover = 2.5;
  // The value can come as a double, as an integer or as text; these three calls use one form each.
  EXPECT_EQ(set(53, kAdv3DKeyStepover, 0, &stepover, nullptr), 0);
  EXPECT_EQ(set(53, kAdv3DKeyAngle, 30, nullptr, nullptr), 0);  // the integer form
  EXPECT_EQ(set(55, kAdv3DKeyAngle, 0, nullptr, "12.75"), 0);    // the text form
  // Each entry breaks one rule: range, a whole number for the strategy, a known key, a valid
  // process or a fully numeric text. 65539 is 65536 + 3, so it would pass as process 3 if it were
  // cut to 16 bits before the check.
  const double zero = 0, negative = -1, nan = NAN, half = 1.5, one = 1;
  const struct {
    int32_t process;
    int32_t key;
    const double* value;
    const char* text;
  } refused[] = {{53, kAdv3DKeyStepover, &zero, nullptr}, {53, kAdv3DKeyStepover, &negative, nullptr},
                 {53, kAdv3DKeyAngle, &nan, nullptr},     {53, kAdv3DKeyStrategy, &half, nullptr},
                 {53, 9, &one, nullptr},                  {0, kAdv3DKeyAngle, &one, nullptr},
                 {100, kAdv3DKeyAngle, &one, nullptr},    {65539, kAdv3DKeyAngle, &one, nullptr},
                 {53, kAdv3DKeyAngle, nullptr, "12 deg"}, {53, kAdv3DKeyAngle, nullptr, ""}};
  for (const auto& r : refused) EXPECT_EQ(set(r.process, r.key, 0, r.value, r.text), -1) << r.key;
  // Still 2.5 after two refused stepovers, so a refused call changes nothing.
  EXPECT_EQ(get(53, kAdv3DKeyStepover, &i, &v, text), 0);
  EXPECT_EQ(v, 2.5);
  EXPECT_EQ(i, 3) << "rounded to the nearest whole number";
  EXPECT_STREQ(text, "2.5");
  EXPECT_EQ(get(53, kAdv3DKeyAngle, nullptr, &v, nullptr), 0);
  EXPECT_EQ(v, 30);
  EXPECT_EQ(get(55, kAdv3DKeyAngle, nullptr, nullptr, text), 0);
  EXPECT_STREQ(text, "12.75");
  // Process 54 lies between two that were set and still has the default, so values don't spill
  // over to neighbours.
  EXPECT_EQ(get(54, kAdv3DKeyAngle, nullptr, &v, nullptr), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(get(53, 9, &i, &v, text), -1);
  // A call with nowhere to put the value is refused.
  EXPECT_EQ(get(53, kAdv3DKeyAngle, nullptr, nullptr, nullptr), -1);
  // A value of many digits reads back the same from its text.
  const double third = 1.0 / 3;
  // One third has no short decimal form, so text cut to a few digits would read back as another
  // number.
  EXPECT_EQ(set(56, kAdv3DKeyAngle, 0, &third, nullptr), 0);
  EXPECT_EQ(get(56, kAdv3DKeyAngle, nullptr, nullptr, text), 0);
  EXPECT_EQ(std::strtod(text, nullptr), third);
  // A start without a host callback registers nothing and does not fail.
  EXPECT_EQ(run_(kAdv3DStart, nullptr, nullptr), 0);
  EXPECT_EQ(host_.registrations.size(), 1u);
}

TEST_F(Adv3DEngineModule, EachCommandAnswersWhatTheHostCountsOn) {
  Adv3DNameArg name;
  name.process = 1;
  EXPECT_EQ(run_(kAdv3DProcessName, nullptr, &name), 0);
  EXPECT_STREQ(name.text, "Advanced 3D Machining");
  int16_t op = 12;
  Adv3DOpListArg list{12, 13};
  const struct {
    int32_t command;
    void* arg;
    int32_t answer;
  } cases[] = {{kAdv3DCreateOps, &op, 1},     {kAdv3DWantsCompatible, &op, 0},
               {kAdv3DWithFirstOp, &op, 1},   {kAdv3DCheckProcess, &op, 0},
               {kAdv3DGeometryCheck, &op, 0}, {kAdv3DProcessEvent14, &op, 0},
               {kAdv3DDialogOpen, nullptr, 0}, {kAdv3DSlice, nullptr, 0},
               {kAdv3DBatchOps, &list, 0},    {kAdv3DOpEvent, &op, 0},
               {kAdv3DDocumentClosing, nullptr, 0}, {7, nullptr, 0},
               {99, &op, 0},                  {-1, nullptr, 0},
               // Null records where one is needed.
               {kAdv3DProcessName, nullptr, 0}, {kAdv3DGenerate, nullptr, 0}};
  // The commands run with a working callback so that the check below can show that none of them
  // sends a request.
  for (const auto& c : cases) EXPECT_EQ(run_(c.command, HostCallback, c.arg), c.answer) << c.command;
  EXPECT_TRUE(host_.requests.empty());
  // The arguments are the host's own records, and these commands must leave them as they were.
  EXPECT_EQ(op, 12);
  EXPECT_EQ(list, (Adv3DOpListArg{12, 13}));
}

TEST_F(Adv3DEngineModule, ARunStreamsEveryOperationWhole) {
  Adv3DRunRecord run = Run({12, 13});
  host_.stockTop = 4;
  ASSERT_EQ(Generate(run), 0);
  ASSERT_EQ(host_.pieces.size(), 2u);
  EXPECT_EQ(host_.expectedAtStart, (std::vector<int16_t>{1, 1}));
  EXPECT_EQ(run.expectedPieces, (std::map<int16_t, int16_t>{{12, 1}, {13, 1}}));
  // The dome's top is -2 + 6 = 4, level with the stock top, so links run at 4 + 5 = 9.
  const double safe = std::max(4.0, DomeZ(0, 0)) + 5;
  // The engine saw the part only through STL files, so the expected heights need the same rounding
  // to floats to agree within 1e-9.
  const SurfEngine::DropMesh mesh = AsFloats(gMesh);
  const SurfEngine::DropTool ball{2, 2};
  for (size_t i = 0; i < 2; ++i) {
    const Host::Piece& p = host_.pieces[i];
    EXPECT_EQ(p.op, run.ops[i]);
    EXPECT_TRUE(p.ended);
    ASSERT_GT(p.moves.size(), 4u);
    EXPECT_EQ(p.moves.front().kind, 0);
    EXPECT_EQ(p.moves.front().z, safe);
    EXPECT_EQ(p.moves.back().z, safe);
    int cutting = 0;
    for (size_t k = 0; k < p.moves.size(); ++k) {
      const Adv3DMove& m = p.moves[k];
      if (m.kind == 0) {
        // Links: rises to the safe height, moves over at it, comes down onto the next cut.
        const bool up = m.z == safe;
        const bool down = k + 1 < p.moves.size() && p.moves[k + 1].kind != 0;
        EXPECT_TRUE(up || down) << k;
        continue;
      }
      ++cutting;
      EXPECT_TRUE(m.x >= -6 - 1e-9 && m.x <= 6 + 1e-9 && m.y >= -5 - 1e-9 && m.y <= 5 + 1e-9);
      // Drop's height less the corner radius of 2 gives the tip, which is the point the moves
      // describe.
      const double tip = SurfEngine::Drop(mesh, ball, m.x, m.y).height - 2;
      EXPECT_NEAR(m.z, tip, 1e-9);
    }
    // Keeps the loop from passing on a toolpath made of links alone.
    EXPECT_GT(cutting, 20);
  }
  // Stepover 10 % of the diameter (0.4) across [-5, 5]: 26 passes, one progress after each.
  EXPECT_EQ(host_.progressCount, 2 * 26);
  ASSERT_EQ(host_.statuses.size(), 2u);
  EXPECT_EQ(host_.statuses[0].op, 12);
  EXPECT_EQ(host_.statuses[1].op, 13);
  EXPECT_EQ(host_.statuses[0].status, 101);
  // The inputs are fetched once for the run; the engine's files are gone.
  int exports = 0, boundaries = 0;
  for (uint32_t r : host_.requests) {
    exports += r == kAdv3DStlExport;
    boundaries += r == kAdv3DBoundaryFiles;
  }
  EXPECT_EQ(exports, 1);
  EXPECT_EQ(boundaries, 1);
  // The paths were noted while the files existed, so this checks the very files the engine named.
  for (const std::string& f : host_.engineFiles) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_FALSE(WorkFolderLeft());
}

TEST_F(Adv3DEngineModule, AnInchPartGivesTheSameMillimetreToolpath) {
  Adv3DRunRecord metric = Run({12});
  host_.stockTop = 3;
  ASSERT_EQ(Generate(metric), 0);
  // Copied, because the next line replaces the host and its pieces. gHost stays valid, since the
  // assignment keeps host_ at its address.
  const std::vector<Adv3DMove> mm = host_.pieces.at(0).moves;
  host_ = Host{};
  host_.script = RectEntity(0, -6, -5, 6, 5);
  host_.inch = true;
  // Tool and stock top are given in inches here, while the boundary text stays in millimetres, as
  // the STL files do.
  host_.diameter = 4 / 25.4;
  host_.corner = 2 / 25.4;
  host_.stockTop = 3 / 25.4;
  Adv3DRunRecord inch = Run({12});
  ASSERT_EQ(Generate(inch), 0);
  const std::vector<Adv3DMove>& in = host_.pieces.at(0).moves;
  ASSERT_EQ(in.size(), mm.size());
  for (size_t i = 0; i < mm.size(); ++i) {
    EXPECT_NEAR(in[i].x, mm[i].x, 1e-9);
    EXPECT_NEAR(in[i].y, mm[i].y, 1e-9);
    EXPECT_NEAR(in[i].z, mm[i].z, 1e-9);
    EXPECT_EQ(in[i].kind, mm[i].kind);
  }
}

TEST_F(Adv3DEngineModule, WithoutContainmentTheStocksBoxIsCut) {
  host_.containment = false;
  host_.diameter = 6;
  host_.corner = 0;
  Adv3DRunRecord run = Run({12});
  ASSERT_EQ(Generate(run), 0);
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const Adv3DMove& m : host_.pieces.at(0).moves) {
    // Links are left out, so the extremes describe cutting moves alone.
    if (m.kind == 0) continue;
    x0 = std::min(x0, m.x), x1 = std::max(x1, m.x), y0 = std::min(y0, m.y), y1 = std::max(y1, m.y);
  }
  // The stock box is [-9, 9] in XY; passes 0.6 apart from y = -9 reach 8.4, the next one would run
  // along the box's far edge, which is not inside.
  EXPECT_NEAR(x0, -9, 1e-9);
  EXPECT_NEAR(x1, 9, 1e-9);
  EXPECT_NEAR(y0, -9, 1e-9);
  EXPECT_NEAR(y1, 8.4, 1e-9);
}

TEST_F(Adv3DEngineModule, AnIslandIsLeftUncut) {
  host_.script = RectEntity(0, -6, -5, 6, 5) + RectEntity(1, -2, -2, 2, 2);
  host_.cntCount = 2;
  // The large rectangle is the outer boundary and the small one the island, both named by their
  // place in the script.
  host_.outer = {0};
  host_.islands = {1};
  Adv3DRunRecord run = Run({12});
  ASSERT_EQ(Generate(run), 0);
  int cutting = 0;
  for (const Adv3DMove& m : host_.pieces.at(0).moves) {
    if (m.kind == 0) continue;
    ++cutting;
    // Cuts may end on the island's edge, so only points more than 1e-9 inside it count against the
    // engine.
    EXPECT_FALSE(m.x > -2 + 1e-9 && m.x < 2 - 1e-9 && m.y > -2 + 1e-9 && m.y < 2 - 1e-9);
  }
  EXPECT_GT(cutting, 20);
}

TEST_F(Adv3DEngineModule, FailuresAnswerTheHostAndLeaveNoStreamOpen) {
  // Each fault spoils one input of an otherwise good run. Bad host files answer -1 and a strategy
  // the engine can't run answers -2.
  enum Fault { kExportRefused, kShortPartFile, kCountNotInScript, kOuterOutside, kDamagedScript,
               kUnknownStrategy };
  const struct {
    Fault fault;
    int32_t answer;
  } cases[] = {{kExportRefused, -1}, {kShortPartFile, -1}, {kCountNotInScript, -1},
               {kOuterOutside, -1},  {kDamagedScript, -1}, {kUnknownStrategy, -2}};
  // The setter used below exists only after the start command has registered it.
  ASSERT_EQ(run_(kAdv3DStart, HostCallback, nullptr), 0);
  ASSERT_NE(Set(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    host_ = Host{};
    host_.script = RectEntity(0, -6, -5, 6, 5);
    switch (c.fault) {
      case kExportRefused: host_.stlAnswer = 0; break;
      case kShortPartFile: host_.damageStl = true; break;
      // The host reports two boundaries but the text holds one.
      case kCountNotInScript: host_.cntCount = 2; break;
      // Place 3 is past the end of a script with a single boundary.
      case kOuterOutside: host_.outer = {3}; break;
      case kDamagedScript: host_.script = "Create2DBoundary([r: 1, 2, 3], [i: 0]"; break;
      // Process 2 owns operation 12. The setter accepts strategy 2, so the refusal comes only when
      // the toolpath is generated.
      case kUnknownStrategy: ASSERT_EQ(Set()(2, kAdv3DKeyStrategy, 2, nullptr, nullptr), 0); break;
    }
    Adv3DRunRecord run = Run({12});
    EXPECT_EQ(Generate(run), c.answer);
    // The run must fail before the first toolpath is started, or the host would be left with an
    // open stream.
    EXPECT_TRUE(host_.pieces.empty());
    EXPECT_TRUE(host_.statuses.empty());
    EXPECT_FALSE(WorkFolderLeft());
    // Values belong to the loaded module, not to host_, so strategy 2 would carry over into later
    // runs of process 2.
    Set()(2, kAdv3DKeyStrategy, 1, nullptr, nullptr);
  }
}

TEST_F(Adv3DEngineModule, AStopEndsTheStreamAndTheRun) {
  host_.stopAfterProgress = 3;
  Adv3DRunRecord run = Run({12, 13});
  // A stop asked for by the host is no failure and answers 0.
  EXPECT_EQ(Generate(run), 0);
  // Operation 13 is never started, and the stream of operation 12 is still closed properly.
  ASSERT_EQ(host_.pieces.size(), 1u);
  EXPECT_TRUE(host_.pieces[0].ended);
  // Three requests pass and the fourth carries the stop; no further one may follow.
  EXPECT_EQ(host_.progressCount, 4);
  // A stopped operation reports no status, so the host can't take it for a finished one.
  EXPECT_TRUE(host_.statuses.empty());
  EXPECT_FALSE(WorkFolderLeft());
}

}  // namespace
