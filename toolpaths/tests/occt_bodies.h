#pragma once
// The OpenCASCADE modeller module with its test bodies (metres): the module loaded in place of
// whatever modeller ran before, its body maker found, a new database opened with its errors
// silent. A test without the module built is skipped.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

#include "solids/bi/testkit/testkit.h"
#include "platform/tests/support/test_skip.h"

using OcctBodyMaker = bi::Shape* (*)(int kind);

// The caller returns when the test was skipped or failed (IsSkipped, HasFatalFailure).
inline void OpenOcctBodies(OcctBodyMaker* maker) {
#ifdef KV_BI_MODULE
  BiFreeLibrary();
  ASSERT_EQ(BiLoadLibrary(KV_BI_MODULE), 0);
  void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(m, nullptr);
  *maker = reinterpret_cast<OcctBodyMaker>(dlsym(m, "BiTestOcctBody"));
  dlclose(m);
  ASSERT_NE(*maker, nullptr);
#else
  (void)maker;
  KV_SKIP_MISSING("the OpenCASCADE module is not built");
#endif
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  BiErrorSilent(1);
}

// A body of the module's kind in the open database; 0 when it could not be made.
inline CBiId AddOcctBody(OcctBodyMaker maker, int kind) {
  return bi::AddShapeBody(std::unique_ptr<bi::Shape>(maker(kind)));
}
