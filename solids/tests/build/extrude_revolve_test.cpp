// Solids from selected 2-D geometry through the real modeller: the profiles traced from the
// selection, oriented and seamed, then extruded or revolved into solids of the part with their
// undo steps and history. Outside oracles: shoelace areas of the profile paths, closed-form
// volumes and areas (prism, sphere, Pappus, cylinder), OpenCASCADE's own body check and mass
// properties.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/tests/shape_test_support.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "solids/build/extrude_revolve.h"
#include "solids/build/profile_shapes.h"
#include "solids/build/solid_history.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/tests/bi/bi_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace {

using shapetest::ExpectPt;

// Twice the signed area of a path of straight elements seen along +z (positive:
// counter-clockwise), from the element ends alone.
double TwiceArea(CPath& p, int u = 0, int v = 1) {
  double a = 0;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    if (!p.get(i, f)) continue;
    const TPt3d s = f.start(), e = f.end();
    const double su[3] = {s.x, s.y, s.z}, eu[3] = {e.x, e.y, e.z};
    a += su[u] * eu[v] - eu[u] * su[v];
  }
  return a;
}

struct Mass {
  double area = 0, volume = 0;
};
Mass MassOf(int32_t solid) {
  Mass m;
  EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-7, &m.area, &m.volume, nullptr, nullptr), 0);
  return m;
}

// The solid table as bytes without the two groups' changed-since-saved flags, which an undo
// rightly sets.
std::vector<uint8_t> Table() {
  std::vector<uint8_t> t = CaptureSolidTable();
  if (t.size() >= 8 + 2 * kSolidGroupRecSize) t[8] = t[8 + kSolidGroupRecSize] = 0;
  return t;
}

class SelectedProfiles : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    shapetest::ShapeGeoTest::SetUp();
    if (HasFatalFailure()) return;
    if (!OcctImpl::Install()) KV_SKIP_MISSING("the OpenCASCADE module is not built");
#ifdef KV_LANGUAGE_FILE
    const int16_t keep = CurResFile();
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    UseResFile(keep);
    refnums.lumStrRefNum = lang_;
#endif
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(0);
    BiHookErrorSet(nullptr);
    BiErrorSet(0);
    ResetModellerScale();
    ResetUndoManager();
    RegisterUndoStateFactories();
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(LoadSolidTable());
    ResetSolidHistoryState();
    SetSolidHistoryHooks(SolidHistoryHooks{});
    OSKClearMessageBoxLog();
    started_ = true;
  }
  void TearDown() override {
    if (started_) {
      CommitUndoStates();
      ResetUndoManager();
      GetGeoSelectList().Clear(false);
      ResetSolidHistoryState();
      DisposeSolidTable();
      BiDatabaseClose();
      for (CPath& p : paths_) p.close();
    }
    shapetest::ShapeGeoTest::TearDown();
  }

  // A closed polygon of lines through points at the corners, in the order given; the corner
  // points are returned.
  std::vector<GeoRef> Polygon(const std::vector<TPt3d>& corners, std::vector<GeoRef>* lines = nullptr) {
    std::vector<GeoRef> pts;
    for (const TPt3d& c : corners) pts.push_back(Point(c));
    for (size_t i = 0; i < pts.size(); ++i) {
      const GeoRef l = Line(pts[i], pts[(i + 1) % pts.size()]);
      if (lines) lines->push_back(l);
    }
    return pts;
  }
  void Select(std::initializer_list<GeoRef> refs) {
    for (const GeoRef& r : refs) GetGeoSelectList().Add(r, false);
  }
  void Select(const std::vector<GeoRef>& refs) {
    for (const GeoRef& r : refs) GetGeoSelectList().Add(r, false);
  }
  int16_t Collect(bool open, bool closed, bool loft = false, const TPt3d* offset = nullptr) {
    for (CPath& p : paths_) p.close();
    paths_.clear();
    cs_list_.clear();
    return CollectProfilePaths(open, closed, offset, loft, nullptr, cs_list_, paths_);
  }
  static std::string Text(int16_t list, int16_t index) {
    char t[256];
    getlocalresstr(t, list, index);
    return t;
  }
  // The one alert shown since the last look, which must be text `index` of `list`.
  void ExpectAlert(int16_t list, int16_t index) {
    const std::string want = Text(list, index);
    EXPECT_FALSE(want.empty()) << list << "/" << index;
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
    EXPECT_EQ(OSKMessageBoxLog()[0].text, want);
    OSKClearMessageBoxLog();
  }

  bool started_ = false;
  int16_t lang_ = -1;
  std::vector<CPath> paths_;
  std::vector<int16_t> cs_list_;
};

