// What plug-ins read of the program: the version parse over a table of texts, the culture of the
// language file, a flow's NC file, the default import filters and the user's file paths.
#include "plugins/api/api_app_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "document/partio/part_document.h"
#include "geometry/tests/geo_fixture.h"
#include "machine/def/mach_queries.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/api/api_files.h"
#include "post/flow/post_definition_services.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "services/folders.h"

namespace {

TEST(ApiVersionText, NumbersAroundTheFirstDot) {
  struct Case {
    const char* text;
    bool ok;
    int32_t v[3];
  } cases[] = {
      {"12.5.1.3 64 Bit", true, {12, 5, 1}},
      {"Version 9.0 64 Bit", true, {9, 0, 64}},
      {"v2.7", true, {2, 7, 0}},
      {"3.4 5", true, {3, 4, 5}},
      {"7.x", false, {7, 0, 0}},
      {".5.1", false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    int32_t v[3] = {-9, -9, -9};
    EXPECT_EQ(ParseVersionText(c.text, v), c.ok) << c.text;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], c.v[i]) << c.text << " " << i;
  }
  for (const char* none : {"12 64 Bit", ""}) {
    int32_t v[3] = {-9, -9, -9};
    EXPECT_FALSE(ParseVersionText(none, v)) << none;
    for (int32_t x : v) EXPECT_EQ(x, -9) << "nothing is written without a dot";
  }
}

TEST(ApiVersionText, TheProgramsOwnVersion) {
  int32_t v[3] = {-1, -1, -1};
  ASSERT_EQ(qv_GetAPIVersion(v), 0);
  EXPECT_GE(v[0], 0);
  EXPECT_GE(v[1], 0);
  EXPECT_EQ(qv_GetAPIVersion(nullptr), -1);
}

class ApiCulture : public geotest::GeoTest {
 protected:
  void AddCulture(const std::string& name) {
    Handle h = NewHandle(Size(name.size() + 1));
    (*h)[0] = char(name.size());
    std::memcpy(*h + 1, name.data(), name.size());
    UseResFile(langRef_);
    addresource(h, FourCC("STR "), 0, "");
    UseResFile(partRef_);
  }
};

TEST_F(ApiCulture, TheLanguageFilesCultureCutToTheSize) {
  char text[16] = "old";
  EXPECT_EQ(qv_GetCultureName(text, sizeof text), -1) << "no culture yet";
  AddCulture("en-US");
  const struct {
    int32_t size;
    const char* want;
  } cases[] = {{16, "en-US"}, {6, "en-US"}, {5, "en-U"}, {3, "en"}, {1, ""}};
  for (const auto& c : cases) {
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(qv_GetCultureName(text, c.size), 0) << c.size;
    EXPECT_STREQ(text, c.want) << c.size;
  }
  EXPECT_EQ(CurResFile(), partRef_) << "the current resource file is put back";
  EXPECT_EQ(qv_GetCultureName(nullptr, 8), -1);
}

TEST(ApiFlowFiles, FlowsCountFromZero) {
  auto settings = std::make_shared<PostingSettings>();
  settings->OutputFiles[1] = PostFileInfo::FromPath("/tmp/out/PART.NC");
  settings->OutputFiles[3] = PostFileInfo::FromPath("/tmp/out/PART3.NC");
  PostSettings = settings;
  char name[256] = "old";
  ASSERT_EQ(qv_GetFlowFileName(0, name), 0);
  EXPECT_EQ(name, settings->OutputFiles[1].FullName);
  ASSERT_EQ(qv_GetFlowFileName(2, name), 0);
  EXPECT_EQ(name, settings->OutputFiles[3].FullName);
  EXPECT_EQ(qv_GetFlowFileName(1, name), -1);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(qv_GetFlowFileName(0, nullptr), -1);
  PostSettings.reset();
  EXPECT_EQ(qv_GetFlowFileName(0, name), -1);
}

bool Yes() { return true; }
bool No() { return false; }

