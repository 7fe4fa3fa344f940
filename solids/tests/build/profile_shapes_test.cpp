// Profiles of toolpath elements sent to the real modeller as shape lists and extruded. Outside
// oracles: closed-form areas (rectangle, disc, quarter disc) times the height, and OpenCASCADE's
// own mass properties and body check.
#include <cmath>
#include <filesystem>
#include <string>

#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/path_tables.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/build/profile_shapes.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

CFeature Line(TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(s);
  f.set_end(e);
  return f;
}

double Volume(CBiId b) {
  double area = 0, volume = 0;
  EXPECT_EQ(CBiBody(b).mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
  return volume;
}

// The modeller with a part document whose scratch paths hold the profiles.
class ProfileShapes : public BiTest<OcctImpl> {
 protected:
  void SetUp() override {
    BiTest<OcctImpl>::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvpsXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ResetPathTables();
    const std::string file = dir_ + "/part.rsc";
    createresfile(file.c_str());
    doc_ = openresfile(file.c_str());
    ASSERT_GT(doc_, 0);
    refnums.docRefNum = doc_;
    ASSERT_EQ(LoadPathTables(), noErr);
    ResetModellerScale();
  }
  void TearDown() override {
    for (CPath& p : paths_) p.close();
    paths_.clear();
    if (!dir_.empty()) {
      ResetPathTables();
      zmk_close_all_resfiles();
      refnums.docRefNum = -1;
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
    BiTest<OcctImpl>::TearDown();
  }
  CPath& NewPath(std::initializer_list<CFeature> fs) {
    paths_.emplace_back();
    EXPECT_TRUE(paths_.back().open(2, -1));
    for (const CFeature& f : fs) paths_.back().append(f);
    cs_.push_back(0);
    return paths_.back();
  }
  CBiId Extrude(double h, bool splines = false) {
    if (splines)
      AddProfileSplineShapes(int16_t(paths_.size()), cs_, 0, paths_);
    else
      AddProfileShapes(int16_t(paths_.size()), cs_, 0, paths_);
    return BiShapeExtrude(int(paths_.size()), CBiVector(0, 0, h), 0, 1);
  }

  std::string dir_;
  int16_t doc_ = -1;
  std::vector<CPath> paths_;
  std::vector<int16_t> cs_;
};

TEST_F(ProfileShapes, ARectangleAndACircleExtrudeToAreaTimesHeight) {
  struct Case {
    const char* what;
    bool circle;
    double area;
  };
  const double r = 1.5;
  for (const Case& c : {Case{"clockwise rectangle 3 x 2", false, 6.0}, Case{"full circle", true, M_PI * r * r}}) {
    SCOPED_TRACE(c.what);
    paths_.clear();
    cs_.clear();
    ASSERT_EQ(BiDatabaseNew(), 0);
    if (c.circle) {
      NewPath({MakeArcFeature({5 + r, 1, 0}, {5 + r, 1, 0}, {5, 1, 0}, r, 1)});
    } else {
      NewPath({Line({0, 0, 0}, {0, 2, 0}), Line({0, 2, 0}, {3, 2, 0}), Line({3, 2, 0}, {3, 0, 0}),
               Line({3, 0, 0}, {0, 0, 0})});
    }
    const CBiId b = Extrude(0.5);
    ASSERT_NE(b, 0u) << BiError();
    EXPECT_EQ(CBiBody(b).check(), 0);
    EXPECT_NEAR(Volume(b), c.area * 0.5, 1e-6);
  }
}

TEST_F(ProfileShapes, AQuarterArcReachesTheModellerAsANinetyDegreeEllipseEdge) {
  // Quarter disc of radius 2: the arc's end angle must be pi / 2 from its start, or the area
  // differs from pi r^2 / 4.
  const double r = 2;
  NewPath({Line({0, 0, 0}, {r, 0, 0}), MakeArcFeature({r, 0, 0}, {0, r, 0}, {0, 0, 0}, r, 1),
           Line({0, r, 0}, {0, 0, 0})});
  const CBiId b = Extrude(1);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), M_PI * r * r / 4, 1e-6);
}

TEST_F(ProfileShapes, ACircleInsideARectangleBecomesItsHole) {
  NewPath({Line({0, 0, 0}, {4, 0, 0}), Line({4, 0, 0}, {4, 4, 0}), Line({4, 4, 0}, {0, 4, 0}),
           Line({0, 4, 0}, {0, 0, 0})});
  NewPath({MakeArcFeature({3, 2, 0}, {3, 2, 0}, {2, 2, 0}, 1, 0)});
  const CBiId b = Extrude(2);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_NEAR(Volume(b), (16 - M_PI) * 2, 1e-6);
}

