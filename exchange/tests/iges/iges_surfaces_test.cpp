// IGES surface entities read into sheets of the real modeller. Outside oracles: closed-form
// areas, and OpenCASCADE's own IGES reader on the same file (face count and face areas).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/iges/iges_entity.h"
#include "exchange/iges/iges_reader.h"
#include "exchange/iges/iges_surfaces.h"
#include "exchange/iges/iges_surfaces_internal.h"
#include "exchange/tests/iges/iges_build.h"
#include "geometry/entity_access.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_sink.h"
#include "solids/modeller/spline_sheets.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace {

using namespace igestest;

constexpr double kPi = 3.14159265358979323846;
constexpr char kDependent[] = "00010000";  // subordinate switch 1: read through a surface only

// Whole numbers as integers (counts, flags and pointers must be; a real field takes them too).
std::string Num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// Whole fields to a record, as writers put them: a record ends after a delimiter and is filled
// with blanks to its 64 columns, so no number is cut across records.
std::string Params(int type, const std::vector<double>& values) {
  std::vector<std::string> fields{std::to_string(type)};
  for (double v : values) fields.push_back(Num(v));
  std::string out, record;
  for (size_t k = 0; k < fields.size(); ++k) {
    const std::string f = fields[k] + (k + 1 < fields.size() ? "," : ";");
    if (record.size() + f.size() > 64) {
      record.resize(64, ' ');
      out += record;
      record.clear();
    }
    record += f;
  }
  return out + record;
}

// A line as a dependent entry; its Directory pointer.
int Line(IgesBuild& b, TPt3d p, TPt3d q) {
  return b.Entry(110, Params(110, {p.x, p.y, p.z, q.x, q.y, q.z}), kDependent);
}

// A 128 with the given counts, knots, weights and points (u fastest), over 0..1 both ways.
std::string BSplineSurface(int k1, int k2, int m1, int m2, int prop4, const std::vector<double>& ku,
                           const std::vector<double>& kv, const std::vector<double>& w,
                           const std::vector<TPt3d>& pts) {
  bool polynomial = true;
  for (double x : w) polynomial = polynomial && x == 1;
  std::vector<double> v{double(k1), double(k2), double(m1), double(m2), 0, 0,
                        polynomial ? 1.0 : 0.0, double(prop4), 0};
  v.insert(v.end(), ku.begin(), ku.end());
  v.insert(v.end(), kv.begin(), kv.end());
  v.insert(v.end(), w.begin(), w.end());
  for (const TPt3d& p : pts) v.insert(v.end(), {p.x, p.y, p.z});
  v.insert(v.end(), {ku.front(), ku.back(), kv.front(), kv.back()});
  return Params(128, v);
}

// A flat strip 10 long and 0.001 wide (below a part's tolerance), the narrow way across u or v.
std::string Sliver(bool acrossU) {
  const std::vector<TPt3d> pts = acrossU
      ? std::vector<TPt3d>{{0, 0, 0}, {0.001, 0, 0}, {0, 10, 0}, {0.001, 10, 0}}
      : std::vector<TPt3d>{{0, 0, 0}, {10, 0, 0}, {0, 0.001, 0}, {10, 0.001, 0}};
  return BSplineSurface(1, 1, 1, 1, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, pts);
}

// A quarter of a cylinder of radius 10 and height 20 about Z, rational quadratic in u.
std::string QuarterCylinder() {
  const double s = std::sqrt(0.5);
  return BSplineSurface(2, 1, 2, 1, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, {1, s, 1, 1, s, 1},
                        {{10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                         {10, 0, 20}, {10, 10, 20}, {0, 10, 20}});
}

// A whole cylinder of radius 10 and height 20 about Z in four rational quadratic arcs, the seam
// at (10, 0); prop4 is the file's periodic-in-u flag.
std::string FullCylinder(int prop4) {
  const double s = std::sqrt(0.5);
  const TPt3d ring[9] = {{10, 0, 0},   {10, 10, 0},   {0, 10, 0},  {-10, 10, 0}, {-10, 0, 0},
                         {-10, -10, 0}, {0, -10, 0}, {10, -10, 0}, {10, 0, 0}};
  std::vector<TPt3d> pts;
  std::vector<double> w;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 9; ++i) {
      pts.push_back({ring[i].x, ring[i].y, 20.0 * j});
      w.push_back(i % 2 ? s : 1.0);
    }
  return BSplineSurface(8, 1, 2, 1, prop4, {0, 0, 0, .25, .25, .5, .5, .75, .75, 1, 1, 1},
                        {0, 0, 1, 1}, w, pts);
}

// A square tube 20 wide and 5 high, degree 1 round its four sides: closed with corners.
std::string SquareTube(int prop4) {
  const TPt3d ring[5] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 0, 0}};
  std::vector<TPt3d> pts;
  for (int j = 0; j < 2; ++j)
    for (const TPt3d& p : ring) pts.push_back({p.x, p.y, 5.0 * j});
  return BSplineSurface(4, 1, 1, 1, prop4, {0, 0, 1, 2, 3, 4, 4}, {0, 0, 1, 1},
                        std::vector<double>(10, 1.0), pts);
}

// A bicubic patch 30 wide with two bumps, polynomial.
std::string BumpyPatch() {
  std::vector<TPt3d> pts;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const double z = (i == 1 && j == 2) ? 8.0 : (i == 2 && j == 1) ? -5.0 : 0.0;
      pts.push_back({10.0 * i, 10.0 * j, z});
    }
  return BSplineSurface(3, 3, 3, 3, 0, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1},
                        std::vector<double>(16, 1.0), pts);
}

// A 114 over the breakpoints with one patch per span given by its coefficients (x, y, z, each
// of s^a t^b at 4 b + a) through `patch`; the sets the surface does not use are zeros.
std::string ParamSurface(const std::vector<double>& tu, const std::vector<double>& tv,
                         const std::function<std::vector<double>(int, int)>& patch) {
  const int m = int(tu.size()) - 1, n = int(tv.size()) - 1;
  std::vector<double> v{3, 0, double(m), double(n)};
  v.insert(v.end(), tu.begin(), tu.end());
  v.insert(v.end(), tv.begin(), tv.end());
  for (int i = 0; i <= m; ++i)
    for (int j = 0; j <= n; ++j) {
      std::vector<double> c = i < m && j < n ? patch(i, j) : std::vector<double>{};
      c.resize(48, 0.0);
      v.insert(v.end(), c.begin(), c.end());
    }
  return Params(114, v);
}

// What OpenCASCADE's reader makes of a file, in millimetres: transferred roots and face areas.
struct OcctReading {
  int roots = -1;
  std::vector<double> areas;
  int invalid = 0;
  std::string output;  // for the failure message
};

OcctReading ReadWithOcct(const std::string& path, const char* unit = "MM") {
  OcctReading r;
#if defined(KV_IGES_CHECK)
  const std::string cmd = std::string(KV_IGES_CHECK) + " '" + path + "' " + unit + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p)) {
    r.output += buf;
    std::istringstream in(buf);
    std::string what;
    in >> what;
    int total = 0;
    if (what == "roots") in >> total >> r.roots;
    if (what == "face") {
      double area = 0;
      std::string validity;
      if (in >> area >> validity) {
        r.areas.push_back(area);
        r.invalid += validity != "valid";
      }
    }
  }
  pclose(p);
#else
  (void)path;
  (void)unit;
#endif
  return r;
}

struct SurfaceCase {
  const char* what;
  std::function<void(IgesBuild&)> build;
  double area;  // mm^2 in closed form; 0 when only the outside reader knows it
  bool askOcct = true;
  CBiBBox box;  // mm, checked when not empty
  int occtFaces = 1;  // OpenCASCADE splits a face at a corner of its curve; their areas add up
};

CBiBBox Box(CBiPoint lo, CBiPoint hi) {
  CBiBBox b;
  b.add(lo);
  b.add(hi);
  return b;
}

class IgesSurfaces : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
#if defined(KV_LANGUAGE_FILE)
    // The logged reasons are the language file's texts.
    const int16_t keep = CurResFile();
    savedLang_ = refnums.lumStrRefNum;
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    refnums.lumStrRefNum = lang_;
    UseResFile(keep);
#endif
    ClearImportPlacementLists();
    ResetImportScale();
    SolidImportOptions none;
    none.Solidify = none.RemoveUnTopology = none.Simplify = 0;
    uint8_t block[kSolidImportOptionsSize];
    EncodeSolidImportOptions(none, block);
    SetSolidImportOptions(block);
    ImportFilter f = DefaultImportFilter();
    f.EndPointMode = 0;
    f.ImportSolids = 1;
    ImportPlacementFilter() = f;
    SaveImportFilter(f);
  }
  void TearDown() override {
    if (lang_ > 0) {
      refnums.lumStrRefNum = savedLang_;
      CloseResFile(lang_);
    }
    uint8_t block[kSolidImportOptionsSize];
    EncodeSolidImportOptions(SolidImportOptions{}, block);
    SetSolidImportOptions(block);
    solidtest::OcctSolidsTest::TearDown();
    QDShutdown();
  }
  // Reads the file (also written to disk as `name` for the outside reader); the solids it added.
  std::vector<int32_t> Read(const IgesBuild& b, const char* name) {
    const std::string text = b.Text();
    path_ = dir_ + name;
    std::ofstream(path_, std::ios::binary) << text;
    std::set<int32_t> before;
    for (int32_t s = 1; s <= GetSolidSlotCount(); ++s)
      if (GetSolidBiId(s)) before.insert(s);
    IgesBufferSource src(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(IgesReadSource(src, name, (path_ + ".err").c_str(), nullptr), 1);
    std::vector<int32_t> made;
    for (int32_t s = 1; s <= GetSolidSlotCount(); ++s)
      if (GetSolidBiId(s) && !before.count(s)) made.push_back(s);
    return made;
  }
  // Reads a file written by another program; the solids it added.
  std::vector<int32_t> ReadFile(const std::string& path, const char* name) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    path_ = path;
    std::set<int32_t> before;
    for (int32_t s = 1; s <= GetSolidSlotCount(); ++s)
      if (GetSolidBiId(s)) before.insert(s);
    IgesBufferSource src(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(IgesReadSource(src, name, (path_ + ".err").c_str(), nullptr), 1);
    std::vector<int32_t> made;
    for (int32_t s = 1; s <= GetSolidSlotCount(); ++s)
      if (GetSolidBiId(s) && !before.count(s)) made.push_back(s);
    return made;
  }
  std::string Log() const {
    std::ifstream in(path_ + ".err");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The solid's area in square millimetres (the modeller works in metres).
  static double AreaMm2(int32_t solid) {
    double a = 0;
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-9, &a, nullptr, nullptr, nullptr), 0);
    return a * 1e6;
  }
  // Each case one sheet of one face, valid, of its closed-form area and of the area OpenCASCADE
  // reads from the same file, both within 0.1 %.
  void ExpectTrimmedAreas(const std::vector<SurfaceCase>& cases);
  std::string path_;
  int16_t lang_ = 0, savedLang_ = 0;
};

// Each entity of the family as one sheet of one face, with the area of its definition, and
// OpenCASCADE's reading of the same file agreeing on faces and area within 0.1 %.
TEST_F(IgesSurfaces, EachSurfaceEntityBecomesOneSheetOfItsArea) {
  const std::vector<SurfaceCase> cases = {
      {"128 rational quarter cylinder", [](IgesBuild& b) { b.Entry(128, QuarterCylinder()); },
       kPi / 2 * 10 * 20},
      // OpenCASCADE's area of its own reading of this file is 0.18 % over the closed form
      // (1258.84 against 1256.64), so only the closed form is asked.
      {"128 whole cylinder, periodic in u", [](IgesBuild& b) { b.Entry(128, FullCylinder(1)); },
       2 * kPi * 10 * 20, false},
      {"128 bicubic with bumps", [](IgesBuild& b) { b.Entry(128, BumpyPatch()); }, 0},
      // x = 5 i + 5 s over each unit u span, y = 10 t / 3 over v from 0 to 3.
      {"114 of two flat patches",
       [](IgesBuild& b) {
         b.Entry(114, ParamSurface({0, 1, 2}, {0, 3}, [](int i, int) {
                   std::vector<double> c(48, 0.0);
                   c[0] = 5 * i, c[1] = 5, c[16 + 4] = 10.0 / 3;
                   return c;
                 }));
       },
       100},
      // z = s^2 t / 2 over s from 0 to 2 and t from 0 to 1: the order of the powers shows.
      {"114 bicubic with a bend",
       [](IgesBuild& b) {
         b.Entry(114, ParamSurface({0, 2}, {1, 2}, [](int, int) {
                   std::vector<double> c(48, 0.0);
                   c[1] = 5, c[16 + 4] = 10, c[32 + 6] = 0.5;
                   return c;
                 }));
       },
       0},
      {"118 ruled between two lines",
       [](IgesBuild& b) {
         const int a = Line(b, {0, 0, 0}, {10, 0, 0}), c = Line(b, {0, 10, 5}, {10, 10, 5});
         b.Entry(118, Params(118, {double(a), double(c), 0, 0}), "00000000", 1, 0, 1);
       },
       10 * std::sqrt(125.0)},
      {"118 DIRFLG 1 pairs the first start with the second end",
       [](IgesBuild& b) {
         const int a = Line(b, {0, 0, 0}, {10, 0, 0}), c = Line(b, {10, 10, 5}, {0, 10, 5});
         b.Entry(118, Params(118, {double(a), double(c), 1, 0}), "00000000", 1, 0, 1);
       },
       10 * std::sqrt(125.0)},
      // The rulings meet in one point halfway: two triangles of the closed-form area.
      // OpenCASCADE's area of this pinched sheet is 1.2 % off that (56.55), so it is not asked.
      {"118 crossed lines pinch to a point",
       [](IgesBuild& b) {
         const int a = Line(b, {0, 0, 0}, {10, 0, 0}), c = Line(b, {10, 10, 5}, {0, 10, 5});
         b.Entry(118, Params(118, {double(a), double(c), 0, 0}), "00000000", 1, 0, 1);
       },
       10 * std::sqrt(125.0) / 2, false},
      {"118 form 0 between lines of unequal length",
       [](IgesBuild& b) {
         const int a = Line(b, {0, 0, 0}, {10, 0, 0}), c = Line(b, {0, 10, 0}, {20, 10, 10});
         b.Entry(118, Params(118, {double(a), double(c), 0, 0}));
       },
       0},
      {"120 half cylinder from a line",
       [](IgesBuild& b) {
         const int axis = Line(b, {0, 0, 0}, {0, 0, 1}), g = Line(b, {5, 0, 0}, {5, 0, 10});
         b.Entry(120, Params(120, {double(axis), double(g), 0, kPi}));
       },
       kPi * 5 * 10},
      {"120 cone quarter from a slanted line",
       [](IgesBuild& b) {
         const int axis = Line(b, {0, 0, 0}, {0, 0, 1}), g = Line(b, {6, 0, 0}, {2, 0, 3});
         b.Entry(120, Params(120, {double(axis), double(g), 0, kPi / 2}));
       },
       // lateral area of a frustum: pi (R + r) s, a quarter of it
       kPi * (6 + 2) * 5 / 4},
      {"118 ruled between two quarter arcs is a quarter frustum",
       [](IgesBuild& b) {
         const int a = b.Entry(100, Params(100, {0, 0, 0, 6, 0, 0, 6}), kDependent);
         const int c = b.Entry(100, Params(100, {3, 0, 0, 2, 0, 0, 2}), kDependent);
         b.Entry(118, Params(118, {double(a), double(c), 0, 0}), "00000000", 1, 0, 1);
       },
       kPi * (6 + 2) * 5 / 4},
      {"120 sphere from a half circle about X",
       [](IgesBuild& b) {
         const int axis = Line(b, {0, 0, 0}, {1, 0, 0});
         const int g = b.Entry(100, Params(100, {0, 0, 0, 5, 0, -5, 0}), kDependent);
         b.Entry(120, Params(120, {double(axis), double(g), 0, 2 * kPi}));
       },
       4 * kPi * 25},
      {"122 quarter arc swept up",
       [](IgesBuild& b) {
         const int d = b.Entry(100, Params(100, {0, 0, 0, 10, 0, 0, 10}), kDependent);
         b.Entry(122, Params(122, {double(d), 10, 0, 20}));
       },
       10 * (kPi / 2) * 20},
      {"122 of a composite directrix, an L of two lines",
       [](IgesBuild& b) {
         const int l1 = Line(b, {0, 0, 0}, {10, 0, 0}), l2 = Line(b, {10, 0, 0}, {10, 5, 0});
         const int d = b.Entry(102, Params(102, {2, double(l1), double(l2)}), kDependent);
         b.Entry(122, Params(122, {double(d), 0, 0, 4}));
       },
       (10 + 5) * 4, true, CBiBBox{}, 2},
      // A cylinder's side and its lid in one turn.
      {"120 of a composite generatrix",
       [](IgesBuild& b) {
         const int axis = Line(b, {0, 0, 0}, {0, 0, 1});
         const int l1 = Line(b, {5, 0, 0}, {5, 0, 10}), l2 = Line(b, {5, 0, 10}, {0, 0, 10});
         const int g = b.Entry(102, Params(102, {2, double(l1), double(l2)}), kDependent);
         b.Entry(120, Params(120, {double(axis), double(g), 0, 2 * kPi}));
       },
       2 * kPi * 5 * 10 + kPi * 25, true, CBiBBox{}, 2},
      {"122 line swept to a terminate point",
       [](IgesBuild& b) {
         const int d = Line(b, {0, 0, 0}, {12, 0, 0});
         b.Entry(122, Params(122, {double(d), 0, 3, 4}));
       },
       12 * 5},
  };
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    IgesBuild b;
    c.build(b);
    const std::vector<int32_t> made = Read(b, "surface.igs");
    EXPECT_EQ(GetIgesReader().errorCount, 0) << Log();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(CBiBody(GetSolidBiId(made[0])).n_faces(), 1);
    EXPECT_EQ(CBiBody(GetSolidBiId(made[0])).check(), 0) << "BRepCheck_Analyzer";
    const double ours = AreaMm2(made[0]);
    if (c.area > 0) {
      EXPECT_NEAR(ours, c.area, c.area * 1e-3);
    }
#if defined(KV_IGES_CHECK)
    if (!c.askOcct) continue;
    const OcctReading o = ReadWithOcct(path_);
    EXPECT_EQ(o.roots, 1) << o.output;
    ASSERT_EQ(o.areas.size(), size_t(c.occtFaces));
    double theirs = 0;
    for (double a : o.areas) theirs += a;
    EXPECT_NEAR(ours, theirs, theirs * 1e-3);
    if (c.area > 0) {
      EXPECT_NEAR(theirs, c.area, c.area * 1e-3);  // the oracle agrees too
    }
#endif
  }
}

