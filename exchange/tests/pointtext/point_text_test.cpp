// Point list files: the read loop over memory files, a file read into the part, and the export
// of every point of the part.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "exchange/pointtext/point_text.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "platform/events.h"
#include "exchange/tests/support/slot_res_file.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"

namespace {

std::vector<TPt3d> gGot;
void Collect(const TPt3d& p) { gGot.push_back(p); }

// The points the read loop hands on for these bytes.
std::vector<TPt3d> ReadBytes(const std::string& bytes) {
  gGot.clear();
  std::string copy = bytes;
  std::FILE* f = fmemopen(copy.data(), copy.size(), "rb");
  if (!f) f = std::tmpfile();  // fmemopen refuses an empty buffer on some libcs
  EXPECT_NE(f, nullptr);
  SetPointFileSink(Collect);
  SetPointReaderFile(f);
  EXPECT_TRUE(ReadPointFile());
  SetPointReaderFile(nullptr);
  SetPointFileSink(nullptr);
  std::fclose(f);
  return gGot;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PointFileRead, LinesBecomePoints) {
  using P = std::vector<TPt3d>;
  struct Case {
    std::string bytes;
    P points;
  } cases[] = {
      // Two numbers a line: z stays 0.
      {"1 2\r3.5\t-4\r", P{{1, 2, 0}, {3.5, -4, 0}}},
      // Blank lines add nothing; the last line without a carriage return still counts.
      {"\r   \r\t\r1 2 3\r\r  \r4 5 6", P{{1, 2, 3}, {4, 5, 6}}},
      // The file ends right after z: that point once.
      {"7 8 9", P{{7, 8, 9}}},
      {"7 8 9\r", P{{7, 8, 9}}},
      // A short line keeps the previous point's remaining coordinates.
      {"1 2 3\r4 5\r6\r", P{{1, 2, 3}, {4, 5, 3}, {6, 5, 3}}},
      // A fourth number starts the next point.
      {"1 2 3 4\r", P{{1, 2, 3}, {4, 2, 3}}},
      // Line feeds are ignored (a CR LF file reads as CR); a file of LFs alone is one line.
      {"1 2 3\r\n4 5 6\r\n", P{{1, 2, 3}, {4, 5, 6}}},
      {"1 2 3\n4 5 6\n", P{{1, 2, 34}, {5, 6, 34}}},
      // Ctrl-Z ends the file.
      {std::string("1 2 3\r\x1a" "9 9 9\r"), P{{1, 2, 3}}},
      // Bytes 128 to 254 and control characters inside a number are passed over.
      {std::string("1\xb0" "5 2\x01" "5 3\r"), P{{15, 25, 3}}},
      // A word that is not a number counts as 0.
      {"abc 2 x3\r", P{{0, 2, 0}}},
      {"", P{}},
      {"\r\r \t", P{}},
  };
  for (const Case& c : cases) {
    const P got = ReadBytes(c.bytes);
    EXPECT_EQ(got, c.points) << testing::PrintToString(c.bytes);
  }
}

TEST(PointFileRead, NumberFlagsFollowWhatWasRead) {
  std::string bytes = "  12.5\r\x1a";
  std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
  ASSERT_NE(f, nullptr);
  SetPointReaderFile(f);
  bool eol = false;
  EXPECT_EQ(ReadPointNumber(eol), 12.5);
  EXPECT_TRUE(eol);
  EXPECT_TRUE(PointNumberWasRead());
  EXPECT_FALSE(PointFileEnded());
  EXPECT_EQ(ReadPointNumber(eol), 0.0);
  EXPECT_TRUE(eol);
  EXPECT_FALSE(PointNumberWasRead());
  EXPECT_TRUE(PointFileEnded());
  SetPointReaderFile(nullptr);
  std::fclose(f);
}

class PointFiles : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("points.ekvx"));
    ClearImportPlacementLists();
    ResetImportScale();
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    parttest::PartFlowTest::TearDown();
  }
  std::string WriteFile(const char* name, const std::string& text) {
    const std::string path = dir_ + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static int32_t AddPoint(double x, double y, double z) {
    trPoint p{};
    p.x = x, p.y = y, p.z = z, p.cs = 1;
    return CreatePoint(GetCurWG(), p, false, false);
  }
  // The live points of a workgroup, slot order.
  static std::vector<TPt3d> PointsOf(int16_t wg) {
    TempWGRec temp{GetCurWG(), 1};
    SwitchTempWG(temp, wg);
    std::vector<TPt3d> got;
    for (int32_t s = 1; s <= GetPointCount(false); ++s) {
      trPoint p;
      if (GetPointRecord(s, false, p) && !IsDeletedStatus(p.status)) got.push_back({p.x, p.y, p.z});
    }
    RestoreTempWG(temp);
    return got;
  }
};

