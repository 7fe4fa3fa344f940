// The machining, part machining and print preference records: made with the defaults of the
// units, replaced when damaged, read by their accessors, and the part's own machining copy.
#include "document/op_queries.h"
#include "document/prefs/deferred_marks.h"
#include "document/prefs/machining_prefs.h"
#include "document/prefs/print_prefs.h"
#include "document/tests/partio/partio_fixture.h"
#include "geometry/plane_geom.h"
#include "platform/le_bytes.h"

namespace parttest {
namespace {

bool Marked(Handle h) { return (GetResAttrs(h) & resChanged) != 0; }

std::string ResName(int16_t file, ResType type, int16_t id) {
  Handle h = Get1ResInFile(file, type, id, false);
  if (!h) return "<none>";
  char name[256] = {};
  GetResName(h, name);
  return name;
}

// Lowest byte first, as the records hold their 32-bit fields. Negative values keep their two's
// complement bytes: -7 becomes F9 FF FF FF.
std::vector<uint8_t> Le32(int32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(uint32_t(v) >> 24)};
}

class PrefRecordsTest : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    SetPartUnits(true);
    InstallMachiningPrefLoaders();
    ResetPrintSettings();
  }
  // Pending marks are flushed before the base teardown, so that no handle into this test's user
  // file waits in a slot for the next test. The loaders are taken out again because SetUp installs
  // them for these tests.
  void TearDown() override {
    FlushDeferredResources();
    SetMachiningPrefLoader(nullptr);
    SetPartMachiningPrefLoader(nullptr);
    SetPartUnits(true);
    PartFlowTest::TearDown();
  }
};

