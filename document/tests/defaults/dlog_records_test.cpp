// The dialogs' defaults records: names, types, files, sizes and factory values as a fresh
// settings file receives them, the mending of damaged records, and the writers and their marks.
#include "document/defaults/dlog_records.h"
#include "document/tests/defaults/dlog_records_expected.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/prefs/print_prefs.h"
#include "geometry/plane_geom.h"
#include "services/log.h"

#include <cmath>
#include <cstring>

namespace parttest {
namespace {

using namespace dlogrec_expect;

// The log sink captures nothing, so its lines need a place outside the fixture. SetUp empties the
// list because it lives on from test to test.
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

class DlogRecordsTest : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    SetPartUnits(true);
    Lines().clear();
    KvSetLogSink([](bool, const std::string& l) { Lines().push_back(l); });
  }
  void TearDown() override {
    // The sink is taken out and the units go back to inches because both settings outlast the
    // fixture.
    KvSetLogSink(nullptr);
    SetPartUnits(true);
    PartFlowTest::TearDown();
  }
  int16_t FileOf(const Expected& e) const { return e.user ? user_ : defaults_; }
  // Metric units lead to 'MetV' just for the paired records; the others stay under 'EngV'.
  static ResType TypeOf(const Expected& e, bool inches) {
    return e.pair && !inches ? FourCC("MetV") : FourCC("EngV");
  }
  static std::string NameOf(Handle h) {
    Str255 name = {};
    int16_t id;
    ResType type;
    GetResInfo(h, &id, &type, name);
    // A resource name is a length byte followed by the characters, with no closing zero: "VCR" is
    // 3, V, C, R.
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
  }
  // Closes and opens both settings files again, so that what is read is what was written.
  void Reopen() {
    // Has to come before the closing: closing writes the resources marked as changed, and a record
    // whose mark is still pending would be lost.
    FlushDefaults();
    CloseResFile(defaults_);
    CloseResFile(user_);
    defaults_ = openresfile((dir_ + "sysdef.rsc").c_str(), fsRdWrPerm);
    user_ = openresfile((dir_ + "user_prefs.rsc").c_str(), fsRdWrPerm);
    // The files may get other reference numbers when opened again, and the code under test finds
    // them through refnums.
    refnums.defaultRefNum = defaults_;
    refnums.userDefaultsRefNum = user_;
  }
};

TEST_F(DlogRecordsTest, EveryRecordIsMadeInAFreshFileWithItsNameTypeFileSizeAndFactoryBytes) {
  // Equal counts, together with the lookup of each expected id below, show that the program's
  // table has no record the expected list lacks.
  ASSERT_EQ(DlogRecordTable().size(), Records().size());
  for (bool inches : {true, false}) {
    SetPartUnits(inches);
    for (const Expected& e : Records()) {
      SCOPED_TRACE(std::to_string(e.id) + (inches ? " inch" : " metric"));
      ASSERT_NE(FindDlogRecordSpec(e.id), nullptr);
      EXPECT_FALSE(GetDlogRecord(e.id).empty());
    }
    // The whole list is made first and then read from the reopened files, so the checks see what
    // reached the disk and not what was in memory.
    Reopen();
    for (const Expected& e : Records()) {
      SCOPED_TRACE(std::to_string(e.id) + (inches ? " inch" : " metric"));
      const ResType type = TypeOf(e, inches);
      EXPECT_EQ(ResBytes(FileOf(e), type, e.id), FactoryBytes(e, inches));
      Handle h = Get1ResInFile(FileOf(e), type, e.id, false);
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(NameOf(h), inches ? e.inchName : e.metricName);
      // Never in the other file, nor, for a one-type record, under 'MetV'.
      EXPECT_FALSE(HasRes(e.user ? defaults_ : user_, type, e.id));
      if (!e.pair) {
        EXPECT_FALSE(HasRes(FileOf(e), FourCC("MetV"), e.id));
      }
    }
  }
}

TEST_F(DlogRecordsTest, MirrorAndBoltRecordsOfBothUnitSystems) {
  GetDlogRecord(33);
  EXPECT_EQ(ResBytes(defaults_, FourCC("EngV"), 33), std::vector<uint8_t>(28, 0));
  // Asking in inches makes the inch record alone; the metric one appears when it is first asked
  // for in metric units.
  EXPECT_FALSE(HasRes(defaults_, FourCC("MetV"), 33));
  SetPartUnits(false);
  GetDlogRecord(33);
  EXPECT_EQ(NameOf(Get1ResInFile(defaults_, FourCC("MetV"), 33, false)), "Mirror.Met");
  const std::vector<uint8_t> bolt = GetDlogRecord(27);
  EXPECT_EQ(NameOf(Get1ResInFile(defaults_, FourCC("MetV"), 27, false)), "Bolt.Eng");
  EXPECT_EQ(RealAt(bolt, 24), 6.0);
  EXPECT_EQ(RealAt(bolt, 32), 1.0);
  EXPECT_EQ(RealAt(bolt, 48), 15.0);
  EXPECT_EQ(bolt[56], 1);
}

