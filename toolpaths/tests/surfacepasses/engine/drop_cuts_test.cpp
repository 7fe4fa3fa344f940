#include "toolpaths/surfacepasses/engine/drop_cuts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "toolpaths/tests/surfacepasses/engine/drop_test_meshes.h"

namespace {

using namespace SurfEngine;
using namespace SurfEngineTest;

// The corner-centre height over a sphere of radius rs about the origin, the axis at plan
// distance rho from its centre: the flat bottom on the top while it covers it, else the corner
// ring's nearest point at rs + r from the centre.
double SphereArc(const DropTool& t, double rs, double rho) {
  const double a = t.FlatRadius();
  if (rho <= a) return rs + t.cornerRadius;
  const double k = rho - a, big = rs + t.cornerRadius;
  return std::sqrt(big * big - k * k);
}

// The exact contact normal there is within 60 degrees of vertical.
bool SteepAtMost60(const DropTool& t, double rs, double rho) {
  return rho - t.FlatRadius() <= (rs + t.cornerRadius) * std::sin(std::numbers::pi / 3);
}

TEST(DropCuts, HemisphereChordsFollowTheExactArc) {
  const double rs = 10, tessTol = 0.001, chordTol = 0.01;
  double sag = 0;
  const DropMesh mesh = SphereCap(rs, tessTol, 0, &sag);
  ASSERT_LE(sag, tessTol);
  const DropIndex index(mesh);
  const double ang = 0.7;
  // The default first step already keeps within the tolerance here; a coarse one of 4 (a sag
  // of about 0.18 on the arc) leaves it to the splitting.
  for (double step : {0.0, 4.0})
  for (const DropTool& tool : {DropTool{1, 1}, DropTool{1, 0.3}, DropTool{1, 0}}) {
    SCOPED_TRACE("corner radius " + std::to_string(tool.cornerRadius) + " step " + std::to_string(step));
    const CutLine line{{0, 0, 3}, {std::sin(ang), -std::cos(ang), 0}, chordTol, step};
    std::vector<CutChord> chords;
    ASSERT_TRUE(CutsAlongLine(index, tool, line, index.Box(), chords));
    ASSERT_GT(chords.size(), 10u);
    int checked = 0;
    for (size_t i = 0; i < chords.size(); ++i) {
      const CutChord& c = chords[i];
      ASSERT_LT(c.start.u, c.end.u);
      // One run over the whole dome: each chord starts where the last one ended.
      if (i > 0) {
        ASSERT_EQ(c.start.u, chords[i - 1].end.u);
      }
      for (const CutPoint* p : {&c.start, &c.end}) {
        // The triangle named is the one touched: the contact lies in its plane.
        ASSERT_LT(p->triangle, mesh.TriangleCount());
        const TPt3d& a = mesh.vertices[mesh.indices[3 * p->triangle]];
        TPt3d tn = Cross(mesh.vertices[mesh.indices[3 * p->triangle + 1]] - a,
                         mesh.vertices[mesh.indices[3 * p->triangle + 2]] - a);
        tn *= 1.0 / tn.length();
        EXPECT_NEAR(Dot(p->contact - a, tn), 0, 1e-9);
        EXPECT_LE(p->height, SphereArc(tool, rs, std::abs(p->u)) + 1e-9);
        EXPECT_NEAR(p->normal.length(), 1, 1e-9);
        EXPECT_GT(p->normal.z, 0);
        // The contact lies on the plane's line shifted to the cutter: on the cutter's surface.
        EXPECT_NEAR(GapAbove(tool, p->u * std::cos(ang), p->u * std::sin(ang), p->height, p->contact), 0, 1e-9);
      }
      const double um = 0.5 * (c.start.u + c.end.u), zm = 0.5 * (c.start.height + c.end.height);
      if (!SteepAtMost60(tool, rs, std::abs(um))) continue;
      ++checked;
      const double exact = SphereArc(tool, rs, std::abs(um));
      EXPECT_LE(zm, exact + 1e-9) << um;
      EXPECT_GE(zm, exact - chordTol - 2 * tessTol) << um;
    }
    EXPECT_GT(checked, 10);
    // The run reaches from rim to rim: contact ends where the footprint leaves the equator.
    EXPECT_NEAR(chords.front().start.u, -(rs + tool.radius), 2 * chordTol);
    EXPECT_NEAR(chords.back().end.u, rs + tool.radius, 2 * chordTol);
  }
}

// Two plateaus at Z 1 over x in [0, 2] and [5, 7]: a flat cutter of radius 1 along X rides
// them over [-1, 3] and [4, 8], a point over the plateaus themselves, with the gap between
// found by bisection whether the first samples fall in the gap or straddle it.
TEST(DropCuts, ContactStartsAndEndsAreBisected) {
  DropMesh m;
  for (double x0 : {0.0, 5.0}) {
    AddTriangle(m, {x0, -5, 1}, {x0 + 2, -5, 1}, {x0 + 2, 5, 1});
    AddTriangle(m, {x0, -5, 1}, {x0 + 2, 5, 1}, {x0, 5, 1});
  }
  const DropIndex index(m);
  struct Case {
    const char* name;
    DropTool tool;
    double expect[2][2];
  };
  for (const Case& k : {Case{"flat", {1, 0}, {{-1, 3}, {4, 8}}}, Case{"point", {0, 0}, {{0, 2}, {5, 7}}}})
  for (double step : {0.0, 10.0}) {
    SCOPED_TRACE(std::string(k.name) + " step " + std::to_string(step));
    const CutLine line{{0, 0, 0}, {0, -1, 0}, 0.01, step};  // d = (1, 0): u is x
    std::vector<CutChord> chords;
    ASSERT_TRUE(CutsAlongLine(index, k.tool, line, index.Box(), chords));
    ASSERT_FALSE(chords.empty());
    double runStart = chords.front().start.u;
    std::vector<std::pair<double, double>> runs;
    for (size_t i = 0; i < chords.size(); ++i) {
      EXPECT_EQ(chords[i].start.height, 1);
      EXPECT_EQ(chords[i].end.height, 1);
      if (i + 1 == chords.size() || chords[i + 1].start.u != chords[i].end.u) {
        runs.push_back({runStart, chords[i].end.u});
        if (i + 1 < chords.size()) runStart = chords[i + 1].start.u;
      }
    }
    ASSERT_EQ(runs.size(), 2u);
    const auto& expect = k.expect;
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(runs[k].first, expect[k][0], 1e-4);
      EXPECT_NEAR(runs[k].second, expect[k][1], 1e-4);
      // Bisection keeps the contact side: the run never reaches past the exact end.
      EXPECT_GE(runs[k].first, expect[k][0] - 1e-12);
      EXPECT_LE(runs[k].second, expect[k][1] + 1e-12);
    }
  }
}