// ---- Orientation and seams -----------------------------------------------------------------

TEST_F(SelectedProfiles, ClosedProfilesRunCounterClockwiseAndASelectedCornerIsTheirSeam) {
  struct Case {
    const char* what;
    bool clockwise;  // the order the corners are drawn in
    int seam;        // the corner point selected, -1 none
  };
  const std::vector<TPt3d> ccw = {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}};
  for (const Case& c : {Case{"drawn clockwise", true, -1}, Case{"drawn counter-clockwise", false, -1},
                        Case{"clockwise, seam at (3, 2)", true, 2},
                        Case{"counter-clockwise, seam at (0, 2)", false, 3}}) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    std::vector<TPt3d> corners = ccw;
    if (c.clockwise) corners = {ccw[0], ccw[3], ccw[2], ccw[1]};
    std::vector<GeoRef> lines;
    const std::vector<GeoRef> pts = Polygon(corners, &lines);
    Select(lines);
    // The corner named in counter-clockwise order: the clockwise drawing lists them backwards.
    if (c.seam >= 0) Select({pts[size_t(c.clockwise ? (4 - c.seam) % 4 : c.seam)]});
    ASSERT_EQ(Collect(false, true), 1);
    CPath& p = paths_[0];
    EXPECT_NEAR(TwiceArea(p), 12, 1e-9);
    CFeature first, last;
    ASSERT_TRUE(p.get(0, first));
    ASSERT_TRUE(p.get(p.count() - 1, last));
    ExpectPt(last.end(), first.start(), 1e-9);
    if (c.seam >= 0) ExpectPt(first.start(), ccw[size_t(c.seam)]);
  }
}

TEST_F(SelectedProfiles, AnOpenChainIsReversedOnlyByAPointAtItsFarEnd) {
  struct Case {
    const char* what;
    bool atStart, atEnd;
    bool reversed;
  };
  const GeoRef a = Point({0, 0, 0}), b = Point({2, 0, 0}), c = Point({2, 3, 0});
  const GeoRef l1 = Line(a, b), l2 = Line(b, c);
  // The operation CS is the current CS only while the profiles are collected.
  trMatrix turned;
  RotationMatrix(turned, {0, 0, 1}, 1, 0);
  const int16_t other = NewCSFromMatrix(turned, 1, "Turned");
  ASSERT_GT(other, 0);
  SetCurOpCS(uint16_t(other));
  for (const Case& k : {Case{"no point", false, false, false}, Case{"far end", false, true, true},
                        Case{"near end", true, false, false}, Case{"both ends", true, true, false}}) {
    SCOPED_TRACE(k.what);
    GetGeoSelectList().Clear(false);
    Select({l1, l2});
    if (k.atStart) Select({a});
    if (k.atEnd) Select({c});
    ASSERT_EQ(Collect(true, false), 1);
    CFeature f;
    ASSERT_TRUE(paths_[0].get(0, f));
    ExpectPt(f.start(), k.reversed ? TPt3d{2, 3, 0} : TPt3d{0, 0, 0});
    ASSERT_EQ(paths_[0].count(), 2);
    EXPECT_EQ(GetCurOpCS(), uint16_t(other));
  }
}

