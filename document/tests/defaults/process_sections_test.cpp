// The process defaults sections: their records in the defaults file, what save and load copy,
// the fix-ups, the factory values of both unit systems, damaged records, the copies between
// sibling kinds and the part's lathe clearance table.
#include "document/partio/process_defaults.h"

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/opcreate/creation_state.h"
#include "document/process_class.h"
#include "document/op_services.h"
#include "document/part_file.h"
#include "document/partio/defaults_store.h"
#include "document/processes.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/plane_geom.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/log.h"
#include "services/res_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Lines land here only while a test has Capture installed as the log sink. SetUp empties the list,
// and tests that count messages clear it again just before the call they look at.
std::vector<std::string> gLog;
void Capture(bool, const std::string& line) { gLog.push_back(line); }

// The hooks installed in SetUp and in the tests read these globals when called, so a test can
// change an answer without installing the hooks again.
double gAngle = 0;
// Indexed by the axis number the hook receives: 0 is X and 2 is Z, as the clearance and drill
// tests use them.
double gOffset[3] = {};
double gStock[3] = {};  // minimum X, minimum Z, maximum Z
bool gCapable = false;
bool gPageShown = false;

using Blob = std::vector<uint8_t>;

// Gives each test its own defaults file next to the fixture's part, with inch units and
// predictable hook answers. The helpers below go to the stored resource bytes directly, so a test
// can compare what save and load did with what the file really holds.
class ProcessSections : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    // Must come first: dir_ and partRef_, used just below, belong to the base fixture.
    CreationTest::SetUp();
    defaultsPath_ = dir_ + "sysdef.rsc";
    // The new file holds no records. A section appears in it when a load or save asks for it, when
    // BuildFactoryProcessDefaults runs or when a test calls Put.
    createresfile(defaultsPath_.c_str());
    OpenDefaults();
    SetPartUnits(true);
    SetDefaultsStoreHooks(DefaultsStoreHooks{});
    gLog.clear();
    gAngle = 0;
    gCapable = gPageShown = false;
    for (double& v : gOffset) v = 0;
    for (double& v : gStock) v = 0;
    // toolAngleInWorkpiece is left unset on purpose of the byte comparisons: with no angle
    // offered, a load of section 12 returns its stored bytes unchanged. The plunge test adds that
    // hook itself.
    ProcessDefaultsHooks hooks;
    hooks.machineCapability = [](int32_t) { return gCapable; };
    hooks.clearancePageShown = [](int16_t) { return gPageShown; };
    hooks.partOffset = [](int32_t axis) { return gOffset[axis]; };
    // There is no maximum X here, so gStock has three entries in the order minimum X, minimum Z,
    // maximum Z.
    hooks.stockBox = [](double* minX, double* minZ, double* maxZ) {
      *minX = gStock[0];
      *minZ = gStock[1];
      *maxZ = gStock[2];
      return true;
    };
    SetProcessDefaultsHooks(hooks);
  }
  void TearDown() override {
    // The pending marks name handles of the files the fixture closes.
    FlushDefaults();
    KvSetLogSink(nullptr);
    // The hooks, stepper services, file number and unit system are process-wide, so they are put
    // back before the next test starts.
    SetProcessDefaultsHooks(ProcessDefaultsHooks{});
    SetStepperServices(StepperServices{});
    refnums.defaultRefNum = -1;
    SetPartUnits(true);
    CreationTest::TearDown();
  }
  // Used by SetUp and again by the test that closes and reopens the file, so it must work on a
  // file that already has records.
  void OpenDefaults() {
    defaults_ = openresfile(defaultsPath_.c_str(), fsRdWrPerm);
    // A failed ASSERT leaves just this helper; the calling test or SetUp carries on after it.
    ASSERT_GT(defaults_, 0);
    refnums.defaultRefNum = defaults_;
    // Opening a resource file makes it the current one. This makes the part current again, as the
    // fixture had it.
    UseResFile(partRef_);
  }

  // Both unit systems live in the same file under the same section numbers, and the resource type
  // alone keeps them apart.
  static ResType Type(bool inch) { return inch ? FourCC("EngC") : FourCC("MetC"); }
  // Returns a copy of the record, so the result can be compared with the file after later saves. A
  // record that is absent gives an empty Blob, which the tests use to show that nothing was
  // created.
  Blob Stored(int16_t s, bool inch = true) const {
    Handle h = nullptr;
    if (GetResFromFile(defaults_, Type(inch), s, true, &h) != noErr || !h || !*h) return {};
    return Blob(*h, *h + GetHandleSize(h));
  }
  // Replaces a record with raw bytes of any length, which lets a test plant damaged ones. The
  // record gets an empty name.
  void Put(int16_t s, const Blob& bytes, bool inch = true) const {
    Handle old = Get1ResInFile(defaults_, Type(inch), s, true);
    // The old record goes first, so that two resources with the same type and id never stand side
    // by side and a lookup cannot return the stale one.
    if (old) RemoveResHandle(old, false);
    Handle h = nullptr;
    // PtrToHand makes a new handle with its own copy of the bytes; adding it hands that handle
    // over to the resource file.
    ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    ASSERT_EQ(AddResToFile(h, defaults_, Type(inch), s, ""), noErr);
  }
  // Offsets such as 49 or 3129 are not multiples of eight, so the value is copied out with memcpy
  // instead of being read through a double pointer.
  static double R(const Blob& b, int32_t at) {
    double v = 0;
    std::memcpy(&v, b.data() + at, 8);
    return v;
  }
  static int32_t I(const Blob& b, int32_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  static void SetR(Blob& b, int32_t at, double v) { std::memcpy(b.data() + at, &v, 8); }
  static void SetI(Blob& b, int32_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
  static Blob Of(const trOpInfo& info) { return Blob(info.bytes, info.bytes + kOpInfoSize); }
  // A record whose every byte tells its place.
  static trOpInfo Pattern(uint8_t seed) {
    trOpInfo info;
    // Because 13 is odd, the values repeat only after 256 bytes, so a copy that is off by a few
    // bytes shows. With seed 9, byte 0 is 9, byte 1 is 22 and byte 20 is 269 less 256, that is 13.
    for (int i = 0; i < kOpInfoSize; ++i) info.bytes[i] = uint8_t(seed + i * 13);
    return info;
  }

  // Kept as a member so that OpenDefaults can open the same file a second time within one test.
  std::string defaultsPath_;
  int16_t defaults_ = -1;
};

// One expected section: size is the length of the stored record, infoAt the place of its first
// byte in trOpInfo and count how many bytes travel between the two. Section 11 has 27 bytes at
// 767, so it covers info bytes 767 to 793.
struct SectionRow {
  int16_t section;
  const char* inch;
  const char* metric;
  // count is smaller than size for sections 31 to 34: 34 bytes of a 44 byte record are copied, and
  // the last ten stay as they were in the file.
  int32_t size, infoAt, count;
};
// Thirty-four rows, the number BuildFactoryProcessDefaults must return for an empty store. Several
// sections share one place in the record, for example 4, 5, 6, 25, 35 and 36 at 3708, so loading
// one overwrites what another put there. Names are compared letter for letter, uneven punctuation
// included.
const SectionRow kSections[] = {
    {0, "CAM Drill.Eng", "CAM Drill.Met", 3827, 0, 3827},
    {1, "CAM ContPock.Eng", "CAM ContPock.Met", 3827, 0, 3827},
    {2, "CAM PocketOnly.Eng", "CAM PocketOnly.Met", 3827, 0, 3827},
    {3, "CAM ThrdMillOnly.Eng", "CAM ThrdMillOnly.Met", 3827, 0, 3827},
    {4, "CAM Plunge.Eng", "CAM Plunge.Met", 24, 3708, 24},
    {5, "CAM Ramp.Eng", "CAM Ramp.Met", 44, 3708, 44},
    {6, "CAM Helix.Eng", "CAM Helix.Met", 60, 3708, 60},
    {7, "CAM Lathe Contour.Eng", "CAM Lathe Contour.Met", 3827, 0, 3827},
    {8, "CAM Lathe Rough.Eng", "CAM Lathe Rough.Met", 3827, 0, 3827},
    {9, "CAM Lathe Thread.Eng", "CAM Lathe Thread.Met", 3827, 0, 3827},
    {10, "CAM Lathe Drill.Eng", "CAM Lathe Drill.Met", 3827, 0, 3827},
    {11, "CAM Lathe Turn.Eng", "CAM Lathe Turn.Met", 27, 767, 27},
    {12, "CAM Lathe Plunge.Eng", "CAM Lathe Plunge.Met", 51, 767, 51},
    {13, "CAM Lathe Pattern Shift.Eng", "CAM Lathe Pattern Shift.Met", 44, 767, 44},
    {15, "CAM Walls.Eng", "CAM Walls.Met", 88, 3238, 88},
    {16, "CAM cntr Walls.Eng", "CAM cntr. Walls.Met", 88, 3238, 88},
    {17, "CAM Surface Process.Eng", "CAM Surface Process.Met", 3827, 0, 3827},
    {18, "CAM Surface Lace.Eng", "CAM Surface Lace.Met", 44, 3336, 44},
    {19, "CAM Surface 2CurveFlow.Eng", "CAM Surface 2CurveFlow.Met", 5, 3336, 5},
    {20, "CAM Surface Flow.Eng", "CAM Surface Flow.Met", 18, 3336, 18},
    {21, "CAM Surface Intersection.Eng", "CAM Surface Intersection.Met", 34, 3336, 34},
    {25, "CAM Periphery Ramp.Eng", "CAM Periphery Ramp.Met", 16, 3708, 16},
    {26, "CAM Lathe Utility Eng", "CAM Lathe Utility.Met", 3827, 0, 3827},
    {27, "CAM Advanced Arc Entry.Eng", "CAM Advanced Arc Entry.Met", 44, 3592, 44},
    {28, "CAM Advanced Line Entry.Eng", "CAM Advanced Line Entry.Met", 44, 3592, 44},
    {29, "CAM Advanced Arc Exit.Eng", "CAM Advanced Arc Exit.Met", 44, 3664, 44},
    {30, "CAM Advanced Line Exit.Eng", "CAM Advanced Line Exit.Met", 44, 3664, 44},
    {31, "CAM Advanced Arc Entry.Eng", "CAM Advanced Arc Entry.Met", 44, 587, 34},
    {32, "CAM Advanced Line Entry.Eng", "CAM Advanced Line Entry.Met", 44, 587, 34},
    {33, "CAM Advanced Arc Exit.Eng", "CAM Advanced Arc Exit.Met", 44, 659, 34},
    {34, "CAM Advanced Line Exit.Eng", "CAM Advanced Line Exit.Met", 44, 659, 34},
    {35, "CAM Ramp.Eng", "CAM Ramp.Met", 44, 3708, 44},
    {36, "CAM Helix.Eng", "CAM Helix.Met", 60, 3708, 60},
    {37, "CAM Lathe Offset Rough.Eng", "CAM Lathe Offset Rough.Met", 8, 767, 8},
};

// Resource names are Pascal strings: byte 0 holds the length and the text starts at byte 1,
// without a closing zero to rely on.
std::string NameOf(Handle h) {
  int16_t id = 0;
  ResType type = 0;
  Str255 name{};
  GetResInfo(h, &id, &type, name);
  return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

TEST_F(ProcessSections, EverySectionIsARecordOfItsTypeIdNameAndSizeInBothUnitSystems) {
  // None of these numbers has a layout of its own, yet 22, 23 and 24 still load, because they are
  // redirected to sections 4, 5 and 6. The others must give no handle.
  for (int16_t s : {14, 22, 23, 24, -1, 38}) {
    EXPECT_EQ(FindProcessSectionLayout(s), nullptr) << s;
    EXPECT_EQ(LoadProcessDefaultsSection(s) != nullptr, s >= 22 && s <= 24) << s;
  }
  EXPECT_EQ(StoredProcessSection(22), 4);
  EXPECT_EQ(StoredProcessSection(24), 6);
  // The order matters for the last check in the loop: inch runs first, while no metric record
  // exists yet, and the metric pass then finds the inch records still in place.
  for (bool inch : {true, false}) {
    SetPartUnits(inch);
    for (const SectionRow& row : kSections) {
      SCOPED_TRACE(row.section);
      Handle h = LoadProcessDefaultsSection(row.section);
      ASSERT_NE(h, nullptr);
      // The slot, the load result and the resource in the file must be one and the same handle. If
      // load kept a private copy, a save through it would not reach the file.
      EXPECT_EQ(ProcessDefaultsSlot(row.section), h);
      EXPECT_EQ(GetHandleSize(h), row.size);
      Handle file = Get1ResInFile(defaults_, Type(inch), row.section, true);
      EXPECT_EQ(file, h);
      EXPECT_EQ(NameOf(h), inch ? row.inch : row.metric);
      // Loading one unit system must not create or disturb the other's record: 0 bytes of metric
      // in the inch pass, the full inch record in the metric pass.
      EXPECT_EQ(Stored(row.section, !inch).size(), inch ? 0u : size_t(row.size));
    }
  }
}

// Saving copies the section's bytes of the record and nothing else; loading puts exactly those
// bytes back.
TEST_F(ProcessSections, SubBlockSectionsCopyTheirInfoBytesBothWays) {
  for (const SectionRow& row : kSections) {
    // Records that span the entire trOpInfo have fields cleared or merged on saving, so a plain
    // byte comparison does not fit them; they have their own tests.
    if (row.count == kOpInfoSize) continue;
    SCOPED_TRACE(row.section);
    ASSERT_NE(LoadProcessDefaultsSection(row.section), nullptr);
    // Taken before the save, to prove that bytes past count keep their factory values. That
    // matters for sections 31 to 34, where bytes 34 to 43 are not written.
    const Blob factory = Stored(row.section);
    const trOpInfo src = Pattern(uint8_t(row.section));
    // Save answers 1 when it stored the section and 0 when it did not. Load below answers 0 for
    // success and -1 for failure, so the two must not be tested the same way.
    ASSERT_EQ(SaveProcessDefaults(src, row.section), 1);
    const Blob stored = Stored(row.section);
    ASSERT_EQ(stored.size(), size_t(row.size));
    for (int32_t i = 0; i < row.size; ++i)
      ASSERT_EQ(stored[size_t(i)], i < row.count ? src.bytes[row.infoAt + i] : factory[size_t(i)]) << i;
    trOpInfo dst;
    // A filler that marks the bytes load did not touch; the loop below expects it everywhere
    // outside infoAt to infoAt + count - 1.
    std::memset(dst.bytes, 0xEE, kOpInfoSize);
    ASSERT_EQ(LoadProcessDefaults(dst, row.section), 0);
    for (int32_t i = 0; i < kOpInfoSize; ++i) {
      const bool inside = i >= row.infoAt && i < row.infoAt + row.count;
      ASSERT_EQ(dst.bytes[i], inside ? src.bytes[i] : 0xEE) << i;
    }
  }
}

TEST_F(ProcessSections, WholeRecordsAreStoredWithoutTheirRunMarks) {
  // Sections 7 and 8 are left out because saving them mixes in values of section 11, which the
  // test on turning values covers.
  for (int16_t s : {0, 1, 2, 3, 9, 10, 17}) {
    SCOPED_TRACE(s);
    trOpInfo src = Pattern(uint8_t(s));
    // These marks are made non-zero first, so that finding zeros in the stored record proves that
    // saving cleared them.
    src.bytes[13] = 1;
    src.bytes[117] = 'A';
    src.setRegisteredFlag(77);
    ASSERT_EQ(SaveProcessDefaults(src, s), 1);
    Blob expected = Of(src);
    expected[13] = 0;
    expected[117] = 0;
    // The four bytes at 373 must also be stored as zero, besides the single bytes 13 and 117. The
    // remaining bytes have to match the source.
    SetI(expected, 373, 0);
    EXPECT_EQ(Stored(s), expected);
  }
  // The lathe utility section keeps its factory values; numbers outside the table store nothing.
  LoadProcessDefaultsSection(26);
  const Blob utility = Stored(26);
  EXPECT_EQ(SaveProcessDefaults(Pattern(3), 26), 0);
  EXPECT_EQ(Stored(26), utility);
  for (int16_t s : {-1, 38, 100}) EXPECT_EQ(SaveProcessDefaults(Pattern(3), s), 0) << s;
  // One pending mark for each of the seven sections saved in the loop. Loading section 26 and the
  // refused saves add none.
  EXPECT_EQ(CountPendingDefaultsMarks(), 7);
}

// Numbers 22, 23 and 24 use the records of sections 4, 5 and 6 but a different place in trOpInfo,
// 3184 instead of 3708. An operation can so hold two entries at once, filled from the same stored
// defaults.
TEST_F(ProcessSections, SecondEntryNumbersAreKeptInTheEntrySections) {
  const struct {
    int16_t number, section;
    int32_t size;
  } cases[] = {{22, 4, 24}, {23, 5, 44}, {24, 6, 60}};
  for (const auto& c : cases) {
    const trOpInfo src = Pattern(uint8_t(c.number));
    ASSERT_EQ(SaveProcessDefaults(src, c.number), 1);
    EXPECT_EQ(Stored(c.section), Blob(src.bytes + 3184, src.bytes + 3184 + c.size)) << c.number;
    trOpInfo dst;
    // Zero filling makes the two checks at the end meaningful: the byte right after the copied
    // block and the byte at 3708 must still be zero.
    std::memset(dst.bytes, 0, kOpInfoSize);
    ASSERT_EQ(LoadProcessDefaults(dst, c.number), 0);
    EXPECT_EQ(Blob(dst.bytes + 3184, dst.bytes + 3184 + c.size), Stored(c.section));
    EXPECT_EQ(dst.bytes[3184 + c.size], 0);
    EXPECT_EQ(dst.bytes[3708], 0);  // the section's own place stays
  }
}

TEST_F(ProcessSections, SavingTheWallsAlsoSavesTheWallsOfContours) {
  const trOpInfo src = Pattern(9);
  ASSERT_EQ(SaveProcessDefaults(src, 15), 1);
  const Blob walls(src.bytes + 3238, src.bytes + 3238 + 88);
  EXPECT_EQ(Stored(15), walls);
  EXPECT_EQ(Stored(16), walls);
  // The other way round leaves the walls alone.
  ASSERT_EQ(SaveProcessDefaults(Pattern(50), 16), 1);
  // Section 15 still equals the bytes of the first save, so the copying runs from 15 to 16 and not
  // back.
  EXPECT_EQ(Stored(15), walls);
}

TEST_F(ProcessSections, LatheContourAndRoughKeepTheTurningValuesOfSectionEleven) {
  trOpInfo turn = Pattern(1);
  ASSERT_EQ(SaveProcessDefaults(turn, 11), 1);
  // Byte i of this record is info byte 767 + i, which is how the offsets below pair up: t[17]
  // belongs to info 784 and t[18] to info 785.
  const Blob t = Stored(11);
  // Contour: bytes 18 to 26 of section 11 replace info 785 to 793 in the stored record.
  trOpInfo contour = Pattern(40);
  ASSERT_EQ(SaveProcessDefaults(contour, 7), 1);
  Blob c = Stored(7);
  EXPECT_EQ(Blob(c.begin() + 785, c.begin() + 794), Blob(t.begin() + 18, t.begin() + 27));
  // Info 767 is the first byte section 11 covers, but a contour keeps its own value there; only
  // 785 to 793 are replaced.
  EXPECT_EQ(c[767], contour.bytes[767]);
  // Rough with a method: the method is cleared and bytes 0 to 7 and 17 follow too.
  trOpInfo rough = Pattern(80);
  // A non-zero method is what switches the merge on. The same record is saved again further down
  // with method 0 to show the other branch.
  rough.set(OpInfoLathe::kRoughMethod, 2);
  ASSERT_EQ(SaveProcessDefaults(rough, 8), 1);
  Blob r = Stored(8);
  EXPECT_EQ(I(r, 483), 0);
  EXPECT_EQ(Blob(r.begin() + 767, r.begin() + 775), Blob(t.begin(), t.begin() + 8));
  // Bytes 8 to 16 of section 11 are not checked here, so the three comparisons together cover 0 to
  // 7, 17 and 18 to 26.
  EXPECT_EQ(r[784], t[17]);
  EXPECT_EQ(Blob(r.begin() + 785, r.begin() + 794), Blob(t.begin() + 18, t.begin() + 27));
  // Without a method the record is stored as it is.
  rough.set(OpInfoLathe::kRoughMethod, 0);
  ASSERT_EQ(SaveProcessDefaults(rough, 8), 1);
  r = Stored(8);
  // One byte from each merged range is enough here: with the merge off, both must come from the
  // record being saved and not from section 11.
  EXPECT_EQ(r[767], rough.bytes[767]);
  EXPECT_EQ(r[790], rough.bytes[790]);
}

TEST_F(ProcessSections, LoadingFixesUpEachKind) {
  // Stored records: every byte 0x33 except the values the fix-ups read.
  Blob whole(kOpInfoSize, 0x33);
  // Loads of sections 1, 2 and 17 have to turn this 4 into 1, so it must start as something else.
  SetI(whole, 545, 4);
  for (int16_t s : {1, 2, 8, 9}) Put(s, whole);
  // Each walls record is filled with its own number as the byte value, so a loaded record shows at
  // a glance whether its walls came from 15 or 16.
  Put(15, Blob(88, 0x15));
  Put(16, Blob(88, 0x16));
  Blob surface = whole;
  SetI(surface, 425, 2);  // the intersection pattern: section 21
  Put(17, surface);
  Put(21, Blob(34, 0x21));
  Blob lathe = whole;
  // Both values ask for something the machine lacks while gCapable is false; the end of the test
  // loads them with and without the capability.
  SetI(lathe, 422, 1);
  SetI(lathe, 113, 4);
  Put(7, lathe);
  // Building adds the missing sections and leaves existing ones alone: 34 less sections 1, 2, 7,
  // 8, 9, 15, 16, 17 and 21 gives 25.
  ASSERT_EQ(BuildFactoryProcessDefaults(), 34 - 9);  // the nine put above stay

  // Starts from a zeroed record so nothing carries over from one load to the next. It uses EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  const auto load = [](int16_t s) {
    trOpInfo info;
    std::memset(info.bytes, 0, kOpInfoSize);
    EXPECT_EQ(LoadProcessDefaults(info, s), 0) << s;
    return Of(info);
  };
  // A process list of contours takes the walls of contours; of pockets, the walls.
  MakeProcess(1);
  // The class of the process list is cached. Setting -1 makes the next GetProcessListClass work it
  // out from the list as it is now; without it, the change to a pocket below would go unnoticed.
  SetProcessListClassCache(-1);
  ASSERT_EQ(GetProcessListClass(), 1);
  // Section 1 alone does not decide the result: its walls, info bytes 3238 to 3325, are laid over
  // from section 16 or 15 by the class of the list.
  Blob got = load(1);
  EXPECT_EQ(got[13], 0);
  EXPECT_EQ(I(got, 3208), 1);
  EXPECT_EQ(I(got, 545), 1);
  EXPECT_EQ(got[3238], 0x16);
  EXPECT_EQ(got[3325], 0x16);
  // The first byte after the 88 wall bytes (3238 + 88 = 3326) still holds the filler of the
  // contour record, so the overlay stops where it should.
  EXPECT_EQ(got[3326], 0x33);
  trOpInfo pocket = Info(0, 2, 1);
  pocket.set(OpInfoCut::kPocketType, 1);
  SetProcessOpInfo(1, pocket);
  SetProcessListClassCache(-1);
  ASSERT_EQ(GetProcessListClass(), 2);
  // The same stored contour loaded again, now with a pocket in the process list, takes the walls
  // of section 15.
  got = load(1);
  EXPECT_EQ(got[3238], 0x15);
  EXPECT_EQ(Stored(16)[81], 1);  // the walls of contours take byte 81 for such a list
  got = load(2);
  EXPECT_EQ(I(got, 3208), 1);
  EXPECT_EQ(I(got, 545), 1);
  EXPECT_EQ(got[3300], 0x15);
  got = load(8);
  EXPECT_EQ(got[711], 0);
  // Two bytes are cleared, 711 and 712; 713 keeps its filler and marks the end of the fix-up.
  EXPECT_EQ(got[712], 0);
  EXPECT_EQ(got[713], 0x33);
  EXPECT_EQ(I(load(9), 437), 18);
  got = load(17);
  // The pattern value 2 at 425 picks section 21, whose 34 bytes fill 3336 to 3369. Byte 3370 must
  // then still be the surfacing record's own.
  EXPECT_EQ(Blob(got.begin() + 3336, got.begin() + 3370), Blob(34, 0x21));
  EXPECT_EQ(got[3370], 0x33);
  EXPECT_EQ(I(got, 545), 1);
  // A machine without the capabilities: no negative-side turning, no fourth cut side.
  got = load(7);
  EXPECT_EQ(I(got, 422), 0);
  EXPECT_EQ(I(got, 113), 3);
  // Puts the original values back, so that the second load starts from 1 and 4 whatever the first
  // one left in the stored record.
  Put(7, lathe);
  gCapable = true;
  got = load(7);
  EXPECT_EQ(I(got, 422), 1);
  EXPECT_EQ(I(got, 113), 4);
}

TEST_F(ProcessSections, TheLathePlungeTakesTheToolAngleInHalfATurnEitherSide) {
  // Starts from the hooks SetUp installed and adds the angle, so the other answers stay in place.
  ProcessDefaultsHooks hooks = GetProcessDefaultsHooks();
  hooks.toolAngleInWorkpiece = [](int32_t, double* a) {
    *a = gAngle;
    return true;
  };
  SetProcessDefaultsHooks(hooks);
  // Angles are brought into one turn around zero by whole turns of 360: 450 becomes 90, 720
  // becomes 0 and 181 becomes -179. The upper end belongs to the range, so 180 stays 180 and does
  // not turn into -180.
  const struct {
    double angle, stored;
  } cases[] = {{270, -90}, {180, 180}, {-90, -90}, {450, 90}, {720, 0}, {181, -179}};
  for (const auto& c : cases) {
    gAngle = c.angle;
    trOpInfo info;
    std::memset(info.bytes, 0, kOpInfoSize);
    ASSERT_EQ(LoadProcessDefaults(info, 12), 0);
    // Info 774 is byte 7 of section 12 (767 + 7), and 790 is its byte 23.
    EXPECT_DOUBLE_EQ(info.get(OpInfoField<double>{774}), c.stored) << c.angle;
    EXPECT_DOUBLE_EQ(info.get(OpInfoField<double>{790}), 0.5);  // the rest as stored
  }
  // Without an angle the stored one stays (270 from the factory).
  SetProcessDefaultsHooks(ProcessDefaultsHooks{});
  trOpInfo info;
  ASSERT_EQ(LoadProcessDefaults(info, 12), 0);
  // This also shows that the loads above changed the caller's record and not the stored one: the
  // last of them gave -179, yet the file still says 270.
  EXPECT_DOUBLE_EQ(info.get(OpInfoField<double>{774}), 270.0);
}

// Here at counts from the start of the stored record, not of trOpInfo. The two agree for whole
// records, but for a sub-block the infoAt of kSections has to be added: section 12 at 7 is info
// 774.
struct FactoryRow {
  int16_t section;
  int32_t at;
  double inch, metric;
};
// The factory values, read as reals.
const FactoryRow kFactory[] = {
    {0, 49, 0.1, 2.5},       {0, 57, 0.1, 2.5},       {0, 73, 0.001, 0.0254},  {0, 3129, 10.0, 250.0},
    {0, 3137, 0.05, 1.25},   {0, 3145, 0.05, 1.25},   {0, 3237, 0.05, 1.25},   {0, 3167, 20.0, 500.0},
    {0, 3221, 0.25, 6.25},   {0, 3245, 0.01, 0.25},   {0, 3253, 1.0, 25.4},    {0, 3261, 0.85, 21.6},
    {0, 3378, 0.25, 6.25},   {0, 3386, 0.25, 6.25},   {0, 3394, 0.25, 6.25},   {0, 3407, 0.25, 6.25},
    {0, 3415, 0.25, 6.25},   {0, 3423, 0.25, 6.25},   {0, 65, 3000.0, 3000.0}, {0, 3121, 0.5, 0.5},
    {0, 3197, 0.5, 0.5},     {0, 3153, 100.0, 100.0}, {0, 3281, 33.0, 33.0},   {0, 3289, 135.0, 135.0},
    {1, 49, 0.1, 2.5},       {2, 57, 0.1, 2.5},       {1, 73, 0.001, 0.0254},  {2, 3161, 10.0, 250.0},
    {1, 3169, 20.0, 500.0},  {2, 3400, 20.0, 500.0},  {1, 3408, 20.0, 500.0},  {2, 3416, 20.0, 500.0},
    {1, 3436, 0.01, 0.254},  {2, 3472, 0.001, 0.03},  {1, 3480, 0.001, 0.03},  {2, 3488, 0.005, 0.127},
    {1, 3496, 0.005, 0.127}, {2, 3564, 0.05, 1.25},   {1, 3572, 0.05, 1.25},   {2, 3636, 0.05, 1.25},
    {1, 3644, 0.05, 1.25},   {2, 3580, 0.25, 6.25},   {1, 3652, 0.25, 6.25},   {3, 49, 0.1, 2.5},
    {3, 73, 0.001, 0.0254},  {3, 3122, 1.0, 25.4},    {3, 3130, 0.84665, 21.50491},
    {3, 3138, 0.15335, 3.89509}, {3, 3146, 0.05, 1.27}, {3, 3154, 0.125, 3.125}, {3, 3162, 20.0, 500.0},
    {1, 65, 3000.0, 3000.0}, {2, 65, 3000.0, 3000.0}, {3, 65, 3000.0, 3000.0},
    {17, 49, 0.1, 2.5},      {17, 57, 0.1, 2.5},      {17, 73, 0.001, 0.0254}, {17, 465, 0.2, 5.08},
    {17, 473, 0.01, 0.254},  {17, 3304, 0.001, 0.025}, {17, 3312, 0.001, 0.025}, {17, 3320, 0.001, 0.025},
    {17, 3268, 0.001, 0.03}, {17, 3276, 0.001, 0.03}, {17, 3284, 0.005, 0.127}, {17, 3292, 0.005, 0.127},
    {17, 65, 5000.0, 5000.0}, {17, 429, 50.0, 50.0},  {17, 437, 100.0, 100.0},
    {7, 65, 1000.0, 1000.0}, {8, 65, 1000.0, 1000.0}, {9, 65, 1000.0, 1000.0}, {10, 65, 1000.0, 1000.0},
    {26, 65, 1000.0, 1000.0}, {7, 73, 0.001, 0.0254}, {10, 73, 0.001, 0.0254},
    {7, 496, 1000.0, 100.0}, {8, 496, 1000.0, 100.0}, {7, 504, 0.01, 0.254}, {8, 512, 0.01, 0.254},
    {7, 524, 0.01, 0.254},   {8, 703, 0.01, 0.254},   {7, 559, 0.05, 1.25},    {8, 567, 0.05, 1.25},
    {7, 631, 0.05, 1.25},    {8, 639, 0.05, 1.25},    {7, 575, 0.25, 6.25},    {8, 647, 0.25, 6.25},
    {7, 759, 0.1, 2.54},     {8, 759, 0.1, 2.54},
    {9, 461, 1000.0, 100.0}, {9, 487, 1.0, 25.4},     {9, 503, 1.0, 25.4},     {9, 495, 0.125, 3.175},
    {9, 511, 0.84665, 21.50491}, {9, 519, 0.15335, 3.89509}, {9, 545, 0.05, 1.27}, {9, 553, 0.01, 0.254},
    {10, 457, 0.05, 1.27},   {10, 465, 0.05, 1.27},   {10, 481, 0.01, 0.254},
    {11, 0, 0.05, 1.27},     {11, 18, 0.008, 0.2},    {12, 7, 270.0, 270.0},   {12, 23, 0.5, 0.5},
    {12, 15, 0.1, 2.54},     {12, 31, 0.1, 2.54},     {12, 39, 0.05, 1.27},    {13, 2, -0.1, -2.54},
    {13, 10, -0.1, -2.54},   {13, 18, 0.1, 2.54},     {37, 0, 0.05, 1.25},
    {31, 1, 0.05, 1.25},     {34, 1, 0.05, 1.25},     {31, 18, 0.25, 6.25},    {33, 18, 0.25, 6.25},
    {32, 18, 90.0, 90.0},    {34, 18, 90.0, 90.0},
    // Sub-blocks.
    {4, 0, 0, 0},            {4, 16, 0.1, 2.5},       {5, 4, 0.1, 2.5},        {5, 12, 0.25, 0.25},
    {5, 20, 1.0, 1.0},       {5, 28, 0, 0},           {35, 20, 0.5, 12.7},     {35, 28, 1.0, 25.4},
    {6, 36, 1.0, 25.4},      {6, 20, 1.0, 1.0},       {36, 20, 0.5, 12.7},     {36, 36, 1.0, 25.4},
    {36, 52, 0, 0},          {25, 0, 0.1, 2.5},       {25, 8, 0.25, 0.25},     {15, 64, 0.1, 0.1},
    {16, 72, 0.01, 0.01},    {18, 16, 45.0, 45.0},    {18, 28, 2.5, 2.5},      {21, 16, 0.5, 12.7},
    {21, 26, 135.0, 135.0},  {27, 1, 0.05, 1.25},     {30, 1, 0.05, 1.25},     {27, 18, 0.25, 6.25},
    {29, 18, 0.25, 6.25},    {28, 18, 90.0, 90.0},    {30, 18, 90.0, 90.0},    {27, 26, 1.0, 0},
    {28, 26, 0, 0},
};

TEST_F(ProcessSections, FactorySectionsHoldTheValuesOfTheirUnitSystem) {
  for (bool inch : {true, false}) {
    SetPartUnits(inch);
    // Each unit system is built separately, so the full count of 34 comes back in both passes.
    ASSERT_EQ(BuildFactoryProcessDefaults(), 34);
    for (const FactoryRow& f : kFactory) {
      const Blob rec = Stored(f.section, inch);
      // Checked before the value is read, because R copies eight bytes without looking at the
      // length, and an absent record comes back empty.
      ASSERT_FALSE(rec.empty()) << f.section;
      EXPECT_DOUBLE_EQ(R(rec, f.at), inch ? f.inch : f.metric) << f.section << " +" << f.at << (inch ? " inch" : " metric");
    }
    // The integers and bytes the sub-blocks and records name.
    EXPECT_EQ(I(Stored(18, inch), 24), 1);
    EXPECT_EQ(Stored(18, inch)[36], 1);
    EXPECT_EQ(Stored(18, inch)[37], 1);
    EXPECT_EQ(I(Stored(20, inch), 4), 1);
    EXPECT_EQ(I(Stored(21, inch), 12), 1);
    EXPECT_EQ(Stored(15, inch)[87], 1);
    // Section 19 has nothing but zeros. Comparing with a Blob of five also fails if the record is
    // missing, which a check of single bytes would not do cleanly.
    EXPECT_EQ(Stored(19, inch), Blob(5, 0));
    // The first integer of a whole record separates lathe (1) from mill (0), and the second, at 4,
    // is the kind: 2 for the pocket record and 4 for surfacing.
    for (int16_t s : {7, 8, 9, 10, 26}) EXPECT_EQ(I(Stored(s, inch), 0), 1) << s;  // lathe
    for (int16_t s : {0, 1, 2, 3, 17}) EXPECT_EQ(I(Stored(s, inch), 0), 0) << s;
    EXPECT_EQ(I(Stored(2, inch), 4), 2);
    EXPECT_EQ(I(Stored(17, inch), 4), 4);
    EXPECT_EQ(I(Stored(9, inch), 4), 2);
  }
  // A built store is complete: nothing more to add.
  EXPECT_EQ(BuildFactoryProcessDefaults(), 0);
}

TEST_F(ProcessSections, TheDrillRecordTakesWorkpieceOneAndThePartVersion) {
  // The values are chosen so that derived numbers stand out: the stock runs from -1 to 2 in Z,
  // which gives a height of 3, and the offset of 0.5 equals neither end.
  gStock[1] = -1.0;  // minimum Z
  gStock[2] = 2.0;   // maximum Z
  gOffset[2] = 0.5;
  trOpInfo info;
  // Unlike a zero fill, this shows which bytes the function sets to zero and which it leaves
  // alone; the checks at 8, 3470 and 3800 depend on it.
  std::memset(info.bytes, 0xAA, kOpInfoSize);
  InitDrillProcessRecord(info);
  const Blob d = Of(info);
  EXPECT_EQ(I(d, 0), 0);
  EXPECT_EQ(I(d, 4), 0);
  EXPECT_EQ(I(d, 9), 1);
  EXPECT_EQ(d[14], 1);
  EXPECT_DOUBLE_EQ(R(d, 41), 0.5);
  EXPECT_DOUBLE_EQ(R(d, 402), 2.0);
  EXPECT_DOUBLE_EQ(R(d, 410), -1.0);
  // Maximum Z less minimum Z, 2 - (-1) = 3. The same height is expected at 3205 and 3213, while
  // 509 and 3342 take the maximum Z itself.
  EXPECT_DOUBLE_EQ(R(d, 500), 3.0);
  EXPECT_DOUBLE_EQ(R(d, 509), 2.0);
  EXPECT_DOUBLE_EQ(R(d, 3205), 3.0);
  EXPECT_DOUBLE_EQ(R(d, 3213), 3.0);
  EXPECT_DOUBLE_EQ(R(d, 3342), 2.0);
  EXPECT_DOUBLE_EQ(R(d, 3315), 1.0);
  EXPECT_EQ(info.get(OpInfoField<int16_t>{420}), 1);
  EXPECT_EQ(info.get(OpInfoField<int16_t>{436}), -1);
  EXPECT_EQ(info.get(OpInfoField<int16_t>{456}), GetCurrentPartVersion());
  EXPECT_EQ(info.get(OpInfoField<int16_t>{3269}), 1);
  EXPECT_EQ(I(d, 3337), 6);
  EXPECT_EQ(I(d, 3374), 2);
  EXPECT_EQ(I(d, 3403), 2);
  EXPECT_EQ(info.get(OpInfoField<int64_t>{3449}), 1);
  EXPECT_EQ(Blob(d.begin() + 3457, d.begin() + 3462), (Blob{1, 1, 1, 1, 0}));
  EXPECT_EQ(Blob(d.begin() + 426, d.begin() + 436), Blob(10, 0));
  // The shared block: zero but for its six integers.
  for (int32_t at = 0; at < 2617; ++at) {
    // Offsets 8 and 17 in the block are info 500 and 509, the two reals checked above. Adding 7
    // plus the loop's own step passes over their eight bytes.
    if (at == 8 || at == 17) {
      at += 7;  // the two reals set after the block
      continue;
    }
    // These are the lowest bytes of the six integers. Each integer is 1, so its first byte is 1
    // and its other three are 0, with the low byte stored first.
    const bool one = at == 33 || at == 37 || at == 41 || at == 45 || at == 49 || at == 53;
    ASSERT_EQ(d[size_t(492 + at)], one ? 1 : 0) << at;
  }
  // Blob neither list names keep what they held.
  EXPECT_EQ(d[8], 0xAA);
  EXPECT_EQ(d[3470], 0xAA);
  EXPECT_EQ(d[3800], 0xAA);
  // The sub-blocks that follow work piece 1: the walls' depth from the pocket (15) and the
  // contour (16) records.
  SetPartUnits(false);
  ASSERT_EQ(BuildFactoryProcessDefaults(), 34);
  // The depth runs downward, so the stock height of 3 appears as -3. It comes from the stock hook
  // and is the same number in the metric store, whereas factory constants such as 2.5 and 250
  // differ by unit system.
  EXPECT_DOUBLE_EQ(R(Stored(15, false), 56), -3.0);
  EXPECT_DOUBLE_EQ(R(Stored(16, false), 56), -3.0);
  EXPECT_DOUBLE_EQ(R(Stored(0, false), 49), 2.5);
  EXPECT_DOUBLE_EQ(R(Stored(0, false), 3129), 250.0);
  // Puts the 16 bit version together from its two bytes, low byte first.
  EXPECT_EQ(Stored(0, false)[456] | (Stored(0, false)[457] << 8), GetCurrentPartVersion());
}

TEST_F(ProcessSections, ADamagedSectionCostsOnlyItsOwnValues) {
  KvSetLogSink(Capture);
  ASSERT_EQ(BuildFactoryProcessDefaults(), 34);
  trOpInfo thread = Pattern(4);
  ASSERT_EQ(SaveProcessDefaults(thread, 9), 1);
  // The saved thread values are written out before the damage is planted, so the comparison at the
  // end checks a record that was already settled in the file.
  FlushDefaults();
  UpdateResFile(defaults_);
  const Blob saved9 = Stored(9);
  Put(5, Blob(10, 0x55));    // short
  Put(18, Blob(3800, 0x18)); // long
  // Drops whatever building and saving logged, so that the count below covers the repair alone.
  gLog.clear();
  trOpInfo info;
  std::memset(info.bytes, 0, kOpInfoSize);
  // This one load puts both damaged records right. Stored merely reads the file, so finding
  // section 18 at 44 bytes again shows that the repair is not limited to the section asked for.
  ASSERT_EQ(LoadProcessDefaults(info, 5), 0);
  // The factory ramp: +4 is the drill clearance.
  EXPECT_DOUBLE_EQ(info.get(OpInfoField<double>{3712}), 0.1);
  EXPECT_EQ(Stored(5).size(), 44u);
  EXPECT_EQ(Stored(18).size(), 44u);
  EXPECT_DOUBLE_EQ(R(Stored(18), 16), 45.0);
  // The user's saved thread record must come through byte for byte: replacing damaged sections may
  // not reset the healthy ones.
  EXPECT_EQ(Stored(9), saved9);
  int named = 0;
  for (const std::string& line : gLog) {
    // The blank after the number keeps section 5 from also matching a longer number that begins
    // with 5.
    if (line.find("section 5 ") != std::string::npos) ++named;
    if (line.find("section 18 ") != std::string::npos) ++named;
  }
  // Exactly one message for each of the two damaged sections; a repeated one would make the sum
  // larger.
  EXPECT_EQ(named, 2);
}

TEST_F(ProcessSections, SavedDefaultsSurviveTheEndOfTheRun) {
  ASSERT_EQ(BuildFactoryProcessDefaults(), 34);
  UpdateResFile(defaults_);
  trOpInfo rough;
  std::memset(rough.bytes, 0, kOpInfoSize);
  // Loading first gives a record with factory values, so the save changes two fields and the rest
  // can be checked after reopening.
  ASSERT_EQ(LoadProcessDefaults(rough, 8), 0);
  rough.set(OpInfoCommon::kCoolant, 5);
  rough.set(OpInfoLathe::kFeed, 0.3);
  ASSERT_EQ(SaveProcessDefaults(rough, 8), 1);
  // Saving leaves a pending mark, and FlushDefaults settles it. It has to run before the file is
  // closed, since the marks name handles that closing takes away.
  FlushDefaults();
  CloseResFile(defaults_);
  OpenDefaults();
  trOpInfo fresh;
  // Zeroed, so that the values checked below can only come from the reopened file.
  std::memset(fresh.bytes, 0, kOpInfoSize);
  ASSERT_EQ(LoadProcessDefaults(fresh, 8), 0);
  EXPECT_EQ(fresh.get(OpInfoCommon::kCoolant), 5);
  EXPECT_DOUBLE_EQ(fresh.get(OpInfoLathe::kFeed), 0.3);
  // A field the test did not change still has its factory value, so the whole record was stored
  // and not just the edited fields.
  EXPECT_DOUBLE_EQ(fresh.get(OpInfoLathe::kEntryFeed), 0.01);
}

TEST_F(ProcessSections, WithoutADefaultsFileNothingIsReadOrStored) {
  CloseResFile(defaults_);
  refnums.defaultRefNum = -1;
  KvSetLogSink(Capture);
  trOpInfo info;
  std::memset(info.bytes, 0x22, kOpInfoSize);
  EXPECT_EQ(LoadProcessDefaults(info, 0), -1);
  // A failed load must leave the caller's record alone. Byte 13 is a good witness because a
  // successful load of a whole record clears it.
  EXPECT_EQ(info.bytes[13], 0x22);
  EXPECT_EQ(SaveProcessDefaults(info, 0), 0);
  EXPECT_EQ(LoadProcessDefaults(info, kLatheClearanceSection), -1);
  // The three refused calls together leave a single line, and it names section 0.
  ASSERT_EQ(gLog.size(), 1u);
  EXPECT_NE(gLog[0].find("section 0 "), std::string::npos);
}

// ---- Shared values ----------------------------------------------------------------------------

TEST_F(ProcessSections, MillKindsShareTheirValuesWithTheChosenSiblings) {
  ASSERT_EQ(BuildFactoryProcessDefaults(), 34);
  const Blob before3 = Stored(3);
  // A contour record (machine type 0, kind 1) acts as the source. The pattern fills the rest, so a
  // value copied to the wrong place is unlikely to match.
  trOpInfo r = Pattern(7);
  r.setMachineType(0);
  r.setKind(1);
  r.set(OpInfoField<int16_t>{420}, int16_t(12));
  r.bytes[418] = 1;
  r.bytes[492 + 16] = 0;                         // d: 1
  r.set(OpInfoField<int32_t>{492 + 37}, 5);      // a source the other kinds do not offer
  r.set(OpInfoField<int32_t>{492 + 53}, 2);
  r.set(OpInfoField<double>{3161}, 11.0);        // f
  r.set(OpInfoField<double>{3169}, 22.0);        // e
  // Entry and exit are given different types on purpose: with 0 the three reals at 3564 matter,
  // with 2 the advanced block at 3664. Just the part that belongs to the chosen type should reach
  // the sibling.
  r.set(OpInfoField<int32_t>{3555}, 0);          // entry: the three reals
  r.set(OpInfoField<int32_t>{3559}, 2);          // exit: the advanced block, form 1
  r.set(OpInfoField<int32_t>{3660}, 1);
  const Blob src = Of(r);
  // Compares a range at the same offset in both records. Values that move to another offset are
  // compared separately below.
  const auto same = [&src](const Blob& rec, int32_t at, int32_t n) {
    return std::equal(rec.begin() + at, rec.begin() + at + n, src.begin() + at);
  };

  // To the drill and the pocket: the block as it is, the drill's own places.
  CopySharedMillDefaults(r, true, false, true, false, false);
  Blob drill = Stored(0);
  for (int32_t at : {49, 57, 410, 402}) EXPECT_TRUE(same(drill, at, 8)) << at;
  EXPECT_TRUE(same(drill, 9, 4));
  EXPECT_EQ(drill[418], 1);
  EXPECT_EQ(drill[420], 12);
  EXPECT_TRUE(std::equal(drill.begin() + 492, drill.begin() + 492 + 2617, src.begin() + 492));
  // The drill keeps this byte with the opposite sense: 0 at 492 + 16 in the source becomes 1 here.
  // The last part of the test goes the other way, from 0 in the drill to 1 in the block.
  EXPECT_EQ(drill[3341], 1);
  EXPECT_TRUE(std::equal(drill.begin() + 3342, drill.begin() + 3350, src.begin() + 509));
  EXPECT_TRUE(std::equal(drill.begin() + 3350, drill.begin() + 3358, src.begin() + 492));
  Blob pocket = Stored(2);
  EXPECT_TRUE(same(pocket, 65, 8));
  // Between kinds that share the block the byte travels unchanged, so the pocket gets the 0 the
  // drill received as 1.
  EXPECT_EQ(pocket[508], 0);
  EXPECT_DOUBLE_EQ(R(pocket, 3161), 11.0);
  EXPECT_DOUBLE_EQ(R(pocket, 3169), 22.0);
  EXPECT_EQ(pocket[14], src[14]);
  EXPECT_EQ(pocket[3563], src[3563]);
  EXPECT_TRUE(same(pocket, 3564, 24));
  EXPECT_TRUE(same(pocket, 3664, 44));
  EXPECT_FALSE(same(pocket, 3636, 24));  // the exit's reals belong to another type
  EXPECT_EQ(I(Stored(1), 9), 1);         // the contour was no target
  EXPECT_EQ(Stored(3), before3);

  // Without the drill: the block's sources are brought into range; the surfacing record keeps
  // its block at 554 and takes the feeds at 429 and 437; the thread mill its clearances.
  CopySharedMillDefaults(r, false, true, false, true, true);
  Blob surf = Stored(17);
  // The 5 set in the source is not a choice here and becomes 1, while the 2 at +53 is accepted as
  // it is. The integer at +41 is copied without such a limit.
  EXPECT_EQ(I(surf, 554 + 37), 1);
  EXPECT_EQ(I(surf, 554 + 53), 2);
  EXPECT_EQ(I(surf, 554 + 41), I(src, 492 + 41));
  // The value 12 comes from 420 in the source; the surfacing record keeps it one byte lower, at
  // 419.
  EXPECT_EQ(surf[419], 12);
  EXPECT_DOUBLE_EQ(R(surf, 429), 11.0);
  EXPECT_DOUBLE_EQ(R(surf, 437), 22.0);
  Blob contour = Stored(1);
  EXPECT_EQ(I(contour, 492 + 37), 1);
  EXPECT_DOUBLE_EQ(R(contour, 65), 3000.0);  // the speed only goes with the drill
  Blob threadMill = Stored(3);
  EXPECT_TRUE(same(threadMill, 49, 16));
  EXPECT_TRUE(same(threadMill, 9, 4));
  // The thread mill keeps its factory feed of 20, not the source's 22, because the contour was
  // among the targets of the same call.
  EXPECT_DOUBLE_EQ(R(threadMill, 3162), 20.0);  // the contour was a target
  EXPECT_DOUBLE_EQ(R(threadMill, 65), 3000.0);

  // A drill record gives its d to the contour's and surfacing's block byte.
  trOpInfo drillRec = Pattern(11);
  drillRec.setMachineType(0);
  drillRec.setKind(0);
  // 3341 is the drill's own place for the byte, so this 0 has to arrive as 1 at 508 in the contour
  // and at 570 (554 + 16) in the surfacing record.
  drillRec.bytes[3341] = 0;
  CopySharedMillDefaults(drillRec, true, true, false, false, true);
  EXPECT_EQ(Stored(1)[508], 1);
  EXPECT_EQ(Stored(17)[570], 1);
  // The contour's feed is compared with its value from before this call, which shows that a drill
  // source does not overwrite it.
  EXPECT_DOUBLE_EQ(R(Stored(1), 3161), R(contour, 3161));  // no feeds from a drill
}

TEST_F(ProcessSections, LatheKindsShareTheCoolantAndTheirSiblingsValues) {
  ASSERT_EQ(BuildFactoryProcessDefaults(), 34);
  trOpInfo r = Pattern(3);
  r.setMachineType(1);
  r.setKind(1);
  r.set(OpInfoCommon::kCoolant, 4);
  r.set(OpInfoCommon::kSpindleSpeed, 500.0);
  // Entry and exit again use different types: the entry's 34 byte block at 587 and the exit's
  // three reals at 631 are what the checks look for.
  r.set(OpInfoField<int32_t>{550}, 2);  // entry: the advanced block, form 0
  r.set(OpInfoField<int32_t>{583}, 0);
  r.set(OpInfoField<int32_t>{554}, 1);  // exit: the three reals
  r.set(OpInfoLathe::kAutoFinishFeed, 0.7);
  const Blob src = Of(r);
  // Kept so that each case can begin with untouched contour and rough records; otherwise the
  // values of one case would pass for results of the next.
  const Blob factory7 = Stored(7), factory8 = Stored(8);
  // contour and rough are the flags passed to the copy; contourMoves and roughMoves say whether
  // more than the coolant should arrive.
  struct Case {
    bool contour, rough;
    bool contourMoves, roughMoves;
  };
  // With both flags set only the coolant is expected to travel. The speed, entry, exit and finish
  // feed follow when exactly one of the two is the target.
  for (const Case& c : {Case{true, true, false, false}, Case{true, false, true, false},
                        Case{false, true, false, true}}) {
    SCOPED_TRACE(std::to_string(c.contour) + std::to_string(c.rough));
    Put(7, factory7);
    Put(8, factory8);
    CopySharedLatheDefaults(r, c.contour, c.rough, true, true);
    // Sections 9 and 10 are targets in all three cases, so they take the coolant each time.
    for (int16_t s : {9, 10}) EXPECT_EQ(I(Stored(s), 9), 4) << s;
    const Blob s7 = Stored(7), s8 = Stored(8);
    EXPECT_EQ(I(s7, 9), c.contour ? 4 : 1);
    EXPECT_EQ(I(s8, 9), c.rough ? 4 : 1);
    EXPECT_DOUBLE_EQ(R(s7, 65), c.contourMoves ? 500.0 : 1000.0);
    EXPECT_DOUBLE_EQ(R(s8, 65), c.roughMoves ? 500.0 : 1000.0);
    EXPECT_EQ(std::equal(s7.begin() + 587, s7.begin() + 621, src.begin() + 587), c.contourMoves);
    EXPECT_EQ(std::equal(s8.begin() + 631, s8.begin() + 655, src.begin() + 631), c.roughMoves);
    // The type goes along with its block; without the move the factory type 0 must remain.
    EXPECT_EQ(I(s8, 550), c.roughMoves ? 2 : 0);
    EXPECT_DOUBLE_EQ(R(s7, 703), 0.01);  // only the rough takes the finish feed
    EXPECT_DOUBLE_EQ(R(s8, 703), c.roughMoves ? 0.7 : 0.01);
  }
  // The part's clearance table was made and waits for its mark.
  Handle table = GetDocRes(FourCC("LCLR"), 0, true);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(GetHandleSize(table), kLatheClearanceTableSize);
}

// ---- The lathe clearance table -----------------------------------------------------------------

class LatheClearance : public ProcessSections {
 protected:
  // Fifteen reals in three rows of five. A value sits at row * 5 + type, so row 1 of type 2 is
  // entry 7 at byte 56.
  static Blob Table(const double (&v)[15]) {
    Blob b(120);
    for (int i = 0; i < 15; ++i) std::memcpy(b.data() + 8 * i, &v[i], 8);
    return b;
  }
  // Removes the present table first so the part holds one, then adds a copy of the given bytes,
  // which may have a wrong length.
  static void PutTable(const Blob& b) {
    Handle old = GetDocRes(FourCC("LCLR"), 0, true);
    if (old) RemoveResHandle(old, false);
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(b.data(), &h, Size(b.size())), noErr);
    AddDocRes(h, FourCC("LCLR"), 0, "CAM Lathe Clearance");
  }
  static Blob TableBytes() {
    Handle h = GetDocRes(FourCC("LCLR"), 0, true);
    return h && *h ? Blob(*h, *h + GetHandleSize(h)) : Blob{};
  }
  // Tools 3 and 4 count as drills with radii 0.25 and 0.4. Tool 5 has the larger radius 9.0 but
  // another kind, so a search that forgets to check the kind would return 9.0 instead of 0.4.
  static void DrillTools() {
    OpServiceHooks tools;
    tools.getToolKind = [](int32_t t) { return t == 3 ? 7 : t == 4 ? 6 : t == 5 ? 2 : 0; };
    tools.getMTlRad = [](int32_t t) { return t == 3 ? 0.25 : t == 4 ? 0.4 : t == 5 ? 9.0 : 0.0; };
    SetOpServiceHooks(tools);
    StepperServices steps;
    steps.GetToolType = [](int32_t t) { return int32_t(t >= 3 && t <= 5 ? 0 : 99); };
    SetStepperServices(steps);
  }
};