// A surface of revolution under a mirroring 124 (form 1), its axis running (0, 0, 1) to
// (0, 0, 0) as OpenCASCADE writes it: the quarter turned counter-clockwise about -Z from x = 5
// reaches y = -5, and the mirror in y puts the sheet at 0 <= y <= 5, where OpenCASCADE's reader
// puts it too.
TEST_F(IgesSurfaces, ASurfaceOfRevolutionUnderAMirrorLiesWhereTheFilePutsIt) {
  IgesBuild b;
  const int mirror = b.Entry(124, Params(124, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0}), kDependent, 1, 0, 1);
  const int axis = Line(b, {0, 0, 1}, {0, 0, 0}), g = Line(b, {5, 0, 0}, {5, 0, 10});
  b.Entry(120, Params(120, {double(axis), double(g), 0, kPi / 2}), "00000000", 1, 0, 0, -1, mirror);
  const std::vector<int32_t> made = Read(b, "mirrored_revolution.igs");
  EXPECT_EQ(GetIgesReader().errorCount, 0) << Log();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(CBiBody(GetSolidBiId(made[0])).check(), 0) << "BRepCheck_Analyzer";
  EXPECT_NEAR(AreaMm2(made[0]), kPi / 2 * 5 * 10, 1e-3 * kPi / 2 * 5 * 10);
  const CBiBBox box = CBiBody(GetSolidBiId(made[0])).precise_bbox();
  // Modeller metres to millimetres.
  const double lo[3] = {box.minpnt.x * 1000, box.minpnt.y * 1000, box.minpnt.z * 1000};
  const double hi[3] = {box.maxpnt.x * 1000, box.maxpnt.y * 1000, box.maxpnt.z * 1000};
  const double want[6] = {0, 0, 0, 5, 5, 10};
  // The modeller's box holds its 1e-7 m tolerance on each side.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(lo[k], want[k], 2e-4) << k;
    EXPECT_NEAR(hi[k], want[3 + k], 2e-4) << k;
  }
#if defined(KV_IGES_CHECK)
  const OcctReading o = ReadWithOcct(path_);
  ASSERT_EQ(o.areas.size(), 1u) << o.output;
  const size_t at = o.output.find("box ");
  ASSERT_NE(at, std::string::npos) << o.output;
  std::istringstream in(o.output.substr(at + 4));
  double theirs[6];
  for (double& v : theirs) in >> v;
  // OpenCASCADE's box is a little larger than the shape (its tolerance added).
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(theirs[k], want[k], 1e-3) << k << "\n" << o.output;
#endif
}

