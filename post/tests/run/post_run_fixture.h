#pragma once
// A posting run in a folder of the test's own: a private user-defaults file, the run's state,
// callbacks and built-ins reset before the test, and what a run may leave behind (the post form,
// the iterator hooks, the tick source, queued events, the part, the folder) taken down after it.
// A fixture calls OpenRunFolder first in its SetUp and CloseRunFolder last in its TearDown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_iterators.h"
#include "post/run/post_callbacks.h"
#include "post/run/posting_run.h"
#include "post/tests/run/posted_part_fixture.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/ticks.h"

namespace posttest {

class PostRunTest : public ::testing::Test {
 protected:
  void OpenRunFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string prefs = (dir_ / "user_prefs.rsc").string();
    createresfile(prefs.c_str());
    savedUser_ = refnums.userDefaultsRefNum;
    refnums.userDefaultsRefNum = openresfile(prefs.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.userDefaultsRefNum, 0);
    ResetPostingRunState();
    ClearPostCallBacks();
    ResetBuiltinState();
    qvi_SetSilent(0);
    SetScriptRunning(false);
  }
  // Operation 1 of the run folder's part, a straight path at Z 1, and the iterator hooks of a
  // run over it (no iterator data to make, no errors).
  void OpenOneOperationPart() {
    part_.Open(dir_);
    PostedPart::AddOp(1, PostedPart::Info(0, 1), 1, {{0, 0, 1}, {1, 0, 1}});
    PostIteratorHooks hooks;
    hooks.InitPostItrData = [] { return int32_t(1); };
    hooks.ClearPostItrData = [] {};
    hooks.GetPostProgItrErrors = []() -> const CErrList* { return nullptr; };
    SetPostIteratorHooks(hooks);
  }
  void CloseRunFolder() {
    if (Korvanex::PostEngine::PostFormPtr()) PostCleanup();
    ClearPostCallBacks();
    SetPostIteratorHooks({});
    ResetPostingRunState();
    SetTickSource(nullptr);
    FlushEvents(everyEvent, 0);
    if (refnums.userDefaultsRefNum > 0) CloseResFile(refnums.userDefaultsRefNum);
    refnums.userDefaultsRefNum = savedUser_;
    QDShutdown();
    part_.Close();
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  int16_t savedUser_ = -1;
  PostedPart part_;
};

}  // namespace posttest
