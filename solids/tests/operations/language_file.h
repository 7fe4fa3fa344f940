#pragma once
// The language file the build compiles, open as the program's string file for one test, so
// that the alerts the operations show carry their texts.
#include <gtest/gtest.h>

#include "platform/resources.h"
#include "services/res_access.h"

namespace solidtest {

class LanguageFile {
 public:
  LanguageFile() {
    saved_ = refnums.lumStrRefNum;
#ifdef KV_LANGUAGE_FILE
    file_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    EXPECT_GT(file_, 0) << KV_LANGUAGE_FILE;
    if (file_ > 0) refnums.lumStrRefNum = file_;
#endif
  }
  ~LanguageFile() {
    if (file_ > 0) CloseResFile(file_);
    refnums.lumStrRefNum = saved_;
  }
  LanguageFile(const LanguageFile&) = delete;
  LanguageFile& operator=(const LanguageFile&) = delete;

 private:
  int16_t file_ = -1, saved_ = -1;
};

}  // namespace solidtest
