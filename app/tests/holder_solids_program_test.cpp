// Holder solids in the part the program wires: the body file a tool's holder solid export
// leaves, read back by the modeller (oracle: the corners the block was made with), and the
// compactor start mode's purge of the solids no tool holds.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/holder_database_wiring.h"
#include "app/part_document_wiring.h"
#include "app/pending_calls.h"
#include "app/process_files_wiring.h"
#include "document/processes/process_files.h"
#include "tools/part/tool_list.h"
#include "document/tests/partio/partio_fixture.h"
#include "platform/clipboard.h"
#include "platform/resources.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/part_solid.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/holder_solids.h"
#include "tools/part/tool_table.h"

namespace toolfilestest {
inline bool NoHolderSolidRecords(int16_t file) {
  const int16_t saved = CurResFile();
  UseResFile(file);
  const int16_t count = Count1Resources(HolderSolidResType());
  UseResFile(saved);
  return count == 0;
}
}  // namespace toolfilestest

namespace parttest {
namespace {

class HolderSolidExport : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    bi::InstallTestKit();
    BiErrorSilent(1);
    WirePartDocument();
    QVTools::RegisterToolKinds();
    ResetClipboard();
  }
  void TearDown() override {
    std::filesystem::remove(HolderSolidPath(7));
    GetSolidSelectList().Clear(false);
    ResetClipboard();
    PartFlowTest::TearDown();
    DisposeToolCellList();
    SetPendingCallHooks(PendingCallHooks{});
    BiFreeLibrary();
  }
};

