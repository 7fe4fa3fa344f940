// The files page: read against a golden dump over a stored file preferences record, the
// factory extension lists and the reader choices, with the fonts folder that fontconfig gives
// the system font (asked through fc-match); written back into the file preferences with the
// material path split into its folder and name, the eleven lists, the reader choices, the SAT
// and mend-body options and file location 16, the current folder kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "document/partio/file_locations.h"
#include "document/prefs/file_io_prefs.h"
#include "platform/le_bytes.h"
#include "solids/bi/body_interface.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/sat_exchange.h"
#include "ui/tests/prefs/prefs_data_fixture.h"

namespace prefstest {
namespace {

// Gives the folder without a closing slash: a file "/usr/share/fonts/a.ttf" yields
// "/usr/share/fonts". The result is empty if the command cannot run or prints nothing, and the
// caller asserts against that.
std::string FcMatchFolder() {
  std::string out;
  if (FILE* p = popen("fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null", "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out.empty() ? out : std::filesystem::path(out).parent_path().string();
}

// Builds the 12-byte reader choices record from three numbers, each stored low byte first.
std::vector<uint8_t> Le32Bytes(int32_t a, int32_t b, int32_t c) {
  std::vector<uint8_t> out(12);
  for (int i = 0; i < 4; ++i) {
    out[size_t(i)] = uint8_t(uint32_t(a) >> (8 * i));
    out[size_t(4 + i)] = uint8_t(uint32_t(b) >> (8 * i));
    out[size_t(8 + i)] = uint8_t(uint32_t(c) >> (8 * i));
  }
  return out;
}

class PrefsFilesPageTest : public PrefsDataTest {
 protected:
  void SetUp() override {
    PrefsDataTest::SetUp();
    // The record is filled by byte offset because it is packed: its doubles start at 2, 2841 and
    // 2850, which no aligned struct would give. The zero fill also supplies the terminators of the
    // strings copied in below.
    std::vector<uint8_t> b(kFileIOPrefsSize, 0);
    b[0] = 0;
    b[1] = 1;
    PutLEDouble(b.data() + 2, 12.5);
    b[10] = 1;
    std::memcpy(b.data() + 11, "bak_", 4);
    // The material file's name and its folder are stored apart, at 267 and 779; the page shows
    // them joined as one path at 276.
    std::memcpy(b.data() + 267, "mats.txt", 8);
    std::memcpy(b.data() + 779, "/data/materials/", 16);
    b[2837] = 1;
    b[2838] = 1;
    b[2840] = 1;
    PutLEDouble(b.data() + 2841, 20.0);
    b[2849] = 1;
    PutLEDouble(b.data() + 2850, 7.25);
    b[2859] = 3;
    AddRes(user_, FourCC("EngD"), kFileIOPrefsId, b, "Defaults.Eng");
    // The second and third numbers are the reader choices, shown on the page at 4772 and 4776.
    // Here they are 7 and 5, so values from the record differ from the zeros of a new one.
    AddRes(user_, FourCC("TRAN"), 0, Le32Bytes(1, 7, 5));
    // These two options live outside the part and the resource files, so they are saved for
    // TearDown. Both start at 1, which lets the write test see them go to 0.
    savedHeal_ = GetSatAutoHeal();
    savedMend_ = BiUniversalGetMendBody();
    SetSatAutoHeal(1);
    BiUniversalSetMendBody(1);
  }
  void TearDown() override {
    SetSatAutoHeal(savedHeal_);
    BiUniversalSetMendBody(savedMend_);
    PrefsDataTest::TearDown();
  }
  int32_t savedHeal_ = 0, savedMend_ = 0;
};

TEST_F(PrefsFilesPageTest, ReadMatchesTheGoldenDumpWithThePathAndTheFontsFolder) {
  const std::string fonts = FcMatchFolder();
  ASSERT_FALSE(fonts.empty()) << "fc-match gives the system font's file";
  std::vector<uint8_t> golden = ReadGolden("page4_stored.hex");
  // Must hold before the copies below, which write at fixed offsets into the dump.
  ASSERT_EQ(golden.size(), 4784u);
  const std::string path = "/data/materials/mats.txt";
  std::memcpy(golden.data() + 276, path.data(), path.size());
  // The fonts folder depends on the machine, so it cannot be in the dump and is filled in here. No
  // terminator is copied; the bytes after the path stay as the dump has them.
  std::memcpy(golden.data() + 2324, fonts.data(), fonts.size());
  EXPECT_EQ(Hex(GetPage(4, 4784)), Hex(golden));
}

TEST_F(PrefsFilesPageTest, AStoredFontsFolderIsShownAndAMissingReaderRecordIsMadeAnew) {
  const std::string folder = dir_ + "fonts";
  std::filesystem::create_directories(folder);
  const std::filesystem::path cwd = std::filesystem::current_path();
  // The location is written with an empty name and takes its folder from the current directory.
  // That is why the test steps into the folder first and goes back right after.
  std::filesystem::current_path(folder);
  const uint8_t noName[1] = {0};
  WriteFileLocRes(user_, 16, noName);
  std::filesystem::current_path(cwd);
  RemoveAllResInFile(user_, FourCC("TRAN"));
  AddRes(user_, FourCC("TRAN"), 0, std::vector<uint8_t>(8, 9));  // not 12 bytes
  const std::vector<uint8_t> page = GetPage(4, 4784);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(page.data() + 2324)),
            std::filesystem::canonical(folder).string() + "/");  // locations keep a closing /
  // Neither the 9s of the record of the wrong size nor the 7 and 5 of SetUp appear: reading the
  // page replaces the record by a new one holding 1, 0, 0.
  EXPECT_EQ(Le32(page, 4772), 0);
  EXPECT_EQ(Le32(page, 4776), 0);
  EXPECT_EQ(ResBytes(user_, FourCC("TRAN"), 0), Le32Bytes(1, 0, 0));
}

TEST_F(PrefsFilesPageTest, WriteStoresEveryFieldWhereItBelongs) {
  GetPostPrefDefault(std::vector<uint8_t>(384).data());  // the lists exist, as after a read
  std::vector<uint8_t> page = GetPage(4, 4784);
  PutLe32(page, 0, 7);  // any non-zero value is on
  PutLe32(page, 4, 0);
  PutLeDouble(page, 8, 3.5);
  PutLe32(page, 16, 0);
  // The stored field runs from 11 to 266, just before the name at 267. One of its 256 bytes is the
  // terminator, which leaves 255 characters; one more would run into the name.
  std::memset(page.data() + 20, 'p', 256);  // unterminated: 255 characters are taken
  std::memset(page.data() + 276, 0, 2048);
  std::strcpy(reinterpret_cast<char*>(page.data() + 276), "/srv/cut data/steel.txt");
  const std::string fonts = dir_ + "myfonts";
  std::filesystem::create_directories(fonts);
  std::memset(page.data() + 2324, 0, 2048);
  std::strcpy(reinterpret_cast<char*>(page.data() + 2324), fonts.c_str());
  PutLe32(page, 4372, 0);
  // Any non-zero number counts as on, negative ones included: -3 is stored as 1 at 2839.
  PutLe32(page, 4376, -3);
  PutLe32(page, 4380, 0);
  std::memset(page.data() + 4384, 0, 32);
  std::strcpy(reinterpret_cast<char*>(page.data() + 4384), "nc, tap");
  // The page has eleven lists of 32 bytes from 4384, ending at 4384 + 11 * 32 = 4736. This is
  // number 7 on the page, 4384 + 7 * 32 = 4608, but entry 8 of the table, because the table's
  // entry 7 has no place on the page.
  std::memset(page.data() + 4608, 'v', 32);  // the VDA list, unterminated: 31 characters
  PutLeDouble(page, 4736, 1.0);
  // This field is a choice and not a switch: 0x102 is stored as 2, its low byte, where a switch
  // would become 1.
  PutLe32(page, 4744, 0x102);  // the low byte
  PutLeDouble(page, 4748, 9.5);
  PutLe32(page, 4756, 1);
  PutLe32(page, 4760, 0);
  PutLe32(page, 4764, 0);
  PutLe32(page, 4768, 4);
  PutLe32(page, 4772, 1);
  PutLe32(page, 4776, 0);
  const std::filesystem::path cwd = std::filesystem::current_path();
  SetPage(4, page);
  // Storing a folder location goes by way of the current directory, so the write has to put the
  // old one back.
  EXPECT_EQ(std::filesystem::current_path(), cwd);

  const std::vector<uint8_t> b = ResBytes(user_, FourCC("EngD"), kFileIOPrefsId);
  ASSERT_EQ(b.size(), kFileIOPrefsSize);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 0);
  EXPECT_DOUBLE_EQ(GetLEDouble(b.data() + 2), 3.5);
  EXPECT_EQ(b[10], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 11)), std::string(255, 'p'));
  // The path is split after its last slash, which stays with the folder; the space in "cut data"
  // is no separator.
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 267), "steel.txt");
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 779), "/srv/cut data/");
  EXPECT_EQ(b[2837], 1);  // the material switch is not on the page
  EXPECT_EQ(b[2838], 0);
  EXPECT_EQ(b[2839], 1);
  EXPECT_EQ(b[2840], 0);
  EXPECT_DOUBLE_EQ(GetLEDouble(b.data() + 2841), 1.0);
  EXPECT_EQ(b[2849], 2);
  EXPECT_DOUBLE_EQ(GetLEDouble(b.data() + 2850), 9.5);
  EXPECT_EQ(b[2858], 1);
  EXPECT_EQ(b[2859], 4);

  char entry[kImportExtensionEntrySize + 1];
  EXPECT_STREQ(ImportExtensionEntry(0, entry), "nc, tap");
  EXPECT_STREQ(ImportExtensionEntry(7, entry), "MAC");  // not on the page
  EXPECT_EQ(std::string(ImportExtensionEntry(8, entry)), std::string(31, 'v'));
  EXPECT_STREQ(ImportExtensionEntry(11, entry), "DLV, model, exp");
  EXPECT_EQ(GetSatAutoHeal(), 0);
  EXPECT_EQ(BiUniversalGetMendBody(), 0);
  // The leading 1 is kept from the stored record, and the page's two choices replace the 7 and 5.
  EXPECT_EQ(ResBytes(user_, FourCC("TRAN"), 0), Le32Bytes(1, 1, 0));
  trFileLoc loc{};
  ASSERT_EQ(GetFileLoc(user_, 16, &loc), noErr);
  // The location is kept in resolved form with a closing slash, so the expected path goes through
  // canonical too.
  EXPECT_EQ(std::string(loc.folder), std::filesystem::canonical(fonts).string() + "/");
  // Read back through the page.
  const std::vector<uint8_t> back = GetPage(4, 4784);
  EXPECT_STREQ(reinterpret_cast<const char*>(back.data() + 276), "/srv/cut data/steel.txt");
}

TEST_F(PrefsFilesPageTest, WithoutTheListsOrTheReaderRecordNothingIsMadeForThem) {
  // Unlike a read, which makes a missing reader record anew, a write leaves it missing.
  RemoveAllResInFile(user_, FourCC("TRAN"));
  std::vector<uint8_t> page(4784, 0);
  // A list and a reader choice are filled in on purpose, so that the write has something to store
  // and still must not create the resources for them.
  std::strcpy(reinterpret_cast<char*>(page.data() + 4384), "nc");
  PutLe32(page, 4772, 1);
  SetPage(4, page);
  EXPECT_FALSE(HasRes(user_, FourCC("EngV"), 67));
  EXPECT_FALSE(HasRes(user_, FourCC("TRAN"), 0));
  // An empty path keeps the stored material location.
  const std::vector<uint8_t> b = ResBytes(user_, FourCC("EngD"), kFileIOPrefsId);
  ASSERT_EQ(b.size(), kFileIOPrefsSize);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 267), "mats.txt");
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 779), "/data/materials/");
}

}  // namespace
}  // namespace prefstest
