// The stock definition of selected operations over a part with one block (its STL judged by
// admesh, the rest line by line), the tool shapes, the refusals that leave no file, and the
// operation summary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "exchange/listings/op_data_export.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"
#include "platform/os.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/tests/exchange/admesh_check.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"

namespace {

namespace fs = std::filesystem;
using readtest::Arc;
using readtest::Line;
using readtest::Move;

// Builds tools, operations and toolpaths in a part, runs the stock definition writer and the
// operation summary over them, and reads the resulting text back line by line to compare it with
// the exact wording expected. MakeOp leaves its operation complete and selected, which is what the
// writer looks for, so a test changes the status or the selection afterwards to get a refusal. A
// file that cannot be opened reads here as no lines at all, which is why the refusal tests ask the
// file system whether a file exists.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class StockDefinition : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked again here.
    if (IsSkipped() || HasFatalFailure()) return;
    QVTools::RegisterToolKinds();
    rPart.info.units = 1;
  }
  void TearDown() override {
    // MakeOp leaves its operations selected, so the selection is dropped before the part is torn
    // down.
    DeselectAllTiles();
    solidtest::OcctSolidsTest::TearDown();
  }
  // CreateMarskTool returns 0 on success. A failed ASSERT leaves only this helper and the calling
  // test runs on. The sizes are set in inches, matching the part's units.
  static void MakeTool(int32_t n, int32_t type, double rad, double corner, double flute) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(type), "", nullptr), 0);
    if (QVTools::QV_MillTool* m = QVTools::GetMillTool(n)) {
      m->SetUnits(QVTools::kToolInch);
      m->SetRad(rad);
      m->SetCornerRad(corner);
      m->SetFluteLen(flute);
    }
  }
  static void MakeOp(int16_t op, int16_t tool, int32_t kind, const std::vector<CFeature>& path) {
    ASSERT_TRUE(NewOp(op));
    // The record is zeroed first, so any field a test does not set reads as 0, the tolerance
    // included.
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(0);
    info.setKind(kind);
    SetOpStatus(op, 2);  // the record is taken only by an operation with a status
    SetOpInfo(op, info);
    SetOpTool(op, tool);
    CPath p;
    // Path kind 0 is the toolpath, stored under the operation's data index rather than its number.
    // It is cleared first so that it holds just the given elements.
    ASSERT_TRUE(p.open_ex(0, GetOpDataIndex(op), false, 1, 0));
    p.clear();
    for (const CFeature& f : path) p.append(f);
    ASSERT_TRUE(p.close());
    SetOpTileSelected(op, true);
  }
  int32_t AddBlock() {
    // The block is built in metres, 0.0254 to the inch, while the part, the tools and the paths
    // are in inches.
    const double in = 0.0254;
    return Add(BiPrimitiveBlock({0, 0, 0}, {3 * in, 2 * in, 0.5 * in}), "block");
  }
  // Rapid, line, a clockwise quarter arc and a full circle.
  static std::vector<CFeature> Moves() {
    // The quarter arc runs from 90 to 0 degrees about (1, -1), so it starts at (1, 0), where the
    // line ends, and sweeps -90 degrees.
    return {Move(kFeatRapid, {0, 0, 2}, {0, 0, 0.25}), Line({0, 0, 0.25}, {1, 0, 0.25}),
            Arc({1, -1, 0.25}, 1, 90, 0, 0), Arc({1, 0, 0.25}, 1, 0, 360, 1)};
  }
};

