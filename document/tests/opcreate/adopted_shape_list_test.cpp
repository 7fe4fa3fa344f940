// A reopened group's shape list (with the sides the user picked) stays the current shape list
// from run to run while the geometry selection it came with stands, and goes as soon as the
// selection is another.
#include "document/opcreate/proc_geo_sources.h"

#include <gtest/gtest.h>

#include <functional>

#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "platform/memory.h"

namespace {

class AdoptedShapeList : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
    SetProcGeoSourceHooks({});
  }
  void TearDown() override {
    ReleaseAdoptedShapeList();
    SetCurrentShapeList(nullptr);
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
  }
  // As a group's reopening restores it: the list adopted, then one entity of each chain (two
  // lines and a circle) selected again and the selection noted.
  static Handle Adopt() {
    Handle list = NewHandle(16);
    AdoptCurrentShapeList(list);
    CSelectList& s = GetGeoSelectList();
    s.Add(MakeGeoRef(3, kGeoLine), false);
    s.Add(MakeGeoRef(5, kGeoLine), false);
    s.Add(MakeGeoRef(2, kGeoCircle), false);
    NoteAdoptedShapeListSelection();
    return list;
  }
};

TEST_F(AdoptedShapeList, LastsWhileTheSelectionStandsAndGoesWithAChange) {
  struct Case {
    const char* name;
    std::function<void()> change;
    bool kept;
  };
  const Case cases[] = {
      {"untouched", [] {}, true},
      {"the same entity added again", [] { GetGeoSelectList().Add(MakeGeoRef(5, kGeoLine), false); }, true},
      {"a line added", [] { GetGeoSelectList().Add(MakeGeoRef(9, kGeoLine), false); }, false},
      {"a circle removed", [] { GetGeoSelectList().Remove(MakeGeoRef(2, kGeoCircle), false); }, false},
      {"cleared", [] { GetGeoSelectList().Clear(false); }, false},
      {"another line in place of one",
       [] {
         GetGeoSelectList().Remove(MakeGeoRef(3, kGeoLine), false);
         GetGeoSelectList().Add(MakeGeoRef(4, kGeoLine), false);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetGeoSelectList().Clear(false);
    const Handle list = Adopt();
    ASSERT_EQ(GetCurrentShapeList(), list);
    c.change();
    // Read twice: once for the run, once for the group's save after it.
    EXPECT_EQ(GetCurrentShapeList(), c.kept ? list : nullptr);
    EXPECT_EQ(GetCurrentShapeList(), c.kept ? list : nullptr);
    ReleaseAdoptedShapeList();
  }
}

TEST_F(AdoptedShapeList, AReleasedListDoesNotComeBackWithTheSelection) {
  Adopt();
  GetGeoSelectList().Add(MakeGeoRef(9, kGeoLine), false);
  EXPECT_EQ(GetCurrentShapeList(), nullptr);
  GetGeoSelectList().Remove(MakeGeoRef(9, kGeoLine), false);
  EXPECT_EQ(GetCurrentShapeList(), nullptr);
}

TEST_F(AdoptedShapeList, ARunThatChangesTheSelectionKeepsTheListOnceNoted) {
  const Handle list = Adopt();
  // The run selected one more entity while it cut the group's shapes.
  GetGeoSelectList().Add(MakeGeoRef(7, kGeoLine), false);
  NoteAdoptedShapeListSelection();
  EXPECT_EQ(GetCurrentShapeList(), list);
  GetGeoSelectList().Remove(MakeGeoRef(7, kGeoLine), false);
  EXPECT_EQ(GetCurrentShapeList(), nullptr);
}

TEST_F(AdoptedShapeList, AListSetByTheShapeToolIsNotTakenForTheAdoptedOne) {
  Adopt();
  ReleaseAdoptedShapeList();
  EXPECT_EQ(GetCurrentShapeList(), nullptr);
  // The shape-selection tool's own list does not depend on the selection it was made with.
  Handle own = NewHandle(8);
  SetCurrentShapeList(own);
  GetGeoSelectList().Add(MakeGeoRef(9, kGeoLine), false);
  EXPECT_EQ(GetCurrentShapeList(), own);
  SetCurrentShapeList(nullptr);
  DisposeHandle(own);
}

}  // namespace
