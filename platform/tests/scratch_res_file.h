#pragma once
// A resource file in a private temporary folder for tests that read records through the
// resource manager; it is current while it lives and is closed and removed afterwards.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/resources.h"

class ScratchResFile {
 public:
  explicit ScratchResFile(const char* name = "scratch.rsc") {
    char tmpl[] = "/tmp/kv_toolbox_XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
    std::string path = dir_ + "/" + name;
    createresfile(path.c_str());
    ref_ = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GT(ref_, 0);
  }
  ~ScratchResFile() {
    if (ref_ > 0) CloseResFile(ref_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchResFile(const ScratchResFile&) = delete;
  ScratchResFile& operator=(const ScratchResFile&) = delete;

  void Add(const char (&type)[5], int16_t id, const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    ASSERT_NE(h, nullptr);
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    UseResFile(ref_);
    addresource(h, FourCC(type), id, "");
    ASSERT_EQ(ResError(), noErr);
  }

  int16_t Ref() const { return ref_; }
  const std::string& Dir() const { return dir_; }  // its folder, for a test's other files

 private:
  std::string dir_;
  int16_t ref_ = -1;
};