TEST_F(ProfileShapes, AProfileJoinedIntoOneSplineClosesAndKeepsItsArea) {
  // Each profile joined into a single spline edge: it must close on itself for the modeller to
  // make a face at all, and the face must have the profile's area (the circle's spline form is
  // cubic, within 2e-5 of the true circle).
  struct Case {
    const char* what;
    bool circle;
    double area, tol;
  };
  for (const Case& c : {Case{"triangle of lines", false, 6.0, 1e-6}, Case{"unit circle", true, M_PI, 5e-5}}) {
    SCOPED_TRACE(c.what);
    paths_.clear();
    cs_.clear();
    ASSERT_EQ(BiDatabaseNew(), 0);
    if (c.circle)
      NewPath({MakeArcFeature({1, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1, 1)});
    else
      NewPath({Line({0, 0, 0}, {4, 0, 0}), Line({4, 0, 0}, {0, 3, 0}), Line({0, 3, 0}, {0, 0, 0})});
    CPathReader rd(&paths_[0]);
    Geom::Spline s;
    ToSpline(rd, 0, 0, s);
    ASSERT_GT(s.k_count(), 0);
    const TPt3d a = s.first_cp(), e = s.last_cp();
    EXPECT_NEAR(std::hypot(a.x - e.x, a.y - e.y), 0, 1e-12);
    const CBiId b = Extrude(1, true);
    ASSERT_NE(b, 0u) << BiError();
    EXPECT_EQ(CBiBody(b).check(), 0);
    EXPECT_NEAR(Volume(b), c.area, c.tol);
  }
}

TEST_F(ProfileShapes, AChainedClosedSplineLoopClosesOnTheRangesLastMotionPoint) {
  // The last line stops short of the start by 0.01: chaining moves each curve's start onto the
  // previous curve's end, and with close set the first onto the last element's end, so the loop
  // closes exactly. A control element between two sides keeps its entry, empty.
  CFeature control;
  MakeCToolFeature(1, TPt3d{0, 0, 0}, control);
  CPath& p = NewPath({Line({0, 0, 0}, {2, 0, 0}), MakeArcFeature({2, 0, 0}, {2, 2, 0}, {2, 1, 0}, 1, 1),
                      control, Line({2, 2, 0}, {0, 2, 0}), Line({0, 2, 0}, {0, 0.01, 0})});
  CPathReader r(&p);
  SBiSplineLoop2 loop;
  MakeSplineLoop(r, true, true, false, 0, 0, true, loop);
  ASSERT_EQ(loop.curves.size(), 5u);
  EXPECT_EQ(loop.curves[2].n_controls, 0);
  const double* prevEnd = nullptr;
  const double lastMotion[3] = {0, 0.01, 0};
  for (size_t i = 0; i < loop.curves.size(); ++i) {
    const SBiSplineCurve& c = loop.curves[i];
    if (i == 2) continue;
    SCOPED_TRACE(i);
    ASSERT_GT(c.n_controls, 1);
    EXPECT_EQ(c.n_knots, c.n_controls + c.degree + 1);
    const double* start = c.controls;
    const double* want = prevEnd ? prevEnd : lastMotion;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(start[k], want[k]);
    prevEnd = c.controls + 4 * (c.n_controls - 1);
  }
  // The half circle still ends where the next side starts.
  const SBiSplineCurve& arc = loop.curves[1];
  EXPECT_EQ(arc.controls[4 * (arc.n_controls - 1) + 1], 2);
  // Without chaining the open gap stays: the first curve starts at the origin.
  SBiSplineLoop2 open;
  MakeSplineLoop(r, false, false, false, 0, 0, false, open);
  ASSERT_EQ(open.curves.size(), 5u);
  EXPECT_EQ(open.curves[0].controls[1], 0);
}

TEST_F(ProfileShapes, TheProfilePlaneOfATiltedSquareIsItsUnitNormal) {
  // A square in the plane x = z, drawn so that the first normal found points down: the normal is
  // turned up.
  CPath& p = NewPath({Line({0, 0, 0}, {0, 1, 0}), Line({0, 1, 0}, {1, 1, 1}), Line({1, 1, 1}, {1, 0, 1}),
                      Line({1, 0, 1}, {0, 0, 0})});
  TPt3d c, n;
  ProfilePlane(p, c, n);
  EXPECT_NEAR(c.x, 0.5, 1e-12);
  EXPECT_NEAR(c.y, 0.5, 1e-12);
  EXPECT_NEAR(c.z, 0.5, 1e-12);
  EXPECT_NEAR(n.x, -std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(n.y, 0, 1e-9);
  EXPECT_NEAR(n.z, std::sqrt(0.5), 1e-9);
  // An open chain on a line finds no plane: the normal stays (0, 0, 1), the start is counted.
  CPath& q = NewPath({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0, 0})});
  ProfilePlane(q, c, n);
  EXPECT_NEAR(c.x, 1, 1e-12);
  EXPECT_EQ(n.z, 1);
}

}  // namespace