TEST_F(PrefRecordsTest, FirstReadMakesEachRecordWithTheDefaultsOfItsUnits) {
  struct Case {
    bool inch;
    const char* type;
    double tolerance;
    const char* machName;
    const char* partName;
  };
  // The units choose the resource type, 'EngV' or 'MetV', under the same two ids. The tolerance
  // read makes the part machining record and the flag read makes the machining record, so both
  // calls must come before the bytes are looked at.
  for (const Case& c : {Case{true, "EngV", 0.001, "MachiningPref.Eng", "PartMachiningPref.Eng"},
                        Case{false, "MetV", 0.01, "MachiningPref.Met", "PartMachiningPref.Met"}}) {
    SetPartUnits(c.inch);
    EXPECT_DOUBLE_EQ(GetPartMachiningTol(), c.tolerance) << c.type;
    EXPECT_FALSE(IsMachPrefFirstFlagOn());
    const std::vector<uint8_t> mach = ResBytes(user_, Type4(c.type), kMachiningPrefId);
    ASSERT_EQ(mach.size(), 266u) << c.type;
    EXPECT_EQ(GetLE16(mach.data()), 3);
    EXPECT_EQ(GetLE16(mach.data() + 4), 3);
    EXPECT_EQ(mach[8] | mach[9], 0);
    // The switches are the 33 bytes from offset 10 up to 42; the range ends before 43. With the
    // count equal to 33, each of them is 1.
    EXPECT_EQ(std::count(mach.begin() + 10, mach.begin() + 43, 1), 33);
    const std::vector<uint8_t> part = ResBytes(user_, Type4(c.type), kPartMachiningPrefId);
    ASSERT_EQ(part.size(), 19u);
    EXPECT_DOUBLE_EQ(GetLEDouble(part.data()), c.tolerance);
    // The 11 bytes after the tolerance are two 32-bit settings of 0 at 8 and 12, then the flags at
    // 16, 17 and 18, of which the first two are on.
    EXPECT_EQ(std::vector<uint8_t>(part.begin() + 8, part.end()),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(ResName(user_, Type4(c.type), kMachiningPrefId), c.machName);
    EXPECT_EQ(ResName(user_, Type4(c.type), kPartMachiningPrefId), c.partName);
  }
  // Each unit system has its own pair.
  EXPECT_TRUE(HasRes(user_, FourCC("EngV"), kMachiningPrefId));
  EXPECT_TRUE(HasRes(user_, FourCC("MetV"), kMachiningPrefId));
}

TEST_F(PrefRecordsTest, RecordsOfAnotherSizeAreReplacedByOneDefaultRecord) {
  struct Case {
    int16_t id;
    size_t size;
    size_t expected;
  };
  // 532 is twice 266 and 38 is twice 19: a whole multiple of the record size is refused just like
  // a record one byte short or an empty one.
  for (const Case& c : {Case{kMachiningPrefId, 532, 266}, Case{kMachiningPrefId, 265, 266},
                        Case{kMachiningPrefId, 0, 266}, Case{kPartMachiningPrefId, 38, 19},
                        Case{kPartMachiningPrefId, 18, 19}}) {
    RemoveAllResInFile(user_, FourCC("EngV"));
    // Two records' worth of set flags: nothing of them may be read.
    AddRes(user_, FourCC("EngV"), c.id, std::vector<uint8_t>(c.size, 0x7F));
    // Both records are read in each case, though one of them is damaged and the other is missing.
    // A flag taken from the 0x7F bytes would read as on and the tolerance would not be 0.001, so
    // the defaults show that the old bytes were dropped before use.
    EXPECT_FALSE(IsMachPrefSecondFlagOn());
    EXPECT_DOUBLE_EQ(GetPartMachiningTol(), 0.001);
    const std::vector<uint8_t> now = ResBytes(user_, FourCC("EngV"), c.id);
    ASSERT_EQ(now.size(), c.expected) << c.id << " " << c.size;
    EXPECT_EQ(std::count(now.begin(), now.end(), 0x7F), 0);
  }
}

TEST_F(PrefRecordsTest, AccessorsReadTheStoredBytesUnderBothNames) {
  std::vector<uint8_t> mach(266, 0);
  mach[8] = 1;
  // Each switch holds its own index, so a copy from the wrong offset, or one that turned values
  // into 0 and 1, would show: switch 32 must come back as 32.
  for (int i = 0; i < 33; ++i) mach[size_t(10 + i)] = uint8_t(i);
  AddRes(user_, FourCC("EngV"), kMachiningPrefId, mach);
  std::vector<uint8_t> part(19, 0);
  PutLEDouble(part.data(), 0.0025);
  const std::vector<uint8_t> first = Le32(2), second = Le32(-7);
  std::copy(first.begin(), first.end(), part.begin() + 8);
  std::copy(second.begin(), second.end(), part.begin() + 12);
  part[16] = 0;
  part[17] = 1;
  part[18] = 1;
  AddRes(user_, FourCC("EngV"), kPartMachiningPrefId, part);

  EXPECT_TRUE(IsMachPrefFirstFlagOn());
  EXPECT_TRUE(GetMachPrefFlag8());
  EXPECT_FALSE(IsMachPrefSecondFlagOn());
  EXPECT_FALSE(GetMachPrefFlag9());
  uint8_t switches[kMachiningPrefSwitches];
  GetMachiningPrefSwitches(switches);
  EXPECT_EQ(switches[0], 0);
  EXPECT_EQ(switches[32], 32);
  EXPECT_DOUBLE_EQ(GetPartMachiningTol(), 0.0025);
  EXPECT_EQ(GetPartMachSetting(0), 2);
  // Index 5 reads the second setting, at byte 12, just as index 1 does elsewhere in these tests.
  // The -7 shows that the setting is read as a signed value.
  EXPECT_EQ(GetPartMachSetting(5), -7);
  EXPECT_EQ(GetPartCRCMode(0), 2);
  EXPECT_EQ(GetPartCRCMode(1), -7);
  // Bytes 16, 17 and 18 answer as the first, second and third flag. Having 16 off and the others
  // on tells a shifted read from a right one.
  EXPECT_FALSE(IsPartMachFirstFlagOn());
  EXPECT_TRUE(IsPartMachSecondFlagOn());
  EXPECT_TRUE(GetPartMachPrefFlag17());
  EXPECT_TRUE(IsPartMachThirdFlagOn());
  EXPECT_TRUE(IsFixedPrefOn());
}

TEST_F(PrefRecordsTest, APartWithoutItsCopyGetsTheDefaultsUnderTheMachiningChoices) {
  std::vector<uint8_t> mach(266, 0);
  const std::vector<uint8_t> two = Le32(2), three = Le32(3);
  std::copy(two.begin(), two.end(), mach.begin());
  std::copy(three.begin(), three.end(), mach.begin() + 4);
  AddRes(user_, FourCC("EngV"), kMachiningPrefId, mach);
  ASSERT_TRUE(NewPart("mprf.ekvx"));
  // Cleared after the part is made, so that the changed flag seen below can come from
  // ApplyPartMachiningPref alone.
  SetPartChanged(false);
  UseResFile(defaults_);

  ApplyPartMachiningPref();
  EXPECT_EQ(CurResFile(), defaults_);  // the resource chain the caller had stays

  // An inch part keeps its copy as 'MPrf' 0. The copy is the default record with the machining
  // choices of 2 and 3 tried over bytes 8 and 12.
  const std::vector<uint8_t> copy = ResBytes(refnums.docRefNum, FourCC("MPrf"), 0);
  ASSERT_EQ(copy.size(), 19u);
  EXPECT_EQ(copy[8], 2);   // first choice laid over
  EXPECT_EQ(copy[12], 0);  // 3 is no choice: the default stays
  EXPECT_DOUBLE_EQ(GetLEDouble(copy.data()), 0.001);
  EXPECT_TRUE(rPart.changed);
  // The same bytes also go into the user's defaults. That record's changed mark is put off: its
  // handle waits in slot 'e' until the slot is flushed or taken over.
  EXPECT_EQ(ResBytes(user_, FourCC("EngV"), kPartMachiningPrefId), copy);
  EXPECT_EQ(PendingDeferredResource('e'), Get1ResInFile(user_, FourCC("EngV"), 370, false));
  EXPECT_EQ(GetPartMachSetting(0), 2);
}

TEST_F(PrefRecordsTest, APartsOwnCopyBecomesTheDefaultsAndStoreWritesThemBack) {
  ASSERT_TRUE(NewPart("own.ekvx"));
  rPart.info.units = 0;  // a metric part: its copy is 'MPrf' 1
  // The tolerance and the second setting differ from the defaults, so finding these bytes in the
  // 'MetV' record shows that the part's copy was taken over whole.
  std::vector<uint8_t> own(19, 0);
  PutLEDouble(own.data(), 0.04);
  own[12] = 2;
  AddRes(refnums.docRefNum, FourCC("MPrf"), 1, own);
  SetPartChanged(false);

  ApplyPartMachiningPref();
  EXPECT_EQ(ResBytes(user_, FourCC("MetV"), kPartMachiningPrefId), own);
  EXPECT_FALSE(rPart.changed);  // the part already had its copy
  EXPECT_EQ(GetPartMachSetting(1), 2);

  // The defaults change elsewhere; the store writes them over the part's copy.
  Handle record = Get1ResInFile(user_, FourCC("MetV"), kPartMachiningPrefId, true);
  ASSERT_TRUE(record);
  // Writes straight into the loaded bytes behind the handle without marking the resource. The
  // store below must therefore pick up the value from memory.
  PutLEDouble(reinterpret_cast<uint8_t*>(*record), 0.5);
  StorePartMachiningPref();
  const std::vector<uint8_t> copy = ResBytes(refnums.docRefNum, FourCC("MPrf"), 1);
  ASSERT_EQ(copy.size(), 19u);
  EXPECT_DOUBLE_EQ(GetLEDouble(copy.data()), 0.5);
  // Byte 12 came into the defaults from the part earlier, and goes back with the rest of the
  // record, not just the changed tolerance.
  EXPECT_EQ(copy[12], 2);
  EXPECT_TRUE(rPart.changed);
}

// No part is made here, so both calls return before reading the defaults; a read would have
// created the 'EngV' record.
TEST_F(PrefRecordsTest, WithoutAPartNeitherTheCopyNorTheDefaultsChange) {
  ApplyPartMachiningPref();
  StorePartMachiningPref();
  EXPECT_FALSE(HasRes(user_, FourCC("EngV"), kPartMachiningPrefId));
  EXPECT_EQ(PendingDeferredResource('e'), nullptr);
}

TEST_F(PrefRecordsTest, DeferredMarksWaitOnePerSlotLetter) {
  Handle a = AddRes(user_, FourCC("EngV"), 900, {1});
  Handle b = AddRes(user_, FourCC("EngV"), 901, {2});
  Handle c = AddRes(user_, FourCC("EngV"), 902, {3});
  // Adding a resource leaves it marked as changed. Writing the file out clears that, so the marks
  // seen below come from the deferral.
  UpdateResFile(user_);
  DeferChangedResource('f', a);
  // Deferring the handle that already waits in the slot does not mark it; a different handle has
  // to take its place first.
  DeferChangedResource('f', a);
  DeferChangedResource('e', c);
  EXPECT_FALSE(Marked(a));
  DeferChangedResource('f', b);  // b takes a's slot: a is marked now
  EXPECT_TRUE(Marked(a));
  EXPECT_FALSE(Marked(b));
  EXPECT_FALSE(Marked(c));  // another slot
  // One flush marks what waits in both slots, b in 'f' and c in 'e', and leaves 'f' empty.
  EXPECT_FALSE(FlushDefaults());
  EXPECT_TRUE(Marked(b));
  EXPECT_TRUE(Marked(c));
  EXPECT_EQ(PendingDeferredResource('f'), nullptr);
}

TEST_F(PrefRecordsTest, PrintRecordIsMadeMendedAndStoredFromTheLiveSettings) {
  // Missing: made with the defaults, named for the window.
  UseResFile(defaults_);
  const PrintPrefs made = LoadPrintPrefs();
  EXPECT_FALSE(IsMachPrefFirstFlagOn());
  EXPECT_EQ(CurResFile(), defaults_);
  EXPECT_EQ(made.popUp, 65);
  // The 19 bytes are four 32-bit values (geometry 1, solid 1, radio 5, fourth 4), the 16-bit
  // pop-up value 65 and one picture byte: 4 * 4 + 2 + 1.
  EXPECT_EQ(ResBytes(user_, FourCC("EngV"), kPrintPrefsId),
            (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 65, 0, 1}));
  EXPECT_EQ(ResName(user_, FourCC("EngV"), kPrintPrefsId), "Print Prefs");

  // A negative pop-up value reads as 65 and 65 is written back.
  RemoveAllResInFile(user_, FourCC("EngV"));
  // FC FF is -4 as a signed 16-bit value, which is what makes the pop-up field count as negative.
  AddRes(user_, FourCC("EngV"), kPrintPrefsId,
         {2, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 4, 0, 0, 0, 0xFC, 0xFF, 0});
  ShowPrintPrefs();
  EXPECT_EQ(GetPrintPopUpSetting(), 65);
  EXPECT_EQ(GetGeometryPrintSetting(), 2);
  EXPECT_EQ(GetSolidPrintSetting(), 0);
  EXPECT_EQ(GetPrintRadioSetting(), 6);
  EXPECT_EQ(GetPrintPictureSetting(), 0);
  EXPECT_EQ(GetLE16(ResBytes(user_, FourCC("EngV"), kPrintPrefsId).data() + 16), 65);

  // Short: grown with the defaults for the missing bytes.
  RemoveAllResInFile(user_, FourCC("EngV"));
  // Six bytes hold the geometry value and half of the solid value. Bytes 4 and 5 are rewritten as
  // 1, 0 with the default, and 13 more bytes are appended.
  AddRes(user_, FourCC("EngV"), kPrintPrefsId, {0, 0, 0, 0, 0, 0});
  const PrintPrefs grown = LoadPrintPrefs();
  EXPECT_EQ(grown.geometry, 0);
  EXPECT_EQ(grown.solid, 1);  // its two stored bytes were not a whole field
  EXPECT_EQ(ResBytes(user_, FourCC("EngV"), kPrintPrefsId),
            (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 65, 0, 1}));

  // Stored from the live settings, the mark deferred under window 51.
  SetGeometryPrintSetting(0);
  SetSolidPrintSetting(0);
  SetPrintRadioSetting(6);
  SetPrintFourthSetting(9);
  SetPrintPopUpSetting(70);
  SetPrintPictureSetting(0);
  StorePrintPrefs();
  EXPECT_EQ(ResBytes(user_, FourCC("EngV"), kPrintPrefsId),
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 9, 0, 0, 0, 70, 0, 0}));
  EXPECT_EQ(CountPendingDefaultsMarks(), 1);
}

// Nothing has loaded the print record here. A store fills a record that is there but does not
// create one, so the live setting of 2 stays out of the file.
TEST_F(PrefRecordsTest, StoringPrintSettingsWithoutTheirRecordMakesNone) {
  SetGeometryPrintSetting(2);
  StorePrintPrefs();
  EXPECT_FALSE(HasRes(user_, FourCC("EngV"), kPrintPrefsId));
}

}  // namespace
}  // namespace parttest
