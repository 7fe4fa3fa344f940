#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "display/tests/annotations/annotation_fixture.h"
#include "geometry/dimension_edits.h"
#include "geometry/le_codec.h"
#include "geometry/select_list.h"

namespace {

using annotest::AnnotationTest;

class DimensionTest : public AnnotationTest {};

// 10 pixels at the fixture's zoom of 8 pixels per unit.
constexpr double kGap = 10.0 / 8.0;

TEST_F(DimensionTest, KindsMeasureTheirReferences) {
  const GeoRef p12 = Point3(1, 2), p40 = Point3(4, 0), p00 = Point3(0, 0), p34 = Point3(3, 4);
  const GeoRef px0 = Point3(0, 5), py0 = Point3(-2, 0), p25 = Point3(2.5, 1), p13 = Point3(1, -3);
  const GeoRef v = Point3(10, 10), v1 = Point3(12, 10), v2 = Point3(11, 11);
  const GeoRef hx = Line(0, -5, 10, -5), vy = Line(0, -8, 0, 8), hx2 = Line(-5, 3, 5, 3);
  const GeoRef circle = Circle(20, 0, 2);
  const GeoRef missing{99, kGeoPoint};
  struct Case {
    const char* what;
    int32_t kind;
    GeoRef a, b, c;
    bool ok;
    const char* text;
  } cases[] = {
      {"horizontal", 2, p12, p40, kNoGeoRef, true, "3.0000"},
      {"aligned", 1, p00, p34, kNoGeoRef, true, "5.0000"},
      {"vertical", 3, p12, p40, kNoGeoRef, true, "2.0000"},
      {"x ordinate", 4, p25, kNoGeoRef, kNoGeoRef, true, "2.5000"},
      {"x ordinate of x = 0", 4, px0, kNoGeoRef, kNoGeoRef, false, ""},
      {"y ordinate", 5, p13, kNoGeoRef, kNoGeoRef, true, "3.0000"},
      {"y ordinate of y = 0", 5, py0, kNoGeoRef, kNoGeoRef, false, ""},
      {"perpendicular lines", 6, hx, vy, kNoGeoRef, true, "90.0000 deg"},
      {"parallel lines", 6, hx, hx2, kNoGeoRef, false, ""},
      {"three points", 7, v, v1, v2, true, "45.0000 deg"},
      {"diameter", 8, circle, kNoGeoRef, kNoGeoRef, true, "Dia 4.0000"},
      {"radius", 9, circle, kNoGeoRef, kNoGeoRef, true, "R 2.0000"},
      {"missing point", 2, p12, missing, kNoGeoRef, false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CDimension d;
    EXPECT_EQ(d.decimals, 4);
    const GeoRef* c = k.c.type == kGeoNone ? nullptr : &k.c;
    const GeoRef* b = k.b.type == kGeoNone ? nullptr : &k.b;
    ASSERT_EQ(d.Create(&k.a, b, c, k.kind), k.ok);
    if (!k.ok) continue;
    EXPECT_EQ(T(d, 0), k.text);
    EXPECT_EQ(d.status, 2);
    EXPECT_EQ(d.kind, k.kind);
    EXPECT_EQ(d.cs, GetCurCS());
    EXPECT_EQ(d.IsOrdinate(), k.kind == 4 || k.kind == 5 || k.kind == 10);
  }
}

TEST_F(DimensionTest, AMetricPartShowsThreeDecimals) {
  const GeoRef a = Point3(1, 2), b = Point3(4, 0);
  SetPartUnits(false);
  CDimension d;
  EXPECT_EQ(d.decimals, 3);
  ASSERT_TRUE(d.Create(&a, &b, nullptr, 2));
  EXPECT_EQ(T(d, 0), "3.000");
}

TEST_F(DimensionTest, AnAlignedDimensionTakesTheUpperPointFirstAndLiesTenPixelsOff) {
  const GeoRef a = Point3(0, 0), b = Point3(3, 4);
  CDimension d;
  ASSERT_TRUE(d.Create(&a, &b, nullptr, 1));
  // (3, 4) is U: the references are stored swapped.
  EXPECT_EQ(d.refs[0].slot, b.slot);
  EXPECT_EQ(d.refs[1].slot, a.slot);
  EXPECT_EQ(d.M1, (TPt3d{3, 4, 0}));
  EXPECT_EQ(d.M2, (TPt3d{0, 0, 0}));
  // V - U = (-3, -4); turned clockwise and made unit: (-4, 3) / 5.
  EXPECT_NEAR(d.A1.x, 3 - 0.8 * kGap, 1e-9);
  EXPECT_NEAR(d.A1.y, 4 + 0.6 * kGap, 1e-9);
  EXPECT_NEAR(d.A2.x, 0 - 0.8 * kGap, 1e-9);
  EXPECT_NEAR(d.A2.y, 0 + 0.6 * kGap, 1e-9);
  EXPECT_EQ(d.D1, d.A1);
  EXPECT_EQ(d.D2, d.A2);
}

TEST_F(DimensionTest, AnglesPutTheSmallerSweepFromD1ToD2) {
  // Lines from (0, 0) at 0 and 120 degrees: their midpoints are 120 degrees apart the short way
  // round (240 the other).
  const GeoRef l1 = Line(0, 0, 4, 0);
  const GeoRef l2 = Line(0, 0, 4 * std::cos(2 * M_PI / 3), 4 * std::sin(2 * M_PI / 3));
  CDimension d;
  ASSERT_TRUE(d.Create(&l1, &l2, nullptr, 6));
  EXPECT_EQ(T(d, 0), "120.0000 deg");
  // The arc runs counter-clockwise from D1 to D2 over 120 degrees, at the midpoints' distance 2.
  const double a1 = std::atan2(d.D1.y, d.D1.x), a2 = std::atan2(d.D2.y, d.D2.x);
  double sweep = a2 - a1;
  while (sweep < 0) sweep += 2 * M_PI;
  EXPECT_NEAR(sweep * 180 / M_PI, 120, 1e-9);
  EXPECT_NEAR(std::hypot(d.D1.x, d.D1.y), 2, 1e-9);
  EXPECT_NEAR(std::hypot(d.D2.x, d.D2.y), 2, 1e-9);
  // Both arc ends lie on their segments: no extension lines.
  EXPECT_EQ(d.A1, (TPt3d{0, 0, 0}));
  EXPECT_EQ(d.M2, (TPt3d{0, 0, 0}));
}

TEST_F(DimensionTest, ADiameterDimensionSpansTheCircleThroughItsCentre) {
  const GeoRef c = Circle(20, 0, 2);
  CDimension d;
  ASSERT_TRUE(d.Create(&c, nullptr, nullptr, 8));
  EXPECT_NEAR(std::hypot(d.D1.x - 20, d.D1.y), 2, 1e-9);
  EXPECT_NEAR(d.D1.x + d.D2.x, 40, 1e-9);
  EXPECT_NEAR(d.D1.y + d.D2.y, 0, 1e-9);
  EXPECT_EQ(d.A1, (TPt3d{0, 0, 0}));
  EXPECT_EQ(d.M2, (TPt3d{0, 0, 0}));
}

TEST_F(DimensionTest, PointCoordinatesShowTheAxisLetters) {
  const GeoRef p = Point3(1.5, 2, -3);
  CDimension d;
  ASSERT_TRUE(d.Create(&p, nullptr, nullptr, 10));
  EXPECT_EQ(T(d, 0), "X = 1.5000");
  EXPECT_EQ(T(d, 1), "Y = 2.0000");
  EXPECT_EQ(T(d, 2), "Z = -3.0000");
  EXPECT_EQ(d.textPos, 0);
  EXPECT_NEAR(d.D1.x - d.A1.x, 60.0 / 8, 1e-9);
  EXPECT_NEAR(std::hypot(d.A1.x - 1.5, d.A1.y - 2), 35.0 / 8, 1e-9);
}

TEST_F(DimensionTest, PointCoordinatesInADiameterCSDoubleY) {
  MachineDefHooks lathe;
  lathe.isLathePart = [] { return true; };
  lathe.isLatheWP = [](int32_t) { return true; };
  SetMachineDefHooks(lathe);
  trMatrix m;
  m.m[0][0] = 0; m.m[1][0] = 0; m.m[2][0] = 1;
  m.m[0][1] = 1; m.m[1][1] = 0; m.m[2][1] = 0;
  m.m[0][2] = 0; m.m[1][2] = 1; m.m[2][2] = 0;
  ClassifyMatrix(m);
  const int16_t cs = NewCSFromMatrix(m, 1, "Turn");
  ASSERT_TRUE(SetCurCS(cs, false));
  ClearCSMatrixCache();
  ClearViewMatrixCache();
  const GeoRef p = Point3(4, 1.25, 0);
  CDimension d;
  ASSERT_TRUE(d.Create(&p, nullptr, nullptr, 10));
  EXPECT_EQ(T(d, 1), "X dia = 2.5000");
  EXPECT_EQ(T(d, 0), "Z = 4.0000");
  SetMachineDefHooks(MachineDefHooks{});
}

TEST_F(DimensionTest, TextsAreBoundedTo31CharactersAndTerminated) {
  char line[kDimTextSize + 4];
  std::memset(line, 'x', sizeof line);
  FormatDimValue(line, "", 4, 1e30, "");
  EXPECT_EQ(std::strlen(line), 31u);
  EXPECT_EQ(std::string(line), std::string("1000000000000000019884624838656.0000").substr(0, 31));
  EXPECT_EQ(line[32], 'x') << "nothing written past the field";
  FormatDimValue(line, "a prefix that is much too long for it", 4, 2, " deg");
  EXPECT_EQ(std::strlen(line), 31u);
}

// A stored record whose three text lines fill their 32 bytes without a zero.
std::array<uint8_t, 310> UnterminatedRecord() {
  std::array<uint8_t, 310> rec{};
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = uint8_t(i * 7 + 3);
  lecodec::PutI32(rec.data() + dimrec::kStatus, 2);
  lecodec::PutI16(rec.data() + dimrec::kCS, 1);
  rec[6] = 1;
  lecodec::PutI32(rec.data() + dimrec::kKind, 2);
  for (int p = 0; p < 7; ++p)
    for (int c = 0; c < 3; ++c) lecodec::PutF64(rec.data() + dimrec::kA1 + 24 * p + 8 * c, p + c * 0.25);
  lecodec::PutF64(rec.data() + dimrec::kTextPos, 0.5);
  for (int t = 0; t < 3; ++t) std::memset(rec.data() + dimrec::kText1 + 32 * t, 'A' + t, 32);
  lecodec::PutI16(rec.data() + dimrec::kDecimals, 4);
  return rec;
}

TEST_F(DimensionTest, AStoredRecordWithoutZeroBytesLoadsAndIsWrittenBackByteForByte) {
  const auto rec = UnterminatedRecord();
  CDimension d;
  d.FromRecord(rec.data());
  for (int t = 0; t < 3; ++t) EXPECT_EQ(d.Text(t), std::string(32, char('A' + t)));
  std::array<uint8_t, 310> out{};
  d.ToRecord(out.data());
  EXPECT_EQ(out, rec);
  EXPECT_EQ(CDimension::GetStoredSize(), 326);
  EXPECT_EQ(kDimensionRecSize, 310);
  // Through the annotation list: the store keeps the bytes; the object draws them.
  AnnotationList store;
  CAnnotationList list(&store);
  EXPECT_EQ(list.AddDimension(rec.data()), 0);
  std::array<uint8_t, 310> stored{};
  ASSERT_TRUE(store.CopyDimension(0, stored.data()));
  EXPECT_EQ(stored, rec);
  ASSERT_TRUE(list.GetDimensionRecord(0, out.data()));
  EXPECT_EQ(out, rec);
  EXPECT_EQ(list.GetStoredSize(), 326);
  BeginGeoUpdate(true);
  list.DrawAll(0);
  EndGeoUpdate();
}

TEST_F(DimensionTest, TextRectanglesAreFourteenOrThirtyEightPixelsHigh) {
  const GeoRef a = Point3(-4, 0), b = Point3(4, 0);
  CDimension d;
  ASSERT_TRUE(d.Create(&a, &b, nullptr, 2));
  Rect r;
  TPt3d at;
  d.GetTextRect(&r, &at);
  EXPECT_EQ(r.bottom - r.top, 14);
  // The text point lies midway along the dimension line, 10 pixels above the points.
  EXPECT_NEAR(at.x, 0, 1e-9);
  EXPECT_NEAR(at.y, kGap, 1e-9);
  EXPECT_EQ((r.top + r.bottom) / 2, 75 - 10);
  // The width: the text's in font 0 size 12 plus 4 either side.
  TextFont(0);
  TextSize(12);
  const int w = stringwidth("8.0000");
  EXPECT_EQ(r.right - r.left, 2 * (w / 2) + 8);
  std::strcpy(d.text[1], "second");
  d.GetTextRect(&r, nullptr);
  EXPECT_EQ(r.bottom - r.top, 38);
}

TEST_F(DimensionTest, BoundsTakeThePointBeyondTheFarEndWhenTheTextLiesOutside) {
  const GeoRef a = Point3(-4, 0), b = Point3(4, 0);
  CDimension d;
  ASSERT_TRUE(d.Create(&a, &b, nullptr, 2));
  // D1 is the upper point's end: both at y = 1.25; which end is D1 decides the side.
  const double beyond = 35.0 / 8;
  struct Case {
    double t;
    double x;  // the x the box must reach
  } cases[] = {{1.5, d.D1.x + (d.D1.x - d.D2.x) / std::fabs(d.D1.x - d.D2.x) * beyond},
               {-0.5, d.D2.x + (d.D2.x - d.D1.x) / std::fabs(d.D1.x - d.D2.x) * beyond}};
  for (const Case& k : cases) {
    d.textPos = k.t;
    CBox3d box;
    d.GetBounds(box);
    EXPECT_TRUE(box.min.x <= k.x + 1e-9 && box.max.x >= k.x - 1e-9) << k.t << ": " << box.min.x << " " << box.max.x;
  }
  d.textPos = 0.5;
  CBox3d box;
  d.GetBounds(box);
  EXPECT_GT(box.min.x, -4 - beyond + 0.5) << "inside: no point beyond the ends";
}

TEST_F(DimensionTest, HitTestNamesThePartUnderThePoint) {
  // Kind 2 from (-6, 0) to (6, 0), its dimension line dragged up to y = 3.25: pixel row 49
  // from column 52 to 148, extension lines at columns 52 and 148 from row 75 up to row 49. The
  // text's box is its width in the system font at 12 (FreeType's advances) and 4 pixels either
  // side about column 100, rows 42 to 55; the line is hit from 5 pixels in from its ends.
  const GeoRef a = Point3(-6, 0), b = Point3(6, 0);
  CDimension d;
  ASSERT_TRUE(d.Create(&a, &b, nullptr, 2));
  for (TPt3d* p : {&d.A1, &d.A2, &d.D1, &d.D2}) p->y += 2;
  const bool firstLeft = d.M1.x < 0;
  const int e1 = firstLeft ? 52 : 148, e2 = firstLeft ? 148 : 52;
  TextFont(0);
  TextSize(12);
  const int half = stringwidth(d.Text(0).c_str()) / 2;
  ASSERT_GT(half, 3 * 6 / 2) << "the text " << d.Text(0) << " has its font's widths";
  const int textLeft = 100 - half - 4, textRight = 100 + half + 4, lineLeft = 52 + 5, lineRight = 148 - 5;
  ASSERT_GT(textLeft - 1, lineLeft + 1) << "room for the line left of the text";
  ASSERT_LT(textRight, lineRight - 1) << "and right of it";
  struct Case {
    int h, v;
    int part;
  } cases[] = {
      {100, 50, 1},
      {textLeft, 50, 1},
      {textRight - 1, 55, 1},
      {textLeft - 1, 50, 4},
      {textRight, 47, 4},
      {lineLeft + 1, 50, 4},
      {lineRight - 1, 50, 4},
      {100, 41, 0},  // above the box, 8 pixels off the line
      {54, 50, 0},   // within 5 pixels of the line's end
      {e1, 65, 5},
      {e2, 60, 6},
      {e1, 73, 0},  // within 5 pixels of the measured point
      {100, 100, 0},
      {80, 80, 0},
  };
  for (const Case& k : cases) {
    int32_t part = -1;
    Rect r;
    const bool hit = d.HitTest(PackPoint(Point{int16_t(k.v), int16_t(k.h)}), &part, &r);
    EXPECT_EQ(part, k.part) << k.h << "," << k.v;
    EXPECT_EQ(hit, k.part != 0);
    if (k.part == 1) {
      EXPECT_EQ(r.bottom - r.top, 14);
      EXPECT_EQ(r.left, textLeft);
      EXPECT_EQ(r.right, textRight);
    }
  }
  // Extension lines of the created length (10 pixels) leave nothing to hit once shortened.
  CDimension fresh;
  ASSERT_TRUE(fresh.Create(&a, &b, nullptr, 2));
  int32_t part = -1;
  EXPECT_FALSE(fresh.HitTest(PackPoint(Point{70, 52}), &part, nullptr));
  // An angle: its arc is part 4.
  const GeoRef l1 = Line(0, 0, 8, 0), l2 = Line(0, 0, 0, 8);
  CDimension ang;
  ASSERT_TRUE(ang.Create(&l1, &l2, nullptr, 6));
  // Radius 4 (pixels 32) at 30 degrees from D1's direction.
  const double a1 = std::atan2(ang.D1.y, ang.D1.x) + M_PI / 6;
  const Point onArc = {int16_t(std::lround(75 - 32 * std::sin(a1))), int16_t(std::lround(100 + 32 * std::cos(a1)))};
  part = 0;
  EXPECT_TRUE(ang.HitTest(PackPoint(onArc), &part, nullptr));
  EXPECT_EQ(part, 4);
  part = -1;
  EXPECT_FALSE(ang.HitTest(PackPoint(Point{75, 100}), &part, nullptr));
  EXPECT_EQ(part, 0);
}

TEST_F(DimensionTest, FollowingAMovedPointAndLosingAReference) {
  const GeoRef a = Point3(1, 2), b = Point3(4, 0);
  CDimension d;
  ASSERT_TRUE(d.Create(&a, &b, nullptr, 2));
  const double lineY = d.A1.y;
  int32_t which = 0;
  ASSERT_TRUE(d.FindReference(b, &which));
  EXPECT_EQ(which, 2);
  EXPECT_FALSE(d.FindReference(GeoRef{42, kGeoPoint}, &which));
  EXPECT_EQ(which, 0);
  EXPECT_FALSE(d.OnReferenceMoved(b, 2)) << "unchanged";
  // The point moves to (6, -1): the line keeps its height, the text shows the new value.
  trPoint p;
  ASSERT_TRUE(GetPointRecord(b.slot, false, p));
  p.x = 6;
  p.y = -1;
  ASSERT_TRUE(PutPointRecord(b.slot, false, p));
  EXPECT_TRUE(d.OnReferenceMoved(b, 2));
  EXPECT_EQ(d.M2, (TPt3d{6, -1, 0}));
  EXPECT_EQ(d.A2.x, 6);
  EXPECT_EQ(d.A2.y, lineY);
  EXPECT_EQ(d.A1.y, lineY);
  EXPECT_EQ(T(d, 0), "5.0000");
  // The reference deleted: the rebuild fails and the dimension is given up.
  MarkGeoDeleted(b);
  d.Rebuild();
  EXPECT_EQ(d.status, 0);
}

TEST_F(DimensionTest, AnnotationServicesReadAndChangeTheRecords) {
  AnnotationList store;
  CAnnotationList list(&store);
  const auto rec = UnterminatedRecord();
  list.AddDimension(rec.data());
  InstallAnnotationServices();
  const GeoServiceHooks& h = GetGeoServiceHooks();
  ASSERT_NE(h.annotationSelected, nullptr);
  EXPECT_EQ(h.annotationCS(&store, 2, 0), 1);
  h.setAnnotationCS(&store, 2, 0, 7);
  EXPECT_EQ(h.annotationCS(&store, 2, 0), 7);
  EXPECT_EQ(GetAnnotationCS(&store, 2, 5), 1) << "out of range";
  EXPECT_EQ(GetAnnotationCS(nullptr, 3, 0), 1);
  const bool was = h.annotationSelected(&store, 2, 0);
  h.setAnnotationSelected(&store, 2, 0, !was);
  EXPECT_EQ(h.annotationSelected(&store, 2, 0), !was);
  // Only the selection byte and the CS changed.
  std::array<uint8_t, 310> now{};
  store.CopyDimension(0, now.data());
  for (size_t i = 0; i < now.size(); ++i) {
    if (i == 4 || i == 5 || i == 7) continue;
    EXPECT_EQ(now[i], rec[i]) << i;
  }
  const CBox3d empty = GetAnnotationBox(&store, 2, -1);
  EXPECT_GT(empty.min.x, empty.max.x);
  EXPECT_GT(GetAnnotationBox(&store, 3, 0).min.x, GetAnnotationBox(&store, 3, 0).max.x);
  EXPECT_LE(GetAnnotationBox(&store, 2, 0).min.x, GetAnnotationBox(&store, 2, 0).max.x);
}

}  // namespace

namespace {

// Records from a damaged part: every kind with points that are not finite or far beyond the
// screen, text positions out of any range and decimals that make no sense. Drawing, bounds,
// text rectangles and hit tests must go through them without touching anything they must not.
TEST_F(DimensionTest, DamagedRecordsDrawAndMeasureWithoutFault) {
  const double odd[] = {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity(), 3};
  int rounds = 0;
  for (int32_t kind = 0; kind <= 12; ++kind) {
    for (double v : odd) {
      auto rec = UnterminatedRecord();
      lecodec::PutI32(rec.data() + dimrec::kKind, kind);
      for (int p = 0; p < 7; ++p) lecodec::PutF64(rec.data() + dimrec::kA1 + 24 * p + 8 * (p % 3), v * (p + 1));
      lecodec::PutF64(rec.data() + dimrec::kTextPos, v);
      lecodec::PutI16(rec.data() + dimrec::kDecimals, int16_t(v == 3 ? 400 : -7));
      CDimension d;
      d.FromRecord(rec.data());
      BeginGeoUpdate(true);
      d.Draw(0);
      d.Draw(4);
      EndGeoUpdate();
      CBox3d box;
      d.GetBounds(box);
      Rect r;
      d.GetTextRect(&r, nullptr);
      int32_t part = -1;
      d.HitTest(PackPoint(Point{75, 100}), &part, &r);
      EXPECT_GE(part, 0);
      EXPECT_LE(part, 6);
      std::array<uint8_t, 310> out{};
      d.ToRecord(out.data());
      EXPECT_EQ(out, rec) << "kind " << kind;
      ++rounds;
    }
  }
  EXPECT_EQ(rounds, 13 * 5);
}

// A moved point: the dimensions of the workgroup that measure it are measured again, the others
// keep their records. Expected texts from the plane's own formulas for the new position.
TEST_F(DimensionTest, DimensionsOfAMovedPointAreMeasuredAgain) {
  const GeoRef a = Point3(1, 0), b = Point3(3, 0), c = Point3(0, 4), other = Point3(7, 7);
  AnnotationList* store = GetWGAnnotations(wg_);
  if (!store) {
    LoadWGAnnotations(wg_);
    store = GetWGAnnotations(wg_);
  }
  ASSERT_NE(store, nullptr);
  struct Made {
    const char* what;
    int32_t kind;
    GeoRef r0, r1, r2;
  } made[] = {
      {"horizontal a b", 2, a, b, kNoGeoRef},
      {"aligned b c", 1, b, c, kNoGeoRef},
      {"angle at c", 7, c, a, b},
      {"x ordinate of b", 4, b, kNoGeoRef, kNoGeoRef},
      {"vertical a other", 3, a, other, kNoGeoRef},
  };
  for (const Made& m : made) {
    CDimension d;
    const GeoRef* r1 = m.r1.type == kGeoNone ? nullptr : &m.r1;
    const GeoRef* r2 = m.r2.type == kGeoNone ? nullptr : &m.r2;
    ASSERT_TRUE(d.Create(&m.r0, r1, r2, m.kind)) << m.what;
    uint8_t rec[kDimensionRecSize];
    d.ToRecord(rec);
    store->AddDimension(rec);
  }
  auto text = [&](int32_t i) {
    CAnnotList list(store);
    return list.GetDimension(i)->Text(0);
  };
  auto record = [&](int32_t i) {
    std::vector<uint8_t> rec(kDimensionRecSize);
    store->CopyDimension(i, rec.data());
    return rec;
  };
  auto format = [](double v, const char* suffix) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f%s", v, suffix);
    return std::string(buf);
  };
  auto angleAtC = [](double bx, double by) {  // between c->a and c->b, in degrees
    const double ux = 1, uy = -4, vx = bx, vy = by - 4;
    return std::acos((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy))) * 180 / M_PI;
  };
  ASSERT_EQ(text(0), "2.0000");
  ASSERT_EQ(text(2), format(angleAtC(3, 0), " deg"));
  const std::vector<uint8_t> untouched = record(4);

