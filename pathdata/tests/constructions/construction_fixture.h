/*
 * Lets the construction code run without a user interface. A test puts numbers and entity labels
 * into in_, or references into sheet_, runs a construction, and then reads the created entities,
 * alerts and sheet codes back. SetUp points the process-wide services at these two members and
 * resets shared palette, selection and scratch state; TearDown withdraws them again. Derived
 * fixtures must keep that pairing by calling both.
 */
#pragma once
// A part document with the construction palette's inputs, the shape spreadsheet and the undo hook
// filled by the test: items by window and number, labels as text, coordinate panels, and a
// spreadsheet that records what it is told.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry/constructions/construction_io.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_services.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/tests/wg_test_support.h"
#include "platform/os.h"
#include "services/run_mode.h"

namespace constest {

// The hooks installed in SetUp are lambdas without captures, so what they read or count has to
// live outside the fixture object. Inline gives all test sources that include this header one
// copy.
inline int gUndoPushes = 0;
inline CBox3d gStockBox;
inline bool gHaveStock = false;

class FakeInputs : public ConstructionInputs {
 public:
  std::map<std::pair<int16_t, int16_t>, double> reals;
  std::map<std::pair<int16_t, int16_t>, std::string> texts;
  std::map<int16_t, TPt3d> panels;
  bool paletteOpen = true;
  std::vector<int16_t> selectedFields;

  bool IsWindowOpen(int16_t w) override { return w == kWinPalette && paletteOpen; }
  double GetItemReal(int16_t w, int16_t i) override {
    // A field that was not set reads as 0, and find keeps the lookup from adding an entry.
    auto it = reals.find({w, i});
    return it == reals.end() ? 0 : it->second;
  }
  std::string GetItemText(int16_t w, int16_t i) override {
    auto it = texts.find({w, i});
    return it == texts.end() ? std::string() : it->second;
  }
  bool HasPanelPoint(int16_t f) override { return panels.count(f) != 0; }
  bool GetPanelPoint(int16_t f, TPt3d& out) override {
    // The count is tested first because operator[] would insert an empty panel, after which
    // HasPanelPoint would answer true.
    if (!panels.count(f)) return false;
    out = panels[f];
    return true;
  }
  void SelectFieldText(int16_t item) override { selectedFields.push_back(item); }
};

class FakeSheet : public SheetLink {
 public:
  SheetInput input;
  double z = 0;
  std::vector<int16_t> results;
  std::vector<int32_t> counts;
  int advanced = 0;
  bool GetSheetInput(SheetInput& out) override {
    out = input;
    return true;
  }
  double GetSheetZ() override { return z; }
  void SetSheetZ(double v) override { z = v; }
  void SetSheetResult(int16_t code) override { results.push_back(code); }
  void SetSheetSolutionCount(int32_t n) override { counts.push_back(n); }
  void AdvanceSheetRow() override { ++advanced; }
  // Looks through all codes so far, so a test does not depend on which one came last.
  bool Reported(int16_t code) const {
    for (int16_t r : results)
      if (r == code) return true;
    return false;
  }
};

inline std::string Label(const GeoRef& r) {
  // The entity type indexes this string and so must lie between 0 and 5. A reference of type 2 in
  // slot 7 becomes "C7".
  const char* letters = "PLC??B";
  return std::string(1, letters[r.type]) + std::to_string(r.slot);
}

class ConstructionTest : public wgtest::CurveDocTest {
 protected:
  void SetUp() override {
    // The base class goes first, since it provides the document and the workgroup wg_ that the
    // rest works in.
    wgtest::CurveDocTest::SetUp();
    qvi_SetSilent(0);
    SetScriptRunning(false);
    OSKClearMessageBoxLog();
    gUndoPushes = 0;
    GeoServiceHooks hooks;
    hooks.pushUndoState = [](int32_t kind) {
      // Only pushes of kind 10 are counted; others pass without a trace.
      if (kind == 10) ++gUndoPushes;
    };
    SetGeoServiceHooks(hooks);
    gHaveStock = false;
    StockFitHooks stock;
    stock.stockBoxOfCS = [](int16_t, CBox3d* box) {
      // With no stock the box is left unwritten and false is returned, which is how each test
      // begins.
      if (!gHaveStock) return false;
      *box = gStockBox;
      return true;
    };
    SetStockFitHooks(stock);
    SetPartUnits(true);
    InstallConstructionQueries();
    SetConstructionInputs(&in_);
    SetSheetLink(&sheet_);
    SetSheetLinkMode(false);
    // Palette state, selection lists and scratch tables outlive a single test, so leftovers from
    // an earlier one are cleared here.
    ResetPaletteState();
    SetReuseIntersectionPoint(false);
    GetGeoSelectList().Clear(false);
    GetPostSelList().Clear(false);
    ClearScratchTables();
  }
  void TearDown() override {
    // in_ and sheet_ are destroyed with the fixture, so the global pointers to them must be gone
    // before that.
    SetConstructionInputs(nullptr);
    SetSheetLink(nullptr);
    SetSheetLinkMode(false);
    SetStockFitHooks({});
    SetAppStateQuery(nullptr);
    SetSolutionCSQuery(nullptr);
    ResetPaletteState();
    GetGeoSelectList().Clear(false);
    GetPostSelList().Clear(false);
    ClearScratchTables();
    wgtest::CurveDocTest::TearDown();
  }

  void Item(int16_t item, double v, int16_t window = kWinPalette) { in_.reals[{window, item}] = v; }
  // Entities are entered as their text labels, the way the palette fields hold them, so the
  // construction has to parse them back.
  void Entity(int16_t item, const GeoRef& r) { in_.texts[{kWinPalette, item}] = Label(r); }
  GeoRef Circle(double cx, double cy, double r, double z = 0) {
    trCircle c{};
    // Start and end are the same point at angle 0, which makes this a whole circle.
    c.start[0] = c.end[0] = cx + r;
    c.start[1] = c.end[1] = cy;
    c.start[2] = c.end[2] = z;
    c.radius = r;
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.centre[2] = z;
    // Construction references are set to none explicitly, as a zeroed GeoRef is not relied on to
    // mean that.
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    return MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  }
  GeoRef Line3(double x0, double y0, double z0, double x1, double y1, double z1) {
    trLine l{};
    l.start[0] = x0; l.start[1] = y0; l.start[2] = z0;
    l.end[0] = x1; l.end[1] = y1; l.end[2] = z1;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    return MakeGeoRef(CreateLine(wg_, l, false, false), kGeoLine);
  }
  // These are numbers of live entities, while the readers below take slots. The two can be used
  // for each other only while nothing of that type has been deleted.
  int Points() { return CountLivePoints(wg_); }
  int Lines() { return CountLiveLines(wg_); }
  int Circles() { return CountLiveCircles(wg_); }
  TPt3d PointAt(int32_t slot) {
    trPoint p;
    GetPointRecord(slot, false, p);
    return {p.x, p.y, p.z};
  }
  trLine LineRec(int32_t slot) {
    trLine l;
    GetLineRecord(slot, false, l);
    return l;
  }
  trCircle CircleRec(int32_t slot) {
    trCircle c;
    GetCircleRecord(slot, false, c);
    return c;
  }
  static std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) texts.push_back(r.text);
    return texts;
  }

  FakeInputs in_;
  FakeSheet sheet_;
};

}  // namespace constest
