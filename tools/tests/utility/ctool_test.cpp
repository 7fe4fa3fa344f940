// The record side of window interaction tools and their sets.
#include "tools/utility/ctool.h"

#include <gtest/gtest.h>

#include <string>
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

namespace {

// Tools shown at h = 10 x, v = 10 y of their position; the script gives the button and mouse.
std::vector<Point> gScript;
size_t gScriptAt = 0;

struct Dragged : CTool {
  explicit Dragged(int16_t id, TPt3d at) : CTool(id) { SetOffset(at); }
  CTool* Clone() const override { return new Dragged(*this); }
  void FollowMouse(Point mouse) override { followed.push_back(mouse); }
  std::vector<Point> followed;
};

struct ClickSet : CToolSet {
  std::vector<std::string> calls;
  bool acceptDrop = true;
  void Operation3(int32_t t) override { calls.push_back("pressed " + std::to_string(t)); }
  void Operation4(Point, int32_t t) override { calls.push_back("menu " + std::to_string(t)); }
  void Operation5(int32_t t) override { calls.push_back("double " + std::to_string(t)); }
  bool DropAt(Point m, int32_t t) override {
    calls.push_back("drop " + std::to_string(t) + " at " + std::to_string(m.h) + "," + std::to_string(m.v));
    return acceptDrop;
  }
};

class CToolClicks : public CToolSets {
 protected:
  void SetUp() override {
    CToolSets::SetUp();
    CToolDrawHooks hooks;
    hooks.erase = [](const CTool& t) { Erased().push_back(t.id()); };
    hooks.toScreen = [](const TPt3d& p, Point* out) {
      *out = Point{int16_t(10 * p.y), int16_t(10 * p.x)};
      return true;
    };
    SetCToolDrawHooks(hooks);
    gScript.clear();
    gScriptAt = 0;
    ScriptMouseHooks s;
    s.playing = [] { return true; };
    s.stillDown = [](Point* m) {
      if (gScriptAt >= gScript.size()) return false;
      *m = gScript[gScriptAt++];
      return true;
    };
    SetScriptMouseHooks(s);
  }
  void TearDown() override {
    SetScriptMouseHooks({});
    CToolSets::TearDown();
  }
};

TEST_F(CToolClicks, APressDragsTheToolUnderTheMouseKeepingItsGrabOffsetAndDropsIt) {
  ClickSet set;
  set.Append(new Dragged(0, {1, 1, 0}));
  auto* second = new Dragged(1, {5, 5, 0});
  set.Append(second);
  EXPECT_EQ(set.HitTool(Point{52, 49}), 1);
  EXPECT_EQ(set.HitTool(Point{70, 70}), -1);
  EXPECT_FALSE(set.HandleClick(Point{70, 70}, false, false));
  // Pressed 3 pixels right and 2 below the tool's point; the mouse moves twice, then the
  // button comes up.
  gScript = {Point{52, 53}, Point{52, 53}, Point{62, 73}, Point{72, 93}};
  ASSERT_TRUE(set.HandleClick(Point{52, 53}, false, false));
  EXPECT_EQ(set.current(), 1);
  EXPECT_EQ(second->grabOffset().h, 3);
  EXPECT_EQ(second->grabOffset().v, 2);
  ASSERT_EQ(second->followed.size(), 2u);
  EXPECT_EQ(second->followed[0].h, 70);
  EXPECT_EQ(second->followed[0].v, 60);
  EXPECT_EQ(second->followed[1].h, 90);
  EXPECT_EQ(second->followed[1].v, 70);
  EXPECT_EQ(set.calls, (std::vector<std::string>{"pressed 1", "drop 1 at 93,72"}));
  // Context and double clicks go to their operations and track nothing.
  set.calls.clear();
  EXPECT_TRUE(set.HandleClick(Point{10, 10}, true, false));
  EXPECT_TRUE(set.HandleClick(Point{10, 10}, false, true));
  EXPECT_EQ(set.calls, (std::vector<std::string>{"menu 0", "double 0"}));
  // A refused drop deletes the tool; RemoveAll erases the rest.
  set.acceptDrop = false;
  gScript = {};
  gScriptAt = 0;
  Erased().clear();
  ASSERT_TRUE(set.HandleClick(Point{10, 10}, false, false));
  EXPECT_EQ(set.Count(), 1);
  set.RemoveAll();
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.current(), -1);
  EXPECT_EQ(Erased().size(), 3u);  // the pressed tool at the press and at its deletion, then the other
}

}  // namespace