// A bounded plane keeps what its model-space boundary encloses: the closed-form area, and
// OpenCASCADE's reading of the same file agreeing within 0.1 %.
TEST_F(IgesSurfaces, BoundedPlanesKeepWhatTheirBoundaryEncloses) {
  // A composite of lines through the points, closed back to the first; its pointer.
  auto polygon = [](IgesBuild& b, const std::vector<TPt3d>& p) {
    std::vector<double> members{double(p.size())};
    for (size_t i = 0; i < p.size(); ++i) members.push_back(Line(b, p[i], p[(i + 1) % p.size()]));
    return b.Entry(102, Params(102, members), kDependent);
  };
  struct Case {
    const char* what;
    std::function<void(IgesBuild&)> build;
    double area;
  };
  const std::vector<Case> cases = {
      {"rectangle in z = 5",
       [&](IgesBuild& b) {
         const int c = polygon(b, {{0, 0, 5}, {10, 0, 5}, {10, 4, 5}, {0, 4, 5}});
         b.Entry(108, Params(108, {0, 0, 1, 5, double(c), 0, 0, 0, 0}), "00000000", 1, 0, 1);
       },
       40},
      // |(10, 0, -10) x (0, 10, 0)| / 2
      {"triangle in the tilted plane x + z = 10, clockwise about its normal",
       [&](IgesBuild& b) {
         const int c = polygon(b, {{0, 0, 10}, {0, 10, 10}, {10, 0, 0}});
         b.Entry(108, Params(108, {1, 0, 1, 10, double(c), 0, 0, 0, 0}), "00000000", 1, 0, 1);
       },
       50 * std::sqrt(2.0)},
      {"square as one closed degree-1 spline in x = -3",
       [&](IgesBuild& b) {
         const int c = b.Entry(126, Params(126, {4, 1, 1, 1, 0, 0,
                                                 0, 0, 1, 2, 3, 4, 4,
                                                 1, 1, 1, 1, 1,
                                                 -3, 0, 0, -3, 6, 0, -3, 6, 6, -3, 0, 6, -3, 0, 0,
                                                 0, 4, 1, 0, 0}),
                               kDependent);
         b.Entry(108, Params(108, {-2, 0, 0, 6, double(c), 0, 0, 0, 0}), "00000000", 1, 0, 1);
       },
       36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IgesBuild b;
    c.build(b);
    const std::vector<int32_t> made = Read(b, "bounded.igs");
    EXPECT_EQ(GetIgesReader().errorCount, 0) << Log();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(CBiBody(GetSolidBiId(made[0])).n_faces(), 1);
    EXPECT_EQ(CBiBody(GetSolidBiId(made[0])).check(), 0) << "BRepCheck_Analyzer";
    const double ours = AreaMm2(made[0]);
    EXPECT_NEAR(ours, c.area, c.area * 1e-6);
#if defined(KV_IGES_CHECK)
    const OcctReading o = ReadWithOcct(path_);
    ASSERT_EQ(o.areas.size(), 1u) << o.output;
    EXPECT_NEAR(ours, o.areas[0], o.areas[0] * 1e-3);
#endif
  }
  // A bounded plane's boundary is closed by a line from its end back to its start: two lines
  // of an open L enclose the right triangle under them, 10 x 4 / 2. One open spline closes the
  // same way.
  IgesBuild open;
  const int l1 = Line(open, {0, 0, 5}, {10, 0, 5}), l2 = Line(open, {10, 0, 5}, {10, 4, 5});
  const int c = open.Entry(102, Params(102, {2, double(l1), double(l2)}), kDependent);
  open.Entry(108, Params(108, {0, 0, 1, 5, double(c), 0, 0, 0, 0}), "00000000", 1, 0, 1);
  IgesBuild spline;
  const int s = spline.Entry(126, Params(126, {2, 1, 1, 0, 1, 0,
                                               0, 0, 1, 2, 2,
                                               1, 1, 1,
                                               0, 0, 5, 10, 0, 5, 10, 4, 5,
                                               0, 2, 0, 0, 1}),
                             kDependent);
  spline.Entry(108, Params(108, {0, 0, 1, 5, double(s), 0, 0, 0, 0}), "00000000", 1, 0, 1);
  for (IgesBuild* b : {&open, &spline}) {
    const std::vector<int32_t> made = Read(*b, "open.igs");
    EXPECT_EQ(GetIgesReader().errorCount, 0) << Log();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(CBiBody(GetSolidBiId(made[0])).check(), 0) << "BRepCheck_Analyzer";
    EXPECT_NEAR(AreaMm2(made[0]), 20.0, 20.0 * 1e-6);
  }
}

// Surfaces that cannot be made: each one entry of the log with its reason, nothing built; data
// that is no surface this reader takes is passed over without a word.
TEST_F(IgesSurfaces, SurfacesWithoutASheetLogOrPassQuietly) {
  struct Case {
    const char* what;
    std::function<void(IgesBuild&)> build;
    int failures;
  };
  const std::vector<Case> cases = {
      {"108 without a boundary",
       [](IgesBuild& b) { b.Entry(108, Params(108, {0, 0, 1, 5, 0, 0, 0, 0, 0})); }, 1},
      {"128 with one distinct v knot",
       [](IgesBuild& b) {
         b.Entry(128, BSplineSurface(1, 1, 1, 1, 0, {0, 0, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1},
                                     {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}));
       },
       1},
      {"128 of degree 0 in u",
       [](IgesBuild& b) {
         b.Entry(128, BSplineSurface(1, 1, 0, 1, 0, {0, 1, 2}, {0, 0, 1, 1}, {1, 1, 1, 1},
                                     {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}));
       },
       0},
      {"128 with falling knots",
       [](IgesBuild& b) {
         b.Entry(128, BSplineSurface(1, 1, 1, 1, 0, {0, 1, 0.5, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                                     {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}));
       },
       0},
      {"128 with more points than its data holds",
       [](IgesBuild& b) {
         b.Entry(128, Params(128, {2000000, 2000000, 1, 1, 0, 0, 1, 0, 0, 0, 0}));
       },
       0},
      {"120 whose axis is not a line",
       [](IgesBuild& b) {
         const int p = b.Entry(116, Params(116, {0, 0, 0, 0}), kDependent);
         const int g = Line(b, {5, 0, 0}, {5, 0, 10});
         b.Entry(120, Params(120, {double(p), double(g), 0, kPi}));
       },
       0},
      {"122 of a composite whose pieces do not chain",
       [](IgesBuild& b) {
         const int l1 = Line(b, {0, 0, 0}, {10, 0, 0}), l2 = Line(b, {10, 3, 0}, {10, 5, 0});
         const int d = b.Entry(102, Params(102, {2, double(l1), double(l2)}), kDependent);
         b.Entry(122, Params(122, {double(d), 0, 0, 4}));
       },
       0},
      {"140 whose base is itself",
       [](IgesBuild& b) { b.Entry(140, Params(140, {0, 0, 1, 5, 1})); }, 1},
      {"140 on a point",
       [](IgesBuild& b) {
         const int p = b.Entry(116, Params(116, {0, 0, 0, 0}), kDependent);
         b.Entry(140, Params(140, {0, 0, 1, 5, double(p)}));
       },
       1},
      {"122 whose directrix points outside the Directory",
       [](IgesBuild& b) { b.Entry(122, Params(122, {99, 0, 3, 4})); }, 0},
  };
  char text7[256] = {};
  getlocalresstr(text7, 23, 7);
  ASSERT_NE(text7[0], 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IgesBuild b;
    c.build(b);
    const std::vector<int32_t> made = Read(b, "bad.igs");
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(GetIgesReader().errorCount, c.failures) << Log();
  }
  // The reasons: the unbounded plane's own text, the modeller's collapsed-surface text.
  IgesBuild plane;
  plane.Entry(108, Params(108, {0, 0, 1, 5, 0, 0, 0, 0, 0}));
  Read(plane, "plane.igs");
  EXPECT_NE(Log().find(text7), std::string::npos) << Log();
  IgesBuild flat;
  flat.Entry(128, BSplineSurface(1, 1, 1, 1, 0, {0, 0, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1},
                                 {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}));
  Read(flat, "flat.igs");
  char text418[256] = {};
  SolidErrorString(kBiErrCollapsedSurface, text418);
  ASSERT_NE(text418[0], 0);
  EXPECT_NE(Log().find(text418), std::string::npos) << Log();
}

// A flat 128 over 30 x 30 (u, v from 0 to 1), dependent; its pointer.
int FlatSquare(IgesBuild& b) {
  return b.Entry(128, BSplineSurface(1, 1, 1, 1, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                                     {{0, 0, 0}, {30, 0, 0}, {0, 30, 0}, {30, 30, 0}}),
                 kDependent);
}

// A closed polyline in parameter space as a degree-1 126; its pointer.
int ParamPolyline(IgesBuild& b, const std::vector<std::pair<double, double>>& uv) {
  const int k = int(uv.size()) - 1;
  std::vector<double> v{double(k), 1, 1, 1, 1, 0};
  v.push_back(0);
  for (int i = 0; i <= k; ++i) v.push_back(i);
  v.push_back(k);
  for (int i = 0; i <= k; ++i) v.push_back(1);
  for (const auto& [x, y] : uv) v.insert(v.end(), {x, y, 0});
  v.insert(v.end(), {0, double(k), 0, 0, 1});
  return b.Entry(126, Params(126, v), kDependent);
}

// The circle of radius r about (cx, cy) in parameter space: four rational quadratic arcs.
int ParamCircle(IgesBuild& b, double cx, double cy, double r) {
  const double s = std::sqrt(0.5);
  const double px[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  std::vector<double> v{8, 2, 1, 1, 0, 0, 0, 0, 0, .25, .25, .5, .5, .75, .75, 1, 1, 1};
  for (int i = 0; i < 9; ++i) v.push_back(i % 2 ? s : 1);
  for (int i = 0; i < 9; ++i) v.insert(v.end(), {cx + r * px[i], cy + r * py[i], 0});
  v.insert(v.end(), {0, 1, 0, 0, 1});
  return b.Entry(126, Params(126, v), kDependent);
}

int CurveOnSurface(IgesBuild& b, int surface, int paramCurve) {
  return b.Entry(142, Params(142, {1, double(surface), double(paramCurve), 0, 1}), kDependent);
}

// The pieces of a boundary as a writer may leave them are joined into one chain: a piece given
// end-first is turned round (the first one too), a gap of 0.005 closes by moving the end before
// it, one of 0.5 by a connecting line, which here cuts a corner of 0.5 x 0.5 off the region.
TEST_F(IgesSurfaces, BoundaryPiecesAreJoinedIntoOneChain) {
  // A composite of the lines, each from its first point to its second; its pointer.
  auto lines = [](IgesBuild& b, const std::vector<std::pair<TPt3d, TPt3d>>& l) {
    std::vector<double> members{double(l.size())};
    for (const auto& [p, q] : l) members.push_back(Line(b, p, q));
    return b.Entry(102, Params(102, members), kDependent);
  };
  auto plane = [&](const std::vector<std::pair<TPt3d, TPt3d>>& l) {
    return [=](IgesBuild& b) {
      const int c = lines(b, l);
      b.Entry(108, Params(108, {0, 0, 1, 5, double(c), 0, 0, 0, 0}), "00000000", 1, 0, 1);
    };
  };
  const TPt3d a{0, 0, 5}, bx{10, 0, 5}, c{10, 6, 5}, d{0, 6, 5};
  const std::vector<SurfaceCase> cases = {
      {"a plane whose second line runs end-first", plane({{a, bx}, {c, bx}, {c, d}, {d, a}}), 60},
      {"a plane whose first line runs end-first", plane({{bx, a}, {bx, c}, {c, d}, {d, a}}), 60},
      {"a plane whose first two lines run end-first", plane({{bx, a}, {c, bx}, {c, d}, {d, a}}), 60},
      {"a plane with a gap of 0.005 after its first line",
       plane({{a, bx}, {{10.005, 0, 5}, c}, {c, d}, {d, a}}), 60 + 0.005 * 6 / 2},
      // OpenCASCADE's reader closes so wide a gap its own way (it keeps the whole 60).
      {"a plane with a gap of 0.5 before its last line",
       plane({{a, bx}, {bx, c}, {c, {0.5, 6, 5}}, {{0, 5.5, 5}, a}}), 60 - 0.5 * 0.5 / 2, false},
      {"a plane with a line of no length between two of its lines",
       plane({{a, bx}, {bx, bx}, {bx, c}, {c, d}, {d, a}}), 60},
      {"144 with a parameter-space boundary with a line of no length",
       [&](IgesBuild& b) {
         const int sq = FlatSquare(b);
         const TPt3d p[4] = {{.1, .1, 0}, {.9, .1, 0}, {.9, .9, 0}, {.1, .9, 0}};
         const int cv = lines(b, {{p[0], p[1]}, {p[1], p[2]}, {p[2], p[2]}, {p[2], p[3]}, {p[3], p[0]}});
         const int bd = b.Entry(142, Params(142, {1, double(sq), double(cv), 0, 1}), kDependent);
         b.Entry(144, Params(144, {double(sq), 1, 0, double(bd)}));
       },
       900 * .64},
      {"144 with a model-space boundary whose second line runs end-first",
       [&](IgesBuild& b) {
         const int sq = FlatSquare(b);
         const int cv = lines(b, {{{3, 3, 0}, {27, 3, 0}}, {{27, 27, 0}, {27, 3, 0}},
                                  {{27, 27, 0}, {3, 27, 0}}, {{3, 27, 0}, {3, 3, 0}}});
         const int bd = b.Entry(142, Params(142, {1, double(sq), 0, double(cv), 2}), kDependent);
         b.Entry(144, Params(144, {double(sq), 1, 0, double(bd)}));
       },
       576},
  };
  ExpectTrimmedAreas(cases);
}

// Trimmed surfaces on a B-spline base with parameter-space boundaries: the area left inside,
// in closed form and as OpenCASCADE reads the same file.
TEST_F(IgesSurfaces, TrimmedSurfacesKeepWhatTheirBoundariesEnclose) {
  const double square = 900;
  const std::vector<SurfaceCase> cases = {
      {"144 without boundaries is the whole surface",
       [](IgesBuild& b) {
         const int s = FlatSquare(b);
         b.Entry(144, Params(144, {double(s), 0, 0, 0}));
       },
       square},
      {"144 with an outer boundary",
       [](IgesBuild& b) {
         const int s = FlatSquare(b);
         const int outer = CurveOnSurface(
             b, s, ParamPolyline(b, {{.1, .1}, {.9, .1}, {.9, .9}, {.1, .9}, {.1, .1}}));
         b.Entry(144, Params(144, {double(s), 1, 0, double(outer)}));
       },
       square * .64},
      {"144 with a clockwise outer boundary and a round hole",
       [](IgesBuild& b) {
         const int s = FlatSquare(b);
         const int outer = CurveOnSurface(
             b, s, ParamPolyline(b, {{.1, .1}, {.1, .9}, {.9, .9}, {.9, .1}, {.1, .1}}));
         const int hole = CurveOnSurface(b, s, ParamCircle(b, .5, .5, .2));
         b.Entry(144, Params(144, {double(s), 1, 1, double(outer), double(hole)}));
       },
       square * (.64 - kPi * .04)},
      {"144 whose outer boundary is the surface's own, with a hole",
       [](IgesBuild& b) {
         const int s = FlatSquare(b);
         const int outer = CurveOnSurface(
             b, s, ParamPolyline(b, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
         const int hole = CurveOnSurface(b, s, ParamCircle(b, .3, .6, .1));
         b.Entry(144, Params(144, {double(s), 0, 1, double(outer), double(hole)}));
       },
       square * (1 - kPi * .01)},
      {"144 with no outer boundary and two holes",
       [](IgesBuild& b) {
         const int s = FlatSquare(b);
         const int h1 = CurveOnSurface(b, s, ParamCircle(b, .3, .6, .1));
         const int h2 = CurveOnSurface(
             b, s, ParamPolyline(b, {{.6, .2}, {.8, .2}, {.8, .4}, {.6, .4}, {.6, .2}}));
         b.Entry(144, Params(144, {double(s), 0, 2, 0, double(h1), double(h2)}));
       },
       square * (1 - kPi * .01 - .04)},
      {"143 with parameter-space boundaries, one a hole",
       [](IgesBuild& b) {
         const int s = FlatSquare(b);
         const int outer = ParamPolyline(b, {{.1, .1}, {.9, .1}, {.9, .9}, {.1, .9}, {.1, .1}});
         const int hole = ParamCircle(b, .5, .5, .2);
         const int b1 = b.Entry(141, Params(141, {1, 1, double(s), 1, 0, 1, 1, double(outer)}),
                                kDependent);
         const int b2 = b.Entry(141, Params(141, {1, 1, double(s), 1, 0, 1, 1, double(hole)}),
                                kDependent);
         b.Entry(143, Params(143, {1, double(s), 2, double(b1), double(b2)}));
       },
       square * (.64 - kPi * .04)},
      // The whole (u, v) range is 0.005 wide, below the 0.01 at which path ends are taken as
      // the same point, and each loop runs against the modeller's sense: the senses come from
      // the areas the loops enclose, however small, so the hole stays a hole. 24 x 24 less 6 x 6.
      {"144 in a parameter range below the joining tolerance, its loops running backwards",
       [](IgesBuild& b) {
         const int s = b.Entry(
             128, BSplineSurface(1, 1, 1, 1, 0, {0, 0, .005, .005}, {0, 0, .005, .005},
                                 {1, 1, 1, 1}, {{0, 0, 0}, {30, 0, 0}, {0, 30, 0}, {30, 30, 0}}),
             kDependent);
         const int outer = CurveOnSurface(
             b, s,
             ParamPolyline(b, {{.0005, .0005}, {.0005, .0045}, {.0045, .0045}, {.0045, .0005},
                               {.0005, .0005}}));
         const int hole = CurveOnSurface(
             b, s,
             ParamPolyline(b, {{.002, .002}, {.003, .002}, {.003, .003}, {.002, .003},
                               {.002, .002}}));
         b.Entry(144, Params(144, {double(s), 1, 1, double(outer), double(hole)}));
       },
       24 * 24 - 6 * 6},
  };
  ExpectTrimmedAreas(cases);
}

// The other bases trimmed in their own (u, v): a ruled surface and a tabulated cylinder run 0..1
// both ways, a surface of revolution by the generatrix's own parameter and the angle, a plane by
// lengths along its frame. Each region is chosen so that a swapped, unscaled or reparameterised
// (u, v) gives another area; the closed forms integrate the surface element over it.
TEST_F(IgesSurfaces, TrimmedSurfacesOnEachBaseTakeItsOwnParameters) {
  // The trapezoid between (0,0,0)-(10,0,0) and (0,10,0)-(20,10,0): S = (10u + 10uv, 10v, 0),
  // element 100 (1 + v).
  auto trapezoid = [](IgesBuild& b, int form) {
    const int a = Line(b, {0, 0, 0}, {10, 0, 0}), c = Line(b, {0, 10, 0}, {20, 10, 0});
    return b.Entry(118, Params(118, {double(a), double(c), 0, 0}), kDependent, 1, 0, form);
  };
  // The cone about Z from (6,0,0) to (2,0,3) turned a quarter: element 5 (6 - 4u).
  auto cone = [](IgesBuild& b) {
    const int axis = Line(b, {0, 0, 0}, {0, 0, 1}), g = Line(b, {6, 0, 0}, {2, 0, 3});
    return b.Entry(120, Params(120, {double(axis), double(g), 0, kPi / 2}), kDependent);
  };
  // The sphere of radius 5 about X from the half circle in z = 0: u the arc's angle from
  // (5,0,0), element 25 sin u.
  auto sphere = [](IgesBuild& b) {
    const int axis = Line(b, {0, 0, 0}, {1, 0, 0});
    const int g = b.Entry(100, Params(100, {0, 0, 0, 5, 0, -5, 0}), kDependent);
    return b.Entry(120, Params(120, {double(axis), double(g), 0, 2 * kPi}), kDependent);
  };
  // A quarter circle of radius 10 about Z swept 20 up: element 10 (pi / 2) 20.
  auto quarterTube = [](IgesBuild& b) {
    const int d = b.Entry(100, Params(100, {0, 0, 0, 10, 0, 0, 10}), kDependent);
    return b.Entry(122, Params(122, {double(d), 10, 0, 20}), kDependent);
  };
  auto trimmed = [](IgesBuild& b, int s, const std::vector<std::pair<double, double>>& outer) {
    const int o = CurveOnSurface(b, s, ParamPolyline(b, outer));
    b.Entry(144, Params(144, {double(s), 1, 0, double(o)}));
  };
  const std::vector<SurfaceCase> cases = {
      {"144 on a ruled surface, form 1",
       [&](IgesBuild& b) { trimmed(b, trapezoid(b, 1), {{0, 0}, {1, 0}, {1, .5}, {0, .5}, {0, 0}}); },
       100 * (.5 + .125)},
      {"144 on a ruled surface, form 0",
       [&](IgesBuild& b) { trimmed(b, trapezoid(b, 0), {{0, 0}, {.5, 0}, {.5, 1}, {0, 1}, {0, 0}}); },
       100 * .5 * 1.5},
      {"144 on a tabulated cylinder from a line",
       [&](IgesBuild& b) {
         const int d = Line(b, {0, 0, 0}, {12, 0, 0});
         const int s = b.Entry(122, Params(122, {double(d), 0, 3, 4}), kDependent);
         trimmed(b, s, {{0, 0}, {.5, 0}, {0, 1}, {0, 0}});
       },
       12 * 5 * .25},
      // Half the quarter's angle would be half its area only if u were the arc's angle.
      {"144 on a tabulated cylinder from an arc",
       [&](IgesBuild& b) { trimmed(b, quarterTube(b), {{0, 0}, {.25, 0}, {.25, .5}, {0, .5}, {0, 0}}); },
       10 * (kPi / 2) * 20 * .25 * .5},
      {"143 on a tabulated cylinder from an arc, a triangle",
       [&](IgesBuild& b) {
         const int s = quarterTube(b);
         const int o = ParamPolyline(b, {{0, 0}, {1, 0}, {0, 1}, {0, 0}});
         const int b1 = b.Entry(141, Params(141, {1, 1, double(s), 1, 0, 1, 1, double(o)}),
                                kDependent);
         b.Entry(143, Params(143, {1, double(s), 1, double(b1)}));
       },
       10 * (kPi / 2) * 20 * .5},
      {"144 on a surface of revolution from a line",
       [&](IgesBuild& b) { trimmed(b, cone(b), {{0, 0}, {.5, 0}, {.5, kPi / 2}, {0, kPi / 2}, {0, 0}}); },
       5 * (kPi / 2) * (3 - .5), true, Box({0, 0, 0}, {6, 6, 1.5})},  // turned towards +y
      // The same cone under a mirror in y with its axis the other way round: the same sheet.
      {"144 on a surface of revolution under a mirroring 124",
       [&](IgesBuild& b) {
         const int mirror =
             b.Entry(124, Params(124, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0}), kDependent, 1, 0, 1);
         const int axis = Line(b, {0, 0, 1}, {0, 0, 0}), g = Line(b, {6, 0, 0}, {2, 0, 3});
         const int s = b.Entry(120, Params(120, {double(axis), double(g), 0, kPi / 2}), kDependent,
                               1, 0, 0, -1, mirror);
         trimmed(b, s, {{0, 0}, {.5, 0}, {.5, kPi / 2}, {0, kPi / 2}, {0, 0}});
       },
       5 * (kPi / 2) * (3 - .5), true, Box({0, 0, 0}, {6, 6, 1.5})},
      {"144 on a surface of revolution from an arc",
       [&](IgesBuild& b) {
         trimmed(b, sphere(b),
                 {{kPi / 6, 0}, {kPi / 2, 0}, {kPi / 2, kPi / 2}, {kPi / 6, kPi / 2}, {kPi / 6, 0}});
       },
       25 * (kPi / 2) * std::cos(kPi / 6), true, Box({0, 0, 0}, {5 * std::cos(kPi / 6), 5, 5})},
      {"144 on a surface of revolution, a hole in its own boundary",
       [&](IgesBuild& b) {
         const int s = cone(b);
         const int hole = CurveOnSurface(
             b, s, ParamPolyline(b, {{.25, kPi / 8}, {.75, kPi / 8}, {.75, 3 * kPi / 8},
                                     {.25, 3 * kPi / 8}, {.25, kPi / 8}}));
         b.Entry(144, Params(144, {double(s), 0, 1, 0, double(hole)}));
       },
       kPi * (6 + 2) * 5 / 4 - 5 * (kPi / 4) * 2},
      {"144 on a plane, lengths in its frame",
       [&](IgesBuild& b) {
         const int s = b.Entry(108, Params(108, {0, 0, 2, 10, 0, 0, 0, 0, 0}), kDependent);
         const int o = CurveOnSurface(b, s, ParamPolyline(b, {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}));
         const int hole = CurveOnSurface(b, s, ParamCircle(b, 2, 1.5, 1));
         b.Entry(144, Params(144, {double(s), 1, 1, double(o), double(hole)}));
       },
       12 - kPi, true, Box({-3, 0, 5}, {0, 4, 5})},  // u along y, v along -x
      {"144 on a parametric plane, u along its reference direction",
       [&](IgesBuild& b) {
         const int at = b.Entry(116, Params(116, {1, 2, 3, 0}), kDependent);
         const int n = b.Entry(123, Params(123, {0, 0, 1}), kDependent);
         const int ref = b.Entry(123, Params(123, {0, 1, 0}), kDependent);
         const int s = b.Entry(190, Params(190, {double(at), double(n), double(ref)}), kDependent,
                               1, 0, 1);
         trimmed(b, s, {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}});
       },
       12, true, Box({-2, 2, 3}, {1, 6, 3})},
      {"144 on a parametric spline surface, in its breakpoints",
       [&](IgesBuild& b) {
         const int s = b.Entry(114, ParamSurface({0, 1, 2}, {0, 3}, [](int i, int) {
                                 std::vector<double> c(48, 0.0);
                                 c[0] = 5 * i, c[1] = 5, c[16 + 4] = 10.0 / 3;
                                 return c;
                               }),
                               kDependent);
         trimmed(b, s, {{.5, 0}, {1.5, 0}, {1.5, 1.5}, {.5, 1.5}, {.5, 0}});
       },
       25, true, Box({2.5, 0, 0}, {7.5, 5, 0})},
  };
  ExpectTrimmedAreas(cases);
}

// The integral of f over [a, b] by Simpson's rule on n (even) steps.
double Simpson(const std::function<double(double)>& f, double a, double b, int n = 400) {
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int i = 1; i < n; ++i) sum += f(a + i * h) * (i % 2 ? 4 : 2);
  return sum * h / 3;
}

// Arcs and ellipses that make a surface run at their own parameter, the angle, as the file
// defines the surface by it: a ruled surface joins the points of its two curves at the same
// fraction of it, and a trim in the file's (u, v) lands where that parameter puts it. Each
// region is chosen so that a rational arc's own speed gives another area (a third of a quarter
// turn lies at 29.3 degrees on it, not 30). The closed forms integrate the surface element.
TEST_F(IgesSurfaces, ArcsAndEllipsesOfSurfacesRunAtTheirOwnAngle) {
  const double quarter = kPi / 2;
  // Quarter circles of radius 10 about Z at z = 0 and z = 20.
  auto arcs = [](IgesBuild& b, int form) {
    const int a = b.Entry(100, Params(100, {0, 0, 0, 10, 0, 0, 10}), kDependent);
    const int c = b.Entry(100, Params(100, {20, 0, 0, 10, 0, 0, 10}), kDependent);
    return b.Entry(118, Params(118, {double(a), double(c), 0, 0}), kDependent, 1, 0, form);
  };
  // The quarter of x^2 + 4 y^2 = 400 from (20, 0) to (0, 10): semi-axes 20 and 10.
  auto ellipse = [](IgesBuild& b) {
    return b.Entry(104, Params(104, {1, 0, 4, 0, 0, -400, 0, 20, 0, 0, 10}), kDependent, 1, 0, 1);
  };
  auto speed = [](double t) { return std::hypot(20 * std::sin(t), 10 * std::cos(t)); };
  auto trimmed = [](IgesBuild& b, int s, const std::vector<std::pair<double, double>>& outer) {
    const int o = CurveOnSurface(b, s, ParamPolyline(b, outer));
    b.Entry(144, Params(144, {double(s), 1, 0, double(o)}));
  };
  // The ruled surface from the quarter arc at z = 0 to the line from (10, 0, 10) to (0, 10, 10):
  // S = (1 - v) C1(u) + v C2(u), its element |S_u x S_v| integrated over u up to `to`.
  auto arcToLine = [&](double to) {
    return Simpson(
        [&](double v) {
          return Simpson([&](double u) {
            const double c = std::cos(u * quarter), sn = std::sin(u * quarter);
            const TPt3d c1{10 * c, 10 * sn, 0}, c2{10 - 10 * u, 10 * u, 10};
            const TPt3d d1{-10 * quarter * sn, 10 * quarter * c, 0}, d2{-10, 10, 0};
            const TPt3d su{(1 - v) * d1.x + v * d2.x, (1 - v) * d1.y + v * d2.y, 0};
            const TPt3d sv{c2.x - c1.x, c2.y - c1.y, c2.z - c1.z};
            return std::sqrt(std::pow(su.y * sv.z - su.z * sv.y, 2) +
                             std::pow(su.z * sv.x - su.x * sv.z, 2) +
                             std::pow(su.x * sv.y - su.y * sv.x, 2));
          }, 0, to);
        },
        0, 1);
  };
  // OpenCASCADE's reading of a trimmed ruled surface on an arc cuts it elsewhere: between the
  // arcs at 29.8 degrees (104.10), neither the 30 the file's parameter gives nor a rational
  // arc's 29.3, and 49.05 against 49.21 from the arc to the line. Only the closed form is asked
  // there; its untrimmed surfaces agree with ours.
  const std::vector<SurfaceCase> cases = {
      {"144 on a ruled surface between arcs, form 1",
       [&](IgesBuild& b) { trimmed(b, arcs(b, 1), {{0, 0}, {1.0 / 3, 0}, {1.0 / 3, 1}, {0, 1}, {0, 0}}); },
       10 * quarter * 20 / 3, false},
      {"144 on a ruled surface between arcs, form 0",
       [&](IgesBuild& b) { trimmed(b, arcs(b, 0), {{0, 0}, {1.0 / 3, 0}, {1.0 / 3, 1}, {0, 1}, {0, 0}}); },
       10 * quarter * 20 / 3, false},
      {"118 from an arc to a line",
       [&](IgesBuild& b) {
         const int a = b.Entry(100, Params(100, {0, 0, 0, 10, 0, 0, 10}), kDependent);
         const int l = Line(b, {10, 0, 10}, {0, 10, 10});
         b.Entry(118, Params(118, {double(a), double(l), 0, 0}), "00000000", 1, 0, 1);
       },
       arcToLine(1)},
      {"144 on a ruled surface from an arc to a line",
       [&](IgesBuild& b) {
         const int a = b.Entry(100, Params(100, {0, 0, 0, 10, 0, 0, 10}), kDependent);
         const int l = Line(b, {10, 0, 10}, {0, 10, 10});
         const int s = b.Entry(118, Params(118, {double(a), double(l), 0, 0}), kDependent, 1, 0, 1);
         trimmed(b, s, {{0, 0}, {1.0 / 3, 0}, {1.0 / 3, 1}, {0, 1}, {0, 0}});
       },
       arcToLine(1.0 / 3), false},
      // A third of the way along the ellipse's own parameter is at t = pi / 6.
      {"144 on a tabulated cylinder from an ellipse",
       [&](IgesBuild& b) {
         const int s = b.Entry(122, Params(122, {double(ellipse(b)), 20, 0, 5}), kDependent);
         trimmed(b, s, {{0, 0}, {1.0 / 3, 0}, {1.0 / 3, 1}, {0, 1}, {0, 0}});
       },
       5 * Simpson(speed, 0, kPi / 6)},
      // Turned about X: the element is the distance from the axis, 10 sin t, times the speed.
      {"144 on a surface of revolution from an ellipse",
       [&](IgesBuild& b) {
         const int axis = Line(b, {0, 0, 0}, {1, 0, 0});
         const int s = b.Entry(120, Params(120, {double(axis), double(ellipse(b)), 0, kPi}), kDependent);
         trimmed(b, s,
                 {{kPi / 6, 0}, {kPi / 2, 0}, {kPi / 2, kPi / 2}, {kPi / 6, kPi / 2}, {kPi / 6, 0}});
       },
       quarter * Simpson([&](double t) { return 10 * std::sin(t) * speed(t); }, kPi / 6, kPi / 2)},
  };
  ExpectTrimmedAreas(cases);
}

void IgesSurfaces::ExpectTrimmedAreas(const std::vector<SurfaceCase>& cases) {
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    IgesBuild b;
    c.build(b);
    const std::vector<int32_t> made = Read(b, "trimmed.igs");
    EXPECT_EQ(GetIgesReader().errorCount, 0) << Log();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(CBiBody(GetSolidBiId(made[0])).n_faces(), 1);
    EXPECT_EQ(CBiBody(GetSolidBiId(made[0])).check(), 0) << "BRepCheck_Analyzer";
    const double ours = AreaMm2(made[0]);
    EXPECT_NEAR(ours, c.area, c.area * 1e-3);
    if (!c.box.empty()) {
      const CBiBBox got = CBiBody(GetSolidBiId(made[0])).precise_bbox();
      EXPECT_NEAR(got.minpnt.x * 1e3, c.box.minpnt.x, 1e-3);
      EXPECT_NEAR(got.minpnt.y * 1e3, c.box.minpnt.y, 1e-3);
      EXPECT_NEAR(got.minpnt.z * 1e3, c.box.minpnt.z, 1e-3);
      EXPECT_NEAR(got.maxpnt.x * 1e3, c.box.maxpnt.x, 1e-3);
      EXPECT_NEAR(got.maxpnt.y * 1e3, c.box.maxpnt.y, 1e-3);
      EXPECT_NEAR(got.maxpnt.z * 1e3, c.box.maxpnt.z, 1e-3);
    }
#if defined(KV_IGES_CHECK)
    if (!c.askOcct) continue;
    const OcctReading o = ReadWithOcct(path_);
    ASSERT_EQ(o.areas.size(), size_t(c.occtFaces)) << o.output;
    double theirs = 0;
    for (double a : o.areas) theirs += a;
    EXPECT_NEAR(ours, theirs, theirs * 1e-3);
#endif
  }
}

int Polygon(IgesBuild& b, const std::vector<TPt3d>& p);

// An offset surface is its base moved along the base's normal by the distance, towards the
// file's direction whichever way the base's own normal points.
TEST_F(IgesSurfaces, OffsetSurfacesMoveTheirBaseTowardsTheirDirection) {
  auto offset = [](IgesBuild& b, TPt3d n, double d, int base, const char* status = "00000000") {
    return b.Entry(140, Params(140, {n.x, n.y, n.z, d, double(base)}), status);
  };
  auto quarter = [](IgesBuild& b) { return b.Entry(128, QuarterCylinder(), kDependent); };
  const double r = std::sqrt(0.5);
  const std::vector<SurfaceCase> cases = {
      {"140 of a flat square, up", [&](IgesBuild& b) { offset(b, {0, 0, 1}, 5, FlatSquare(b)); }, 900,
       true, Box({0, 0, 5}, {30, 30, 5})},
      {"140 of a flat square, down", [&](IgesBuild& b) { offset(b, {0, 0, -1}, 5, FlatSquare(b)); },
       900, true, Box({0, 0, -5}, {30, 30, -5})},
      {"140 of a quarter cylinder, outwards", [&](IgesBuild& b) { offset(b, {r, r, 0}, 2, quarter(b)); },
       kPi / 2 * 12 * 20, true, Box({0, 0, 0}, {12, 12, 20})},
      // The base's own normal points outwards. OpenCASCADE's reading offsets along it whatever
      // the file's direction says (376.99), so it is not asked here or for the nested offset,
      // of which it makes no face.
      {"140 of a quarter cylinder, inwards", [&](IgesBuild& b) { offset(b, {-r, -r, 0}, 2, quarter(b)); },
       kPi / 2 * 8 * 20, false, Box({0, 0, 0}, {8, 8, 20})},
      {"140 of a 140",
       [&](IgesBuild& b) {
         offset(b, {0, 0, 1}, 2, offset(b, {0, 0, 1}, 3, FlatSquare(b), kDependent));
       },
       900, false, Box({0, 0, 5}, {30, 30, 5})},
      {"144 on a 140, trimmed in the base's parameters",
       [&](IgesBuild& b) {
         const int s = offset(b, {0, 0, 1}, 5, FlatSquare(b), kDependent);
         const int o = CurveOnSurface(
             b, s, ParamPolyline(b, {{.1, .1}, {.9, .1}, {.9, .9}, {.1, .9}, {.1, .1}}));
         b.Entry(144, Params(144, {double(s), 1, 0, double(o)}));
       },
       576, true, Box({3, 3, 5}, {27, 27, 5})},
      {"144 on a 140, model-space holes in the offset's own boundary",
       [&](IgesBuild& b) {
         const int s = offset(b, {0, 0, 1}, 5, FlatSquare(b), kDependent);
         const int c = Polygon(b, {{10, 10, 5}, {20, 10, 5}, {20, 20, 5}, {10, 20, 5}});
         const int o = b.Entry(142, Params(142, {1, double(s), 0, double(c), 2}), kDependent);
         b.Entry(144, Params(144, {double(s), 0, 1, 0, double(o)}));
       },
       800, true, Box({0, 0, 5}, {30, 30, 5})},
      {"144 on a 140, bounded in model space on the offset",
       [&](IgesBuild& b) {
         const int s = offset(b, {0, 0, 1}, 5, FlatSquare(b), kDependent);
         const int c = Polygon(b, {{3, 3, 5}, {27, 3, 5}, {27, 27, 5}, {3, 27, 5}});
         const int o = b.Entry(142, Params(142, {1, double(s), 0, double(c), 2}), kDependent);
         b.Entry(144, Params(144, {double(s), 1, 0, double(o)}));
       },
       576, true, Box({3, 3, 5}, {27, 27, 5})},
  };
  ExpectTrimmedAreas(cases);
}

// A dependent composite of the members; its pointer.
int Composite(IgesBuild& b, const std::vector<int>& members) {
  std::vector<double> v{double(members.size())};
  for (int m : members) v.push_back(m);
  return b.Entry(102, Params(102, v), kDependent);
}

// Composites inside composites, as deep as the nesting bound, in every place a surface takes
// curves: the closed-form area, and OpenCASCADE's reading of the same file.
TEST_F(IgesSurfaces, CompositesNestedInCompositesAreFollowed) {
  const std::vector<SurfaceCase> cases = {
      {"122 whose directrix holds a composite of two lines, then a line",
       [](IgesBuild& b) {
         const int inner = Composite(b, {Line(b, {0, 0, 0}, {10, 0, 0}), Line(b, {10, 0, 0}, {10, 5, 0})});
         const int d = Composite(b, {inner, Line(b, {10, 5, 0}, {7, 5, 0})});
         b.Entry(122, Params(122, {double(d), 0, 0, 4}));
       },
       (10 + 5 + 3) * 4, true, CBiBBox{}, 3},
      {"120 whose generatrix ends in a composite: side and lid in one turn",
       [](IgesBuild& b) {
         const int axis = Line(b, {0, 0, 0}, {0, 0, 1});
         const int lid = Composite(b, {Line(b, {5, 0, 10}, {2, 0, 10}), Line(b, {2, 0, 10}, {0, 0, 10})});
         const int g = Composite(b, {Line(b, {5, 0, 0}, {5, 0, 10}), lid});
         b.Entry(120, Params(120, {double(axis), double(g), 0, 2 * kPi}));
       },
       2 * kPi * 5 * 10 + kPi * 25, true, CBiBBox{}, 3},
      {"122 whose directrix is a line 40 composites down",
       [](IgesBuild& b) {
         int d = Line(b, {0, 0, 0}, {12, 0, 0});
         for (int k = 0; k < 40; ++k) d = Composite(b, {d});
         b.Entry(122, Params(122, {double(d), 0, 3, 4}));
       },
       12 * 5},
      {"108 bounded by composites of composites",
       [](IgesBuild& b) {
         const int first = Composite(b, {Line(b, {0, 0, 5}, {10, 0, 5}), Line(b, {10, 0, 5}, {10, 4, 5})});
         const int last = Composite(b, {Composite(b, {Line(b, {10, 4, 5}, {0, 4, 5})}),
                                        Line(b, {0, 4, 5}, {0, 0, 5})});
         const int c = Composite(b, {first, last});
         b.Entry(108, Params(108, {0, 0, 1, 5, double(c), 0, 0, 0, 0}), "00000000", 1, 0, 1);
       },
       40, true, Box({0, 0, 5}, {10, 4, 5})},
      {"144 whose parameter-space boundary holds a composite",
       [](IgesBuild& b) {
         const int s = FlatSquare(b);
         const int half = ParamPolyline(b, {{.1, .1}, {.9, .1}, {.9, .9}});
         const int rest = ParamPolyline(b, {{.9, .9}, {.1, .9}, {.1, .1}});
         const int loop = Composite(b, {Composite(b, {half}), rest});
         const int outer = CurveOnSurface(b, s, loop);
         b.Entry(144, Params(144, {double(s), 1, 0, double(outer)}));
       },
       900 * .64},
  };
  ExpectTrimmedAreas(cases);
}

// Composites whose members lead back to them, or go deeper than the bound, fail the surface that
// uses them, once, with the text that says so, and the reading goes on.
TEST_F(IgesSurfaces, CompositesThatLeadRoundOrNestTooDeepFailTheirSurface) {
  const std::vector<std::pair<const char*, std::function<void(IgesBuild&)>>> cases = {
      {"122 whose directrix's composite lists the directrix",
       [](IgesBuild& b) {
         const int l = Line(b, {0, 0, 0}, {10, 0, 0});
         const int a = int(b.dir.size()) + 1, inner = a + 2;
         b.Entry(102, Params(102, {2, double(l), double(inner)}), kDependent);
         b.Entry(102, Params(102, {1, double(a)}), kDependent);
         b.Entry(122, Params(122, {double(a), 0, 0, 4}));
       }},
      {"122 whose directrix is a line 70 composites down",
       [](IgesBuild& b) {
         int d = Line(b, {0, 0, 0}, {12, 0, 0});
         for (int k = 0; k < 70; ++k) d = Composite(b, {d});
         b.Entry(122, Params(122, {double(d), 0, 3, 4}));
       }},
      {"108 whose boundary composite holds itself",
       [](IgesBuild& b) {
         const int self = int(b.dir.size()) + 1 + 2 * 2;
         const int l1 = Line(b, {0, 0, 5}, {10, 0, 5}), l2 = Line(b, {10, 0, 5}, {0, 0, 5});
         EXPECT_EQ(b.Entry(102, Params(102, {3, double(l1), double(l2), double(self)}), kDependent), self);
         b.Entry(108, Params(108, {0, 0, 1, 5, double(self), 0, 0, 0, 0}), "00000000", 1, 0, 1);
       }},
      {"144 whose parameter-space boundary lists itself",
       [](IgesBuild& b) {
         const int s = FlatSquare(b);
         const int half = ParamPolyline(b, {{.1, .1}, {.9, .1}, {.9, .9}, {.1, .1}});
         const int self = int(b.dir.size()) + 1;
         b.Entry(102, Params(102, {2, double(half), double(self)}), kDependent);
         b.Entry(144, Params(144, {double(s), 1, 0, double(CurveOnSurface(b, s, self))}));
       }},
  };
  char text8[256] = {};
  getlocalresstr(text8, 23, 8);
  ASSERT_NE(text8[0], 0);
  for (const auto& [what, build] : cases) {
    SCOPED_TRACE(what);
    IgesBuild b;
    build(b);
    b.Entry(110, Params(110, {0, 0, 0, 1, 0, 0}));  // read after the failure all the same
    const std::vector<int32_t> made = Read(b, "round.igs");
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(GetIgesReader().errorCount, 1) << Log();
    EXPECT_NE(Log().find(text8), std::string::npos) << Log();
    EXPECT_EQ(GetImportCounters().lines, 1);  // the line after it came in
  }
}

// A closed polygon of lines through the points as a dependent composite; its pointer.
int Polygon(IgesBuild& b, const std::vector<TPt3d>& p) {
  std::vector<double> members{double(p.size())};
  for (size_t i = 0; i < p.size(); ++i) members.push_back(Line(b, p[i], p[(i + 1) % p.size()]));
  return b.Entry(102, Params(102, members), kDependent);
}

// An arc of at most a quarter turn about the Z axis at height z, from angle a0 to a1, as a
// rational quadratic 126 in model space; its pointer.
int ModelArc(IgesBuild& b, double r, double z, double a0, double a1) {
  const double h = (a1 - a0) / 2, m = (a0 + a1) / 2;
  const double w = std::cos(h);
  std::vector<double> v{2, 2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, w, 1};
  v.insert(v.end(), {r * std::cos(a0), r * std::sin(a0), z});
  v.insert(v.end(), {r / w * std::cos(m), r / w * std::sin(m), z});
  v.insert(v.end(), {r * std::cos(a1), r * std::sin(a1), z, 0, 1, 0, 0, 1});
  return b.Entry(126, Params(126, v), kDependent);
}

// Boundaries given only in model space are projected onto the base: the area left inside, in
// closed form and as OpenCASCADE reads the same file. A file whose two forms of a boundary
// disagree shows which one was taken: parameter space first, model space first for a sender
// known to write better model-space curves.
TEST_F(IgesSurfaces, ModelSpaceBoundariesAreProjectedOntoTheirBase) {
  auto onSquare = [](IgesBuild& b, int s, int bptr, int cptr) {
    return b.Entry(142, Params(142, {1, double(s), double(bptr), double(cptr), 2}), kDependent);
  };
  auto disagreeing = [&](IgesBuild& b) {
    const int s = FlatSquare(b);
    const int p = ParamPolyline(b, {{.1, .1}, {.9, .1}, {.9, .9}, {.1, .9}, {.1, .1}});
    const int c = Polygon(b, {{0, 0, 0}, {15, 0, 0}, {15, 15, 0}, {0, 15, 0}});
    b.Entry(144, Params(144, {double(s), 1, 0, double(onSquare(b, s, p, c))}));
  };
  const std::vector<SurfaceCase> cases = {
      {"144 on a B-spline surface bounded in model space only",
       [&](IgesBuild& b) {
         const int s = FlatSquare(b);
         const int c = Polygon(b, {{3, 3, 0}, {27, 3, 0}, {27, 27, 0}, {3, 27, 0}});
         b.Entry(144, Params(144, {double(s), 1, 0, double(onSquare(b, s, 0, c))}));
       },
       576},
      {"144 with a model-space hole in the surface's own boundary",
       [&](IgesBuild& b) {
         const int s = FlatSquare(b);
         const int c = Polygon(b, {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}});
         b.Entry(144, Params(144, {double(s), 0, 1, 0, double(onSquare(b, s, 0, c))}));
       },
       800},
      {"143 with a model-space boundary on a cone",
       [&](IgesBuild& b) {
         const int axis = Line(b, {0, 0, 0}, {0, 0, 1}), g = Line(b, {6, 0, 0}, {2, 0, 3});
         const int s = b.Entry(120, Params(120, {double(axis), double(g), 0, kPi / 2}), kDependent);
         const int c = b.Entry(
             102,
             Params(102, {4, double(ModelArc(b, 6, 0, 0, kPi / 2)), double(Line(b, {0, 6, 0}, {0, 4, 1.5})),
                          double(ModelArc(b, 4, 1.5, kPi / 2, 0)), double(Line(b, {4, 0, 1.5}, {6, 0, 0}))}),
             kDependent);
         const int b1 = b.Entry(141, Params(141, {0, 0, double(s), 1, double(c), 1, 0}), kDependent);
         b.Entry(143, Params(143, {0, double(s), 1, double(b1)}));
       },
       5 * (kPi / 2) * (3 - .5)},
      // The 143 says parameter space, but a plane has none of its own.
      {"143 on a plane takes its boundary in model space",
       [&](IgesBuild& b) {
         const int s = b.Entry(108, Params(108, {0, 0, 1, 5, 0, 0, 0, 0, 0}), kDependent);
         const int c = Polygon(b, {{0, 0, 5}, {10, 0, 5}, {10, 4, 5}, {0, 4, 5}});
         const int b1 = b.Entry(141, Params(141, {1, 0, double(s), 1, double(c), 1, 0}), kDependent);
         b.Entry(143, Params(143, {1, double(s), 1, double(b1)}));
       },
       40},
      {"144 whose two boundaries disagree takes its parameter-space one", disagreeing, 576, false},
      {"144 from an InterOp sender takes its model-space one",
       [&](IgesBuild& b) {
         const size_t at = b.global.find("3H1.0");
         ASSERT_NE(at, std::string::npos);
         b.global.replace(at, 5, "18H3D InterOp GENERIC");
         disagreeing(b);
       },
       225, false},
  };
  ExpectTrimmedAreas(cases);
}

