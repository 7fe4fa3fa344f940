#pragma once
// Lathe finish fixtures: the lathe region fixture with a fresh stock state and finish state, part
// units in millimetres, and a drawing hook that keeps what was drawn.
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"

namespace finishtest {

struct Drawn {
  CFeature f;
  int pen;
  int colour;
};
inline std::vector<Drawn>* gDrawn = nullptr;
inline void RecordDraw(const CFeature& f, int pen, int colour) {
  if (gDrawn) gDrawn->push_back({f, pen, colour});
}

// The path in order: CTOOL codes as themselves, other elements as minus their type.
inline std::vector<int32_t> Codes(CPath& p) {
  std::vector<int32_t> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    if (!p.get(i, f)) continue;
    const int32_t code = f.type == kFeatCTool ? int32_t(f.u.ctool.code) : -int32_t(f.type);
    out.push_back(code);
  }
  return out;
}

class FinishTest : public lathetest::LatheRgnTest {
 protected:
  void SetUp() override {
    LatheRgnTest::SetUp();
    if (HasFatalFailure()) return;
    ResetLatheFinishState();
    wasInch_ = PartUnitsInches();
    SetPartUnits(false);
    xAccuracy = 0.0001;
    gDrawn = &drawn_;
    PathDrawHooks h;
    h.drawPathFeature = &RecordDraw;
    SetPathDrawHooks(h);
  }
  void TearDown() override {
    SetPathDrawHooks(PathDrawHooks{});
    gDrawn = nullptr;
    ResetLatheFinishState();
    SetPartUnits(wasInch_);
    LatheRgnTest::TearDown();
  }
  LatheStockScope scope_;
  std::vector<Drawn> drawn_;
  bool wasInch_ = false;
};

}  // namespace finishtest
