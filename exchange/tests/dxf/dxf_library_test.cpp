// Real drawings from Debian's librecad-data (/usr/share/librecad/library/): three checked entity
// by entity against what the files hold, every one imported under the sanitizers, and the counts
// of the plain ones compared with ezdxf's (Debian's python3-ezdxf) reading of the same files.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "exchange/dxf/dxf_reader.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "platform/quickdraw.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/tests/table/table_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace {

// Walks the drawing library once into a sorted list, imports drawings from it through the DXF
// reader, and collects the undeleted entities of the workgroups each import added. Three tests
// compare that collection with fixed numbers for one drawing each. The parameterised test splits
// the whole list into slices, imports each file of its slice, and compares line and arc counts
// with those a Python script prints. When the list is empty the fixture skips its tests.
const char* kLibrary = "/usr/share/librecad/library/";

// Appends to out, recursing into subdirectories. The dir argument must end in a slash, since names
// are joined to it directly; a directory that cannot be opened adds nothing.
void ListDxf(const std::string& dir, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // Following these two entries would make the recursion endless.
    if (name == "." || name == "..") continue;
    const std::string path = dir + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ListDxf(path + "/", out);
    } else if (name.size() > 4) {
      std::string ext = name.substr(name.size() - 4);
      // Lower-cased so that names ending in .DXF are found too.
      std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
      if (ext == ".dxf") out.push_back(path);
    }
  }
  closedir(d);
}

const std::vector<std::string>& LibraryFiles() {
  static std::vector<std::string> files = [] {
    std::vector<std::string> f;
    ListDxf(kLibrary, f);
    // readdir promises no order; sorting gives each index the same file in every process, so a
    // slice number keeps its meaning.
    std::sort(f.begin(), f.end());
    return f;
  }();
  return files;
}

// Records are packed: their coordinates are copied out before use.
TPt3d World(const void* p, int16_t cs) {
  double xyz[3];
  std::memcpy(xyz, p, sizeof xyz);
  TPt3d v{xyz[0], xyz[1], xyz[2]};
  if (cs > 0 && IsValidCS(cs)) TransformPos(v, *GetCSMatrix(cs));
  return v;
}

// The entities of one import, gathered over its new workgroups. Full circles and arcs share one
// vector, and splines[i] is the shape of curves[i].
struct Counts {
  std::vector<trLine> lines;
  std::vector<trCircle> arcs;
  std::vector<trCurve> curves;
  std::vector<std::string> workgroups;
  int32_t points = 0;
  std::vector<Geom::Spline> splines;
};

class DxfLibrary : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    if (LibraryFiles().empty()) KV_SKIP_MISSING("librecad-data is not installed");
    solidtest::SolidTableTest::SetUp();
    // Import settings are global and outlive a test, so they are reset before each one.
    ClearImportPlacementLists();
    ResetImportScale();
    SetImportIntoNewPart(false);
  }
  void TearDown() override {
    solidtest::SolidTableTest::TearDown();
    QDShutdown();
  }
  Counts Import(const std::string& path, int32_t endPointMode) {
    // Workgroups are listed from 1, so those the import adds are the entries from before + 1 on.
    const int16_t before = GetWGListCount();
    ImportFilter f = DefaultImportFilter();
    f.WriteErrorLog = 0;
    f.EndPointMode = endPointMode;
    ImportPlacementFilter() = f;
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that has
    // a result.
    EXPECT_EQ(DxfImportFile(path.c_str(), nullptr, nullptr, nullptr), 1) << path;
    Counts c;
    const int16_t keep = GetCurWG();
    for (int16_t i = before + 1; i <= GetWGListCount(); ++i) {
      const int16_t wg = GetWGListEntry(i);
      // The counts and record reads below take no workgroup and work on the current one; it is put
      // back at the end.
      SetCurWG(wg);
      c.workgroups.push_back(GetWGNameString(wg, false, false));
      for (int32_t s = 1; s <= GetLineCount(false); ++s) {
        trLine l;
        if (GetLineRecord(s, false, l) && !IsDeletedStatus(l.status)) c.lines.push_back(l);
      }
      for (int32_t s = 1; s <= GetCircleCount(false); ++s) {
        trCircle a;
        if (GetCircleRecord(s, false, a) && !IsDeletedStatus(a.status)) c.arcs.push_back(a);
      }
      for (int32_t s = 1; s <= GetCurveCount(false); ++s) {
        trCurve k;
        if (GetCurveRecord(s, k) && !IsDeletedStatus(k.status)) {
          c.curves.push_back(k);
          Geom::Spline sp;
          LoadCurveSpline(wg, s, sp);
          // Pushed whatever the load returned, so the indices stay in step with curves.
          c.splines.push_back(sp);
        }
      }
      for (int32_t s = 1; s <= GetPointCount(false); ++s) {
        trPoint p;
        if (GetPointRecord(s, false, p) && !IsDeletedStatus(p.status)) ++c.points;
      }
    }
    SetCurWG(keep);
    return c;
  }
};

