// The defaults store: the version wipe at start-up, deferred change marks and the custom
// settings record.
#include "document/tests/partio/partio_fixture.h"

namespace parttest {
namespace {

class DefaultsStoreTest : public PartFlowTest {};

bool Marked(Handle h) { return (GetResAttrs(h) & resChanged) != 0; }

int gPartRecreated = 0;

TEST_F(DefaultsStoreTest, StoreOfAnotherPartVersionIsWipedAndStampedWithTheRunningVersion) {
  AddRes(defaults_, FourCC("pver"), 0, {0x90, 0x01}, "Default Version");  // 400
  for (const char* t : {"EngV", "MetV", "EngC", "MetC", "PalS", "tool", "PART"})
    AddRes(defaults_, Type4(t), 11, {1, 2, 3});
  AddRes(defaults_, FourCC("cstm"), 1, {'k', 0, 1, 0, 0, 0, 9, 0});
  AddRes(defaults_, FourCC("EngD"), 165, {7});
  gPartRecreated = 0;
  DefaultsStoreHooks hooks;
  hooks.initPartDefaultsRes = [] {
    ++gPartRecreated;
    AddRes(refnums.defaultRefNum, FourCC("PART"), 0, std::vector<uint8_t>(211, 0));
  };
  SetDefaultsStoreHooks(hooks);

  // The stored 400 differs from the running 447, so the wipe runs. The hook has to follow it: PART
  // 0, added by the hook, must be there at the end although PART 11 is gone.
  CheckDefaultsVersion();

  for (const char* t : {"EngV", "MetV", "EngC", "MetC", "PalS", "tool", "PART"})
    EXPECT_FALSE(HasRes(defaults_, Type4(t), 11)) << t;
  EXPECT_FALSE(HasRes(defaults_, FourCC("cstm"), 1));
  EXPECT_EQ(CountCustomSettings(), 0u);
  EXPECT_EQ(gPartRecreated, 1);
  EXPECT_TRUE(HasRes(defaults_, FourCC("PART"), 0));
  EXPECT_EQ(ResBytes(defaults_, FourCC("pver"), 0), (std::vector<uint8_t>{0xBF, 0x01}));  // 447
  EXPECT_TRUE(HasRes(defaults_, FourCC("EngD"), 165));  // not the store's to wipe
}

TEST_F(DefaultsStoreTest, DamagedOrMissingVersionRecordAlsoWipes) {
  // The empty vector stands for no record at all. The one-byte record holds the low byte of 447
  // (0x1BF), so a match on that byte alone must not pass as the running version.
  for (const std::vector<uint8_t>& pver : {std::vector<uint8_t>{}, std::vector<uint8_t>{0xBF}}) {
    RemoveAllResInFile(defaults_, FourCC("pver"));
    if (!pver.empty()) AddRes(defaults_, FourCC("pver"), 0, pver);
    AddRes(defaults_, FourCC("EngV"), 12, {1});
    CheckDefaultsVersion();
    EXPECT_FALSE(HasRes(defaults_, FourCC("EngV"), 12)) << pver.size();
    EXPECT_EQ(ResBytes(defaults_, FourCC("pver"), 0), (std::vector<uint8_t>{0xBF, 0x01}));
  }
}

TEST_F(DefaultsStoreTest, StoreOfTheRunningVersionIsKeptAndItsSettingsLoaded) {
  AddRes(defaults_, FourCC("pver"), 0, {0xBF, 0x01});
  AddRes(defaults_, FourCC("EngV"), 12, {1});
  // An entry is the key, a zero byte, a four-byte length with the low byte first, then the value;
  // one more zero byte ends the list. Here that is "ab", length 3, bytes 1 2 3.
  AddRes(defaults_, FourCC("cstm"), 1, {'a', 'b', 0, 3, 0, 0, 0, 1, 2, 3, 0});
  CheckDefaultsVersion();
  EXPECT_TRUE(HasRes(defaults_, FourCC("EngV"), 12));
  std::vector<uint8_t> value;
  ASSERT_TRUE(GetCustomSetting("ab", value));
  EXPECT_EQ(value, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(DefaultsStoreTest, MarksWaitInTheirSlotUntilReplacedOrFlushed) {
  Handle a = AddRes(defaults_, FourCC("EngV"), 20, {1});
  Handle b = AddRes(defaults_, FourCC("EngV"), 21, {2});
  // Adding a resource sets its changed bit and writing the file clears it, so a bit seen later
  // comes from the marks under test.
  UpdateResFile(defaults_);
  ASSERT_FALSE(Marked(a));
  MarkDlogDefaultsChanged(20, a);
  MarkDlogDefaultsChanged(20, a);
  EXPECT_FALSE(Marked(a));
  MarkDlogDefaultsChanged(20, b);  // B takes A's slot: A gets its mark now
  EXPECT_TRUE(Marked(a));
  EXPECT_FALSE(Marked(b));
  EXPECT_EQ(CountPendingDefaultsMarks(), 1);
  // The flush turns the waiting entry for b into a real mark and empties the slot.
  EXPECT_FALSE(FlushDefaults());
  EXPECT_TRUE(Marked(b));
  EXPECT_EQ(CountPendingDefaultsMarks(), 0);
}

TEST_F(DefaultsStoreTest, IdsOutsideTheTablesAreMarkedAtOnce) {
  struct Case {
    bool dialog;
    int16_t id;
  };
  // True selects the dialog call, false the process call. An id without a slot cannot wait, so its
  // handle is marked straight away and nothing becomes pending.
  for (const Case c : {Case{true, -1}, Case{true, 10019}, Case{true, 375}, Case{false, 38},
                       Case{false, -5}}) {
    Handle h = AddRes(defaults_, FourCC("MetV"), 30, {1});
    UpdateResFile(defaults_);
    if (c.dialog) MarkDlogDefaultsChanged(c.id, h);
    else MarkProcessDefaultsChanged(c.id, h);
    EXPECT_TRUE(Marked(h)) << c.id;
    EXPECT_EQ(CountPendingDefaultsMarks(), 0);
    RemoveResInFile(defaults_, FourCC("MetV"), 30);
  }
}

TEST_F(DefaultsStoreTest, CustomSettingsRecordHoldsEveryEntryAndAnEmptyMapLeavesNone) {
  PutCustomSetting("ab", "xyz", 3);
  SaveCustomSettings();
  EXPECT_EQ(ResBytes(defaults_, FourCC("cstm"), 1),
            (std::vector<uint8_t>{'a', 'b', 0, 3, 0, 0, 0, 'x', 'y', 'z', 0}));  // 11 bytes
  ClearCustomSettings();
  // Saving an empty map removes the record written before, so a later load cannot bring "ab" back.
  SaveCustomSettings();
  EXPECT_FALSE(HasRes(defaults_, FourCC("cstm"), 1));
}

TEST_F(DefaultsStoreTest, DamagedCustomSettingsEndTheLoadKeepingWhatWasRead) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t kept;
  };
  // Entry a takes 7 bytes. In the first case b claims 9 bytes with one left, so a alone is kept;
  // in the third, two of the four length bytes are missing, so nothing is. In the last, b has a
  // zero-length value and still counts.
  const Case cases[] = {
      {"value past the end", {'a', 0, 1, 0, 0, 0, 5, 'b', 0, 9, 0, 0, 0, 1}, 1},
      {"key past the end", {'a', 0, 1, 0, 0, 0, 5, 'b', 'c'}, 1},
      {"length cut", {'a', 0, 1, 0}, 0},
      {"whole", {'a', 0, 1, 0, 0, 0, 5, 'b', 0, 0, 0, 0, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    RemoveAllResInFile(defaults_, FourCC("cstm"));
    AddRes(defaults_, FourCC("cstm"), 1, c.bytes);
    // The test does not clear the map between passes, so the load has to replace its contents: the
    // third case expects 0 after the second left one entry.
    LoadCustomSettings();
    EXPECT_EQ(CountCustomSettings(), c.kept) << c.what;
  }
}

TEST_F(DefaultsStoreTest, FlushKeepsTheSettingsRecordOfAPartFromAFilePackage) {
  AddRes(defaults_, FourCC("cstm"), 1, {'o', 0, 1, 0, 0, 0, 1, 0});
  PutCustomSetting("new", "1", 1);
  DefaultsStoreHooks hooks;
  hooks.partFromFilePackage = [] { return true; };
  SetDefaultsStoreHooks(hooks);
  FlushDefaults();
  EXPECT_EQ(ResBytes(defaults_, FourCC("cstm"), 1), (std::vector<uint8_t>{'o', 0, 1, 0, 0, 0, 1, 0}));
  // Default hooks drop the callback. The setting put before the first flush is still in memory, so
  // this flush replaces the record, which then starts with the n of "new".
  SetDefaultsStoreHooks(DefaultsStoreHooks{});
  FlushDefaults();
  EXPECT_EQ(ResBytes(defaults_, FourCC("cstm"), 1)[0], 'n');
}

}  // namespace
}  // namespace parttest