TEST_F(SelectedProfiles, LoftProfilesDrawnInAlternatingSensesAllTurnTheSameWayAlongTheLoft) {
  // Three squares in the planes x = 0, 4 and 8, drawn alternately: seen from +x (the loft's way)
  // each must come out turning the same way. Their plane normals are found from the points as
  // drawn, so the rule that compares each with the step from the previous profile decides.
  const std::vector<TPt3d> square = {{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}};
  for (int k = 0; k < 3; ++k) {
    std::vector<TPt3d> c;
    for (const TPt3d& p : square) c.push_back({4.0 * k, p.y, p.z});
    if (k == 1) std::swap(c[1], c[3]);
    std::vector<GeoRef> lines;
    Polygon(c, &lines);
    Select(lines);
  }
  ASSERT_EQ(Collect(false, true, true), 3);
  std::vector<double> sense;
  for (CPath& p : paths_) sense.push_back(TwiceArea(p, 1, 2));  // (y, z): seen from +x
  ASSERT_EQ(sense.size(), 3u);
  for (double s : sense) EXPECT_NEAR(std::fabs(s), 8, 1e-9);
  EXPECT_GT(sense[0] * sense[1], 0);
  EXPECT_GT(sense[1] * sense[2], 0);
  // Without the loft rule they keep the senses they were drawn in (seen along z they have no
  // area to turn by), and the middle one differs: the rule did the work.
  ASSERT_EQ(Collect(false, true, false), 3);
  EXPECT_LT(TwiceArea(paths_[0], 1, 2) * TwiceArea(paths_[1], 1, 2), 0);

  // An L in the plane x = 12, drawn in the first square's sense but from a corner whose next
  // turn is its inner one: its plane normal comes out against that sense, and only the sense
  // measured face on in the normal's own frame, not the normal alone, keeps it as drawn.
  GetGeoSelectList().Clear(false);
  std::vector<GeoRef> first, ell;
  std::vector<TPt3d> c;
  for (const TPt3d& p : square) c.push_back({0, p.y, p.z + 10});
  Polygon(c, &first);
  Polygon({{12, 2, 10}, {12, 2, 11}, {12, 1, 11}, {12, 1, 12}, {12, 0, 12}, {12, 0, 10}}, &ell);
  Select(first);
  Select(ell);
  ASSERT_EQ(Collect(false, true, true), 2);
  const double a = TwiceArea(paths_[0], 1, 2), b = TwiceArea(paths_[1], 1, 2);
  EXPECT_NEAR(std::fabs(b), 6, 1e-9);
  EXPECT_GT(a, 0);  // both counter-clockwise seen from +x, as drawn
  EXPECT_GT(b, 0);
}

