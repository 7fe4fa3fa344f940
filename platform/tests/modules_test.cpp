// The module loader over a module the build makes: loading by full path only, entries looked up
// by name, the loader's failure texts, and a fresh load after the module was freed.
#include "platform/modules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gSeen;

class Modules : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen.clear();
    SetModuleDebugSink([](const char* text) { gSeen.push_back(text); });
  }
  void TearDown() override { SetModuleDebugSink(nullptr); }
};

using Entry = int (*)(int);

TEST_F(Modules, AModuleByFullPathGivesItsEntriesAndAFreedOneLoadsAfresh) {
  ModuleRef m = LoadModule(KV_TEST_MODULE);
  ASSERT_NE(m, nullptr) << LastModuleError();
  Entry e = ModuleEntry<Entry>(m, "kv_test_entry");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e(10), 21);
  EXPECT_EQ(e(10), 22);
  EXPECT_EQ(FindModuleEntry(m, "no_such_entry"), nullptr);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_NE(gSeen[0].find("no_such_entry"), std::string::npos);
  FreeModule(m);
  m = LoadModuleIn(std::filesystem::path(KV_TEST_MODULE).parent_path().string(),
                   std::filesystem::path(KV_TEST_MODULE).filename().string());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ModuleEntry<Entry>(m, "kv_test_entry")(1), 3);
  FreeModule(m);
  FreeModule(nullptr);
  EXPECT_EQ(FindModuleEntry(nullptr, "kv_test_entry"), nullptr);
}

TEST_F(Modules, BareNamesAndMissingFilesAreNotLoaded) {
  // A bare name is never looked for on the library search path, even one that would be found.
  EXPECT_EQ(LoadModule("libc.so.6"), nullptr);
  EXPECT_EQ(LoadModuleIn("/usr/lib", "../lib/libc.so.6"), nullptr);
  EXPECT_EQ(LoadModuleIn("", "libc.so.6"), nullptr);
  EXPECT_EQ(LoadModule("/nonexistent/PathProbe.so"), nullptr);
  ASSERT_EQ(gSeen.size(), 4u);
  EXPECT_NE(gSeen[3].find("/nonexistent/PathProbe.so"), std::string::npos);
  EXPECT_NE(gSeen[3].find("No such file"), std::string::npos) << gSeen[3];
}

}  // namespace
