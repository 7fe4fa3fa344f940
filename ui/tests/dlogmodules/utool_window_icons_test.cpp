// The utility tools' icons in the geometry window, over the drawn toolpath of their operation:
// what the markers dialog's stepping and a click on a tool leave on the window's pixels. The
// tools stand where their toolpath points project in a turned view, worked out here from the
// view's own numbers; the icons are the program's pictures and cursors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "display/geowindow/ctool_drawing.h"
#include "display/geowindow/geo_pass.h"
#include "display/pathcache/toolpath_refresh.h"
#include "display/tests/pathcache/path_window_fixture.h"
#include "platform/events.h"
#include "platform/modules.h"
#include "platform/resources.h"
#include "services/ctool.h"
#include "services/geo_tool.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/toolkit_hooks.h"
#include "tools/utility/utool.h"
#include "ui/dlogmodules/dlog_callbacks.h"
#include "ui/dlogmodules/dlog_modules.h"

namespace {

using pathwindow::kHeight;
using pathwindow::kWidth;

const std::string kModules = std::string(KV_TEST_DLOG_MODULE_DIR) + "full";
int16_t gImages = -1;

// The images file beside the language file, as the program folder has it.
std::string ImagesPath() {
  const std::string lang = KV_LANGUAGE_FILE;
  return lang.substr(0, lang.rfind('/') + 1) + "images.rsc";
}

uint32_t Rgb(const RGBColor& c) {
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// The icons' colours: the selected icon's ring, and the disc of a feed-rate and of a dwell tool.
constexpr uint32_t kRing = 0xFAD200, kFeedDisc = 0xC82828, kDwellDisc = 0x1496A0;

// The view: 40 pixels a unit, turned 30 degrees about Z, the world origin at the window's centre.
constexpr double kZoom = 40, kTurn = 30 * M_PI / 180;

class UToolWindowIcons : public pathwindow::PathWindowTest {
 protected:
  void SetUp() override {
    // The program's files first, as at start-up: the part opened after them searches down to
    // the program's cursors.
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
    gImages = openresfile(ImagesPath().c_str(), fsRdPerm);
    ASSERT_GT(gImages, 0) << ImagesPath();
    PathWindowTest::SetUp();
    if (HasFatalFailure()) return;
    savedHooks_ = GetToolkitHooks();
    ToolkitHooks t = savedHooks_;
    t.imagesFile = [] { return gImages; };
    SetToolkitHooks(t);
    gPicCache.Clear();
    // The module of the tests with its answers put back: the shown kind 0, not every kind.
    module_ = LoadModule(kModules + "/AuxMarkerDlg.so");
    ASSERT_NE(module_, nullptr) << LastModuleError();
    ModuleEntry<void (*)()>(module_, "test_reset")();
    SetDlogModuleFolder(kModules);
    InitUToolTable();
    InstallCToolDrawing();

    ViewRecord& v = CurrentView();
    v.zoom = kZoom;
    const double c = std::cos(kTurn), s = std::sin(kTurn);
    v.orientation.m[0][0] = c, v.orientation.m[0][1] = -s;
    v.orientation.m[1][0] = s, v.orientation.m[1][1] = c;
    ClassifyMatrix(v.orientation);
    ClearViewMatrixCache();
  }
  void TearDown() override {
    DestroyAllDlogModules();
    SetDlogModuleFolder("");
    ClearCurUToolSet();
    DeleteAllUTools();
    SetCToolDrawServices(CToolDrawServices{});
    SetMouseState(::Point{0, 0}, false);
    gPicCache.Clear();
    SetToolkitHooks(savedHooks_);
    const int16_t doc = refnums.docRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    gImages = -1;
    PathWindowTest::TearDown();
  }

  // Where a world point lies in the window: the view's turn, zoom and pan applied by hand.
  static ::Point Projected(double x, double y) {
    const ViewRecord& v = CurrentView();
    const double qx = std::cos(kTurn) * x - std::sin(kTurn) * y;
    const double qy = std::sin(kTurn) * x + std::cos(kTurn) * y;
    return ::Point{int16_t(std::lround(-v.zoom * qy + v.panY)), int16_t(std::lround(v.zoom * qx + v.panX))};
  }

  // The look of the window round a point: the pixels of each colour within 9 pixels of it (an
  // icon is 16 pixels square, centred on its point).
  struct Look {
    int ring = 0, feed = 0, dwell = 0;
  };
  Look LookAt(::Point p) const {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(reinterpret_cast<GrafPtr>(window_));
    Look look;
    for (int v = p.v - 9; v <= p.v + 9; ++v)
      for (int h = p.h - 9; h <= p.h + 9; ++h) {
        RGBColor c;
        GetCPixel(int16_t(h), int16_t(v), &c);
        const uint32_t rgb = Rgb(c);
        look.ring += rgb == kRing;
        look.feed += rgb == kFeedDisc;
        look.dwell += rgb == kDwellDisc;
      }
    SetPort(saved);
    return look;
  }
  // Plain: the disc of its kind, no ring. Selected: the ring round a smaller disc of its kind.
  static void ExpectIcon(const Look& look, bool dwell, bool selected, const char* what) {
    const int disc = dwell ? look.dwell : look.feed;
    if (selected) {
      EXPECT_GE(look.ring, 60) << what;
      EXPECT_GE(disc, 60) << what;
      EXPECT_LT(disc, 120) << what << ": the ring covers the disc's edge";
    } else {
      EXPECT_EQ(look.ring, 0) << what;
      EXPECT_GE(disc, 150) << what;
    }
  }

  // Operation 1 on the shipped 3-axis mill: a plunge, a feed along X (element 1) and one along Y
  // (element 2), drawn in the window and kept as its image.
  void DrawnLPath() {
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatRapid, {-1.5, -1, 0.5}, {-1.5, -1, -0.1}), Move(kFeatLine, {-1.5, -1, -0.1}, {1, -1, -0.1}),
                Move(kFeatLine, {1, -1, -0.1}, {1, 1, -0.1})});
    SetOpTileSelected(1, true);
    SetPort(offscreen_);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    Rect r = offscreen_->portRect;
    EraseRect(&r);
    BeginGeoUpdate(true);
    DrawToolpaths();
    EndGeoUpdate();
    SetGeoBufferValid(true);
  }

  RefNums saved_;
  ToolkitHooks savedHooks_;
  ModuleRef module_ = nullptr;
  int16_t program_ = -1, lang_ = -1;
};