TEST_F(HolderSolidExport, TheHolderSolidFileHoldsTheSolidsBodyAndNamesItsWriter) {
  ASSERT_TRUE(NewPart("holders.ekvx"));
  const int32_t other = solidtest::AddSmallBlock(0);
  const int32_t holder = solidtest::AddSmallBlock(0.05);  // (0.05, 0, 0) to (0.06, 0.02, 0.03)
  GetSolidSelectList().AddBody(other, false);
  std::filesystem::remove(HolderSolidPath(7));

  ASSERT_TRUE(ExportHolderSolid(holder, 7));
  // Only the holder went into the file, and the selection is left empty.
  EXPECT_EQ(GetSolidSelectList().Count(0), 0);
  std::ifstream in(HolderSolidPath(7), std::ios::binary);
  ASSERT_TRUE(in) << HolderSolidPath(7);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const CBiIds bodies = BiDatabaseImport(bytes.data(), bytes.size());
  ASSERT_EQ(bodies.size(), 1u);
  const CBiBody body(bodies[0]);
  ASSERT_EQ(body.n_vertices(), 8);
  std::vector<std::vector<double>> corners, expected;
  for (int i = 0; i < body.n_vertices(); ++i) {
    const CBiPoint p = body.vertex_n(i).point();
    corners.push_back({std::round(p.x * 1e6), std::round(p.y * 1e6), std::round(p.z * 1e6)});
  }
  for (double x : {0.05, 0.06})
    for (double y : {0.0, 0.02})
      for (double z : {0.0, 0.03}) expected.push_back({std::round(x * 1e6), std::round(y * 1e6), std::round(z * 1e6)});
  std::sort(corners.begin(), corners.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(corners, expected);

  // The clipboard names this process as the files' writer.
  ASSERT_TRUE(OpenClipboard());
  std::vector<uint8_t> owner;
  ASSERT_TRUE(GetClipboardData(RegisterClipboardFormat(kHolderSolidOwnerClipFormat), owner));
  CloseClipboard();
  ASSERT_EQ(owner.size(), 4u);
  const uint32_t pid = uint32_t(owner[0]) | uint32_t(owner[1]) << 8 | uint32_t(owner[2]) << 16 |
                       uint32_t(owner[3]) << 24;
  EXPECT_EQ(pid, uint32_t(getpid()));

  // No solid, no file.
  std::filesystem::remove(HolderSolidPath(7));
  EXPECT_FALSE(ExportHolderSolid(0, 7));
  EXPECT_FALSE(std::filesystem::exists(HolderSolidPath(7)));
}

TEST_F(HolderSolidExport, TheCompactorPurgesTheSolidsNoToolHolds) {
  WireHolderDatabase();
  ASSERT_TRUE(NewPart("compact.ekvx"));
  const int32_t held = solidtest::AddSmallBlock(0);
  const int32_t loose = solidtest::AddSmallBlock(0.05);
  ASSERT_EQ(QVTools::CreateMarskTool(4, QVTools::ToolType(1), "", nullptr), 0);
  SetToolStatus(4, 2);
  QVTools::QV_MillTool* mill = QVTools::GetMillTool(4);
  ASSERT_NE(mill, nullptr);
  mill->SetHolderType(1);
  mill->SetCustomHolderType(4);
  mill->SetCustomHolderSolidRef(held);
  EXPECT_TRUE(CompactPartHolderSolids());
  EXPECT_EQ(GetSolidStatus(held), 0);
  EXPECT_EQ(GetSolidStatus(loose), 3);
  EXPECT_EQ(LiveSolidCount(), 1);
  EXPECT_FALSE(CompactPartHolderSolids());
}

// The corners of a solid's body, rounded to micrometres and sorted.
std::vector<std::vector<double>> Corners(int32_t solid) {
  std::vector<std::vector<double>> out;
  const CBiBody body{GetSolidBiId(solid)};
  for (int i = 0; i < body.n_vertices(); ++i) {
    const CBiPoint p = body.vertex_n(i).point();
    out.push_back({std::round(p.x * 1e6), std::round(p.y * 1e6), std::round(p.z * 1e6)});
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(HolderSolidExport, AToolFileCarriesItsToolsHolderSolidPastTheEndOfTheRun) {
  WireProcessFiles();
  WireHolderDatabase();
  SetProcessSpawnHook([](const std::vector<std::string>&) { return true; });
  ASSERT_TRUE(NewPart("source.ekvx"));
  solidtest::AddSmallBlock(0.2);                          // a solid no tool holds
  const int32_t holder = solidtest::AddSmallBlock(0.05);  // (0.05, 0, 0) to (0.06, 0.02, 0.03)
  const std::vector<std::vector<double>> corners = Corners(holder);
  ASSERT_EQ(corners.size(), 8u);
  ASSERT_EQ(corners.front(), (std::vector<double>{50000, 0, 0}));
  ASSERT_EQ(corners.back(), (std::vector<double>{60000, 20000, 30000}));
  for (int32_t n : {2, 4}) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr), 0);
    SetToolStatus(n, 2);
  }
  QVTools::QV_MillTool* mill = QVTools::GetMillTool(4);
  mill->SetHolderType(1);
  mill->SetCustomHolderType(4);
  mill->SetCustomHolderSolidRef(holder);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  SetToolSelected(4, true);
  Str255 name;
  Counted(name, "holders.tlst");
  ASSERT_TRUE(WriteProcessFile(name, PartsFolder(), true, 2));
  // The open part keeps no copy of the body file, and a save after the write keeps every tool,
  // selected or not, although the table itself did not change since the last save.
  EXPECT_TRUE(toolfilestest::NoHolderSolidRecords(refnums.docRefNum));
  EXPECT_FALSE(ToolTableChanged());
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("source.ekvx"));
  EXPECT_EQ(GetToolTableStatus(2), 2);
  EXPECT_EQ(GetToolTableStatus(4), 2);
  ASSERT_TRUE(ClosePart(true, false));
  // The end of the run takes the files beside the tool file.
  DeleteTempSolidFiles();
  ASSERT_FALSE(std::filesystem::exists(HolderSolidPath(4)));

  ASSERT_TRUE(NewPart("target.ekvx"));
  const int32_t first = solidtest::AddSmallBlock(0.3);  // takes the number the source used
  const std::string path = PartPath("holders.tlst");
  ASSERT_TRUE(LoadProcessFile(path.c_str(), 0, 1, true, 1, 1));
  EXPECT_EQ(GetToolTableStatus(2), 0);  // not selected: not in the file
  const QVTools::QV_MarskTool* loaded = QVTools::GetTool(4);
  ASSERT_NE(loaded, nullptr);
  const int32_t solid = loaded->GetCustomHolderSolidRef();
  EXPECT_NE(solid, first);
  ASSERT_GT(solid, 0);
  EXPECT_EQ(Corners(solid), corners);
  EXPECT_EQ(LiveSolidCount(), 2);

  // The same file again, with matching and the holders compared: the tool with the same
  // holder solid stands for it, and nothing is added.
  ASSERT_TRUE(LoadProcessFile(path.c_str(), 0, 0, true, 1, 1));
  EXPECT_EQ(GetToolTableStatus(5), 0);
  EXPECT_EQ(LiveSolidCount(), 2);
  // Without matching: a new number, and the holder solid of the part's tool lent to it.
  ASSERT_TRUE(LoadProcessFile(path.c_str(), 0, 1, true, 1, 0));
  const QVTools::QV_MarskTool* again = QVTools::GetTool(5);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetCustomHolderSolidRef(), solid);
  EXPECT_EQ(LiveSolidCount(), 2);
  SetProcessSpawnHook(nullptr);
}

}  // namespace
}  // namespace parttest
