/*
 * Saves an open part to disk and reads it back, checking the file bytes, the global part state and
 * what a failed save leaves behind. Tests usually open a set of sample resources as the working
 * file, call the save, and close that working file before reading the result into a fresh part
 * record. The part record, the open resource reference, the comment and notes strings, and the
 * installed sources and hooks are shared globals, so the order of these steps matters. Some tests
 * install callbacks to supply solids and previews, or to make the save fail after it has begun.
 */
#include "document/part_io.h"

#include <gtest/gtest.h>

#include <fstream>

#include <thread>

#include <atomic>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <cstdio>

#include "platform/files.h"

#include "document/part_preview.h"
#include "document/part_reader.h"
#include "document/tests/part_io_fixture.h"

namespace {

using parttest::AllResources;
using parttest::ReadBytes;
using parttest::Res;
using parttest::SameResources;
using parttest::WriteBytes;
namespace fs = std::filesystem;

// The set covers the edge cases of a resource copy: two resources of one type, unnamed ones, one
// without data, and two different attribute flags. The size estimate test adds up these lengths by
// hand, so a change here must be carried over there.
const std::vector<Res> kSampleResources = {
    {FourCC("wkgp"), 1, {1, 2, 3, 4, 5}, "Workgroup 1", 0},
    {FourCC("wkgp"), 2, {9, 8, 7}, "", resPurgeable},
    {FourCC("tool"), 0, std::vector<uint8_t>(357, 0x3C), "tools", resProtected},
    {FourCC("pVER"), 0, {0xBF, 0x01, 0, 0}, "", 0},
    {FourCC("PDef"), 128, {}, "empty", 0},
};

class PartWrite : public parttest::PartIoTest {
 protected:
  // Opens the sample resources as the open part named `name` in the parts folder.
  void OpenSample(const std::string& name, const std::vector<Res>& resources = kSampleResources) {
    // The working file lies in run/, apart from the save target. Setting the path below does not
    // create the part file, which lets a test check that the target is absent before its first
    // save.
    OpenAsPart(dir_ + "run/open.rsc", resources);
    ASSERT_TRUE(SetPartFilePath(rPart, PartPath(name).c_str()));
    rPart.open = 1;
    // Starts at 1 so that a successful save can be seen to clear it and a failed one to leave it.
    rPart.changed = 1;
    rPart.info = DefaultPartInfo(0);
    // 42.5 has an exact binary form, so it can be compared with == after a trip through the file.
    rPart.info.stock[2] = 42.5;
    // Holds a line feed, a character with an 8-bit form and one without, which the older-format
    // test needs to see three different conversions.
    gPartComment = u"Fixture plate\nsecond line \u00e9\u4e2d";
    gPartNotes = u"Clamp on the left";
  }
  // Call this between saving and reading back. With the reference at -1 and the working file
  // deleted, a positive reference and matching resources afterwards can only come from the part
  // file.
  void CloseSample() {
    CloseResFile(refnums.docRefNum);
    refnums.docRefNum = -1;
    fs::remove(dir_ + "run/open.rsc");
  }
};

// Only the text after the last dot is replaced, so "a.b.ekvx" keeps "a.b". A name without a dot
// gets the extension appended, and a name that is all extension keeps just its dot.
TEST(PartTempName, ReplacesTheLastExtension) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a.b.ekvx", "a.b.ZOOB"}, {"part", "part.ZOOB"}, {"bracket.kvx", "bracket.ZOOB"},
      {"x.", "x.ZOOB"},         {".ekvx", ".ZOOB"},
  };
  for (const auto& c : cases) EXPECT_EQ(PartTempFileName(c.in), c.out) << c.in;
}

