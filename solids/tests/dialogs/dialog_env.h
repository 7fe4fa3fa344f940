#pragma once
// What a headless test of a solid dialog or window needs around it: the program's own resource
// file as the application's (its dialogs), the language file as the string file (its texts),
// and window slots that keep the dialog objects only. Made in SetUp, gone in TearDown (before the
// screen is shut down).
#include <gtest/gtest.h>

#include <cstring>

#include "platform/resources.h"
#include "platform/window_slots.h"
#include "services/res_access.h"

namespace solidtest {

class DialogEnv {
 public:
  explicit DialogEnv(bool language = true) {
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    savedLang_ = refnums.lumStrRefNum;
#ifdef KV_LANGUAGE_FILE
    if (language) {
      lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
      EXPECT_GT(lang_, 0) << KV_LANGUAGE_FILE;
      if (lang_ > 0) refnums.lumStrRefNum = lang_;
    }
#endif
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    EXPECT_GT(program_, 0) << KV_PROGRAM_FILE;
    if (program_ > 0) refnums.appRefNum = program_;
    if (keepRes_ > 0) UseResFile(keepRes_);
    std::memset(objects_, 0, sizeof objects_);
    WindowSlotAccess a;
    a.object = [](int16_t n) { return n >= 0 && n < kSlots ? objects_[n] : nullptr; };
    a.set = [](int16_t n, WindowPtr, void* o) {
      if (n >= 0 && n < kSlots) objects_[n] = o;
    };
    SetWindowSlotAccess(a);
  }
  ~DialogEnv() {
    SetWindowSlotAccess(WindowSlotAccess{});
    if (program_ > 0) CloseResFile(program_);
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = savedLang_;
  }
  DialogEnv(const DialogEnv&) = delete;
  DialogEnv& operator=(const DialogEnv&) = delete;
  bool Ready() const { return program_ > 0; }
  int16_t Program() const { return program_; }

 private:
  static constexpr int16_t kSlots = 400;
  static inline void* objects_[kSlots] = {};
  int16_t keepRes_ = 0, savedApp_ = 0, program_ = 0, lang_ = -1, savedLang_ = -1;
};

}  // namespace solidtest
