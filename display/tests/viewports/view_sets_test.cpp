#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "display/tests/support/geo_window_fixture.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/prefs_view_sets.h"
#include "display/view/view_control.h"
#include "display/viewports/view_history.h"
#include "display/viewports/viewport_manager.h"
#include "document/part_file.h"
#include "document/partio/part_document.h"

namespace {

using geowin::GeoWindowTest;

Rect DeskRect() { return Rect{40, 0, 640, 1000}; }  // 1,000 x 600

std::vector<uint8_t> Entry(const char* key) {
  std::vector<uint8_t> bytes;
  GetPartCustomData(key, bytes);
  return bytes;
}

template <typename T>
std::vector<uint8_t> Bytes(const T& rec) {
  const auto* p = reinterpret_cast<const uint8_t*>(&rec);
  return std::vector<uint8_t>(p, p + sizeof rec);
}

void PutRect(ViewportRec* v, int l, int t, int r, int b) {
  const int32_t rect[4] = {l, t, r, b};
  std::memcpy(v->windowRect, rect, sizeof rect);
}

// The preferences module connected, a desk of 1,000 x 600 and no viewport windows: what a
// part open and save see headless.
class ViewSetTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    SetViewAnimationOff(true);
    gViewportManager.Reset();
    ViewportHooks hooks;
    hooks.deskRect = DeskRect;
    SetViewportHooks(hooks);
    GetOpenGLRender()->PrefsData().pluginIndex = 0;
    for (const char* key : kViewSetCustomDataKeys) RemovePartCustomData(key);
    SetOpenedPartVersion(GetCurrentPartVersion());
  }
  void TearDown() override {
    GetOpenGLRender()->PrefsData().pluginIndex = -1;
    for (const char* key : kViewSetCustomDataKeys) RemovePartCustomData(key);
    gViewportManager.Reset();
    SetViewportHooks({});
    ResetViewHistory();
    SetViewAnimationOff(false);
    GeoWindowTest::TearDown();
  }
  // Slot 0's set: layout 7, a name, viewport 2 with a stored view; all as a saved part has it.
  static void SaveArrangedPart() {
    ViewportSetRec* set = gViewportManager.GetSet(0);
    set->layout = 7;
    set->vBarPercent = 30;
    set->initialised = 1;
    std::strcpy(set->name, "Four views");
    set->viewports[1].viewInitialised = 1;
    set->viewports[1].zoom = 5;
    set->viewports[1].panX = 12;
    gViewportManager.SaveToPart(false);
  }
};

TEST_F(ViewSetTest, SavedSetsComeBackWithThePart) {
  SaveArrangedPart();
  EXPECT_EQ(Entry("MVPUIDS").size(), 262u);
  for (const char* key : {"MVPIVS1", "MVPIVS2", "MVPIVS3", "MVPIVS4", "MVPCVS1", "MVPCVS2", "MVPCVS3", "MVPCVS4"})
    EXPECT_EQ(Entry(key).size(), 32951u) << key;
  gViewportManager.Reset();
  gViewportManager.LoadFromPart(false, false);
  const ViewportSetRec* set = gViewportManager.GetSet(0);
  EXPECT_EQ(+set->layout, 7);
  EXPECT_EQ(+set->vBarPercent, 30);
  EXPECT_STREQ(set->name, "Four views");
  EXPECT_EQ(+set->viewports[1].zoom, 5);
  EXPECT_EQ(+set->viewports[1].panX, 12);
  // Headless there are no docked windows: the single geometry window stays in use.
  EXPECT_FALSE(gViewportManager.IsEnabled());
  EXPECT_EQ(GetGeoWindow(), window_);
}