TEST_F(PartWrite, WrittenPartReadsBackResourceForResourceAndRewritesByteForByte) {
  OpenSample("bracket.ekvx");
  // Taken while the working file is still open, since CloseSample deletes it.
  const std::vector<Res> before = AllResources(refnums.docRefNum);
  const trPartInfo info = rPart.info;
  ASSERT_TRUE(WritePartFile(rPart, true, true, 0, 0, false));
  EXPECT_EQ(rPart.changed, 0);
  EXPECT_FALSE(fs::exists(PartPath("bracket.ZOOB")));
  const std::vector<uint8_t> first = ReadBytes(PartPath("bracket.ekvx"));
  CloseSample();

  trPart part{};
  ASSERT_TRUE(SetPartFilePath(part, PartPath("bracket.ekvx").c_str()));
  // Emptied so that the match further down can only come from the read.
  gPartComment.clear();
  ASSERT_TRUE(ReadPartFile(part, true, true, false, false));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(part.open, 1);
  EXPECT_EQ(part.changed, 0);
  EXPECT_EQ(GetOpenedPartVersion(), kPartVersion);
  ASSERT_GT(refnums.docRefNum, 0);
  EXPECT_TRUE(SameResources(AllResources(refnums.docRefNum), before));
  EXPECT_EQ(gPartComment, u"Fixture plate\nsecond line \u00e9\u4e2d");
  EXPECT_EQ(gPartNotes, u"Clamp on the left");
  // Compares the whole record as raw bytes, so a field lost or altered in the file shows up
  // without being named here.
  EXPECT_EQ(0, std::memcmp(&part.info, &info, sizeof info));

  // Saving the part read back gives the same file, byte for byte.
  rPart = part;
  ASSERT_TRUE(SetPartFilePath(rPart, PartPath("again.ekvx").c_str()));
  ASSERT_TRUE(WritePartFile(rPart, true, true, 0, 0, false));
  EXPECT_EQ(ReadBytes(PartPath("again.ekvx")), first);
}

TEST_F(PartWrite, SolidDataAndPreviewTravelThroughTheirSources) {
  // Static variables can be used in the callbacks without a capture. They keep their values if the
  // test is repeated in one process, hence the reset below.
  static std::vector<uint8_t> gotSolids, gotPreview;
  static int32_t gotFlag, gotValue;
  gotSolids.clear();
  gotPreview.clear();
  // -1 differs from the 2 and 77 passed to the save, so a callback that never ran is noticed.
  gotFlag = gotValue = -1;
  PartBlockSources sources;
  sources.saveSolidDatabase = [](std::vector<uint8_t>& out, int32_t flag, int32_t value) {
    gotFlag = flag;
    gotValue = value;
    // The zero byte inside the data shows that its length is carried along and not taken from a
    // terminator.
    out.insert(out.end(), {'S', 'O', 'L', 'I', 'D', 0, 1});
    return true;
  };
  sources.openSolidDatabase = [](const uint8_t* d, size_t n) {
    gotSolids.assign(d, d + n);
    return true;
  };
  sources.writePartPreview = [](std::vector<uint8_t>& out) { out.assign(300, 0x77); };
  sources.readPartPreview = [](const uint8_t* d, size_t n) { gotPreview.assign(d, d + n); };
  SetPartBlockSources(sources);
  OpenSample("solid.ekvx");
  // The part's save options reach the modeller's writer.
  ASSERT_TRUE(WritePartFile(rPart, true, true, 2, 77, false));
  EXPECT_EQ(gotFlag, 2);
  EXPECT_EQ(gotValue, 77);
  CloseSample();

  const std::vector<uint8_t> file = ReadBytes(PartPath("solid.ekvx"));
  PartImage img;
  PartReadFault fault;
  ASSERT_TRUE(ReadPartImage(file.data(), file.size(), img, fault, nullptr));
  EXPECT_GT(img.solidOffset, 0u);
  EXPECT_EQ(img.previewSize, 300u);

  trPart part{};
  ASSERT_TRUE(SetPartFilePath(part, PartPath("solid.ekvx").c_str()));
  ASSERT_TRUE(ReadPartFile(part, true, true, false, false));
  EXPECT_EQ(gotSolids, (std::vector<uint8_t>{'S', 'O', 'L', 'I', 'D', 0, 1}));
  EXPECT_EQ(gotPreview, std::vector<uint8_t>(300, 0x77));
  // The working copy holds the resource part only: no solid data was copied into it.
  EXPECT_EQ(fs::file_size(WorkingCopyPath()), img.solidOffset);
}

