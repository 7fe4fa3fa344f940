// The numbered actions of the preferences module with their effects (fakes for the dialogs they
// open), the protocol list of pages 9 and 10, the protocol actions over the store of the tests,
// the end of editing, the query and the facet accuracy given to the part's solids.
#include <gtest/gtest.h>

#include "document/part_io.h"
#include "platform/le_bytes.h"
#include "platform/port_services.h"
#include "services/plugin_registries.h"
#include "solids/table/solid_table.h"
#include "ui/tests/prefs/prefs_data_fixture.h"

namespace prefstest {
namespace {

// The hooks and callbacks below are lambdas that capture nothing, so they report through this log
// at namespace scope. It outlives a single test, which is why SetUp clears it.
std::vector<std::string> gSeen;

class PrefsActionsTest : public PrefsDataTest {
 protected:
  void SetUp() override {
    PrefsDataTest::SetUp();
    gSeen.clear();
  }
  void TearDown() override {
    // The callback names are registered outside the fixture, so they are removed here even if a
    // failed ASSERT ended the test early. Otherwise a later registration under the same name could
    // meet the old one.
    qv_RemoveNamedCallback("cbShowHoleFrPrefsDialog");
    qv_RemoveNamedCallback("cbShow5AxisPrefsDialog");
    PrefsDataTest::TearDown();
  }
  // The action number travels in the request's integer and the argument in its record pointer. For
  // actions 13 and 14 that pointer is really a list index; for action 12 it is the address of a
  // buffer.
  static void Action(int32_t action, intptr_t argument = 0) {
    Drive({{kPrefsAction, action, reinterpret_cast<void*>(argument)}});
  }
  // Page 9 fills a 12-byte record: the address of the name array in bytes 0 to 7, the count in
  // bytes 8 to 11. The names are copied into strings before page 10 gives the array back, because
  // page 10 frees it.
  static std::vector<std::string> Names() {
    std::vector<uint8_t> list(12, 0);
    Drive({{kPrefsGetPage, 9, list.data()}});
    std::vector<std::string> out;
    char (*names)[256] = nullptr;
    uint64_t a = 0;
    for (int i = 0; i < 8; ++i) a |= uint64_t(list[size_t(i)]) << (8 * i);
    std::memcpy(&names, &a, sizeof names);
    for (int32_t i = 0; i < Le32(list, 8); ++i) out.push_back(names[i]);
    Drive({{kPrefsGetPage, 10, list.data()}});
    return out;
  }
};

TEST_F(PrefsActionsTest, ActionsReachTheirDialogsAndSettings) {
  PrefsDataHooks hooks;
  hooks.openDigitCalib = [] { gSeen.push_back("calibration"); };
  hooks.simSessionSettings = [](int32_t flag) { gSeen.push_back("simulation " + std::to_string(flag)); };
  hooks.chooseMaterialFile = [] { gSeen.push_back("material"); };
  hooks.updateToolDialog = [](int32_t kind) { gSeen.push_back("tool dialog " + std::to_string(kind)); };
  SetPrefsDataHooks(hooks);
  ASSERT_EQ(qv_AddNamedCallback("cbShowHoleFrPrefsDialog", [] { gSeen.push_back("hole prefs"); }), 0);
  ASSERT_EQ(qv_AddNamedCallback("cbShow5AxisPrefsDialog", reinterpret_cast<NamedCallbackProc>(+[](intptr_t a) {
                                  gSeen.push_back("five axis " + std::to_string(a));
                                })),
            0);
  // Index 2 is the "display" entry of the fixture's look-up. SetUp leaves the index at -1, so
  // without this line action 16 would not show up in displayCalls.
  GetOpenGLRender()->PrefsData().pluginIndex = 2;
  // The order matters to the comparison below: 2, 6, 22, 8, 25 and 23 give the first six entries
  // in turn, and the other numbers must add none. Actions 6 and 22 share one hook and differ in
  // the flag, 0 or 1.
  for (int32_t a : {2, 6, 22, 8, 25, 23, 1, 19, 20, 21, 26, 0, -3}) Action(a, 0);
  Action(24, 42);
  Action(16, 5);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"calibration", "simulation 0", "simulation 1", "material",
                                              "tool dialog 3", "hole prefs", "five axis 42"}));
  EXPECT_EQ(TheLookup().displayCalls, (std::vector<std::string>{"4099:16"}));
  // Without the hooks and callbacks the actions do nothing.
  SetPrefsDataHooks(PrefsDataHooks{});
  qv_RemoveNamedCallback("cbShowHoleFrPrefsDialog");
  gSeen.clear();
  for (int32_t a : {6, 22, 8, 25, 23, 3, 4, 5}) Action(a, 0);
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(PrefsActionsTest, ActionsTenAndElevenApplyThePendingMetric) {
  ZMKXSetUserMetric(4, 3);
  std::vector<uint8_t> rec = GetPage(7, 104);
  EXPECT_EQ(Le32(rec, 24), 3);
  PutLe32(rec, 24, 8);
  SetPage(7, rec);
  // Setting page 7 leaves the 8 pending: the metric still reads 3 here, and action 10 is what
  // turns it into 8.
  EXPECT_EQ(ZMKXGetUserMetric(4, -1), 3);
  Action(10);
  EXPECT_EQ(ZMKXGetUserMetric(4, -1), 8);
}

