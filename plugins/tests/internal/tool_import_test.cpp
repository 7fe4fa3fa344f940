// The tool-file importer a module registers: the public import hands it the file and the options
// block as they came and answers what it answers; without one it answers -1.
#include <gtest/gtest.h>

#include <string>

#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"

namespace {

std::string gPath;
void* gOptions = nullptr;
int gCalls = 0;

int32_t Importer(const char* path, void* options) {
  ++gCalls;
  gPath = path ? path : "(null)";
  gOptions = options;
  return gPath == "tools/lib.tif" ? 7 : -4;
}

int32_t OtherImporter(const char*, void*) { return 1; }

class ToolImport : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls = 0;
    gPath.clear();
    gOptions = nullptr;
  }
  void TearDown() override { qvi_SetImportToolCB(nullptr); }
};

TEST_F(ToolImport, TheRegisteredImporterGetsTheFileAndOptionsUnchangedAndItsAnswerIsReturned) {
  int block = 5;
  EXPECT_EQ(qv_ImportToolIntermediateFile("tools/lib.tif", &block), -1) << "none registered";
  EXPECT_EQ(gCalls, 0);
  ASSERT_EQ(qvi_SetImportToolCB(Importer), 0);
  EXPECT_EQ(qv_ImportToolIntermediateFile("tools/lib.tif", &block), 7);
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(gPath, "tools/lib.tif");
  EXPECT_EQ(gOptions, &block);
  // An importer's refusal is the caller's answer, and null arguments reach it as they are.
  EXPECT_EQ(qv_ImportToolIntermediateFile(nullptr, nullptr), -4);
  EXPECT_EQ(gPath, "(null)");
  EXPECT_EQ(gOptions, nullptr);
}

TEST_F(ToolImport, ASecondImporterReplacesTheFirstAndNullTakesItAway) {
  ASSERT_EQ(qvi_SetImportToolCB(Importer), 0);
  ASSERT_EQ(qvi_SetImportToolCB(OtherImporter), 0);
  EXPECT_EQ(qv_ImportToolIntermediateFile("tools/lib.tif", nullptr), 1);
  EXPECT_EQ(gCalls, 0);
  ASSERT_EQ(qvi_SetImportToolCB(nullptr), 0);
  EXPECT_EQ(qv_ImportToolIntermediateFile("tools/lib.tif", nullptr), -1);
}

}  // namespace