TEST_F(PartWrite, PreviewMadeForTheSaveReadsBackIntoTheOpenPart) {
  InstallPartPreviewBlocks();
  PartPreview& preview = ThePartPreview();
  // Gives index values from 0 to 35 that change from pixel to pixel; pixel 901, for instance, is
  // 901 % 7 + 901 / 900 = 5 + 1 = 6.
  for (size_t i = 0; i < preview.small.size(); ++i) preview.small[i] = uint8_t(i % 7 + i / 900);
  preview.smallRGB.FromIndexed(preview.small.data(), kSmallPreviewWidth, kSmallPreviewWidth,
                               kSmallPreviewHeight, true);
  preview.made = true;
  const std::vector<uint8_t> small = preview.small;
  const std::vector<uint8_t> rgb = preview.smallRGB.pixels;
  OpenSample("pv.ekvx");
  ASSERT_TRUE(WritePartFile(rPart, true, false, 0, 0, false));
  CloseSample();
  InvalidatePartPreview();
  DisposePartPreview();
  // Proves that the old pixels are gone. Otherwise the comparisons after the read would pass even
  // if nothing had been loaded.
  ASSERT_NE(preview.small, small);

  trPart part{};
  ASSERT_TRUE(SetPartFilePath(part, PartPath("pv.ekvx").c_str()));
  ASSERT_TRUE(ReadPartFile(part, true, false, false, false));
  EXPECT_TRUE(preview.made);
  EXPECT_EQ(preview.small, small);
  EXPECT_EQ(preview.smallRGB.pixels, rgb);
  ClosePartFile(part);
  EXPECT_FALSE(preview.made);
}

TEST_F(PartWrite, StaleTemporaryIsReplacedAndMissingPartFileIsCreated) {
  WriteBytes(PartPath("p.ZOOB"), {'j', 'u', 'n', 'k'});
  OpenSample("p.kvx");
  // With no part file in place, the swap has nothing to replace and must create the target.
  ASSERT_FALSE(fs::exists(PartPath("p.kvx")));
  ASSERT_TRUE(WritePartFile(rPart, false, false, 0, 0, false));
  EXPECT_FALSE(fs::exists(PartPath("p.ZOOB")));
  const std::vector<uint8_t> file = ReadBytes(PartPath("p.kvx"));
  EXPECT_TRUE(IsValidPartFile(file.data(), file.size()));
}

// Replacing the extension of "odd.ZOOB" gives the same name again. A temporary under that name
// would overwrite the old part before the new one is complete, so the save has to use another
// name.
TEST_F(PartWrite, PartNamedLikeItsTemporaryIsNotDeletedBeforeItsReplacement) {
  const std::vector<uint8_t> old = {'R', 'F', 'I', 'L', 'o', 'l', 'd'};
  WriteBytes(PartPath("odd.ZOOB"), old);
  OpenSample("odd.ZOOB");
  // A machine file name too long for its block fails the save after the resources are copied.
  PartIoHooks hooks;
  hooks.partMtkFileName = [] { return std::string(70000, 'm'); };
  SetPartIoHooks(hooks);
  EXPECT_FALSE(WritePartFile(rPart, false, false, 0, 0, false));
  EXPECT_EQ(ReadBytes(PartPath("odd.ZOOB")), old);
  // Empty hooks take the failing callback away. The next save then works from the same open part,
  // so the failure must not have used it up.
  SetPartIoHooks(PartIoHooks{});
  ASSERT_TRUE(WritePartFile(rPart, false, false, 0, 0, false));
  const std::vector<uint8_t> file = ReadBytes(PartPath("odd.ZOOB"));
  EXPECT_TRUE(IsValidPartFile(file.data(), file.size()));
  EXPECT_FALSE(fs::exists(PartPath("odd.ZOOB.ZOOB")));
}

TEST_F(PartWrite, TrailerAndValidityThroughAFileReference) {
  OpenSample("ref.ekvx");
  ASSERT_TRUE(WritePartFile(rPart, false, false, 0, 0, false));
  // Four bytes cannot hold a trailer, so this file must be refused although it has a part file's
  // name.
  WriteBytes(PartPath("short.ekvx"), {'R', 'F', 'I', 'L'});
  const struct {
    const char* name;
    bool valid;
  } cases[] = {{"ref.ekvx", true}, {"short.ekvx", false}};
  for (const auto& c : cases) {
    char path[kZmkPathMax];
    std::snprintf(path, sizeof path, "%s", PartPath(c.name).c_str());
    Str255 pname;
    // A Str255 keeps its length in the first byte and has no terminator, so the path must stay
    // within 255 characters.
    pname[0] = uint8_t(std::strlen(path));
    std::memcpy(pname + 1, path, pname[0]);
    int16_t ref = 0;
    ASSERT_EQ(FSOpen(pname, 0, &ref, fsRdPerm), noErr) << c.name;
    EXPECT_EQ(IsValidPartFile(ref), c.valid) << c.name;
    // Preset to -1, so the zero version expected for the short file must have been written by
    // ReadPartInfo.
    int16_t kind = -1, version = -1;
    int8_t format = -1;
    trPartInfo info{};
    ReadPartInfo(ref, kind, format, version, info);
    EXPECT_EQ(kind, c.valid ? kPartSigDOS : kPartSigNone) << c.name;
    EXPECT_EQ(version, c.valid ? kPartVersion : 0) << c.name;
    if (c.valid) EXPECT_EQ(+info.stock[2], 42.5);
    FSClose(ref);
  }
}