// A revolution or an extrusion under a trim whose exact sheet the modeller refuses comes as a
// spline sheet instead, trimmed where the file's loops put it. No file is known to be refused,
// so the exact builder is made to refuse. Each sheet is checked against the entity itself: the
// points of its definition S(u, v) lie on the sheet inside the loops and off it outside (the
// modeller's point projection and face classifier), the sheet passes BRepCheck_Analyzer, and
// its area is the closed form's and that of OpenCASCADE's reading of the same file.
int gExactRefused = 0;
CBiId RefuseExactSheet(const CUiSurface*, int, SBiSplineLoop2*, int, int) {
  ++gExactRefused;
  const int was = BiErrorSilent(1);
  BiErrorSet(kBiErrNotDone);
  BiErrorSilent(was);
  return CBiId{};
}

TEST_F(IgesSurfaces, RefusedExactSweepsComeAsSplineSheetsOfTheirDefinition) {
  struct Case {
    const char* what;
    std::function<void(IgesBuild&)> build;
    double area;                                  // mm^2, closed form
    std::function<TPt3d(double, double)> at;      // S(u, v) of the base, mm
    double u0, u1, v0, v1;                        // the base's (u, v)
    std::function<double(double, double)> depth;  // > 0 inside the loops, < 0 outside
    double ru0, ru1, rv0, rv1;                    // the box of what the loops keep
  };
  auto tube = [](IgesBuild& b) {  // a quarter circle of radius 10 about Z swept 20 up
    const int d = b.Entry(100, Params(100, {0, 0, 0, 10, 0, 0, 10}), kDependent);
    return b.Entry(122, Params(122, {double(d), 10, 0, 20}), kDependent);
  };
  auto tubeAt = [](double u, double v) {
    return TPt3d{10 * std::cos(u * kPi / 2), 10 * std::sin(u * kPi / 2), 20 * v};
  };
  auto cone = [](IgesBuild& b) {  // (6,0,0)-(2,0,3) turned about Z
    const int axis = Line(b, {0, 0, 0}, {0, 0, 1}), g = Line(b, {6, 0, 0}, {2, 0, 3});
    return b.Entry(120, Params(120, {double(axis), double(g), 0, kPi / 2}), kDependent);
  };
  auto coneAt = [](double u, double v) {
    const double r = 6 - 4 * u;
    return TPt3d{r * std::cos(v), r * std::sin(v), 3 * u};
  };
  auto trimmed = [](IgesBuild& b, int s, const std::vector<std::pair<double, double>>& outer) {
    const int o = CurveOnSurface(b, s, ParamPolyline(b, outer));
    b.Entry(144, Params(144, {double(s), 1, 0, double(o)}));
  };
  auto box = [](double a, double b, double c, double d) {
    return [=](double u, double v) {
      return std::min({(u - a) / (b - a), (b - u) / (b - a), (v - c) / (d - c), (d - v) / (d - c)});
    };
  };
  const std::vector<Case> cases = {
      {"144 on a tabulated cylinder from a line, a triangle",
       [&](IgesBuild& b) {
         const int d = Line(b, {0, 0, 0}, {12, 0, 0});
         trimmed(b, b.Entry(122, Params(122, {double(d), 0, 3, 4}), kDependent),
                 {{0, 0}, {.5, 0}, {0, 1}, {0, 0}});
       },
       12 * 5 * .25, [](double u, double v) { return TPt3d{12 * u, 3 * v, 4 * v}; }, 0, 1, 0, 1,
       [](double u, double v) { return std::min({u, v, 1 - 2 * u - v}); }, 0, .5, 0, 1},
      // The directrix's spline runs over the arc's angle: u must be spread over that range.
      {"144 on a tabulated cylinder from an arc",
       [&](IgesBuild& b) { trimmed(b, tube(b), {{0, 0}, {.25, 0}, {.25, .5}, {0, .5}, {0, 0}}); },
       10 * (kPi / 2) * 20 * .25 * .5, tubeAt, 0, 1, 0, 1, box(0, .25, 0, .5), 0, .25, 0, .5},
      {"144 on a surface of revolution from a line",
       [&](IgesBuild& b) { trimmed(b, cone(b), {{0, 0}, {.5, 0}, {.5, kPi / 2}, {0, kPi / 2}, {0, 0}}); },
       5 * (kPi / 2) * (3 - .5), coneAt, 0, 1, 0, kPi / 2, box(0, .5, 0, kPi / 2), 0, .5, 0, kPi / 2},
      // The generatrix's spline runs over the arc's angle, which is the file's u.
      {"144 on a surface of revolution from an arc",
       [&](IgesBuild& b) {
         const int axis = Line(b, {0, 0, 0}, {1, 0, 0});
         const int g = b.Entry(100, Params(100, {0, 0, 0, 5, 0, -5, 0}), kDependent);
         trimmed(b, b.Entry(120, Params(120, {double(axis), double(g), 0, 2 * kPi}), kDependent),
                 {{kPi / 6, 0}, {kPi / 2, 0}, {kPi / 2, kPi / 2}, {kPi / 6, kPi / 2}, {kPi / 6, 0}});
       },
       25 * (kPi / 2) * std::cos(kPi / 6),
       [](double u, double v) {
         return TPt3d{5 * std::cos(u), 5 * std::sin(u) * std::cos(v), 5 * std::sin(u) * std::sin(v)};
       },
       // v = 2 pi is v = 0 again, on the loop.
       0, kPi, 0, 2 * kPi,
       [&](double u, double v) { return box(kPi / 6, kPi / 2, 0, kPi / 2)(u, std::remainder(v, 2 * kPi)); },
       kPi / 6, kPi / 2, 0, kPi / 2},
      {"144 on a surface of revolution, a hole in its own boundary",
       [&](IgesBuild& b) {
         const int s = cone(b);
         const int hole = CurveOnSurface(
             b, s, ParamPolyline(b, {{.25, kPi / 8}, {.75, kPi / 8}, {.75, 3 * kPi / 8},
                                     {.25, 3 * kPi / 8}, {.25, kPi / 8}}));
         b.Entry(144, Params(144, {double(s), 0, 1, 0, double(hole)}));
       },
       kPi * (6 + 2) * 5 / 4 - 5 * (kPi / 4) * 2, coneAt, 0, 1, 0, kPi / 2,
       [](double u, double v) {
         return -std::min({u - .25, .75 - u, (v - kPi / 8) / (kPi / 4), (3 * kPi / 8 - v) / (kPi / 4)});
       },
       0, 1, 0, kPi / 2},
      {"143 with a model-space boundary on a cone",
       [&](IgesBuild& b) {
         const int s = cone(b);
         const int c = b.Entry(
             102,
             Params(102, {4, double(ModelArc(b, 6, 0, 0, kPi / 2)), double(Line(b, {0, 6, 0}, {0, 4, 1.5})),
                          double(ModelArc(b, 4, 1.5, kPi / 2, 0)), double(Line(b, {4, 0, 1.5}, {6, 0, 0}))}),
             kDependent);
         const int b1 = b.Entry(141, Params(141, {0, 0, double(s), 1, double(c), 1, 0}), kDependent);
         b.Entry(143, Params(143, {0, double(s), 1, double(b1)}));
       },
       5 * (kPi / 2) * (3 - .5), coneAt, 0, 1, 0, kPi / 2, box(0, .5, 0, kPi / 2), 0, .5, 0, kPi / 2},
  };
  struct Refusing {
    IgesExactSheetBuilder was = IgesExactSheetBuilderSlot();
    Refusing() { IgesExactSheetBuilderSlot() = RefuseExactSheet; }
    ~Refusing() { IgesExactSheetBuilderSlot() = was; }
  } refusing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IgesBuild b;
    c.build(b);
    gExactRefused = 0;
    const std::vector<int32_t> made = Read(b, "refused.igs");
    EXPECT_EQ(gExactRefused, 1);
    EXPECT_EQ(GetIgesReader().errorCount, 0) << Log();
    ASSERT_EQ(made.size(), 1u);
    const CBiBody body(GetSolidBiId(made[0]));
    ASSERT_EQ(body.n_faces(), 1);
    EXPECT_EQ(body.check(), 0) << "BRepCheck_Analyzer";
    const CBiFace face = body.face_n(0);
    EXPECT_EQ(face.surf_class(), 5);  // a B-spline surface, not the exact sweep
    EXPECT_NEAR(AreaMm2(made[0]), c.area, c.area * 1e-3);
    int inside = 0, outside = 0;
    // A few points over the loops' box, and a few over the whole base.
    auto probe = [&](double u0, double u1, double v0, double v1, int n) {
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          const double u = u0 + (u1 - u0) * (i + .5) / n, v = v0 + (v1 - v0) * (j + .5) / n;
          const double d = c.depth(u, v);
          if (std::fabs(d) < 0.03) continue;  // too near a loop to tell
          const TPt3d p = c.at(u, v);
          const int in = face.contains(CBiPoint(p.x * 1e-3, p.y * 1e-3, p.z * 1e-3));
          EXPECT_EQ(in, d > 0 ? 1 : 0) << "S(" << u << ", " << v << ")";
          (d > 0 ? inside : outside) += 1;
        }
    };
    probe(c.ru0, c.ru1, c.rv0, c.rv1, 3);
    probe(c.u0, c.u1, c.v0, c.v1, 4);
    EXPECT_GT(inside, 3);
    EXPECT_GT(outside, 3);
