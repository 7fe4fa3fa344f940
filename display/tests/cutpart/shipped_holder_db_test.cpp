// End to end over the holder database the program ships: a 12 mm mill tool on the first holder
// that fits it, and a lathe tool on the holder the default lathe tools take. What the tools
// answer is checked against the database's own text, read here word by word.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/cutpart/holder_cells.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/catalogue/insert_catalogue.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/holders/holder_database.h"
#include "tools/holders/holder_outlines.h"
#include "tools/keys/tool_info_keys.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"

namespace {

namespace fs = std::filesystem;

// The shipped database's records of one kind, each as its words.
std::vector<std::vector<std::string>> Records(const std::string& kind) {
  const fs::path file = fs::path(KV_HOLDER_DB_MODULE).parent_path() / "tapdata.sdf";
  std::ifstream in(file);
  EXPECT_TRUE(in.good()) << file;
  std::vector<std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (!w.empty() && w[0] == kind) out.push_back(w);
  }
  return out;
}
double D(const std::string& s) { return std::stod(s); }

struct Pt {
  double x, y;
};
// Repeated points and points inside a straight run say nothing about the shape.
std::vector<Pt> Simplified(std::vector<Pt> p) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 1; i < p.size(); ++i) {
      const bool same = std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y) < 1e-9;
      const bool inRun =
          i + 1 < p.size() && std::fabs((p[i].x - p[i - 1].x) * (p[i + 1].y - p[i].y) -
                                        (p[i].y - p[i - 1].y) * (p[i + 1].x - p[i].x)) < 1e-9;
      if (same || inRun) {
        p.erase(p.begin() + long(i));
        changed = true;
        break;
      }
    }
  }
  return p;
}
std::vector<Pt> Corners(CPath& path) {
  std::vector<Pt> out;
  CPathReader r(&path);
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) {
    r.current(f);
    if (out.empty()) out.push_back({f.start().x, f.start().y});
    out.push_back({f.end().x, f.end().y});
  }
  return out;
}

class ShippedHolderDbTest : public tooltest::HolderDbTest {
 protected:
  void SetUp() override {
    HolderDbTest::SetUp();
    tooltest::RegisterToolKinds();
    InitBackendGaugeOffsets();
    // An empty user folder: the module reads the database shipped beside it.
    OpenHolderDb("kv_shipped");
  }
};

TEST_F(ShippedHolderDbTest, AMillToolOfShank12mmSitsInItsFirstHolderWithBackEnd8AboveIt) {
  ASSERT_TRUE(IsHolderDBReady());
  tooltest::SetPart(true, false);
  // The collets whose shank range holds 12 mm, in the file's order.
  std::vector<std::vector<std::string>> fits;
  for (const auto& w : Records("mill")) {
    const double k = w[5] == "in" ? 25.4 : 1;
    if (w[2] == "0" && D(w[3]) * k <= 12 && 12 <= D(w[4]) * k) fits.push_back(w);
  }
  ASSERT_FALSE(fits.empty());
  ASSERT_EQ(LoadDBMillHolders(0, 12, 12, false), int32_t(fits.size()));
  const std::vector<std::string>& first = fits[0];
  ASSERT_EQ(first[5], "mm");
  EXPECT_EQ(GetRegisteredHolderID(0, false), D(first[1]));

  ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(1), "", nullptr), 0);
  QVTools::QV_MillTool* mill = QVTools::GetMillTool(1);
  ASSERT_NE(mill, nullptr);
  mill->SetUnits(QVTools::kToolMM);
  mill->SetHolderType(0);
  mill->SetHolderID(D(first[1]));
  UpdateToolHolderOutline(1);

  // The outline the database's numbers describe: up the holder from the axis through its nose,
  // then up back-end 8 (the sample machines' kind, asked for as record 9), back to the axis.
  double Dm[4], L[6];
  for (int i = 0; i < 4; ++i) Dm[i] = D(first[6 + i]);
  for (int i = 0; i < 6; ++i) L[i] = D(first[10 + i]);
  std::vector<std::string> backend;
  for (const auto& w : Records("backend")) {
    if (w[1] == "8") backend = w;
  }
  ASSERT_FALSE(backend.empty());
  const double bk = backend[2] == "in" ? 25.4 : 1;
  std::vector<Pt> want = {{0, 0}, {Dm[0] / 2, 0}};
  double y = 0;
  const double hx[6] = {Dm[1], Dm[1], Dm[2], Dm[2], Dm[3], Dm[3]};
  for (int i = 0; i < 6; ++i) {
    y += L[i];
    if (hx[i] > 0) want.push_back({hx[i] / 2, y});
  }
  const double top = y;
  want.push_back({D(backend[3]) * bk / 2, top});
  double by = top;
  for (int i = 0; i < 9; ++i) {
    by += D(backend[8 + i]) * bk;
    const double x = D(backend[3 + (i + 1) / 2]) * bk / 2;
    if (x > 0) want.push_back({x, by});
  }
  want.push_back({0, by});

  CPath stored;
  ASSERT_TRUE(LoadToolHolderPath(stored, 1));
  const std::vector<Pt> got = Simplified(Corners(stored));
  stored.close();
  want = Simplified(want);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
  // The holder offset: the holder's length and back-end 8's gauge (0.752 in).
  EXPECT_NEAR(mill->GetCustomHolderOffset(false), top + 0.752 * 25.4, 1e-9);
  // Keys 257 and 258: the largest diameter and the length.
  double v[3] = {};
  ASSERT_EQ(GetToolInfoD(1, 257, v), 0);
  EXPECT_DOUBLE_EQ(v[0], *std::max_element(Dm, Dm + 4));
  ASSERT_EQ(GetToolInfoD(1, 258, v), 0);
  EXPECT_NEAR(v[0], top, 1e-9);
}

