// The at sign through the shell's key handler, with the program's own command behind it: typed
// over the display toolbar (the geometry window in front) or in the playback window, it profiles
// the selected block in the current CS and keeps only its face seen from above; elsewhere, or
// another key, leaves the selection alone. The drawing CS is the view's own (the wiring of the
// geometry window), read back after the key. Oracle: the faces told apart by their boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/event_pending.h"
#include "app/geo_window_wiring.h"
#include "app/key_commands.h"
#include "app/window_table.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "solids/profiles/selected_solid_profile.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/tests/table/table_fixture.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr double kSize = 0.0254;

class ProfileKey : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    FlushEvents(everyEvent, 0);
    ClearWindowTable();
    savedEvents_ = GetEventPendingHooks();
    SetEventPendingHooks({});
    WireKeyCommands();
    ResetKeyCommandTargets();
    WireSolidView();
    GetSolidSelectList().ClearQuiet();
    ASSERT_TRUE(SetCurCS(1, false));
    block_ = AddBlock("block");
    ASSERT_GT(block_, 0);
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    for (int16_t n = 0; n < kNoWindow; ++n) {
      WindowSlotRec* slot = WindowSlotOf(n);
      if (slot->window && IsValidWindowPtr(slot->window)) DisposeWindow(slot->window);
    }
    ClearWindowTable();
    ResetKeyCommandTargets();
    SetEventPendingHooks(savedEvents_);
    SetSolidViewHooks(SolidViewHooks{});
    SetProfileKeyViewHooks(ProfileKeyViewHooks{});
    SetDisplayCS(1, false);
    InitWindows();
    FlushEvents(everyEvent, 0);
    SolidTableTest::TearDown();
  }
  // A plain window as window n of the table, in front.
  static void Plain(int16_t n) {
    Rect b{40, 40, 140, 240};
    WindowPtr w = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(w, nullptr);
    WindowSlotOf(n)->window = w;
    SelectWindow(w);
  }
  static void Key(char c) {
    EventRecord e{};
    e.what = keyDown;
    e.message = uint8_t(c);
    DoKeyDown(&e);
  }
  CBiFace FlatFace(int axis, double at) const {
    const CBiBody b(GetSolidBiId(block_));
    for (int i = 0; i < b.n_faces(); ++i) {
      const CBiBBox box = b.face_n(i).precise_bbox();
      const double lo = axis == 1 ? box.minpnt.y : box.minpnt.z, hi = axis == 1 ? box.maxpnt.y : box.maxpnt.z;
      if (std::fabs(lo - at) < 1e-9 && std::fabs(hi - at) < 1e-9) return b.face_n(i);
    }
    return CBiFace();
  }
  std::vector<UBiEntity> Listed() const {
    std::vector<UBiEntity> out;
    const CBiBody b(GetSolidBiId(block_));
    for (int i = 0; i < b.n_faces(); ++i)
      if (GetSolidSelectList().Contains(block_, b.face_n(i).entity())) out.push_back(b.face_n(i).entity());
    return out;
  }

  EventPendingHooks savedEvents_;
  int32_t block_ = 0;
};

TEST_F(ProfileKey, TheAtSignProfilesTheSelectedSolidFromTheToolbarAndThePlaybackWindow) {
  const CBiFace top = FlatFace(2, 3 * kSize), side = FlatFace(1, 0), bottom = FlatFace(2, 0);
  ASSERT_TRUE(top.is() && side.is() && bottom.is());
  std::vector<UBiEntity> all{top.entity(), side.entity(), bottom.entity()};
  std::sort(all.begin(), all.end());
  struct Case {
    const char* what;
    std::vector<int16_t> windows;  // opened in this order, the last in front
    char key;
    bool profiled;
  };
  // The drawing CS beforehand is another than the current one, in modeller units: the command
  // must give back both.
  trMatrix moved;
  GetIdentityMatrix(moved);
  moved.m[0][3] = 5;
  ClassifyMatrix(moved);
  const int16_t drawing = NewCSFromMatrix(moved, 1, "drawing");
  ASSERT_GT(drawing, 1);
  const Case cases[] = {
      {"toolbar behind the geometry window", {121, 9}, '@', true},
      {"playback window", {17}, '@', true},
      {"toolbar, another key", {121, 9}, 'k', false},
      {"another window in front", {60}, '@', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int16_t n = 0; n < kNoWindow; ++n)
      if (WindowPtr w = WindowSlotOf(n)->window) {
        DisposeWindow(w);
        WindowSlotOf(n)->window = nullptr;
      }
    for (int16_t w : c.windows) Plain(w);
    GetSolidSelectList().ClearQuiet();
    for (const CBiFace& f : {top, side, bottom}) GetSolidSelectList().Add(block_, f.entity(), kSolidListFace, false);
    SetDisplayCS(drawing, true);
    Key(c.key);
    std::vector<UBiEntity> listed = Listed();
    std::sort(listed.begin(), listed.end());
    if (c.profiled) {
      EXPECT_EQ(listed, std::vector<UBiEntity>{top.entity()});
      EXPECT_TRUE(top.selected());
      EXPECT_FALSE(side.selected());
      EXPECT_FALSE(bottom.selected());
    } else {
      EXPECT_EQ(listed, all);
    }
    bool modeller = false;
    EXPECT_EQ(GetDisplayCS(&modeller), drawing);
    EXPECT_TRUE(modeller);
  }
}

}  // namespace
