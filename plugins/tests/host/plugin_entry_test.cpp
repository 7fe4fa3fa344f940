// The protocol with one plug-in entry, on the test plug-ins built as shared objects.
#include "plugins/host/plugin_entry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

// The folder macro must end in a slash, since the name is joined straight to it.
std::string Built(const char* name) { return std::string(KV_TEST_PLUGIN_DIR) + name + ".so"; }

// RTLD_NOLOAD gives a handle just when the object is already in memory, and that handle counts as
// one more use. Without the dlclose the check itself would keep the object loaded.
bool StillLoaded(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

TEST(PlugInEntry, AnObjectWithoutInitIsNoPlugInAndIsNotLeftLoaded) {
  CUnmanagedPluginInfo e;
  e.SetLibraryPath(Built("no_init").c_str());
  EXPECT_FALSE(e.canInit());
  EXPECT_EQ(e.library(), nullptr);
  EXPECT_FALSE(StillLoaded(Built("no_init")));
  EXPECT_EQ(e.doInit(), -1);
}

TEST(PlugInEntry, AMissingOrRelativeLibraryDoesNotLoad) {
  // The second name belongs to a plug-in that exists, but it has no folder. dlopen would look for
  // such a bare name on the library search path.
  for (const std::string& path : {std::string("/nonexistent/x.so"), std::string("three_entries.so")}) {
    CUnmanagedPluginInfo e;
    e.SetLibraryPath(path.c_str());
    EXPECT_FALSE(e.canInit()) << path;
  }
}

// A missing dispatch or getinfo function answers -2, while a missing unload function counts as
// success with 0.
TEST(PlugInEntry, MissingEntryPointsGiveTheirCodes) {
  CUnmanagedPluginInfo e;
  e.SetLibraryPath(Built("no_dispatch").c_str());
  ASSERT_TRUE(e.canInit());
  EXPECT_EQ(e.doInit(), 0);
  EXPECT_STREQ(e.title, "No Dispatch");
  EXPECT_EQ(e.doDispatch(1), -2);
  EXPECT_EQ(e.doGetInfo(1, 0, 0), -2);
  EXPECT_EQ(e.doUnload(), 0);
}

TEST(PlugInEntry, ATitleThatFillsTheBufferIsCutAt79) {
  CUnmanagedPluginInfo e;
  e.SetLibraryPath(Built("named").c_str());
  ASSERT_TRUE(e.canInit());
  ASSERT_EQ(e.doInit(), 0);
  EXPECT_EQ(std::string(e.title), std::string(79, 'N'));
  // getinfo gets the dispatch id first.
  e.dispatchId = 4;
  EXPECT_EQ(e.doGetInfo(2, 0, 0), 106);
}

int32_t gDispatched = 0, gUnloaded = 0;
// The added 1 and 10 show which function ran and with what. doDispatch passes its argument on, so
// 8 gives 9; doUnload passes the entry's dispatch id, so 3 gives 13.
int32_t Dispatch(int32_t v) { return gDispatched = v + 1; }
int32_t Unload(int32_t v) { return gUnloaded = v + 10; }

TEST(PlugInEntry, AnEntryWithItsOwnFunctionsCallsThemAndAnswersNoInformation) {
  CUnmanagedPluginInfo e;
  e.SetLibraryPath(Built("named").c_str());
  ASSERT_TRUE(e.canInit());
  // Setting the functions drops the library: the entry calls them.
  e.SetFunctions(Dispatch, Unload);
  e.dispatchId = 3;
  EXPECT_EQ(e.library(), nullptr);
  EXPECT_EQ(e.doDispatch(8), 9);
  EXPECT_EQ(e.doGetInfo(1, 0, 0), -3);
  EXPECT_EQ(e.doUnload(), 13);
  EXPECT_EQ(gUnloaded, 13);

  CUnmanagedPluginInfo bare;
  bare.SetFunctions(nullptr, nullptr);
  EXPECT_EQ(bare.doDispatch(1), -2);
  EXPECT_EQ(bare.doUnload(), 0);
}

TEST(PlugInEntry, ACloneCopiesEveryFieldAndSharesTheLibrary) {
  CUnmanagedPluginInfo e;
  e.SetLibraryPath(Built("three_entries").c_str());
  e.SetFileName("three_entries.so");
  ASSERT_TRUE(e.canInit());
  ASSERT_EQ(e.doInit(), 0);
  e.menuId = 150;
  e.menuItem = 2;
  e.dispatchId = 12;
  // The caller owns the clone and deletes it through the base pointer. The cast shows that it kept
  // the native type.
  CPluginInfo* c = e.clone();
  auto* native = dynamic_cast<CUnmanagedPluginInfo*>(c);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->library(), e.library());
  EXPECT_STREQ(c->libraryPath, e.libraryPath);
  EXPECT_STREQ(c->fileName, "three_entries.so");
  EXPECT_STREQ(c->title, "Three");
  EXPECT_EQ(c->menuId, 150);
  EXPECT_EQ(c->menuItem, 2);
  EXPECT_EQ(c->dispatchId, 12);
  delete c;
  // Releasing the clone leaves the library to the entries that share it.
  EXPECT_TRUE(StillLoaded(Built("three_entries")));
}

TEST(PlugInEntry, AManagedEntryNeverLoads) {
  CManagedPluginInfo e;
  // The object is one that a native entry loads, so the refusal comes from the kind of entry and
  // not from the file.
  e.SetLibraryPath(Built("three_entries").c_str());
  EXPECT_FALSE(e.canInit());
  EXPECT_EQ(e.doInit(), -1);
  EXPECT_EQ(e.doDispatch(0), -2);
}

}  // namespace