TEST_F(StockDefinition, ThreeOperationsGiveThreeToolLinesAndTheirMovesWithAnStlAdmeshAccepts) {
  ASSERT_TRUE(stltest::HaveAdmesh()) << "admesh is not installed (scripts/deps.sh installs it)";
  AddBlock();
  MakeTool(1, 2, 0.25, 0.25, 1.0);  // a ball mill
  for (int16_t op : {1, 2, 3}) MakeOp(op, 1, 1, Moves());
  const std::string path = dir_ + "stock.def.lwn";
  ASSERT_TRUE(WriteStockDefinition(path));
  const std::string stl = dir_ + "stock.stl";  // cut at the name's first "."
  const std::vector<std::string> lines = Lines(path);
  // The box line is copied from the output, so this comparison accepts it whatever it holds; its
  // keyword is checked separately below and its numbers are not checked.
  const std::vector<std::string> head = {
      "# stock definition (minX, minY, minZ, maxX, maxY, maxZ)",
      lines.size() > 1 ? lines[1] : "",
      "",
      "# stl file that represent the solid (target)",
      "# parameters:",
      "#     0-stock, 1-fixture, 2-target",
      "#     0-ASCII format, 1-binary format",
      "#     0-open stl, 1-closed stl",
      "STLSOLID 2 0 1 1.0e-6 1.0e-4 " + stl,
      "",
      "# tool definition, and selection (zero based)",
      "TOOLBALL 0.2500000 1.0000000",
      "TOOLBALL 0.2500000 1.0000000",
      "TOOLBALL 0.2500000 1.0000000",
      "",
  };
  // Without this check a short file would put the iterators below past the end.
  ASSERT_GE(lines.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(head.size())), head);
  EXPECT_EQ(lines[1].rfind("INITBX ", 0), 0u) << lines[1];
  std::vector<std::string> moves;
  // Tool lines are written per operation, not per tool: all three operations use tool 1, yet they
  // select entries 0, 1 and 2.
  for (int n = 0; n < 3; ++n) {
    // The rapid's start at z 2 is not written; both TOOLAT lines give its end at z 0.25. An RCUT
    // line holds the signed sweep and then the centre, so the arc from 90 to 0 gives -90 and the
    // full circle 360.
    const std::vector<std::string> section = {
        "# toll. used in the operation",
        "TOLERANCE 0.001",
        "",
        "TOOLSEL " + std::to_string(n),
        "",
        "# beginning of the toolPath",
        "TOOLAT 0.0000000 0.0000000 0.2500000",
        "TOOLAT 0.0000000 0.0000000 0.2500000",
        "CUTTO 1.0000000 0.0000000 0.2500000",
        "RCUT -90.000000 1.0000000 -1.0000000 0.2500000",
        "RCUT 360.000000 1.0000000 0.0000000 0.2500000",
        "",
    };
    moves.insert(moves.end(), section.begin(), section.end());
  }
  EXPECT_EQ(std::vector<std::string>(lines.begin() + long(head.size()), lines.end()), moves);

  // The outside judge of the STL: closed, nothing to repair, the block's volume.
  const stltest::Admesh a = stltest::RunAdmesh(stl);
  SCOPED_TRACE(a.text);
  ASSERT_TRUE(a.ran);
  EXPECT_EQ(a.Number("Normals fixed"), 0);
  EXPECT_EQ(a.Number("Backwards edges"), 0);
  EXPECT_EQ(a.Number("Facets with 1 disconnected edge"), 0);
  EXPECT_EQ(a.Number("Facets with 2 disconnected edges"), 0);
  EXPECT_EQ(a.Number("Facets with 3 disconnected edges"), 0);
  // A volume of 3 shows that the STL is in inches, although the solid was built in metres.
  EXPECT_NEAR(a.Volume(), 3 * 2 * 0.5, 1e-6);
}

TEST_F(StockDefinition, ASurfaceOperationWritesItsOwnToleranceAndOthersTheFixedOne) {
  AddBlock();
  MakeTool(1, 1, 0.5, 0.1, 2.0);  // a bull nose
  MakeOp(1, 1, 4, Moves());
  trOpInfo info;
  // The stored record is read back, so only the tolerance changes and the fields set by MakeOp
  // stay.
  ASSERT_NE(GetOpInfo(&info, 1), nullptr);
  info.set(OpInfoCommon::kTolerance, 0.0025);
  SetOpInfo(1, info);
  MakeOp(2, 1, 1, Moves());
  const std::string path = dir_ + "tol.lwn";
  ASSERT_TRUE(WriteStockDefinition(path));
  std::vector<std::string> tolerances, tools;
  for (const std::string& l : Lines(path)) {
    if (l.rfind("TOLERANCE", 0) == 0) tolerances.push_back(l);
    if (l.rfind("TOOLBULL", 0) == 0) tools.push_back(l);
  }
  // Operation 2 has a stored tolerance of 0, so its 0.001 cannot come from the record. The fixed
  // value is written as it stands, the operation's own with seven decimals.
  EXPECT_EQ(tolerances, (std::vector<std::string>{"TOLERANCE 0.0025000", "TOLERANCE 0.001"}));
  EXPECT_EQ(tools, (std::vector<std::string>{"TOOLBULL 0.5000000 0.1000000 2.0000000",
                                             "TOOLBULL 0.5000000 0.1000000 2.0000000"}));
}