TEST(ApiDefaultFilters, TheExportsOverTheFilterList) {
  SetImportFilterSeams({Yes, No, No, No});
  int32_t count = 0;
  ASSERT_EQ(qv_GetDefaultFileImportCount(&count), 0);
  EXPECT_EQ(count, 3);
  char name[256], ext[256];
  ASSERT_EQ(qv_GetDefaultFileFilter(2, name, ext), 0);
  EXPECT_STREQ(ext, "txt");
  std::strcpy(ext, "old");
  EXPECT_EQ(qv_GetDefaultFileFilter(3, name, ext), -2);
  EXPECT_STREQ(ext, "old");
  char label[256] = "old";
  EXPECT_EQ(qv_GetDefaultFileImportLabel(2, label), 0);
  EXPECT_STREQ(label, "old") << "there is no label text";
  EXPECT_EQ(qv_GetDefaultFileImportLabel(3, label), -2);
  EXPECT_EQ(qv_GetDefaultFileImportLabel(0, nullptr), -1);
  SetImportFilterSeams(ImportFilterSeams{});
}

TEST(ApiSystemFiles, TheUsersFolderWithSubFolderAndName) {
  char base[256];
  ASSERT_EQ(qv_GetFolderPath(5, base, 0), 0);
  const std::string sub = "kvtest-" + std::to_string(::getpid()) + "/";
  char path[256] = "old";
  ASSERT_EQ(qv_GetAppSystemFilePath(sub.c_str(), "a.txt", path), 0);
  EXPECT_EQ(path, std::string(base) + sub + "a.txt");
  EXPECT_TRUE(std::filesystem::is_directory(std::string(base) + sub));
  ASSERT_EQ(qv_GetAppSystemFilePath(nullptr, nullptr, path), 0);
  EXPECT_STREQ(path, base);
  EXPECT_EQ(qv_GetAppSystemFilePath(sub.c_str(), std::string(300, 'f').c_str(), path), -1);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(qv_GetAppSystemFilePath(sub.c_str(), "a", nullptr), -1);
  std::filesystem::remove_all(std::string(base) + sub);
}

}  // namespace

namespace {

TEST(ApiDefaultNames, TheMachinesPostAndSimulationModel) {
  CMachDef d;
  std::strcpy(d.post_file, "mill_fanuc.kpd");
  std::strcpy(d.sim_model_file, "mill.xasy");
  SetCurrentMachineDef(d);
  char name[256] = "old";
  ASSERT_EQ(qv_GetDefPostFilename(name), 0);
  EXPECT_STREQ(name, "mill_fanuc.kpd");
  ASSERT_EQ(qv_GetDefMachSimModelFilename(name), 0);
  EXPECT_STREQ(name, "mill.xasy");
  d.post_file[0] = '\0';
  SetCurrentMachineDef(d);
  EXPECT_EQ(qv_GetDefPostFilename(name), -1);
  EXPECT_STREQ(name, "");
  SetCurrentMachineDef(CMachDef{});
}

TEST(ApiDefaultNames, ThePartsPath) {
  SetCurrentPartPath("/parts/here", "a.ekvx");
  char path[256] = "old";
  EXPECT_EQ(qv_GetFilePath(path), 0);
  EXPECT_STREQ(path, "/parts/here/a.ekvx");
  SetCurrentPartPath("", "");
  EXPECT_EQ(qv_GetFilePath(path), 0);
  EXPECT_STREQ(path, "");
}

}  // namespace

namespace {

int gFlushes = 0;

TEST(ApiApplication, FlushingPendingUpdatesGoesThroughTheShell) {
  EXPECT_EQ(qv_FlushPendingUpdates(), 0) << "without a shell there is nothing to flush";
  gFlushes = 0;
  ApiAppHooks h;
  h.processPendingUpdates = [] { ++gFlushes; };
  SetApiAppHooks(h);
  EXPECT_EQ(qv_FlushPendingUpdates(), 0);
  EXPECT_EQ(gFlushes, 1);
  SetApiAppHooks(ApiAppHooks{});
}

}  // namespace
