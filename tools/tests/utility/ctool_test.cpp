// The record side of window interaction tools and their sets.
#include "tools/utility/ctool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int16_t>& Erased() {
  static std::vector<int16_t> ids;
  return ids;
}

class CToolSets : public ::testing::Test {
 protected:
  void SetUp() override {
    Erased().clear();
    CToolDrawHooks hooks;
    hooks.erase = [](const CTool& t) { Erased().push_back(t.id()); };
    SetCToolDrawHooks(hooks);
    SetCToolEraseFlag(true);
  }
  void TearDown() override {
    SetCToolDrawHooks({});
    SetCToolEraseFlag(true);
  }
};

TEST_F(CToolSets, ToolKeepsItsRecordAndClonesIt) {
  CTool t(7);
  EXPECT_EQ(t.cursorId(), 207);
  t.SetPicture(3, 4);
  t.SetPlaced(1);
  EXPECT_TRUE(t.TrackDrag({1, 2, 3}));
  EXPECT_FALSE(t.TrackDrag({1, 2, 3}));
  CTool* c = t.Clone();
  EXPECT_EQ(c->id(), 7);
  EXPECT_EQ(c->maskPicture(), 4);
  EXPECT_EQ(c->placed(), 1);
  EXPECT_EQ(c->Position().y, 2);
  EXPECT_FALSE(c->Operation1());
  EXPECT_TRUE(c->Operation2());
  delete c;
}

TEST_F(CToolSets, AppendGetCopyAndDestroy) {
  {
    CToolSet set(171);
    EXPECT_EQ(set.current(), -1);
    EXPECT_EQ(set.Append(new CTool(1)), 1);
    EXPECT_EQ(set.Append(new CTool(2)), 2);
    EXPECT_EQ(set.GetTool(-1), nullptr);
    EXPECT_EQ(set.GetTool(2), nullptr);
    ASSERT_NE(set.GetTool(1), nullptr);
    EXPECT_EQ(set.GetTool(1)->id(), 2);
    CToolSet copy(set);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_NE(copy.GetTool(0), set.GetTool(0));  // cloned, not shared
    EXPECT_EQ(copy.GetTool(0)->id(), 1);
  }
  EXPECT_EQ(Erased(), (std::vector<int16_t>{1, 2, 1, 2}));
  Erased().clear();
  SetCToolEraseFlag(false);
  {
    CToolSet set(171);
    set.Append(new CTool(5));
  }
  EXPECT_TRUE(Erased().empty());
}

TEST_F(CToolSets, DropsIntoItsOwnWindowOrThePaletteAreRefused) {
  CToolSet set(171);
  EXPECT_FALSE(set.DropCheck(171, false));
  EXPECT_FALSE(set.DropCheck(3, true));
  EXPECT_TRUE(set.DropCheck(3, false));
}

TEST_F(CToolSets, SelectAndStepStayInsideTheSet) {
  CToolSet set(1);
  set.Step(1);
  EXPECT_EQ(set.current(), -1);
  for (int16_t i = 0; i < 3; ++i) set.Append(new CTool(i));
  set.Select(5);
  EXPECT_EQ(set.current(), -1);
  set.Select(2);
  set.Step(1);
  EXPECT_EQ(set.current(), 0);
  set.Step(-1);
  EXPECT_EQ(set.current(), 2);
}

}  // namespace