TEST_F(StockDefinition, ToolShapesFollowTypeAndRadii) {
  // The expected kinds are 0 for a ball, 1 for a bull, 2 for a flat end and 3 for a shape outside
  // these. The type alone does not decide: type 1 gives 0, 1 or 3 depending on its radii.
  struct Case {
    int32_t type;
    double rad, corner;
    int32_t kind;
  } cases[] = {
      {2, 0.25, 0.25, 0},   // ball end mill
      {1, 0.25, 0.25, 0},   // a bull whose corner radius is its radius
      {1, 0.5, 0.1, 1},     // bull
      {0, 0.5, 0.0, 2},     // flat end mill
      {6, 0.125, 0.0, 2},   // drill
      {1, 0.00001, 0, 3},   // too small to be a tool
      {19, 0.25, 0.1, 3},   // a form tool
  };
  // Each case gets a tool number of its own, 10 to 16, so no case meets the sizes of another.
  int32_t n = 10;
  for (const Case& c : cases) {
    MakeTool(n, c.type, c.rad, c.corner, 1.5);
    const QVTools::QV_MillTool* m = QVTools::GetMillTool(n);
    ASSERT_NE(m, nullptr) << c.type;
    const MillToolShape s = ClassifyMillToolShape(*m);
    EXPECT_EQ(s.kind, c.kind) << c.type << " " << c.rad << " " << c.corner;
    // The flute length is filled in even for kind 3.
    EXPECT_DOUBLE_EQ(s.fluteLength, 1.5);
    ++n;
  }
}

// Nothing to write, or a tool that is not a mill tool: no stock file and no STL.
TEST_F(StockDefinition, RefusalsLeaveNoFileBehind) {
  // The block is there from the start, so a missing solid cannot be the reason for a refusal.
  AddBlock();
  const std::string path = dir_ + "s.lwn", stl = dir_ + "s.stl";
  EXPECT_FALSE(WriteStockDefinition(path));  // no operation at all
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(stl));

  MakeTool(1, 2, 0.25, 0.25, 1.0);
  ASSERT_EQ(QVTools::CreateMarskTool(2, QVTools::ToolType(200), "", nullptr), 0);  // a lathe tool
  MakeOp(1, 1, 1, Moves());
  // Operation 1 could be written by itself; the lathe tool of operation 2 refuses the whole file.
  MakeOp(2, 2, 1, Moves());
  // The log is emptied so that the count below covers this one call.
  OSKClearMessageBoxLog();
  EXPECT_FALSE(WriteStockDefinition(path));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(stl));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("operation 2 is not a mill tool"), std::string::npos);

  // A selected operation that is not complete does not count.
  SetOpTileSelected(2, false);
  // Operation 1 is still selected and has a proper mill tool, so its status alone now causes the
  // refusal.
  SetOpStatus(1, 1);
  EXPECT_FALSE(WriteStockDefinition(path));
  EXPECT_FALSE(fs::exists(stl));
}

TEST_F(StockDefinition, TheSummaryOfADrillingOperation) {
  MakeTool(1, 6, 0.125, 0, 1.0);
  // Kind 0 on machine type 0 is the drilling operation, and its path is a single point.
  MakeOp(4, 1, 0, {Move(kFeatPoint, {1, 1, 0}, {1, 1, 0})});
  trOpInfo info;
  ASSERT_NE(GetOpInfo(&info, 4), nullptr);
  info.set(OpInfoDrill::kCycle, int32_t(4));
  info.set(OpInfoDrill::kDwell, 0.5);
  info.set(OpInfoDrill::kPeckDepth, 0.1);
  info.set(OpInfoDrill::kEntryFeed, 12.0);
  info.set(OpInfoDrill::kPeckClear, 0.02);
  info.set(OpInfoDrill::kPeckRetract, 0.05);
  info.set(OpInfoDrill::kTapPercent, 0.0);
  info.set(OpInfoDrill::kPositiveApproach, uint8_t(1));
  info.set(OpInfoDrill::kRetractPlane, int32_t(1));
  uint8_t bits = 0x80 | 0x20;  // reversed and scaled, numbered from the top bit
  // The position of this field is worked out from the record itself, so the record must be filled
  // in before the call.
  info.set(OpInfoMill::ModBitsField(info), bits);
  SetOpInfo(4, info);
  // One call writes two files into the folder: the summary under the fixed name OPdata.txt and the
  // feature listing under the name passed in.
  WriteOpDataFiles(dir_, "list.txt");
  EXPECT_EQ(Lines(dir_ + "OPdata.txt"),
            (std::vector<std::string>{"Operation #4", "\tOperation is COMPLETE", "\tToolpath REVERSED",
                                      "\tToolpath SCALED", "\tMILL-DRILING", "\t\tPeck, Full Out",
                                      "\t\tDwell 0.5000000", "\t\tPeck 0.1000000", "\t\tEntry Feed 12.0000000",
                                      "\t\tClearance 0.0200000", "\t\tRetract 0.0500000",
                                      "\t\tTap Percent 0.0000000", "\t\tPositive Approach", "\t\tRetract to CP1"}));
  const std::vector<std::string> listing = Lines(dir_ + "list.txt");
  // The highest index read below is 6, so at least seven lines are needed.
  ASSERT_GT(listing.size(), 6u);
  EXPECT_EQ(listing[1], "TOTAL number of features = 1");
  EXPECT_EQ(listing[6], "\t\tidx=0, POINT: 1.00000, 1.00000, 0.00000");
}

}  // namespace