TEST_F(ViewSetTest, SlotThreeAlwaysNamesTheSingleViewportSet) {
  ViewportSetIdBlock& ids = gViewportManager.GetIdBlock();
  std::strcpy(ids.identifiers[3], kBuiltInViewSetIds[1]);
  gViewportManager.SaveToPart(false);
  gViewportManager.Reset();
  gViewportManager.LoadFromPart(false, false);
  char id[64];
  gViewportManager.GetSetUid(3, id);
  EXPECT_STREQ(id, kBuiltInViewSetIds[3]);
  EXPECT_EQ(BuiltInIndexOfUid(id), 3);
  EXPECT_EQ(BuiltInIndexOfUid("6552a34a-d2c1-410e-a388-d16771c83f2"), -1);
}

TEST_F(ViewSetTest, DamagedEntriesLoadAsDefaultsAndTheOthersSurviveASave) {
  SaveArrangedPart();
  std::vector<uint8_t> unterminated = Entry("MVPUIDS");
  std::memset(unterminated.data() + 64, 'x', 64);  // slot 1: 64 letters, no terminating zero
  std::vector<uint8_t> badVersion = Entry("MVPCVS3");
  badVersion[0] = 2;
  const struct {
    const char* what;
    const char* key;
    std::vector<uint8_t> bytes;
  } kCases[] = {
      {"set 2 of 100 bytes", "MVPIVS2", std::vector<uint8_t>(100, 7)},
      {"identifier without its zero", "MVPUIDS", unterminated},
      {"set of version 2", "MVPCVS3", badVersion},
      {"set one byte short", "MVPIVS4", std::vector<uint8_t>(32950, 0)},
  };
  for (const auto& k : kCases) {
    gViewportManager.Reset();
    for (const char* key : kViewSetCustomDataKeys) RemovePartCustomData(key);
    SaveArrangedPart();
    // As a part the program opened and saved holds them.
    gViewportManager.Reset();
    gViewportManager.LoadFromPart(false, false);
    gViewportManager.SaveToPart(false);
    std::vector<std::vector<uint8_t>> before;
    for (const char* key : kViewSetCustomDataKeys) before.push_back(Entry(key));
    SetPartCustomData(k.key, k.bytes);
    gViewportManager.Reset();
    gViewportManager.LoadFromPart(false, false);
    // What was stored whole came back.
    EXPECT_EQ(+gViewportManager.GetSet(0)->layout, 7) << k.what;
    EXPECT_STREQ(gViewportManager.GetSet(0)->name, "Four views") << k.what;
    char id[64];
    gViewportManager.GetSetUid(1, id);
    EXPECT_STREQ(id, kBuiltInViewSetIds[0]) << k.what;  // the unreadable slot falls back to set 1
    gViewportManager.SaveToPart(false);
    for (int i = 0; i < 9; ++i) {
      const std::vector<uint8_t> now = Entry(kViewSetCustomDataKeys[i]);
      if (std::strcmp(kViewSetCustomDataKeys[i], k.key) == 0) {
        EXPECT_EQ(now.size(), i == 0 ? 262u : 32951u) << k.what;  // rewritten whole
      } else {
        EXPECT_EQ(now, before[size_t(i)]) << k.what << ": " << kViewSetCustomDataKeys[i];
      }
    }
  }
  // The damaged built-in set 2 came back as the default record.
  ViewportSetRec defaults;
  InitViewportSetRec(&defaults);
  gViewportManager.Reset();
  SetPartCustomData("MVPIVS2", std::vector<uint8_t>(100, 7));
  gViewportManager.LoadFromPart(false, false);
  ViewportSetRec* set2 = gViewportManager.GetBuiltInSet(1);
  EXPECT_EQ(+set2->layout, 0);
  EXPECT_EQ(+set2->shownCount, 1);
  EXPECT_STREQ(set2->identifier, kBuiltInViewSetIds[1]);
}

TEST_F(ViewSetTest, PartWithoutIdentifierBlockResetsTheBuiltInSets) {
  SaveArrangedPart();
  RemovePartCustomData("MVPUIDS");
  gViewportManager.Reset();
  gViewportManager.GetBuiltInSet(2)->layout = 5;
  gViewportManager.LoadFromPart(false, false);
  EXPECT_EQ(+gViewportManager.GetBuiltInSet(2)->layout, 0);
  EXPECT_EQ(+gViewportManager.GetBuiltInSet(2)->setNumber, 3);
}