TEST_F(PrefsActionsTest, NameListIsHandedOutAndFreedOnlyWhenItIsTheHosts) {
  std::vector<uint8_t> list(12, 0);
  Drive({{kPrefsGetPage, 9, list.data()}});
  ASSERT_EQ(Le32(list, 8), 3);
  char (*names)[256] = nullptr;
  uint64_t a = 0;
  for (int i = 0; i < 8; ++i) a |= uint64_t(list[size_t(i)]) << (8 * i);
  std::memcpy(&names, &a, sizeof names);
  // The address in the record is the very array the host remembers, not a copy. Page 10 relies on
  // that to tell its own array from another.
  ASSERT_EQ(static_cast<const void*>(names), PrefsHandedOutNames());
  EXPECT_STREQ(names[0], "HAAS");
  EXPECT_STREQ(names[1], "FANUC");
  EXPECT_STREQ(names[2], "MAZAK");
  // A foreign array: left alone, and the record untouched.
  static char foreign[2][256] = {"mine", "too"};
  std::vector<uint8_t> other(12, 0);
  // The record is well formed, with a valid address and a count of 2, so only the address can tell
  // the host that the array is not its own. The array has static storage; freeing it would corrupt
  // the heap.
  const uint64_t f = reinterpret_cast<uintptr_t>(&foreign[0]);
  for (int i = 0; i < 8; ++i) other[size_t(i)] = uint8_t(f >> (8 * i));
  PutLe32(other, 8, 2);
  const std::vector<uint8_t> otherBefore = other;
  Drive({{kPrefsGetPage, 10, other.data()}});
  EXPECT_EQ(other, otherBefore);
  EXPECT_STREQ(foreign[0], "mine");
  // The refused call must not make the host forget its own array, or that array could no longer be
  // given back.
  EXPECT_EQ(PrefsHandedOutNames(), static_cast<const void*>(names));
  // The host's own: freed, the record cleared.
  Drive({{kPrefsGetPage, 10, list.data()}});
  // The cleared record now carries a null address and a zero count, which is what sends the next
  // page 10 request down the building path.
  EXPECT_EQ(list, std::vector<uint8_t>(12, 0));
  EXPECT_EQ(PrefsHandedOutNames(), nullptr);
  // Page 10 with no array builds the list as page 9 does.
  Drive({{kPrefsGetPage, 10, list.data()}});
  EXPECT_EQ(Le32(list, 8), 3);
  EXPECT_NE(PrefsHandedOutNames(), nullptr);
  // Gives back the second array, so that none is outstanding when the test ends.
  Drive({{kPrefsGetPage, 10, list.data()}});
}

