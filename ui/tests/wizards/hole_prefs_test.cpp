// The hole wizard's preference record in the preferences file: its stored bytes, the metric copy
// made from converted inch defaults, the angle tables beside it, the start-up upgrade of records
// of the earlier layouts the test stores, and the preferences dialog's round through its hook.
#include <cstring>
#include <vector>

#include "platform/le_bytes.h"
#include "ui/tests/wizards/hole_fixture.h"

namespace holetest {
namespace {

// The inch and the metric record share one id and differ only by type, so both can be in the same
// file.
const ResType kEngV = FourCC("EngV");
const ResType kMetV = FourCC("MetV");

// Returns a copy of the stored bytes, which later saves do not change, or an empty vector when the
// file has no such resource.
std::vector<uint8_t> Stored(ResType type, int16_t id = kHoleWizardPrefsWindow) {
  Handle h = nullptr;
  if (GetResFromFile(refnums.prefsRefNum, type, id, true, &h) != noErr || !h || !*h) return {};
  return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
}

void Store(ResType type, const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  ASSERT_EQ(AddResToFile(h, refnums.prefsRefNum, type, kHoleWizardPrefsWindow, "Defaults.Eng"), noErr);
}

double D(const std::vector<uint8_t>& b, size_t at) { return GetLEDouble(b.data() + at); }

// Each test starts with an inch part and a new, empty preferences file.
class HolePrefsTest : public HoleTest {};

TEST_F(HolePrefsTest, RoundMetricDefaultKeepsAShortDecimal) {
  const struct {
    double inch, mm;
  } cases[] = {{0.375, 10}, {0.25, 6}, {0.02, 0.5}, {0.001, 0.03}, {0.005, 0.1}, {0.015, 0.4}, {2.0, 51}, {-0.001, -0.0254}};
  // 0.375 in is 9.525 mm and becomes 10, while 0.02 in is 0.508 mm and becomes 0.5: above 1 mm
  // these cases round to whole millimetres, below it to one significant digit. The negative value
  // is converted but not rounded.
  for (const auto& c : cases) {
    double v = c.inch;
    EXPECT_DOUBLE_EQ(RoundMetricDefault(v), c.mm) << c.inch;
    EXPECT_DOUBLE_EQ(v, c.mm) << c.inch;
  }
}

TEST_F(HolePrefsTest, AFirstReadStoresTheDefaultsAndThePointerOnlyInMemory) {
  HoleWizardPrefs p;
  GetHoleWizardPrefs(&p);
  EXPECT_EQ(int(p.version), 3);
  const AngleTableAccessProc access = p.angleTableAccess;
  EXPECT_EQ(access, &AngleTableAccess);
  EXPECT_DOUBLE_EQ(double(p.smallHoleLimit), 0.375);
  const std::vector<uint8_t> bytes = Stored(kEngV);
  ASSERT_EQ(bytes.size(), kHoleWizardPrefsSize);
  EXPECT_EQ(GetLE16(bytes.data()), 3);
  EXPECT_DOUBLE_EQ(D(bytes, 28), 0.375);
  EXPECT_DOUBLE_EQ(D(bytes, 338), 200);
  // The last eight bytes are the place of the function pointer, stored as zeros since an address
  // means nothing to a later run.
  for (size_t i = 346; i < 354; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_TRUE(Stored(kMetV).empty());
}

TEST_F(HolePrefsTest, AMetricPartsFirstReadMakesItsOwnCopyWithConvertedLengths) {
  // Set before the first read, because the part's units decide which record is read or made.
  SetPartUnits(false);
  rPart.info.units = 0;
  HoleWizardPrefs p;
  GetHoleWizardPrefs(&p);
  const std::vector<uint8_t> bytes = Stored(kMetV);
  ASSERT_EQ(bytes.size(), kHoleWizardPrefsSize);
  const struct {
    size_t at;
    double value;
  } cases[] = {
      {28, 10},     // smallHoleLimit 0.375 in
      {36, 6},      // spotDrillDiameter 0.25 in
      {44, 1},      // spotDepth 0.05 in
      {78, 0.03},   // reamStockLeast 0.001 in
      {222, 0.1},   // fineBoreShiftSmall
      {230, 0.4},   // fineBoreShiftLarge
      {18, 90},     // pilotPercent: not a length
      {310, 100},   // peckPercent
      {338, 200},   // peckRatio
  };
  // Lengths are converted and rounded, so 0.05 in, or 1.27 mm, is stored as 1; percentages keep
  // their number.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(D(bytes, c.at), c.value) << c.at;
  EXPECT_EQ(GetLE16(bytes.data() + 26), 2);  // chamferDwellRevs: a count
  EXPECT_EQ(int32_t(GetLE16(bytes.data() + 306)), 1);  // millingMode: a flag
  EXPECT_DOUBLE_EQ(double(p.smallBoreAllowances[4]), 0.6);     // A 0.025 in
  EXPECT_TRUE(Stored(kEngV).empty()) << "the inch copy is independent";
}

TEST_F(HolePrefsTest, AStoredRecordIsReadOverTheDefaults) {
  HoleWizardPrefs p = DefaultHoleWizardPrefs(false);
  p.peckRatio = 350;
  p.peckKind = 1;
  // Saved as null, yet the read below returns the function: the pointer is filled in by reading
  // and does not come from the file.
  p.angleTableAccess = nullptr;
  SaveHoleWizardPrefs(p);
  EXPECT_DOUBLE_EQ(HolePrefs::PeckRatio(), 350);
  EXPECT_EQ(HolePrefs::PeckKind(), 1);
  HoleWizardPrefs back;
  GetHoleWizardPrefs(&back);
  const AngleTableAccessProc access = back.angleTableAccess;
  EXPECT_EQ(access, &AngleTableAccess);
  uint8_t a[kHoleWizardPrefsSize], b[kHoleWizardPrefsSize];
  // The two records differ in their pointer, so they are compared in encoded form, where it is
  // written as zeros.
  EncodeHoleWizardPrefs(p, a);
  EncodeHoleWizardPrefs(back, b);
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
}

TEST_F(HolePrefsTest, TheAngleTablesComeFromTheirResourcesAndKeepOneOfEachValue) {
  // The preferences file holds no angle resources yet, so loading supplies the defaults: 45 for
  // chamfers, 118 and 180 for tips.
  LoadAngleTables();
  ASSERT_EQ(ChamferAngleTableCount(), 1);
  EXPECT_EQ(ChamferAngleTableEntry(0), 45.0);
  ASSERT_EQ(TipAngleTableCount(), 2);
  EXPECT_EQ(TipAngleTableEntry(0), 118.0);
  EXPECT_EQ(TipAngleTableEntry(1), 180.0);
  EXPECT_EQ(TipAngleTableEntry(2), 0.0);
  double v = 45;
  // Action 2 adds a value and action 0 counts the entries. Adding a value that is there already
  // still returns 0 but leaves the table as it was.
  EXPECT_EQ(AngleTableAccess(0, 2, &v, 0), 0);
  EXPECT_EQ(AngleTableAccess(0, 2, &v, 0), 0);
  EXPECT_EQ(AngleTableAccess(0, 0, nullptr, 0), 1) << "45 twice leaves one entry";
  v = 30;
  AngleTableAccess(0, 2, &v, 0);
  v = 60;
  AngleTableAccess(0, 3, &v, 0);  // not in the table: nothing
  EXPECT_EQ(AngleTableAccess(0, 0, nullptr, 0), 2);
  double out = -1;
  // Action 1 copies out the entry at the index. Entries keep the order they were added in, so 30
  // is at index 1 after 45; with two entries, 2 and -1 are both refused with -1.
  EXPECT_EQ(AngleTableAccess(0, 1, &out, 1), 0);
  EXPECT_EQ(out, 30.0);
  EXPECT_EQ(AngleTableAccess(0, 1, &out, 2), -1);
  EXPECT_EQ(AngleTableAccess(0, 1, &out, -1), -1);
  EXPECT_EQ(AngleTableAccess(1, 5, nullptr, 1), 0);
  EXPECT_EQ(AngleTableAccess(1, 6, nullptr, 0), 1);
  EXPECT_EQ(AngleTableAccess(2, 0, nullptr, 0), 0) << "no third table";
  SaveAngleTables();
  const std::vector<uint8_t> chma = Stored(FourCC("chma"), 0);
  // Two angles of eight bytes each: the resource has no count of its own, so its size gives the
  // number of entries.
  ASSERT_EQ(chma.size(), 16u);
  EXPECT_EQ(D(chma, 0), 45.0);
  EXPECT_EQ(D(chma, 8), 30.0);
  // This empties only the table in memory; its resource is deleted separately below, so that the
  // load finds none.
  AngleTableAccess(1, 4, nullptr, 0);
  EXPECT_EQ(TipAngleTableCount(), 0);
  // The tip angles' resource deleted: the next load makes it again with its two defaults.
  ASSERT_EQ(DeleteResFromFile(refnums.prefsRefNum, FourCC("tipa"), 0, false), noErr);
  LoadAngleTables();
  ASSERT_EQ(TipAngleTableCount(), 2);
  EXPECT_EQ(TipAngleTableEntry(0), 118.0);
  EXPECT_EQ(TipAngleTableEntry(1), 180.0);
  EXPECT_EQ(ChamferAngleTableCount(), 2) << "the saved chamfer angles are read back";
}

// A version-1 record: 330 bytes with the old layout (bytes 222 to 329 what is now 238 to 345).
std::vector<uint8_t> VersionOne(double smallHole) {
  std::vector<uint8_t> b(kHoleWizardPrefsV1Size);
  // Bytes 16 apart differ by 112 in this pattern, so a block left at its old offset does not
  // compare equal after the upgrade.
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + 1);
  PutLE16(b.data(), 1);
  PutLEDouble(b.data() + 28, smallHole);
  return b;
}

TEST_F(HolePrefsTest, AVersionOneFileIsBroughtToVersionThreeForBothUnitSystems) {
  const std::vector<uint8_t> inch = VersionOne(0.5), metric = VersionOne(12);
  Store(kEngV, inch);
  Store(kMetV, metric);
  UpgradeHoleWizardPrefs();
  for (const auto& [type, old, small, large] :
       {std::tuple{kEngV, inch, 0.005, 0.015}, std::tuple{kMetV, metric, 0.1, 0.4}}) {
    const std::vector<uint8_t> now = Stored(type);
    ASSERT_EQ(now.size(), kHoleWizardPrefsSize);
    EXPECT_EQ(GetLE16(now.data()), 3);
    // Bytes 2 to 221 keep their place, the two bore shifts fill 222 to 237 with the defaults of
    // the record's own units, the old 222 to 329 move up by 16, and eight zeros follow: 330 + 16 +
    // 8 = 354.
    EXPECT_TRUE(std::equal(old.begin() + 2, old.begin() + 222, now.begin() + 2));
    EXPECT_DOUBLE_EQ(D(now, 222), small);
    EXPECT_DOUBLE_EQ(D(now, 230), large);
    EXPECT_TRUE(std::equal(old.begin() + 222, old.begin() + 330, now.begin() + 238));
    for (size_t i = 346; i < 354; ++i) EXPECT_EQ(now[i], 0) << i;
  }
  HoleWizardPrefs p;
  GetHoleWizardPrefs(&p);
  EXPECT_DOUBLE_EQ(double(p.smallHoleLimit), 0.5);
  // Upgrading again changes nothing.
  const std::vector<uint8_t> before = Stored(kEngV);
  UpgradeHoleWizardPrefs();
  EXPECT_EQ(Stored(kEngV), before);
}

TEST_F(HolePrefsTest, AVersionTwoRecordGainsEightZeroBytes) {
  std::vector<uint8_t> two(kHoleWizardPrefsV2Size);
  for (size_t i = 0; i < two.size(); ++i) two[i] = uint8_t(i + 3);
  PutLE16(two.data(), 2);
  Store(kEngV, two);
  UpgradeHoleWizardPrefs();
  const std::vector<uint8_t> now = Stored(kEngV);
  ASSERT_EQ(now.size(), kHoleWizardPrefsSize);
  EXPECT_EQ(GetLE16(now.data()), 3);
  // Version 2 already has the present layout up to byte 345, so everything but the version number
  // is unchanged.
  EXPECT_TRUE(std::equal(two.begin() + 2, two.end(), now.begin() + 2));
  for (size_t i = 346; i < 354; ++i) EXPECT_EQ(now[i], 0) << i;
  EXPECT_TRUE(Stored(kMetV).empty()) << "a missing record is not made by the upgrade";
}

// A record of a later version, or shorter than its version's layout, goes: the defaults apply.
TEST_F(HolePrefsTest, LaterAndDamagedRecordsAreRemoved) {
  const struct {
    const char* name;
    int16_t version;
    size_t size;
  } cases[] = {{"later", 4, 354}, {"short version 1", 1, 200}, {"short version 2", 2, 340}, {"short version 3", 3, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No byte of this filler may come through: read as a record, it would not give the 0.375
    // expected below.
    std::vector<uint8_t> b(c.size, 0xEE);
    PutLE16(b.data(), c.version);
    Store(kEngV, b);
    UpgradeHoleWizardPrefs();
    EXPECT_TRUE(Stored(kEngV).empty());
    EXPECT_DOUBLE_EQ(HolePrefs::SmallHoleLimit(), 0.375);
    // Reading the limit stored a fresh default record, which has to go before the next case stores
    // its own.
    DeleteResFromFile(refnums.prefsRefNum, kEngV, kHoleWizardPrefsWindow, false);
  }
}

// The hook lambdas capture nothing and leave their results in these two variables, so both are
// reset before each run of the dialog.
HoleWizardPrefs* gDialogRecord = nullptr;
std::vector<std::string> gPageCalls;

TEST_F(HolePrefsTest, ThePreferencesDialogEditsTheRecordAndTheTables) {
  HoleWizardHooks hooks;
  hooks.callBoreInfo = [](HoleWizardPrefs* record) {
    gDialogRecord = record;
    record->peckRatio = 250;
    double v = 82;
    // The table is reached through the record's pointer, so this also shows that the pointer was
    // set before the hook ran.
    record->angleTableAccess(0, 2, &v, 0);
  };
  hooks.notifyHolePage = [](int32_t which) { gPageCalls.push_back("notify " + std::to_string(which)); };
  hooks.requestHolePageRefresh = [](int32_t which) { gPageCalls.push_back("request " + std::to_string(which)); };
  hooks.refreshHolePage = [] { gPageCalls.push_back("refresh"); };
  SetHoleWizardHooks(hooks);
  gDialogRecord = nullptr;
  gPageCalls.clear();
  EditHoleWizardPrefs();
  ASSERT_NE(gDialogRecord, nullptr);
  EXPECT_DOUBLE_EQ(HolePrefs::PeckRatio(), 250);
  const std::vector<uint8_t> chma = Stored(FourCC("chma"), 0);
  ASSERT_EQ(chma.size(), 16u);
  EXPECT_EQ(D(chma, 8), 82.0);
  EXPECT_EQ(gPageCalls, (std::vector<std::string>{"notify 1", "request 0", "refresh"}));
  EXPECT_TRUE(Alerts().empty());

  // Without the preferences file the wizard alerts and no dialog runs.
  const int16_t prefs = refnums.prefsRefNum;
  refnums.prefsRefNum = -1;
  gDialogRecord = nullptr;
  gPageCalls.clear();
  EditHoleWizardPrefs();
  // Put back directly after the call, so that the rest of the test has its preferences file again.
  refnums.prefsRefNum = prefs;
  EXPECT_EQ(gDialogRecord, nullptr);
  EXPECT_TRUE(gPageCalls.empty());
  EXPECT_EQ(Alerts(), (std::vector<std::string>{"1:11"}));
}

}  // namespace
}  // namespace holetest
