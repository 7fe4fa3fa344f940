// The stock definition of the Diagnostics menu end to end on a part with one solid: the test
// makes the part with the OpenCASCADE modeller (a block, a ball mill, one selected operation
// with a rapid, a line and an arc) and saves it; the built program,
// headless in a private home, opens it, selects its operations and chooses item 13 with the save dialog answered from the
// script's queue. The target's STL beside the file spans the box OpenCASCADE's BRepBndLib gives
// for the block, and the rest of the file is the work piece's stock box, the tool and the moves.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/part_document_wiring.h"
#include "app/tests/program_run.h"
#include "document/op_info.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/tests/partio/partio_fixture.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"
#include "platform/tests/support/test_skip.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/body_store.h"
#include "solids/bi/kernel.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"

namespace parttest {
namespace {

namespace fs = std::filesystem;
using programrun::Lines;
using programrun::ReadText;

constexpr double kInch = 0.0254;  // modeller units (metres) per inch

class StockDefinitionRun : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    module_ = std::string(KV_PROGRAM_DIR) + "/Marsk_Bi.so";
    if (!fs::exists(module_)) KV_SKIP_MISSING(module_ << " (the OpenCASCADE module) is not built");
    BiFreeLibrary();
    ASSERT_EQ(BiLoadLibrary(module_.c_str()), 0);
    ASSERT_STREQ(bi::CurrentKernel()->name(), "OpenCASCADE");
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    WirePartDocument();
    QVTools::RegisterToolKinds();
    where_ = programrun::MakePrivateHome("kv-stockdef");
    ASSERT_FALSE(where_.root.empty());
  }
  void TearDown() override {
    DeselectAllTiles();
    GetSolidSelectList().Clear(false);
    PartFlowTest::TearDown();
    DisposeToolCellList();
    if (IsModellerLoaded()) BiDatabaseClose();
    BiFreeLibrary();
    std::error_code ec;
    if (!where_.root.empty() && !HasFailure()) fs::remove_all(where_.root, ec);
  }