TEST_F(PartWrite, FailedSaveLeavesTheOldFileAndNoTemporary) {
  const std::vector<uint8_t> old = {'R', 'F', 'I', 'L', 'o', 'l', 'd'};
  WriteBytes(PartPath("keep.ekvx"), old);
  OpenSample("keep.ekvx");
  rPart.changed = 1;

  // The modeller fails to save its solids: the save stops there.
  PartBlockSources sources;
  sources.saveSolidDatabase = [](std::vector<uint8_t>& out, int32_t, int32_t) {
    // Leaves a byte behind before failing, so the save has to go by the return value and not by
    // whether data arrived.
    out.push_back(1);
    return false;
  };
  SetPartBlockSources(sources);
  EXPECT_FALSE(WritePartFile(rPart, false, true, 0, 0, false));
  EXPECT_EQ(ReadBytes(PartPath("keep.ekvx")), old);
  EXPECT_FALSE(fs::exists(PartPath("keep.ZOOB")));
  EXPECT_EQ(rPart.changed, 1);
  EXPECT_FALSE(OSKMessageBoxLog().empty());
}

TEST_F(PartWrite, SwapThatCannotReplaceLeavesTheTargetAlone) {
  // A folder in the part file's place: the rename cannot replace it.
  fs::create_directories(PartPath("dir.ekvx"));
  // The file inside shows that the folder's contents survive the failed swap, not just its name.
  WriteBytes(PartPath("dir.ekvx") + "/inside", {1, 2, 3});
  OpenSample("dir.ekvx");
  EXPECT_FALSE(WritePartFile(rPart, false, false, 0, 0, false));
  EXPECT_TRUE(AnyAlertContains("Couldn't save file to specified location."));
  EXPECT_EQ(ReadBytes(PartPath("dir.ekvx") + "/inside"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fs::exists(PartPath("dir.ZOOB")));
}

TEST_F(PartWrite, AFolderThatRefusesTheWriteIsNamedNotTakenForAFullDisk) {
  const std::vector<uint8_t> old = {'R', 'F', 'I', 'L', 'o', 'l', 'd'};
  WriteBytes(PartPath("ro.ekvx"), old);
  OpenSample("ro.ekvx");
  // The parts folder without write permission. The save runs in a child process that, when
  // the tests run as root (whom permissions do not stop), first becomes an ordinary user.
  ::chmod(dir_.c_str(), 0755);
  ::chmod((dir_ + "parts").c_str(), 0555);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Assertions made in the child would be lost to the parent, so the outcome travels as an exit
  // code: 2 for no change of user, 3 for a save that succeeded, 4 for a disk space message, 5 for
  // a missing folder message. _exit skips the exit handlers inherited from the test program.
  if (child == 0) {
    // Groups go first, then the group id, then the user id, because after giving up root the
    // process could no longer change the other two.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
         ::setresuid(65534, 65534, 65534) != 0))
      ::_exit(2);
    if (WritePartFile(rPart, false, false, 0, 0, false)) ::_exit(3);
    if (AnyAlertContains("disk space")) ::_exit(4);
    if (!AnyAlertContains("The folder \"" + dir_ + "parts\" cannot be written")) ::_exit(5);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod((dir_ + "parts").c_str(), 0755);
  // The exit code has a meaning only if the child ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes(PartPath("ro.ekvx")), old);
  EXPECT_FALSE(fs::exists(PartPath("ro.ZOOB")));
  EXPECT_EQ(rPart.changed, 1);
}

// The sample is not opened here, so there are no resources to save, and neither the target nor a
// temporary may appear.
TEST_F(PartWrite, NoOpenPartWritesNothing) {
  ASSERT_TRUE(SetPartFilePath(rPart, PartPath("none.ekvx").c_str()));
  EXPECT_FALSE(WritePartFile(rPart, false, false, 0, 0, false));
  EXPECT_FALSE(fs::exists(PartPath("none.ekvx")));
  EXPECT_FALSE(fs::exists(PartPath("none.ZOOB")));
}