TEST_F(ViewSetTest, SimulationModeOfOlderParts) {
  const struct { int16_t version; int32_t stored, want; } kCases[] = {
      {400, 2, 4}, {415, 2, 4}, {416, 2, 2}, {400, 3, 3}, {400, 1, 1}};
  for (const auto& k : kCases) {
    gViewportManager.Reset();
    gViewportManager.GetIdBlock().simulationMode = k.stored;
    gViewportManager.SaveToPart(false);
    gViewportManager.Reset();
    SetOpenedPartVersion(k.version);
    gViewportManager.LoadFromPart(false, false);
    EXPECT_EQ(+gViewportManager.GetIdBlock().simulationMode, k.want) << k.version << " " << k.stored;
  }
}

TEST_F(ViewSetTest, ClearedSaveRemovesTheNineEntries) {
  SaveArrangedPart();
  SetPartCustomData("OTHER", {1, 2, 3});
  gViewportManager.SaveToPart(true);
  for (const char* key : kViewSetCustomDataKeys) EXPECT_TRUE(Entry(key).empty()) << key;
  EXPECT_EQ(Entry("OTHER"), (std::vector<uint8_t>{1, 2, 3}));
  RemovePartCustomData("OTHER");
}

TEST_F(ViewSetTest, UserSetsLiveInTheSettingsStore) {
  ViewportSetRec user;
  InitViewportSetRec(&user);
  std::strcpy(user.identifier, "0b7e-user");
  user.layout = 3;
  user.initialised = 1;
  char id[64] = "0b7e-user";
  EXPECT_EQ(CallViewSetModule(8203, reinterpret_cast<int64_t>(id), &user), 0);
  gViewportManager.SetSetUid(2, id);
  EXPECT_EQ(+gViewportManager.GetSet(2)->layout, 3);
  // A set the module does not know falls back to built-in set 1, identifier and content (the
  // slot's own set, stored into built-in set 1 as the slot lets it go).
  gViewportManager.GetSet(1)->layout = 6;
  gViewportManager.SetSetUid(1, "nowhere");
  char now[64];
  gViewportManager.GetSetUid(1, now);
  EXPECT_STREQ(now, kBuiltInViewSetIds[0]);
  EXPECT_EQ(+gViewportManager.GetSet(1)->layout, 6);
  // Without the module a load leaves the record as it was.
  GetOpenGLRender()->PrefsData().pluginIndex = -1;
  gViewportManager.SetSetUid(2, "also-nowhere");
  EXPECT_EQ(+gViewportManager.GetSet(2)->layout, 3);
}

