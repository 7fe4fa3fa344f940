// Show and store of a dialog's kept values go to the procedures its owner registered for its
// window number, and nowhere else.
#include "toolkit/dlog/dlog_defaults_registry.h"

#include "platform/window_slots.h"
#include "toolkit/table/window_table.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

std::vector<int> gCalls;  // +window for a show, -window for a store
std::set<int16_t> gOpen;  // window numbers whose slot holds a window

class DlogDefaultsRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDlogDefaultsRegistry();
    gCalls.clear();
    gOpen.clear();
    WindowSlotAccess a;
    a.window = [](int16_t slot) {
      // Any non-null pointer marks the slot as holding a window; nothing reads through it.
      static int token;
      return gOpen.count(slot) ? reinterpret_cast<WindowPtr>(&token) : WindowPtr(nullptr);
    };
    SetWindowSlotAccess(a);
    for (int16_t w : {11, 35, 36, 51}) gOpen.insert(w);
  }
  void TearDown() override {
    ClearDlogDefaultsRegistry();
    SetWindowSlotAccess(WindowSlotAccess{});
  }
};

void Show(int16_t w) { gCalls.push_back(w); }
void Store(int16_t w) { gCalls.push_back(-w); }
void OtherShow(int16_t w) { gCalls.push_back(1000 + w); }

TEST_F(DlogDefaultsRegistryTest, EachWindowReachesOnlyItsOwnProcedures) {
  ASSERT_TRUE(RegisterDlogDefaults(35, {Show, Store}));
  ASSERT_TRUE(RegisterDlogDefaults(51, {nullptr, Store}));
  ShowDlogDefaults(35);
  ChangedDefaults(35);
  ShowDlogDefaults(51);  // a store-only entry shows nothing
  ChangedDefaults(51);
  ShowDlogDefaults(36);  // no entry: nothing kept
  ChangedDefaults(36);
  EXPECT_EQ(gCalls, (std::vector<int>{35, -35, -51}));
  EXPECT_TRUE(HasDlogDefaults(35));
  EXPECT_TRUE(HasDlogDefaults(51));
  EXPECT_FALSE(HasDlogDefaults(36));
}

TEST_F(DlogDefaultsRegistryTest, RegisteringAgainReplacesAndUnregisteringForgets) {
  RegisterDlogDefaults(11, {Show, Store});
  RegisterDlogDefaults(11, {OtherShow, nullptr});
  ShowDlogDefaults(11);
  ChangedDefaults(11);
  EXPECT_EQ(gCalls, (std::vector<int>{1011}));
  UnregisterDlogDefaults(11);
  ShowDlogDefaults(11);
  EXPECT_EQ(gCalls.size(), 1u);
  EXPECT_FALSE(HasDlogDefaults(11));
}

TEST_F(DlogDefaultsRegistryTest, AClosedWindowStoresNothingExceptThoseKeptFromProgramState) {
  for (int16_t w : {int16_t(19), int16_t(20), int16_t(40), int16_t(102)})
    RegisterDlogDefaults(w, {Show, Store});
  for (int16_t w : {int16_t(19), int16_t(20), int16_t(40), int16_t(102)}) ChangedDefaults(w);
  EXPECT_EQ(gCalls, (std::vector<int>{-19, -20, -102}));
  gCalls.clear();
  gOpen.insert(40);
  ChangedDefaults(40);
  ShowDlogDefaults(40);
  EXPECT_EQ(gCalls, (std::vector<int>{-40, 40}));
}

TEST_F(DlogDefaultsRegistryTest, NumbersOutsideTheWindowTableAreRefused) {
  for (int16_t w : {int16_t(-1), int16_t(kNoWindow), int16_t(32767)}) {
    EXPECT_FALSE(RegisterDlogDefaults(w, {Show, Store})) << w;
    ShowDlogDefaults(w);
    ChangedDefaults(w);
    EXPECT_FALSE(HasDlogDefaults(w)) << w;
    UnregisterDlogDefaults(w);
  }
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(RegisterDlogDefaults(int16_t(kNoWindow - 1), {Show, Store}));
  EXPECT_TRUE(RegisterDlogDefaults(0, {Show, Store}));
}

}  // namespace
