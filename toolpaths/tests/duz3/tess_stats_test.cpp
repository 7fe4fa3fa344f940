// The tessellation statistics report: its file name from the part and the program folder,
// appending, the counts of hand-made groups (removed and retried groups, kinds without a surface
// row, the scorecard with nothing expected), and the whole text of a small cut against a
// reference, the date line excepted.
#include "toolpaths/duz3/tess_stats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/partio/part_document.h"
#include "services/folders.h"
#include "toolpaths/nckernel/nc_feature.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_tess_zcut.h"
#include "toolpaths/solidsupport/z_getters.h"
#include "toolpaths/tests/contour/comparison_test_support.h"
#include "toolpaths/tests/nckernel/zcut_test_support.h"

namespace {

using namespace zcuttest;

class TessStats : public ZCutFixture {
 protected:
  void SetUp() override {
    ZCutFixture::SetUp();
    world_ = std::make_unique<comparisontest::ScratchWorld>();
    world_->OpenPart("x.ekvx");
    dir_ = world_->dir();
  }
  void TearDown() override {
    world_.reset();
    ZCutFixture::TearDown();
  }
  std::string Report() const {
    std::ifstream in(dir_ / "X_Duz3Stat.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The report's value after the label (the first line holding it).
  static std::string Value(const std::string& report, const std::string& label) {
    const size_t at = report.find(label);
    if (at == std::string::npos) return "<none>";
    const size_t end = report.find('\n', at);
    std::string v = report.substr(at + label.size(), end - at - label.size());
    v.erase(0, v.find_first_not_of(' '));
    v.erase(v.find_last_not_of(' ') + 1);
    return v;
  }
  std::unique_ptr<comparisontest::ScratchWorld> world_;
  std::filesystem::path dir_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A 20 x 20 x 10 block cut at 8 and 4 by a flat end of radius 3: two loops of four wall lines and
// four exact arcs about the vertical edges, each edge a surface row with an arc per level.
TEST_F(TessStats, TheReportOfASmallCutMatchesItsReferenceText) {
  const std::vector<std::string> reference = {
      " ",
      "",
      "",
      "",
      " *** NC_Tessellation Statistics** Sun Dec 20 18:07:39 2026",
      " ",
      "",
      " TOOL radius         3.000000 ",
      "      corner radius  0.000000 ",
      "",
      " Clearance           0.000000 ",
      "",
      " Z Top               8.000000 ",
      " Z Bottom            4.000000 ",
      " Tolerance           0.010000 ",
      "",
      " num_Slices      2 ",
      " num_Nets        0 ",
      "",
      " num_Loop        2 ",
      "",
      " num_Feature     16 ",
      "   num_Line      8 ",
      "   num_Arc       8 ",
      "",
      " num_NotSet      0 ",
      "",
      " num_VAS         0 ",
      " num_Vertical    0 ",
      "",
      " num_VCyl        0 ",
      " num_VCone       0 ",
      " num_VTorus      0 ",
      " num_Sphere      0 ",
      "",
      " num_VEdge       4 ",
      " num_VKnob       0 ",
      "",
      " num_HEdge       0 ",
      "",
      " num_Line_Exact  0 ",
      " num_Line_Approx 0 ",
      "",
      " num_Arc_Exact   8 ",
      " num_Arc_Approx  0 ",
      "",
      " num_Tail        0 ",
      "",
      " num_PseudoTail  0 ",
      "",
      "  ********************** RATIO SCORECARD *********************",
      "",
      "    (A) Exact  Vertical Arcs expected  8 ",
      "",
      "    (B) Approx Vertical Arcs computed  0 ",
      "    (C) Exact  Vertical Arcs computed  8 ",
      "    (D) Non-   Vertical Arcs computed  0 ",
      "",
      "    (E) num_Tail                       0 ",
      "    (F) num_PseudoTail                 0 ",
      "",
      "     C / A           =  100.00 % ",
      "",
      "     E / (B + C)     =    0.00 % ",
      "",
      "     F / (B + C + D) =    0.00 % ",
      "",
      "  ************************************************************",
      "",
      " SURFACE   TYPE        -----LINE------       -----ARC------        TAIL ",
      "                       Exact    Approx       Exact    Approx               ",
      "",
      "     0    VEdge          0          0          2          0          0  ",
      "     1    VEdge          0          0          2          0          0  ",
      "     2    VEdge          0          0          2          0          0  ",
      "     3    VEdge          0          0          2          0          0  "};
  auto tool = Cutter(0, 3, 0, 0);
  NC_Tess* t = Prepare(bi::MeshBlock({0, 0, 0}, {20, 20, 10}), tool, -1, 0.01);
  ASSERT_TRUE(t);
  CNonPartZGetter g({8, 4}, 0.01);
  NC_LoopGroups out;
  ASSERT_EQ(NC_Tess_ZCut_2(t, g, out), 0);
  NC_Tess_WriteStats(t, out);
  const std::vector<std::string> got = Lines(Report());
  ASSERT_EQ(got.size(), reference.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (reference[i].rfind(" *** NC_Tessellation Statistics** ", 0) == 0) {
      EXPECT_EQ(got[i].rfind(" *** NC_Tessellation Statistics** ", 0), 0u);
      continue;
    }
    EXPECT_EQ(got[i], reference[i]) << "line " << i;
  }
  EXPECT_EQ(t->counters[23], 8);
  EXPECT_EQ(t->counters[9], 4);
}

// The part's name upper-cased and cut at its first extension in any case; the second report on
// a part goes below the first.
TEST_F(TessStats, TheFileIsNamedAfterThePartAndReportsAreAppended) {
  struct Case {
    const char* part;
    const char* file;
  } cases[] = {{"x.ekvx", "X_Duz3Stat.txt"},
               {"Plate.EkVx", "PLATE_Duz3Stat.txt"},
               {"a.ekvx.b.ekvx", "A_Duz3Stat.txt"},
               {"noext", "NOEXT_Duz3Stat.txt"}};
  for (const Case& c : cases) {
    world_->OpenPart(c.part);
    EXPECT_EQ(NC_Tess_StatsFileName(), (dir_ / c.file).string()) << c.part;
  }
  world_->OpenPart("x.EKVX");
  NC_Tess t;
  NC_Tess_WriteStats(&t, {});
  NC_Tess_WriteStats(&t, {});
  const std::string r = Report();
  const size_t first = r.find("*** NC_Tessellation Statistics**");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(r.find("*** NC_Tessellation Statistics**", first + 1), std::string::npos);
}

// Hand-made groups: a removed group counts for nothing, a retried one as a slice and a net; a
// feature of a kind that is not vertical is counted but gets no surface row; with no vertical
// arc expected the first ratio is 100; Z Top is the highest start Z even below 0.
TEST_F(TessStats, GroupsAndKindsAreCountedByTheirFlags) {
  std::vector<int32_t> kinds = {16, 7, 8, 10, 12, 13, 14, 15, 3};
  auto group = [&](double z, int16_t removed, int16_t retried) {
    auto g = std::make_shared<NC_LoopGroup>();
    NC_Loop l;
    NC_Loop_Init(&l);
    const int n = 9;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
      const double p[3] = {10 * std::cos(a), 10 * std::sin(a), z}, q[3] = {10 * std::cos(b), 10 * std::sin(b), z};
      NC_Loop_AddLine(&l, p, q, 1, i);
      NC_Feature& f = l.features[l.count - 1];
      f.kind = kinds[size_t(i)];
      f.fit = i == 8 ? NC_Fit_Approx : NC_Fit_Exact;
      f.creator = i == 1 ? 0 : 21;
      f.source_ref_a = uint64_t(i + 1);
      f.source_ref_b = uint64_t(100 + i);
    }
    NC_LGroup_AddLoop(g.get(), &l);
    NC_Loop_Destroy(&l);
    g->z = z;
    g->reserved = removed;
    g->retried = retried;
    return g;
  };
  NC_Tess t;
  NC_Tess_WriteStats(&t, {group(-3, 0, 0), group(-1, 1, 1), group(-5, 0, 1)});
  const std::string r = Report();
  EXPECT_EQ(Value(r, " num_Slices"), "2");
  EXPECT_EQ(Value(r, " num_Nets"), "1");
  EXPECT_EQ(Value(r, " num_Loop"), "2");
  EXPECT_EQ(Value(r, " num_Feature"), "18");
  EXPECT_EQ(Value(r, " num_NotSet"), "2");
  EXPECT_EQ(Value(r, " Z Top"), "-3.000000");
  EXPECT_EQ(Value(r, " Z Bottom"), "-5.000000");
  EXPECT_EQ(Value(r, " num_Vertical"), "1");
  EXPECT_EQ(Value(r, " num_VCyl"), "1");
  EXPECT_EQ(Value(r, " num_HEdge"), "0");
  EXPECT_EQ(Value(r, " num_Line_Exact"), "2");
  EXPECT_EQ(Value(r, " num_Line_Approx"), "2");
  // Each loop's two runs of vertical features expect an exact arc each; none was computed.
  EXPECT_EQ(Value(r, "    (A) Exact  Vertical Arcs expected"), "4");
  EXPECT_EQ(Value(r, "     C / A           ="), "0.00 %");
  // Two surface rows: the vertical plane's and the cylinder's.
  EXPECT_NE(r.find("\n     0 Vertical          2          0          0          0          0  \n"), std::string::npos) << r;
  EXPECT_NE(r.find("\n     1     VCyl          0          2          0          0          0  \n"), std::string::npos) << r;
  EXPECT_EQ(r.find("\n     2 "), std::string::npos);

  // Nothing vertical: no arc is expected and the first ratio is a full score.
  std::filesystem::remove(dir_ / "X_Duz3Stat.txt");
  kinds.assign(9, 7);
  NC_Tess_WriteStats(&t, {group(2, 0, 0)});
  const std::string q = Report();
  EXPECT_EQ(Value(q, "    (A) Exact  Vertical Arcs expected"), "0");
  EXPECT_EQ(Value(q, "     C / A           ="), "100.00 %");
  EXPECT_EQ(q.find("\n     0 "), std::string::npos);
}

}  // namespace