TEST_F(ShippedHolderDbTest, ALatheToolOnTheDefaultsHolderReadsItAndIsDrawnFromItsOutline) {
  ASSERT_TRUE(IsHolderDBReady());
  // The holder the default lathe tools take: choice 0, kind 0, shank 1 in.
  std::vector<std::string> holder;
  for (const auto& w : Records("lathe")) {
    if (w[2] == "0" && w[3] == "0" && D(w[5]) == 1) {
      holder = w;
      break;
    }
  }
  ASSERT_FALSE(holder.empty());
  ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(200), "", nullptr), 0);
  QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(1);
  ASSERT_NE(lathe, nullptr);
  lathe->SetHolderType(0);
  lathe->SetHolderID(D(holder[1]));
  lathe->SetRenderedHolderLen(D(holder[10]) * 2);  // longer than the holder: nothing is cut
  // Fields: gauge tip radius 7, F 8, insert angle 9, length 10, cutting direction 14, maximum
  // plunge 15, outline count 21.
  EXPECT_EQ(lathe->GetHolderDataCutDir(), int32_t(D(holder[14])));
  EXPECT_EQ(lathe->GetHolderDataMaxPlungeAngle(), D(holder[15]));
  EXPECT_EQ(lathe->GetHolderDataFDim(false), D(holder[8]));
  EXPECT_EQ(lathe->GetHolderDataShankSize(false), D(holder[5]));
  double v[3] = {};
  ASSERT_EQ(GetToolInfoD(1, 229, v), 0);
  EXPECT_EQ(v[0], D(holder[10]));

  // Its kind's inserts come from the module: as many as the database lists for type 200.
  int32_t inserts = 0;
  for (const auto& w : Records("insert")) inserts += w[1] == "200";
  EXPECT_EQ(QVTools::LoadKindInserts(200), inserts);

  // The render's outline: the database's points, moved as a whole by the reference offset.
  const int32_t count = int32_t(D(holder[21]));
  ASSERT_GT(count, 2);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (int32_t i = 0; i < count; ++i) {
    const double x = D(holder[22 + 3 * i]), y = D(holder[23 + 3 * i]);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  CPath path;
  ASSERT_TRUE(BuildHolderPath(1, path));
  CBox3d box;
  ASSERT_TRUE(path.bbox_2d(box));
  EXPECT_NEAR(box.max.x - box.min.x, maxX - minX, 1e-9);
  EXPECT_NEAR(box.max.y - box.min.y, maxY - minY, 1e-9);
  EXPECT_EQ(path.count(), count);
  path.close();
}

}  // namespace
