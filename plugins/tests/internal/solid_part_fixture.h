#pragma once
// A new part with the OpenCASCADE modeller module behind its solid table, for the internal
// interface's solid functions, and the bodies those tests make (metres): revolved profiles, a
// B-spline sheet, a block with a three-sided hole, a body of two blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/undo/undo_seams.h"
#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/tests/support/test_skip.h"
#include "plugins/internal/pxa.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"

namespace solidpart {

constexpr double kPi = 3.14159265358979323846;

inline void Profile(const std::vector<CBiPoint>& pts) {
  for (size_t i = 0; i + 1 < pts.size(); ++i) BiShapeEdgeLine(pts[i], pts[i + 1]);
}

inline CBiId Revolved(const std::vector<CBiPoint>& pts) {
  BiShapeListBegin();
  BiShapeBegin();
  Profile(pts);
  BiShapeEnd();
  BiShapeListEnd();
  return BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * kPi);
}

// A sheet of one B-spline face: quadratic in u over three rows of control points, raised in the
// middle so that no plane fits it.
inline CBiId SplineSheet() {
  const double ku[] = {0, 0, 0, 1, 1, 1}, kv[] = {0, 0, 1, 1};
  std::vector<SBiSplineControl> c;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) c.push_back({0.01 * i, 0.01 * j, i == 1 ? 0.005 : 0.0, 1});
  return BiSheetSurf(0, 0, 0, 2, 1, 6, 4, 3, 2, ku, kv, c.data(), 0, nullptr, 0, 0);
}

// A block 40 x 30 x 10 mm with a triangular hole right through it.
inline CBiId HoledBlock() {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.01});
  BiShapeListBegin();
  BiShapeBegin();
  Profile({{0.01, 0.01, -0.005}, {0.03, 0.01, -0.005}, {0.02, 0.02, -0.005}, {0.01, 0.01, -0.005}});
  BiShapeEnd();
  BiShapeListEnd();
  const CBiId prism = BiShapeExtrude(1, CBiVector(0, 0, 0.02), 0, 1);
  return BiBoolean(block, prism, kBiSubtraction);
}

inline CBiId TwoBlocks() {
  const CBiId a = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  const CBiId b = BiPrimitiveBlock({0.02, 0, 0}, {0.03, 0.01, 0.01});
  return BiBoolean(a, b, kBiUnion);
}

// Every face tag of a body in walk order, through the body interface.
inline std::vector<int32_t> Faces(CBiId body) {
  std::vector<int32_t> out;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) out.push_back(int32_t(f.entity()));
  return out;
}
inline std::vector<int32_t> Edges(CBiId body) {
  std::vector<int32_t> out;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) out.push_back(int32_t(e.entity()));
  return out;
}


class OcctSolidPart : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("pxa.ekvx"));
    ASSERT_TRUE(SolidTableLoaded());
    Units(false);
    ASSERT_TRUE(SetCurCS(1, false));
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().ClearHighlightFlag();
    savedUndo_ = GetUndoRefreshHooks();
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    while (pxa_PopSolSelectedList()) {
    }
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().SetHighlightFlag();
    SetUndoRefreshHooks(savedUndo_);
    parttest::PartFlowTest::TearDown();
    SetSolidTableHooks(SolidTableHooks{});
    if (IsModellerLoaded()) BiDatabaseClose();
    ResetModellerScale();
    bi::InstallTestKit();  // the other tests of this program run on the test kit
  }
  // The open part's own units (which the unit queries read) and the modeller scale with them.
  static void Units(bool inches) {
    rPart.info.units = inches ? 1 : 0;
    SetPartUnits(inches);
    SetModellerScale(inches);
  }
  static int32_t Add(CBiId body, const char* name, int16_t cs = 1) {
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = cs;
    return AddSolidToList(r, name);
  }
  static int32_t Tag(int32_t solid) { return int32_t(CBiBody(GetSolidBiId(solid)).entity()); }
  // The face of the body whose box centre is nearest p (metres).
  static int32_t FaceNear(CBiId body, CBiPoint p) {
    int32_t best = 0;
    double d = 1e300;
    for (int32_t f : Faces(body)) {
      const CBiBBox b = CBiFace(UBiEntity(f)).precise_bbox();
      const CBiPoint c{(b.minpnt.x + b.maxpnt.x) / 2, (b.minpnt.y + b.maxpnt.y) / 2, (b.minpnt.z + b.maxpnt.z) / 2};
      if ((c - p).length() < d) d = (c - p).length(), best = f;
    }
    return best;
  }
  UndoRefreshHooks savedUndo_;
  bool started_ = false;
};


}  // namespace solidpart
