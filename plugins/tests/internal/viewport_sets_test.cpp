// The viewport manager's sets as a module reads and writes them by number and by UUID.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_matrices.h"
#include "display/viewports/view_history.h"
#include "display/viewports/viewport_defaults.h"
#include "display/viewports/viewport_manager.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "plugins/internal/qvi.h"

namespace {

constexpr const char* kSet0 = "6552a34a-d2c1-410e-a388-d16771c83f27";
constexpr const char* kSet1 = "b7bf24c6-bf48-48a2-ae2a-4f5ec6a18594";
constexpr const char* kSet2 = "f756da8e-1a85-4dc8-bf32-ac319f9ad54f";

template <typename T>
T At(const void* base, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof v);
  return v;
}
template <typename T>
void PutAt(void* base, size_t offset, T v) {
  std::memcpy(static_cast<uint8_t*>(base) + offset, &v, sizeof v);
}

std::vector<uint8_t> RecordBytes(const ViewportSetRec& rec) {
  const auto* p = reinterpret_cast<const uint8_t*>(&rec);
  return std::vector<uint8_t>(p, p + sizeof rec);
}

// Every current and initial record of the four sets.
std::vector<std::vector<uint8_t>> AllSets() {
  std::vector<std::vector<uint8_t>> all;
  for (int i = 0; i < 4; ++i) {
    all.push_back(RecordBytes(*gViewportManager.GetSet(i)));
    all.push_back(RecordBytes(*gViewportManager.GetBuiltInSet(i)));
  }
  return all;
}

// The manager as a part open leaves it: slots 0 and 1 name built-in set 0, slots 2 and 3 their
// own; four docked viewport windows beside the geometry window, not yet switched on.
class ViewportSetsTest : public geowin::GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    SetViewAnimationOff(true);
    gViewportManager.Reset();
    for (int i = 0; i < 4; ++i) {
      Rect b{int16_t(200), int16_t(i * 100), int16_t(275), int16_t(i * 100 + 100)};
      docked_[i] = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
      ASSERT_NE(docked_[i], nullptr);
    }
  }
  void TearDown() override {
    gViewportManager.Reset();
    SetViewportHooks({});
    ResetViewHistory();
    SetViewAnimationOff(false);
    GeoWindowTest::TearDown();
  }
  // Viewports on, four docked ones shown, the given one current.
  void Enable(int current) {
    for (int i = 0; i < 4; ++i) gViewportManager.SetViewportWindow(i, docked_[i]);
    ViewportSetRec* set = gViewportManager.GetSet(-1);
    set->layout = 7;
    set->shownCount = 4;
    for (int i = 0; i < 4; ++i) set->viewports[i].shown = 1;
    gViewportManager.SetEnabled(true);
    gViewportManager.SelectViewport(current, true);
  }
  WindowPtr docked_[4] = {};
};

TEST_F(ViewportSetsTest, RecordsCarryTheirSizesAndDefaults) {
  EXPECT_EQ(qvi_GetMultiViewportCount(), 31);
  ViewportSetRec set;
  ASSERT_EQ(qvi_GetMultiViewportAttributeData(2, 1, &set), 0);
  EXPECT_EQ(At<int32_t>(&set, 0), 1);
  EXPECT_EQ(At<int32_t>(&set, 4), 32951);
  EXPECT_STREQ(reinterpret_cast<const char*>(&set) + 276, kSet1);
  EXPECT_EQ(At<int32_t>(&set, 392), 2);
  EXPECT_EQ(At<double>(&set, 352), 50.0);
  EXPECT_EQ(At<float>(&set, 380), 0.6f);
  // The display settings block of kind 0 closes the record.
  EXPECT_EQ(At<int32_t>(&set, 32179), 21);
  EXPECT_EQ(At<int32_t>(&set, 32179 + 4), 250);
  EXPECT_EQ(At<int32_t>(&set, 32179 + 8), 20);
  EXPECT_EQ(At<double>(&set, 32179 + 12), 0.0015);
  EXPECT_EQ(At<double>(&set, 32179 + 20), 0.04);
  const auto* v = reinterpret_cast<const uint8_t*>(&set) + 401;
  EXPECT_EQ(At<int32_t>(v, 4), 962);
  EXPECT_EQ(At<int16_t>(v, 551), 257);
  EXPECT_EQ(v[961], 0);
}