#if defined(KV_IGES_CHECK)
    const OcctReading o = ReadWithOcct(path_);
    ASSERT_EQ(o.areas.size(), 1u) << o.output;
    EXPECT_NEAR(AreaMm2(made[0]), o.areas[0], o.areas[0] * 1e-3);
    EXPECT_EQ(o.invalid, 0);
#endif
  }
}

// What the B-spline surface reader hands the modeller: the closed and periodic flags come from
// the points and the file's flag, the rational flag from the weights.
SplineSurfDef gDef;
int gDefResult = 0;
IgesEntityResult CaptureDef(const IgesEntityCall&) {
  gDefResult = IgesReadBSplineSurfaceDef(gDef);
  return {};
}

TEST_F(IgesSurfaces, BSplineSurfaceFlagsComeFromItsPointsAndTheFile) {
  struct Case {
    const char* what;
    std::string params;
    uint32_t flags;
  };
  const std::vector<Case> cases = {
      {"open quarter cylinder", QuarterCylinder(), kSurfRational},
      {"cylinder with PROP4 1", FullCylinder(1), kSurfRational | kSurfClosedU | kSurfPeriodicU},
      // The seam is smooth, so the surface's own test makes it periodic whatever the file says.
      {"cylinder with PROP4 0", FullCylinder(0), kSurfRational | kSurfClosedU | kSurfPeriodicU},
      {"square tube with PROP4 1: its corners are no smooth seam", SquareTube(1), kSurfClosedU},
      // Ends within the part's tolerance of each other, and nothing between them further off:
      // a strip narrower than the tolerance, not a closed surface.
      {"strip 0.001 wide across v", Sliver(false), 0},
      {"strip 0.001 wide across u", Sliver(true), 0},
  };
  const IgesEntityReaderFn real = FindIgesEntityReader(128);
  ASSERT_NE(real, nullptr);
  RegisterIgesEntityReader(128, CaptureDef);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IgesBuild b;
    b.Entry(128, c.params);
    gDefResult = 0;
    Read(b, "flags.igs");
    EXPECT_EQ(gDefResult, 1);
    EXPECT_EQ(gDef.flags, c.flags);
  }
  RegisterIgesEntityReader(128, real);
}

// Every field of each surface entity set to a hostile value in turn: the reading goes on and
// the well-formed surface after it is still built.
TEST_F(IgesSurfaces, HostileFieldsAreSurvived) {
  struct Entity {
    int type;
    std::string params;
    size_t fields;  // how many of the leading fields to spoil
  };
  const std::vector<Entity> entities = {
      {128, QuarterCylinder(), 16},
      {114, ParamSurface({0, 1}, {0, 1}, [](int, int) {
         std::vector<double> c(48, 0.0);
         c[1] = 10, c[16 + 4] = 10, c[32 + 5] = 1;
         return c;
       }), 14},
      {118, "118,1,3,0,0;", 4},
      {120, "120,1,3,0.,3.14;", 4},
      {122, "122,1,0.,3.,4.;", 4},
      {108, "108,0.,0.,1.,5.,1,0.,0.,0.,0.;", 9},
      {140, "140,0.,0.,1.,5.,7;", 5},  // an offset of the quarter cylinder that follows
  };
  const char* hostile[] = {"-7", "2147483647", "1.D300"};
  int reads = 0;
  for (const Entity& e : entities) {
    std::vector<size_t> commas;
    for (size_t k = 0; k < e.params.size(); ++k)
      if (e.params[k] == ',') commas.push_back(k);
    for (size_t f = 0; f < commas.size() && f < e.fields; ++f) {
      const size_t from = commas[f] + 1;
      const size_t to = f + 1 < commas.size() ? commas[f + 1] : e.params.find(';');
      for (const char* h : hostile) {
        SCOPED_TRACE(std::to_string(e.type) + " field " + std::to_string(f + 1) + " = " + h);
        std::string spoilt = e.params.substr(0, from) + h + e.params.substr(to);
        IgesBuild b;
        Line(b, {0, 0, 0}, {10, 0, 0});  // 1
        Line(b, {0, 10, 5}, {10, 10, 5});  // 3
        b.Entry(e.type, spoilt);
        b.Entry(128, QuarterCylinder());
        const std::vector<int32_t> made = Read(b, "hostile.igs");
        ++reads;
        ASSERT_FALSE(made.empty());
        EXPECT_NEAR(AreaMm2(made.back()), kPi / 2 * 10 * 20, 0.5);
      }
    }
  }
  EXPECT_GT(reads, 100);
}

// The same for trimmed and bounded surfaces and their boundaries, each field of either spoilt.
TEST_F(IgesSurfaces, HostileTrimmedSurfaceFieldsAreSurvived) {
  struct Pair {
    int boundaryType, surfaceType;
    std::string boundary, surface;
  };
  const std::vector<Pair> pairs = {{142, 144, "142,1,1,3,0,1;", "144,1,1,0,5;"},
                                   {141, 143, "141,1,1,1,1,0,1,1,3;", "143,1,1,1,5;"}};
  const char* hostile[] = {"-7", "2147483647", "1.D300", "0"};
  int reads = 0, fields = 0;
  for (const Pair& pair : pairs) {
    for (int which = 0; which < 2; ++which) {
      const std::string& curve = pair.boundary;
      const std::string& trimmed = pair.surface;
      const std::string& text = which == 0 ? curve : trimmed;
      std::vector<size_t> commas;
      for (size_t k = 0; k < text.size(); ++k)
        if (text[k] == ',') commas.push_back(k);
      fields += int(commas.size());
      for (size_t f = 0; f < commas.size(); ++f) {
        const size_t from = commas[f] + 1;
        const size_t to = f + 1 < commas.size() ? commas[f + 1] : text.find(';');
        for (const char* h : hostile) {
          SCOPED_TRACE(text + " field " + std::to_string(f + 1) + " = " + h);
          const std::string spoilt = text.substr(0, from) + h + text.substr(to);
          IgesBuild b;
          ASSERT_EQ(FlatSquare(b), 1);
          ASSERT_EQ(ParamPolyline(b, {{.1, .1}, {.9, .1}, {.9, .9}, {.1, .9}, {.1, .1}}), 3);
          b.Entry(pair.boundaryType, which == 0 ? spoilt : curve, kDependent);
          b.Entry(pair.surfaceType, which == 1 ? spoilt : trimmed);
          b.Entry(128, QuarterCylinder());
          const std::vector<int32_t> made = Read(b, "hostile.igs");
          ++reads;
          ASSERT_FALSE(made.empty());
          EXPECT_NEAR(AreaMm2(made.back()), kPi / 2 * 10 * 20, 0.5);
        }
      }
    }
  }
  EXPECT_EQ(fields, 5 + 4 + 8 + 4);
  EXPECT_EQ(reads, 4 * fields);
}

