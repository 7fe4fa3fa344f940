// Convex split of simple polygons: unchanged convex input, the L-shape's diagonal, and random
// polygons whose pieces must be convex and cover the polygon's area exactly.
#include "pathdata/convex/convex_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace {

Polygon Poly(const std::vector<std::pair<double, double>>& pts) {
  Polygon p;
  int32_t tag = 100;
  for (const auto& q : pts) {
    PolyVertex v;
    v.x = q.first;
    v.y = q.second;
    v.tag = tag++;
    p.push_back(v);
  }
  return p;
}

double Area(const Polygon& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const PolyVertex& u = p[i];
    const PolyVertex& w = p[(i + 1) % p.size()];
    a += u.x * w.y - w.x * u.y;
  }
  return a / 2;
}

// Convex and counter-clockwise (or flat): every turn is a left turn or straight.
bool IsConvexPiece(const Polygon& p) {
  if (p.size() < 3) return false;
  for (size_t i = 0; i < p.size(); ++i) {
    const PolyVertex& a = p[(i + p.size() - 1) % p.size()];
    const PolyVertex& b = p[i];
    const PolyVertex& c = p[(i + 1) % p.size()];
    const double t = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    const double scale = std::hypot(b.x - a.x, b.y - a.y) * std::hypot(c.x - b.x, c.y - b.y);
    if (t < -1e-9 * std::max(scale, 1e-300)) return false;
  }
  return Area(p) > -1e-12;
}

void ExpectConvexCover(const Polygon& poly, const std::vector<Polygon>& pieces) {
  double sum = 0;
  for (const Polygon& p : pieces) {
    EXPECT_TRUE(IsConvexPiece(p)) << "piece of " << p.size() << " vertices";
    sum += Area(p);
  }
  EXPECT_NEAR(sum, Area(poly), 1e-9 * std::max(1.0, std::fabs(Area(poly))));
}

TEST(ConvexSplit, ConvexAndSmallPolygonsComeBackUnchanged) {
  const Polygon cases[] = {
      Poly({{0, 0}, {0, 1}, {1, 0}}),                    // three vertices, clockwise
      Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}),            // convex
      Poly({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}),    // a collinear vertex is not reflex
  };
  for (const Polygon& c : cases) {
    std::vector<int32_t> reflex;
    FindReflexVertices(c, reflex);
    EXPECT_TRUE(reflex.empty());
    std::vector<Polygon> out;
    ASSERT_EQ(SplitPolygonConvex(c, out), 0);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), c.size());
    for (size_t i = 0; i < c.size(); ++i) {
      EXPECT_EQ(out[0][i].x, c[i].x);
      EXPECT_EQ(out[0][i].tag, c[i].tag);
    }
  }
}

