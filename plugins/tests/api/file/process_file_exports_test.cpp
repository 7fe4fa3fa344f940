// Process files through the exports: a file written from one part by path and read into another,
// the first selected process made current after the read, the folder of the write current for the
// call only, and paths that are refused before anything is written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/processes.h"
#include "document/processes/process_files.h"
#include "document/process_groups.h"
#include "document/tests/partio/partio_fixture.h"
#include "plugins/api/file/process_file_exports.h"
#include "plugins/api/qv_plugin.h"

namespace {

namespace fs = std::filesystem;

// Imports counted per source tool number, the third argument the importTool hook receives; SetUp
// empties it, so the counts belong to one test.
std::map<int16_t, int> gImports;
bool gReadingSeen = false;

class ProcessFileExports : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    gImports.clear();
    gReadingSeen = false;
    ProcessFileHooks hooks;
    hooks.toolListBytes = [](std::vector<uint8_t>& out) {
      out = {0, 0, 1, 0x80, 2, 0x80};
      return true;
    };
    // Stands in for the tool import: source 2 comes back as tool 102 and is reported as added. The
    // reading flag is sampled here because this hook runs during the read; the OR keeps a true
    // reading from being overwritten by a later call.
    hooks.importTool = [](int16_t, const std::vector<uint8_t>&, int16_t source, int32_t, int32_t, int32_t,
                          bool* added) -> int16_t {
      ++gImports[source];
      gReadingSeen = gReadingSeen || IsApiReadingProcessFile();
      *added = true;
      return int16_t(100 + source);
    };
    hooks.toolStatus = [](int16_t) { return int32_t(2); };
    SetProcessFileHooks(hooks);
    SetProcessSpawnHook([](const std::vector<std::string>&) { return true; });
    Fresh();
  }
  // The hooks and the process list are global, so they are cleared here, before the base fixture
  // takes its own part state down.
  void TearDown() override {
    SetProcessFileHooks({});
    SetProcessSpawnHook(nullptr);
    DisposeProcessList();
    DisposeProcessGroups();
    PartFlowTest::TearDown();
  }
  // Leaves an empty, initialised process list. Called again between two parts in one test, it
  // makes sure that processes found afterwards came from the file and not from the first part.
  static void Fresh() {
    DisposeProcessList();
    DisposeProcessGroups();
    InitProcessList();
  }
  // Status 2 is the one qv_OpenProcess accepts in the dialog test below. The seed varies the
  // operation record, so processes can be told apart by their bytes.
  static void MakeProcess(int16_t n, int16_t tool, uint8_t seed) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    SetProcessOpInfo(n, MillInfo(1, seed));
  }
  // Gives an empty string when getcwd fails.
  static std::string Cwd() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
  }
};

TEST_F(ProcessFileExports, AFileWrittenByPathReadsIntoAnotherPartWithTheFirstSelectedProcessCurrent) {
  ASSERT_TRUE(NewPart("a.ekvx"));
  MakeProcess(1, 1, 1);
  MakeProcess(2, 2, 2);
  trOpInfo sent;
  // Copied out now, because Fresh below disposes the list that holds process 2.
  GetProcessOpInfo(&sent, 2);
  const std::string file = PartPath("lib.eprc2");
  const std::string before = Cwd();
  ASSERT_EQ(qv_WriteProcessFile(file.c_str()), 0);
  EXPECT_EQ(Cwd(), before) << "the folder was current for the call only";
  ASSERT_TRUE(fs::exists(file));
  ASSERT_TRUE(ClosePart(true, false));

  Fresh();
  ASSERT_TRUE(NewPart("b.ekvx"));
  // Seed 9 differs from the seeds 1 and 2 in the file, so this record is not meant to match the
  // one searched for below.
  MakeProcess(1, 1, 9);  // a process of its own, selected
  SetProcessFlag(1, 2);
  // No process is current before the read, so the 1 expected at the end has to be set by the read
  // itself.
  SetCurrentProcess(0);
  ASSERT_EQ(qv_ReadProcessFileEx(file.c_str(), 0x10000 + 0), 0);  // the low 16 bits: 0
  EXPECT_TRUE(gReadingSeen) << "the reading flag is set while the file is read";
  EXPECT_FALSE(IsApiReadingProcessFile());
  EXPECT_EQ(gImports[1], 1);
  EXPECT_EQ(gImports[2], 1);
  // Its own process stays first; the file's follow it.
  int16_t found = 0;
  // The slot the file's process lands in is not assumed: slots 2 to 99 with status 2 are compared
  // byte for byte with the saved record. Slot 1 is left out as the part's own.
  for (int16_t n = 2; n <= 99; ++n) {
    trOpInfo info;
    if (GetProcessStatus(n) != 2) continue;
    GetProcessOpInfo(&info, n);
    if (std::memcmp(info.bytes, sent.bytes, kOpInfoSize) == 0) found = n;
  }
  EXPECT_GT(found, 0);
  EXPECT_EQ(GetCurrentProcess(), 1) << "the first selected process became current";
}

TEST_F(ProcessFileExports, RefusedPathsWriteNothing) {
  ASSERT_TRUE(NewPart("a.ekvx"));
  MakeProcess(1, 1, 1);
  const std::string longName = PartPath(std::string(272, 'p'));
  // The folder, closing slash included, comes to exactly 272 characters: with a dir_ of 20, 251
  // letters and the slash follow. The subtraction is unsigned, so dir_ must stay shorter than 271.
  const std::string longFolder = dir_ + std::string(272 - dir_.size() - 1, 'f') + "/lib.eprc2";
  const struct {
    const char* why;
    const char* path;
  } cases[] = {{"null", nullptr}, {"empty", ""}, {"long name", longName.c_str()},
               {"long folder", longFolder.c_str()}};
  for (const auto& c : cases) EXPECT_EQ(qv_WriteProcessFile(c.path), -1) << c.why;
  EXPECT_EQ(qv_ReadProcessFile(nullptr), -1);
  EXPECT_EQ(qv_ReadProcess2File("", 1), -1);
  for (const auto& e : fs::directory_iterator(dir_ + "parts/"))
    EXPECT_NE(e.path().extension(), ".eprc2") << e.path();
}

}  // namespace

namespace {

int16_t gOpened = 0, gMode = -1;

TEST_F(ProcessFileExports, OnlyAReadyProcessHasItsDialogOpened) {
  ASSERT_TRUE(NewPart("a.ekvx"));
  MakeProcess(1, 1, 1);
  NewProcessSlot(2);
  // Slot 2 exists but has status 1, so it covers a process that is present and not ready; slot 3
  // is not made at all.
  SetProcessStatus(2, 1);
  gOpened = 0;
  SetApiProcessDialogOpener([](int16_t process, int16_t mode, int16_t) {
    gOpened = process;
    gMode = mode;
  });
  for (int32_t p : {0, 2, 3, 100, -1}) EXPECT_EQ(qv_OpenProcess(p), -1) << p;
  // Still 0, so none of the refused numbers reached the opener.
  EXPECT_EQ(gOpened, 0);
  EXPECT_EQ(qv_OpenProcess(1), 0);
  EXPECT_EQ(gOpened, 1);
  EXPECT_EQ(gMode, 3) << "opened as it stands";
  // Also takes the opener away for later tests, since TearDown does not reset it.
  SetApiProcessDialogOpener(nullptr);
  EXPECT_EQ(qv_OpenProcess(1), 0) << "without dialogs nothing opens";
}

}  // namespace