// Every field of a non-spline base under a trimmed surface, and of the arc it is made from, set
// to a hostile value: the reading goes on and the next surface is still built.
TEST_F(IgesSurfaces, HostileBaseFieldsUnderATrimAreSurvived) {
  const std::string arc = "100,0,0,0,5,0,-5,0;";
  struct Case {
    std::string base;
    bool spoilArc;
  };
  const std::vector<Case> cases = {{"120,1,3,0,6.283;", false}, {"120,1,3,0,6.283;", true},
                                   {"122,3,5,0,20;", false},    {"122,3,5,0,20;", true},
                                   {"108,0,0,1,5,0,0,0,0,0;", false}};
  const char* hostile[] = {"-7", "2147483647", "1.D300", "0"};
  int reads = 0;
  for (const Case& c : cases) {
    const std::string& text = c.spoilArc ? arc : c.base;
    std::vector<size_t> commas;
    for (size_t k = 0; k < text.size(); ++k)
      if (text[k] == ',') commas.push_back(k);
    for (size_t f = 0; f < commas.size(); ++f) {
      const size_t from = commas[f] + 1;
      const size_t to = f + 1 < commas.size() ? commas[f + 1] : text.find(';');
      for (const char* h : hostile) {
        const std::string spoilt = text.substr(0, from) + h + text.substr(to);
        SCOPED_TRACE(spoilt);
        IgesBuild b;
        ASSERT_EQ(Line(b, {0, 0, 0}, {1, 0, 0}), 1);
        ASSERT_EQ(b.Entry(100, c.spoilArc ? spoilt : arc, kDependent), 3);
        ASSERT_EQ(b.Entry(c.base[1] == '0' ? 108 : c.base[2] == '0' ? 120 : 122,
                          c.spoilArc ? c.base : spoilt, kDependent),
                  5);
        ASSERT_EQ(ParamPolyline(b, {{.1, .1}, {.9, .1}, {.9, .9}, {.1, .9}, {.1, .1}}), 7);
        b.Entry(142, "142,1,5,7,0,1;", kDependent);
        b.Entry(144, "144,5,1,0,9;");
        b.Entry(128, QuarterCylinder());
        const std::vector<int32_t> made = Read(b, "hostile.igs");
        ++reads;
        ASSERT_FALSE(made.empty());
        EXPECT_NEAR(AreaMm2(made.back()), kPi / 2 * 10 * 20, 0.5);
      }
    }
  }
  EXPECT_EQ(reads, 4 * (4 + 7 + 4 + 7 + 9));
}

// A boundary wholly outside its surface's parameters leaves nothing to keep: the modeller's
// "no result" of the trim, which is no error of the file.
TEST_F(IgesSurfaces, ATrimThatKeepsNothingIsNoError) {
  IgesBuild b;
  const int s = FlatSquare(b);
  const int outer = CurveOnSurface(
      b, s, ParamPolyline(b, {{2, 2}, {3, 2}, {3, 3}, {2, 3}, {2, 2}}));
  b.Entry(144, Params(144, {double(s), 1, 0, double(outer)}));
  b.Entry(128, QuarterCylinder());
  const std::vector<int32_t> made = Read(b, "empty.igs");
  EXPECT_EQ(GetIgesReader().errorCount, 0) << Log();
  ASSERT_EQ(made.size(), 1u);  // the quarter cylinder after it
  EXPECT_NEAR(AreaMm2(made[0]), kPi / 2 * 10 * 20, 0.5);
}

// The description of the face body carries the entry's Directory pointer.
TEST_F(IgesSurfaces, SheetDescriptionNamesItsEntry) {
  IgesBuild b;
  for (int k = 0; k < 18; ++k) Line(b, {0, 0, double(k)}, {1, 0, double(k)});
  const int pointer = b.Entry(128, QuarterCylinder());
  ASSERT_EQ(pointer, 37);
  const std::vector<int32_t> made = Read(b, "named.igs");
  ASSERT_EQ(made.size(), 1u);
  char buffer[512] = {};
  const std::string comment = GetSolidComment(made[0], buffer) ? buffer : "";
  EXPECT_EQ(comment.rfind("DE#:37", 0), 0u) << comment;
}

// ---- B-rep solids -----------------------------------------------------------------------------

// A B-rep written entity by entity: one vertex list, one edge list of lines or arcs, and faces
// of loops given as vertex cycles with their surfaces; every entry but the solid dependent.
struct BrepBuild {
  IgesBuild b;
  std::vector<TPt3d> vertices;
  struct EdgeRec {
    int curve, from, to;
  };
  std::vector<EdgeRec> edges;
  int vertexList = 0, edgeList = 0;
  double shellCount = -1, edgeCount = -1;  // the counts written, when not the real ones
  std::vector<std::pair<int, int>> faces;  // face pointer, orientation flag
  // Lists first, filled in at the end: their pointers are fixed by the order of entries.
  int Point(TPt3d p) { return b.Entry(116, Params(116, {p.x, p.y, p.z}), kDependent); }
  int Direction(TPt3d d) { return b.Entry(123, Params(123, {d.x, d.y, d.z}), kDependent, 1, 0, 0); }
  int Plane(TPt3d at, TPt3d n, TPt3d ref) {
    const int p = Point(at), d = Direction(n), r = Direction(ref);
    return b.Entry(190, Params(190, {double(p), double(d), double(r)}), kDependent, 1, 0, 1);
  }
  // A whole circle about Z at height z, counter-clockwise from (cx + r, cy).
  int Circle(double cx, double cy, double z, double r) {
    return b.Entry(100, Params(100, {z, cx, cy, cx + r, cy, cx + r, cy}), kDependent);
  }
  int Cylinder(TPt3d at, TPt3d axis, double radius, TPt3d ref) {
    const int p = Point(at), d = Direction(axis), x = Direction(ref);
    return b.Entry(192, Params(192, {double(p), double(d), radius, double(x)}), kDependent, 1, 0, 1);
  }
  int Cone(TPt3d at, TPt3d axis, double radius, double degrees, TPt3d ref) {
    const int p = Point(at), d = Direction(axis), x = Direction(ref);
    return b.Entry(194, Params(194, {double(p), double(d), radius, degrees, double(x)}), kDependent,
                   1, 0, 1);
  }
  int Torus(TPt3d at, TPt3d axis, double major, double minor, TPt3d ref) {
    const int p = Point(at), d = Direction(axis), x = Direction(ref);
    return b.Entry(198, Params(198, {double(p), double(d), major, minor, double(x)}), kDependent,
                   1, 0, 1);
  }
  int Sphere(TPt3d at, double radius) {
    const int p = Point(at);
    return b.Entry(196, Params(196, {double(p), radius}), kDependent, 1, 0, 0);
  }
  int AddEdge(int curve, int from, int to) {
    edges.push_back({curve, from, to});
    return int(edges.size());
  }
  // A loop of edge uses (edge index, orientation), each with its parameter curve when given.
  int Loop(const std::vector<std::pair<int, int>>& uses, const std::vector<int>& pcurves = {}) {
    std::vector<double> v{double(uses.size())};
    for (size_t k = 0; k < uses.size(); ++k) {
      v.insert(v.end(), {0, double(edgeList), double(uses[k].first), double(uses[k].second)});
      if (k < pcurves.size()) {
        v.insert(v.end(), {1, 0, double(pcurves[k])});
      } else {
        v.push_back(0);
      }
    }
    return b.Entry(508, Params(508, v), kDependent, 1, 0, 1);
  }
  std::vector<std::vector<std::pair<int, int>>> faceUses;  // each face's loop as built
  std::vector<int> faceSurfaces;
  int Face(int surface, const std::vector<int>& loops, int outer = 1) {
    std::vector<double> v{double(surface), double(loops.size()), double(outer)};
    for (int l : loops) v.push_back(l);
    return b.Entry(510, Params(510, v), kDependent, 1, 0, 1);
  }
  // The vertex and edge lists at the pointers reserved for them, the shell and the solid.
  void Finish(bool openShell = false) {
    std::vector<double> vl{double(vertices.size())};
    for (const TPt3d& p : vertices) vl.insert(vl.end(), {p.x, p.y, p.z});
    std::vector<double> el{edgeCount >= 0 ? edgeCount : double(edges.size())};
    for (const EdgeRec& e : edges)
      el.insert(el.end(), {double(e.curve), double(vertexList), double(e.from), double(vertexList),
                           double(e.to)});
    SetParams(vertexList, Params(502, vl));
    SetParams(edgeList, Params(504, el));
    std::vector<double> sh{shellCount >= 0 ? shellCount : double(faces.size())};
    for (auto [f, o] : faces) sh.insert(sh.end(), {double(f), double(o)});
    if (openShell) {
      b.Entry(514, Params(514, sh), "00000000", 1, 0, 2);
      return;
    }
    const int shell = b.Entry(514, Params(514, sh), kDependent, 1, 0, 1);
    b.Entry(186, Params(186, {double(shell), 1, 0}));
  }
  // Reserves a list entry whose Parameter data comes at the end.
  int Reserve(int type) {
    const int pointer = b.Entry(type, "", kDependent, 1, 0, 1, 0);
    b.param.pop_back();  // the blank record Entry writes: the data comes last
    return pointer;
  }
  void SetParams(int pointer, const std::string& params) {
    // The entry's Parameter data goes last, its Directory line pointing at it.
    const int first = int(b.param.size()) + 1;
    for (size_t k = 0; k < params.size(); k += 64) {
      std::string chunk = params.substr(k, 64);
      chunk.resize(64, ' ');
      char back[16];
      std::snprintf(back, sizeof back, "%8d", pointer);
      b.param.push_back(chunk + back);
    }
    char head[16];
    std::snprintf(head, sizeof head, "%8d", first);
    b.dir[size_t(pointer - 1)].replace(8, 8, head);
  }
};

// A box of the given sides from the origin: six 190 planes, twelve lines, loops running counter-
// clockwise about each face's outward normal (orientation flags set as the edges run).
BrepBuild BoxBrep(double sx, double sy, double sz) {
  BrepBuild r;
  r.vertexList = r.Reserve(502);
  r.edgeList = r.Reserve(504);
  for (int k = 0; k < 8; ++k)
    r.vertices.push_back({k & 1 ? sx : 0, k & 2 ? sy : 0, k & 4 ? sz : 0});
  std::map<std::pair<int, int>, int> edgeOf;
  auto use = [&](int a, int c) {
    const int lo = std::min(a, c), hi = std::max(a, c);
    auto it = edgeOf.find({lo, hi});
    if (it == edgeOf.end()) {
      const int line = Line(r.b, r.vertices[size_t(lo)], r.vertices[size_t(hi)]);
      it = edgeOf.emplace(std::make_pair(lo, hi), r.AddEdge(line, lo + 1, hi + 1)).first;
    }
    return std::make_pair(it->second, a == lo ? 1 : 0);
  };
  struct Side {
    int c[4];
    TPt3d n, ref;
  };
  const Side sides[6] = {{{0, 2, 3, 1}, {0, 0, -1}, {1, 0, 0}}, {{4, 5, 7, 6}, {0, 0, 1}, {1, 0, 0}},
                         {{0, 1, 5, 4}, {0, -1, 0}, {1, 0, 0}}, {{2, 6, 7, 3}, {0, 1, 0}, {1, 0, 0}},
                         {{0, 4, 6, 2}, {-1, 0, 0}, {0, 1, 0}}, {{1, 3, 7, 5}, {1, 0, 0}, {0, 1, 0}}};
  for (const Side& s : sides) {
    std::vector<std::pair<int, int>> uses;
    for (int k = 0; k < 4; ++k) uses.push_back(use(s.c[k], s.c[(k + 1) % 4]));
    const int plane = r.Plane(r.vertices[size_t(s.c[0])], s.n, s.ref);
    r.faces.emplace_back(r.Face(plane, {r.Loop(uses)}), 1);
    r.faceUses.push_back(uses);
    r.faceSurfaces.push_back(plane);
  }
  return r;
}

struct OcctSewn {
  double volume = -1;
  int freeEdges = -1;
};
OcctSewn SewnByOcct(const OcctReading& r) {
  OcctSewn s;
  std::istringstream in(r.output);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string what;
    l >> what;
    if (what == "sewn") l >> s.volume >> s.freeEdges;
  }
  return s;
}

// Strips narrower than the part's tolerance all along are sheets of their full area: their
// short sides are edges, not poles, so they are not pinched to points. Closed forms.
TEST_F(IgesSurfaces, StripsNarrowerThanTheToleranceKeepTheirArea) {
  // 0.001 wide: below the reader's tolerance in a millimetre part (0.00127, that is 0.00005 inch).
  const double s = std::sqrt(0.5);
  struct Case {
    const char* what;
    std::string params;
    double area;
  };
  const std::vector<Case> cases = {
      {"flat, 0.001 wide across v", Sliver(false), 10 * 0.001},
      {"flat, 0.001 wide across u", Sliver(true), 10 * 0.001},
      // A quarter of a cylinder of radius 10, 0.001 high: rational quadratic round, linear up.
      {"quarter cylinder 0.001 high",
       BSplineSurface(2, 1, 2, 1, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, {1, s, 1, 1, s, 1},
                      {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0.001}, {10, 10, 0.001},
                       {0, 10, 0.001}}),
       kPi / 2 * 10 * 0.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IgesBuild b;
    b.Entry(128, c.params);
    const std::vector<int32_t> made = Read(b, "strip.igs");
    ASSERT_EQ(made.size(), 1u) << Log();
    EXPECT_EQ(GetIgesReader().errorCount, 0) << Log();
    EXPECT_NEAR(AreaMm2(made[0]), c.area, 1e-3 * c.area);
  }
}

// OpenCASCADE's reading of a file in the modeller's unit (metres): its box, its summed face area
// in square millimetres and its faces that fail its own check. Its tight box grows every side
// by its confusion distance in the unit it reads in, as the modeller's does, so the box is only
// comparable in the same unit.
struct OcctTotals {
  CBiBBox box;
  double area = 0;
  int faces = 0, invalid = 0;
  std::string output;
};

OcctTotals ReadTotalsWithOcct(const std::string& path) {
  OcctTotals t;
  const OcctReading r = ReadWithOcct(path, "M faces");
  t.output = r.output;
  t.faces = int(r.areas.size());
  t.invalid = r.invalid;
  for (double a : r.areas) t.area += a * 1e6;
  std::istringstream in(r.output);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string what;
    CBiPoint lo, hi;
    if (l >> what && what == "box" && l >> lo.x >> lo.y >> lo.z >> hi.x >> hi.y >> hi.z) {
      t.box.add(lo);
      t.box.add(hi);
    }
  }
  return t;
}

// A real IGES file cut down to some of its trimmed surfaces: every n-th 144 in Directory order,
// what they point to, and the 402 groups with those of their members that are kept, renumbered
// and their Parameter data written again from its fields; the Start and Global sections as they
// are. Only the entity types of the sample files are known (102, 126, 128, 142, 144, 402, with
// no strings and nothing after their own fields); anything else fails the cut.
std::string CutToSurfaces(const std::string& text, int every) {
  std::vector<std::string> start, global, dir, param;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 80) continue;
    const char section = line[72];
    (section == 'S' ? start : section == 'G' ? global : section == 'D' ? dir : section == 'P' ? param : start)
        .push_back(line.substr(0, 72));
    if (section == 'T') start.pop_back();
  }
  auto field = [](const std::string& line, int column) { return std::atoi(line.substr(size_t(column), 8).c_str()); };
  const int entries = int(dir.size()) / 2;
  std::vector<int> type(size_t(entries) + 1);
  std::vector<std::vector<std::string>> fields(size_t(entries) + 1);
  for (int e = 1; e <= entries; ++e) {
    const std::string &d1 = dir[size_t(2 * e - 2)], &d2 = dir[size_t(2 * e - 1)];
    type[size_t(e)] = field(d1, 0);
    const int first = field(d1, 8), count = field(d2, 24);
    std::string data;
    for (int k = first; k < first + count && k <= int(param.size()); ++k) data += param[size_t(k - 1)].substr(0, 64);
    data = data.substr(0, data.find(';'));
    std::istringstream f(data);
    for (std::string v; std::getline(f, v, ',');) fields[size_t(e)].push_back(v.substr(v.find_first_not_of(' ')));
  }
  // The pointer fields of an entry and the number of its own fields.
  auto pointers = [&](int e, size_t& own) {
    const std::vector<std::string>& v = fields[size_t(e)];
    auto at = [&](size_t i) { return i < v.size() ? std::atoi(v[i].c_str()) : 0; };
    std::vector<size_t> p;
    switch (type[size_t(e)]) {
      case 102:
      case 402:
        for (int i = 0; i < at(1); ++i) p.push_back(size_t(2 + i));
        own = 2 + size_t(at(1));
        break;
      case 144:
        p = {1, 4};
        for (int i = 0; i < at(3); ++i) p.push_back(size_t(5 + i));
        own = 5 + size_t(at(3));
        break;
      case 142:
        p = {2, 3, 4};
        own = 6;
        break;
      case 126:
        own = 7 + size_t(at(1) + at(2) + 2) + size_t(at(1) + 1) * 4 + 5;
        break;
      case 128:
        own = 10 + size_t(at(1) + at(3) + 2) + size_t(at(2) + at(4) + 2) + size_t((at(1) + 1) * (at(2) + 1)) * 4 + 4;
        break;
      default:
        ADD_FAILURE() << "entity " << type[size_t(e)] << " at " << 2 * e - 1 << " is not known to the cut";
    }
    return p;
  };
  std::vector<bool> keep(size_t(entries) + 1, false);
  std::vector<int> todo;
  for (int e = 1, surfaces = 0; e <= entries; ++e)
    if (type[size_t(e)] == 144 && surfaces++ % every == 0) todo.push_back(e);
  while (!todo.empty()) {
    const int e = todo.back();
    todo.pop_back();
    if (keep[size_t(e)]) continue;
    keep[size_t(e)] = true;
    size_t own = 0;
    for (size_t i : pointers(e, own)) {
      const int to = (std::atoi(fields[size_t(e)][i].c_str()) + 1) / 2;
      if (to > 0 && to <= entries) todo.push_back(to);
    }
  }
  for (int e = 1; e <= entries; ++e) {
    if (type[size_t(e)] != 402) continue;
    size_t own = 0;
    pointers(e, own);
    std::vector<std::string>& v = fields[size_t(e)];
    std::vector<std::string> members;
    for (size_t i = 2; i < own; ++i)
      if (keep[size_t((std::atoi(v[i].c_str()) + 1) / 2)]) members.push_back(v[i]);
    keep[size_t(e)] = !members.empty();
    v.resize(2);
    v[1] = std::to_string(members.size());
    v.insert(v.end(), members.begin(), members.end());
  }
  std::vector<int> renumbered(size_t(entries) + 1, 0);
  for (int e = 1, n = 0; e <= entries; ++e)
    if (keep[size_t(e)]) renumbered[size_t(e)] = 2 * ++n - 1;
  std::vector<std::string> outDir, outParam;
  for (int e = 1; e <= entries; ++e) {
    if (!keep[size_t(e)]) continue;
    std::vector<std::string> v = fields[size_t(e)];
    size_t own = 0;
    for (size_t i : pointers(e, own)) v[i] = std::to_string(renumbered[size_t((std::atoi(v[i].c_str()) + 1) / 2)]);
    EXPECT_EQ(v.size(), own) << "entity " << type[size_t(e)] << " at " << 2 * e - 1;
    const size_t first = outParam.size() + 1;
    std::string record;
    for (size_t i = 0; i < v.size(); ++i) {
      const std::string f = v[i] + (i + 1 < v.size() ? "," : ";");
      if (!record.empty() && record.size() + f.size() > 64) {
        outParam.push_back(record);
        record.clear();
      }
      record += f;
    }
    outParam.push_back(record);
    char pointer[16];
    for (size_t k = first; k <= outParam.size(); ++k) {
      outParam[k - 1].resize(64, ' ');
      std::snprintf(pointer, sizeof pointer, "%8d", renumbered[size_t(e)]);
      outParam[k - 1] += pointer;
    }
    std::string d1 = dir[size_t(2 * e - 2)], d2 = dir[size_t(2 * e - 1)];
    std::snprintf(pointer, sizeof pointer, "%8d", int(first));
    d1.replace(8, 8, pointer);
    std::snprintf(pointer, sizeof pointer, "%8d", int(outParam.size() + 1 - first));
    d2.replace(24, 8, pointer);
    outDir.push_back(d1);
    outDir.push_back(d2);
  }
  std::string out;
  auto put = [&](const std::vector<std::string>& lines, char letter) {
    for (size_t k = 0; k < lines.size(); ++k) out += Record(lines[k], letter, int(k + 1)) + "\n";
  };
  put(start, 'S');
  put(global, 'G');
  put(outDir, 'D');
  put(outParam, 'P');
  char t[80];
  std::snprintf(t, sizeof t, "S%7dG%7dD%7dP%7d", int(start.size()), int(global.size()), int(outDir.size()),
                int(outParam.size()));
  out += Record(t, 'T', 1) + "\n";
  return out;
}

