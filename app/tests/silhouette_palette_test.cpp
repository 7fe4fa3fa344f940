// The CAD palette's solid-derived level as the program wires it: item 3 turns the silhouette of
// the selected faces, seen along the current CS's Z, into part geometry. A cylinder of radius
// 0.5 and height 2 stands on the world XY plane about the Z axis; the current CS is turned 90
// degrees about X, so its Z lies along the world Y axis and the cylinder is seen from the side.
// Worked by hand: the side face's normals are square to Y at world x = +0.5 and x = -0.5, so the
// silhouette is two lines from z = 0 to z = 2 there, each 2 long and 1 apart (the diameter).
#include "app/cad_palette_wiring.h"
#include "app/cadpal_wiring.h"
#include "app/tests/program_palette_files.h"
#include "app/window_table.h"
#include "document/undo/undo_manager.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_create.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"
#include "ui/dialogs/cadpalette/palette_levels.h"
#include "ui/dialogs/cadpalette/prompt_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class SilhouettePalette : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    ASSERT_NO_FATAL_FAILURE(files_.Open());
    savedPrompt_ = GetPromptWindowHooks();
    gPaletteToolKind = 12;
    gPaletteToolState = 40;
    WireCADPalette();
    WirePromptWindow();
    wired_ = true;
  }
  void TearDown() override {
    if (wired_) {
      delete WindowObjectOf(kCADPalWindow);
      DisposeCADPalImages();
      ClearCADPalToolHandlers();
      SetCADPalHooks(CADPalHooks{});
      SetSolidFeatureToolHooks(SolidFeatureToolHooks{});
      BindCurrentCADSubPalette(nullptr);
      BindPaletteState(nullptr);
      SetConstructionInputs(nullptr);
      SetPromptWindowHooks(savedPrompt_);
      SetPromptSetupHooks(PromptSetupHooks{});
      ClearWindowTable();
      gPaletteToolKind = 12;
      gPaletteToolState = 40;
      files_.Close();
    }
    OcctSolidsTest::TearDown();
    if (wired_) QDShutdown();
  }
  static void Hit(int16_t item) {
    CDlog* d = DialogObjectOf(kCADPalWindow);
    ASSERT_NE(d, nullptr);
    EventRecord e{};
    d->ItemHit(item, e);
  }
  // The live lines' ends in world coordinates, part units.
  struct Ends {
    TPt3d a, b;
  };
  static std::vector<Ends> WorldLines() {
    std::vector<Ends> out;
    for (int32_t i = 1; i <= GetLineCount(false); ++i) {
      trLine l{};
      if (!GetLineRecord(i, false, l) || !IsValidGeo(GeoRef{i, kGeoLine})) continue;
      TPt3d a{l.start[0], l.start[1], l.start[2]}, b{l.end[0], l.end[1], l.end[2]};
      const trMatrix* m = GetCSMatrix(l.cs);
      if (m) {
        TransformPos(a, *m);
        TransformPos(b, *m);
      }
      out.push_back({a, b});
    }
    return out;
  }

  apptest::ProgramPaletteFiles files_;
  bool wired_ = false;
  PromptWindowHooks savedPrompt_;
};

TEST_F(SilhouettePalette, ItemThreeOfTheSolidDerivedLevelMakesTheSideLinesOfACylinder) {
  const double u = ModellerToFactor();  // modeller units per part unit
  const double r = 0.5, h = 2;
  const int32_t cyl = Add(Cylinder(0, 0, r * u, 0, h * u), "cylinder");
  ASSERT_GT(cyl, 0);
  const CBiId body = GetSolidBiId(cyl);
  CBiFace side;
  for (int i = 0; i < CBiBody(body).n_faces(); ++i)
    if (CBiBody(body).face_n(i).surf_class() == 3) side = CBiBody(body).face_n(i);
  ASSERT_TRUE(side.is()) << "the cylinder's side face";
  // Seen from the side: the current CS turned a quarter turn about X.
  CreateCSFromPlane(TPt3d{0, 0, 0}, TPt3d{1, 0, 0}, 90, false, 1);
  const int16_t side_cs = GetCurCS();
  ASSERT_NE(side_cs, 1);
  TPt3d z{0, 0, 1};
  TransformVecCS(z, side_cs, 1);
  ASSERT_NEAR(std::fabs(z.y), 1, 1e-9) << "the current Z lies along world Y";

  ShowCADPalette();
  ASSERT_NE(OpenCADPal(), nullptr);
  Hit(7);  // the main level's solid-derived geometry
  ASSERT_EQ(gPaletteToolKind, kSolidFeatureTools);
  ASSERT_TRUE(TKIsItemEnabled(kCADPalWindow, 3));
  const int16_t wg = GetCurWG();
  const int32_t linesBefore = CountLiveLines(wg);

  // Nothing selected: nothing made, no undo step.
  const bool couldUndo = CanUndo();
  Hit(3);
  EXPECT_EQ(CountLiveLines(wg), linesBefore);
  EXPECT_EQ(CanUndo(), couldUndo);

  CSolidList& list = GetSolidSelectList();
  list.Add(cyl, side.entity(), kSolidListFace, false);
  Hit(3);
  ASSERT_EQ(CountLiveLines(wg), linesBefore + 2);
  EXPECT_EQ(CountLiveCircles(wg), 0);
  std::vector<double> xs;
  for (const Ends& e : WorldLines()) {
    EXPECT_NEAR(e.a.y, 0, 1e-6);
    EXPECT_NEAR(e.b.y, 0, 1e-6);
    EXPECT_NEAR(e.a.x, e.b.x, 1e-6) << "upright";
    EXPECT_NEAR(std::min(e.a.z, e.b.z), 0, 1e-6);
    EXPECT_NEAR(std::max(e.a.z, e.b.z), h, 1e-6) << "the height";
    xs.push_back(e.a.x);
  }
  ASSERT_EQ(xs.size(), 2u);
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], -r, 1e-6);
  EXPECT_NEAR(xs[1], r, 1e-6);
  EXPECT_NEAR(xs[1] - xs[0], 2 * r, 1e-6) << "the diameter";
  // The solid keeps its body and the user's selection.
  EXPECT_EQ(GetSolidBiId(cyl), body);
  EXPECT_TRUE(list.Contains(cyl, side.entity()));
  EXPECT_EQ(list.Count(kSolidListAny), 1);
  // One undo step takes both lines back.
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_EQ(CountLiveLines(wg), linesBefore);
}

}  // namespace