  // OpenCASCADE's box of the solid's body, in modeller units.
  std::vector<double> OcctBox(int32_t solid) const {
    void* m = dlopen(module_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(m, nullptr);
    if (!m) return {};
    using BoxProc = int (*)(const bi::Shape*, double*);
    const auto box = reinterpret_cast<BoxProc>(dlsym(m, "BiTestOcctBox"));
    dlclose(m);
    EXPECT_NE(box, nullptr);
    const bi::Body* body = bi::TheStore().body(uint64_t(GetSolidBiId(solid)));
    EXPECT_NE(body, nullptr);
    std::vector<double> out(6, 0.0);
    if (!box || !body || box(body->shape.get(), out.data()) != 0) return {};
    return out;
  }

  std::string module_;
  programrun::PrivateHome where_;
};

// The corners of the facets of an ASCII STL: their box, min x, y, z, max x, y, z.
std::vector<double> StlBox(const std::string& path) {
  std::vector<double> box = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
  int vertices = 0;
  for (const std::string& l : Lines(ReadText(path))) {
    std::istringstream in(l);
    std::string word;
    double p[3];
    if (!(in >> word) || word != "vertex" || !(in >> p[0] >> p[1] >> p[2])) continue;
    ++vertices;
    for (int i = 0; i < 3; ++i) {
      box[size_t(i)] = std::min(box[size_t(i)], p[i]);
      box[size_t(i) + 3] = std::max(box[size_t(i) + 3], p[i]);
    }
  }
  return vertices >= 36 ? box : std::vector<double>{};  // a block is 12 triangles at least
}

TEST_F(StockDefinitionRun, TheProgramWritesTheTargetBlockAsTheModellerBoundsItWithTheStockToolAndMoves) {
  // The part: an inch part with one block of 3 x 2 x 0.5 inches at (1, 0.5, -0.5).
  ASSERT_TRUE(NewPart("stock.ekvx"));
  SetPartUnits(true);
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveBlock({1 * kInch, 0.5 * kInch, -0.5 * kInch}, {4 * kInch, 2.5 * kInch, 0}));
  r.cs = 1;
  const int32_t solid = AddSolidToList(r, "target");
  ASSERT_GT(solid, 0);
  const std::vector<double> modeller = OcctBox(solid);
  ASSERT_EQ(modeller.size(), 6u);
  ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(2), "", nullptr), 0);  // a ball mill
  SetToolStatus(1, 2);
  QVTools::QV_MillTool* ball = QVTools::GetMillTool(1);
  ASSERT_NE(ball, nullptr);
  ball->SetUnits(QVTools::kToolInch);
  ball->SetRad(0.125);
  ball->SetCornerRad(0.125);
  ball->SetFluteLen(0.75);
  ASSERT_TRUE(NewOp(1));
  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(0);
  info.setKind(1);
  SetOpStatus(1, 2);
  SetOpInfo(1, info);
  SetOpTool(1, 1);
  {
    CPath p;
    ASSERT_TRUE(p.open_ex(0, GetOpDataIndex(1), false, 1, 0));
    p.clear();
    p.append(readtest::Move(kFeatRapid, {0, 0, 1}, {1.5, 1, 0.25}));
    p.append(readtest::Line({1.5, 1, 0.25}, {3.5, 1, 0.25}));
    p.append(readtest::Arc({3.5, 1.5, 0.25}, 0.5, 270, 90, 1));  // a counter-clockwise half circle
    ASSERT_TRUE(p.close());
  }
  SetOpTileSelected(1, true);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));

  // The built program writes the stock definition of the saved part.
  const std::string lwn = where_.root + "target.lwn", stl = where_.root + "target.stl";
  const std::string script = where_.root + "stock.txt";
  std::ofstream(script) << "@CMD ERR_LOG \"" << where_.root << "qa.txt\"\n"
                        << "OPEN_FILE \"" << PartPath("stock.ekvx") << "\"\n"
                        // A part file keeps no selection of operations: the script command
                        // that selects every one (and turns their toolpaths into geometry,
                        // which the stock definition does not read).
                        << "@CMD ALL_OPS_TO_GEOM\n"
                        << "@CMD FILE_ANSWER \"" << lwn << "\"\n"
                        << "MENU_SELECT " << 138L * 65536 + 13 << " 0\n"
                        << "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", script}, where_, {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string qa = ReadText(where_.root + "qa.txt");
  EXPECT_EQ(qa.find("Error:"), std::string::npos) << qa;
  ASSERT_TRUE(fs::exists(lwn)) << run.output << qa;

  // The target: the STL's corners span the modeller's box, in inches.
  const std::vector<double> spans = StlBox(stl);
  ASSERT_EQ(spans.size(), 6u) << ReadText(stl).substr(0, 400);
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(spans[i], modeller[i] / kInch, 1e-6) << i;

  // The stock box is the work piece's as the program's machine gives it: six numbers.
  std::vector<std::string> lines = Lines(ReadText(lwn));
  ASSERT_GE(lines.size(), 2u);
  std::istringstream initbx(lines[1]);
  std::string word;
  double box[6];
  EXPECT_TRUE(initbx >> word >> box[0] >> box[1] >> box[2] >> box[3] >> box[4] >> box[5]) << lines[1];
  EXPECT_EQ(word, "INITBX");
  for (int i = 0; i < 3; ++i) EXPECT_LE(box[i], box[i + 3]) << lines[1];
  lines[1] = "INITBX";
  const std::vector<std::string> want = {
      "# stock definition (minX, minY, minZ, maxX, maxY, maxZ)",
      "INITBX",
      "",
      "# stl file that represent the solid (target)",
      "# parameters:",
      "#     0-stock, 1-fixture, 2-target",
      "#     0-ASCII format, 1-binary format",
      "#     0-open stl, 1-closed stl",
      "STLSOLID 2 0 1 1.0e-6 1.0e-4 " + stl,
      "",
      "# tool definition, and selection (zero based)",
      "TOOLBALL 0.1250000 0.7500000",
      "",
      "# toll. used in the operation",
      "TOLERANCE 0.001",
      "",
      "TOOLSEL 0",
      "",
      "# beginning of the toolPath",
      "TOOLAT 1.5000000 1.0000000 0.2500000",
      "TOOLAT 1.5000000 1.0000000 0.2500000",
      "CUTTO 3.5000000 1.0000000 0.2500000",
      "RCUT 180.000000 3.5000000 1.5000000 0.2500000",
      "",
  };
  EXPECT_EQ(lines, want);
}

}  // namespace
}  // namespace parttest
