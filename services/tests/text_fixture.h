#pragma once
// Shared set-up of the services tests: a private temporary folder, string files built with
// the resource layer, and the program-wide state put back to its start values.
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/qa_log.h"
#include "services/run_mode.h"
#include "services/text_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

// 'STR#' data: a little-endian 16-bit count, then counted strings.
inline Handle StrListHandle(const std::vector<std::string>& items) {
  const std::vector<uint8_t> data = EncodeStrList(items);
  Handle h = NewHandle(Size(data.size()));
  std::memcpy(*h, data.data(), data.size());
  return h;
}

// 'STR ' data: one counted string.
inline Handle CountedHandle(const std::string& s) {
  Handle h = NewHandle(Size(s.size() + 1));
  (*h)[0] = char(uint8_t(s.size()));
  std::memcpy(*h + 1, s.data(), s.size());
  return h;
}

inline Handle BytesHandle(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvsvcXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    SetScriptRunning(false);
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
    gTextFileRefs = TextFileRefs{};
    refnums.lumStrRefNum = refnums.wizardRefNum = refnums.promptRefNum = -1;
    SetAlertShellHooks(AlertShellHooks{});
    SetItemPromptHooks(ItemPromptHooks{});
    qv_Log_FileName("QA_Log.txt");
    ASSERT_EQ(qv_Log_FilePath(dir_.c_str()), 0);
    qv_Log_InitStats();
  }
  void TearDown() override {
    zmk_close_all_resfiles();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A new resource file in the test folder, open and current; each list is (id, items).
  int16_t MakeStringFile(const std::string& name,
                         const std::vector<std::pair<int16_t, std::vector<std::string>>>& lists) {
    const std::string path = dir_ + name;
    createresfile(path.c_str());
    const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GE(ref, 0) << path;
    for (const auto& [id, items] : lists) {
      addresource(StrListHandle(items), FourCC("STR#"), id, "");
      EXPECT_EQ(ResError(), noErr);
    }
    return ref;
  }

  std::string ReadFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
  }

  std::string dir_;
};

}  // namespace kvtest
