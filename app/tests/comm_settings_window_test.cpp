// The communication settings window (44) and the protocol record: every field shown and read
// back, an empty string stored as a blank, the delays truncated and held to the record's range.
#include "app/comm_settings_window.h"

#include "app/comm_protocols.h"
#include "app/tests/shell_window_fixture.h"
#include "app/utility_windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using NCTransfer::ProtocolRecord;

// Builds a 70-item test dialog as window 44, puts protocol records into it and checks what is read
// back. SetUp gives the items the kinds that showing and reading rely on, and it sets the kinds
// before the dialog is opened because the dialog is made from that list. The tests then go through
// ShowCommSettings and ReadCommSettings, either directly or by way of the utility window hooks.
// The radio ranges in kGroups are shared by the set-up, IsRadio and the round trip.
class CommSettingsWindow : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    std::vector<DitlItem> items = kvtest::TestItems(70);
    // Items are numbered from 1 and the vector from 0, so edit field 2 sits at index 1.
    for (int16_t i : {2, 45, 49, 51, 63, 67}) items[size_t(i - 1)] = kvtest::TestItem(editText);
    // The span from 6 to 60 also covers the items between the groups, such as 17 and 18; IsRadio
    // leaves those as they were made.
    for (int16_t i = 6; i <= 60; ++i)
      if (IsRadio(i)) items[size_t(i - 1)] = kvtest::TestItem(ctrlItem + radCtrl);
    kvtest::OpenTestDialog(kCommSettingsWindow, items);
    for (int16_t i : {2, 45, 49, 51}) TKInitEditText(true, 44, i, 0, kTKCheckNone, 0);
    TKInitNumericEditText(true, 44, 63, 0, kTKCheckAny, 0, 3, 0, 0, nullptr, nullptr, nullptr);
    TKInitNumericEditText(true, 44, 67, 0, kTKCheckAny, 0, 3, 0, 0, nullptr, nullptr, nullptr);
    // Each group starts with its first radio chosen, and the refused-record test relies on that
    // for item 57.
    for (const auto& g : kGroups)
      for (int16_t i = g.first; i <= g.last; ++i) TKInitRadio(true, g.first, i == g.first, 44, i, 0);
  }
  // Both ends are inclusive and the width gives the number of choices: 6 to 16 holds baud choices
  // 0 to 10, 57 to 60 holds ports 0 to 3.
  static constexpr struct {
    int16_t first, last;
  } kGroups[] = {{6, 16}, {19, 21}, {24, 25}, {28, 30}, {33, 36}, {39, 44}, {57, 60}};
  static bool IsRadio(int16_t i) {
    for (const auto& g : kGroups)
      if (i >= g.first && i <= g.last) return true;
    return false;
  }
  static std::string Text(int16_t item) {
    char t[256] = {};
    TKGetItemText(44, item, t);
    return t;
  }
  // Each choice is the last one of its group, for example baud 10 at item 6 + 10 = 16, so no
  // expected radio is one that SetUp has already chosen.
  static ProtocolRecord Sample() {
    ProtocolRecord r;
    NCTransfer::SetProtocolName(r, "Fadal 2");
    r.baud = 10;
    r.parity = 2;
    r.dataBits = 1;
    r.stopBits = 2;
    r.handshake = 3;
    r.lineEndKind = 5;
    r.port = 3;
    std::strcpy(r.lineEnd, "13,10");
    std::strcpy(r.startString, "%");
    std::strcpy(r.endString, "M30");
    // The two delays differ, so a mix-up of items 63 and 67 would show.
    r.lineDelay = 12;
    r.charDelay = 3;
    return r;
  }
};