// A rename puts a different file under the part's name, and a lock held on the old file would not
// cover it. The last argument of the second save asks for the lock to be taken again on the new
// one.
TEST_F(PartWrite, RelockKeepsThePartLockedAcrossTheSwap) {
  OpenSample("locked.ekvx");
  ASSERT_TRUE(WritePartFile(rPart, false, false, 0, 0, false));
  ASSERT_TRUE(LockPartFile(rPart));
  ASSERT_TRUE(WritePartFile(rPart, false, false, 0, 0, true));
  EXPECT_TRUE(IsPartFileLocked());
  // The lock is on the new file: another open description cannot take it.
  const int fd = ::open(PartPath("locked.ekvx").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // flock ties a lock to the open file description, so a second open conflicts even within one
  // process. LOCK_NB makes the call fail at once where it would otherwise wait forever.
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
  UnlockPartFile();
}

TEST_F(PartWrite, OlderFormatsCarryTheCommentInTheTrailer) {
  OpenSample("old.ekvx");
  SetPartFormatVersion(5);
  SetCurrentPartVersion(405);
  ASSERT_TRUE(WritePartFile(rPart, false, false, 0, 0, false));
  const std::vector<uint8_t> file = ReadBytes(PartPath("old.ekvx"));
  // The trailer has a fixed size and ends the file, so its fields are addressed from here.
  const size_t t = file.size() - kPartTrailerSize;
  EXPECT_EQ(file[t + 4], 5);
  EXPECT_EQ(file[t + 5], 127);
  // Stored low byte first: 0x95 and 0x01 give 149 + 256 = 405.
  EXPECT_EQ(file[t + 844] | file[t + 845] << 8, 405);
  PartImage img;
  PartReadFault fault;
  ASSERT_TRUE(ReadPartImage(file.data(), file.size(), img, fault, nullptr));
  EXPECT_EQ(img.formatVersion, 5);
  // Line feeds removed; a character without an 8-bit form becomes '?'.
  EXPECT_EQ(img.legacyComment, "Fixture platesecond line \xe9?");
}

// On a base of 4126 the estimate adds 12 bytes a type, 20 a resource and the data lengths, which
// makes 4643 for the sample. Names have no term in the sum.
TEST_F(PartWrite, EstimateCountsTypesResourcesAndBytes) {
  OpenSample("e.ekvx");
  // 2 wkgp (5 + 3 bytes), tool 357, pVER 4, PDef 0: 4 types, 5 resources.
  EXPECT_EQ(EstimateResFileSize(refnums.docRefNum), 4126 + 12 * 4 + 20 * 5 + 5 + 3 + 357 + 4);
  EXPECT_TRUE(HasFreeSpace((dir_ + "parts").c_str(), 4096));
  EXPECT_FALSE(fs::exists(PartPath("__xxxx__")));
  EXPECT_FALSE(HasFreeSpace((dir_ + "no/such/folder").c_str(), 10));
  // The probe returns an error number, which tells a missing folder from a full disk; HasFreeSpace
  // answers only yes or no.
  EXPECT_EQ(ProbeFreeSpace((dir_ + "no/such/folder").c_str(), 10), ENOENT);
  EXPECT_EQ(ProbeFreeSpace((dir_ + "parts").c_str(), 4096), 0);
}

// Several saves into one folder at the same time (two instances, or the sample parts made side
// by side) each find the room they ask for, and no probe is left in the folder.
TEST_F(PartWrite, ProbesOfOneFolderAtTheSameTimeDoNotMeet) {
  const std::string folder = dir_ + "parts";
  // Another instance's probe of the old fixed name stays as it is.
  std::ofstream(folder + "/__xxxx__") << "other";
  // Atomic because eight threads may count at once; the total is read after they have been joined.
  std::atomic<int> failures{0};
  std::vector<std::thread> savers;
  for (int t = 0; t < 8; ++t)
    savers.emplace_back([&] {
      for (int i = 0; i < 40; ++i)
        if (ProbeFreeSpace(folder.c_str(), 64 * 1024) != 0) ++failures;
    });
  for (std::thread& t : savers) t.join();
  EXPECT_EQ(failures.load(), 0);
  std::vector<std::string> left;
  // rfind with position 0 tests the start of the name only, so a leftover probe with any suffix is
  // listed too.
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("__xxxx__", 0) == 0) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"__xxxx__"});
}

}  // namespace