// A stored record shorter than its layout keeps its bytes and takes the factory values for the
// rest; a longer one keeps its further bytes; the writer never writes past the stored end.
TEST_F(DlogRecordsTest, ShortRecordsAreGrownAndLongOnesKeepTheirTail) {
  for (const Expected& e : Records()) {
    // Record 103 is left out because another size makes it start afresh, as its own test shows; a
    // one-byte record has no shorter half to store.
    if (e.id == 103 || e.size < 2) continue;
    SCOPED_TRACE(e.id);
    const std::vector<uint8_t> factory = FactoryBytes(e, true);
    // Half a record may end inside a field. Of record 35's 10 bytes, 5 stay 0xA5 and bytes 5 to 9
    // come from the factory values, so its real at 0 is made up of both.
    std::vector<uint8_t> stored(e.size / 2, 0xA5);
    RemoveAllResInFile(FileOf(e), FourCC("EngV"));
    AddRes(FileOf(e), FourCC("EngV"), e.id, stored, "Other.Name");
    Lines().clear();
    std::vector<uint8_t> got = GetDlogRecord(e.id);
    std::vector<uint8_t> want = stored;
    want.insert(want.end(), factory.begin() + long(stored.size()), factory.end());
    // The toolbar getter clears the high bytes of two 16-bit states in the copy it returns, and
    // here both lie in the stored half.
    if (e.id == 121) want[4] = want[7] = 0;
    if (e.id == 51 && int16_t(want[16] | want[17] << 8) < 0) want[16] = 65, want[17] = 0;
    EXPECT_EQ(got, want);
    EXPECT_EQ(ResBytes(FileOf(e), FourCC("EngV"), e.id).size(), e.size);
    // Growing a record has to leave a line in the log.
    EXPECT_FALSE(Lines().empty());
    // The record of another name is used as it stands.
    EXPECT_EQ(NameOf(Get1ResInFile(FileOf(e), FourCC("EngV"), e.id, false)), "Other.Name");

    std::vector<uint8_t> longer(e.size + 3, 0x11);
    longer[e.size] = 0x77;
    RemoveAllResInFile(FileOf(e), FourCC("EngV"));
    AddRes(FileOf(e), FourCC("EngV"), e.id, longer);
    // Three bytes too many are passed, but just the layout's length is written. For record 35,
    // byte 9 becomes 0x22 and byte 10 keeps its 0x77.
    ASSERT_TRUE(PutDlogRecord(e.id, std::vector<uint8_t>(e.size + 3, 0x22)));
    const std::vector<uint8_t> after = ResBytes(FileOf(e), FourCC("EngV"), e.id);
    ASSERT_EQ(after.size(), e.size + 3);
    EXPECT_EQ(after[e.size - 1], 0x22);
    EXPECT_EQ(after[e.size], 0x77);
  }
}

TEST_F(DlogRecordsTest, ShapeOffsetOfAnotherSizeIsMadeAgainFromItsFactoryValues) {
  for (bool inches : {true, false}) {
    SetPartUnits(inches);
    const ResType type = inches ? FourCC("EngV") : FourCC("MetV");
    // 20 bytes are more than the layout's 17. Other records would keep the extra bytes, but this
    // one is replaced as a whole, so none of the 0x33 may be left in the copy or in the file.
    AddRes(defaults_, type, 103, std::vector<uint8_t>(20, 0x33));
    const std::vector<uint8_t> b = GetDlogRecord(103);
    ASSERT_EQ(b.size(), 17u);
    EXPECT_EQ(RealAt(b, 0), inches ? 0.5 : 12.5);
    EXPECT_EQ(RealAt(b, 8), inches ? 0.001 : 0.02);
    EXPECT_EQ(b[16], 0);
    EXPECT_EQ(ResBytes(defaults_, type, 103), b);
  }
}