TEST_F(LatheClearance, ValuesNotSetComeFromTheWorkpieceOrTheLargestDrill) {
  DrillTools();
  gOffset[0] = 1.5;
  gOffset[2] = -0.5;
  const double u = kLatheClearanceUnset;
  // The 2000000.0 differs from the unset marker in how it is written here, yet the results below
  // show it is treated as not set too: type 1 falls back to the drill radius.
  PutTable(Table({u, 2000000.0, u, u, u, /*row 1*/ u, 0.7, u, 3.0, u, /*row 2*/ u, u, u, u, u}));
  const struct {
    int32_t type;
    double d, e;
  } cases[] = {{0, 1.5, 1.5}, {1, 0.4, 0.7}, {2, 0.4, 0.4}, {3, -0.5, 3.0}, {4, -0.5, -0.5}};
  // Types 0, 3 and 4 fall back to the work piece offset (X for 0, Z for 3 and 4), types 1 and 2 to
  // the largest drill. Type 1 mixes both sources: 0.4 from the drill and the 0.7 stored in row 1.
  for (const auto& c : cases) {
    trOpInfo info = Pattern(1);
    info.set(OpInfoCommon::kInsideOutside, c.type);
    const double a = info.get(OpInfoField<double>{475});
    ApplyLatheClearance(info);
    EXPECT_DOUBLE_EQ(info.get(OpInfoCommon::kClearance0), c.d) << c.type;
    EXPECT_DOUBLE_EQ(info.get(OpInfoCommon::kClearance1), c.e) << c.type;
    EXPECT_EQ(info.get(OpInfoField<double>{475}), a);  // window 69 is not open
  }
  SetStepperServices(StepperServices{});
  // With the stepper services reset no tool is recognised as a drill, and the result is 0.
  EXPECT_EQ(GetLargestDrillRadius(), 0.0);
}