TEST_F(SelectedProfiles, TheReferenceEntityIsTheChainStartOrTheEarlierSelectedCorner) {
  // Open chain a-b-c: its start point a, whichever way the chain's first line runs.
  const GeoRef a = Point({0, 0, 0}), b = Point({2, 0, 0}), c = Point({2, 3, 0});
  const GeoRef l1 = Line(b, a), l2 = Line(b, c);  // l1 drawn from b to a
  Handle h = nullptr;
  Select({l1, l2});
  std::vector<int16_t> cs;
  std::vector<CPath> paths;
  ASSERT_EQ(CollectProfilePaths(true, false, nullptr, false, &h, cs, paths), 1);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GetHandleSize(h), 8);
  GeoRef got;
  std::memcpy(&got, *h, 8);
  CFeature f;
  ASSERT_TRUE(paths[0].get(0, f));
  double at[3];
  ASSERT_TRUE(GetGeoStartInCS(got, cs_, at));
  EXPECT_EQ(got.type, kGeoPoint);
  ExpectPt(shapetest::Pt3(at), f.start());
  DisposeHandle(h);
  for (CPath& p : paths) p.close();
  paths.clear();
  cs.clear();

  // A closed triangle: of the two corner points on its first line, the one selected first.
  struct Case {
    const char* what;
    int firstSelected, secondSelected;  // corner indices, -1 none
  };
  GetGeoSelectList().Clear(false);
  std::vector<GeoRef> lines;
  const std::vector<GeoRef> corners = Polygon({{10, 0, 0}, {14, 0, 0}, {10, 3, 0}}, &lines);
  for (const Case& k : {Case{"end point selected first", 1, 0}, Case{"start point selected first", 0, 1},
                        Case{"only the end point selected", 1, -1}}) {
    SCOPED_TRACE(k.what);
    GetGeoSelectList().Clear(false);
    Select(lines);
    ASSERT_EQ(CollectProfilePaths(false, true, nullptr, false, &h, cs, paths), 1);
    // Which corners the traced first entity joins.
    GeoRef firstEntity = kNoGeoRef;
    {
      Handle shapes = nullptr;
      ASSERT_EQ(BuildSelectedShapes(&shapes, true, false, true, false, true, false, false, false), 1);
      trShapeRec rec;
      ASSERT_TRUE(GetShapeListRec(shapes, 0, rec));
      firstEntity = rec.firstGeo;
      DisposeHandle(shapes);
    }
    DisposeHandle(h);
    for (CPath& p : paths) p.close();
    paths.clear();
    cs.clear();
    const GeoRef ends[2] = {GetGeoConnect(firstEntity, 1), GetGeoConnect(firstEntity, 2)};
    GetGeoSelectList().Clear(false);
    Select(lines);
    Select({ends[k.firstSelected]});
    if (k.secondSelected >= 0) Select({ends[k.secondSelected]});
    ASSERT_EQ(CollectProfilePaths(false, true, nullptr, false, &h, cs, paths), 1);
    std::memcpy(&got, *h, 8);
    EXPECT_EQ(got, ends[k.firstSelected]);
    DisposeHandle(h);
    for (CPath& p : paths) p.close();
    paths.clear();
    cs.clear();
  }
}

// ---- Extrusion -----------------------------------------------------------------------------

TEST_F(SelectedProfiles, AUnitSquareExtrudedFromOneToThreeIsOneUndoStep) {
  std::vector<GeoRef> lines;
  Polygon({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, &lines);  // clockwise
  Select(lines);
  const std::vector<uint8_t> before = Table();
  const int32_t undoSteps = UndoHistoryCount();
  const int32_t solid = ExtrudeProfiles({0, 0, 1}, 1, 3, 0, 0, 1, 1);
  ASSERT_GT(solid, 0) << BiError();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const CBiId body = GetSolidBiId(solid);
  EXPECT_TRUE(CBiBody(body).check() == 0);
  EXPECT_NEAR(MassOf(solid).volume, 2, 1e-9);
  CBox3d box;
  GetSolidPreciseBox(solid, cs_, box);
  EXPECT_NEAR(box.min.z, 1, 1e-7);
  EXPECT_NEAR(box.max.z, 3, 1e-7);
  EXPECT_NEAR(box.min.x, 0, 1e-7);
  EXPECT_NEAR(box.max.y, 1, 1e-7);

  // Named and recorded, the profile's reference kept in its operation data; selections cleared.
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, solid));
  EXPECT_EQ(r.opKind, kOpExtrude);
  EXPECT_EQ(r.cs, cs_);
  EXPECT_EQ(SolidOpDouble(r, 56), 3);
  EXPECT_EQ(SolidOpDouble(r, 64), 1);
  EXPECT_EQ(SolidOpByte(r, 80), 1);
  char name[256];
  EXPECT_EQ(std::string(GetSolidName(solid, name)), Text(41, 3));
  const int32_t at = FindSolidInfo(body);
  ASSERT_GE(at, 0);
  EXPECT_EQ(OpenSolidInfo().entries[size_t(at)].opData.size(), 8u);
  EXPECT_EQ(GetGeoSelectList().Count(), 0);

  // One undo step: undone, the table is as before; redone, the solid is back.
  EXPECT_EQ(UndoHistoryCount(), undoSteps + 1);
  const std::vector<uint8_t> after = Table();
  UndoLastStep();
  EXPECT_EQ(Table(), before);
  RedoNextStep();
  EXPECT_EQ(Table(), after);
}

