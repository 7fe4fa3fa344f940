// The program starts copies of itself: one that compacts a process file it has written, and the
// window-less secondary that reads other parts' files. Inside this test binary such a copy would
// be the test binary, which would run the whole suite again in the background. Every test starts
// with a compactor start that refuses and a secondary program that ends at once; a test that
// wants either installs its own after this.
#include "document/processes/process_files.h"
#include "plugins/ipc/secondary_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NoSelfSpawn : ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    SetProcessSpawnHook([](const std::vector<std::string>&) { return false; });
    SetSecondaryProgram("/bin/false");
  }
};

[[maybe_unused]] const bool gNoSelfSpawn = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new NoSelfSpawn);
  return true;
}();

}  // namespace
