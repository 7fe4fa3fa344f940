#pragma once
// The program's own resource file (kvmain.rsc) as the application file and its picture file
// (images.rsc) as the toolkit's images file, with a window closer that deletes a window's
// object, as the shell has them when its palettes are made. Close puts back what Open changed.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/resources.h"
#include "services/res_access.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

namespace apptest {

inline int16_t gProgramImagesFile = -1;

class ProgramPaletteFiles {
 public:
  // Call through ASSERT_NO_FATAL_FAILURE: a missing file fails the test.
  void Open() {
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    gProgramImagesFile = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
    ASSERT_GT(gProgramImagesFile, 0);
    refnums.appRefNum = program_;
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks t = savedToolkit_;
    t.imagesFile = [] { return gProgramImagesFile; };
    t.closeWindowByNumber = [](int16_t n) { delete WindowObjectOf(n); };
    SetToolkitHooks(t);
    open_ = true;
  }
  void Close() {
    if (!open_) return;
    SetToolkitHooks(savedToolkit_);
    CloseResFile(gProgramImagesFile);
    gProgramImagesFile = -1;
    CloseResFile(program_);
    program_ = -1;
    refnums.appRefNum = savedApp_;
    open_ = false;
  }

 private:
  int16_t program_ = -1;
  int16_t savedApp_ = -1;
  ToolkitHooks savedToolkit_;
  bool open_ = false;
};

}  // namespace apptest
