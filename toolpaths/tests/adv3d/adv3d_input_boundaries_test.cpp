// The boundary files of a process from its curve selections, and the drive and trim curve
// checks. Files are read back as text; expected corners come from the drawn coordinates.
#include "geometry/select_list.h"
#include "pathdata/tests/shape_test_support.h"
#include "toolpaths/adv3d/adv3d_chains.h"
#include "toolpaths/adv3d/adv3d_events.h"
#include "toolpaths/adv3d/adv3d_files.h"
#include "toolpaths/adv3d/adv3d_input_boundaries.h"
#include "toolpaths/adv3d/adv3d_managers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Draws points and lines in an empty part, selects them under a kind number, and lets Build() sort
// the selected chains by kind into boundary files, which are read back as text. The curve checks
// are tested apart from the selection, on paths made straight from coordinates. The drawing test
// replaces the window's calls with hooks that log what they receive. The selection list, the
// environment variable and the hooks are shared by the whole program, so the fixture or the test
// itself must put them back before the next test.
class Adv3DInputBoundaries : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    root_ = fs::temp_directory_path() /
            ("adv3d_ib_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? old : "";
    // Set before any manager is built, so that whatever looks up the user's configuration folder
    // finds the temporary one and not the real one.
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    SetPartUnits(false);
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    // An empty saved value stands for a variable that was not set. One that was set but empty is
    // removed too, which the XDG rules treat alike.
    if (oldConfig_.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    fs::remove_all(root_);
    ShapeGeoTest::TearDown();
  }
  static void Select(const GeoRef& g, int32_t kind) {
    GetGeoSelectList().AddEntry(g, kNoSelectParam, kind, false);
  }
  // A polyline through the points, as joined lines; closed when asked.
  std::vector<GeoRef> Poly(const std::vector<TPt3d>& pts, bool closed) {
    // Neighbouring lines are made from the same point entity, so they are joined by reference and
    // not just by equal coordinates. Four points give three lines, or four when closed; closing
    // needs at least one point.
    std::vector<GeoRef> p, l;
    for (const TPt3d& q : pts) p.push_back(Point(q));
    for (size_t i = 0; i + 1 < p.size(); ++i) l.push_back(Line(p[i], p[i + 1]));
    if (closed) l.push_back(Line(p.back(), p.front()));
    return l;
  }
  void SelectAll(const std::vector<GeoRef>& lines, int32_t kind) {
    for (const GeoRef& g : lines) Select(g, kind);
  }
  // A file that cannot be opened reads as an empty string, so a check that some text is absent
  // means something only once the file is known to exist.
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // n points give n - 1 line elements. Nothing closes the path by itself: a closed one must repeat
  // its first point at the end.
  static CPath PathOf(const std::vector<TPt3d>& pts) {
    CPath p;
    EXPECT_TRUE(p.open(2, -1));
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start(pts[i]);
      f.set_end(pts[i + 1]);
      p.append(f);
    }
    return p;
  }
  // Takes the start of the first element and the end of each one, so n elements give n + 1
  // corners. A gap between two elements would not show, because later starts are not looked at.
  static std::vector<TPt3d> Corners(CPath& path) {
    std::vector<TPt3d> out;
    for (const CFeature& f : Elements(path)) {
      if (out.empty()) out.push_back(f.start());
      out.push_back(f.end());
    }
    return out;
  }

  fs::path root_;
  std::string oldConfig_;
};

