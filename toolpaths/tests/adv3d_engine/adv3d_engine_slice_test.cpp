// Our engine's slice runs, driven through the module opened with dlopen behind a host double that
// answers the levels and writes the solid's STL file from known triangles, and records the loops
// streamed back. Each loop's enclosed area (boost.geometry, arcs cut into fine chords) is checked
// against the closed form of the solid's section grown by the cutter.
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/adv3d/adv3d_tool_levels.h"
#include "toolpaths/adv3d/engine/adv3d_slice_cut.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/ring.hpp>

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace bg = boost::geometry;
using Adv3DEngine::SliceTriangle;

namespace {

constexpr int16_t kSliceOp = 32767;
constexpr int32_t kUserStop = -5256;

// ---- Solids -------------------------------------------------------------------------------------

struct P2 {
  double u, v;
};

// The polygon (counter-clockwise) cut into triangles of its corners by ear clipping.
std::vector<std::array<int, 3>> Ears(const std::vector<P2>& poly) {
  std::vector<int> left(poly.size());
  for (size_t i = 0; i < poly.size(); ++i) left[i] = int(i);
  const auto cross = [&](int a, int b, int c) {
    return (poly[size_t(b)].u - poly[size_t(a)].u) * (poly[size_t(c)].v - poly[size_t(a)].v) -
           (poly[size_t(b)].v - poly[size_t(a)].v) * (poly[size_t(c)].u - poly[size_t(a)].u);
  };
  std::vector<std::array<int, 3>> out;
  while (left.size() > 3) {
    bool cut = false;
    for (size_t i = 0; i < left.size() && !cut; ++i) {
      const int a = left[(i + left.size() - 1) % left.size()], b = left[i], c = left[(i + 1) % left.size()];
      if (cross(a, b, c) <= 0) continue;
      bool empty = true;
      for (int p : left)
        if (p != a && p != b && p != c && cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0) empty = false;
      if (!empty) continue;
      out.push_back({a, b, c});
      left.erase(left.begin() + long(i));
      cut = true;
    }
    if (!cut) return {};
  }
  out.push_back({left[0], left[1], left[2]});
  return out;
}

// The polygon of the (u, v) plane swept along w from w0 to w1; place(u, v, w) puts a point in
// space, turning the frame (u, v, w) right-handed or not as `flip` says, so the faces point out.
template <class Place>
std::vector<SliceTriangle> Prism(const std::vector<P2>& poly, double w0, double w1, Place place, bool flip) {
  std::vector<SliceTriangle> t;
  const auto add = [&](const TPt3d& a, const TPt3d& b, const TPt3d& c) {
    if (flip) t.push_back({a, c, b});
    else t.push_back({a, b, c});
  };
  for (const auto& e : Ears(poly)) {
    const P2 &a = poly[size_t(e[0])], &b = poly[size_t(e[1])], &c = poly[size_t(e[2])];
    add(place(a.u, a.v, w1), place(b.u, b.v, w1), place(c.u, c.v, w1));  // the far cap faces +w
    add(place(a.u, a.v, w0), place(c.u, c.v, w0), place(b.u, b.v, w0));
  }
  for (size_t i = 0; i < poly.size(); ++i) {
    const P2 &p = poly[i], &q = poly[(i + 1) % poly.size()];
    add(place(p.u, p.v, w0), place(q.u, q.v, w0), place(q.u, q.v, w1));
    add(place(p.u, p.v, w0), place(q.u, q.v, w1), place(p.u, p.v, w1));
  }
  return t;
}

std::vector<SliceTriangle> Box(double x0, double y0, double z0, double x1, double y1, double z1) {
  return Prism({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, z0, z1,
               [](double u, double v, double w) { return TPt3d{u, v, w}; }, false);
}

// A block 100 x 30 x 10 with a step 20 wide rising to z = 30 at each end (a U seen from the
// front), swept along y.
std::vector<SliceTriangle> SteppedBlock() {
  const std::vector<P2> u = {{0, 0}, {100, 0}, {100, 30}, {80, 30}, {80, 10}, {20, 10}, {20, 30}, {0, 30}};
  // (u, v, w) -> (x, y, z) = (u, w, v) turns the frame round: the faces are flipped back out.
  return Prism(u, 0, 30, [](double a, double b, double c) { return TPt3d{a, c, b}; }, true);
}

std::vector<SliceTriangle> Cylinder(double r, int sides, double z0, double z1) {
  std::vector<P2> poly;
  for (int i = 0; i < sides; ++i) poly.push_back({r * std::cos(2 * M_PI * i / sides), r * std::sin(2 * M_PI * i / sides)});
  return Prism(poly, z0, z1, [](double u, double v, double w) { return TPt3d{u, v, w}; }, false);
}

double Volume(const std::vector<SliceTriangle>& t) {
  double v = 0;
  for (const SliceTriangle& s : t)
    v += (s.a.x * (s.b.y * s.c.z - s.b.z * s.c.y) - s.a.y * (s.b.x * s.c.z - s.b.z * s.c.x) +
          s.a.z * (s.b.x * s.c.y - s.b.y * s.c.x)) / 6;
  return v;
}

// The closed form of a rectangle's section grown by r.
double GrownRect(double w, double h, double r) { return w * h + 2 * r * (w + h) + M_PI * r * r; }

// ---- STL files as the host writes them ----------------------------------------------------------

bool WriteBinaryStl(const std::string& path, const std::vector<SliceTriangle>& tris) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  char header[80] = {};
  std::strncpy(header, "Korvanex Advanced 3D Machining Generated Binary STL File", sizeof header);
  std::fwrite(header, 1, 80, f);
  const uint32_t count = uint32_t(tris.size());
  std::fwrite(&count, 4, 1, f);
  for (const SliceTriangle& t : tris) {
    const float rec[12] = {1, 0, 0, float(t.a.x), float(t.a.y), float(t.a.z), float(t.b.x), float(t.b.y),
                           float(t.b.z), float(t.c.x), float(t.c.y), float(t.c.z)};
    std::fwrite(rec, 4, 12, f);
    const uint16_t attr = 0;
    std::fwrite(&attr, 2, 1, f);
  }
  return std::fclose(f) == 0;
}

bool WriteAsciiStl(const std::string& path, const std::vector<SliceTriangle>& tris) {
  std::ofstream o(path);
  o.precision(17);
  o << "solid test\n";
  for (const SliceTriangle& t : tris) {
    o << "  facet normal 0 0 1\n    outer loop\n";
    for (const TPt3d* p : {&t.a, &t.b, &t.c}) o << "      vertex " << p->x << " " << p->y << " " << p->z << "\n";
    o << "    endloop\n  endfacet\n";
  }
  o << "endsolid test\n";
  return bool(o);
}

// ---- The host double ----------------------------------------------------------------------------

struct Heard {
  uint32_t request;
  Adv3DMove move;
  Adv3DArc arc;
};

struct SliceHost {
  std::vector<SliceTriangle> solid;
  bool ascii = false;
  bool inch = false;
  std::vector<double> depths;  // in the part's units
  int32_t stlAnswer = 1;
  bool writeFile = true;
  int stopAtProgress = -1;  // the poll (counted from 0) answered with a stop
  std::vector<uint32_t> requests;
  std::vector<Heard> stream;
  std::vector<double> progress;
};
SliceHost* gSlice = nullptr;

std::string Text(const char* field) { return std::string(field, strnlen(field, kAdv3DNameMax)); }

int32_t SliceCallback(uint32_t request, void* record, void* context) {
  SliceHost& h = *gSlice;
  h.requests.push_back(request);
  auto* run = static_cast<Adv3DRunRecord*>(context);
  EXPECT_EQ(run->currentOp, kSliceOp);
  switch (request) {
    case kAdv3DZLevels: {
      auto* r = static_cast<Adv3DZLevelsRecord*>(record);
      EXPECT_EQ(r->op, kSliceOp);
      if (h.depths.empty()) return 0;
      r->step = std::fabs(h.depths.front());
      r->levels.insert(r->levels.end(), h.depths.begin(), h.depths.end());
      return 1;
    }
    case kAdv3DStlExport: {
      auto* r = static_cast<Adv3DStlRecord*>(record);
      // The path starts 17 bytes into the record.
      EXPECT_EQ(reinterpret_cast<char*>(r) + 17, r->path[0]);
      if (h.stlAnswer != 1) return h.stlAnswer;
      if (h.writeFile) EXPECT_TRUE(h.ascii ? WriteAsciiStl(Text(r->path[0]), h.solid) : WriteBinaryStl(Text(r->path[0]), h.solid));
      return 1;
    }
    case kAdv3DProgress: {
      auto* r = static_cast<Adv3DProgressRecord*>(record);
      EXPECT_EQ(r->op, kSliceOp);
      h.progress.push_back(r->b * r->a + r->c);
      if (h.stopAtProgress >= 0 && int(h.progress.size()) - 1 == h.stopAtProgress) r->stop = 1;
      return 1;
    }
    case kAdv3DToolpathStart:
    case kAdv3DToolpathEnd:
      h.stream.push_back({request, {}, {}});
      return 1;
    case kAdv3DLine:
      h.stream.push_back({request, *static_cast<Adv3DMove*>(record), {}});
      return 1;
    case kAdv3DArc3D:
    case kAdv3DArcXY:
      h.stream.push_back({request, {}, *static_cast<Adv3DArc*>(record)});
      return 1;
    default:
      return 0;
  }
}

// The setup record of command 27 with its tool record at offset 64, laid out byte by byte as the
// host sends it.
std::array<uint8_t, 136> SetupRecord(bool inch, double diameter, double corner) {
  std::array<uint8_t, 136> r{};
  const auto put = [&](size_t at, auto v) { std::memcpy(r.data() + at, &v, sizeof v); };
  put(0, int16_t(32767));
  put(2, int16_t(1));
  for (size_t at : {8, 16, 24, 32, 40}) put(at, 0.25);
  put(48, inch ? 0.005 : 0.127);
  r[56] = 1;
  put(64 + 0, int16_t(inch ? 1 : 0));
  put(64 + 2, int16_t(7));
  put(64 + 4, int16_t(1));
  put(64 + 8, 4 * diameter);   // stick-out
  put(64 + 16, corner);
  put(64 + 24, diameter);      // tip
  put(64 + 32, diameter);      // cutting
  put(64 + 40, 2 * diameter);  // flute
  put(64 + 48, 4 * diameter);  // length
  put(64 + 56, diameter);      // shank
  put(64 + 64, 0.0);           // draft
  return r;
}

// ---- What the stream says ------------------------------------------------------------------------

struct XY {
  double x, y;
};
struct Loop {
  std::vector<XY> ring;  // arcs cut into chords
  double z = 0;
  bool zSame = true;     // every element at the loop's z
  bool closed = false;
  bool joined = true;    // every element starts where the one before ended
  bool arcsSound = true; // arc ends on their circle, at most a quarter turn
  bool ended = false;    // a kind-0 move ended it
  double perimeter = 0;
};
struct Stream {
  int headers = 0, ends = 0;
  bool kindsRight = true;  // 0, then 2 ..., then 0 per loop; nothing else
  std::vector<Loop> loops;
};

double Dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

Stream Read(const std::vector<Heard>& heard) {
  Stream s;
  bool open = false;
  double lx = 0, ly = 0, lz = 0, sx = 0, sy = 0;
  Loop cur;
  for (const Heard& h : heard) {
    if (h.request == kAdv3DToolpathStart) {
      ++s.headers;
      continue;
    }
    if (h.request == kAdv3DToolpathEnd) {
      ++s.ends;
      if (open) s.kindsRight = false;
      continue;
    }
    if (h.request == kAdv3DLine && h.move.kind == 0) {
      if (open) {
        // The move away ends the loop.
        cur.ended = true;
        cur.closed = Dist(lx, ly, sx, sy) < 1e-6;
        s.loops.push_back(cur);
        open = false;
      }
      lx = h.move.x, ly = h.move.y, lz = h.move.z;
      continue;
    }
    const bool arc = h.request != kAdv3DLine;
    const int32_t kind = arc ? h.arc.kind : h.move.kind;
    if (kind != 2) s.kindsRight = false;
    if (!open) {
      cur = Loop{};
      cur.z = arc ? h.arc.sz : lz;
      sx = arc ? h.arc.sx : lx, sy = arc ? h.arc.sy : ly;
      cur.ring.push_back({sx, sy});
      if (std::fabs(lz - cur.z) > 1e-9) cur.zSame = false;
      open = true;
    }
    if (!arc) {
      if (std::fabs(h.move.z - cur.z) > 1e-9) cur.zSame = false;
      cur.perimeter += Dist(lx, ly, h.move.x, h.move.y);
      cur.ring.push_back({h.move.x, h.move.y});
      lx = h.move.x, ly = h.move.y, lz = h.move.z;
      continue;
    }
    const Adv3DArc& a = h.arc;
    if (Dist(a.sx, a.sy, lx, ly) > 1e-6) cur.joined = false;
    for (double z : {a.sz, a.ez, a.cz})
      if (std::fabs(z - cur.z) > 1e-9) cur.zSame = false;
    const double r0 = Dist(a.sx, a.sy, a.cx, a.cy), r1 = Dist(a.ex, a.ey, a.cx, a.cy);
    if (std::fabs(r0 - a.radius) > 1e-6 || std::fabs(r1 - a.radius) > 1e-6 || std::fabs(std::fabs(a.nz) - 1) > 0) cur.arcsSound = false;
    const double a0 = std::atan2(a.sy - a.cy, a.sx - a.cx);
    double sweep = std::atan2(a.ey - a.cy, a.ex - a.cx) - a0;
    if (a.nz > 0) while (sweep < 0) sweep += 2 * M_PI;
    else while (sweep > 0) sweep -= 2 * M_PI;
    if (std::fabs(sweep) > 0.5 * M_PI + 1e-6) cur.arcsSound = false;
    cur.perimeter += std::fabs(sweep) * a.radius;
    const int n = std::max(1, int(std::ceil(std::fabs(sweep) * a.radius / 0.01)));
    for (int k = 1; k <= n; ++k) {
      const double t = a0 + sweep * k / n;
      cur.ring.push_back({a.cx + a.radius * std::cos(t), a.cy + a.radius * std::sin(t)});
    }
    lx = a.ex, ly = a.ey, lz = a.ez;
  }
  if (open) s.kindsRight = false;  // a loop never ended
  return s;
}

double Area(const Loop& l) {
  bg::model::ring<bg::model::d2::point_xy<double>, true, false> ring;
  for (const XY& p : l.ring) ring.push_back({p.x, p.y});
  return std::fabs(bg::area(ring));
}

class Adv3DEngineSlice : public ::testing::Test {
 public:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-slice-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    tmp_ = tmpl;
    setenv("TMPDIR", tmp_.c_str(), 1);
    module_ = dlopen(KV_SURFMILL3, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    run_ = reinterpret_cast<Adv3DRunProc>(dlsym(module_, kAdv3DEntryName));
    ASSERT_NE(run_, nullptr);
    gSlice = &host_;
  }
  void TearDown() override {
    if (module_) dlclose(module_);
    gSlice = nullptr;
    unsetenv("TMPDIR");
    fs::remove_all(tmp_);
  }
  // Command 27 with the cutter, then the slice run of command 16.
  int32_t Slice(double diameter, double corner) {
    auto setup = SetupRecord(host_.inch, diameter, corner);
    run_(kAdv3DSlice, SliceCallback, setup.data());
    Adv3DRunRecord run;
    int progressObject = 0;
    run.progress = &progressObject;
    run.currentOp = kSliceOp;
    run.ops = {kSliceOp};
    return run_(kAdv3DGenerate, SliceCallback, &run);
  }
  std::vector<const Loop*> At(const Stream& s, double z) const {
    std::vector<const Loop*> out;
    for (const Loop& l : s.loops)
      if (std::fabs(l.z - z) < 1e-9) out.push_back(&l);
    return out;
  }
  bool WorkFolderLeft() const { return !fs::is_empty(tmp_); }

