// The Delete key and the one Delete command as the program wires them: a Delete typed with the
// geometry window in front deletes the selected geometry as one undoable step, the entities left
// lose their connections to what went, and the key deletes no geometry for another key, with
// the workgroup or CS list in front, or with a list window as the front work window.
#include "app/context/delete_selected.h"
#include "app/event_pending.h"
#include "app/globals.h"
#include "app/key_commands.h"
#include "app/window_helpers.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "document/undo_registry.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "platform/events.h"
#include "platform/native_windows.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int16_t kNone = 374;
std::vector<int32_t> gUndoKinds;

class DeleteKey : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    if (HasFatalFailure()) return;
    savedEvents_ = GetEventPendingHooks();
    SetEventPendingHooks(EventPendingHooks{});
    WireKeyCommands();
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t kind) { gUndoKinds.push_back(kind); };
    SetUndoCommandHooks(undo);
    gUndoKinds.clear();
    gFrontWorkWindow = kNone;
    // The fixture's window is the geometry window of the window table.
    gWindowTable[9].window = window_;
  }
  void TearDown() override {
    for (WindowPtr w : others_) DisposeWindow(w);
    for (int16_t n : {int16_t(9), int16_t(52), int16_t(57)}) gWindowTable[n].window = nullptr;
    SetUndoCommandHooks(UndoCommandHooks{});
    SetEventPendingHooks(savedEvents_);
    gFrontWorkWindow = kNone;
    AnnotationTest::TearDown();
  }
  // A plain window put in front as window n of the table.
  void FrontWindowNumbered(int16_t n) {
    Rect b{40, 40, 140, 240};
    WindowPtr w = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(w, nullptr);
    gWindowTable[n].window = w;
    SelectWindow(w);
    others_.push_back(w);
  }
  static void Type(char c) {
    EventRecord e{};
    e.what = keyDown;
    e.message = uint8_t(c);
    DoKeyDown(&e);
  }
  static bool Live(const GeoRef& r) { return IsValidGeo(r); }

  EventPendingHooks savedEvents_;
  std::vector<WindowPtr> others_;
};

TEST_F(DeleteKey, DeleteDeletesTheSelectedGeometryAsOneUndoStepAndUnlinksWhatIsLeft) {
  const GeoRef line = Line(0, 0, 4, 0), circle = Circle(2, 0, 1), end = Point3(4, 0);
  // The point joined to the line's end: deleting the line must not leave it pointing there.
  SetGeoConnect(line, end, 2);
  SetGeoConnect(end, line, 1);
  SetGeoConnected(end, true);
  SetGeoConnected(line, true);
  GetGeoSelectList().Add(line, false);
  GetGeoSelectList().Add(circle, false);
  ASSERT_EQ(GetWindowNumber(FrontWindow()), 9);
  Type(127);
  EXPECT_FALSE(Live(line));
  EXPECT_FALSE(Live(circle));
  EXPECT_TRUE(Live(end)) << "only the selection goes";
  EXPECT_EQ(GetGeoConnect(end, 1).type, kGeoNone) << "the point keeps no connection to the deleted line";
  EXPECT_TRUE(GetGeoSelectList().Empty());
  EXPECT_EQ(gUndoKinds, std::vector<int32_t>{10});
  // With nothing selected the key does nothing, and records no undo step.
  Type(127);
  EXPECT_EQ(gUndoKinds, std::vector<int32_t>{10});
}

TEST_F(DeleteKey, TheKeyDeletesNothingUnlessItIsDeleteWithAWindowThatLetsItDelete) {
  struct Case {
    char key;
    int16_t front;      // window put in front (9: the geometry window stays in front)
    int16_t frontWork;  // the front work window number
    bool deleted;
  };
  const Case cases[] = {
      {127, 9, kNone, true},
      {127, 9, 9, true},    // the geometry window as the front work window
      {8, 9, kNone, false},  // backspace is not the Delete key
      {'d', 9, kNone, false},
      {127, 52, kNone, false},  // the workgroup list in front
      {127, 57, kNone, false},  // the CS list in front
      // A list window as the front work window: its own selection is meant, not the geometry.
      {127, 9, 3, false},
      {127, 9, 4, false},
      {127, 9, 5, false},
      {127, 9, 23, false},
      {127, 9, 201, false},
  };
  for (const Case& c : cases) {
    const GeoRef circle = Circle(0, 0, 1);
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().Add(circle, false);
    if (c.front != 9) FrontWindowNumbered(c.front);
    if (HasFatalFailure()) return;
    gFrontWorkWindow = c.frontWork;
    Type(c.key);
    EXPECT_EQ(!Live(circle), c.deleted) << int(c.key) << " front " << c.front << " work " << c.frontWork;
    for (WindowPtr w : others_) DisposeWindow(w);
    others_.clear();
    gWindowTable[52].window = gWindowTable[57].window = nullptr;
    SelectWindow(window_);
  }
}

TEST_F(DeleteKey, WithoutTheGeometryWindowNothingIsDeleted) {
  const GeoRef circle = Circle(0, 0, 1);
  GetGeoSelectList().Add(circle, false);
  gWindowTable[9].window = nullptr;
  EXPECT_EQ(DeleteSelected(1), 0);
  EXPECT_TRUE(Live(circle));
  EXPECT_TRUE(gUndoKinds.empty());
}

}  // namespace
