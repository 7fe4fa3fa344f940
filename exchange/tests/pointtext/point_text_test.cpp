// Point text files: the line format, and a file read into the part through the import sink.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "exchange/pointtext/point_text.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_sink.h"

namespace {

TEST(PointText, LinesAndSeparators) {
  struct Case {
    const char* text;
    size_t points;
    int32_t skipped;
  } cases[] = {
      {"1 2 3\n", 1, 0},
      {"1,2,3", 1, 0},
      {"1\t2 ,3\r\n4 5 6\r7 8 9", 3, 0},
      {"-1.5e-3 +2 .5\n\n   \n", 1, 0},
      {"x y z\n1 2\n1 2 3 4\n1e999 0 0\nnan 1 2\nabc\n", 0, 6},
      {"1 2 3x\n1 2 3\n", 1, 1},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    const PointTextResult r = ParsePointText(text.data(), text.size());
    EXPECT_EQ(r.points.size(), c.points) << c.text;
    EXPECT_EQ(r.skipped, c.skipped) << c.text;
  }
  const std::string three = "1\t2 ,3\r\n4 5 6\r7 8 9";
  const PointTextResult r = ParsePointText(three.data(), three.size());
  ASSERT_EQ(r.points.size(), 3u);
  EXPECT_EQ(r.points[1].y, 5);
  EXPECT_EQ(r.points[2].z, 9);
}

TEST(PointText, ReadsOnlyTheBytesItIsGiven) {
  const char bytes[] = {'1', ' ', '2', ' ', '3', ' ', '4'};
  const PointTextResult r = ParsePointText(bytes, 5);
  ASSERT_EQ(r.points.size(), 1u);
  EXPECT_EQ(r.points[0].z, 3);
}

class PointTextImport : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("points.ekvx"));
    ClearImportPlacementLists();
    ResetImportScale();
  }
  std::string WriteFile(const char* name, const std::string& text) {
    const std::string path = dir_ + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    return path;
  }
};

TEST_F(PointTextImport, PointsLandInANewWorkgroupAndTheCurrentOneStays) {
  const int16_t wg = GetCurWG();
  const int16_t workgroups = GetWGListCount();
  const std::string path = WriteFile("p.txt", "0 0 0\n1.5, 2.5, -3\nheader\n4\t5\t6\n");
  ASSERT_TRUE(ReadPointTextFile(path.c_str()));
  EXPECT_EQ(GetCurWG(), wg);
  ASSERT_EQ(GetWGListCount(), workgroups + 1);
  const int16_t made = GetWGListEntry(GetWGListCount());
  EXPECT_EQ(GetImportCounters().points, 3);
  SetCurWG(made);
  std::vector<TPt3d> got;
  for (int32_t s = 1; s <= GetPointCount(false); ++s) {
    trPoint p;
    if (GetPointRecord(s, false, p) && !IsDeletedStatus(p.status)) got.push_back({p.x, p.y, p.z});
  }
  SetCurWG(wg);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], (TPt3d{1.5, 2.5, -3}));
  EXPECT_EQ(got[2], (TPt3d{4, 5, 6}));
}

TEST_F(PointTextImport, MissingFileChangesNothing) {
  const int16_t workgroups = GetWGListCount();
  EXPECT_FALSE(ReadPointTextFile((dir_ + "absent.txt").c_str()));
  EXPECT_FALSE(ReadPointTextFile(nullptr));
  EXPECT_EQ(GetWGListCount(), workgroups);
}

TEST_F(PointTextImport, WrittenPointsReadBackAsTheyWere) {
  const std::vector<TPt3d> given = {{0, 0, 0}, {1.5, 2.5, -3}, {1e-7, 123456.789, -0.25}};
  ASSERT_TRUE(ReadPointTextFile(WriteFile("in.txt", "0 0 0\n1.5 2.5 -3\n1e-7 123456.789 -0.25\n").c_str()));
  const std::string out = dir_ + "out.txt";
  ASSERT_TRUE(WritePointTextFile(out.c_str()));
  FILE* f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string text;
  char buf[256];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  const PointTextResult back = ParsePointText(text.data(), text.size());
  EXPECT_EQ(back.skipped, 0);
  ASSERT_EQ(back.points.size(), given.size());
  for (size_t i = 0; i < given.size(); ++i) {
    EXPECT_NEAR(back.points[i].x, given[i].x, 1e-9 * (1 + std::abs(given[i].x))) << i;
    EXPECT_NEAR(back.points[i].y, given[i].y, 1e-9 * (1 + std::abs(given[i].y))) << i;
    EXPECT_NEAR(back.points[i].z, given[i].z, 1e-9 * (1 + std::abs(given[i].z))) << i;
  }
  // A folder that does not exist: false, nothing made.
  EXPECT_FALSE(WritePointTextFile((dir_ + "no/out.txt").c_str()));
}

}  // namespace