TEST_F(PointFiles, ImportMakesPointEntitiesInANewWorkgroup) {
  const int16_t wg = GetCurWG();
  const int16_t workgroups = GetWGListCount();
  ASSERT_TRUE(ImportPointFile(WriteFile("p.txt", "0 0\r1.5 2.5\r\r4\t5\r").c_str()));
  EXPECT_EQ(GetCurWG(), wg);
  ASSERT_EQ(GetWGListCount(), workgroups + 1);
  EXPECT_EQ(GetImportCounters().points, 3);
  EXPECT_EQ(PointsOf(GetWGListEntry(GetWGListCount())),
            (std::vector<TPt3d>{{0, 0, 0}, {1.5, 2.5, 0}, {4, 5, 0}}));
}

std::string gTitleSeen;

TEST_F(PointFiles, TheStatusWindowShowsThePointReadersTitleWhileItReads) {
  SlotResFile exchange(KV_EXCHANGE_FILE, refnums.exchangeRefNum);
  ASSERT_GT(exchange.ref(), 0) << KV_EXCHANGE_FILE;
  SlotResFile language(KV_LANGUAGE_FILE, refnums.lumStrRefNum);
  ASSERT_GT(language.ref(), 0) << KV_LANGUAGE_FILE;
  gTitleSeen.clear();
  SetPointFileSink([](const TPt3d&) { gTitleSeen = ImportProgressItemText(kProgressTitle); });
  const bool read = ImportPointFile(WriteFile("t.txt", "1 2 3\r").c_str());
  SetPointFileSink(nullptr);
  EXPECT_TRUE(read);
  EXPECT_EQ(gTitleSeen, "Reading points");
  EXPECT_FALSE(IsImportProgressOpen());
}

TEST_F(PointFiles, AFileThatCannotBeOpenedChangesNothing) {
  const int16_t workgroups = GetWGListCount();
  EXPECT_FALSE(ImportPointFile((dir_ + "absent.txt").c_str()));
  EXPECT_FALSE(ImportPointFile(nullptr));
  EXPECT_EQ(GetWGListCount(), workgroups);
}

TEST_F(PointFiles, ExportWritesEachPointWithFiveDecimalsAndACarriageReturn) {
  AddPoint(1, 2.5, -3);
  AddPoint(-0.000004, 123456.123456, 0);
  const std::string out = dir_ + "out.txt";
  ASSERT_TRUE(ExportPointFile(out.c_str()));
  EXPECT_EQ(Slurp(out), "1.00000 2.50000 -3.00000\r-0.00000 123456.12346 0.00000\r");
  // Read back through the import, the same points to the written precision.
  ASSERT_TRUE(ImportPointFile(out.c_str()));
  const std::vector<TPt3d> back = PointsOf(GetWGListEntry(GetWGListCount()));
  EXPECT_EQ(back, (std::vector<TPt3d>{{1, 2.5, -3}, {-0.0, 123456.12346, 0}}));
}

TEST_F(PointFiles, ExportOfDeletedPointsOnlyOrOfNoPointSlots) {
  const std::string out = dir_ + "out.txt";
  EXPECT_FALSE(ExportPointFile(out.c_str()));  // no point slot anywhere: no file
  struct stat st;
  EXPECT_NE(stat(out.c_str(), &st), 0);
  const int32_t slot = AddPoint(1, 2, 3);
  ASSERT_GT(slot, 0);
  trPoint rec;
  ASSERT_TRUE(GetPointRecord(slot, false, rec));
  rec.status = 1;  // deleted
  ASSERT_TRUE(PutPointRecord(slot, false, rec));
  ASSERT_TRUE(ExportPointFile(out.c_str()));
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(Slurp(out), "");
}

TEST_F(PointFiles, AStoppedOrFailedExportLeavesTheEarlierFile) {
  AddPoint(1, 2, 3);
  const std::string out = WriteFile("kept.txt", "earlier");
  FlushEvents(everyEvent, 0);
  ASSERT_EQ(PostEventRecord(EventRecord{keyDown, 0x1B | (0x35 << 8), 1, Point{0, 0}, 0}), noErr);
  EXPECT_FALSE(ExportPointFile(out.c_str()));
  EXPECT_EQ(Slurp(out), "earlier");
  EXPECT_FALSE(ExportPointFile((dir_ + "no/out.txt").c_str()));
  ASSERT_TRUE(ExportPointFile(out.c_str()));
  EXPECT_EQ(Slurp(out), "1.00000 2.00000 3.00000\r");
}

}  // namespace