TEST_F(Adv3DInputBoundaries, ContainmentOuterAndIslandByPositionOpenChainLeftOut) {
  // The island is selected first; an open chain beside them is not a containment boundary.
  SelectAll(Poly({{3, 3, 0}, {7, 3, 0}, {7, 7, 0}, {3, 7, 0}}, true), 3);
  // This square lies at z = 5 and the island at z = 0, so the nesting must be found from x and y
  // alone, and not from the order of selection either.
  SelectAll(Poly({{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 10, 5}}, true), 3);
  SelectAll(Poly({{20, 0, 0}, {25, 0, 0}, {25, 5, 0}}, false), 3);
  CAdv3DInputBoundaryMgr mgr;
  EXPECT_EQ(mgr.Build(), 0);
  ASSERT_FALSE(mgr.cnt_.empty());
  EXPECT_EQ(mgr.cnt_count_, 2);
  EXPECT_EQ(mgr.outer_count_, 1);
  EXPECT_EQ(mgr.island_count_, 1);
  ASSERT_EQ(mgr.list1_.size(), 1u);
  ASSERT_EQ(mgr.list2_.size(), 1u);
  const std::string text = Read(mgr.cnt_);
  EXPECT_EQ(Count(text, "Create2DBoundary("), 2);
  // x = 25 occurs in the open chain alone, so its absence shows that none of that chain was
  // written.
  EXPECT_EQ(text.find("25.000000"), std::string::npos);  // the open chain
  // The outer square's entity is the one at the outer position.
  const std::string outerName = "ekBoundary" + std::to_string(mgr.list1_[0]) + " =";
  // The " =" at the end keeps the name of boundary 1 from matching boundary 10.
  const std::string islandName = "ekBoundary" + std::to_string(mgr.list2_[0]) + " =";
  const size_t outerAt = text.find(outerName), islandAt = text.find(islandName);
  ASSERT_NE(outerAt, std::string::npos);
  ASSERT_NE(islandAt, std::string::npos);
  // The search starts 5 characters on so that it does not find the same name again. When the outer
  // boundary is the last one, find gives npos, and the huge length left after the subtraction
  // makes substr run to the end of the text.
  const std::string outerText = text.substr(outerAt, text.find("ekBoundary", outerAt + 5) - outerAt);
  EXPECT_NE(outerText.find("10.000000, 10.000000"), std::string::npos) << outerText;
  EXPECT_EQ(outerText.find("7.000000"), std::string::npos) << outerText;
  // Nothing else was selected: no other file.
  EXPECT_TRUE(mgr.prj_.empty());
  EXPECT_TRUE(mgr.drv1_.empty());
  EXPECT_TRUE(mgr.trm1_.empty());
}