// The table's getter and the print preferences' own reader agree on the record.
TEST_F(DlogRecordsTest, PrintPrefsWithANegativePopUpIsReadAndWrittenAs65) {
  // Four 32-bit numbers 2, 3, 6 and 7, then FE FF, which is -2 as a 16-bit number, and a last byte
  // 0.
  std::vector<uint8_t> rec = {2, 0, 0, 0, 3, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 0xFE, 0xFF, 0};
  AddRes(user_, FourCC("EngV"), 51, rec, "Print Prefs");
  const std::vector<uint8_t> b = GetDlogRecord(51);
  ASSERT_EQ(b.size(), 19u);
  EXPECT_EQ(GetRecS16(b.data(), 16), 65);
  EXPECT_EQ(GetRecI32(b.data(), 12), 7);
  // The 65 has to be in the file as well, not just in the returned copy; the other fields keep
  // their values.
  std::vector<uint8_t> stored = ResBytes(user_, FourCC("EngV"), 51);
  EXPECT_EQ(stored[16], 65);
  EXPECT_EQ(stored[17], 0);
  const PrintPrefs p = LoadPrintPrefs();
  EXPECT_EQ(p.geometry, 2);
  EXPECT_EQ(p.fourth, 7);
  EXPECT_EQ(p.popUp, 65);
  EXPECT_EQ(p.picture, 0);
  // A fresh record: both make the same bytes.
  RemoveAllResInFile(user_, FourCC("EngV"));
  LoadPrintPrefs();
  stored = ResBytes(user_, FourCC("EngV"), 51);
  // Without this second removal GetDlogRecord would find the record LoadPrintPrefs has just made,
  // and the comparison would prove nothing.
  RemoveAllResInFile(user_, FourCC("EngV"));
  EXPECT_EQ(GetDlogRecord(51), stored);
}

TEST_F(DlogRecordsTest, ToolbarCopyHasItsStateHighBytesClearedAndTheRecordKeepsThem) {
  std::vector<uint8_t> rec(20, 0);
  // The 16-bit fields at 3 and 6 hold 2 + 9 * 256 = 2306 and 1 + 8 * 256 = 2049; the copy gives 2
  // and 1.
  rec[3] = 2, rec[4] = 9, rec[6] = 1, rec[7] = 8;
  AddRes(defaults_, FourCC("EngV"), 121, rec);
  const std::vector<uint8_t> b = GetToolbarRecord();
  EXPECT_EQ(b[3], 2);
  EXPECT_EQ(b[4], 0);
  EXPECT_EQ(b[6], 1);
  EXPECT_EQ(b[7], 0);
  EXPECT_EQ(ResBytes(defaults_, FourCC("EngV"), 121), rec);
}

// True when the resource will be written with its file. A missing resource counts as not marked.
bool Marked(int16_t file, ResType type, int16_t id) {
  Handle h = Get1ResInFile(file, type, id, false);
  return h && (GetResAttrs(h) & resChanged) != 0;
}

