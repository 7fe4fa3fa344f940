// A plug-in's keyed configuration file through the exports alone: open, put, close with save,
// open again and read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "plugins/api/qv_plugin.h"

namespace {

// A record is put into a new file, saved on closing, and read through a second handle, so the data
// must have gone through the disk. Refused calls come first, while nothing is stored.
TEST(ConfigFileExports, ARecordPutAndSavedReadsBackAfterReopening) {
  char tmpl[] = "/tmp/kv_cfg_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string path = std::string(tmpl) + "/plugin.cfg";
  KvConfigFile* file = nullptr;
  EXPECT_EQ(qv_OpenConfigFile(nullptr, &file), -1);
  EXPECT_EQ(file, nullptr);
  ASSERT_EQ(qv_OpenConfigFile(path.c_str(), &file), 0);
  ASSERT_NE(file, nullptr);
  const char data[] = "width=12";
  EXPECT_EQ(qv_PutConfigFileRecord(file, "", 4, data), -1);
  EXPECT_EQ(qv_PutConfigFileRecord(file, "layout", -1, data), -1);
  // The size counts the closing zero, 9 bytes for 8 characters, so the bytes read back form a
  // complete string.
  ASSERT_EQ(qv_PutConfigFileRecord(file, "layout", int32_t(sizeof data), data), 0);
  ASSERT_EQ(qv_CloseConfigFile(file, 1), 0);
  ASSERT_TRUE(std::filesystem::exists(path));
  ASSERT_EQ(qv_OpenConfigFile(path.c_str(), &file), 0);
  char back[32] = {};
  // Goes in as the buffer's capacity, 32, and comes back as the record's length, 9.
  int32_t size = int32_t(sizeof back);
  ASSERT_EQ(qv_GetConfigFileRecord(file, "layout", &size, back), 0);
  EXPECT_EQ(size, int32_t(sizeof data));
  EXPECT_STREQ(back, "width=12");
  EXPECT_EQ(qv_CloseConfigFile(file, 0), 0);
  std::filesystem::remove_all(tmpl);
}

}  // namespace
