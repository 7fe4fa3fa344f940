#include "services/alerts.h"

#include "text_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kvtest::ServicesTest;

namespace {

std::string TableBytes(const std::vector<int32_t>& entries) {
  std::string b;
  for (int32_t e : entries)
    for (int k = 0; k < 4; ++k) b += char((uint32_t(e) >> (8 * k)) & 0xFF);
  return b;
}

std::vector<int32_t> Installed(bool windowsSide) {
  int32_t count = -1;
  const int32_t* t = InstalledUnicodeTable(windowsSide, &count);
  return t ? std::vector<int32_t>(t, t + count) : std::vector<int32_t>{};
}

std::string gCulture;

class UnicodeTables : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // Start from the built-in conversion: a double-byte locale installs no tables.
    ZMKSetUserDefaultLCID(1041);
    UseDefaultUnicodeTables();
    ZMKSetUserDefaultLCID(1033);
    gCulture = "de-DE";
    AlertShellHooks hooks;
    hooks.getCultureName = [](char* buf, int32_t size) -> int32_t {
      std::snprintf(buf, size_t(size), "%s", gCulture.c_str());
      return 0;
    };
    SetAlertShellHooks(hooks);
    gTextFileRefs.resFolder = dir_;
  }
  void TearDown() override {
    ZMKSetUserDefaultLCID(1033);
    ServicesTest::TearDown();
  }

  // "utbls.rsc": culture names as 'STR ' entries, their table numbers in 'STR#' 0 under the
  // same ids, 'UTBL' pairs. Written to disk and closed, as the program ships it.
  void MakeCultureFile() {
    const std::string path = dir_ + "utbls.rsc";
    createresfile(path.c_str());
    int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GE(ref, 0);
    addresource(kvtest::CountedHandle("ru-RU"), FourCC("STR "), 1, "");
    addresource(kvtest::CountedHandle("DE-de"), FourCC("STR "), 2, "");
    addresource(kvtest::CountedHandle("el-GR"), FourCC("STR "), 3, "");
    addresource(kvtest::StrListHandle({"20", "30", "-1"}), FourCC("STR#"), 0, "");
    addresource(kvtest::BytesHandle(TableBytes({1, 2, 3})), FourCC("UTBL"), 20, "");
    addresource(kvtest::BytesHandle(TableBytes({4, 5, 6})), FourCC("UTBL"), 21, "");
    addresource(kvtest::BytesHandle(TableBytes({0x2022, -7})), FourCC("UTBL"), 30, "");
    addresource(kvtest::BytesHandle(TableBytes({0x00FC}) + "xy"), FourCC("UTBL"), 31, "");
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
  }
};

TEST_F(UnicodeTables, CultureMatchIgnoresCaseAndInstallsItsPair) {
  MakeCultureFile();
  refnums.lumStrRefNum = MakeStringFile("english.LOC", {});
  UseCultureUnicodeTables();
  EXPECT_EQ(Installed(true), (std::vector<int32_t>{0x2022, -7}));
  EXPECT_EQ(Installed(false), (std::vector<int32_t>{0x00FC}));  // trailing partial entry dropped
  // The table file is closed again and the current file is the one before.
  EXPECT_EQ(CurResFile(), refnums.lumStrRefNum);
  EXPECT_EQ(Get1Resource(FourCC("UTBL"), 30), nullptr);
}

TEST_F(UnicodeTables, TableNumberMinusOneOrUnknownCultureInstallsNothing) {
  MakeCultureFile();
  gCulture = "el-GR";
  UseCultureUnicodeTables();
  EXPECT_TRUE(Installed(true).empty());
  gCulture = "fr-FR";
  UseCultureUnicodeTables();
  EXPECT_TRUE(Installed(true).empty());
  gCulture = "ru-RU";
  UseCultureUnicodeTables();
  EXPECT_EQ(Installed(true), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Installed(false), (std::vector<int32_t>{4, 5, 6}));
}

TEST_F(UnicodeTables, MissingTableFileOrCultureNameChangesNothing) {
  UseCultureUnicodeTables();  // no "utbls.rsc"
  EXPECT_TRUE(Installed(true).empty());
  MakeCultureFile();
  SetAlertShellHooks(AlertShellHooks{});  // culture name unknown
  UseCultureUnicodeTables();
  EXPECT_TRUE(Installed(true).empty());
}

TEST_F(UnicodeTables, DefaultTablesComeFromTheLanguageFileThenTheWizardFile) {
  refnums.wizardRefNum = MakeStringFile("setup.QWZ", {});
  addresource(kvtest::BytesHandle(TableBytes({9, 9})), FourCC("WTBL"), 1, "");
  refnums.lumStrRefNum = MakeStringFile("english.LOC", {});
  addresource(kvtest::BytesHandle(TableBytes({7, 8})), FourCC("WTBL"), 0, "");
  UseDefaultUnicodeTables();
  EXPECT_EQ(Installed(true), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(Installed(false), (std::vector<int32_t>{9, 9}));
}

TEST_F(UnicodeTables, DoubleByteLocalesUseTheBuiltInConversion) {
  refnums.lumStrRefNum = MakeStringFile("english.LOC", {});
  addresource(kvtest::BytesHandle(TableBytes({7, 8})), FourCC("WTBL"), 0, "");
  addresource(kvtest::BytesHandle(TableBytes({1})), FourCC("WTBL"), 1, "");
  for (uint32_t lcid : {1028u, 1041u, 1042u, 2052u}) {
    ZMKSetUserDefaultLCID(1033);
    UseDefaultUnicodeTables();
    ASSERT_FALSE(Installed(true).empty());
    ZMKSetUserDefaultLCID(lcid);
    UseDefaultUnicodeTables();
    EXPECT_TRUE(Installed(true).empty()) << lcid;
    EXPECT_TRUE(Installed(false).empty()) << lcid;
  }
}

TEST_F(UnicodeTables, MissingDefaultTablesInstallNone) {
  refnums.lumStrRefNum = MakeStringFile("english.LOC", {});
  UseDefaultUnicodeTables();
  int32_t count = -1;
  EXPECT_EQ(InstalledUnicodeTable(true, &count), nullptr);
  EXPECT_EQ(count, 0);
}

}  // namespace