  std::string tmp_;
  void* module_ = nullptr;
  Adv3DRunProc run_ = nullptr;
  SliceHost host_;
};

// The loop is closed, ended by a kind-0 move, flat at its level, joined and made of sound arcs.
void ExpectWellFormed(const Loop& l, const char* what) {
  EXPECT_TRUE(l.closed) << what;
  EXPECT_TRUE(l.ended) << what;
  EXPECT_TRUE(l.zSame) << what;
  EXPECT_TRUE(l.joined) << what;
  EXPECT_TRUE(l.arcsSound) << what;
}

// The loop's area matches the closed form within the deviation the kernel's tolerance allows
// along its length (0.01 mm), and the loop is well formed.
void ExpectLoop(const Loop& l, double area, const char* what) {
  ExpectWellFormed(l, what);
  EXPECT_NEAR(Area(l), area, 0.01 * l.perimeter) << what << " perimeter " << l.perimeter;
}

TEST(Adv3DEngineSliceSolids, TheTestSolidsAreClosedAndPointOutward) {
  EXPECT_NEAR(Volume(Box(0, 0, 0, 40, 20, 10)), 8000, 1e-9);
  EXPECT_NEAR(Volume(SteppedBlock()), 100 * 30 * 10 + 2 * 20 * 30 * 20, 1e-9);
  EXPECT_NEAR(Volume(Cylinder(10, 96, 0, 20)), 0.5 * 96 * 100 * std::sin(2 * M_PI / 96) * 20, 1e-9);
}

// The sections of three solids for a flat end mill and a ball mill, each level's loops against
// the closed form of the section grown by the tool.
TEST_F(Adv3DEngineSlice, EachLevelsLoopsAreTheSectionGrownByTheTool) {
  const double r = 3, rb = std::sqrt(r * r - 1);  // a ball 1 mm above the top reaches 2 sqrt 2 out
  const double poly96 = 0.5 * 96 * 100 * std::sin(2 * M_PI / 96), side96 = 2 * 10 * std::sin(M_PI / 96);
  const struct Case {
    const char* what;
    std::vector<SliceTriangle> solid;
    double corner;
    double z;
    std::vector<double> areas;  // one per loop, in any order
  } cases[] = {
      {"box, flat, middle", Box(0, 0, 0, 40, 20, 10), 0, 5, {GrownRect(40, 20, r)}},
      {"box, flat, near the floor", Box(0, 0, 0, 40, 20, 10), 0, 1, {GrownRect(40, 20, r)}},
      {"box, flat, near the top", Box(0, 0, 0, 40, 20, 10), 0, 8, {GrownRect(40, 20, r)}},
      {"box, ball, middle", Box(0, 0, 0, 40, 20, 10), r, 5, {GrownRect(40, 20, r)}},
      // The ball's centre level with the top: the walls' offsets end and the corners' begin.
      {"box, ball, centre level with the top edges", Box(0, 0, 0, 40, 20, 10), r, 7, {GrownRect(40, 20, r)}},
      // The ball's centre 1 above the top: it rests on the top edges.
      {"box, ball, over the top edge", Box(0, 0, 0, 40, 20, 10), r, 8, {GrownRect(40, 20, rb)}},
      {"box, flat, above it", Box(0, 0, 0, 40, 20, 10), 0, 12, {}},
      {"box, ball, above it", Box(0, 0, 0, 40, 20, 10), r, 12, {}},
      {"steps, flat, the base", SteppedBlock(), 0, 5, {GrownRect(100, 30, r)}},
      {"steps, flat, the two steps", SteppedBlock(), 0, 20, {GrownRect(20, 30, r), GrownRect(20, 30, r)}},
      {"steps, ball, the two steps", SteppedBlock(), r, 20, {GrownRect(20, 30, r), GrownRect(20, 30, r)}},
      {"cylinder, flat", Cylinder(10, 96, 0, 20), 0, 10, {poly96 + 96 * side96 * r + M_PI * r * r}},
      {"cylinder, ball", Cylinder(10, 96, 0, 20), r, 10, {poly96 + 96 * side96 * r + M_PI * r * r}},
  };
  for (const Case& c : cases) {
    host_ = SliceHost{};
    host_.solid = c.solid;
    host_.depths = {c.z};
    EXPECT_EQ(Slice(2 * r, c.corner), 0) << c.what;
    const Stream s = Read(host_.stream);
    EXPECT_TRUE(s.kindsRight) << c.what;
    EXPECT_EQ(s.headers, 1) << c.what;
    EXPECT_EQ(s.ends, 1) << c.what;
    ASSERT_EQ(s.loops.size(), c.areas.size()) << c.what;
    // Loops and expected areas paired smallest with smallest.
    std::vector<const Loop*> got;
    for (const Loop& l : s.loops) {
      EXPECT_NEAR(l.z, c.z, 1e-9) << c.what;
      got.push_back(&l);
    }
    std::sort(got.begin(), got.end(), [](const Loop* a, const Loop* b) { return Area(*a) < Area(*b); });
    std::vector<double> want = c.areas;
    std::sort(want.begin(), want.end());
    for (size_t i = 0; i < got.size(); ++i) ExpectLoop(*got[i], want[i], c.what);
    EXPECT_FALSE(WorkFolderLeft()) << c.what;
  }
}

// Several levels in one run: each loop at its own level, in the order the host listed them,
// and a level above the solid giving none.
TEST_F(Adv3DEngineSlice, OneRunCutsEveryLevelInTheHostsOrder) {
  const double r = 2;
  host_.solid = SteppedBlock();
  host_.depths = {5, 25, 40, 15};
  ASSERT_EQ(Slice(2 * r, 0), 0);
  const Stream s = Read(host_.stream);
  EXPECT_TRUE(s.kindsRight);
  ASSERT_EQ(s.loops.size(), 5u);
  std::vector<double> order;
  for (const Loop& l : s.loops)
    if (order.empty() || order.back() != l.z) order.push_back(l.z);
  EXPECT_EQ(order, (std::vector<double>{5, 25, 15}));
  EXPECT_TRUE(At(s, 40).empty());
  ASSERT_EQ(At(s, 5).size(), 1u);
  ExpectLoop(*At(s, 5)[0], GrownRect(100, 30, r), "base");
  for (double z : {25.0, 15.0}) {
    ASSERT_EQ(At(s, z).size(), 2u) << z;
    for (const Loop* l : At(s, z)) ExpectLoop(*l, GrownRect(20, 30, r), "step");
  }
  // Progress rises to the end and never past it.
  ASSERT_FALSE(host_.progress.empty());
  EXPECT_TRUE(std::is_sorted(host_.progress.begin(), host_.progress.end()));
  EXPECT_LE(host_.progress.back(), 1.0);
}

// An inch part: the levels and the tool come in inches, the file and the loops are millimetres.
TEST_F(Adv3DEngineSlice, AnInchPartIsCutInMillimetres) {
  host_.inch = true;
  host_.solid = Box(0, 0, 0, 40, 20, 10);
  host_.depths = {0.2};  // 5.08 mm
  ASSERT_EQ(Slice(0.25, 0), 0);  // a flat mill of radius 3.175 mm
  const Stream s = Read(host_.stream);
  ASSERT_EQ(s.loops.size(), 1u);
  EXPECT_NEAR(s.loops[0].z, 5.08, 1e-9);
  ExpectLoop(s.loops[0], GrownRect(40, 20, 3.175), "inch");
}

// The host's file in the text form gives the same loops as the binary one.
TEST_F(Adv3DEngineSlice, AnAsciiFileIsReadToo) {
  double areas[2] = {};
  for (int ascii = 0; ascii < 2; ++ascii) {
    host_ = SliceHost{};
    host_.ascii = ascii == 1;
    host_.solid = Box(0, 0, 0, 40, 20, 10);
    host_.depths = {5};
    ASSERT_EQ(Slice(6, 0), 0);
    const Stream s = Read(host_.stream);
    ASSERT_EQ(s.loops.size(), 1u);
    areas[ascii] = Area(s.loops[0]);
  }
  EXPECT_NEAR(areas[0], GrownRect(40, 20, 3), 0.01 * 140);
  EXPECT_NEAR(areas[1], areas[0], 1e-6);
}

// A stop from request 1 ends the run with the stop answer; a stream already started is closed.
TEST_F(Adv3DEngineSlice, AStopEndsTheRun) {
  const struct {
    int stopAt;
    bool fileAsked;
    int headers, ends;
  } cases[] = {{0, false, 0, 0}, {1, true, 0, 0}, {2, true, 1, 1}, {3, true, 1, 1}};
  for (const auto& c : cases) {
    host_ = SliceHost{};
    host_.solid = Box(0, 0, 0, 40, 20, 10);
    host_.depths = {2, 5, 8};
    host_.stopAtProgress = c.stopAt;
    EXPECT_EQ(Slice(6, 0), kUserStop) << c.stopAt;
    const bool asked = std::count(host_.requests.begin(), host_.requests.end(), uint32_t(kAdv3DStlExport)) == 1;
    EXPECT_EQ(asked, c.fileAsked) << c.stopAt;
    const Stream s = Read(host_.stream);
    EXPECT_EQ(s.headers, c.headers) << c.stopAt;
    EXPECT_EQ(s.ends, c.ends) << c.stopAt;
    EXPECT_TRUE(s.kindsRight) << c.stopAt;
    // Stopped before the level at index stopAt - 2: only the levels before it were sent.
    EXPECT_EQ(s.loops.size(), size_t(std::max(0, c.stopAt - 2))) << c.stopAt;
    EXPECT_EQ(int(host_.progress.size()), c.stopAt + 1) << c.stopAt;
    EXPECT_FALSE(WorkFolderLeft()) << c.stopAt;
  }
}

// What the host refuses or spoils ends the run without a stream.
TEST_F(Adv3DEngineSlice, FailuresAnswerMinusOneAndStreamNothing) {
  const struct {
    const char* what;
    int32_t stlAnswer;
    bool writeFile;
    std::vector<SliceTriangle> solid;
    int32_t answer;
  } cases[] = {
      {"request 27 refused", 0, true, Box(0, 0, 0, 4, 4, 4), -1},
      {"no file written", 1, false, Box(0, 0, 0, 4, 4, 4), -1},
      {"a file without triangles", 1, true, {}, -1},
      {"only slivers", 1, true, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, -1},
  };
  for (const auto& c : cases) {
    host_ = SliceHost{};
    host_.solid = c.solid;
    host_.stlAnswer = c.stlAnswer;
    host_.writeFile = c.writeFile;
    host_.depths = {2};
    EXPECT_EQ(Slice(2, 0), c.answer) << c.what;
    EXPECT_TRUE(host_.stream.empty()) << c.what;
    EXPECT_FALSE(WorkFolderLeft()) << c.what;
  }
  // A cutter without a radius is refused before anything is asked.
  host_ = SliceHost{};
  host_.solid = Box(0, 0, 0, 4, 4, 4);
  host_.depths = {2};
  EXPECT_EQ(Slice(0, 0), -1);
  EXPECT_TRUE(host_.requests.empty());
  // No levels: nothing to slice, the solid is never asked for.
  host_ = SliceHost{};
  host_.solid = Box(0, 0, 0, 4, 4, 4);
  EXPECT_EQ(Slice(2, 0), 0);
  EXPECT_EQ(host_.requests, (std::vector<uint32_t>{kAdv3DZLevels}));
}

// The setup record is checked by its first field; a record that is not one is refused and a
// slice run then keeps the cutter it had.
TEST_F(Adv3DEngineSlice, ASetupRecordIsKnownByItsFirstField) {
  auto good = SetupRecord(false, 6, 0);
  EXPECT_EQ(run_(kAdv3DSlice, SliceCallback, good.data()), 0);
  auto bad = SetupRecord(false, 20, 0);
  bad[0] = 1;
  EXPECT_EQ(run_(kAdv3DSlice, SliceCallback, bad.data()), -1);
  EXPECT_EQ(run_(kAdv3DSlice, SliceCallback, nullptr), 0);
  host_.solid = Box(0, 0, 0, 40, 20, 10);
  host_.depths = {5};
  Adv3DRunRecord run;
  run.currentOp = kSliceOp;
  run.ops = {kSliceOp};
  ASSERT_EQ(run_(kAdv3DGenerate, SliceCallback, &run), 0);
  const Stream s = Read(host_.stream);
  ASSERT_EQ(s.loops.size(), 1u);
  ExpectLoop(s.loops[0], GrownRect(40, 20, 3), "the first cutter");
}

}  // namespace