// The writers that make their record, those that need it, and which mark at once.
TEST_F(DlogRecordsTest, WritersSetTheirFieldsAndGiveTheirMarks) {
  // makes tells whether the writer creates a record that is missing; atOnce whether it marks the
  // record as changed itself or leaves a pending mark for FlushDefaults. The two functions are
  // plain pointers, so the lambdas capture nothing.
  struct Case {
    const char* name;
    int16_t id;
    bool makes;
    bool atOnce;
    void (*write)();
    void (*check)(const std::vector<uint8_t>&);
  } cases[] = {
      {"TwoDRotate", 34, true, false, [] { StoreTwoDRotateDefaults(30, 4, 1, 2.5, 1); },
       [](const std::vector<uint8_t>& b) {
         EXPECT_EQ(RealAt(b, 0), 30);
         EXPECT_EQ(RealAt(b, 8), 4);
         EXPECT_EQ(b[24], 1);
         EXPECT_EQ(RealAt(b, 28), 2.5);
         EXPECT_EQ(b[36], 1);
       }},
      {"DupAnd", 31, true, false, [] { StoreDupAndDefaults(5, 11); },
       [](const std::vector<uint8_t>& b) {
         EXPECT_EQ(RealAt(b, 0), 5);
         EXPECT_EQ(b[8], 11);
       }},
      {"ForceD", 32, true, false, [] { StoreForceDDefault(0.25); },
       [](const std::vector<uint8_t>& b) { EXPECT_EQ(RealAt(b, 0), 0.25); }},
      {"MoveOrigin", 37, true, false, [] { StoreMoveOriginDefaults(1, 2, 3); },
       [](const std::vector<uint8_t>& b) { EXPECT_EQ(RealAt(b, 16), 3); }},
      {"RectShapeCount", 97, false, false, [] { StoreRectShapeCount(6); },
       [](const std::vector<uint8_t>& b) { EXPECT_EQ(b[53], 6); }},
      {"SelectionDefs", 228, false, true, [] { StoreSelectionDefs(4.5); },
       [](const std::vector<uint8_t>& b) { EXPECT_EQ(RealAt(b, 0), 4.5); }},
      {"TextBlockStyle", 47, false, true,
       [] {
         std::array<uint8_t, 20> s{};
         s.fill(9);
         StoreTextBlockStyle(s);
       },
       [](const std::vector<uint8_t>& b) { EXPECT_EQ(b, std::vector<uint8_t>(20, 9)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveAllResInFile(defaults_, FourCC("EngV"));
    // Clears marks still pending from the case before, which would spoil the count below.
    FlushDefaults();
    c.write();
    EXPECT_EQ(HasRes(defaults_, FourCC("EngV"), c.id), c.makes);  // missing: made or left
    // Makes the record for the writers that left it missing, so that the second write finds one in
    // every case.
    GetDlogRecord(c.id);
    FlushDefaults();
    // Writing the file clears the changed marks, so a mark seen after the next write comes from
    // that write. The two assertions make sure of this starting point.
    UpdateResFile(defaults_);
    ASSERT_FALSE(Marked(defaults_, FourCC("EngV"), c.id));
    ASSERT_EQ(CountPendingDefaultsMarks(), 0);
    c.write();
    c.check(ResBytes(defaults_, FourCC("EngV"), c.id));
    EXPECT_EQ(Marked(defaults_, FourCC("EngV"), c.id), c.atOnce);
    // The record is either marked already with nothing pending, or unmarked with one mark pending;
    // the flush then has to turn the pending one into a real mark.
    EXPECT_EQ(CountPendingDefaultsMarks(), c.atOnce ? 0 : 1);
    FlushDefaults();
    EXPECT_TRUE(Marked(defaults_, FourCC("EngV"), c.id));
  }
}

TEST_F(DlogRecordsTest, DialogPrefsAndSelectionDefsAreReadThroughTheirGetters) {
  EXPECT_EQ(GetSelectionDefs(), 10.0);
  SetPartUnits(false);
  EXPECT_EQ(GetSelectionDefs(), 10.0);  // one record for both unit systems
  EXPECT_TRUE(DlogPrefsWindowSnap());
  EXPECT_FALSE(DlogPrefsZoomToCursor());
  std::vector<uint8_t> rec = ResBytes(user_, FourCC("EngV"), 88);
  ASSERT_EQ(rec.size(), 8u);
  // Byte 2 is the window snap, 1 in a fresh record, and byte 7 the zoom to cursor, 0 in a fresh
  // one; both are turned round here.
  rec[2] = 0, rec[7] = 1;
  PutDlogRecord(88, rec);
  EXPECT_FALSE(DlogPrefsWindowSnap());
  EXPECT_TRUE(DlogPrefsZoomToCursor());
  // The record has bytes 0 to 7; an index outside them reads as 0.
  EXPECT_EQ(DlogPrefsByte(8), 0);
  EXPECT_EQ(DlogPrefsByte(-1), 0);
}

TEST_F(DlogRecordsTest, ConstructionMethodsShowAndStoreTheirOwnFields) {
  // Pairs are compared in order, so the sequence of the items counts too. Method 22 shows the same
  // nine fields as method 23 stores, at 57 to 121 in steps of 8, but stores none itself. Methods 2
  // and 30 have no items in the direction tested.
  struct Case {
    int32_t method;
    bool store;
    std::vector<std::pair<int, int>> items;  // item, offset
  } cases[] = {
      {0, true, {{5, 0}, {7, 8}, {9, 16}}},
      {11, true, {{7, 32}}},
      {14, true, {{7, 24}, {11, 16}, {22, 56}}},
      {23, true, {{31, 57}, {34, 65}, {37, 73}, {41, 81}, {44, 89}, {47, 97}, {51, 105}, {54, 113}, {57, 121}}},
      {22, false, {{31, 57}, {34, 65}, {37, 73}, {41, 81}, {44, 89}, {47, 97}, {51, 105}, {54, 113}, {57, 121}}},
      {22, true, {}},
      {27, true, {{9, 40}}},
      {2, true, {}},
      {30, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + (c.store ? " store" : " show"));
    std::vector<std::pair<int, int>> got;
    for (const DlogItemBinding& b : ConstructionRecordItems(c.method, c.store)) got.push_back({b.item, b.offset});
    EXPECT_EQ(got, c.items);
  }
}

TEST_F(DlogRecordsTest, WholeNumberFieldsAreClampedNotWrapped) {
  DlogField f;
  f.type = DlogFieldType::kS16;
  uint8_t b[4] = {};
  // Wrapping would turn 70000 into 4464; it has to stop at 32767. Fractions are cut off and not
  // rounded, so 6.9 gives 6, and a value that is not a number gives 0.
  for (auto [in, out] : std::vector<std::pair<double, int>>{{70000, 32767}, {-1e9, -32768}, {6.9, 6}, {NAN, 0}}) {
    PutRecField(b, f, in);
    EXPECT_EQ(GetRecS16(b, 0), out) << in;
  }
  f.type = DlogFieldType::kI32;
  // The 32-bit field stops at its own largest value in the same way.
  PutRecField(b, f, 1e12);
  EXPECT_EQ(GetRecI32(b, 0), 2147483647);
}

}  // namespace
}  // namespace parttest