TEST_F(ViewSetTest, CopyViewBetweenSetsKeepsThePictureSize) {
  // The centre of the source window lands on the centre of the target and the scale is the
  // smaller ratio (to the single viewport) or the larger one (back), per the rectangles.
  const struct {
    const char* what;
    bool toSingle;
    int w, h;       // the multi-viewport record's window size
    double scale;   // expected zoom factor
  } kCases[] = {
      {"to single, width decides", true, 400, 300, 2.0},
      {"to single, height decides", true, 500, 200, 2.0},
      {"from single, width decides", false, 500, 200, 0.5},
      {"from single, height decides", false, 200, 450, 0.75},
  };
  for (const auto& k : kCases) {
    gViewportManager.Reset();
    ViewportSetRec* multi = gViewportManager.GetSet(0);
    ViewportSetRec* single = gViewportManager.GetSet(3);
    multi->currentViewport = 1;
    ViewportRec& m = multi->viewports[1];
    ViewportRec& s = single->viewports[0];
    PutRect(&m, 100, 100, 100 + k.w, 100 + k.h);
    ViewportRec& src = k.toSingle ? m : s;
    src.zoom = 3;
    src.panX = 40;
    src.panY = -20;
    const double srcW = k.toSingle ? k.w : 1000, srcH = k.toSingle ? k.h : 600;
    const double dstW = k.toSingle ? 1000 : k.w, dstH = k.toSingle ? 600 : k.h;
    // The world point at the source's centre.
    const double qx = (srcW / 2 - src.panX) / src.zoom, qy = (srcH / 2 - src.panY) / src.zoom;
    if (k.toSingle) {
      gViewportManager.CopyViewBetweenSets(0, 3, true);
    } else {
      gViewportManager.CopyViewBetweenSets(3, 0, false);
    }
    const ViewportRec& dst = k.toSingle ? s : m;
    EXPECT_DOUBLE_EQ(+dst.zoom, 3 * k.scale) << k.what;
    EXPECT_NEAR(dst.zoom * qx + dst.panX, dstW / 2, 1e-9) << k.what;
    EXPECT_NEAR(dst.zoom * qy + dst.panY, dstH / 2, 1e-9) << k.what;
    if (!k.toSingle) EXPECT_EQ(+m.windowRect[2], 100 + k.w) << k.what;  // the target keeps its place
  }
}

TEST_F(ViewSetTest, CopyFromANeverShownViewportDoesNotScale) {
  ViewportSetRec* multi = gViewportManager.GetSet(0);
  multi->viewports[0].zoom = 3;
  multi->viewports[0].panX = 40;
  multi->viewports[0].showsRender4 = 0;
  gViewportManager.CopyViewBetweenSets(0, 3, true);  // empty rectangle: w = h = 0
  const ViewportRec& s = gViewportManager.GetSet(3)->viewports[0];
  EXPECT_EQ(+s.zoom, 3);
  EXPECT_EQ(+s.panX, 40);
  EXPECT_TRUE(std::isfinite(s.panY));
  // Back into a viewport never shown: copied as it is, its own shown options kept.
  gViewportManager.GetSet(1)->viewports[0].showsRender4 = 1;
  gViewportManager.CopyViewBetweenSets(3, 1, false);
  const ViewportRec& t = gViewportManager.GetSet(1)->viewports[0];
  EXPECT_EQ(+t.zoom, 3);
  EXPECT_EQ(t.showsRender4, 1);
}

// With docked windows: switching to slot 3 shows one viewport without border.
TEST_F(ViewSetTest, SwitchingToSlotThreeShowsOneViewportWithoutBorder) {
  WindowPtr docked[4];
  for (int i = 0; i < 4; ++i) {
    Rect b{300, int16_t(i * 50), 340, int16_t(i * 50 + 40)};
    docked[i] = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    gViewportManager.SetViewportWindow(i, docked[i]);
  }
  // Slot 0 names built-in set 1, which the run left at layout 7.
  gViewportManager.GetBuiltInSet(0)->layout = 7;
  gViewportManager.GetBuiltInSet(0)->initialised = 1;
  gViewportManager.LoadFromPart(true, false);
  ASSERT_TRUE(gViewportManager.IsEnabled());
  ASSERT_EQ(gViewportManager.GetShownCount(), 4);
  int16_t n = 338;
  gViewportManager.ActivateByWindow(&n);
  CurrentView().zoom = 4;
  CurrentView().panX = 100;
  CurrentView().panY = 50;
  ClearViewMatrixCache();
  gViewportManager.SelectSet(3);
  EXPECT_EQ(*gViewportManager.GetCurrentSetIndexRef(), 3);
  EXPECT_EQ(gViewportManager.GetShownCount(), 1);
  EXPECT_EQ(+gViewportManager.GetSet(-1)->borderStyle, 0);
  EXPECT_EQ(gViewportManager.GetSetSwitching(), 1);
  EXPECT_TRUE(docked[0]->visible);
  EXPECT_FALSE(docked[1]->visible);
  EXPECT_EQ(GetGeoWindow(), docked[0]);
  // Viewport 2 was 496 x 300: the desk's 1,000 x 600 scales by min(1000/496, 600/300).
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 4 * std::min(1000.0 / 496, 600.0 / 300));
  // Selecting the current slot, or one above 3, does nothing.
  gViewportManager.SelectSet(3);
  gViewportManager.SelectSet(4);
  EXPECT_EQ(*gViewportManager.GetCurrentSetIndexRef(), 3);
  gViewportManager.SelectSet(0);
  EXPECT_EQ(gViewportManager.GetShownCount(), 4);
  EXPECT_EQ(gViewportManager.GetSetSwitching(), 0);
  EXPECT_EQ(GetGeoWindow(), docked[1]);
}

}  // namespace