// The sample files of Debian's OpenCASCADE data, read into a millimetre part with the solid
// options off: one sheet per trimmed surface, each once (the files' 402 groups list sheets that
// are read at top level), no curve as part geometry, and the box, the summed area and the count
// of sheets failing the modeller's check as OpenCASCADE reads the same file. The hammer is cut
// to every third of its 45 surfaces, so that its reading takes a few seconds under the
// sanitizers; the benchmark reads it whole.
struct SampleFile {
  const char* name;
  int sheets;
  int every = 1;  // the file cut to every n-th trimmed surface
};
class IgesSampleFiles : public IgesSurfaces, public ::testing::WithParamInterface<SampleFile> {};

TEST_P(IgesSampleFiles, ReadAsOpenCascadeReadsThem) {
#if !defined(KV_IGES_CHECK)
  KV_SKIP_MISSING("OpenCASCADE's IGES reader is not built");
#else
  // The new sheets are faceted for display at the part's accuracy. The hammer is 39 m long: at
  // a new part's 0.25 mm the mesher alone takes half a minute, so this part draws at 10 mm.
  struct FacetTolerance {
    double was = BiFacetToleranceDefault();
    FacetTolerance() { BiFacetToleranceDefault(0.01); }
    ~FacetTolerance() { BiFacetToleranceDefault(was); }
  } coarse;
  {
    const SampleFile& c = GetParam();
    const std::string whole = std::string("/usr/share/opencascade/data/iges/") + c.name;
    std::ifstream probe(whole);
    ASSERT_TRUE(probe.good()) << whole << " is missing (occt-misc, scripts/deps.sh)";
    std::string path = whole;
    if (c.every > 1) {
      std::stringstream text;
      text << probe.rdbuf();
      path = dir_ + "cut_" + c.name;
      std::ofstream(path, std::ios::binary) << CutToSurfaces(text.str(), c.every);
    }
    const auto curves = [] {
      return GetPointCount(false) + GetLineCount(false) + GetCircleCount(false) + GetCurveCount(false);
    };
    const int32_t curvesBefore = curves();
    const std::vector<int32_t> made = ReadFile(path, c.name);
    EXPECT_EQ(int(made.size()), c.sheets) << Log();
    EXPECT_EQ(curves(), curvesBefore);
    CBiBBox box;  // metres
    double area = 0;
    int failing = 0;
    for (int32_t solid : made) {
      const CBiBody body(GetSolidBiId(solid));
      EXPECT_EQ(body.n_faces(), 1);
      const CBiBBox b = body.precise_bbox();
      box.add(b.minpnt);
      box.add(b.maxpnt);
      area += AreaMm2(solid);
      failing += body.check() != 0;
    }
    const OcctTotals occt = ReadTotalsWithOcct(path);
    ASSERT_EQ(occt.faces, c.sheets) << occt.output.substr(0, 2000);
    ASSERT_FALSE(occt.box.empty()) << occt.output.substr(0, 2000);
    const double span = std::max({occt.box.maxpnt.x - occt.box.minpnt.x, occt.box.maxpnt.y - occt.box.minpnt.y,
                                  occt.box.maxpnt.z - occt.box.minpnt.z});
    const double ours[2][3] = {{box.minpnt.x, box.minpnt.y, box.minpnt.z}, {box.maxpnt.x, box.maxpnt.y, box.maxpnt.z}};
    const double theirs[2][3] = {{occt.box.minpnt.x, occt.box.minpnt.y, occt.box.minpnt.z},
                                 {occt.box.maxpnt.x, occt.box.maxpnt.y, occt.box.maxpnt.z}};
    for (int end = 0; end < 2; ++end)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(ours[end][k], theirs[end][k], 1e-6 * span) << end << " " << k;
    EXPECT_NEAR(area, occt.area, 1e-3 * occt.area);
    EXPECT_LE(failing, occt.invalid);
  }
#endif
}
INSTANTIATE_TEST_SUITE_P(Debian, IgesSampleFiles,
                         ::testing::Values(SampleFile{"hammer.iges", 15, 3}, SampleFile{"bearing.iges", 213}),
                         [](const ::testing::TestParamInfo<SampleFile>& info) {
                           return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
                         });

class IgesBreps : public IgesSurfaces {
 protected:
  // The live (not dormant) solids among those made, and their summed volume in mm^3.
  std::vector<int32_t> Live(const std::vector<int32_t>& made) {
    std::vector<int32_t> out;
    for (int32_t s : made)
      if (GetSolidStatus(s) != 3) out.push_back(s);
    return out;
  }
  static double VolumeMm3(int32_t solid) {
    double a = 0, v = 0;
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-9, &a, &v, nullptr, nullptr), 0);
    return v * 1e9;
  }
};

// A box as a manifold solid of six plane faces is knitted into one closed body of the box's
// volume and area, as OpenCASCADE sews the faces of the same file.
TEST_F(IgesBreps, ABoxOfPlaneFacesKnitsIntoOneClosedSolid) {
  BrepBuild r = BoxBrep(10, 20, 30);
  r.Finish();
  const std::vector<int32_t> made = Read(r.b, "box_brep.igs");
  EXPECT_EQ(made.size(), 7u) << Log();  // six face sheets, dormant once knitted, and the body
  const std::vector<int32_t> live = Live(made);
  ASSERT_EQ(live.size(), 1u) << Log();
  EXPECT_EQ(CBiBody(GetSolidBiId(live[0])).type(), 9);
  EXPECT_NEAR(VolumeMm3(live[0]), 6000, 6);
  EXPECT_NEAR(AreaMm2(live[0]), 2 * (200 + 600 + 300), 2.2);
  // Each face's sheet is named after the plane it lies on.
  std::set<std::string> named;
  for (int32_t solid : made) {
    if (GetSolidStatus(solid) != 3) continue;
    char buffer[512] = {};
    const std::string comment = GetSolidComment(solid, buffer) ? buffer : "";
    named.insert(comment.substr(0, comment.find(';')));
    EXPECT_NE(comment.find("Entity:190; Level:1; Base surface:190"), std::string::npos) << comment;
  }
  std::set<std::string> planes;
  for (int plane : r.faceSurfaces) planes.insert("DE#:" + std::to_string(plane));
  EXPECT_EQ(named, planes);
  const OcctReading o = ReadWithOcct(path_);
#if defined(KV_IGES_CHECK)
  EXPECT_GE(o.roots, 1) << o.output;
#endif
  if (o.roots >= 0) {
    double sum = 0;
    for (double a : o.areas) sum += a;
    EXPECT_EQ(o.areas.size(), 6u) << o.output;
    EXPECT_NEAR(sum, 2200, 2.2) << o.output;
    const OcctSewn sewn = SewnByOcct(o);
    EXPECT_NEAR(std::fabs(sewn.volume), 6000, 6) << o.output;
    EXPECT_EQ(sewn.freeEdges, 0) << o.output;
  }
}