TEST_F(PrefsActionsTest, SavingUnderANewNameAddsItAndMakesItTheDefault) {
  // Action 12 is given just a name; the settings it stores are the current ones. The baud is
  // therefore changed through page 6 first, and the 4 read back from OKUMA's record shows that it
  // was taken along.
  std::vector<uint8_t> page = GetPage(6, 371);
  PutLe32(page, 260, 4);  // the baud of the current settings
  SetPage(6, page);
  // The name starts at byte 4, as on the communication page, and has 256 bytes: 4 + 256 = 260.
  std::vector<uint8_t> named(260, 0);
  std::strcpy(reinterpret_cast<char*>(named.data() + 4), "OKUMA");
  Action(12, reinterpret_cast<intptr_t>(named.data()));
  EXPECT_EQ(Names(), (std::vector<std::string>{"HAAS", "FANUC", "MAZAK", "OKUMA"}));
  // The default index counts from 1, while the indices given to actions 13 and 14 count from 0.
  // OKUMA is at position 3 of the list, hence 4.
  EXPECT_EQ(NCTransfer::GetDefaultProtocolIndex(), 4);
  NCTransfer::ProtocolRecord r;
  NCTransfer::SetProtocolName(r, "OKUMA");
  ASSERT_TRUE(NCTransfer::LoadProtocol(&r));
  EXPECT_EQ(r.baud, 4);
  // A name with any of "^!</(" is refused silently.
  for (const char* bad : {"A^B", "WHY!", "<X", "A/B", "F(1)"}) {
    std::strcpy(reinterpret_cast<char*>(named.data() + 4), bad);
    Action(12, reinterpret_cast<intptr_t>(named.data()));
  }
  EXPECT_EQ(Names().size(), 4u);
  EXPECT_EQ(NCTransfer::GetDefaultProtocolIndex(), 4);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(PrefsActionsTest, DeletingTheLastSelectsTheNewLastAndTheOnlyOneLeavesTheNumber) {
  // Makes MAZAK the default, so the next line deletes the selected protocol. The selection then
  // has to move to FANUC, position 1, which is default index 2.
  Action(14, 2);
  Action(13, 2);  // MAZAK, the last
  EXPECT_EQ(Names(), (std::vector<std::string>{"HAAS", "FANUC"}));
  EXPECT_EQ(NCTransfer::GetDefaultProtocolIndex(), 2);
  std::vector<uint8_t> page = GetPage(6, 371);
  EXPECT_EQ(NameIn(page), "FANUC");
  // 10 is the first number on FANUC's line in the fixture's Protocol.txt; MAZAK has 6 there, so
  // settings left over from the deleted protocol would show.
  EXPECT_EQ(Le32(page, 260), 10);  // FANUC's own settings were loaded
  // Indices outside the list do nothing.
  for (intptr_t bad : {intptr_t(-1), intptr_t(2), intptr_t(1000)}) Action(13, bad);
  EXPECT_EQ(Names().size(), 2u);
  Action(13, 0);
  Action(14, 0);
  EXPECT_EQ(NCTransfer::GetDefaultProtocolIndex(), 1);
  Action(13, 0);  // the only one
  EXPECT_TRUE(Names().empty());
  // With the list empty the default number stays at 1 although no protocol answers to it; the page
  // reports the empty state by index -1 and an empty name.
  EXPECT_EQ(NCTransfer::GetDefaultProtocolIndex(), 1);
  page = GetPage(6, 371);
  EXPECT_EQ(Le32(page, 0), -1);
  EXPECT_EQ(page[4], 0);
}

TEST_F(PrefsActionsTest, EndOfEditingWritesProtocolFileUnlessTheCommunicationWindowIsOpen) {
  GetOpenGLRender()->PrefsData().pluginIndex = 2;
  Action(13, 0);  // HAAS deleted in the working table
  // Only the address is used, as a window that is not null. It is static so that the lambda can
  // name it without a capture, which a plain function pointer would not allow.
  static int fakeWindow = 0;
  WindowSlotAccess slots;
  slots.window = [](int16_t slot) { return slot == 43 ? reinterpret_cast<WindowPtr>(&fakeWindow) : nullptr; };
  SetWindowSlotAccess(slots);
  Drive({{kPrefsEndEditing, 0, nullptr}});
  // Action 13 changed just the working table. While slot 43 holds a window, the end of editing
  // neither writes the file nor closes the table, so HAAS is still in the file.
  EXPECT_NE(ReadProtocols().find("HAAS"), std::string::npos);
  EXPECT_TRUE(NCTransfer::ProtocolTableIsOpen());
  SetWindowSlotAccess(WindowSlotAccess{});
  Drive({{kPrefsEndEditing, 0, nullptr}});
  const std::string file = ReadProtocols();
  EXPECT_EQ(file.find("HAAS"), std::string::npos);
  // The line must come back exactly as the fixture wrote it, including the CR LF ending.
  EXPECT_NE(file.find("FANUC,10,2,1,2,3,1,1,3,5,13,18,20,5,0\r\n"), std::string::npos) << file;
  EXPECT_EQ(file.rfind("PROTOCOL,", 0), 0u);
  EXPECT_FALSE(NCTransfer::ProtocolTableIsOpen());
  // Both ends of editing reach the display plug-in, the one that wrote the file and the one that
  // did not.
  EXPECT_EQ(TheLookup().displayCalls, (std::vector<std::string>{"8196:0", "8196:0"}));
}

TEST_F(PrefsActionsTest, QueryCopiesTheAnswerCutToTheCapacity) {
  struct Case {
    int32_t capacity;
    const char* text;  // what the buffer holds afterwards, from its start
    int32_t size;
  };
  // The answer has six letters. Capacity 6 takes them all and leaves the next bytes alone,
  // capacity 3 keeps "KOR", and zero or a negative capacity writes nothing. The size given back
  // counts the letters copied.
  for (const Case& c : {Case{16, "KORVNX", 6}, Case{7, "KORVNX", 6}, Case{6, "KORVNX~~", 6},
                        Case{3, "KOR~~~~~", 3}, Case{0, "~~~~~~~~", 0}, Case{-5, "~~~~~~~~", 0}}) {
    char buffer[17];
    std::memset(buffer, '~', 16);
    buffer[16] = 0;
    std::vector<uint8_t> rec(12, 0);
    PutLe32(rec, 0, c.capacity);
    const uint64_t a = reinterpret_cast<uintptr_t>(buffer);
    // Here the number comes first and the address follows at byte 4, the reverse of the name list
    // record.
    for (int i = 0; i < 8; ++i) rec[size_t(4 + i)] = uint8_t(a >> (8 * i));
    Drive({{kPrefsQuery, kPrefsQueryVersion, rec.data()}});
    // Only as many characters as the case's text has are compared. The '~' in a text therefore
    // checks bytes that must stay unwritten; for 16 and 7, what follows the six letters is not
    // looked at.
    EXPECT_EQ(std::string(buffer, std::strlen(c.text)), c.text) << c.capacity;
    EXPECT_EQ(Le32(rec, 0), c.size) << c.capacity;
  }
  // Another query, and a null buffer.
  std::vector<uint8_t> rec(12, 0xEE);
  Drive({{kPrefsQuery, 10002, rec.data()}});
  EXPECT_EQ(rec, std::vector<uint8_t>(12, 0xEE));
  std::vector<uint8_t> none(12, 0);
  PutLe32(none, 0, 8);
  Drive({{kPrefsQuery, kPrefsQueryVersion, none.data()}});
  EXPECT_EQ(Le32(none, 0), 0);
}

TEST_F(PrefsActionsTest, FacetAccuracyNotAboveZeroIsRefusedWithTheSolidsMessage) {
  double before = 0;
  GetDefaultFacetTolerance(&before);
  for (double bad : {0.0, -0.01}) {
    // Cleared on each pass, so the count of 1 belongs to the value being tried.
    OSKClearMessageBoxLog();
    ApplyFacetAccuracyToSolids(bad);
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u) << bad;
    EXPECT_NE(OSKMessageBoxLog()[0].text.find("facet accuracy must be greater than 0"), std::string::npos)
        << OSKMessageBoxLog()[0].text;
  }
  double after = 0;
  GetDefaultFacetTolerance(&after);
  EXPECT_EQ(after, before);
}