namespace {

TEST_F(ViewSetTest, TheLockTravelsWithTheIdentifierBlock) {
  gViewportManager.SetLock(true);
  gViewportManager.SaveToPart(false);
  EXPECT_EQ(Entry("MVPUIDS")[261], 1);
  gViewportManager.SetLock(false);
  gViewportManager.Reset();
  gViewportManager.LoadFromPart(false, false);
  EXPECT_TRUE(gViewportManager.IsLocked());
  gViewportManager.SetLock(false);
  gViewportManager.SaveToPart(false);
  EXPECT_EQ(Entry("MVPUIDS")[261], 0);
}

}  // namespace

#include "display/opengl/plugin_lookup.h"
#include "platform/events.h"

namespace {

std::vector<std::pair<int32_t, int64_t>> gCalls;
char gEntries[4][256];  // two sets: menu text, identifier
std::string gChosenId;
int32_t gMenuCommand = 0;
std::vector<ViewSetMenuItem> gShown;

int64_t RecordingCall(int32_t, int32_t message, int64_t argument, void* pointer) {
  gCalls.push_back({message, argument});
  if (message == 4097 && argument == 18 && pointer) {
    auto* list = static_cast<ViewSetListRecord*>(pointer);
    list->entries = &gEntries[0][0];
    list->count = 4;
    list->current = 1;
  }
  if (message == 8198 && argument == 3 && pointer) *static_cast<int32_t*>(pointer) = 1;
  if (message == 8202) gChosenId = reinterpret_cast<const char*>(argument);
  return 0;
}

const PlugInLookup kRecording{[] { return int32_t(1); },
                              [](int32_t, PlugInEntryInfo* info) {
                                info->name = "settingsui.dll";
                                return true;
                              },
                              RecordingCall};

std::vector<ViewSetMenuItem> MenuOf(int sets, int current) {
  std::vector<char> entries(size_t(2 * sets) * 256, 0);
  for (int p = 0; p < sets; ++p) std::snprintf(entries.data() + size_t(2 * p) * 256, 256, "Set %d", p + 1);
  return BuildViewSetMenu(entries.data(), 2 * sets, current);
}

std::string Shape(const std::vector<ViewSetMenuItem>& items) {
  std::string s;
  for (const auto& i : items) s += i.separator ? "-|" : i.text + (i.checked ? "*" : "") + "|";
  return s;
}

TEST(ViewSetMenu, SeparatorsFollowTheThirdSetAndComeBeforeNewVS) {
  const struct { int sets, current; const char* shape; } kCases[] = {
      {0, -1, "New VS|"},
      {2, 1, "Set 1|Set 2*|New VS|"},
      {3, 0, "Set 1*|Set 2|Set 3|-|New VS|"},
      {4, 3, "Set 1|Set 2|Set 3|-|Set 4*|-|New VS|"},
  };
  for (const auto& k : kCases) EXPECT_EQ(Shape(MenuOf(k.sets, k.current)), k.shape) << k.sets;
  const auto items = MenuOf(4, -1);
  EXPECT_EQ(items[4].command, 23);
  EXPECT_EQ(items.back().command, 1);
  // A text that fills its whole entry is read within it.
  std::vector<char> full(512, 'a');
  EXPECT_EQ(BuildViewSetMenu(full.data(), 2, -1)[0].text.size(), 255u);
}

// Mouse reads: the button stays down for `downReads` reads, then comes up.
int gReads = 0, gDownReads = 0;
Point gAt{0, 0};
void ButtonPump(bool) {
  ++gReads;
  SetMouseState(gAt, gReads < gDownReads);
}

class ViewportButtonTest : public ViewSetTest {
 protected:
  void SetUp() override {
    ViewSetTest::SetUp();
    SetPlugInLookup(&kRecording);
    gCalls.clear();
    gChosenId.clear();
    std::memset(gEntries, 0, sizeof gEntries);
    std::strcpy(gEntries[0], "Mine");
    std::strcpy(gEntries[1], "id-mine");
    std::strcpy(gEntries[2], "Theirs");
    std::strcpy(gEntries[3], "id-theirs");
    ViewportHooks hooks = GetViewportHooks();
    hooks.trackPopupMenu = [](const std::vector<ViewSetMenuItem>& items, Point) {
      gShown = items;
      return gMenuCommand;
    };
    SetViewportHooks(hooks);
    gViewportManager.SetEnabled(true);  // what the button needs; no windows are drawn
    SetPort(window_);
  }
  void TearDown() override {
    SetEventSourcePump(nullptr);
    SetMouseState(Point{0, 0}, false);
    SetPlugInLookup(nullptr);
    ViewSetTest::TearDown();
  }
  // A press at (h, v) of the button rectangle (0, 0)-(24, 24) of the window at (0, 20).
  void Press(int16_t h, int16_t v, int downReads) {
    gAt = Point{int16_t(v + 20), h};
    gReads = 0;
    gDownReads = downReads;
    SetMouseState(gAt, true);
    SetEventSourcePump(ButtonPump);
    gViewportManager.TrackViewportButton(true, Rect{0, 0, 24, 24});
  }
  static bool Sent(int32_t message, int64_t argument) {
    for (const auto& c : gCalls)
      if (c.first == message && c.second == argument) return true;
    return false;
  }
};

TEST_F(ViewportButtonTest, AShortPressOpensTheManagerDialog) {
  Press(5, 5, 3);
  EXPECT_TRUE(Sent(8198, 1));
  EXPECT_FALSE(Sent(4097, 18));
}

TEST_F(ViewportButtonTest, APressInTheLowestQuarterOpensTheMenu) {
  gMenuCommand = 21;  // the second set
  Press(5, 19, 3);    // 19 is not above 0 + 24 x 3 / 4 = 18
  EXPECT_TRUE(Sent(4097, 18));
  EXPECT_TRUE(Sent(4097, 19));
  EXPECT_EQ(Shape(gShown), "Mine|Theirs*|New VS|");
  EXPECT_EQ(gChosenId, "id-theirs");
  EXPECT_FALSE(Sent(8198, 1));
  gMenuCommand = 1;
  gCalls.clear();
  Press(5, 23, 3);
  EXPECT_TRUE(Sent(8205, 0));
}

TEST_F(ViewportButtonTest, ReleasingClosesTheDialogAndKeepsItsState) {
  gViewportManager.TrackViewportButton(false, Rect{0, 0, 24, 24});
  EXPECT_TRUE(Sent(8198, 3));
  EXPECT_TRUE(Sent(8197, 3));
  EXPECT_TRUE(Sent(8197, 0));
  EXPECT_TRUE(Sent(8198, 0));
  // Switched off, or while the single viewport set is being switched to, nothing happens.
  gCalls.clear();
  gViewportManager.SetEnabled(false);
  gViewportManager.TrackViewportButton(false, Rect{0, 0, 24, 24});
  EXPECT_TRUE(gCalls.empty());
}

}  // namespace
