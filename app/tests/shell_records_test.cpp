/*
 * Checks the values the shell's shared records hold after a reset, the handing out of process
 * submenu ids, the shutdown of a help viewer connection and the paths of two bitmaps. The records
 * and the id counter outlive a single test, so the tests that use them reset them first. The
 * connection test uses an object of its own over a real pipe.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/shell_records.h"
#include "services/folders.h"

namespace {

TEST(ShellRecords, FirstStatesAfterReset) {
  // Dirties several records first, so a reset that did nothing would fail below.
  GetPreSelectState().entities[1].entity = MakeGeoRef(3, 2);
  GetPreSelectState().pair[0] = 9;
  GetHeadlessPipeHandles().client = 4;
  GetPickCandidatePopup().current = 2;
  GetPickCandidatePopup().candidates[1] = 1;
  ResetShellRecords();

  const PreSelectState& p = GetPreSelectState();
  for (const PreSelectedEntity& e : p.entities) {
    EXPECT_EQ(e.first, -1);
    EXPECT_EQ(e.entity.slot, -1);
    EXPECT_EQ(e.entity.type, 11);
    EXPECT_EQ(e.second, -1);
    EXPECT_EQ(e.data, 0);
  }
  EXPECT_EQ(p.pair[0], 0);
  EXPECT_EQ(p.pair[1], 0);
  EXPECT_EQ(GetHeadlessPipeHandles().client, -1);
  EXPECT_EQ(GetHeadlessPipeHandles().server, -1);
  EXPECT_FALSE(GetHelpViewerConnection().running());
  EXPECT_EQ(GetHelpViewerConnection().pipe(), -1);
  const PickCandidatePopup& pick = GetPickCandidatePopup();
  EXPECT_EQ(pick.current, -1);
  const int32_t elementType = pick.element.type;  // packed field: read by value
  EXPECT_EQ(elementType, 11);
  EXPECT_FALSE(pick.shown);
  EXPECT_FALSE(pick.pending);
  EXPECT_TRUE(pick.candidates.empty());
}

TEST(ProcessSubmenuIds, NativeRangeFrom5000AndTheShortRange) {
  ResetShellRecords();
  EXPECT_EQ(PeekProcessSubmenuId(), 5000);
  EXPECT_EQ(TakeProcessSubmenuId(), 5000);
  EXPECT_EQ(TakeProcessSubmenuId(), 5001);

  SetProcessSubmenuRange(false);
  for (int16_t id = 51; id <= 99; ++id) ASSERT_EQ(TakeProcessSubmenuId(), id);
  EXPECT_EQ(TakeProcessSubmenuId(), -1);  // used up, and stays so
  EXPECT_EQ(TakeProcessSubmenuId(), -1);

  // Going back to the wide range starts again at 5000: had it gone on from 5002, the thousandth
  // take would give -1, not 5999.
  SetProcessSubmenuRange(true);
  int16_t last = 0;
  for (int i = 0; i < 1000; ++i) last = TakeProcessSubmenuId();
  EXPECT_EQ(last, 5999);
  EXPECT_EQ(TakeProcessSubmenuId(), -1);
  ResetShellRecords();
  EXPECT_EQ(PeekProcessSubmenuId(), 5000);
}

// -2 means no call yet, distinct from the -1 of a connection without a pipe.
int gQuitPipe = -2;
void RecordQuit(int32_t pipe) {
  gQuitPipe = pipe;
  const char byte = 'q';
  // The write succeeds only if the pipe is still open when the quit callback runs.
  ASSERT_EQ(::write(pipe, &byte, 1), 1);
}

TEST(HelpViewerConnection, ClosingAStartedViewerSendsQuitAndClosesThePipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  gQuitPipe = -2;
  HelpViewerConnection c;
  c.Attach(1234, fds[1], &RecordQuit);
  EXPECT_TRUE(c.running());
  c.Close();
  EXPECT_EQ(gQuitPipe, fds[1]);
  EXPECT_FALSE(c.running());
  char got[2] = {};
  EXPECT_EQ(::read(fds[0], got, 2), 1);  // the quit byte, then end of file: the pipe is closed
  EXPECT_EQ(got[0], 'q');
  // With the write end left open, this read would block instead of returning 0.
  EXPECT_EQ(::read(fds[0], got, 1), 0);
  ::close(fds[0]);

  gQuitPipe = -2;
  c.Close();  // nothing running: no quit request
  EXPECT_EQ(gQuitPipe, -2);
}

TEST(PreSelectBitmaps, LiveInTheProgramFolder) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kv_presel_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The folder is given without a closing slash, so the paths must gain one.
  SetProgramFolder(dir.c_str());
  const std::string base = dir.string() + "/";
  EXPECT_EQ(PreSelectPatternPath(), base + "pspattern.bmp");
  EXPECT_EQ(PreSelectTexturePath(), base + "pstexture.bmp");
  SetProgramFolder(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
