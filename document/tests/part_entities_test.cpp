// A workgroup holding every entity kind and curve data, written as a part file and read back.
#include <gtest/gtest.h>

#include "document/part_io.h"
#include "document/tests/part_io_fixture.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/workgroups.h"

namespace {

namespace fs = std::filesystem;

class PartEntities : public parttest::PartIoTest {
 protected:
  // The workgroup table goes first, while the part's resource file is still open; the base class
  // then closes every resource file.
  void TearDown() override {
    ReleaseWGTable();
    PartIoTest::TearDown();
  }
};

// Two parabolic arcs, up to x = 2 and down to x = 4, over knots 0 to 2. The height h tells one
// curve from another: the first arc peaks at h / 2.
StoredSpline Arch(double h) {
  StoredSpline s;
  s.degree = 2;
  s.knots = {{0, 2}, {1, 2}, {2, 2}};
  s.ctrl = {{0, 0, 0, 1}, {1, h, 0, 1}, {2, 0, 0, 1}, {3, -h, 0, 1}, {4, 0, 0, 1}};
  return s;
}

TEST_F(PartEntities, EveryKindAndCurveDataSurviveAPartSaveAndReopen) {
  OpenAsPart(dir_ + "run/open.rsc", {});
  ASSERT_TRUE(SetPartFilePath(rPart, PartPath("entities.ekvx").c_str()));
  rPart.open = 1;
  rPart.info = DefaultPartInfo(0);
  ASSERT_TRUE(LoadWorkgroupTable());
  const int16_t wg = GetCurWG();
  ASSERT_GE(wg, 1);

  const double path[] = {0, 0, 0, 4, 0, 0, 4, 3, 0};
  ASSERT_TRUE(AddPolylineToWG(path, 3, 0, 0));
  trCircle c{};
  c.centre[0] = 10;
  c.radius = 2.5;
  c.dir = 1;
  const int32_t circle = CreateCircle(wg, c, false);
  const int32_t gone = CreateCurve(wg, Arch(1));
  const int32_t kept = CreateCurve(wg, Arch(2));
  // Deletes the curve created first, so the data of the one that stays has to move to the first
  // place.
  DeleteGeo(MakeGeoRef(gone, kGeoCurve), false, false, true);
  ASSERT_TRUE(SaveWorkgroups());
  ASSERT_TRUE(WritePartFile(rPart, false, false, 0, 0, false));
  // Drops the table and deletes the working copy, so what is checked below can only come from the
  // part file.
  ReleaseWGTable();
  CloseResFile(refnums.docRefNum);
  refnums.docRefNum = -1;
  fs::remove(dir_ + "run/open.rsc");

  trPart part{};
  ASSERT_TRUE(SetPartFilePath(part, PartPath("entities.ekvx").c_str()));
  ASSERT_TRUE(ReadPartFile(part, false, false, false, false));
  rPart = part;
  ASSERT_TRUE(LoadWorkgroupTable());
  ASSERT_TRUE(SetCurWG(wg));
  EXPECT_EQ(CountLivePoints(wg), 3);
  EXPECT_EQ(CountLiveLines(wg), 2);
  EXPECT_EQ(CountLiveCircles(wg), 1);
  EXPECT_EQ(CountLiveCurves(wg), 1);
  // The polyline's middle point still joins its two lines.
  EXPECT_EQ(GetGeoConnect(MakeGeoRef(2, kGeoPoint), 1), MakeGeoRef(1, kGeoLine));
  EXPECT_EQ(GetGeoConnect(MakeGeoRef(2, kGeoPoint), 2), MakeGeoRef(2, kGeoLine));
  std::vector<GeoRef> chain;
  CollectChain(MakeGeoRef(1, kGeoLine), chain);
  // Three points and two lines; the chain counts both.
  EXPECT_EQ(chain.size(), 5u);
  trCircle back;
  ASSERT_TRUE(GetCircleRecord(circle, false, back));
  EXPECT_EQ(back.radius, 2.5);
  // The curve whose data moved down when the other's was removed evaluates as before.
  EXPECT_EQ(GetCurveDataOffset(wg, kept), 1u);
  double p[3];
  // A quarter of the way along is knot 0.5, the middle of the first arc: x = 1 and y = 2 / 2 = 1.
  // The deleted curve would give y = 0.5 here, so a mix-up of the two data records shows.
  ASSERT_TRUE(CurvePointAt(wg, kept, 0.25, 0, p));
  EXPECT_DOUBLE_EQ(p[0], 1);
  EXPECT_DOUBLE_EQ(p[1], 1);
}

}  // namespace