TEST(ViewportDefaults, DisplaySettingsBlockByKind) {
  struct Case {
    int32_t kind;
    int32_t a, b;
    double tolerance, step;
  } const cases[] = {{0, 250, 20, 0.0015, 0.04}, {2, 250, 20, 0.0015, 0.04}, {1, 100, 1, 0.01, 0.3}};
  for (const Case& c : cases) {
    std::vector<uint8_t> block(kDisplaySettingsBlockSize, 0xEE);
    InitDisplaySettingsBlock(block.data(), c.kind);
    EXPECT_EQ(At<int32_t>(block.data(), 0), 21) << c.kind;
    EXPECT_EQ(At<int32_t>(block.data(), 4), c.a) << c.kind;
    EXPECT_EQ(At<int32_t>(block.data(), 8), c.b) << c.kind;
    for (size_t pair : {12u, 28u}) {
      EXPECT_EQ(At<double>(block.data(), pair), c.tolerance) << c.kind;
      EXPECT_EQ(At<double>(block.data(), pair + 8), c.step) << c.kind;
    }
    EXPECT_EQ(block.back(), 0) << "the rest is zero";
  }
}

TEST_F(ViewportSetsTest, RefusedRequestsAnswerMinusOneAndWriteNothing) {
  std::vector<uint8_t> buffer(sizeof(ViewportSetRec), 0xAB);
  const auto before = AllSets();
  struct Case {
    const char* what;
    int32_t result;
  } const cases[] = {
      {"get what 3", qvi_GetMultiViewportAttributeData(3, 0, buffer.data())},
      {"get what -1", qvi_GetMultiViewportAttributeData(-1, 0, buffer.data())},
      {"get viewport 33", qvi_GetMultiViewportAttributeData(0, 33, buffer.data())},
      {"get viewport -1", qvi_GetMultiViewportAttributeData(0, -1, buffer.data())},
      {"get set 4", qvi_GetMultiViewportAttributeData(1, 4, buffer.data())},
      {"get initial -2", qvi_GetMultiViewportAttributeData(2, -2, buffer.data())},
      {"get null record", qvi_GetMultiViewportAttributeData(1, 0, nullptr)},
      {"set what 3", qvi_SetMultiViewportAttributeData(3, 0, buffer.data())},
      {"set set 4", qvi_SetMultiViewportAttributeData(1, 4, buffer.data())},
      {"set initial 5", qvi_SetMultiViewportAttributeData(2, 5, buffer.data())},
      {"set null record", qvi_SetMultiViewportAttributeData(1, 0, nullptr)},
      {"get by null uuid", qvi_GetCurrentMultiViewportSetDataFromUUID(nullptr, buffer.data())},
      {"get by uuid, null out", qvi_GetCurrentMultiViewportSetDataFromUUID(kSet0, nullptr)},
      {"set by null record", qvi_SetCurrentMultiViewportSetDataFromUUID(kSet0, nullptr)},
      {"active 4", qvi_SetActiveMultiViewportSet(4)},
      {"active -1", qvi_SetActiveMultiViewportSet(-1)},
      {"active null out", qvi_GetActiveMultiViewportSet(nullptr)},
      {"uuid of set 4", qvi_GetMultiViewportSetUUID(4, reinterpret_cast<char*>(buffer.data()))},
      {"uuid null out", qvi_GetMultiViewportSetUUID(0, nullptr)},
      {"uuid null text", qvi_SetMultiViewportSetUUID(0, nullptr)},
      {"lock null out", qvi_GetMultiViewportAttributeSetLock(nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, -1) << c.what;
  // A record with its viewport number outside 0 to 32 names no viewport.
  std::vector<uint8_t> viewport(sizeof(ViewportRec), 0);
  PutAt<int32_t>(viewport.data(), 957, 33);
  EXPECT_EQ(qvi_SetMultiViewportAttributeData(0, 0, viewport.data()), -1);
  EXPECT_EQ(AllSets(), before);
  EXPECT_EQ(buffer[0], 0xAB);
  EXPECT_EQ(*gViewportManager.GetCurrentSetIndexRef(), 0);
}

// The fixed UUIDs are exact, case-sensitive texts; a set carrying the UUID answers with its
// current record, else the built-in set of that UUID with its stored initial record.
TEST_F(ViewportSetsTest, SetsFoundByUUID) {
  gViewportManager.GetSet(0)->borderStyle = 5;         // slot 0 carries set 0's UUID
  gViewportManager.GetBuiltInSet(0)->borderStyle = 6;
  gViewportManager.GetBuiltInSet(1)->borderStyle = 7;  // no slot carries set 1's UUID
  // Slot 2 names set 2 and its record carries that UUID; slot 3 names set 3, but its record
  // still carries set 0's, so set 3 answers with its initial record.
  std::strcpy(gViewportManager.GetSet(2)->identifier, kSet2);
  gViewportManager.GetSet(2)->borderStyle = 8;
  gViewportManager.GetBuiltInSet(2)->borderStyle = 9;
  gViewportManager.GetSet(3)->borderStyle = 10;
  gViewportManager.GetBuiltInSet(3)->borderStyle = 11;
  std::string upper = kSet1;
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  const std::string prefix = std::string(kSet1).substr(0, 20);
  struct Case {
    std::string uuid;
    int32_t result;
    int32_t style;  // of the record handed out
  } const cases[] = {
      {kSet0, 0, 5}, {kSet1, 0, 7}, {kSet2, 0, 8}, {"a21e2d1d-02ad-4b67-98bf-5b774c3f5d4e", 0, 11}, {upper, -1, 0}, {prefix, -1, 0}, {"not a set", -1, 0}, {"", -1, 0},
  };
  for (const Case& c : cases) {
    ViewportSetRec out{};
    PutAt<int32_t>(&out, 8, 0x1000);  // no capture: no live state to take
    EXPECT_EQ(qvi_GetCurrentMultiViewportSetDataFromUUID(c.uuid.c_str(), &out), c.result) << c.uuid;
    if (c.result == 0) {
      EXPECT_EQ(+out.borderStyle, c.style) << c.uuid;
      EXPECT_EQ(At<int32_t>(&out, 8), 0) << "the command word is handed out as 0";
    }
  }
}

// Slot 2 names built-in set 2: writing by its UUID replaces both its current and its initial
// record; a text that names no set changes nothing.
TEST_F(ViewportSetsTest, WritingByUUIDReplacesEveryCarrier) {
  ViewportSetRec rec;
  InitViewportSetRecord(&rec);
  rec.borderStyle = 3;
  rec.layout = 4;
  PutAt<int32_t>(&rec, 8, 0x1000);
  const auto before = AllSets();
  EXPECT_EQ(qvi_SetCurrentMultiViewportSetDataFromUUID("6552A34A-D2C1-410E-A388-D16771C83F27", &rec), -1);
  EXPECT_EQ(AllSets(), before);

  ASSERT_EQ(qvi_SetCurrentMultiViewportSetDataFromUUID(kSet2, &rec), 0);
  EXPECT_EQ(+gViewportManager.GetSet(2)->borderStyle, 3);
  EXPECT_EQ(+gViewportManager.GetBuiltInSet(2)->borderStyle, 3);
  EXPECT_EQ(+gViewportManager.GetSet(2)->zero8, 0) << "stored with command word 0";
  EXPECT_EQ(RecordBytes(*gViewportManager.GetSet(0)), before[0]);
  EXPECT_EQ(RecordBytes(*gViewportManager.GetBuiltInSet(0)), before[1]);

  // Set 0's UUID is carried by slots 0 and 1: both current records and the initial one.
  ASSERT_EQ(qvi_SetCurrentMultiViewportSetDataFromUUID(kSet0, &rec), 0);
  EXPECT_EQ(+gViewportManager.GetSet(0)->layout, 4);
  EXPECT_EQ(+gViewportManager.GetSet(1)->layout, 4);
  EXPECT_EQ(+gViewportManager.GetBuiltInSet(0)->layout, 4);
  EXPECT_EQ(+gViewportManager.GetSet(3)->layout, 0);
}

TEST_F(ViewportSetsTest, ViewportRecordsByNumber) {
  ViewportRec v{};
  PutAt<int32_t>(&v, 8, 77);
  ASSERT_EQ(qvi_GetMultiViewportAttributeData(0, 5, &v), 0);
  EXPECT_EQ(+v.viewportIndex, 5);
  EXPECT_EQ(+v.zero8, 0);
  EXPECT_EQ(+v.size, 962);
  // Written back by its own number, whatever index is passed.
  v.zoom = 3.5;
  v.zero8 = 0x10;
  ASSERT_EQ(qvi_SetMultiViewportAttributeData(0, 0, &v), 0);
  EXPECT_EQ(+gViewportManager.GetSet(-1)->viewports[5].zoom, 3.5);
  EXPECT_EQ(+gViewportManager.GetSet(-1)->viewports[5].zero8, 0);
  EXPECT_EQ(+gViewportManager.GetSet(-1)->viewports[0].zoom, 0.0);
  // A record written with its current flag set puts its view into the live window.
  ViewportRec shown{};
  ASSERT_EQ(qvi_GetMultiViewportAttributeData(0, 2, &shown), 0);
  shown.viewInitialised = 1;
  shown.zoom = 6;
  shown.panX = 11;
  shown.orientation[0] = shown.orientation[5] = shown.orientation[10] = 1;
  shown.drawTarget = 1;
  ASSERT_EQ(qvi_SetMultiViewportAttributeData(0, 0, &shown), 0);
  EXPECT_EQ(+CurrentView().zoom, 6.0);
  EXPECT_EQ(+CurrentView().panX, 11.0);
}

// Reading a set first captures the live view into the active set, unless the caller's command
// word says not to.
TEST_F(ViewportSetsTest, ReadingCapturesTheLiveViewFirst) {
  Enable(1);
  CurrentView().zoom = 9;
  ViewportSetRec out{};
  PutAt<int32_t>(&out, 8, 0x1000);
  ASSERT_EQ(qvi_GetMultiViewportAttributeData(1, -1, &out), 0);
  EXPECT_NE(+out.viewports[1].zoom, 9.0);
  PutAt<int32_t>(&out, 8, 0);
  ASSERT_EQ(qvi_GetMultiViewportAttributeData(1, -1, &out), 0);
  EXPECT_EQ(+out.viewports[1].zoom, 9.0);
  // Slot 1 carries the active set's UUID and got the same record.
  EXPECT_EQ(+gViewportManager.GetSet(1)->viewports[1].zoom, 9.0);
  EXPECT_EQ(*gViewportManager.GetCurrentSetIndexRef(), 0) << "the active set stays";
}

// The command word of a set record written to the active set, bit by bit; the manager's own
// state shows what was carried out.
TEST_F(ViewportSetsTest, CommandWordBitsOfTheActiveSet) {
  struct Case {
    int32_t command;
    bool fourthShown;   // layout 0 hides the other docked windows when applied
    bool invalidated;   // the viewport windows were marked for redrawing
    int32_t current;    // the viewport current afterwards
  } const cases[] = {
      {0x0, true, false, 1},  {0x4, false, false, 1}, {0x8, true, true, 1},
      {0x10, true, false, 3}, {0x2, false, false, 1},
  };
  for (const Case& c : cases) {
    gViewportManager.Reset();
    Enable(1);
    for (WindowPtr w : docked_) {
      ShowWindow(w);
      SetEmptyRgn(w->updateRgn);
    }
    ViewportSetRec rec = *gViewportManager.GetSet(-1);
    rec.layout = 0;
    rec.currentViewport = 1;
    for (auto& v : rec.viewports) v.drawTarget = 0;
    rec.viewports[2].drawTarget = 1;
    rec.viewports[3].drawTarget = 1;
    rec.viewports[32].drawTarget = 1;  // the spare record is beyond the viewports looked at
    PutAt<int32_t>(&rec, 8, c.command | 0x1000);
    ASSERT_EQ(qvi_SetMultiViewportAttributeData(1, -1, &rec), 0);
    EXPECT_EQ(docked_[3]->visible != 0, c.fourthShown) << std::hex << c.command;
    if (c.command != 0x4 && c.command != 0x2)
      EXPECT_EQ(!EmptyRgn(docked_[0]->updateRgn), c.invalidated) << std::hex << c.command;
    EXPECT_EQ(gViewportManager.GetCurrentViewport(), c.current) << std::hex << c.command;
    EXPECT_EQ(+gViewportManager.GetSet(-1)->zero8, 0);
  }
}

TEST_F(ViewportSetsTest, CurrentFlagNowhereMakesViewportZeroCurrent) {
  Enable(2);
  ViewportSetRec rec = *gViewportManager.GetSet(-1);
  for (auto& v : rec.viewports) v.drawTarget = 0;
  PutAt<int32_t>(&rec, 8, 0x10);
  ASSERT_EQ(qvi_SetMultiViewportAttributeData(1, 0, &rec), 0);
  EXPECT_EQ(gViewportManager.GetCurrentViewport(), 0);
  EXPECT_EQ(GetGeoWindow(), docked_[0]);
}

// A set that is not active only stores the record: its command word is not carried out.
TEST_F(ViewportSetsTest, OtherSetsOnlyStoreTheRecord) {
  Enable(1);
  ViewportSetRec rec = *gViewportManager.GetSet(2);
  rec.layout = 0;
  rec.borderStyle = 4;
  PutAt<int32_t>(&rec, 8, 0x2 | 0x4 | 0x10);
  ASSERT_EQ(qvi_SetMultiViewportAttributeData(1, 2, &rec), 0);
  EXPECT_EQ(+gViewportManager.GetSet(2)->borderStyle, 4);
  EXPECT_TRUE(docked_[3]->visible);
  EXPECT_EQ(gViewportManager.GetCurrentViewport(), 1);
  // The initial record of set 3 is replaced by what 2, nothing else.
  rec.borderStyle = 1;
  ASSERT_EQ(qvi_SetMultiViewportAttributeData(2, 3, &rec), 0);
  EXPECT_EQ(+gViewportManager.GetBuiltInSet(3)->borderStyle, 1);
  EXPECT_EQ(+gViewportManager.GetSet(3)->borderStyle, 2);
}

// UUIDs go into a buffer of 64 bytes: a UUID of 64 characters or more is refused and the
// stored one kept.
TEST_F(ViewportSetsTest, SetUUIDsKeepToTheirBuffer) {
  char out[64];
  ASSERT_EQ(qvi_GetMultiViewportSetUUID(2, out), 0);
  EXPECT_STREQ(out, kSet2);
  ASSERT_EQ(qvi_GetMultiViewportSetUUID(-1, out), 0);
  EXPECT_STREQ(out, kSet0);
  const std::string longest(63, 'c');
  const std::string tooLong(64, 'd');
  EXPECT_EQ(qvi_SetMultiViewportSetUUID(3, tooLong.c_str()), -1);
  ASSERT_EQ(qvi_GetMultiViewportSetUUID(3, out), 0);
  EXPECT_STREQ(out, "a21e2d1d-02ad-4b67-98bf-5b774c3f5d4e");
  ASSERT_EQ(qvi_SetMultiViewportSetUUID(3, longest.c_str()), 0);
  ASSERT_EQ(qvi_GetMultiViewportSetUUID(3, out), 0);
  EXPECT_EQ(std::string(out), longest);
}

TEST_F(ViewportSetsTest, ActiveSetAndLock) {
  int32_t active = -5;
  ASSERT_EQ(qvi_GetActiveMultiViewportSet(&active), 0);
  EXPECT_EQ(active, 0);
  ASSERT_EQ(qvi_SetActiveMultiViewportSet(2), 0);
  ASSERT_EQ(qvi_GetActiveMultiViewportSet(&active), 0);
  EXPECT_EQ(active, 2);
  EXPECT_EQ(qvi_SetActiveMultiViewportSet(7), -1);
  ASSERT_EQ(qvi_GetActiveMultiViewportSet(&active), 0);
  EXPECT_EQ(active, 2);

  uint8_t lock = 9;
  ASSERT_EQ(qvi_GetMultiViewportAttributeSetLock(&lock), 0);
  EXPECT_EQ(lock, 0);
  ASSERT_EQ(qvi_SetMultiViewportAttributeSetLock(5), 0);
  EXPECT_TRUE(gViewportManager.IsLocked());
  ASSERT_EQ(qvi_GetMultiViewportAttributeSetLock(&lock), 0);
  EXPECT_EQ(lock, 1);
  ASSERT_EQ(qvi_SetMultiViewportAttributeSetLock(0), 0);
  EXPECT_FALSE(gViewportManager.IsLocked());
}

}  // namespace