TEST(ConvexSplit, LShapeSplitsAlongTheDiagonalFromItsReflexCorner) {
  const Polygon l = Poly({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  std::vector<int32_t> reflex;
  FindReflexVertices(l, reflex);
  ASSERT_EQ(reflex, std::vector<int32_t>{3});
  std::vector<Polygon> out;
  ASSERT_EQ(SplitPolygonConvex(l, out), 1);
  ASSERT_EQ(out.size(), 2u);
  ExpectConvexCover(l, out);
  for (const Polygon& p : out) {
    ASSERT_EQ(p.size(), 4u);
    bool hasCorner = false, hasOrigin = false;
    int diagonals = 0;
    for (const PolyVertex& v : p) {
      hasCorner |= v.x == 1 && v.y == 1;
      hasOrigin |= v.x == 0 && v.y == 0;
      if (v.tag == -1) {
        ++diagonals;
        EXPECT_EQ(v.kind, 2);
        // The diagonal's normal: square to the line from (1, 1) to (0, 0), unit length.
        EXPECT_NEAR(std::fabs(v.b.x), std::sqrt(0.5), 1e-12);
        EXPECT_NEAR(v.b.x, -v.b.y, 1e-12);
      }
    }
    EXPECT_TRUE(hasCorner && hasOrigin);
    EXPECT_EQ(diagonals, 1);
  }
}

// Star polygons with random radii, and combs: their pieces are convex and add up to the area.
TEST(ConvexSplit, ACornerWithoutAVertexInItsSectorIsCutAlongItsBisector) {
  // A narrow notch from the top: the corner at (5, 1) sees no vertex in the sector that would
  // resolve it, so the bottom edge is split below it and the cut runs straight down.
  const Polygon notch =
      Poly({{0, 0}, {10, 0}, {10, 10}, {5.5, 10}, {5, 1}, {4.5, 10}, {0, 10}});
  std::vector<Polygon> out;
  ASSERT_EQ(SplitPolygonConvex(notch, out), 1);
  ASSERT_EQ(out.size(), 2u) << "one cut, not an ear-clipped fan";
  ExpectConvexCover(notch, out);
  for (const Polygon& p : out) {
    bool foot = false, corner = false;
    for (const PolyVertex& v : p) {
      foot |= std::fabs(v.x - 5) < 1e-12 && std::fabs(v.y) < 1e-12;
      corner |= v.x == 5 && v.y == 1;
    }
    EXPECT_TRUE(foot && corner) << "both pieces hold the new vertex and the corner";
  }
  // The split bottom edge keeps its tag on both pieces.
  int bottomTags = 0;
  for (const Polygon& p : out)
    for (const PolyVertex& v : p) bottomTags += v.tag == 100;
  EXPECT_EQ(bottomTags, 2);
}

TEST(ConvexSplit, RandomPolygonsSplitIntoConvexPiecesOfTheSameArea) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> rad(0.2, 5);
  for (int n : {5, 8, 13, 40, 120, 400}) {
    for (int rep = 0; rep < 6; ++rep) {
      std::vector<std::pair<double, double>> pts;
      for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979323846 * i / n;
        const double r = rad(rng);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
      }
      const Polygon star = Poly(pts);
      std::vector<Polygon> out;
      const int32_t res = SplitPolygonConvex(star, out);
      ASSERT_GE(res, 0) << n;
      SCOPED_TRACE(testing::Message() << "star " << n << " #" << rep);
      ExpectConvexCover(star, out);
    }
  }
  for (int teeth : {1, 2, 5, 30}) {
    std::vector<std::pair<double, double>> pts{{0, 0}, {2.0 * teeth, 0}};
    for (int t = teeth - 1; t >= 0; --t) {
      pts.push_back({2.0 * t + 2, 3});
      pts.push_back({2.0 * t + 1, 3});
      pts.push_back({2.0 * t + 1, 1});
      pts.push_back({2.0 * t + 1 - 0.5, 1});
      pts.push_back({2.0 * t + 0.5, 3});
    }
    pts.back().first = 0;
    const Polygon comb = Poly(pts);
    ASSERT_GT(Area(comb), 0);
    std::vector<Polygon> out;
    ASSERT_EQ(SplitPolygonConvex(comb, out), 1) << teeth;
    ExpectConvexCover(comb, out);
  }
}

TEST(ConvexSplit, SelfCrossingPolygonIsReported) {
  const Polygon bowtie = Poly({{0, 0}, {2, 0}, {0, 2}, {2, 2}});
  std::vector<Polygon> out;
  EXPECT_EQ(SplitPolygonConvex(bowtie, out), -1);
  EXPECT_FALSE(out.empty());
}

TEST(ConvexSplit, FaceReaderPathAndSegmentHits) {
  XAccuracyScope acc(5e-5);
  const Polygon sq = Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  CFaceModel model;
  const int32_t face = BuildFaceModel(sq, {}, model);
  CFaceReader r(model, face);
  CFeature f;
  int i = 0;
  for (r.reset(); !r.at_end(); r.next(), ++i) {
    r.current(f);
    EXPECT_EQ(int32_t(f.type), kFeatLine);
    EXPECT_EQ(f.start().x, sq[size_t(i)].x);
    EXPECT_EQ(f.end().y, sq[size_t(i + 1) % 4].y);
    EXPECT_EQ(r.index(), i);
  }
  EXPECT_EQ(i, 4);
  const Polygon one = Poly({{1, 1}});
  CFaceModel oneModel;
  CFaceReader single(oneModel, BuildFaceModel(one, {}, oneModel));
  EXPECT_TRUE(single.at_end());  // a face of one fin reads as empty

  CPath p;
  p.open(2, -1);
  WritePolygonPath(sq, p);
  ASSERT_EQ(p.count(), 4);
  p.get(0, f);
  EXPECT_EQ(f.start().y, 4);  // from the last vertex to the first
  EXPECT_EQ(f.end().y, 0);
  p.close();

  TPt3d hit;
  ASSERT_TRUE(SegmentHitsPolygon(sq, {2, 2, 0}, {10, 0, 0}, hit));
  EXPECT_NEAR(hit.x, 4, 1e-12);
  EXPECT_FALSE(SegmentHitsPolygon(sq, {2, 2, 0}, {1, 0, 0}, hit));  // ends inside
  Polygon copy;
  CopyPolygon(sq, copy);
  EXPECT_EQ(copy.size(), 4u);
  EXPECT_EQ(copy[2].tag, sq[2].tag);
}