TEST_F(SelectedProfiles, ASquareAroundACircleExtrudesIntoABlockWithAHole) {
  std::vector<GeoRef> lines;
  Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, &lines);
  Select(lines);
  Select({Circle({2, 2, 0}, 1, 0)});
  const int32_t solid = ExtrudeProfiles({0, 0, 1}, 0, 2, 0, 0, 1, 1);
  ASSERT_GT(solid, 0) << BiError();
  EXPECT_EQ(CBiBody(GetSolidBiId(solid)).check(), 0);
  const Mass m = MassOf(solid);
  EXPECT_NEAR(m.volume, (16 - M_PI) * 2, 1e-7);
  // The hole's wall is part of the surface: 2 (16 - pi) + 4 * 4 * 2 + 2 pi * 2.
  EXPECT_NEAR(m.area, 2 * (16 - M_PI) + 32 + 4 * M_PI, 1e-6);
}

TEST_F(SelectedProfiles, ExtrusionsNotLongerThanTheMinimumOrWithoutClosedProfilesAreRefused) {
  std::vector<GeoRef> lines;
  Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, &lines);
  const GeoRef p = Point({5, 0, 0}), q = Point({6, 0, 0});
  const GeoRef open = Line(p, q);
  // The minimum length is the same in millimetres, though a metric part's geometric tolerance
  // is 25 times an inch part's.
  const bool inches = PartUnitsInches();
  const double accuracy = xAccuracy;
  struct Case {
    const char* what;
    double from, to;
    bool closed;  // the square selected, else only the open line
    bool metric;
    double draft;
    int16_t text;  // 0: made; -1: refused by the modeller, no text of ours
  };
  for (const Case& c : {Case{"2 to 2.00004", 2, 2.00004, true, false, 0, 14},
                        Case{"2.00004 to 2", 2.00004, 2, true, false, 0, 14},
                        Case{"equal ends", 1, 1, true, false, 0, 14},
                        Case{"2 to 2.0001", 2, 2.0001, true, false, 0, 0},
                        Case{"metric, 2 to 2.00004", 2, 2.00004, true, true, 0, 14},
                        Case{"metric, 2 to 2.0001", 2, 2.0001, true, true, 0, 0},
                        Case{"downwards 0 to -1", 0, -1, true, false, 0, 0},
                        Case{"only an open chain", 0, 1, false, false, 0, 13},
                        Case{"a draft that closes the far end", 0, 2, true, false, 45, -1}}) {
    SCOPED_TRACE(c.what);
    SetPartUnits(!c.metric);
    xAccuracy = c.metric ? UnitTolerance() : accuracy;
    GetGeoSelectList().Clear(false);
    if (c.closed)
      Select(lines);
    else
      Select({open});
    const std::vector<uint8_t> before = Table();
    const int32_t steps = UndoHistoryCount();
    const int32_t solid = ExtrudeProfiles({0, 0, 1}, c.from, c.to, c.draft != 0, c.draft, 1, 1);
    if (c.text) {
      EXPECT_EQ(solid, 0);
      if (c.text > 0) {
        ExpectAlert(56, c.text);
      } else {
        EXPECT_NE(BiError(), 0);
        EXPECT_TRUE(OSKMessageBoxLog().empty());
      }
      EXPECT_EQ(Table(), before);
      EXPECT_EQ(UndoHistoryCount(), steps);
      EXPECT_EQ(GetGeoSelectList().Count(), c.closed ? 4 : 1);  // the selection is kept
    } else {
      ASSERT_GT(solid, 0) << BiError();
      EXPECT_TRUE(OSKMessageBoxLog().empty());
      EXPECT_EQ(CBiBody(GetSolidBiId(solid)).check(), 0);
      EXPECT_NEAR(MassOf(solid).volume, 4 * std::fabs(c.to - c.from), 1e-9);
      CBox3d box;
      GetSolidPreciseBox(solid, cs_, box);
      EXPECT_NEAR(box.min.z, std::min(c.from, c.to), 1e-7);
      EXPECT_NEAR(box.max.z, std::max(c.from, c.to), 1e-7);
    }
  }
  SetPartUnits(inches);
  xAccuracy = accuracy;
}

