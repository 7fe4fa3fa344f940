#pragma once
// The harnesses that drive the OpenCASCADE module find it in the build they were built in
// (KV_BI_MODULE, set by fuzz/CMakeLists.txt), or where the environment's KV_BI_MODULE says; a
// harness without a module stops at once and says why, instead of fuzzing nothing.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "solids/bi/body_interface.h"

inline void LoadModuleOrExit(const char* harness) {
  const char* env = std::getenv("KV_BI_MODULE");
  std::string path = env && *env ? env : "";
#ifdef KV_BI_MODULE
  if (path.empty()) path = KV_BI_MODULE;
#endif
  if (path.empty()) {
    std::fprintf(stderr, "%s: no modeller module: build Marsk_Bi or set KV_BI_MODULE\n", harness);
    std::exit(2);
  }
  if (BiLoadLibrary(path.c_str()) != 0 || BiLibraryInit() != 0 || BiDatabaseNew() != 0) {
    std::fprintf(stderr, "%s: the modeller module \"%s\" does not load (error %d)\n", harness, path.c_str(),
                 BiError());
    std::exit(2);
  }
}
