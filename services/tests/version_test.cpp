#include "services/version.h"

#include "services/res_access.h"
#include "svc_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using svctest::ServiceTest;

struct ShortenCase {
  const char* in;
  const char* out;
};

class ShortenVersion : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenVersion, KeepsTheSignificantParts) {
  char text[256];
  std::snprintf(text, sizeof text, "%s", GetParam().in);
  ShortenVersionText(text);
  EXPECT_STREQ(text, GetParam().out) << "from \"" << GetParam().in << "\"";
}

const std::string kLongPart(70, 'x');
const std::string kLongIn = kLongPart + ".1";
const std::string kLongOut = std::string(64, 'x') + ".1";

INSTANTIATE_TEST_SUITE_P(
    Table, ShortenVersion,
    ::testing::Values(ShortenCase{"6, 0, 12, 0", "6.0.12"}, ShortenCase{"6.0.0.0", "6.0"},
                      ShortenCase{"6.0.12.3", "6.0.12.3"}, ShortenCase{"6, 2, 0, 5", "6.2.0.5"},
                      ShortenCase{"6.0.0", "6.0"}, ShortenCase{"6.1", "6.1"},
                      ShortenCase{"7", "7"}, ShortenCase{"", ""},
                      ShortenCase{"1.2.3.4.5", "1.2.3.4"},  // a fifth part is dropped
                      ShortenCase{"6..1", "6.1"},           // no empty parts
                      ShortenCase{"6.0.", "6.0"},
                      ShortenCase{kLongIn.c_str(), kLongOut.c_str()}),
    [](const ::testing::TestParamInfo<ShortenCase>& info) {
      return "Case" + std::to_string(info.index);
    });

VersionInfo TwoPairs() {
  VersionInfo info;
  info.translations = {{0x0407, 0x04E4}, {0x0409, 0x04B0}};
  info.values = {{"\\StringFileInfo\\040704e4\\FileVersion", "2, 1, 0, 0"},
                 {"\\StringFileInfo\\040904b0\\ProductVersion", "3, 4, 5, 0"},
                 {"\\StringFileInfo\\040904b0\\FileVersion", "3, 4, 5, 6"}};
  return info;
}

TEST(VersionBlock, RoundTripsThroughBytes) {
  const VersionInfo info = TwoPairs();
  const std::string block = BuildVersionInfoBlock(info);
  ASSERT_FALSE(block.empty());
  VersionInfo back;
  ASSERT_TRUE(ParseVersionInfo(block.data(), block.size(), &back));
  ASSERT_EQ(back.translations.size(), 2u);
  EXPECT_EQ(back.translations[1].language, 0x0409);
  EXPECT_EQ(back.translations[1].codePage, 0x04B0);
  EXPECT_EQ(back.values, info.values);
}

TEST(VersionBlock, FoundBehindFalseMarkersAndJunk) {
  const std::string block = BuildVersionInfoBlock(TwoPairs());
  // A marker with a size that does not fit, then one with a broken value list.
  std::string broken = block.substr(0, block.size() - 1) + 'x';
  const std::string data = std::string("\x7f" "ELF junk KvVerInf\xff\xff", 19) + broken +
                           "more junk" + block + "tail";
  VersionInfo info;
  ASSERT_TRUE(ParseVersionInfo(data.data(), data.size(), &info));
  EXPECT_EQ(info.values, TwoPairs().values);
}

TEST(VersionBlock, TruncatedOrAbsentBlocksAreNotRead) {
  const std::string block = BuildVersionInfoBlock(TwoPairs());
  VersionInfo info;
  for (size_t cut : {size_t(0), size_t(5), size_t(11), block.size() / 2, block.size() - 1}) {
    EXPECT_FALSE(ParseVersionInfo(block.data(), cut, &info)) << "cut at " << cut;
  }
  const std::string none = "no version information here";
  EXPECT_FALSE(ParseVersionInfo(none.data(), none.size(), &info));
}

TEST(VersionBlock, ValuesWithZeroBytesCannotBeBuilt) {
  VersionInfo info;
  info.values = {{"name", std::string("a\0b", 3)}};
  EXPECT_TRUE(BuildVersionInfoBlock(info).empty());
}

class FileVersions : public ServiceTest {
 protected:
  std::string Module(const std::string& name, const VersionInfo& info) {
    const std::string path = dir_ + name;
    svctest::WriteWhole(path, std::string(1000, '\x90') + BuildVersionInfoBlock(info) +
                                  std::string(300, '\0'));
    return path;
  }
};

TEST_F(FileVersions, FirstPairWithAProductVersionWins) {
  // The first pair has only a file version: the product version comes from the second.
  const std::string path = Module("module.so", TwoPairs());
  char text[kVersionTextSize];
  ASSERT_TRUE(GetFileProductVersion(path.c_str(), text));
  EXPECT_STREQ(text, "3.4.5");
  ASSERT_TRUE(GetFileVersionText(path.c_str(), text));
  EXPECT_STREQ(text, "2.1");  // the first pair offers one, shortened
}