TEST_F(SelectedProfiles, ADraftedExtrusionNarrowsAlongItsSweepAndIsRecordedWithItsFlag) {
  // A square of side 2 at height 0 swept by 1 with 10 degrees of draft: the frustum between the
  // square and the one whose side is 2 - 2 tan(10 degrees).
  std::vector<GeoRef> lines;
  Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, &lines);
  Select(lines);
  const int32_t solid = ExtrudeProfiles({0, 0, 1}, 0, 1, 1, 10, 1, 1);
  ASSERT_GT(solid, 0) << BiError();
  EXPECT_EQ(CBiBody(GetSolidBiId(solid)).check(), 0);
  const double top = 2 - 2 * std::tan(10 * M_PI / 180);
  const double frustum = (4 + top * top + 2 * top) / 3;
  EXPECT_NEAR(MassOf(solid).volume, frustum, 1e-6 * frustum);
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, solid));
  EXPECT_EQ(SolidOpDouble(r, 72), 10);
  EXPECT_EQ(SolidOpByte(r, 81), 1);
}

// ---- Revolution ----------------------------------------------------------------------------

TEST_F(SelectedProfiles, AHalfDiscRevolvedAFullTurnEitherWayIsASphere) {
  // The half disc right of the y axis: its straight edge on the axis.
  const double r = 1.5;
  const GeoRef a = Point({0, -r, 0}), b = Point({0, r, 0});
  const GeoRef edge = Line(a, b);
  const GeoRef arc = Arc(b, a, {0, 0, 0}, 0);
  const double sphere = 4.0 / 3.0 * M_PI * r * r * r;
  for (double angle : {360.0, -360.0}) {
    SCOPED_TRACE(angle);
    Select({edge, arc});
    const std::vector<uint8_t> before = Table();
    const int32_t solid = RevolveProfiles(0, 0, angle);
    ASSERT_GT(solid, 0) << BiError();
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).check(), 0);
    const Mass m = MassOf(solid);
    EXPECT_NEAR(m.volume, sphere, 1e-6 * sphere);
    EXPECT_NEAR(m.area, 4 * M_PI * r * r, 1e-6 * 4 * M_PI * r * r);
    SolidRec rec;
    ASSERT_TRUE(GetSolidRec(rec, solid));
    EXPECT_EQ(rec.opKind, kOpRevolve);
    EXPECT_EQ(SolidOpByte(rec, 56), 0);
    EXPECT_EQ(SolidOpDouble(rec, 57), 0);
    EXPECT_EQ(SolidOpDouble(rec, 65), angle);
    char name[256];
    EXPECT_EQ(std::string(GetSolidName(solid, name)), Text(41, 4));
    EXPECT_EQ(GetGeoSelectList().Count(), 0);
    const std::vector<uint8_t> after = Table();
    UndoLastStep();
    EXPECT_EQ(Table(), before);
    RedoNextStep();
    EXPECT_EQ(Table(), after);
  }
}