  auto moveB = [&](double x, double y) {
    trPoint p;
    ASSERT_TRUE(GetPointRecord(b.slot, false, p));
    p.x = x, p.y = y;
    ASSERT_TRUE(PutPointRecord(b.slot, false, p));
  };
  moveB(6, 1);
  EXPECT_EQ(RefreshDimensionsOf(store, b), 4);
  EXPECT_TRUE(store->changed());
  EXPECT_EQ(text(0), "5.0000");
  EXPECT_EQ(text(1), format(std::hypot(6 - 0, 1 - 4), ""));
  EXPECT_EQ(text(2), format(angleAtC(6, 1), " deg"));
  EXPECT_EQ(text(3), "6.0000");
  EXPECT_EQ(record(4), untouched) << "it does not measure b";
  EXPECT_EQ(RefreshDimensionsOf(store, b), 0) << "nothing moved since";

  // On x = 0 the ordinate of b cannot be built: it keeps what it showed, the others follow.
  const std::vector<uint8_t> ordinate = record(3);
  moveB(0, 2);
  EXPECT_EQ(RefreshDimensionsOf(store, b), 3);
  EXPECT_EQ(record(3), ordinate);
  EXPECT_EQ(text(0), "1.0000");
  EXPECT_EQ(text(1), "2.0000");
  EXPECT_EQ(text(2), format(angleAtC(0, 2), " deg"));
  EXPECT_EQ(RefreshDimensionsOf(nullptr, b), 0);
}