TEST_F(DxfLibrary, BlockOfFourLinesAndFourArcs) {
  ASSERT_TRUE(PartUnitsInches());
  const Counts c = Import(std::string(kLibrary) + "block/blk1.dxf", 2);
  EXPECT_EQ(c.lines.size(), 4u);
  ASSERT_EQ(c.arcs.size(), 4u);
  const TPt3d centres[4] = {{30, 5, 0}, {30, 15, 0}, {0, 15, 0}, {0, 5, 0}};
  for (const TPt3d& want : centres) {
    bool found = false;
    for (const trCircle& a : c.arcs) {
      EXPECT_NEAR(double(a.radius), 5, 1e-4);
      // Arcs may come in any order. The wanted centres lie at least 10 apart, so four matches
      // among four arcs pair them one to one.
      if (Length(World(a.centre, a.cs) - want) <= 1e-3) found = true;
    }
    EXPECT_TRUE(found) << want.x << " " << want.y;
  }
  // Four lines and four arcs have 16 ends, which meet in pairs.
  EXPECT_EQ(c.points, 8);  // each end point shared by a line and an arc
}

TEST_F(DxfLibrary, MillimetreDrawingWithABlock) {
  const Counts c = Import(std::string(kLibrary) + "elektro/opto/ve14.dxf", 0);
  EXPECT_EQ(c.lines.size(), 13u);
  ASSERT_EQ(c.arcs.size(), 1u);
  // A 5 mm radius in an inch part: 5 / 25.4 = 0.19685.
  EXPECT_NEAR(double(c.arcs[0].radius), 5 / 25.4, 1e-9);
}

TEST_F(DxfLibrary, EllipseOnItsLayer) {
  const Counts c = Import(std::string(kLibrary) + "plan/architect/Table-coffee-E.dxf", 2);
  ASSERT_EQ(c.curves.size(), 1u);
  EXPECT_EQ(c.points, 0);
  EXPECT_TRUE(c.splines[0].closed());
  CBox3d box;
  c.splines[0].bbox(box);
  // Semi-axes of 400 and 300 mm give a box of 800 by 600 mm, about 31.496 by 23.622 inches.
  EXPECT_NEAR(box.max.x - box.min.x, 2 * 400 / 25.4, 1e-6);
  EXPECT_NEAR(box.max.y - box.min.y, 2 * 300 / 25.4, 1e-6);
  ASSERT_EQ(c.workgroups.size(), 1u);
  EXPECT_NE(c.workgroups[0].find("Contour"), std::string::npos) << c.workgroups[0];
}

// The library in slices, so that no test runs long under the sanitizers.
constexpr int kSlices = 32;

class DxfLibrarySlice : public DxfLibrary, public ::testing::WithParamInterface<int> {};

TEST_P(DxfLibrarySlice, ImportsAndAgreesWithEzdxf) {
  const std::vector<std::string>& all = LibraryFiles();
  std::vector<std::string> mine;
  // Slice 3 takes files 3, 35, 67 and so on, so each file falls in exactly one slice; a slice
  // number past the end of the list gets none.
  for (size_t i = size_t(GetParam()); i < all.size(); i += kSlices) mine.push_back(all[i]);
  // The outside counts for the plain files of the slice.
  std::map<std::string, std::pair<size_t, size_t>> expected;
  const char* data = std::getenv("KV_TEST_DATA");
  std::string cmd = "/usr/bin/python3 " + std::string(data ? data : "exchange/tests/data") +
                    "/dxf_counts.py";
  // Quoted because paths may hold spaces.
  for (const std::string& f : mine) cmd += " '" + f + "'";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char line[2048];
    while (std::fgets(line, sizeof line, p)) {
      std::string s = line;
      // Split from the right, since the path itself may hold spaces: "/x/my part.dxf 12 3" gives
      // the path, 12 lines and 3 arcs.
      const size_t b = s.rfind(' '), a = s.rfind(' ', b - 1);
      if (a == std::string::npos) continue;
      expected[s.substr(0, a)] = {std::stoul(s.substr(a + 1, b - a - 1)), std::stoul(s.substr(b + 1))};
    }
    pclose(p);
  }
  for (const std::string& f : mine) {
    // Imported before the lookup, so a file without outside counts is still read and its result
    // checked.
    const Counts c = Import(f, 0);
    const auto it = expected.find(f);
    if (it == expected.end()) continue;
    EXPECT_EQ(c.lines.size(), it->second.first) << f;
    EXPECT_EQ(c.arcs.size(), it->second.second) << f;
  }
}

// Range leaves out its end, giving slices 0 to 31.
INSTANTIATE_TEST_SUITE_P(Library, DxfLibrarySlice, ::testing::Range(0, kSlices));

}  // namespace