TEST_F(SelectedProfiles, AnAxisAlongXRunsAtTheOffsetAndAtTheFirstProfilesHeight) {
  // A unit square at height 5, from y = 3 to 4, turned a full turn about the line y = 2, z = 5:
  // a ring whose volume is the area times the path of its centroid (Pappus), 2 pi 1.5.
  std::vector<GeoRef> lines;
  Polygon({{0, 3, 5}, {1, 3, 5}, {1, 4, 5}, {0, 4, 5}}, &lines);
  Select(lines);
  const int32_t solid = RevolveProfiles(1, 2, 360);
  ASSERT_GT(solid, 0) << BiError();
  EXPECT_EQ(CBiBody(GetSolidBiId(solid)).check(), 0);
  EXPECT_NEAR(MassOf(solid).volume, 2 * M_PI * 1.5, 1e-6);
  CBox3d box;
  GetSolidPreciseBox(solid, cs_, box);
  EXPECT_NEAR(box.min.x, 0, 1e-6);
  EXPECT_NEAR(box.max.x, 1, 1e-6);
  EXPECT_NEAR(box.min.y, 0, 1e-6);
  EXPECT_NEAR(box.max.y, 4, 1e-6);
  EXPECT_NEAR(box.min.z, 3, 1e-6);
  EXPECT_NEAR(box.max.z, 7, 1e-6);
}

TEST_F(SelectedProfiles, AnOpenChainRevolvesIntoASheet) {
  // (1, 0) up to (1, 2) and in to (0, 2), about the y axis: a cylinder's side and its lid,
  // an open sheet of area 2 pi 1 2 + pi 1^2.
  const GeoRef a = Point({1, 0, 0}), b = Point({1, 2, 0}), c = Point({0, 2, 0});
  const GeoRef l1 = Line(a, b), l2 = Line(b, c);
  Select({l1, l2});
  EXPECT_EQ(ExtrudeProfiles({0, 0, 1}, 0, 1, 0, 0, 1, 1), 0);
  ExpectAlert(56, 13);
  const int32_t solid = RevolveProfiles(0, 0, 360);
  ASSERT_GT(solid, 0) << BiError();
  EXPECT_EQ(CBiBody(GetSolidBiId(solid)).check(), 0);
  EXPECT_NEAR(MassOf(solid).area, 5 * M_PI, 1e-6);
}

TEST_F(SelectedProfiles, RevolveAnglesOutsideTheirRangeAndMissingProfilesAreRefused) {
  std::vector<GeoRef> lines;
  Polygon({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, &lines);
  struct Case {
    const char* what;
    double angle;
    bool select;
    int16_t list, text;
  };
  // A closed chain that bends out of its plane bounds no face: the modeller refuses it.
  std::vector<GeoRef> bent;
  Polygon({{5, 0, 0}, {6, 0, 0}, {6, 1, 1}, {5, 1, 0}}, &bent);
  for (const Case& c : {Case{"zero", 0, true, 911, 44}, Case{"below -360", -360.0001, true, 911, 45},
                        Case{"above 360", 360.0001, true, 911, 46},
                        Case{"nothing selected", 90, false, 56, 15},
                        Case{"a profile out of its plane", 90, false, 0, 0}}) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    if (c.select) Select(lines);
    if (c.list == 0) Select(bent);
    const std::vector<uint8_t> before = Table();
    const int32_t steps = UndoHistoryCount();
    EXPECT_EQ(RevolveProfiles(0, 0, c.angle), 0);
    if (c.list) {
      ExpectAlert(c.list, c.text);
    } else {
      EXPECT_NE(BiError(), 0);
      EXPECT_TRUE(OSKMessageBoxLog().empty());
    }
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(UndoHistoryCount(), steps);
    EXPECT_FALSE(CanUndo());
  }
  // A quarter turn of the same square: Pappus, a quarter of 2 pi 1.5.
  GetGeoSelectList().Clear(false);
  Select(lines);
  const int32_t solid = RevolveProfiles(0, 0, 90);
  ASSERT_GT(solid, 0) << BiError();
  EXPECT_NEAR(MassOf(solid).volume, M_PI / 2 * 1.5, 1e-6);
}

}  // namespace