TEST_F(CommSettingsWindow, ARecordShownIsReadBackFieldByField) {
  const ProtocolRecord r = Sample();
  ASSERT_TRUE(ShowCommSettings(r));
  EXPECT_EQ(Text(2), "Fadal 2");
  EXPECT_EQ(Text(45), "13,10");
  EXPECT_EQ(Text(51), "M30");
  // Each group's chosen radio is its first item plus the choice.
  const int16_t chosen[] = {16, 21, 25, 30, 36, 44, 60};
  for (size_t g = 0; g < std::size(kGroups); ++g) {
    SCOPED_TRACE(kGroups[g].first);
    // The whole group is checked, so a second radio left on fails as well as a wrong one.
    for (int16_t i = kGroups[g].first; i <= kGroups[g].last; ++i) EXPECT_EQ(TKGetItemValue(44, i) != 0, i == chosen[g]);
  }
  ProtocolRecord back;
  ReadCommSettings(&back);
  EXPECT_EQ(NCTransfer::ProtocolName(back), "Fadal 2");
  EXPECT_EQ(int32_t(back.baud), 10);
  EXPECT_EQ(int32_t(back.parity), 2);
  EXPECT_EQ(int32_t(back.dataBits), 1);
  EXPECT_EQ(int32_t(back.stopBits), 2);
  EXPECT_EQ(int32_t(back.handshake), 3);
  EXPECT_EQ(int32_t(back.lineEndKind), 5);
  EXPECT_EQ(int32_t(back.port), 3);
  EXPECT_STREQ(back.lineEnd, "13,10");
  EXPECT_STREQ(back.startString, "%");
  EXPECT_STREQ(back.endString, "M30");
  EXPECT_EQ(int32_t(back.lineDelay), 12);
  EXPECT_EQ(int32_t(back.charDelay), 3);
}

TEST_F(CommSettingsWindow, ARecordWithAChoiceOutsideItsGroupIsNotShown) {
  ProtocolRecord r = Sample();
  r.port = 4;  // four port radios: 0 to 3
  // The title is typed first so that a refusal coming after a partial write would show: "Kept"
  // would be overwritten.
  TKSetItemTitle(44, 2, "Kept");
  EXPECT_FALSE(ShowCommSettings(r));
  EXPECT_EQ(Text(2), "Kept");
  EXPECT_NE(TKGetItemValue(44, 57), 0);
}

TEST_F(CommSettingsWindow, AnEmptyStringIsStoredAsASingleBlank) {
  ASSERT_TRUE(ShowCommSettings(Sample()));
  // Only the start string and the line end are emptied; item 51 keeps its text to show that the
  // blank replaces nothing else.
  TKSetItemTitle(44, 49, "");
  TKSetItemTitle(44, 45, "");
  ProtocolRecord back;
  ReadCommSettings(&back);
  EXPECT_STREQ(back.startString, " ");
  EXPECT_STREQ(back.lineEnd, " ");
  EXPECT_STREQ(back.endString, "M30");
}

TEST_F(CommSettingsWindow, TypedDelaysAreTruncatedAndHeldToTheRecordsRange) {
  struct Case {
    const char* typed;
    int32_t stored;
  } cases[] = {
      {"12.9", 12},
      {"-3.7", -3},
      {"1e12", std::numeric_limits<int32_t>::max()},
      {"-1e12", std::numeric_limits<int32_t>::min()},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TKSetItemTitle(44, 63, c.typed);
    TKSetItemTitle(44, 67, c.typed);
    ProtocolRecord back;
    ReadCommSettings(&back);
    EXPECT_EQ(int32_t(back.lineDelay), c.stored);
    EXPECT_EQ(int32_t(back.charDelay), c.stored);
  }
  // A value that is not a finite number keeps what the record held.
  EXPECT_EQ(CommDelayFromReal(std::nan(""), 17), 17);
  // Infinity is not treated as a very large number: 1e12 ends at the range's limit, but INFINITY
  // returns the second argument, 17.
  EXPECT_EQ(CommDelayFromReal(INFINITY, 17), 17);
  EXPECT_EQ(CommDelayFromReal(-INFINITY, -4), -4);
}

TEST_F(CommSettingsWindow, TheUtilityWindowsReadAndShowTheProtocolWindowThroughIt) {
  UtilityWindowHooks saved = GetUtilityWindowHooks();
  WireCommSettingsWindow();
  CommProtocolRec comm;
  CommRecFromProtocol(Sample(), &comm);
  GetUtilityWindowHooks().showCommSettings(comm);
  EXPECT_EQ(Text(2), "Fadal 2");
  EXPECT_NE(TKGetItemValue(44, 60), 0);
  TKSetItemTitle(44, 67, "1e12");
  CommProtocolRec read;
  GetUtilityWindowHooks().readCommSettings(&read);
  const ProtocolRecord back = ProtocolFromCommRec(read);
  EXPECT_EQ(read.Name(), "Fadal 2");
  EXPECT_EQ(int32_t(back.charDelay), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(int32_t(back.lineDelay), 12);
  EXPECT_EQ(int32_t(back.port), 3);
  // The hooks outlive the test, so the saved set goes back; the checks above are all EXPECTs,
  // which do not return early.
  SetUtilityWindowHooks(saved);
}

}  // namespace