bool SamePoint(const CutPoint& a, const CutPoint& b) {
  return a.u == b.u && a.height == b.height && a.contact.x == b.contact.x && a.contact.y == b.contact.y &&
         a.contact.z == b.contact.z && a.normal.x == b.normal.x && a.normal.y == b.normal.y &&
         a.normal.z == b.normal.z && a.triangle == b.triangle;
}

// A range asks for part of the line: what comes back is a stretch of the whole line's chords,
// bit for bit and in order, holding every one of them that reaches into the range. Over the
// dome (one long run) and over two plateaus (runs that start and end, a gap between), with
// ranges inside a run, across a run's end, inside the gap, beyond the line, empty and turned
// round; a NaN bound leaves the whole line.
TEST(DropCuts, ARangeGivesTheWholeLinesChordsThatReachIntoIt) {
  DropMesh plateaus;
  for (double x0 : {0.0, 5.0}) {
    AddTriangle(plateaus, {x0, -5, 1}, {x0 + 2, -5, 1}, {x0 + 2, 5, 1});
    AddTriangle(plateaus, {x0, -5, 1}, {x0 + 2, 5, 1}, {x0, 5, 1});
  }
  const DropMesh dome = SphereCap(10, 0.01, 0);
  struct Mesh {
    const char* name;
    const DropMesh* mesh;
    CutLine line;
  };
  const Mesh meshes[] = {{"dome", &dome, {{0, 0.3, 0}, {0, -1, 0}, 0.005, 0}},
                         {"plateaus", &plateaus, {{0, 0, 0}, {0, -1, 0}, 0.01, 0}}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<double, double> ranges[] = {{-3.3, -2.9}, {2.95, 4.5}, {3.2, 3.8}, {-0.6, 7.7},
                                              {-40, -20},   {20, 40},    {1.5, 1.5}, {6, 2},
                                              {-1e9, 1e9},  {nan, 2}};
  const DropTool tool{1, 1};
  for (const Mesh& m : meshes) {
    const DropIndex index(*m.mesh);
    std::vector<CutChord> whole;
    ASSERT_TRUE(CutsAlongLine(index, tool, m.line, index.Box(), whole));
    ASSERT_GT(whole.size(), 20u);
    for (const auto& [lo, hi] : ranges) {
      SCOPED_TRACE(std::string(m.name) + " range " + std::to_string(lo) + " " + std::to_string(hi));
      CutLine ranged = m.line;
      ranged.lo = lo, ranged.hi = hi;
      std::vector<CutChord> part;
      ASSERT_TRUE(CutsAlongLine(index, tool, ranged, index.Box(), part));
      const bool whole_line = std::isnan(lo);
      size_t at = 0;
      if (!part.empty()) {
        while (at < whole.size() && !SamePoint(whole[at].start, part[0].start)) ++at;
        ASSERT_LT(at, whole.size()) << "a chord the whole line does not give";
      }
      ASSERT_LE(at + part.size(), whole.size());
      for (size_t k = 0; k < part.size(); ++k) {
        ASSERT_TRUE(SamePoint(part[k].start, whole[at + k].start)) << k;
        ASSERT_TRUE(SamePoint(part[k].end, whole[at + k].end)) << k;
      }
      for (size_t k = 0; k < whole.size(); ++k) {
        const bool reaches = whole_line || (whole[k].start.u < hi && whole[k].end.u > lo);
        if (reaches) EXPECT_TRUE(k >= at && k < at + part.size()) << "chord " << k << " at " << whole[k].start.u;
      }
      if (whole_line) EXPECT_EQ(part.size(), whole.size());
    }
  }
}

TEST(DropCuts, UnusableRequestsAndMissingLines) {
  const DropMesh mesh = Pyramid();
  const DropIndex index(mesh);
  std::vector<CutChord> chords;
  struct Bad {
    std::string name;
    DropTool tool;
    CutLine line;
  };
  const Bad bad[] = {
      {"vertical normal", {1, 1}, {{0, 0, 0}, {0, 0, 1}, 0.01}},
      {"zero tolerance", {1, 1}, {{0, 0, 0}, {1, 0, 0}, 0}},
      {"negative step", {1, 1}, {{0, 0, 0}, {1, 0, 0}, 0.01, -1}},
      {"radius not a number", {NAN, 0}, {{0, 0, 0}, {1, 0, 0}, 0.01}},
      {"radius infinite", {INFINITY, 0}, {{0, 0, 0}, {1, 0, 0}, 0.01}},
      {"negative radius", {-1, 0}, {{0, 0, 0}, {1, 0, 0}, 0.01}},
      {"corner above radius", {1, 2}, {{0, 0, 0}, {1, 0, 0}, 0.01}},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    chords.assign(1, CutChord{});
    EXPECT_FALSE(CutsAlongLine(index, b.tool, b.line, index.Box(), chords));
    EXPECT_TRUE(chords.empty());
  }
  DropMesh broken = mesh;
  broken.indices[0] = 99;
  const DropIndex brokenIndex(broken);
  chords.assign(1, CutChord{});
  EXPECT_FALSE(CutsAlongLine(brokenIndex, {1, 1}, {{0, 0, 0}, {1, 0, 0}, 0.01}, index.Box(), chords));
  EXPECT_TRUE(chords.empty());
  // A line at x = 2.5 misses the pyramid's box [-1, 1] grown by R = 1.
  chords.assign(1, CutChord{});
  EXPECT_TRUE(CutsAlongLine(index, {1, 1}, {{2.5, 0, 0}, {1, 0, 0}, 0.01}, index.Box(), chords));
  EXPECT_TRUE(chords.empty());
  // At x = 1.5 it meets the grown box and the ball reaches the base corners.
  EXPECT_TRUE(CutsAlongLine(index, {1, 1}, {{1.5, 0, 0}, {1, 0, 0}, 0.01}, index.Box(), chords));
  EXPECT_FALSE(chords.empty());
}

}  // namespace
