// Loading the modeller module: a missing or broken module is reported, nothing else breaks.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/bi/testkit/testkit.h"

namespace {

// Drives the process-wide modeller slot through the library's free functions: with nothing loaded,
// with the OpenCASCADE module, and with the test kit, which also opens a stored database. Calls
// report failure by their return value and leave the reason in BiError, except the neutral import,
// which throws. The loaded modeller and the hooks outlive a test, so the tests free the modeller
// or set the hooks back to null.
TEST(BiLibrary, MissingOrBrokenModuleFailsAndTheProgramRunsWithoutSolids) {
  BiFreeLibrary();
  BiErrorSilent(1);
  EXPECT_EQ(BiLoadLibrary("/nonexistent/Marsk_Bi.so"), -1);
  EXPECT_EQ(BiError(), kBiErrLibraryLoad);
  EXPECT_FALSE(IsModellerLoaded());
  // A file that is no shared object, and a shared object without the factory entry.
  std::string junk = testing::TempDir() + "/Marsk_Bi_junk.so";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load reads it.
  std::ofstream(junk) << "not a module";
  EXPECT_EQ(BiLoadLibrary(junk.c_str()), -1);
  std::remove(junk.c_str());
  EXPECT_EQ(BiLoadLibrary("libm.so.6"), -1) << "a library without BiKernelCreate";
  EXPECT_FALSE(IsModellerLoaded());
  // Without a modeller every call fails cleanly.
  EXPECT_NE(BiLibraryInit(), 0);
  // The failed loads left kBiErrLibraryLoad behind, so this also shows that a later failure
  // replaces the code.
  EXPECT_EQ(BiError(), kBiErrNoModeller);
  EXPECT_EQ(BiPrimitiveBlock({0, 0, 0}, {1, 1, 1}), 0u);
  EXPECT_EQ(BiError(), kBiErrNoModeller);
  std::vector<uint8_t> out;
  EXPECT_NE(BiDatabaseSave(out), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(CBiBody(CBiId{1}).is());
  // The neutral import says so with the modeller's exception.
  CUiBody* none = nullptr;
  // ADD_FAILURE records a failure without throwing, so only the import itself can lead into the
  // handler.
  try {
    BiUniversalImport(none);
    ADD_FAILURE() << "an import without a modeller must throw";
  } catch (const CUtX& x) {
    EXPECT_EQ(x.number(), kBiErrNoModeller);
    EXPECT_FALSE(x.text().empty());
  }
  EXPECT_EQ(BiUniversalExport(CBiId{1}), nullptr);
  EXPECT_EQ(BiError(), kBiErrNoModeller);
  BiErrorSilent(0);
}

#ifdef KV_BI_MODULE
TEST(BiLibrary, TheOpenCascadeModuleLoadsAndFrees) {
  BiFreeLibrary();
  ASSERT_EQ(BiLoadLibrary(KV_BI_MODULE), 0);
  EXPECT_TRUE(IsModellerLoaded());
  EXPECT_EQ(BiLibraryInit(), 0);
  EXPECT_EQ(BiMemoryInit(), 0);
  CBiId id = BiPrimitiveBlock({0, 0, 0}, {1, 1, 1});
  EXPECT_NE(id, 0u);
  BiMemoryExit();
  BiLibraryExit();
  // The same id was valid before the exit calls; afterwards it must no longer resolve to a body.
  EXPECT_FALSE(CBiBody(id).is());
  BiFreeLibrary();
  EXPECT_FALSE(IsModellerLoaded());
}
#endif

TEST(BiLibrary, HookSettersReturnThePreviousHook) {
  // The unary plus turns each captureless lambda into a plain function pointer, which the setters'
  // return values can be compared with.
  auto spin = +[] {};
  auto path = +[](int, int) {};
  auto alert = +[](const char*) {};
  auto stop = +[] { return 0; };
  EXPECT_EQ(BiHookSpinCursorSet(spin), nullptr);
  // Checks the stored pointer and clears it in one call.
  EXPECT_EQ(BiHookSpinCursorSet(nullptr), spin);
  EXPECT_EQ(BiHookSetPathSet(path), nullptr);
  EXPECT_EQ(BiHookSetPathSet(nullptr), path);
  EXPECT_EQ(BiHookAlertSet(alert), nullptr);
  EXPECT_EQ(BiHookAlertSet(nullptr), alert);
  EXPECT_EQ(BiHookInterruptSet(stop), nullptr);
  EXPECT_EQ(BiHookInterruptSet(nullptr), stop);
}

TEST(BiTestKit, AnswersBooleansItCannotModelAndBlendsWithNotAvailable) {
  bi::InstallTestKit();
  CBiId a = BiPrimitiveBlock({0, 0, 0}, {1, 1, 1});
  // The sphere spans x from -0.5 to 1.5 and misses the block's corner (1, 1, 1), so neither body
  // contains the other.
  CBiId b = BiPrimitiveSphere({0.5, 0, 0}, 1);
  EXPECT_EQ(BiBoolean(a, b, kBiUnion), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  CBiBody(a).first_topology().first_edge().select(0);
  EXPECT_EQ(BiRound(a, 0.1), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  // Neither refused operation used up an operand or left a result behind.
  EXPECT_EQ(BiDatabaseCount(), 2);
  BiFreeLibrary();
}

}  // namespace

namespace {

// A database written by hand from FORMAT.md (with zlib's CRC-32), read by the test kit.
TEST(BiDatabaseFormat, AFileWrittenFromTheFormatDescriptionOpens) {
  bi::InstallTestKit();
  std::ifstream in(std::string(KV_TEST_DATA) + "/block_sphere.kvbidb", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(BiDatabaseOpen(bytes.data(), bytes.size()), 0) << BiError();
  ASSERT_EQ(BiDatabaseCount(), 2);
  // The block's 12 edges, 6 faces, 8 vertices and region take ids 2 to 28, so the sphere's body
  // comes at 29.
  CBiBody block(CBiId{1}), sphere(CBiId{29});
  ASSERT_TRUE(block.is());
  ASSERT_TRUE(sphere.is());
  double area, volume;
  block.mass_props(1e-6, &area, &volume, nullptr, nullptr);
  EXPECT_NEAR(volume, 9.8322384e-5, 1e-12);
  CBiBBox sb = sphere.precise_bbox();
  EXPECT_NEAR(sb.minpnt.x, 0.09, 1e-12);
  EXPECT_NEAR(sb.maxpnt.z, 0.01, 1e-12);
  // Edges 2..13, faces 14..19 (marks 0, 2, 4 on the even ones), vertices 20..27, region 28.
  CBiFace f(CBiId{1}, CBiId{16});
  ASSERT_TRUE(f.is());
  int32_t m = -1;
  EXPECT_TRUE(f.mark_attached(&m));
  EXPECT_EQ(m, 2);
  EXPECT_FALSE(CBiFace(CBiId{1}, CBiId{15}).mark_attached(&m));
  EXPECT_EQ(CBiFace(CBiId{1}, CBiId{16}).layer(), "L");
  EXPECT_EQ(CBiEdge(CBiId{1}, CBiId{2}).geometry_type(), 1);
  EXPECT_EQ(CBiVertex(CBiId{1}, CBiId{27}).geometry_type(), 3);
  EXPECT_EQ(BiPrimitiveBlock({0, 0, 0}, {1, 1, 1}), 33u) << "ids continue from the saved next id";
  BiFreeLibrary();
}

}  // namespace
