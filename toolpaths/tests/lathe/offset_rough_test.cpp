// Offset roughing: passes parallel to the profile from the outside in, the extension of the
// profile region and the class of the corner arcs the offsetting adds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "toolpaths/lathe/lathe_rough.h"
#include "document/opcreate/creation_state.h"
#include "pathdata/regions/path_region_pending.h"
#include "toolpaths/lathe/offset_rough.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/tests/lathe/rough_test_support.h"

namespace {
using roughtest::Edge;

// Runs offset roughing on one rectangular region with the region engine hooks installed. The hooks
// are shared state reached through Get(), so the fixture keeps a copy and puts it back after each
// test.
class OffsetRoughTest : public roughtest::RoughTest {
 protected:
  void SetUp() override {
    RoughTest::SetUp();
    // The copy has to be taken before InstallRegionEngineHooks, or TearDown would restore the
    // installed hooks instead of the earlier ones.
    savedHooks_ = RegionEngineHooks::Get();
    InstallRegionEngineHooks();
    SetOpCreationAborted(false);
    // Value 3 selects offset roughing.
    info_.set(OpInfoField<int32_t>{483}, 3);
    // Material 0.35 thick above the profile line y = 1 from x = -1 to x = 0, counter-clockwise
    // as the region's direction says.
    roughtest::AddBoundary(material_, TPt3d{-1, 1, 0},
                           {{{0, 1, 0}, false}, {{0, 1.35, 0}, true}, {{-1, 1.35, 0}, true},
                            {{-1, 1, 0}, true}});
  }
  // The horizontal feeds of the run as "y:x0>x1".
  std::vector<std::string> Feeds() {
    // The region serves as both region arguments of the run, and the moves are read back from the
    // single output path before it is closed.
    std::vector<CPath> out(1);
    EXPECT_TRUE(out[0].open(2, -1));
    CalcLatheRough(material_, material_, int16_t(tool_), 0, &info_, out);
    std::vector<std::string> d;
    CFeature f;
    for (int32_t i = 0; i < out[0].count(); ++i) {
      if (!out[0].get(i, f) || f.type != kFeatLine) continue;
      const TPt3d a = f.start(), b = f.end();
      // Keeps lines that are level within 1e-9 and at least 0.5 long in X, so sloped links and
      // short connecting moves do not appear in the expected lists.
      if (std::fabs(a.y - b.y) > 1e-9 || std::fabs(a.x - b.x) < 0.5) continue;
      d.push_back(roughtest::Fmt(a.y) + ":" + roughtest::Fmt(a.x) + ">" + roughtest::Fmt(b.x));
    }
    out[0].close();
    return d;
  }
  void TearDown() override {
    RegionEngineHooks::Get() = savedHooks_;
    RoughTest::TearDown();
  }
  CPathRgn material_;
  RegionEngineHooks savedHooks_;
};

TEST_F(OffsetRoughTest, PassesRunFromTheOutermostOffsetToTheProfile) {
  struct Case {
    const char* name;
    int32_t mode;
    std::vector<std::string> feeds;
  };
  // The offsets lie 0.1 apart counted up from the profile at y 1. The material ends at 1.35, so
  // 1.3 is the outermost that fits and 1.4 would lie outside. Mode 2 reverses every second pass,
  // while mode 0 feeds them all from x -1 to 0.
  const std::vector<Case> cases = {
      {"one direction", 0, {"1.3:-1>0", "1.2:-1>0", "1.1:-1>0", "1:-1>0"}},
      {"alternating", 2, {"1.3:-1>0", "1.2:0>-1", "1.1:-1>0", "1:0>-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    info_.set(OpInfoField<int32_t>{439}, c.mode);
    EXPECT_EQ(Feeds(), c.feeds);
  }
}

// The stock edges at y 1.35 and at both sides give way to lines reaching 10000 out, printed as
// 1e+04. Only the profile line keeps class 0; the level extensions at its two ends and the three
// closing lines carry class 1.
TEST_F(OffsetRoughTest, ExtensionLinesAreStockSide) {
  CPathRgn extended;
  ExtendProfileRegion(material_, extended);
  ASSERT_EQ(extended.shape_count(), 1);
  CPath& p = *extended.path();
  const CPathShape& s = extended.shapes()[0];
  std::vector<std::string> d;
  CFeature f;
  // The shape's last index is inclusive.
  for (int32_t i = s.first; i <= s.last; ++i) {
    ASSERT_TRUE(p.get(i, f));
    d.push_back(std::to_string(f.nibble(0)) + " " + roughtest::Fmt(f.start().x) + "," +
                roughtest::Fmt(f.start().y) + ">" + roughtest::Fmt(f.end().x) + "," +
                roughtest::Fmt(f.end().y));
  }
  const std::vector<std::string> want = {"1 -1e+04,1e+04>-1e+04,1", "1 -1e+04,1>-1,1",
                                         "0 -1,1>0,1", "1 0,1>1e+04,1", "1 1e+04,1>1e+04,1e+04",
                                         "1 1e+04,1e+04>-1e+04,1e+04"};
  EXPECT_EQ(d, want);
}

// Profile elements without a move-class field, as the lathe creation's contour regions carry
// them, belong to the stretch the region is extended from, wherever they lie along it.
TEST_F(OffsetRoughTest, ProfileElementsWithoutAClassAreExtendedWithTheRest) {
  struct Case {
    const char* name;
    int32_t first, second;  // classes of the two profile elements, -1 unset
    std::vector<std::string> want;
  };
  // Each extension runs level from the profile end it touches, at y 1.2 on the left and y 1 on the
  // right, and has class 1. The profile elements keep the class they came with, so an unset one
  // still reads -1 afterwards.
  const std::vector<Case> cases = {
      {"unset then class 2", -1, 2,
       {"1 -1e+04,1.2>-1,1.2", "-1 -1,1.2>-0.5,1", "2 -0.5,1>0,1", "1 0,1>1e+04,1"}},
      {"class 2 then unset", 2, -1,
       {"1 -1e+04,1.2>-1,1.2", "2 -1,1.2>-0.5,1", "-1 -0.5,1>0,1", "1 0,1>1e+04,1"}},
      {"both unset", -1, -1,
       {"1 -1e+04,1.2>-1,1.2", "-1 -1,1.2>-0.5,1", "-1 -0.5,1>0,1", "1 0,1>1e+04,1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Under the stock from (0, 1.5) back to (-1, 1.5), the profile falls from 1.2 to 1 and runs on.
    CPathRgn material;
    material.begin_shape(true, true);
    const TPt3d pts[] = {{-1, 1.2, 0}, {-0.5, 1, 0}, {0, 1, 0}, {0, 1.5, 0}, {-1, 1.5, 0}};
    for (int k = 0; k < 5; ++k) {
      CFeature f = lathetest::L(pts[k], pts[(k + 1) % 5]);
      // Edges 0 and 1 are the profile; the other three, including the one the modulo closes back
      // to the first point, are stock of class 1.
      const int32_t cls = k == 0 ? c.first : k == 1 ? c.second : 1;
      // A class of -1 is never written: the nibble stays untouched, and the assertion below
      // confirms that it reads back as -1.
      if (cls >= 0) f.set_nibble(0, cls, true);
      ASSERT_EQ(f.nibble(0), cls);
      material.add(f);
    }
    ASSERT_TRUE(material.end_shape());
    CPathRgn extended;
    ExtendProfileRegion(material, extended);
    ASSERT_EQ(extended.shape_count(), 1);
    CPath& p = *extended.path();
    std::vector<std::string> d;
    CFeature f;
    // The closing lines far above are left out: the table follows the profile and its extensions.
    for (int32_t i = extended.shapes()[0].first + 1; i <= extended.shapes()[0].first + 4; ++i) {
      ASSERT_TRUE(p.get(i, f));
      d.push_back(std::to_string(f.nibble(0)) + " " + roughtest::Fmt(f.start().x) + "," +
                  roughtest::Fmt(f.start().y) + ">" + roughtest::Fmt(f.end().x) + "," +
                  roughtest::Fmt(f.end().y));
    }
    EXPECT_EQ(d, c.want);
  }
}

// Calls the stamper directly on single features. The source path holds a profile line of class 2
// at index 0, a stock line of class 1 at index 1 and a tool code at index 2, which is no motion;
// the from column of the table picks one of these.
TEST_F(OffsetRoughTest, CornerArcsTakeTheClassOfTheirSource) {
  CPath source;
  ASSERT_TRUE(source.open(2, -1));
  CFeature profile = lathetest::L(TPt3d{0, 1, 0}, TPt3d{-1, 1, 0});
  profile.set_nibble(0, 2, true);
  CFeature stock = lathetest::L(TPt3d{-1, 1, 0}, TPt3d{-1, 2, 0});
  stock.set_nibble(0, 1, true);
  source.append(profile);
  source.append(stock);
  CFeature marker;
  MakeCToolFeature(StrokeStartCT, TPt3d{0, 0, 0}, marker);
  source.append(marker);
  CExtensionStamper stamper(&source);
  struct Case {
    const char* name;
    int32_t type;
    bool corner;
    int32_t cls;
    int32_t from;
    int32_t want;
  };
  // Only a generated circle of class 1 can change. It drops to 0 unless its source element has
  // class 1, so the corner at index 0 gives 0 and not that element's own 2. Lines, circles not
  // marked as generated and corners of class 2 keep their class.
  const std::vector<Case> cases = {
      {"corner at a profile element", kFeatCircle, true, 1, 0, 0},
      {"corner at an extension line", kFeatCircle, true, 1, 1, 1},
      {"corner at no motion element", kFeatCircle, true, 1, 2, 0},
      {"arc that is no corner", kFeatCircle, false, 1, 0, 1},
      {"corner line", kFeatLine, true, 1, 0, 1},
      {"corner of class 2 stays", kFeatCircle, true, 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stamper changes the feature in place, so each case starts from a new one. It is built as
    // a line and only its type is overwritten, so the circle cases have no real arc geometry.
    CFeature f = lathetest::L(TPt3d{0, 0, 0}, TPt3d{1, 0, 0});
    f.type = c.type;
    f.u.std_feat.generated = c.corner ? 1 : 0;
    f.set_nibble(0, c.cls, true);
    stamper(f, c.from, -1);
    EXPECT_EQ(f.nibble(0), c.want);
  }
  source.close();
}

}  // namespace
