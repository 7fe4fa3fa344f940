// Opening part files: refusals of damaged files, the working copy, old formats.
#include <gtest/gtest.h>

#include <map>

#include "document/part_io.h"
#include "document/part_old_formats.h"
#include "document/part_reader.h"
#include "document/part_version_history.h"
#include "document/tests/part_io_fixture.h"

namespace {

using parttest::AllResources;
using parttest::ReadBytes;
using parttest::Res;
using parttest::WriteBytes;
namespace fs = std::filesystem;

// Writes the low `width` bytes of v, lowest byte first, whatever byte order the host has. Nothing
// is resized or checked, so b must already reach at + width. A negative offset passed as
// uint64_t(-8) goes in as F8 followed by seven FF bytes.
void PutLE(std::vector<uint8_t>& b, size_t at, uint64_t v, size_t width) {
  for (size_t i = 0; i < width; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// The cast to 64 bits comes before the shift because a byte would otherwise be promoted to int,
// where a shift of 32 or more is undefined. Fields narrower than eight bytes come back
// zero-extended, so a negative value does not keep its sign.
uint64_t GetLE(const std::vector<uint8_t>& b, size_t at, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= uint64_t(b[at + i]) << (8 * i);
  return v;
}

// Holds what the last RecordUpgrade call saw, plus one input: a test sets clearOk before the open
// to make the hook report a failure. A version of -1 means the hook has not run.
struct UpgradeCall {
  int16_t version = -1;
  bool hasSolidData = false;
  int calls = 0;
  bool clearOk = false;
};
UpgradeCall gUpgrade;

// Reports "upgraded" for every version but the current one and leaves the part's resources alone.
// It can clear ok but never sets it, so on success the caller's own value stands.
bool RecordUpgrade(int16_t fileVersion, bool& ok, trPart&, bool hasSolidData) {
  ++gUpgrade.calls;
  gUpgrade.version = fileVersion;
  gUpgrade.hasSolidData = hasSolidData;
  if (gUpgrade.clearOk) ok = false;
  return fileVersion != GetCurrentPartVersion();
}

// A copy of the bytes given to the solid opener, so they can be compared after the open has
// returned. The counter beside it tells "not opened" from "opened with no bytes".
std::vector<uint8_t> gSolids;
int gSolidOpens = 0;

class PartRead : public parttest::PartIoTest {
 protected:
  void SetUp() override {
    PartIoTest::SetUp();
    // These globals outlive a test, so results left by the test before would otherwise be counted
    // in this one.
    gUpgrade = UpgradeCall{};
    gSolids.clear();
    gSolidOpens = 0;
    PartBlockSources sources;
    sources.openSolidDatabase = [](const uint8_t* d, size_t n) {
      ++gSolidOpens;
      gSolids.assign(d, d + n);
      return true;
    };
    SetPartBlockSources(sources);
  }

  // Installs a fresh set of hooks holding only the recorder, which replaces hooks set earlier.
  // Tests that check the pVER history leave this out, because RecordUpgrade writes no history.
  void UseLadder() {
    PartIoHooks hooks;
    hooks.upgradePartVersion = RecordUpgrade;
    SetPartIoHooks(hooks);
  }

  // Tests rely on there being exactly two entries, on the first being named "main" and on the
  // second holding 4, 5. Change them together.
  std::vector<Res> Resources() {
    return {{FourCC("wkgp"), 1, {1, 2, 3}, "main", 0}, {FourCC("ops "), 5, {4, 5}, "", 0}};
  }

  // A format-6 file: resources, 16 bytes of solid data, comment, notes, machine name, a
  // 40-byte preview and the trailer.
  std::vector<uint8_t> Format6(int16_t version = kPartVersion, bool solids = true) {
    const std::vector<uint8_t> res = ResourcePart(Resources());
    PartFileContent c;
    if (solids) c.solidData.assign(16, 0x5D);
    c.comment = u"ab";
    c.notes = u"n";
    c.mtkFileName = "m.mtk";
    // The preview size test steps one byte to either side of this 40, with 39 and 41.
    c.preview.assign(40, 0x11);
    c.info = DefaultPartInfo(1);
    std::vector<uint8_t> file;
    EXPECT_TRUE(BuildPartFile(res.data(), res.size(), c, version, file, nullptr));
    return file;
  }

  // The tolerance of 0.5 and the flag of 1 differ from the defaults the tests expect, 0.03 and 0,
  // so a test can tell a value read from the file from one filled in. The 24 solid bytes likewise
  // differ from those of Format6.
  std::vector<uint8_t> OldFormat(int8_t format, int16_t version, bool solids,
                                 const std::u16string& comment = u"old comment") {
    const std::vector<uint8_t> res = ResourcePart(Resources());
    PartFileContent c;
    if (solids) c.solidData.assign(24, 0x6E);
    c.comment = comment;
    c.info = DefaultPartInfo(0);
    c.info.tolerance[0] = 0.5;
    c.info.toleranceFlag = 1;
    std::vector<uint8_t> file;
    EXPECT_TRUE(BuildOldPartFile(res.data(), res.size(), c, format, version, file, nullptr));
    return file;
  }

  // Opens `bytes` stored as "part.ekvx"; the part record starts from a marked state.
  bool Open(const std::vector<uint8_t>& bytes, trPart& part, bool lock = false) {
    WriteBytes(PartPath("part.ekvx"), bytes);
    // Replacing the record drops any open state it had, so a test that opens twice closes the part
    // first.
    part = trPart{};
    EXPECT_TRUE(SetPartFilePath(part, PartPath("part.ekvx").c_str()));
    // A marker value: a refused open has to leave it in place, which ExpectRefusedUnchanged
    // checks.
    part.info.machineType = 77;
    return ReadPartFile(part, true, true, lock, false);
  }

  // A refused file changed nothing: no alert missing, no working copy, no open part, the part
  // record and the part file as they were.
  void ExpectRefusedUnchanged(const std::vector<uint8_t>& bytes, const std::string& label) {
    SCOPED_TRACE(label);
    // The log is emptied so that the count below covers this open alone. The alert stays in the
    // log afterwards, and callers look at its text with AnyAlertContains.
    OSKClearMessageBoxLog();
    // No part file here carries version -5, so finding it again shows that the refused file's
    // version was never recorded.
    SetOpenedPartVersion(-5);
    trPart part;
    EXPECT_FALSE(Open(bytes, part));
    EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
    EXPECT_EQ(part.open, 0);
    // The unary plus hands EXPECT_EQ a promoted copy instead of a reference to the field, which a
    // packed record would not allow.
    EXPECT_EQ(+part.info.machineType, 77);
    EXPECT_EQ(refnums.docRefNum, -1);
    EXPECT_FALSE(fs::exists(WorkingCopyPath()));
    EXPECT_EQ(GetOpenedPartVersion(), -5);
    EXPECT_EQ(ReadBytes(PartPath("part.ekvx")), bytes);
    // The counter is not reset in this method. A test that has already opened a good file must set
    // it to 0 before calling.
    EXPECT_EQ(gSolidOpens, 0);
  }
};

// Each case damages one thing in a fresh copy of a single good file, so a refusal can be put down
// to that one change. The good file is read first, which proves it valid and yields the offsets
// that the cuts and patches aim at.
TEST_F(PartRead, DamagedAndTruncatedFilesAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> good = Format6();
  PartImage img;
  PartReadFault fault;
  ASSERT_TRUE(ReadPartImage(good.data(), good.size(), img, fault, nullptr));
  // Start of the trailer, which takes up the last kPartTrailerSize bytes of the file. Field
  // positions such as 238 are counted from here.
  const size_t t = good.size() - kPartTrailerSize;
  const size_t solid = img.solidOffset;
  // The comment, notes and machine name offsets lie side by side in the trailer as eight-byte
  // little-endian numbers, and each is a position in the whole file.
  const size_t comment = GetLE(good, t + 238, 8);
  const size_t notes = GetLE(good, t + 246, 8);
  const size_t mtk = GetLE(good, t + 254, 8);
  const size_t preview = img.previewOffset;

  // Cut at every block boundary and inside the trailer.
  for (size_t cut : {size_t(0), size_t(3), size_t(4), solid, comment, notes, mtk, preview, t,
                     t + 4, good.size() - 1})
    ExpectRefusedUnchanged(std::vector<uint8_t>(good.begin(), good.begin() + long(cut)),
                           "cut at " + std::to_string(cut));
  // The resource part's head missing.
  ExpectRefusedUnchanged(std::vector<uint8_t>(good.begin() + 1, good.end()), "head cut");

  struct Patch {
    const char* what;
    size_t at;  // trailer offset
    uint64_t value;
    size_t width;
  };
  // The offset rows break the order of the blocks (solid data, comment, notes, machine name) or
  // leave the file. For example, notes + 1 is still well inside the file but no longer matches
  // where the notes start.
  const Patch patches[] = {
      {"comment offset negative", 238, uint64_t(-1), 8},
      {"comment offset past the file", 238, good.size() + 10, 8},
      {"comment offset far out", 238, uint64_t(1) << 40, 8},
      {"notes offset off by one", 246, notes + 1, 8},
      {"machine name offset inside notes", 254, mtk - 1, 8},
      {"solid offset negative", 836, uint64_t(-8), 8},
      {"solid offset inside the resource header", 836, 2, 8},
      {"solid offset past the comment", 836, comment + 1, 8},
      // Read as 32 bits this would be the true offset: the high half must count.
      {"solid offset with high bits", 836, (uint64_t(1) << 32) + solid, 8},
      {"format newer", 4, 7, 1},
      {"material key longer than its field", 262, 30, 1},
      {"material sub-key longer than its field", 322, 12, 1},
  };
  // Every row starts again from the good bytes, so patches never add up.
  for (const Patch& p : patches) {
    std::vector<uint8_t> bad = good;
    PutLE(bad, t + p.at, p.value, p.width);
    ExpectRefusedUnchanged(bad, p.what);
  }
  // Lengths inside the blocks.
  const struct {
    const char* what;
    // This is a position in the whole file, unlike Patch::at, so the loop below does not add t.
    size_t at;
    uint64_t value;
    size_t width;
  } lengths[] = {
      {"comment length huge", comment, 0xFFFFFFFFu, 4},
      {"comment length odd", comment, 5, 4},
      {"comment length zero", comment, 0, 4},
      {"notes length past the file", notes, 1u << 30, 4},
      {"machine name length zero", mtk, 0, 2},
      {"machine name length past the file", mtk, 0xFFFF, 2},
  };
  // The comment length counts bytes of UTF-16 text, so the row with 5 would mean two and a half
  // characters. Zero is refused as well, for the comment and for the machine name.
  for (const auto& l : lengths) {
    std::vector<uint8_t> bad = good;
    PutLE(bad, l.at, l.value, l.width);
    ExpectRefusedUnchanged(bad, l.what);
  }
  // A resource part that is not a readable resource file.
  std::vector<uint8_t> bad = good;
  // Flips bytes 4 to 39 and leaves the first four as they are. The check against solid keeps the
  // damage inside the resource part, so nothing but the resource data can cause the refusal.
  for (size_t i = 4; i < 40 && i < solid; ++i) bad[i] ^= 0xFF;
  ExpectRefusedUnchanged(bad, "resource map damaged");
}

// The preview size is the four-byte field at trailer offset 850. With 40 real bytes, 41 and 39 are
// each one off and the last value is the largest the field can hold. The part must still open,
// with its comment and solid data intact and no alert.
TEST_F(PartRead, APreviewThatDoesNotFitOnlyDropsThePreview) {
  // Static so that a lambda without captures can count in it. It is set to 0 separately because a
  // static keeps its value if the test is run again in the same process.
  static int previewReads;
  previewReads = 0;
  // Starts from the sources already in place, so the solid opener from SetUp stays registered.
  PartBlockSources sources = GetPartBlockSources();
  sources.readPartPreview = [](const uint8_t*, size_t) { ++previewReads; };
  SetPartBlockSources(sources);
  for (uint32_t size : {41u, 39u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> file = Format6();
    PutLE(file, file.size() - kPartTrailerSize + 850, size, 4);
    trPart part;
    ASSERT_TRUE(Open(file, part));
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    EXPECT_EQ(gPartComment, u"ab");
    EXPECT_EQ(gSolids, std::vector<uint8_t>(16, 0x5D));
    // The part must be closed before the next round, since a second part is not read while one is
    // open.
    ClosePartFile(part);
  }
  EXPECT_EQ(previewReads, 0);
  // The same file with its true size hands the preview over.
  trPart part;
  ASSERT_TRUE(Open(Format6(), part));
  EXPECT_EQ(previewReads, 1);
}

TEST_F(PartRead, VersionsAndSignaturesThatAreRefused) {
  ExpectRefusedUnchanged(Format6(kPartVersion + 1), "newer part version");
  EXPECT_TRUE(AnyAlertContains("'part.ekvx"));
  // Big-endian files: an older one and (never opened without conversion) a current one.
  for (int16_t version : {int16_t(300), kPartVersion}) {
    // Built as a valid current file and then altered, so only the signature and the version bytes
    // differ from a file that opens.
    std::vector<uint8_t> mac = Format6(kPartVersion, false);
    const size_t t = mac.size() - kPartTrailerSize;
    // Four bytes are copied: the three letters and the terminating zero.
    std::memcpy(&mac[t], "MAC", 4);
    // The high byte goes first: 300 is 0x012C and is stored as 01 2C. Read in little-endian order,
    // the same bytes would give 0x2C01, or 11265.
    mac[t + 844] = uint8_t(uint16_t(version) >> 8);  // big-endian
    mac[t + 845] = uint8_t(version);
    ExpectRefusedUnchanged(mac, "MAC " + std::to_string(version));
    EXPECT_TRUE(AnyAlertContains("MAC"));
  }
  ExpectRefusedUnchanged(std::vector<uint8_t>(2000, 'x'), "not a part");
}

TEST_F(PartRead, MissingFileAlertsWithItsNameAndMakesNothing) {
  trPart part{};
  ASSERT_TRUE(SetPartFilePath(part, PartPath("gone.ekvx").c_str()));
  // A lock is asked for here, yet none may be left behind when the file is not there.
  EXPECT_FALSE(ReadPartFile(part, true, true, true, false));
  EXPECT_TRUE(AnyAlertContains("Error 1: 'gone.ekvx'"));
  EXPECT_EQ(part.open, 0);
  EXPECT_FALSE(fs::exists(WorkingCopyPath()));
  EXPECT_FALSE(IsPartFileLocked());
}

TEST_F(PartRead, LadderRecordsTheFileVersionInTheWorkingCopy) {
  trPart part;
  ASSERT_TRUE(Open(Format6(412), part));
  EXPECT_EQ(part.changed, 1);
  EXPECT_EQ(GetOpenedPartVersion(), 412);
  // The save records the version it writes: the history then ends 412, 447, once.
  ASSERT_EQ(RecordPartVersion(kPartVersion, refnums.docRefNum), noErr);
  // Recording the same version twice in a row must add nothing, so the history stays at two
  // entries.
  ASSERT_EQ(RecordPartVersion(kPartVersion, refnums.docRefNum), noErr);
  std::vector<uint8_t> history;
  for (const Res& r : AllResources(refnums.docRefNum))
    if (r.type == FourCC("pVER") && r.id == 0) history = r.bytes;
  // Two entries of four bytes each, oldest first. If the resource were missing, the vector would
  // still be empty and the test would stop here, before the reads below.
  ASSERT_EQ(history.size(), 8u);
  EXPECT_EQ(GetLE(history, 0, 4), 412u);
  EXPECT_EQ(GetLE(history, 4, 4), 447u);
  ClosePartFile(part);

  // A current part runs nothing and is not marked changed.
  ASSERT_TRUE(Open(Format6(), part));
  EXPECT_EQ(part.changed, 0);
  for (const Res& r : AllResources(refnums.docRefNum)) EXPECT_NE(r.type, FourCC("pVER"));
}

// Follows one part through its whole life: opened with a lock, its texts and solid data delivered,
// its resources reached through docRefNum, a second open refused, and at the end both the lock and
// the working copy gone.
TEST_F(PartRead, CurrentPartOpensIntoItsWorkingCopy) {
  trPart part;
  ASSERT_TRUE(Open(Format6(), part, true));
  EXPECT_EQ(part.open, 1);
  EXPECT_EQ(part.changed, 0);
  EXPECT_EQ(part.readOnly, 0);
  EXPECT_EQ(gPartComment, u"ab");
  EXPECT_EQ(gPartNotes, u"n");
  EXPECT_EQ(gSolids, std::vector<uint8_t>(16, 0x5D));
  ASSERT_GT(refnums.docRefNum, 0);
  const std::vector<Res> res = AllResources(refnums.docRefNum);
  ASSERT_EQ(res.size(), 2u);
  EXPECT_EQ(res[0].name, "main");
  EXPECT_TRUE(IsPartFileLocked());
  // While it is open another part is not read over its working copy.
  trPart second{};
  // The second record names the same file but is never open itself, so the refusal has to come
  // from the working copy already in use.
  ASSERT_TRUE(SetPartFilePath(second, PartPath("part.ekvx").c_str()));
  OSKClearMessageBoxLog();
  EXPECT_FALSE(ReadPartFile(second, false, false, false, false));
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_GT(refnums.docRefNum, 0);
  ClosePartFile(part);
  EXPECT_FALSE(IsPartFileLocked());
  EXPECT_FALSE(fs::exists(WorkingCopyPath()));
}

// Both rounds ask for a lock and must not get one. In the first, read-only comes from the last
// argument and brings one alert. In the second that argument is false and the transfer hook alone
// makes the part read-only, without an alert.
TEST_F(PartRead, ReadOnlyOpenTakesNoLockAndWarnsUnlessTheTransferModeAskedForIt) {
  const struct {
    bool transfer;
    size_t alerts;
  } cases[] = {{false, 1}, {true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.transfer);
    PartIoHooks hooks;
    if (c.transfer) hooks.transferReadOnly = [] { return true; };
    SetPartIoHooks(hooks);
    WriteBytes(PartPath("part.ekvx"), Format6());
    trPart part{};
    ASSERT_TRUE(SetPartFilePath(part, PartPath("part.ekvx").c_str()));
    OSKClearMessageBoxLog();
    ASSERT_TRUE(ReadPartFile(part, false, false, true, !c.transfer));
    EXPECT_EQ(part.readOnly, 1);
    EXPECT_FALSE(IsPartFileLocked());
    EXPECT_EQ(OSKMessageBoxLog().size(), c.alerts);
    ClosePartFile(part);
  }
}

TEST_F(PartRead, UpgradeRunsOnTheWorkingCopyAndMarksThePartChanged) {
  UseLadder();
  trPart part;
  ASSERT_TRUE(Open(Format6(412), part));
  EXPECT_EQ(gUpgrade.calls, 1);
  EXPECT_EQ(gUpgrade.version, 412);
  EXPECT_TRUE(gUpgrade.hasSolidData);
  EXPECT_EQ(part.changed, 1);
  EXPECT_EQ(GetOpenedPartVersion(), 412);
  ClosePartFile(part);

  // The reset has to come before clearOk is set, as it would wipe that flag too.
  gUpgrade = UpgradeCall{};
  gUpgrade.clearOk = true;
  // The first half of the test opened the solid data once, and ExpectRefusedUnchanged expects a
  // count of 0. That it stays 0 also shows that solid data is not opened when the upgrade fails.
  gSolidOpens = 0;
  ExpectRefusedUnchanged(Format6(412), "upgrade failed");
}

TEST_F(PartRead, OldTrailerFormatsAreRewrittenWithoutTouchingThePartFile) {
  // Format 5: tolerances and solid offset as read; formats 4 and below: default tolerances;
  // format 2's solid data is not read (its offset is cleared in the rewritten copy only).
  const struct {
    int8_t format;
    bool toleranceKept;
    bool solidsRead;
  } cases[] = {{5, true, true}, {4, false, true}, {3, false, true}, {2, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.format));
    gSolids.clear();
    gSolidOpens = 0;
    // Formats 5 and 4 carry the current part version, so their changed mark comes from the rewrite
    // of the trailer and not from an upgrade. Formats 3 and 2 carry version 100.
    const std::vector<uint8_t> file = OldFormat(c.format, c.format >= 4 ? kPartVersion : 100, true);
    // Version 100 calls for an upgrade. The recorder takes the place of the steps, so the two
    // resources checked below stay as they were written.
    if (c.format < 4) UseLadder();
    trPart part;
    ASSERT_TRUE(Open(file, part));
    EXPECT_EQ(part.changed, 1);
    EXPECT_STREQ(part.legacyComment, "old comment");
    EXPECT_EQ(+part.info.toleranceFlag, c.toleranceKept ? 1 : 0);
    EXPECT_EQ(+part.info.tolerance[0], c.toleranceKept ? 0.5 : 0.03);
    EXPECT_EQ(gSolidOpens, c.solidsRead ? 1 : 0);
    if (c.solidsRead) EXPECT_EQ(gSolids, std::vector<uint8_t>(24, 0x6E));
    EXPECT_EQ(ReadBytes(PartPath("part.ekvx")), file);  // the part file is never written
    const std::vector<Res> res = AllResources(refnums.docRefNum);
    ASSERT_EQ(res.size(), 2u);
    EXPECT_EQ(res[1].bytes, (std::vector<uint8_t>{4, 5}));
    // The working copy is the rewritten format-6 file.
    const std::vector<uint8_t> work = ReadBytes(WorkingCopyPath());
    ASSERT_GT(work.size(), kPartTrailerSize);
    // Byte 4 of the trailer holds the format number.
    EXPECT_EQ(work[work.size() - kPartTrailerSize + 4], 6);
    ClosePartFile(part);
  }
}

TEST_F(PartRead, LegacyCommentBeforeVersion22IsACountedString) {
  UseLadder();
  // Built with an empty comment, so the text found later can only come from the bytes patched in
  // below.
  std::vector<uint8_t> file = OldFormat(3, 21, false, u"");
  const size_t t = file.size() - kPartTrailerSize;
  // The length byte sits at trailer offset 6 and the text follows directly. "hello" takes offsets
  // 7 to 11, with no terminator written.
  file[t + 6] = 5;
  std::memcpy(&file[t + 7], "hello", 5);
  trPart part;
  ASSERT_TRUE(Open(file, part));
  EXPECT_STREQ(part.legacyComment, "hello");
}

// The file is put together by hand, field by field: resources, a 12-byte preview, then a trailer
// that is zero except for the fields set here.
TEST_F(PartRead, Format1TakesItsOldTrailerFields) {
  UseLadder();
  const std::vector<uint8_t> res = ResourcePart(Resources());
  std::vector<uint8_t> file = res;
  const std::vector<uint8_t> preview(12, 0x42);
  file.insert(file.end(), preview.begin(), preview.end());
  const size_t t = file.size();
  file.resize(t + kPartTrailerSize, 0);
  std::memcpy(&file[t], "DOS", 4);
  file[t + 4] = 1;
  file[t + 5] = 30;
  file[t + 6] = 3;
  std::memcpy(&file[t + 7], "abc", 3);
  PutLE(file, t + 774, 2, 2);  // machine type
  file[t + 776] = 0;           // millimetres
  double stockMaxX = 12.5;
  uint64_t bits;
  // Taking the double's bits into an integer lets PutLE store them in a fixed byte order.
  std::memcpy(&bits, &stockMaxX, 8);
  PutLE(file, t + 778 + 3 * 8, bits, 8);  // the fourth double: stock maximum X
  PutLE(file, t + 850, preview.size(), 4);

  static std::vector<uint8_t> gotPreview;
  gotPreview.clear();
  PartBlockSources sources = GetPartBlockSources();
  sources.readPartPreview = [](const uint8_t* d, size_t n) { gotPreview.assign(d, d + n); };
  SetPartBlockSources(sources);

  trPart part;
  ASSERT_TRUE(Open(file, part));
  EXPECT_EQ(gUpgrade.version, 30);
  EXPECT_STREQ(part.legacyComment, "abc");
  EXPECT_EQ(+part.info.machineType, 2);
  EXPECT_EQ(+part.info.units, 0);
  EXPECT_EQ(+part.info.stock[0], 12.5);
  // The lathe clearance, radius display and tolerance were not written into the trailer, whose
  // other bytes are zero, so these values have to be filled in as defaults.
  EXPECT_EQ(+part.info.latheClearance, 0.254);
  EXPECT_EQ(+part.info.radiusDisplay, 1);
  EXPECT_EQ(+part.info.toleranceFlag, 0);
  EXPECT_EQ(+part.info.tolerance[0], 0.03);
  EXPECT_EQ(gotPreview, preview);  // carried through the rewrite
  EXPECT_EQ(part.changed, 1);
}

// Builds files that are a resource part and nothing else, with no trailer after it. The values
// that later formats keep in the trailer are placed in the PART and STOK resources.
class PartFormat0 : public PartRead {
 protected:
  std::vector<uint8_t> Format0(std::vector<Res> extra) {
    std::vector<uint8_t> partRes(282, 0);
    std::memcpy(partRes.data(), "legacy text", 11);
    partRes[256] = 0;  // millimetres
    double z = 7.25;
    uint64_t bits;
    std::memcpy(&bits, &z, 8);
    // The double takes bytes 274 to 281, the last eight of the 282. The test finds it again as
    // point[2].
    for (int i = 0; i < 8; ++i) partRes[274 + i] = uint8_t(bits >> (8 * i));
    std::vector<uint8_t> stock(48, 0);
    double maxX = 99;
    std::memcpy(&bits, &maxX, 8);
    for (int i = 0; i < 8; ++i) stock[i] = uint8_t(bits >> (8 * i));
    std::vector<Res> res = {
        {FourCC("PART"), 0, partRes, "", 0},   {FourCC("STOK"), 0, stock, "", 0},
        {FourCC("ALOY"), 3, {1}, "", 0},       {FourCC("FMLY"), 4, {1}, "", 0},
        {FourCC("clos"), 0, {1}, "", 0},       {FourCC("PICT"), 0, {0, 0, 1}, "", 0},
        {FourCC("wkgp"), 1, {1, 2, 3}, "", 0},
    };
    res.insert(res.end(), extra.begin(), extra.end());
    return ResourcePart(res);
  }
  static std::vector<Res> Versions() {
    // The second resource is protected, and the conversion test expects it to be gone as well, so
    // protection must not stop the removal.
    return {{FourCC("pver"), 0, {8, 1}, "", 0}, {FourCC("pver"), 1, {4}, "", resProtected}};
  }
};

TEST_F(PartFormat0, ResourceOnlyPartIsConverted) {
  UseLadder();
  std::vector<Res> extra = Versions();
  // Three records of 349 bytes. Conversion makes each one 357 long by adding an eight-byte double
  // with the value 1.0.
  extra.push_back({FourCC("tool"), 0, std::vector<uint8_t>(3 * 349, 0xAB), "Tools", resPurgeable});
  std::vector<uint8_t> pres(8, 0);
  const ResType pathType = FourCC("pa01");
  PutLE(pres, 4, pathType, 4);  // the first entry is empty
  extra.push_back({FourCC("pres"), 0, pres, "", 0});
  // The 90-byte header is expected to come out 73 bytes long, with 300 in its last two bytes.
  extra.push_back({pathType, -1, std::vector<uint8_t>(90, 0xCD), "", 0});
  const std::vector<uint8_t> file = Format0(extra);

  trPart part;
  ASSERT_TRUE(Open(file, part));
  EXPECT_EQ(gUpgrade.version, 0);
  EXPECT_EQ(part.changed, 1);
  EXPECT_STREQ(part.legacyComment, "legacy text");  // survives the rewrite
  EXPECT_EQ(+part.info.units, 0);
  EXPECT_EQ(+part.info.point[2], 7.25);
  EXPECT_EQ(+part.info.stock[0], 99);
  EXPECT_EQ(+part.info.latheX, 0);
  EXPECT_EQ(+part.info.toleranceFlag, 0);
  EXPECT_EQ(ReadBytes(PartPath("part.ekvx")), file);

  std::map<std::pair<ResType, int16_t>, Res> byKey;
  for (const Res& r : AllResources(refnums.docRefNum)) byKey[{r.type, r.id}] = r;
  const ResType gone[] = {FourCC("pver"), FourCC("clos"), FourCC("PART"), FourCC("STOK"),
                          FourCC("ALOY"), FourCC("FMLY"), FourCC("PICT")};
  for (ResType type : gone)
    for (const auto& entry : byKey) EXPECT_NE(entry.first.first, type);
  const Res& tools = byKey.at({FourCC("tool"), 0});
  ASSERT_EQ(tools.bytes.size(), 3u * 357);
  EXPECT_EQ(tools.name, "Tools");
  EXPECT_EQ(tools.attrs, resPurgeable);
  for (int i = 0; i < 3; ++i) {
    double d;
    std::memcpy(&d, &tools.bytes[size_t(i) * 357 + 349], 8);
    EXPECT_EQ(d, 1.0);
    // Byte 348 is the last of the old record. Finding 0xAB there in all three shows that the new
    // field was added after each record and not once at the end of the block.
    EXPECT_EQ(tools.bytes[size_t(i) * 357 + 348], 0xAB);
  }
  const Res& header = byKey.at({pathType, -1});
  ASSERT_EQ(header.bytes.size(), 73u);
  EXPECT_EQ(GetLE(header.bytes, 71, 2), 300u);
}

TEST_F(PartFormat0, FilesThatCannotBeConvertedAreRefused) {
  UseLadder();
  ExpectRefusedUnchanged(Format0({}), "no version resources");
  EXPECT_TRUE(AnyAlertContains("could not be converted"));
  // Id 1 holds 5 where Versions() holds 4, and id 0 is one byte shorter.
  std::vector<Res> wrong = {{FourCC("pver"), 0, {8}, "", 0}, {FourCC("pver"), 1, {5}, "", 0}};
  ExpectRefusedUnchanged(Format0(wrong), "wrong version resource");
  std::vector<Res> ragged = Versions();
  // 350 bytes is one whole record of 349 and one byte over.
  ragged.push_back({FourCC("tool"), 0, std::vector<uint8_t>(350, 1), "", 0});
  ExpectRefusedUnchanged(Format0(ragged), "tool records not whole");
  std::vector<Res> shortHeader = Versions();
  std::vector<uint8_t> pres(4, 0);
  PutLE(pres, 0, FourCC("pa02"), 4);
  shortHeader.push_back({FourCC("pres"), 0, pres, "", 0});
  // 60 bytes cannot supply the 73 that a converted header has.
  shortHeader.push_back({FourCC("pa02"), -1, std::vector<uint8_t>(60, 1), "", 0});
  ExpectRefusedUnchanged(Format0(shortHeader), "path header too short");
}

}  // namespace
