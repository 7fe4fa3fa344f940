// From a selection of entities to path elements: the shapes the builder traces, turned into
// elements, must follow the entities end to end with matching points and parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/select_list.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/memory.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/tests/shape_test_support.h"

using namespace shapetest;

namespace {

class SelectionToPath : public ShapeGeoTest {
 protected:
  XAccuracyScope accuracy_{5e-5};
};

// What one element must be: its kind, its entity and its two ends.
struct Want {
  int32_t type;
  int ref;  // index into the case's entities
  TPt3d start, end;
};

struct Scene {
  std::vector<GeoRef> entities;  // in the order the case names them
  std::vector<GeoRef> selection;
  ShapeTraceFlags flags;
  std::vector<std::vector<Want>> shapes;
};

// An element's points lie on its entity, and its ends are the entity's points at the
// parameters the entity gives them.
void ExpectOnEntity(const CFeature& f, const GeoRef& ref, int16_t cs) {
  for (const TPt3d& p : {f.start(), f.end()}) {
    const double t = GeoParamOfPoint(ref, p, cs, false);
    TPt3d q;
    ASSERT_TRUE(EvalGeoPointAt(ref, t, cs, q));
    ExpectPt(q, p, 1e-6);
  }
  if (f.type == kFeatSpline) {
    Geom::Spline s;
    ASSERT_TRUE(f.get_spline(s));
    for (int i = 1; i < 8; ++i) {
      const TPt3d p = s.eval(i / 8.0);
      TPt3d q;
      ASSERT_TRUE(EvalGeoPointAt(ref, GeoParamOfPoint(ref, p, cs, false), cs, q));
      ExpectPt(q, p, 1e-6);
    }
  }
  if (f.type == kFeatCircle) {
    TPt3d mid = ArcMidPoint(FeatureCircleGeo(f), nullptr);
    TPt3d q;
    ASSERT_TRUE(EvalGeoPointAt(ref, GeoParamOfPoint(ref, mid, cs, false), cs, q));
    ExpectPt(q, mid, 1e-6);
  }
}

TEST_F(SelectionToPath, SelectionsBecomeElementsThatFollowTheirEntities) {
  std::vector<std::pair<std::string, Scene>> scenes;
  ShapeTraceFlags openToo;
  openToo.closedWanted = true;
  openToo.openWanted = true;
  ShapeTraceFlags closedOnly;
  closedOnly.closedWanted = true;
  closedOnly.openWanted = false;

  {  // An open chain A-B-C-D of lines, selected by its middle line: the whole chain, from A.
    Scene s;
    const GeoRef a = Point({0, 0, 0}), b = Point({3, 0, 0}), c = Point({3, 4, 0}), d = Point({7, 4, 0});
    s.entities = {Line(a, b), Line(b, c), Line(c, d)};
    s.selection = {s.entities[1]};
    s.flags = openToo;
    s.shapes = {{{kFeatLine, 0, {0, 0, 0}, {3, 0, 0}},
                 {kFeatLine, 1, {3, 0, 0}, {3, 4, 0}},
                 {kFeatLine, 2, {3, 4, 0}, {7, 4, 0}}}};
    scenes.emplace_back("open chain", s);
  }
  {  // A closed square, every side selected: one shape from the middle of its lowest entity.
    Scene s;
    const GeoRef a = Point({10, 0, 0}), b = Point({12, 0, 0}), c = Point({12, 2, 0}), d = Point({10, 2, 0});
    s.entities = {Line(a, b), Line(b, c), Line(c, d), Line(d, a)};
    s.selection = {s.entities[2], s.entities[0], s.entities[3], s.entities[1]};
    s.flags = closedOnly;
    s.shapes = {{{kFeatLine, 0, {11, 0, 0}, {12, 0, 0}},
                 {kFeatLine, 1, {12, 0, 0}, {12, 2, 0}},
                 {kFeatLine, 2, {12, 2, 0}, {10, 2, 0}},
                 {kFeatLine, 3, {10, 2, 0}, {10, 0, 0}},
                 {kFeatLine, 0, {10, 0, 0}, {11, 0, 0}}}};
    scenes.emplace_back("closed loop", s);
  }
  {  // A triangle and a spur chain of two lines ending on its corner through a point of its own:
     // two shapes.
    Scene s;
    const GeoRef a = Point({20, 0, 0}), b = Point({24, 0, 0}), c = Point({20, 3, 0});
    const GeoRef e = Point({28, 6, 0}), f = Point({26, 3, 0}), g = Point({24, 0, 0});
    s.entities = {Line(a, b), Line(b, c), Line(c, a), Line(e, f), Line(f, g)};
    s.selection = {s.entities[0], s.entities[3], s.entities[1], s.entities[4], s.entities[2]};
    s.flags = openToo;
    s.shapes = {{{kFeatLine, 0, {22, 0, 0}, {24, 0, 0}},
                 {kFeatLine, 1, {24, 0, 0}, {20, 3, 0}},
                 {kFeatLine, 2, {20, 3, 0}, {20, 0, 0}},
                 {kFeatLine, 0, {20, 0, 0}, {22, 0, 0}}},
                {{kFeatLine, 3, {28, 6, 0}, {26, 3, 0}},
                 {kFeatLine, 4, {26, 3, 0}, {24, 0, 0}}}};
    scenes.emplace_back("loop and spur", s);
  }
  {  // A lone circle: one full circle from its top.
    Scene s;
    s.entities = {Circle({40, 0, 0}, 2, 1)};
    s.selection = s.entities;
    s.flags = closedOnly;
    s.shapes = {{{kFeatCircle, 0, {40, 2, 0}, {40, 2, 0}}}};
    scenes.emplace_back("circle", s);
  }
  {  // Line, arc, curve, arc, line: selected by the first line.
    Scene s;
    const GeoRef a = Point({50, 0, 0}), b = Point({52, 0, 0}), c = Point({54, 2, 0}), d = Point({58, 2, 0}),
                 e = Point({60, 4, 0}), f = Point({60, 6, 0});
    const GeoRef l1 = Line(a, b);
    const GeoRef arc1 = Arc(b, c, {52, 2, 0}, 1);
    const GeoRef curve = Curve(Quadratic({54, 2, 0}, {56, 4, 0}, {58, 2, 0}), &c, &d);
    const GeoRef arc2 = Arc(d, e, {58, 4, 0}, 1);
    const GeoRef l2 = Line(e, f);
    s.entities = {l1, arc1, curve, arc2, l2};
    s.selection = {l1};
    s.flags = openToo;
    s.shapes = {{{kFeatLine, 0, {50, 0, 0}, {52, 0, 0}},
                 {kFeatCircle, 1, {52, 0, 0}, {54, 2, 0}},
                 {kFeatSpline, 2, {54, 2, 0}, {58, 2, 0}},
                 {kFeatCircle, 3, {58, 2, 0}, {60, 4, 0}},
                 {kFeatLine, 4, {60, 4, 0}, {60, 6, 0}}}};
    scenes.emplace_back("arcs and splines", s);
  }

  for (auto& [name, s] : scenes) {
    SCOPED_TRACE(name);
    CSelectList& sel = GetGeoSelectList();
    sel.Clear(false);
    for (const GeoRef& r : s.selection) sel.Add(r, false);
    ASSERT_EQ(size_t(sel.Count()), s.selection.size());
    Handle list = nullptr;
    const ShapeTraceFlags& f = s.flags;
    const int16_t n = BuildSelectedShapes(&list, f.closedWanted, f.openWanted, f.vertexStart, f.latheHandling,
                                          f.pointFirstRefFirst, f.startAtSelection, f.selectionMode3, f.stockBox);
    // Tracing clears flags on its way; the selection is whole again afterwards.
    for (const GeoRef& r : s.selection) EXPECT_TRUE(IsGeoSelected(r, false));
    ASSERT_EQ(size_t(n), s.shapes.size());
    const std::vector<trShapeRec> recs = ShapeListRecords(list);
    ASSERT_EQ(recs.size(), s.shapes.size());
    for (size_t k = 0; k < recs.size(); ++k) {
      SCOPED_TRACE(k);
      CPath p;
      ASSERT_TRUE(p.open(2, -1));
      trShapeRec copy = recs[k];
      ShapeToPath(p, copy, cs_);
      const auto out = Elements(p);
      const auto& want = s.shapes[k];
      ASSERT_EQ(out.size(), want.size());
      for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(int32_t(out[i].type), want[i].type);
        const GeoRef ref = s.entities[size_t(want[i].ref)];
        EXPECT_EQ(out[i].u.std_feat.ref, ref);
        ExpectPt(out[i].start(), want[i].start, 1e-9);
        ExpectPt(out[i].end(), want[i].end, 1e-9);
        ExpectOnEntity(out[i], ref, cs_);
        if (i > 0) ExpectPt(out[i].start(), out[i - 1].end(), 1e-12);
      }
      // The shape's own end parameters are those of its end points on its end entities.
      TPt3d q;
      ASSERT_TRUE(EvalGeoPointAt(recs[k].firstGeo, recs[k].startParam, cs_, q));
      ExpectPt(q, out.front().start(), 1e-6);
      ASSERT_TRUE(EvalGeoPointAt(recs[k].lastGeo, recs[k].endParam, cs_, q));
      ExpectPt(q, out.back().end(), 1e-6);
    }
    if (list) DisposeHandle(list);
    sel.Clear(false);
  }
}

}  // namespace
