// The path probe plug-in builds a path of every feature kind through the exported functions
// alone and reads it back; what it read equals the answer file written by hand from its numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pathdata/store/path_tables.h"
#include "platform/modules.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PathProbePlugIn, ReadsBackWhatItBuilt) {
  ResetPathTables();
  std::string dir = (std::filesystem::temp_directory_path() / "kv-pathprobe-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string record = dir + "/answers.txt";
  setenv("KV_PLUGIN_RECORD", record.c_str(), 1);
  ModuleRef module = LoadModule(std::string(KV_TEST_PLUGIN_DIR) + "path_probe.so");
  ASSERT_NE(module, nullptr) << LastModuleError();
  auto dispatch = ModuleEntry<int32_t (*)(int32_t)>(module, "dispatch");
  ASSERT_NE(dispatch, nullptr);
  EXPECT_EQ(dispatch(1), 0);
  EXPECT_EQ(dispatch(99), -1);
  FreeModule(module);
  unsetenv("KV_PLUGIN_RECORD");
  EXPECT_EQ(ReadAll(record), ReadAll(std::string(KV_API_TEST_DATA) + "path_probe_answers.txt"));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