// All dimensions measured again after a change that may have moved any reference: an ordinate
// shows the point's new coordinate, one that can no longer be built keeps its record.
TEST_F(DimensionTest, RebuildingTheListMeasuresEveryDimensionAgain) {
  const GeoRef p = Point3(2.5, 1), q = Point3(1, -3), r = Point3(0, 4);
  AnnotationList* store = GetWGAnnotations(wg_);
  if (!store) {
    LoadWGAnnotations(wg_);
    store = GetWGAnnotations(wg_);
  }
  ASSERT_NE(store, nullptr);
  const int32_t first = store->Count(2);
  struct Made {
    int32_t kind;
    GeoRef a, b;
  } made[] = {{4, p, kNoGeoRef}, {5, q, kNoGeoRef}, {1, q, r}};
  for (const Made& m : made) {
    CDimension d;
    ASSERT_TRUE(d.Create(&m.a, m.b.type == kGeoNone ? nullptr : &m.b, nullptr, m.kind));
    uint8_t rec[kDimensionRecSize];
    d.ToRecord(rec);
    store->AddDimension(rec);
  }
  auto put = [](const GeoRef& g, double x, double y) {
    trPoint rec;
    ASSERT_TRUE(GetPointRecord(g.slot, false, rec));
    rec.x = x, rec.y = y;
    ASSERT_TRUE(PutPointRecord(g.slot, false, rec));
  };
  auto text = [&](int32_t i) { return CAnnotList(store).GetDimension(first + i)->Text(0); };
  EXPECT_EQ(RebuildDimensions(store), 0) << "nothing moved";
  put(p, 4, 1);
  put(q, 1, 0);  // a y ordinate of 0 cannot be built
  std::vector<uint8_t> kept(kDimensionRecSize);
  store->CopyDimension(first + 1, kept.data());
  EXPECT_EQ(RebuildDimensions(store), 2);
  EXPECT_EQ(text(0), "4.0000");
  std::vector<uint8_t> now(kDimensionRecSize);
  store->CopyDimension(first + 1, now.data());
  EXPECT_EQ(now, kept);
  char aligned[32];
  std::snprintf(aligned, sizeof aligned, "%.4f", std::hypot(1.0, 4.0));
  EXPECT_EQ(text(2), aligned);
  EXPECT_EQ(RebuildDimensions(nullptr), 0);
}

}  // namespace