TEST_F(Adv3DInputBoundaries, OnlyOpenContainmentWritesNothing) {
  SelectAll(Poly({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, false), 3);
  CAdv3DInputBoundaryMgr mgr;
  mgr.Build();
  EXPECT_TRUE(mgr.cnt_.empty());
  EXPECT_EQ(mgr.cnt_count_, 0);
  EXPECT_TRUE(mgr.list1_.empty());
}

// A pair is exactly two paths, both closed or both open. The square counts as closed because its
// last point repeats the first.
TEST_F(Adv3DInputBoundaries, DriveCurvePairsMustMatch) {
  const std::vector<TPt3d> square{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
  const std::vector<TPt3d> open{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
  struct Case {
    std::vector<std::vector<TPt3d>> paths;
    bool ok;
  } cases[] = {
      {{square, square}, true},
      {{open, open}, true},
      {{square, open}, false},
      {{open, square}, false},
      {{open}, false},
      {{open, open, open}, false},
  };
  for (const Case& k : cases) {
    std::vector<CPath> paths;
    // Built anew for each case, because a failed check empties the list it is given.
    for (const auto& pts : k.paths) paths.push_back(PathOf(pts));
    EXPECT_EQ(CheckDriveCurvePair(paths), k.ok) << k.paths.size();
    EXPECT_EQ(paths.size(), k.ok ? k.paths.size() : 0u);
  }
}

TEST_F(Adv3DInputBoundaries, DriveEndsSplitTheTrimElementsTheyLieOn) {
  // Trim curves along y = 0 and y = 10 in three pieces each, raised off the plane; drive
  // curves at x = 2, 5 and 8 between them.
  const auto trimAt = [](double y) {
    return PathOf({{0, y, 3}, {4, y, 3}, {7, y, 3}, {10, y, 3}});
  };
  // The middle curve runs from y = 10 down to 0, so the result must not depend on the direction of
  // a drive curve.
  std::vector<CPath> drive{PathOf({{2, 0, 0}, {2, 10, 0}}), PathOf({{5, 10, 0}, {5, 0, 0}}),
                           PathOf({{8, 0, 0}, {8, 10, 0}})};
  std::vector<CPath> trim{trimAt(0), trimAt(10)};
  ASSERT_TRUE(PrepareDriveTrimCurves(drive, trim, true));
  for (int k = 0; k < 2; ++k) {
    const double y = k == 0 ? 0 : 10;
    // The ends at 2, 5 and 8 fall inside the pieces 0-4, 4-7 and 7-10, so each piece is cut once:
    // three elements become six, with seven corners.
    const std::vector<double> xs{0, 2, 4, 5, 7, 8, 10};
    const std::vector<TPt3d> got = Corners(trim[k]);
    ASSERT_EQ(got.size(), xs.size()) << k;
    for (size_t i = 0; i < xs.size(); ++i) {
      EXPECT_NEAR(got[i].x, xs[i], 1e-9) << k << " " << i;
      EXPECT_NEAR(got[i].y, y, 1e-9) << k << " " << i;
      EXPECT_NEAR(got[i].z, 0.0, 1e-12) << k << " " << i;  // flattened
    }
  }

  // Without modify the trim curves are flattened but not split.
  std::vector<CPath> trim2{trimAt(0), trimAt(10)};
  ASSERT_TRUE(PrepareDriveTrimCurves(drive, trim2, false));
  EXPECT_EQ(trim2[0].count(), 3);

  // A drive curve that touches neither trim curve fails the check.
  std::vector<CPath> loose{PathOf({{2, 0, 0}, {2, 10, 0}}), PathOf({{5, 2, 0}, {5, 8, 0}})};
  std::vector<CPath> trim3{trimAt(0), trimAt(10)};
  EXPECT_FALSE(PrepareDriveTrimCurves(loose, trim3, true));
  EXPECT_EQ(trim3[0].count(), 3);
  // Too few drive curves or a third trim curve: nothing is done.
  std::vector<CPath> one{PathOf({{2, 0, 0}, {2, 10, 0}})};
  std::vector<CPath> trim4{trimAt(0), trimAt(10)};
  EXPECT_FALSE(PrepareDriveTrimCurves(one, trim4, true));
  // Still at z = 3: the number of curves is checked before anything is flattened.
  EXPECT_NEAR(Corners(trim4[0])[0].z, 3.0, 1e-12);
}

TEST_F(Adv3DInputBoundaries, TrimBoundariesNumberOnFromTheDriveFile) {
  for (double x : {2.0, 5.0, 8.0}) SelectAll(Poly({{x, 0, 0}, {x, 10, 0}}, false), 5005);
  SelectAll(Poly({{0, 0, 0}, {10, 0, 0}}, false), 5006);
  SelectAll(Poly({{0, 10, 0}, {10, 10, 0}}, false), 5006);
  CAdv3DInputBoundaryMgr mgr;
  mgr.Build();
  EXPECT_EQ(mgr.drv1_count_, 3);
  EXPECT_EQ(mgr.drv2_count_, 3);
  EXPECT_EQ(mgr.trm1_count_, 2);
  EXPECT_EQ(mgr.trm2_count_, 2);
  const std::string trm1 = Read(mgr.trm1_), drv1 = Read(mgr.drv1_), trm2 = Read(mgr.trm2_);
  // Three drive curves are numbered 0 to 2, so the two trim curves must take 3 and 4. The check
  // for 0 in the trim file would catch numbering that starts again.
  EXPECT_NE(drv1.find("ekBoundary2 ="), std::string::npos);
  EXPECT_EQ(Count(trm1, "Create2DBoundary("), 2);
  EXPECT_NE(trm1.find("ekBoundary3 ="), std::string::npos);
  EXPECT_NE(trm1.find("ekBoundary4 ="), std::string::npos);
  EXPECT_EQ(trm1.find("ekBoundary0 ="), std::string::npos);
  EXPECT_NE(trm2.find("false);"), std::string::npos);  // closing flag 1
  EXPECT_EQ(drv1.find("false);"), std::string::npos);
}

TEST_F(Adv3DInputBoundaries, OnlyNonEmptyFurtherSelectionsGetAFile) {
  // Kind 5009 goes to slot 2 of rcnt_ and kind 5004 to prj_; the other four slots must keep an
  // empty name and a count of 0.
  SelectAll(Poly({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}, false), 5009);
  SelectAll(Poly({{10, 0, 0}, {13, 0, 0}, {13, 3, 0}, {10, 3, 0}}, true), 5004);
  CAdv3DInputBoundaryMgr mgr;
  mgr.Build();
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(mgr.rcnt_[j].empty(), j != 2) << j;
    EXPECT_EQ(mgr.rcnt_count_[j], j == 2 ? 1 : 0) << j;
  }
  EXPECT_TRUE(fs::exists(mgr.rcnt_[2]));
  EXPECT_EQ(mgr.rcnt_[2].substr(mgr.rcnt_[2].size() - 5), "rcnt2");
  EXPECT_EQ(mgr.prj_count_, 1);
  EXPECT_NE(Read(mgr.prj_).find("13.000000, 3.000000"), std::string::npos);
  EXPECT_TRUE(mgr.cnt_.empty());
  // A copy of the name is given to a second manager that lives for one line, to show that
  // destroying a manager deletes its files. mgr still holds the same name and finds the file
  // already gone when its own turn comes.
  const std::string name = mgr.rcnt_[2];
  { CAdv3DInputBoundaryMgr gone; gone.rcnt_[0] = name; }
  EXPECT_FALSE(fs::exists(name));  // the manager's files go with it
}

// The hook lambdas capture nothing, so they can only report through a global. It is reset before
// each drawing call, or entries from an earlier one would be counted again.
struct DrawLog {
  std::vector<int32_t> colours;
  std::vector<int32_t> modes;
  std::vector<TPt3d> arrowAt, arrowDir;
  int32_t arrowsDrawn = 0;
};
DrawLog gDraw;

TEST_F(Adv3DInputBoundaries, TheSelectionIsDrawnInItsKindsColoursWithArrowsAsTheViewShowsThem) {
  SelectAll(Poly({{0, 0, 0}, {10, 0, 0}}, false), 5005);
  SelectAll(Poly({{0, 0, 0}, {0, 5, 0}}, false), 5006);
  SelectAll(Poly({{20, 0, 0}, {20, 0, 5}}, false), 5009);  // runs at the viewer: no arrow
  gDraw = DrawLog{};
  Adv3DDrawHooks hooks;
  hooks.drawPath3d = [](int32_t, CPath&, int32_t colour, int32_t mode) {
    gDraw.colours.push_back(colour);
    gDraw.modes.push_back(mode);
  };
  // The view turns the part a quarter turn about Z: +X shows as +Y, +Y as -X.
  hooks.getViewMatrix = [](trMatrix* m) {
    *m = trMatrix{};
    m->m[0][0] = 0;
    m->m[0][1] = -1;
    m->m[1][0] = 1;
    m->m[1][1] = 0;
    return true;
  };
  // Shifting x by 100 marks a point that went through this call. Arrow positions must carry the
  // shift, while directions must show the quarter turn of the matrix alone.
  hooks.mapMV = [](const TPt3d& p) { return TPt3d{p.x + 100, p.y, p.z}; };
  hooks.makeDirArrows = [](const TPt3d& p, const TPt3d& d, int32_t, int32_t) {
    gDraw.arrowAt.push_back(p);
    gDraw.arrowDir.push_back(d);
  };
  hooks.drawDirArrow = [](int32_t, int32_t) { ++gDraw.arrowsDrawn; };
  SetAdv3DDrawHooks(hooks);
  DrawAdv3DSelection();
  SetAdv3DDrawHooks({});
  // Three paths but two arrows: the line along Z is still drawn in its colour, but it has no
  // length in the view plane to give an arrow a direction.
  EXPECT_EQ(gDraw.colours, (std::vector<int32_t>{65280, 16776960, 16711935}));
  EXPECT_EQ(gDraw.modes, (std::vector<int32_t>{3, 3, 3}));
  ASSERT_EQ(gDraw.arrowDir.size(), 2u);
  EXPECT_EQ(gDraw.arrowsDrawn, 2);
  // Each chain runs away from its first point, whichever end that is.
  for (size_t i = 0; i < 2; ++i) {
    const TPt3d d = gDraw.arrowDir[i];
    EXPECT_NEAR(std::hypot(d.x, d.y), 1.0, 1e-12) << i;
    EXPECT_GE(gDraw.arrowAt[i].x, 100.0) << i;  // the start as the view maps it
  }
  // The X line starts at (0, 0), mapped to 100, or at (10, 0), mapped to 110. From 100 it runs
  // along +X, which the view shows as +Y, so 1 is expected; from 110 it runs the other way and
  // gives -1.
  const bool along = gDraw.arrowAt[0].x == 100;  // the X line drawn from (0, 0)
  EXPECT_NEAR(gDraw.arrowDir[0].y, along ? 1.0 : -1.0, 1e-12);
  EXPECT_NEAR(gDraw.arrowDir[0].x, 0.0, 1e-12);
  EXPECT_NEAR(gDraw.arrowDir[1].y, 0.0, 1e-12);
  // The Y line shows along X, but its sign depends on which end the chain starts from, so only the
  // size is checked.
  EXPECT_NEAR(std::fabs(gDraw.arrowDir[1].x), 1.0, 1e-12);
  // Without the window's calls nothing happens.
  gDraw = DrawLog{};
  DrawAdv3DSelection();
  EXPECT_TRUE(gDraw.colours.empty());
  struct { int32_t kind, colour; } table[] = {{5003, 0}, {5004, 65280}, {5006, 16776960},
                                              {5011, 16711935}, {5012, 0}};
  for (const auto& k : table) EXPECT_EQ(Adv3DSelectionColour(k.kind), k.colour) << k.kind;
}

}  // namespace