// A cylinder of radius 5 and height 10 (a 192 face between two plane discs, one seam line used
// both ways), a frustum of a cone (194) likewise, a torus (198) of one face, and a hemisphere of radius 5 (a 196 face on its equator and a disc) knit into closed
// solids of their closed-form volumes and areas.
TEST_F(IgesBreps, CylinderConeTorusAndSphereFacesKnitIntoClosedSolids) {
  constexpr double kR = 5, kH = 10;
  struct Case {
    const char* name;
    std::function<BrepBuild()> build;
    double volume, area;
    bool askOcct = true;  // OpenCASCADE makes no face of a sphere bounded by one circle
  };
  const std::vector<Case> cases = {
      {"cylinder",
       [&] {
         BrepBuild r;
         r.vertexList = r.Reserve(502);
         r.edgeList = r.Reserve(504);
         r.vertices = {{kR, 0, 0}, {kR, 0, kH}};
         const int bottom = r.AddEdge(r.Circle(0, 0, 0, kR), 1, 1);
         const int top = r.AddEdge(r.Circle(0, 0, kH, kR), 2, 2);
         const int seam = r.AddEdge(Line(r.b, {kR, 0, 0}, {kR, 0, kH}), 1, 2);
         const int side = r.Cylinder({0, 0, 0}, {0, 0, 1}, kR, {1, 0, 0});
         r.faces.emplace_back(r.Face(side, {r.Loop({{bottom, 1}, {seam, 1}, {top, 0}, {seam, 0}})}), 1);
         const int lid = r.Plane({0, 0, kH}, {0, 0, 1}, {1, 0, 0});
         r.faces.emplace_back(r.Face(lid, {r.Loop({{top, 1}})}), 1);
         const int base = r.Plane({0, 0, 0}, {0, 0, -1}, {1, 0, 0});
         r.faces.emplace_back(r.Face(base, {r.Loop({{bottom, 0}})}), 1);
         return r;
       },
       kPi * kR * kR * kH, 2 * kPi * kR * kH + 2 * kPi * kR * kR},
      {"frustum",
       [&] {
         // Radius 5 at the base widening by 0.3 a unit of height: 8 at the top.
         BrepBuild r;
         r.vertexList = r.Reserve(502);
         r.edgeList = r.Reserve(504);
         r.vertices = {{kR, 0, 0}, {kR + 3, 0, kH}};
         const int bottom = r.AddEdge(r.Circle(0, 0, 0, kR), 1, 1);
         const int top = r.AddEdge(r.Circle(0, 0, kH, kR + 3), 2, 2);
         const int seam = r.AddEdge(Line(r.b, {kR, 0, 0}, {kR + 3, 0, kH}), 1, 2);
         const int side = r.Cone({0, 0, 0}, {0, 0, 1}, kR, std::atan(0.3) * 180 / kPi, {1, 0, 0});
         r.faces.emplace_back(r.Face(side, {r.Loop({{bottom, 1}, {seam, 1}, {top, 0}, {seam, 0}})}), 1);
         const int lid = r.Plane({0, 0, kH}, {0, 0, 1}, {1, 0, 0});
         r.faces.emplace_back(r.Face(lid, {r.Loop({{top, 1}})}), 1);
         const int base = r.Plane({0, 0, 0}, {0, 0, -1}, {1, 0, 0});
         r.faces.emplace_back(r.Face(base, {r.Loop({{bottom, 0}})}), 1);
         return r;
       },
       kPi * kH / 3 * (25 + 40 + 64), kPi * 13 * std::sqrt(109.0) + kPi * (25 + 64)},
      {"torus",
       [&] {
         // Major radius 10, minor 2 about Z: one face between the outer equator and the
         // meridian circle at +x, each a seam used both ways.
         BrepBuild r;
         r.vertexList = r.Reserve(502);
         r.edgeList = r.Reserve(504);
         r.vertices = {{12, 0, 0}};
         const int equator = r.AddEdge(r.Circle(0, 0, 0, 12), 1, 1);
         // The meridian: a circle of its own frame turned into the XZ plane about (10, 0, 0).
         const int turn = r.b.Entry(124, Params(124, {1, 0, 0, 10, 0, 0, -1, 0, 0, 1, 0, 0}),
                                    kDependent);
         const int meridian = r.AddEdge(
             r.b.Entry(100, Params(100, {0, 0, 0, 2, 0, 2, 0}), kDependent, 1, 0, 0, -1, turn),
             1, 1);
         const int ring = r.Torus({0, 0, 0}, {0, 0, 1}, 10, 2, {1, 0, 0});
         r.faces.emplace_back(
             r.Face(ring, {r.Loop({{equator, 1}, {meridian, 1}, {equator, 0}, {meridian, 0}})}), 1);
         return r;
       },
       2 * kPi * kPi * 10 * 2 * 2, 4 * kPi * kPi * 10 * 2},
      {"hemisphere",
       [&] {
         BrepBuild r;
         r.vertexList = r.Reserve(502);
         r.edgeList = r.Reserve(504);
         r.vertices = {{kR, 0, 0}};
         const int equator = r.AddEdge(r.Circle(0, 0, 0, kR), 1, 1);
         const int dome = r.Sphere({0, 0, 0}, kR);
         r.faces.emplace_back(r.Face(dome, {r.Loop({{equator, 1}})}), 1);
         const int base = r.Plane({0, 0, 0}, {0, 0, -1}, {1, 0, 0});
         r.faces.emplace_back(r.Face(base, {r.Loop({{equator, 0}})}), 1);
         return r;
       },
       2.0 / 3 * kPi * kR * kR * kR, 3 * kPi * kR * kR, false},
      // One face bounded by its seam alone, a meridian from pole to pole crossed both ways, and
      // no parameter curves: the whole sphere. OpenCASCADE makes no face of it.
      {"sphere",
       [&] {
         BrepBuild r;
         r.vertexList = r.Reserve(502);
         r.edgeList = r.Reserve(504);
         r.vertices = {{0, 0, kR}, {0, 0, -kR}};
         // A half circle of its own frame from (0, R) over (-R, 0), turned into the XZ plane.
         const int turn = r.b.Entry(124, Params(124, {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0}),
                                    kDependent);
         const int seam = r.AddEdge(
             r.b.Entry(100, Params(100, {0, 0, 0, 0, kR, 0, -kR}), kDependent, 1, 0, 0, -1, turn),
             1, 2);
         const int ball = r.Sphere({0, 0, 0}, kR);
         r.faces.emplace_back(r.Face(ball, {r.Loop({{seam, 1}, {seam, 0}})}), 1);
         return r;
       },
       4.0 / 3 * kPi * kR * kR * kR, 4 * kPi * kR * kR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrepBuild r = c.build();
    r.Finish();
    const std::vector<int32_t> made = Read(r.b, (std::string(c.name) + ".igs").c_str());
    const std::vector<int32_t> live = Live(made);
    ASSERT_EQ(live.size(), 1u) << Log();
    EXPECT_EQ(CBiBody(GetSolidBiId(live[0])).type(), 9);
    EXPECT_NEAR(VolumeMm3(live[0]), c.volume, c.volume * 1e-3);
    EXPECT_NEAR(AreaMm2(live[0]), c.area, c.area * 1e-3);
    if (!c.askOcct) continue;
    const OcctReading o = ReadWithOcct(path_);
#if defined(KV_IGES_CHECK)
    EXPECT_GE(o.roots, 1) << o.output;
#endif
    if (o.roots >= 1) {
      double sum = 0;
      for (double a : o.areas) sum += a;
      EXPECT_NEAR(sum, c.area, c.area * 1e-3) << o.output;
    }
  }
}

// Counts beyond their data and a face on a surface no face may lie on fail what they touch,
// are logged, and the rest of the shell still comes and knits.
TEST_F(IgesBreps, HostileShellFieldsAreSurvived) {
  struct Case {
    const char* name;
    std::function<void(BrepBuild&)> spoil;
    size_t live;      // bodies left
    int type;         // of the one body left
    size_t failures;  // logged entries
  };
  const std::vector<Case> cases = {
      {"face count", [](BrepBuild& r) { r.shellCount = 2147483647; }, 0, 0, 1},
      {"edge count", [](BrepBuild& r) { r.edgeCount = 2147483647; }, 0, 0, 6},
      {"a lid that encloses nothing",
       [](BrepBuild& r) {
         // One of the lid's edges there and back: a loop without area.
         const int e = r.faceUses[1][0].first;
         r.faces[1].first = r.Face(r.faceSurfaces[1], {r.Loop({{e, 1}, {e, 0}})});
       },
       1, 5, 1},
      {"a face pointer beyond the Directory", [](BrepBuild& r) { r.faces[1].first = 99999; },
       1, 5, 1},
      {"an edge index beyond its list",
       [](BrepBuild& r) {
         // The lid's loop with one edge use pointing past the twelve edges: the edge is left
         // out, the loop no longer closes, the lid is refused and the box stays open.
         std::vector<std::pair<int, int>> uses = r.faceUses[1];
         uses[0].first = 13;
         r.faces[1].first = r.Face(r.faceSurfaces[1], {r.Loop(uses)});
       },
       1, 5, 1},
      {"plane 108 under a face",
       [](BrepBuild& r) {
         const int plane = r.b.Entry(108, Params(108, {0, 0, 1, 30, 0, 0, 0, 0, 0}), kDependent);
         r.faces[1].first = r.Face(plane, {r.Loop({{1, 1}})});
       },
       1, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrepBuild r = BoxBrep(10, 20, 30);
    c.spoil(r);
    r.Finish();
    const std::vector<int32_t> live = Live(Read(r.b, "hostile_brep.igs"));
    ASSERT_EQ(live.size(), c.live) << Log();
    if (c.live == 1) EXPECT_EQ(CBiBody(GetSolidBiId(live[0])).type(), c.type);
    const std::string log = Log();
    // Each entry is three indented lines: its Directory pointer, its type and the reason.
    size_t lines = 0;
    for (size_t at = log.find("\n\t"); at != std::string::npos; at = log.find("\n\t", at + 2))
      ++lines;
    EXPECT_EQ(lines, 3 * c.failures) << log;
  }
}

// A face whose edge uses carry parameter curves is trimmed by them first, unless the file comes
// from a OneSpace sender, whose model-space edges are taken first. The box's lid is given
// parameter curves of a square 5 wide instead of its 10 by 20: taken, the lid shrinks and the
// box stays open.
TEST_F(IgesBreps, ParameterCurvesOfEdgeUsesComeFirstExceptFromOneSpace) {
  struct Case {
    const char* name;
    double su, sv;  // the lid's parameter square
    bool oneSpace;
    bool closed;
    double area;  // of the live bodies, mm^2
  };
  const std::vector<Case> cases = {
      {"true parameter curves", 10, 20, false, true, 2200},
      {"short parameter curves", 5, 5, false, false, 2000 + 25},
      {"short parameter curves from OneSpace", 5, 5, true, true, 2200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrepBuild r = BoxBrep(10, 20, 30);
    if (c.oneSpace) {
      const size_t at = r.b.global.find("3H1.0");
      ASSERT_NE(at, std::string::npos);
      r.b.global.replace(at, 5, "16HOneSpace IGES_3D");
    }
    // The lid runs 4-5-7-6: +x, +y, -x, -y in its plane's (u, v) from corner 4.
    const TPt3d q[5] = {{0, 0, 0}, {c.su, 0, 0}, {c.su, c.sv, 0}, {0, c.sv, 0}, {0, 0, 0}};
    std::vector<int> pcurves;
    for (int k = 0; k < 4; ++k) pcurves.push_back(Line(r.b, q[k], q[k + 1]));
    r.faces[1].first = r.Face(r.faceSurfaces[1], {r.Loop(r.faceUses[1], pcurves)});
    r.Finish();
    const std::vector<int32_t> live = Live(Read(r.b, "pcurve_brep.igs"));
    ASSERT_FALSE(live.empty()) << Log();
    double area = 0;
    bool solid = false;
    for (int32_t s : live) {
      area += AreaMm2(s);
      solid = solid || CBiBody(GetSolidBiId(s)).type() == 9;
    }
    EXPECT_EQ(solid, c.closed);
    if (c.closed) EXPECT_EQ(live.size(), 1u);
    EXPECT_NEAR(area, c.area, c.area * 1e-3);
  }
}

// A cylinder's side trimmed by the parameter curves of its edge uses: the angle in degrees (as
// OpenCASCADE's writer gives it) and the length along the axis. Curves of half the height leave the side short and the
// cylinder open; from OneSpace its model-space edges come first and it closes.
TEST_F(IgesBreps, ACylinderFaceTakesItsParameterCurvesInAngleAndLength) {
  constexpr double kR = 5, kH = 10;
  struct Case {
    const char* name;
    double height;  // of the parameter square
    bool oneSpace, closed;
    double area;
  };
  const double discs = 2 * kPi * kR * kR, side = 2 * kPi * kR * kH;
  const std::vector<Case> cases = {
      {"true parameter curves", kH, false, true, side + discs},
      {"parameter curves of half the height", kH / 2, false, false, side / 2 + discs},
      {"the same from OneSpace", kH / 2, true, true, side + discs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrepBuild r;
    if (c.oneSpace) {
      const size_t at = r.b.global.find("3H1.0");
      ASSERT_NE(at, std::string::npos);
      r.b.global.replace(at, 5, "16HOneSpace IGES_3D");
    }
    r.vertexList = r.Reserve(502);
    r.edgeList = r.Reserve(504);
    r.vertices = {{kR, 0, 0}, {kR, 0, kH}};
    const int bottom = r.AddEdge(r.Circle(0, 0, 0, kR), 1, 1);
    const int top = r.AddEdge(r.Circle(0, 0, kH, kR), 2, 2);
    const int seam = r.AddEdge(Line(r.b, {kR, 0, 0}, {kR, 0, kH}), 1, 2);
    const double t = 360, h = c.height;
    const TPt3d q[5] = {{0, 0, 0}, {t, 0, 0}, {t, h, 0}, {0, h, 0}, {0, 0, 0}};
    std::vector<int> pcurves;
    for (int k = 0; k < 4; ++k) pcurves.push_back(Line(r.b, q[k], q[k + 1]));
    const int cylinder = r.Cylinder({0, 0, 0}, {0, 0, 1}, kR, {1, 0, 0});
    r.faces.emplace_back(
        r.Face(cylinder, {r.Loop({{bottom, 1}, {seam, 1}, {top, 0}, {seam, 0}}, pcurves)}), 1);
    r.faces.emplace_back(r.Face(r.Plane({0, 0, kH}, {0, 0, 1}, {1, 0, 0}), {r.Loop({{top, 1}})}), 1);
    r.faces.emplace_back(r.Face(r.Plane({0, 0, 0}, {0, 0, -1}, {1, 0, 0}), {r.Loop({{bottom, 0}})}), 1);
    r.Finish();
    const std::vector<int32_t> live = Live(Read(r.b, "pcurve_cylinder.igs"));
    ASSERT_FALSE(live.empty()) << Log();
    double area = 0;
    bool solid = false;
    for (int32_t s : live) {
      area += AreaMm2(s);
      solid = solid || CBiBody(GetSolidBiId(s)).type() == 9;
    }
    EXPECT_EQ(solid, c.closed);
    EXPECT_NEAR(area, c.area, c.area * 1e-3);
    if (c.closed) {
      ASSERT_EQ(live.size(), 1u);
      EXPECT_NEAR(VolumeMm3(live[0]), kPi * kR * kR * kH, kPi * kR * kR * kH * 1e-3);
    }
  }
}

// An open shell (514 form 2) at top level: the floor and the front of the box knit into one
// sheet of two faces facing out of the box, also when the floor is used with orientation flag 0
// (its loop then runs the other way, and the modeller orients the face by its surface).
TEST_F(IgesBreps, AnOpenShellKnitsItsFacesIntoOneSheetWhicheverWayAFaceIsUsed) {
  for (int flag : {1, 0}) {
    SCOPED_TRACE(flag);
    BrepBuild r = BoxBrep(10, 20, 30);
    r.faces = {r.faces[0], r.faces[2]};
    r.faces[0].second = flag;
    r.Finish(true);
    const std::vector<int32_t> live = Live(Read(r.b, "open_shell.igs"));
    ASSERT_EQ(live.size(), 1u) << Log();
    const CBiBody body(GetSolidBiId(live[0]));
    EXPECT_EQ(body.type(), 5);
    EXPECT_EQ(body.n_faces(), 2);
    EXPECT_NEAR(AreaMm2(live[0]), 200 + 300, 0.5);
    std::set<std::vector<long>> normals;
    for (int k = 0; k < body.n_faces(); ++k) {
      const CBiFace f = body.face_n(k);
      double u0, u1, v0, v1;
      CBiUnitVector n;
      ASSERT_TRUE(f.param_bounds(&u0, &u1, &v0, &v1));
      ASSERT_TRUE(f.normal((u0 + u1) / 2, (v0 + v1) / 2, &n));
      normals.insert({std::lround(n.x), std::lround(n.y), std::lround(n.z)});
    }
    EXPECT_EQ(normals, (std::set<std::vector<long>>{{0, 0, -1}, {0, -1, 0}}));
  }
}

// With the solid options on (knit, simplify, merge), the box's faces still give one closed body
// of its volume: the shell's own knit is not repeated at the end of the import.
TEST_F(IgesBreps, TheSolidOptionsOnKeepOneClosedBody) {
  SolidImportOptions all;
  all.Solidify = all.RemoveUnTopology = all.Simplify = 1;
  uint8_t block[kSolidImportOptionsSize];
  EncodeSolidImportOptions(all, block);
  SetSolidImportOptions(block);
  BrepBuild r = BoxBrep(10, 20, 30);
  r.Finish();
  const std::vector<int32_t> live = Live(Read(r.b, "box_options.igs"));
  ASSERT_EQ(live.size(), 1u) << Log();
  const CBiBody body(GetSolidBiId(live[0]));
  EXPECT_EQ(body.type(), 9);
  EXPECT_EQ(body.n_faces(), 6);
  EXPECT_EQ(body.check(), 0);
  EXPECT_NEAR(VolumeMm3(live[0]), 6000, 6);
}

// Surfaces at top level are knitted at the end of the import when the solid options say so,
// within the gap of 0.01 inch (0.254 mm): two squares side by side become one sheet whether
// they touch or stand 0.127 mm (0.005 inch) apart, stay two at 0.5 mm, and six faces of a box
// close into one solid.
TEST_F(IgesBreps, TopLevelSheetsKnitWithinTheGapUnderTheSolidOptions) {
  SolidImportOptions knit;
  knit.Solidify = 1;
  knit.RemoveUnTopology = knit.Simplify = 0;
  uint8_t block[kSolidImportOptionsSize];
  EncodeSolidImportOptions(knit, block);
  SetSolidImportOptions(block);
  auto rect = [](IgesBuild& b, TPt3d o, TPt3d u, TPt3d v) {
    const TPt3d ou{o.x + u.x, o.y + u.y, o.z + u.z}, ov{o.x + v.x, o.y + v.y, o.z + v.z};
    const TPt3d ouv{ou.x + v.x, ou.y + v.y, ou.z + v.z};
    b.Entry(128, BSplineSurface(1, 1, 1, 1, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                                {o, ou, ov, ouv}));
  };
  struct Case {
    const char* what;
    double gap;
    size_t bodies;
  } cases[] = {{"touching", 0, 1}, {"0.005 inch apart", 0.127, 1}, {"0.5 mm apart", 0.5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IgesBuild b;
    rect(b, {0, 0, 0}, {30, 0, 0}, {0, 30, 0});
    rect(b, {30 + c.gap, 0, 0}, {30, 0, 0}, {0, 30, 0});
    const std::vector<int32_t> live = Live(Read(b, "side_by_side.igs"));
    EXPECT_EQ(GetIgesReader().errorCount, 0) << Log();
    ASSERT_EQ(live.size(), c.bodies);
    if (c.bodies == 1) {
      EXPECT_EQ(CBiBody(GetSolidBiId(live[0])).n_faces(), 2);
      EXPECT_EQ(CBiBody(GetSolidBiId(live[0])).type(), 5);  // still a sheet: it bounds nothing
    }
  }
  IgesBuild box;
  rect(box, {0, 0, 0}, {0, 20, 0}, {10, 0, 0});
  rect(box, {0, 0, 30}, {10, 0, 0}, {0, 20, 0});
  rect(box, {0, 0, 0}, {10, 0, 0}, {0, 0, 30});
  rect(box, {0, 20, 0}, {0, 0, 30}, {10, 0, 0});
  rect(box, {0, 0, 0}, {0, 0, 30}, {0, 20, 0});
  rect(box, {10, 0, 0}, {0, 20, 0}, {0, 0, 30});
  const std::vector<int32_t> live = Live(Read(box, "six_faces.igs"));
  ASSERT_EQ(live.size(), 1u) << Log();
  EXPECT_EQ(CBiBody(GetSolidBiId(live[0])).type(), 9);
  EXPECT_EQ(CBiBody(GetSolidBiId(live[0])).n_faces(), 6);
  EXPECT_NEAR(VolumeMm3(live[0]), 6000, 6);
}

// Primitives written as manifold solids by OpenCASCADE's own IGES writer (its B-rep mode: 186,
// 514, 510 on 190 to 198, 508 loops with parameter curves, 504 and 502 lists) come in as one
// closed body each, of the primitive's closed-form volume; the sphere, one face bounded by its
// seam and poles alone, through the parameter curves of its edge and vertex uses.
TEST_F(IgesBreps, ManifoldSolidsWrittenByOpenCascadeReadAsClosedBodies) {
#if !defined(KV_OCCT_IGES_BREP_WRITER)
  KV_SKIP_MISSING("OpenCASCADE's IGES writer was not built");
#else
  struct Case {
    const char* kind;
    double volume;
  };
  const std::vector<Case> cases = {
      {"box", 6000},
      {"cylinder", kPi * 25 * 10},
      {"cone", kPi * 10 / 3 * (25 + 40 + 64)},
      {"torus", 2 * kPi * kPi * 10 * 4},
      {"sphere", 4.0 / 3 * kPi * 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string path = dir_ + "occt_" + c.kind + ".igs";
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") +
                            KV_OCCT_IGES_BREP_WRITER + " '" + path + "' " + c.kind;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::vector<int32_t> live = Live(ReadFile(path, "occt.igs"));
    ASSERT_EQ(live.size(), 1u) << Log();
    EXPECT_EQ(CBiBody(GetSolidBiId(live[0])).type(), 9) << Log();
    EXPECT_NEAR(VolumeMm3(live[0]), c.volume, c.volume * 1e-3) << Log();
  }
#endif
}

// OpenCASCADE writes a ring (a rectangle x 5..8, z 0..4 revolved 90 degrees about Z) as six
// trimmed faces, its inner and outer faces surfaces of revolution on axis lines under mirroring
// transforms: they knit into one closed body of the ring's closed-form volume that OpenCASCADE's
// check passes, under the options that knit top-level faces.
TEST_F(IgesBreps, RingOfSurfacesOfRevolutionWrittenByOpenCascadeReadsAsOneClosedBody) {
#if !defined(KV_OCCT_IGES_BREP_WRITER)
  KV_SKIP_MISSING("OpenCASCADE's IGES writer was not built");
#else
  SolidImportOptions knit;
  knit.Solidify = 1;
  knit.RemoveUnTopology = knit.Simplify = 0;
  uint8_t block[kSolidImportOptionsSize];
  EncodeSolidImportOptions(knit, block);
  SetSolidImportOptions(block);
  const std::string path = dir_ + "occt_ring.igs";
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + KV_OCCT_IGES_BREP_WRITER + " '" + path + "' ring";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // The file is what the case is about: its revolved faces are surfaces of revolution (120).
  std::ifstream in(path);
  std::string line;
  int revolutions = 0;
  for (int n = 0; std::getline(in, line);)
    if (line.size() >= 73 && line[72] == 'D' && n++ % 2 == 0 && std::atoi(line.substr(0, 8).c_str()) == 120)
      ++revolutions;
  ASSERT_EQ(revolutions, 2) << "the writer no longer writes the ring's surfaces of revolution";
  const std::vector<int32_t> live = Live(ReadFile(path, "occt_ring.igs"));
  ASSERT_EQ(live.size(), 1u) << Log();
  const CBiBody body(GetSolidBiId(live[0]));
  EXPECT_EQ(body.type(), 9) << Log();
  EXPECT_EQ(body.n_faces(), 6) << Log();
  EXPECT_EQ(body.check(), 0) << "OpenCASCADE's check finds the body invalid";
  // A quarter of the annulus 5..8 swept over the height 4.
  const double volume = kPi / 4 * (8 * 8 - 5 * 5) * 4;
  EXPECT_NEAR(VolumeMm3(live[0]), volume, volume * 1e-3) << Log();
#endif
}

}  // namespace
