// The preferences pages as the module gets and sets them: each page against a golden
// little-endian dump over known records, each set against the stored records it changes, the
// flags that count only 1 as on and those that take any non-zero value, and the page numbers
// that are not in the table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "document/defaults/dlog_records.h"
#include "document/partio/defaults_store.h"
#include "document/partio/part_document.h"
#include "document/prefs/print_prefs.h"
#include "platform/key_pref.h"
#include "platform/le_bytes.h"
#include "platform/port_services.h"
#include "platform/settings.h"
#include "post/run/post_prefs.h"
#include "services/res_access.h"
#include "solids/table/modeller_boxes.h"
#include "ui/tests/prefs/prefs_data_fixture.h"

namespace prefstest {
namespace {

// Drives the preferences pages the way the module does: a test fills a raw page buffer, hands it
// to SetPage and then looks at the resource bytes in user_, or seeds the records and compares what
// GetPage returns. The page buffer and the stored record are laid out differently, so a test sets
// values at page offsets and checks them at record offsets. Some pages write only into a record
// that already exists, which is why several tests first call something that makes it. Units, user
// metrics and print settings live outside the buffers and carry over from one step of a test to
// the next.
class PrefsPagesTest : public PrefsDataTest {
 protected:
  std::vector<uint8_t> Stored(const char* type, int16_t id) const { return ResBytes(user_, parttest::Type4(type), id); }
  // Clears every resource of the type, not just the given id, so records of other ids under that
  // type are gone afterwards as well.
  void Put(const char* type, int16_t id, const std::vector<uint8_t>& bytes, const char* name = "") {
    RemoveAllResInFile(user_, parttest::Type4(type));
    AddRes(user_, parttest::Type4(type), id, bytes, name);
  }
};

// The cases run in order within one fixture, so whatever a setUp changes is still in force for the
// cases after it.
TEST_F(PrefsPagesTest, EachPageMatchesItsGoldenDump) {
  struct Case {
    int32_t page;
    size_t size;
    const char* golden;
    std::function<void()> setUp;
  };
  const std::vector<Case> cases = {
      {0, 76, "page0_factory.hex", [] {}},
      {2, 49, "page2_fresh.hex", [] {}},
      {3, 32, "page3_inch.hex", [] {}},
      {5, 84, "page5_inch.hex", [] { ResetPrintSettings(); }},
      {6, 371, "page6_haas.hex", [] {}},
      {7, 104, "page7_fresh.hex",
       [] {
         // Pairs of metric number and value, in the order page 7 holds them. Each value is the
         // metric number plus 10, so two metrics swapped on the page would show in the dump.
         const int32_t metrics[7][2] = {{11, 21}, {10, 20}, {0, 10}, {1, 11}, {2, 12}, {3, 13}, {4, 14}};
         for (const auto& m : metrics) ZMKXSetUserMetric(m[0], m[1]);
         SetFaceBlendTolerance(0.0005);
       }},
  };
  for (const Case& c : cases) {
    c.setUp();
    const std::vector<uint8_t> golden = ReadGolden(c.golden);
    // A dump of the wrong length stops the test here, before its bytes are compared with a page
    // read at the expected size.
    ASSERT_EQ(golden.size(), c.size) << c.golden;
    const std::vector<uint8_t> got = GetPage(c.page, c.size);
    EXPECT_EQ(Hex(got), Hex(golden)) << "page " << c.page;
  }
}

TEST_F(PrefsPagesTest, PageZeroStoresEveryNonZeroFlagAsOneIntoTheExistingRecordOnly) {
  std::vector<uint8_t> rec(76, 0);
  // 0x100 has a zero low byte, so narrowing it to a byte would store 0, while the test against
  // zero stores 1. The values 2, -1, 255 and 7 must likewise come out as 1 and not as themselves.
  const int32_t values[19] = {0, 1, 2, -1, 0, 0, 255, 1, 0, 0, 1, 0, 0x100, 0, 1, 0, 0, 1, 7};
  for (size_t i = 0; i < 19; ++i) PutLe32(rec, 4 * i, values[i]);
  // Missing: nothing is made.
  SetPage(0, rec);
  EXPECT_FALSE(HasRes(user_, FourCC("EngV"), kPostPrefsId));
  uint8_t factory[kPostPrefsSize];
  GetPostProcessDefault(factory);  // makes it
  SetPage(0, rec);
  const std::vector<uint8_t> stored = Stored("EngV", kPostPrefsId);
  ASSERT_EQ(stored.size(), 19u);
  // Nineteen 4-byte page values shrink to nineteen single bytes: the value at page offset 4 * i
  // lands in byte i.
  for (size_t i = 0; i < 19; ++i) EXPECT_EQ(stored[i], values[i] != 0 ? 1 : 0) << i;
}

// The page has four 4-byte values followed by 33 one-byte switches from offset 16, 49 bytes in
// all. In the record the first two stay 4 bytes wide, the next two become bytes 8 and 9, and the
// switches start at byte 10.
TEST_F(PrefsPagesTest, PageTwoWritesChoicesFlagsAndSwitchesAndLeavesTheRestOfTheRecord) {
  std::vector<uint8_t> rec(49, 0);
  PutLe32(rec, 0, 5);
  PutLe32(rec, 4, -2);
  PutLe32(rec, 8, 1);
  PutLe32(rec, 12, 2);  // not 1: off
  for (int i = 0; i < 33; ++i) rec[size_t(16 + i)] = uint8_t(i % 3);  // 0, 1, 2 (2 is off)
  // No record: nothing changes and nothing is made.
  SetPage(2, rec);
  EXPECT_FALSE(HasRes(user_, FourCC("EngV"), kMachiningPrefId));
  std::vector<uint8_t> old(266);
  // Bytes 8 to 42 start as 208 to 242, neither 0 nor 1, so a flag that is skipped cannot pass for
  // one that was written. The sum wraps to 0 at index 56.
  for (size_t i = 0; i < old.size(); ++i) old[i] = uint8_t(200 + i);
  Put("EngV", kMachiningPrefId, old, "MachiningPref.Eng");
  SetPage(2, rec);
  const std::vector<uint8_t> stored = Stored("EngV", kMachiningPrefId);
  ASSERT_EQ(stored.size(), 266u);
  EXPECT_EQ(Le32(stored, 0), 5);
  EXPECT_EQ(Le32(stored, 4), -2);
  EXPECT_EQ(stored[8], 1);
  EXPECT_EQ(stored[9], 0);
  // Switch 4 holds 4 % 3 = 1, so byte 14 is 1; switch 5 holds 2, so byte 15 is 0.
  for (int i = 0; i < 33; ++i) EXPECT_EQ(stored[size_t(10 + i)], i % 3 == 1 ? 1 : 0) << i;
  for (size_t i = 43; i < 266; ++i) ASSERT_EQ(stored[i], old[i]) << i;
  // Read back through the page.
  const std::vector<uint8_t> back = GetPage(2, 49);
  EXPECT_EQ(Le32(back, 0), 5);
  EXPECT_EQ(Le32(back, 12), 0);
  EXPECT_EQ(back[16 + 1], 1);
  EXPECT_EQ(back[16 + 2], 0);
}

TEST_F(PrefsPagesTest, PageThreeStoresTheRecordAndCopiesItIntoThePartsCopy) {
  ApplyPartMachiningPref();  // the part gets its copy, the defaults record is made
  // Clears the changed mark after the set-up, so that the mark found further down comes from
  // setting the page.
  SetPartChanged(false);
  std::vector<uint8_t> rec(32, 0xEE);
  PutLeDouble(rec, 0, 0.0025);
  PutLe32(rec, 8, 2);
  PutLe32(rec, 12, 1);
  PutLe32(rec, 16, 0);
  PutLe32(rec, 20, 2);  // not 1: off
  PutLe32(rec, 24, 1);
  SetPage(3, rec);
  // The record takes 19 bytes: the double, two 4-byte integers, then one byte for each of the
  // flags at page offsets 16, 20 and 24. The 2 at offset 20 becomes 0.
  const std::vector<uint8_t> expected = {
      0x7b, 0x14, 0xae, 0x47, 0xe1, 0x7a, 0x64, 0x3f,  // 0.0025
      2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(Hex(Stored("EngV", kPartMachiningPrefId)), Hex(expected));
  Handle copy = GetDocRes(FourCC("MPrf"), 0, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Hex(std::vector<uint8_t>(*copy, *copy + GetHandleSize(copy))), Hex(expected));
  EXPECT_TRUE(IsPartChanged());
  const std::vector<uint8_t> back = GetPage(3, 32);
  EXPECT_DOUBLE_EQ(LeDouble(back, 0), 0.0025);
  EXPECT_EQ(Le32(back, 20), 0);
  EXPECT_EQ(Le32(back, 24), 1);
  // The 19-byte record has no place for page bytes 28 to 31, so this value cannot have come from
  // the buffer that was set; it is what the read leaves alone.
  EXPECT_EQ(back[28], 0xEE);
}

TEST_F(PrefsPagesTest, PageThreeWithoutARecordChangesNothing) {
  std::vector<uint8_t> rec(32, 0);
  PutLeDouble(rec, 0, 0.5);
  SetPage(3, rec);
  EXPECT_FALSE(HasRes(user_, FourCC("EngV"), kPartMachiningPrefId));
}

// Reads the accuracy straight from the open part's own resource. A missing, empty or too short
// resource gives -1, which no test here expects as an accuracy.
double PartFacetAccuracy() {
  Handle h = GetDocRes(FourCC("FacA"), 0, true);
  return h && *h && GetHandleSize(h) >= 8 ? GetLEDouble(reinterpret_cast<uint8_t*>(*h)) : -1;
}

TEST_F(PrefsPagesTest, GraphicsPageWrittenBackUnchangedKeepsColourAndAccuracy) {
  // Reading the page also makes record 102, which the next line needs.
  std::vector<uint8_t> rec = GetPage(5, 84);
  const std::vector<uint8_t> before = Stored("EngV", 102);
  ASSERT_EQ(before.size(), 21u);
  ASSERT_EQ(GetLE16(before.data() + 19), 35);
  Handle h = GetDocRes(FourCC("FacA"), 0, true);
  ASSERT_NE(h, nullptr);
  // Writes through the handle so that the part's accuracy differs from the record's. Setting the
  // page with its accuracy unchanged must then leave 0.03 in the part, where an unconditional copy
  // would overwrite it.
  PutLEDouble(reinterpret_cast<uint8_t*>(*h), 0.03);
  SetPage(5, rec);
  EXPECT_EQ(Hex(Stored("EngV", 102)), Hex(before));
  EXPECT_DOUBLE_EQ(PartFacetAccuracy(), 0.03);  // the part's value is not touched
  // A new accuracy goes to the open part as well.
  PutLeDouble(rec, 8, 0.02);
  SetPage(5, rec);
  EXPECT_DOUBLE_EQ(PartFacetAccuracy(), 0.02);
  EXPECT_DOUBLE_EQ(GetLEDouble(Stored("EngV", 102).data()), 0.02);
}

TEST_F(PrefsPagesTest, GraphicsPageStoresFlagsValuesGreyLevelAndClampedAccuracy) {
  struct Case {
    bool inch;
    double accuracy;
    int32_t level;
    double storedAccuracy;
    int16_t storedIndex;
  };
  // Accuracy is held to 0.0001 to 0.1 in inches and 0.001 to 3.0 in metric, and NaN takes the
  // lower limit. Grey levels 0 to 255 map onto indices 16 to 66: 200 * 50 / 255 is about 39,
  // giving 55. Levels outside the range take the nearest end, so -4 gives 16 and 300 gives 66.
  for (const Case& c : {Case{true, 0.005, 200, 0.005, 55}, Case{true, 0.00001, 0, 0.0001, 16},
                        Case{true, 0.0, 255, 0.0001, 66}, Case{true, 7.0, 300, 0.1, 66},
                        Case{false, 5.0, -4, 3.0, 16}, Case{false, 0.0005, 97, 0.001, 35},
                        Case{true, std::nan(""), 96, 0.0001, 35}}) {
    Units(c.inch);
    SCOPED_TRACE(testing::Message() << "inch " << c.inch << " accuracy " << c.accuracy << " level " << c.level);
    const char* type = c.inch ? "EngV" : "MetV";
    FlushDeferredResources();
    RemoveAllResInFile(user_, parttest::Type4(type));
    GetPage(5, 84);  // makes the record of the units afresh: colour index 35, shown as 96
    std::vector<uint8_t> rec(84, 0);
    PutLe32(rec, 0, 2);
    PutLe32(rec, 4, 0);
    PutLeDouble(rec, 8, c.accuracy);
    PutLe32(rec, 16, 0);
    PutLe32(rec, 20, 5);  // any non-zero value is on
    PutLe32(rec, 24, -1);
    PutLe32(rec, 28, 1);
    PutLe32(rec, 36, 2);
    PutLe32(rec, 40, 0);
    PutLe32(rec, 44, 48);
    PutLe32(rec, 48, c.level);
    SetPage(5, rec);
    const std::vector<uint8_t> s = Stored(type, 102);
    ASSERT_EQ(s.size(), 21u);
    EXPECT_DOUBLE_EQ(GetLEDouble(s.data()), c.storedAccuracy) << c.accuracy;
    // Page offsets 16, 20, 24 and 28 go to record bytes 8 to 11, and 36 and 40 to bytes 13 and 14,
    // so the -1 at offset 24 is the 1 in byte 10. Offset 44 becomes the 16-bit value at byte 15.
    EXPECT_EQ(s[8], 0);
    EXPECT_EQ(s[9], 1);
    EXPECT_EQ(s[10], 1);
    EXPECT_EQ(s[11], 1);
    EXPECT_EQ(s[13], 1);
    EXPECT_EQ(s[14], 0);
    EXPECT_EQ(GetLE16(s.data() + 15), 48);
    EXPECT_EQ(GetLE16(s.data() + 19), c.storedIndex) << c.level;
    // The first two page values are not looked for in the record: they come back through the print
    // settings.
    EXPECT_EQ(GetGeometryPrintSetting(), 2);
    EXPECT_EQ(GetSolidPrintSetting(), 0);
    FlushDeferredResources();
  }
  Units(true);
}

TEST_F(PrefsPagesTest, GeneralPageStoresMetricsDialogBytesSelectionBlendAndReleaseCheck) {
  // Starts without the key, so that finding it later proves that setting the page created it.
  SettingsDeleteTree("Software\\Korvanex\\Updates");
  // The module reads the page before it writes it: the records it shows exist then.
  std::vector<uint8_t> rec = GetPage(7, 104);
  std::fill(rec.begin(), rec.end(), 0);
  const int32_t metrics[7] = {31, 30, 40, 41, 42, 43, 44};  // 11, 10, 0, 1, 2, 3, 4
  for (size_t i = 0; i < 7; ++i) PutLe32(rec, 4 * i, metrics[i]);
  // Gives metric 4 a value of its own, so that the delay shows: it stays 9 after the page is set,
  // and the 44 from offset 24 arrives only with the action.
  ZMKXSetUserMetric(4, 9);
  PutLe32(rec, 36, 1);
  PutLe32(rec, 40, 1);
  PutLe32(rec, 44, 2);  // not 1: 0
  PutLe32(rec, 92, 3);  // not 1: 0
  PutLe32(rec, 96, 1);
  PutLe32(rec, 68, 9);
  PutLeDouble(rec, 72, 4.5);
  PutLeDouble(rec, 80, 0.002);
  PutLe32(rec, 88, 0);
  SetPage(7, rec);
  EXPECT_EQ(ZMKXGetUserMetric(11, -1), 31);
  EXPECT_EQ(ZMKXGetUserMetric(10, -1), 30);
  EXPECT_EQ(ZMKXGetUserMetric(0, -1), 40);
  EXPECT_EQ(ZMKXGetUserMetric(3, -1), 43);
  // Metric 4 waits for action 10 or 11.
  EXPECT_EQ(ZMKXGetUserMetric(4, -1), 9);
  Drive({{kPrefsAction, 11, nullptr}});
  EXPECT_EQ(ZMKXGetUserMetric(4, -1), 44);
  const std::array<uint8_t, 8> d = GetDlogPrefs();
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[2], 0);
  EXPECT_EQ(d[5], 1);
  EXPECT_EQ(d[6], 0);
  EXPECT_EQ(d[7], 1);
  EXPECT_TRUE(MarskGetKeyPref());
  EXPECT_DOUBLE_EQ(GetSelectionDefs(), 4.5);
  double blend = 0;
  GetFaceBlendTolerance(&blend);
  EXPECT_NEAR(blend, 0.002, 1e-12);
  EXPECT_TRUE(SettingsKeyExists("Software\\Korvanex\\Updates"));
  // The fallback is 5, so reading 0 means the value was really stored.
  EXPECT_EQ(SettingsReadInt("Software\\Korvanex\\Updates", "checkRelease", 5), 0);
  const std::vector<uint8_t> g = Stored("EngV", 102);
  ASSERT_EQ(g.size(), 21u);
  // The 9 set at page offset 68 ends up as a 16-bit value at byte 17 of record 102, the same
  // record the graphics page writes.
  EXPECT_EQ(GetLE16(g.data() + 17), 9);
  const std::vector<uint8_t> back = GetPage(7, 104);
  EXPECT_EQ(Le32(back, 40), 1);
  EXPECT_EQ(Le32(back, 88), 0);
  // Leaves the key preference off for whatever runs next, since this test turned it on.
  MarskSetKeyPref(0);
}

TEST_F(PrefsPagesTest, UnitFlagPagesAndPagesNotInTheTable) {
  GetOpenGLRender()->PrefsData().pluginIndex = 2;  // the display-settings stand-in
  struct Case {
    bool inch;
    int32_t page;
    int32_t first;
  };
  for (const Case& c : {Case{true, 12, 1}, Case{false, 12, 0}, Case{true, 14, 1}, Case{false, 14, 0}}) {
    Units(c.inch);
    // The 0xEE fill makes untouched bytes visible: only the first four are expected to change.
    const std::vector<uint8_t> rec = GetPage(c.page, 8, 0xEE);
    EXPECT_EQ(Le32(rec, 0), c.first) << c.page;
    // Page 12 is the display settings' own page after the flag: it wrote the bytes it wrote.
    EXPECT_EQ(rec[4], 0xEE);
  }
  Units(true);
  const std::vector<uint8_t> forwarded = GetPage(11, 8, 0xEE);
  EXPECT_EQ(Le32(forwarded, 0), 0x55555555);
  // The list grows over the whole test: one entry for each of the two reads of page 12, then the
  // one for page 11. Page 14 adds none, so its flag is answered without the display settings.
  EXPECT_EQ(TheLookup().displayCalls, (std::vector<std::string>{"4097:12", "4097:12", "4097:11"}));
  const std::vector<uint8_t> before = ResBytes(user_, FourCC("EngV"), kMachiningPrefId);
  for (int32_t page : {1, 8, 13, 15, 99, -1}) {
    std::vector<uint8_t> rec(128, 0xEE);
    // Get and set share one buffer, so a get that wrote anything would show in the comparison
    // after it.
    Drive({{kPrefsGetPage, page, rec.data()}, {kPrefsSetPage, page, rec.data()}});
    EXPECT_EQ(rec, std::vector<uint8_t>(128, 0xEE)) << page;
  }
  EXPECT_EQ(ResBytes(user_, FourCC("EngV"), kMachiningPrefId), before);
}

TEST_F(PrefsPagesTest, CommunicationPageBothWays) {
  // A stored default number past the list shows the last protocol.
  std::vector<uint8_t> rec = GetPage(6, 371);
  ASSERT_EQ(Le32(rec, 0), 0);
  // The action takes its integer in the pointer argument. It is a zero-based index, while the
  // default number counts from 1, so 1 here gives 2.
  Drive({{kPrefsAction, 14, reinterpret_cast<void*>(intptr_t(1))}});
  EXPECT_EQ(NCTransfer::GetDefaultProtocolIndex(), 2);
  // The number 9 lies past the list, so the page falls back to index 2, the last one.
  NCTransfer::SetDefaultProtocolIndex(9);
  rec = GetPage(6, 371);
  EXPECT_EQ(Le32(rec, 0), 2);
  EXPECT_EQ(NameIn(rec), "MAZAK");
  // Set: the index becomes the default number, the settings the current protocol's; nothing is
  // stored until action 12.
  PutLe32(rec, 0, 1);
  PutLe32(rec, 260, 9);
  std::memset(rec.data() + 284, 'x', 25);  // unterminated: at most 24 characters are taken
  SetPage(6, rec);
  EXPECT_EQ(NCTransfer::GetDefaultProtocolIndex(), 2);
  const std::vector<uint8_t> shown = GetPage(6, 371);
  EXPECT_EQ(Le32(shown, 0), 1);
  EXPECT_EQ(NameIn(shown), "FANUC");
  EXPECT_EQ(Le32(shown, 260), 9);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.data() + 284)), std::string(24, 'x'));
  NCTransfer::ProtocolRecord stored;
  NCTransfer::SetProtocolName(stored, "FANUC");
  ASSERT_TRUE(NCTransfer::LoadProtocol(&stored));
  // Loading the protocol by name still gives the old speed, although the page already shows 9 at
  // offset 260: the set changed only the current protocol.
  EXPECT_EQ(stored.baud, 10);
}

TEST_F(PrefsPagesTest, CommunicationPageWithNoProtocolsShowsIndexMinusOneAndNoName) {
  WriteProtocols("PROTOCOL,5,1,0,1\r\n");
  const std::vector<uint8_t> rec = GetPage(6, 371);
  // With no protocol to fall back to, the index is -1 rather than 0, and the name at offset 4 is
  // just its terminator.
  EXPECT_EQ(Le32(rec, 0), -1);
  EXPECT_EQ(rec[4], 0);
}

}  // namespace
}  // namespace prefstest