TEST_F(FileVersions, FilesWithoutInformationAnswerFalseAndEmpty) {
  const std::string plain = dir_ + "plain.so";
  svctest::WriteWhole(plain, "nothing to see");
  char text[kVersionTextSize] = "junk";
  EXPECT_FALSE(GetFileProductVersion(plain.c_str(), text));
  EXPECT_STREQ(text, "");
  std::strcpy(text, "junk");
  EXPECT_FALSE(GetFileProductVersion((dir_ + "missing.so").c_str(), text));
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(GetFileVersionText(dir_.c_str(), text));  // a folder

  VersionInfo noProduct;
  noProduct.translations = {{0x0409, 0x04B0}};
  noProduct.values = {{"\\StringFileInfo\\040904b0\\FileVersion", "1, 0, 0, 0"}};
  const std::string path = Module("fileonly.so", noProduct);
  EXPECT_FALSE(GetFileProductVersion(path.c_str(), text));
  EXPECT_TRUE(GetFileVersionText(path.c_str(), text));
}

TEST_F(FileVersions, ShortDestinationIsCutNotOverrun) {
  const std::string path = Module("module.so", TwoPairs());
  char text[4] = {'a', 'b', 'c', 'd'};
  ASSERT_TRUE(GetFileProductVersion(path.c_str(), text, 3));
  EXPECT_STREQ(text, "3.");
  EXPECT_EQ(text[3], 'd');
}

TEST(ProgramVersion, TextsFollowTheBuildVersion) {
  int32_t major = -1, minor = -1, patch = -1;
  KvVersionNumbers(&major, &minor, &patch);
  EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch),
            KvProductVersion());
  EXPECT_EQ(std::to_string(major) + ", " + std::to_string(minor) + ", " + std::to_string(patch) +
                ", 0",
            KvFileVersion());

  char expected[kVersionTextSize];
  std::snprintf(expected, sizeof expected, "%s", KvProductVersion());
  ShortenVersionText(expected);
  char text[kVersionTextSize];
  ASSERT_TRUE(GetProductVersionText(text));
  EXPECT_STREQ(text, expected);
  GetVersionText(text, 0);
  EXPECT_EQ(std::string(text), std::string(expected) + " 64 Bit");
}

TEST(ProgramVersion, TheExecutableFileCarriesTheProgramBlock) {
  VersionInfo info;
  ASSERT_TRUE(ReadFileVersionInfo("/proc/self/exe", &info));
  EXPECT_EQ(info.values, ProgramVersionInfo().values);
  const std::string* v =
      QueryVersionValue(info, "\\StringFileInfo\\040904b0\\ProductVersion");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, KvProductVersion());
}

class ExchangeVersion : public ServiceTest {
 protected:
  void TearDown() override {
    refnums.exchangeRefNum = -1;
    ServiceTest::TearDown();
  }
  void MakeExchangeFile(const std::string& versData) {
    const std::string path = dir_ + "exchange.rsc";
    createresfile(path.c_str());
    refnums.exchangeRefNum = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.exchangeRefNum, 0);
    addresource(svctest::Bytes(versData), FourCC("vers"), 1, "");
    ASSERT_EQ(ResError(), noErr);
  }
};

TEST_F(ExchangeVersion, Form1IsTheCountedTextAtByte12) {
  std::string vers(12, '\x01');
  vers += char(9);
  vers += "6.0 x2024";
  vers += "trailing bytes";
  MakeExchangeFile(vers);
  char text[kVersionTextSize];
  GetVersionText(text, 1);
  EXPECT_STREQ(text, "6.0 x2024");
}

TEST_F(ExchangeVersion, ShortRecordsAndOtherFormsGiveEmptyText) {
  std::string vers(12, '\x01');
  vers += char(20);  // claims more text than the record holds
  vers += "short";
  MakeExchangeFile(vers);
  char text[kVersionTextSize] = "junk";
  GetVersionText(text, 1);
  EXPECT_STREQ(text, "");
  std::strcpy(text, "junk");
  GetVersionText(text, 2);
  EXPECT_STREQ(text, "");
}

TEST_F(ExchangeVersion, NoExchangeFileGivesEmptyTextWithoutAlert) {
  char text[kVersionTextSize] = "junk";
  GetVersionText(text, 1);
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(ExchangeVersion, TheCurrentResourceFileStaysCurrent) {
  std::string vers(12, '\0');
  vers += char(3);
  vers += "6.0";
  MakeExchangeFile(vers);
  const std::string other = dir_ + "other.rsc";
  createresfile(other.c_str());
  const int16_t ref = openresfile(other.c_str(), fsRdWrPerm);
  ASSERT_EQ(CurResFile(), ref);
  char text[kVersionTextSize];
  GetVersionText(text, 1);
  EXPECT_STREQ(text, "6.0");
  EXPECT_EQ(CurResFile(), ref);
}

}  // namespace