TEST_F(UToolWindowIcons, SteppingAndAClickDrawTheOldToolPlainAndTheNewOneSelected) {
  DrawnLPath();
  // A feed-rate tool a fifth along the feed along X, a dwell half way up the feed along Y.
  ASSERT_GE(AddOpUTool(1, kUFeedRate, 0, 1, 0.2, 0, 0, nullptr), 0);
  ASSERT_GE(AddOpUTool(1, kUDwell, 0, 2, 0.5, 0, 0, nullptr), 0);
  const ::Point feedAt = Projected(-1, -1), dwellAt = Projected(1, 0);
  ASSERT_GT(std::abs(feedAt.h - dwellAt.h) + std::abs(feedAt.v - dwellAt.v), 40) << "the icons lie apart";
  for (::Point p : {feedAt, dwellAt}) {
    ASSERT_TRUE(p.h > 9 && p.h < kWidth - 9 && p.v > 9 && p.v < kHeight - 9) << p.h << " " << p.v;
    const Look bare = LookAt(p);
    ASSERT_EQ(bare.ring + bare.feed + bare.dwell, 0) << "the toolpath alone has none of the icons' colours";
  }
  {
    // The toolpath is drawn through both points.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(reinterpret_cast<GrafPtr>(window_));
    for (::Point p : {feedAt, dwellAt}) {
      int inked = 0;
      for (int v = p.v - 1; v <= p.v + 1; ++v)
        for (int h = p.h - 1; h <= p.h + 1; ++h) {
          RGBColor c;
          GetCPixel(int16_t(h), int16_t(v), &c);
          inked += Rgb(c) != 0xFFFFFF;
        }
      EXPECT_GT(inked, 0) << "the toolpath at " << p.h << " " << p.v;
    }
    SetPort(saved);
  }

  // The dialog comes up for the operation and shows every kind; the module draws the tools.
  ASSERT_TRUE(CallDlogModule(3, 0, 1, 0));
  qv_InitUTools(1, 1);
  UtilToolSet* set = GetCurUToolSet();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set, GetToolSetByIndex(1));
  ASSERT_EQ(set->CountTools(), 2);
  ASSERT_EQ(set->At(0)->kind(), kUFeedRate);
  qv_DrawUTools();
  ASSERT_EQ(set->GetCurrent(), 0);
  ExpectIcon(LookAt(feedAt), false, true, "shown: the feed tool selected");
  ExpectIcon(LookAt(dwellAt), true, false, "shown: the dwell plain");

  // The geometry window's point in global coordinates, for the mouse.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(reinterpret_cast<GrafPtr>(window_));
  ::Point dwellGlobal = dwellAt;
  LocalToGlobal(&dwellGlobal);
  SetPort(saved);

  enum Action { kStepOn, kClickDwell };
  struct Case {
    Action action;
    int32_t current;
    const char* what;
  } cases[] = {
      {kStepOn, 1, "stepping on to the dwell"},
      {kStepOn, 0, "stepping on from the last tool wraps to the feed tool"},
      {kClickDwell, 1, "a click on the dwell's icon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.action == kStepOn) {
      qv_TraverseUtilTools(1, 0, 0, 0);
    } else {
      // Pressed and released on the icon: the tool is taken up and put down where it stood.
      SetMouseState(dwellGlobal, false);
      ASSERT_TRUE(OfferClickToToolSets(dwellAt, false, false));
    }
    ASSERT_EQ(set->GetCurrent(), c.current);
    ExpectIcon(LookAt(feedAt), false, c.current == 0, "the feed tool");
    ExpectIcon(LookAt(dwellAt), true, c.current == 1, "the dwell");
  }
  // The click left the dwell on its element.
  EXPECT_EQ(set->At(1)->featureIndex(), 2);
  EXPECT_NEAR(set->At(1)->parameter(), 0.5, 1e-9);
}

}  // namespace
