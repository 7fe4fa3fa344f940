// The sheet's developer dumps compared with expected text files, written in a scratch folder made
// the current folder.
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "services/log.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/sheet_dumps.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using namespace sheettest;
namespace fs = std::filesystem;

// Tests that compare text fill the sheet, call a dump function, and read the result back from a
// fixed file name in the current folder. SetUp therefore has to change into the scratch folder
// before a dump runs. Slurp reads the written and the expected file as raw bytes, so line endings
// and spacing count in the comparison. A file that cannot be opened reads as an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SheetDumps : public SheetFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    // The base opens its resource files first, while the original folder is still current.
    SheetFixture<geotest::GeoTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    GetGeoSelectList().Clear(false);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_ = cwd;
    // The process id keeps test processes running at the same time out of each other's folder; the
    // removal clears what an earlier process with the same id left.
    dir_ = fs::temp_directory_path() / ("kv-sheet-dumps-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // The scratch folder stops being the current folder before it is deleted. A failure here is
    // only recorded, so the rest of the teardown still runs.
    if (chdir(saved_.c_str()) != 0) ADD_FAILURE() << saved_;
    fs::remove_all(dir_);
    SWDBClearAll();
    SheetFixture<geotest::GeoTest>::TearDown();
  }
  int16_t wg_ = -1;
  std::string saved_;
  fs::path dir_;
};

TEST_F(SheetDumps, SheetWithOnlyItsEmptyRow) {
  DumpSpreadRows();
  EXPECT_EQ(Slurp(dir_ / "GEdump.txt"), Slurp(fs::path(KV_SPREAD_TEST_DATA) / "gedump_empty_sheet.txt"));
}

TEST_F(SheetDumps, ClosedShapeRowsWithTheirEntities) {
  // Row 0 a line row tied to a line made from row 0; row 1 a CCW arc row by radius and centre;
  // row 2 the closing row, which has no entity lines.
  const GeoRef line = MakeGeoRef(geotest::NewTestLine(wg_, 0, 0, 4, 0), kGeoLine);
  trCircle c{};
  c.radius = 2.5;
  c.centre[0] = 1;
  c.centre[1] = 1;
  // Start and end both lie one radius from the centre (1, 1): 1 + 2.5 = 3.5, first along x, then
  // along y, a quarter turn.
  c.start[0] = 3.5;
  c.start[1] = 1;
  c.end[0] = 1;
  c.end[1] = 3.5;
  c.dir = 1;
  c.join1 = c.join2 = kNoGeoRef;
  for (GeoRef& g : c.cref) g = kNoGeoRef;
  const GeoRef circle = MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  ASSERT_TRUE(IsValidGeo(line));
  ASSERT_TRUE(IsValidGeo(circle));
  SpreadMemo m;
  // The memo is read, changed in one field and written back, so its other fields keep their
  // values.
  ASSERT_TRUE(GetEntityMemo(line, m));
  m.bornStatus = eGE1line;
  ASSERT_TRUE(PutEntityMemo(line, m));
  ASSERT_TRUE(GetEntityMemo(circle, m));
  m.bornStatus = eGEccw;
  ASSERT_TRUE(PutEntityMemo(circle, m));

  Row(0, eSprLine, {"4", "0", nullptr, nullptr, nullptr, nullptr}, eInit_RS);
  Row(1, eSprCCWArc, {nullptr, nullptr, "2.5", nullptr, "1", "1"}, ePt_RS);
  Row(2, eSprDone, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, eCir_RS);
  SetSpreadRowEntity(line, 0);
  SetSpreadRowEntity(circle, 1);
  SetSpreadRowFeatCon2(1, line);
  // Each exit state matches the entry state given to the next row above: ePt_RS for row 1, eCir_RS
  // for row 2.
  SetSpreadRowExitState(0, ePt_RS);
  SetSpreadRowExitState(1, eCir_RS);
  SetSpreadRowExitState(2, eDone_RS);
  SetSpreadRowSectMode(0, eLEFT);
  SetSpreadRowSectMode(1, eTANGENT);
  SetSpreadRowDirty(0, eRowUserDirty);
  SetSpreadRowDirty(1, eRowEditScanDirty);
  SetSpreadRowDirty(2, eRowClean);
  // Both flags are set or cleared explicitly on every row, so the expected text does not rest on a
  // new row's defaults: row 0 has feed only, row 1 wall only, row 2 neither.
  SetSpreadRowMoveFlag(0, kRowFeedFlag);
  ClearSpreadRowMoveFlag(0, kRowWallFlag);
  ClearSpreadRowMoveFlag(1, kRowFeedFlag);
  SetSpreadRowMoveFlag(1, kRowWallFlag);
  ClearSpreadRowMoveFlag(2, kRowFeedFlag);
  ClearSpreadRowMoveFlag(2, kRowWallFlag);
  DumpSpreadRows();
  EXPECT_EQ(Slurp(dir_ / "GEdump.txt"), Slurp(fs::path(KV_SPREAD_TEST_DATA) / "gedump_closed_shape.txt"));
}

TEST_F(SheetDumps, EmptyStore) {
  EXPECT_EQ(DumpSpreadStore(), 0);
  EXPECT_EQ(Slurp(dir_ / "GEBuffer.txt"), Slurp(fs::path(KV_SPREAD_TEST_DATA) / "gebuffer_empty_store.txt"));
}

TEST_F(SheetDumps, FileThatCannotBeCreatedWritesNothingAndSaysWhy) {
  // A folder in the dump's place: the dumps cannot create their files.
  fs::create_directory(dir_ / "GEdump.txt");
  fs::create_directory(dir_ / "GEBuffer.txt");
  // Static, so the sink's lambda can reach it without a capture; it outlives the test, hence the
  // clear.
  static std::vector<std::string> sLog;
  sLog.clear();
  KvSetLogSink([](bool, const std::string& line) { sLog.push_back(line); });
  DumpSpreadRows();
  EXPECT_EQ(DumpSpreadStore(), -1);
  // The sink is removed before the assertions, since a failing ASSERT leaves the test at once.
  KvSetLogSink(nullptr);
  EXPECT_TRUE(fs::is_directory(dir_ / "GEdump.txt"));
  // Counted from the end, so lines logged earlier do not matter: the row dump's message comes next
  // to last, the store's last.
  ASSERT_GE(sLog.size(), 2u);
  EXPECT_NE(sLog[sLog.size() - 2].find("GEdump.txt"), std::string::npos) << sLog[sLog.size() - 2];
  EXPECT_NE(sLog.back().find("GEBuffer.txt"), std::string::npos) << sLog.back();
  EXPECT_NE(sLog.back().find(dir_.string()), std::string::npos) << sLog.back();
}

TEST_F(SheetDumps, ClosedSheetWritesNoRowDump) {
  CloseSheet();
  DumpSpreadRows();
  // SetUp made the folder empty, so a file here could only come from this dump.
  EXPECT_FALSE(fs::exists(dir_ / "GEdump.txt"));
}

}  // namespace