std::vector<int32_t> gUndo;

TEST_F(PrefsActionsTest, ActionNineRefacetsThePartsSolidsToItsAccuracyAsOneUndoStep) {
  AddBlock("one");
  AddBlock("two");
  gUndo.clear();
  UndoCommandHooks u;
  u.pushUndoState = [](int32_t kind) { gUndo.push_back(kind); };
  SetUndoCommandHooks(u);
  Handle h = GetDocRes(FourCC("FacA"), 0, true);
  ASSERT_NE(h, nullptr);
  PutLEDouble(reinterpret_cast<uint8_t*>(*h), 0.02);
  // Cleared after the blocks and the resource are set up, so that the changed flag seen at the end
  // comes from action 9.
  SetPartChanged(false);
  Action(9);
  double tolerance = 0;
  GetDefaultFacetTolerance(&tolerance);
  EXPECT_NEAR(tolerance, 0.02, 1e-12);
  for (int32_t solid : {1, 2}) {
    double own = 0;
    GetBodyFacetTolerance(GetSolidBiId(solid), &own);
    EXPECT_NEAR(own, 0.02, 1e-12) << solid;
  }
  // Two solids are refaceted but a single state of kind 10 is pushed, so one undo covers both.
  EXPECT_EQ(gUndo, std::vector<int32_t>{10});
  EXPECT_TRUE(IsPartChanged());
}

}  // namespace
}  // namespace prefstest