// The face model of the L-shape: one face whose loop of fins carries the polygon's vertices,
// edge data and tags, with the reflex flag on the listed corner only; the reader delivers one
// LINE per fin, the last back to the first vertex; extracting the faces gives the polygon back.
TEST(ConvexSplit, TheFaceModelHoldsThePolygonAsOneLoopOfFins) {
  Polygon l = Poly({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  l[2].kind = 2;
  l[2].a = {1, 0, 0};
  l[2].b = {0, 1, 0};
  std::vector<int32_t> reflex;
  FindReflexVertices(l, reflex);
  CFaceModel model;
  const int32_t face = BuildFaceModel(l, reflex, model);
  ASSERT_EQ(model.face_count(), 1);
  ASSERT_EQ(model.vertex_count(), 6);
  const FaceFin* first = model.face(face);
  const FaceFin* fin = first;
  for (int32_t i = 0; i < 6; ++i, fin = fin->next) {
    EXPECT_EQ(fin->vertex, i);
    EXPECT_EQ(fin->face, face);
    EXPECT_EQ(fin->reflex, i == 3 ? 1 : 0);
    EXPECT_EQ(fin->tag, 100 + i);
    EXPECT_EQ(fin->twin, nullptr);  // the polygon's own boundary
    EXPECT_EQ(fin->next->prev, fin);
    EXPECT_EQ(model.vertex(i).fin, fin);
  }
  EXPECT_EQ(fin, first);  // the loop is circular
  CFaceReader r(model, face);
  CFeature f;
  int32_t n = 0;
  for (r.reset(); !r.at_end(); r.next(), ++n) {
    r.current(f);
    EXPECT_EQ(f.start().x, l[size_t(n)].x);
    EXPECT_EQ(f.end().y, l[size_t(n + 1) % 6].y);
  }
  EXPECT_EQ(n, 6);
  EXPECT_EQ(f.end().x, 0);  // the last LINE closes on the first vertex
  std::vector<Polygon> back;
  ExtractFaces(model, back);
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(back[0].size(), l.size());
  for (size_t i = 0; i < l.size(); ++i) {
    EXPECT_EQ(back[0][i].x, l[i].x);
    EXPECT_EQ(back[0][i].kind, l[i].kind);
    EXPECT_EQ(back[0][i].b.y, l[i].b.y);
    EXPECT_EQ(back[0][i].tag, l[i].tag);
  }
}

// A comb's teeth resolved one diagonal at a time: every piece convex, the areas add up, and each
// diagonal shows up in exactly two pieces, once each way (the two fins of one edge).
TEST(ConvexSplit, EveryDiagonalIsSharedByTwoPiecesRunningOppositeWays) {
  const Polygon comb = Poly({{0, 0}, {9, 0}, {9, 3}, {8, 3}, {8, 1}, {6, 1}, {6, 3}, {5, 3}, {5, 1},
                             {3, 1}, {3, 3}, {2, 3}, {2, 1}, {0, 1}});
  std::vector<Polygon> out;
  ASSERT_EQ(SplitPolygonConvex(comb, out), 1);
  ExpectConvexCover(comb, out);
  struct Edge {
    double x0, y0, x1, y1;
  };
  std::vector<Edge> diagonals;
  for (const Polygon& p : out)
    for (size_t i = 0; i < p.size(); ++i)
      if (p[i].tag == -1) diagonals.push_back({p[i].x, p[i].y, p[(i + 1) % p.size()].x, p[(i + 1) % p.size()].y});
  ASSERT_FALSE(diagonals.empty());
  for (const Edge& e : diagonals) {
    int reversed = 0;
    for (const Edge& o : diagonals) reversed += o.x0 == e.x1 && o.y0 == e.y1 && o.x1 == e.x0 && o.y1 == e.y0;
    EXPECT_EQ(reversed, 1) << e.x0 << "," << e.y0 << " -> " << e.x1 << "," << e.y1;
  }
}

}  // namespace