TEST_F(LatheClearance, ATypeOutsideTheTableReadsAndStoresNothing) {
  KvSetLogSink(Capture);
  PutTable(Table({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  const Blob before = TableBytes();
  // Valid types are 0 to 4. Type 5 is the nearest one outside and matters most: 0 * 5 + 5 is still
  // inside the table, where it would hit row 1 of type 0.
  for (int32_t type : {7, -1, 5}) {
    trOpInfo info = Pattern(2);
    info.set(OpInfoCommon::kInsideOutside, type);
    // A full copy, since the refused call must leave the whole record as it was, not just the
    // clearance fields.
    const trOpInfo kept = info;
    gLog.clear();
    ApplyLatheClearance(info);
    EXPECT_EQ(std::memcmp(info.bytes, kept.bytes, kOpInfoSize), 0) << type;
    EXPECT_EQ(SaveProcessDefaults(info, kLatheClearanceSection), 0) << type;
    EXPECT_EQ(TableBytes(), before);
    // One line from applying and one from saving.
    ASSERT_EQ(gLog.size(), 2u);
    EXPECT_NE(gLog[0].find("clearance type " + std::to_string(type)), std::string::npos);
  }
}

TEST_F(LatheClearance, SavingWritesTheRowsAndMarksOnlyWhileAClearanceWindowShows) {
  trOpInfo info = Pattern(3);
  info.set(OpInfoCommon::kInsideOutside, 2);
  info.set(OpInfoCommon::kClearance0, 0.11);
  info.set(OpInfoCommon::kClearance1, 0.22);
  info.set(OpInfoField<double>{475}, 0.33);
  // No table was put into the part beforehand, so the save makes it and fills in the rows of type
  // 2, leaving the other entries unset.
  ASSERT_EQ(SaveProcessDefaults(info, kLatheClearanceSection), 1);
  Blob t = TableBytes();
  ASSERT_EQ(t.size(), 120u);
  EXPECT_DOUBLE_EQ(R(t, 8 * 2), 0.11);
  // Entry 7 is row 1 of type 2 (5 + 2), and entry 12 below is row 2 (10 + 2).
  EXPECT_DOUBLE_EQ(R(t, 8 * 7), 0.22);
  EXPECT_DOUBLE_EQ(R(t, 8 * 12), kLatheClearanceUnset);  // row 2 only with window 69
  EXPECT_DOUBLE_EQ(R(t, 0), kLatheClearanceUnset);
  // The values are already in the table in memory, but without an open clearance window the change
  // is not marked for writing.
  EXPECT_EQ(CountPendingDefaultsMarks(), 0);
  // The window number depends on this hook answer: 68 while the page shows and 374 otherwise.
  gPageShown = true;
  EXPECT_EQ(GetOpenLatheClearanceWindow(), 68);
  ASSERT_EQ(SaveProcessDefaults(info, kLatheClearanceSection), 1);
  EXPECT_EQ(CountPendingDefaultsMarks(), 1);
  gPageShown = false;
  EXPECT_EQ(GetOpenLatheClearanceWindow(), 374);
}

TEST_F(LatheClearance, ATableOfAnotherSizeIsMadeAnew) {
  PutTable(Blob(16, 0x40));
  // A table of 16 bytes cannot hold fifteen reals, so it is replaced by one with every entry
  // unset, not padded or read in part.
  Handle h = LoadLatheClearance();
  ASSERT_NE(h, nullptr);
  const Blob t = TableBytes();
  ASSERT_EQ(t.size(), 120u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(R(t, 8 * i), kLatheClearanceUnset) << i;
  // And with no part open there is none.
  refnums.docRefNum = -1;
  EXPECT_EQ(LoadLatheClearance(), nullptr);
  // Restored so that the fixture's teardown works with the part's file number again.
  refnums.docRefNum = partRef_;
}

// ---- Depth of cut and tool diameters -------------------------------------------------------------

TEST_F(ProcessSections, DepthCutCountsWithoutStoringAndTheSingleCutDepth) {
  // The count is the depth divided by the step, rounded up: 1.0 / 0.3 is 3.33, so 4 cuts. A depth
  // that is a multiple of the step, as in the next line, must not gain an extra cut.
  EXPECT_EQ(NumCutsForDepth(1.0, 0.3), 4);
  EXPECT_EQ(NumCutsForDepth(0.9, 0.3), 3);
  // A negative depth and a zero step both give one cut; the zero also must not reach the division.
  EXPECT_EQ(NumCutsForDepth(-1.0, 0.3), 1);
  EXPECT_EQ(NumCutsForDepth(1.0, 0), 1);
  EXPECT_EQ(CountDepthCuts(1.0, 0.3), 4);
  trOpInfo info;
  std::memset(info.bytes, 0, kOpInfoSize);
  info.setKind(2);
  info.set(OpInfoMill::kTopZ, 1.0);
  info.set(OpInfoMill::kBottomZ, 0.0);
  info.set(OpInfoCut::kDepthStep, 0.3);
  // Deliberately different from the computed 4, so the test can tell a count worked out from the
  // depths from the stored one, and can see that the stored one is not overwritten.
  info.set(OpInfoCut::kDepthCuts, uint16_t(9));
  const trOpInfo kept = info;
  EXPECT_EQ(CalcPocketNumCuts(info), 4);
  EXPECT_EQ(std::memcmp(info.bytes, kept.bytes, kOpInfoSize), 0);
  trOpInfo surface = info;
  surface.setKind(4);
  // Kind 4 gives a single cut even though its depths and step are the same as the pocket's.
  EXPECT_EQ(CalcPocketNumCuts(surface), 1);
  // Nine cuts: nothing changes; one cut: the whole depth less the bottom allowance.
  UpdateSingleCutDepth(info);
  EXPECT_EQ(std::memcmp(info.bytes, kept.bytes, kOpInfoSize), 0);
  info.set(OpInfoCut::kDepthCuts, uint16_t(1));
  info.set(OpInfoCut::kZStock, 0.25);
  UpdateSingleCutDepth(info);
  // The step becomes the full depth from 1.0 to 0.0, while the cut depth leaves the 0.25 allowance
  // at the bottom: 1.0 - 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(info.get(OpInfoCut::kDepthStep), 1.0);
  EXPECT_DOUBLE_EQ(info.get(OpInfoCut::kCutDepth), 0.75);
}

TEST_F(ProcessSections, ToolDiameterFractionsBothWays) {
  OpServiceHooks tools;
  // Radii, not diameters: tool 1 measures 10 across and tool 2 measures 4. Other tools have no
  // radius.
  tools.getMTlRad = [](int32_t t) { return t == 1 ? 5.0 : t == 2 ? 2.0 : 0.0; };
  // Tool 2 is too thin at height 0 to measure by.
  tools.getMTlRadAtZero = [](int32_t t) { return t == 1 ? 5.0 : t == 2 ? 0.00001 : 0.0; };
  SetOpServiceHooks(tools);
  StepperServices steps;
  // Tool 9 reports type 1 and so stands for a lathe tool, for which lengths are not expressed as a
  // share of the diameter.
  steps.GetToolType = [](int32_t t) { return int32_t(t == 9 ? 1 : 0); };
  SetStepperServices(steps);
  // A length of 2.5 on a diameter of 10 gives 0.25, and the next line turns 0.25 back into 2.5.
  EXPECT_DOUBLE_EQ(LengthToToolDiaFraction(1, 2.5), 0.25);
  EXPECT_DOUBLE_EQ(PercentOfToolDia(1, 0.25), 2.5);
  // Tool 2 has almost no radius at height 0, so its cutting radius of 2 is used: 2.0 / 4 = 0.5.
  // Dividing by the tiny value would give an enormous fraction.
  EXPECT_DOUBLE_EQ(ToolDiaFraction(2, 2.0), 0.5);      // the cutting radius
  EXPECT_DOUBLE_EQ(LengthToToolDiaFraction(9, 2.5), 2.5);  // a lathe tool
  // Without a radius the length comes back unchanged, which avoids a division by zero. The last
  // check expects the same in the other direction.
  EXPECT_DOUBLE_EQ(LengthToToolDiaFraction(3, 2.5), 2.5);  // no radius
  EXPECT_DOUBLE_EQ(PercentOfToolCuttingDia(2, 0.5), 2.0);
  EXPECT_DOUBLE_EQ(LengthToToolCuttingDiaFraction(1, 5.0), 0.5);
  EXPECT_DOUBLE_EQ(PercentOfToolCuttingDia(3, 0.5), 0.5);
}

}  // namespace
