// The engraving dialog's font list over a folder of small hand-made font files.
#include "exchange/text/engraving_fonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "exchange/tests/text/tt_fixture.h"
#include "exchange/text/truetype.h"
#include "platform/os.h"

namespace {

namespace fs = std::filesystem;

// Builds a font with one empty glyph, just enough for the name lookup under test. An empty name
// leaves the name table out altogether, which makes the nameless case. Otherwise ID 1 holds a
// decoy family name beside the full name in ID 4, so a reader that took the wrong record would
// return "Family".
ttfix::Font Named(const std::u16string& name) {
  ttfix::Font f;
  f.glyphs = {ttfix::SimpleGlyph({})};
  f.hmetrics = {{500, 0}};
  if (!name.empty()) f.name = ttfix::NameTable({{3, 1, 1033, 1, u"Family"}, {3, 1, 1033, 4, name}});
  return f;
}

class EngravingFonts : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("kv-engrfonts-" + std::to_string(::getpid()));
    // A process id can come round again, so leftovers of an aborted run are cleared before they
    // could add entries.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
    // An ofstream does not create directories, so the parents of a path such as "b/Alpha.ttf" must
    // exist first.
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  fs::path dir_;
};

TEST_F(EngravingFonts, OneEntryPerFileInPathOrder) {
  Write("b/Alpha.ttf", ttfix::FontFile(Named(u"Same Name")));
  // Written after b/Alpha.ttf yet expected before it, with the extension in capitals and the same
  // font name: neither entry may replace the other.
  Write("a/Beta.TTF", ttfix::FontFile(Named(u"Same Name")));
  // Three members give one entry, named by the last member that has a name: "Second", not "First"
  // or blank.
  Write("c/coll.ttc", ttfix::Collection({Named(u"First"), Named(u"Second"), Named(u"")}));
  // Each exclamation mark comes back as a space, the final one included, hence "Bang Font " below.
  Write("d/bang.ttf", ttfix::FontFile(Named(u"Bang!Font!")));
  Write("e/broken.ttf", {1, 2, 3, 4, 5});
  Write("e/nameless.ttf", ttfix::FontFile(Named(u"")));
  Write("e/notes.txt", ttfix::FontFile(Named(u"Not A Font File")));
  Write("e/shape.otf", ttfix::FontFile(Named(u"Open Type")));
  Write("truetype/dejavu/DejaVuSansMono-BoldOblique.ttf", ttfix::FontFile(Named(u"Long Path")));
  // The reader's current font stays as it was.
  TTSetCurrentFolder("/somewhere");
  TTSetCurrentFontFile("chosen.ttf");

  // Emptied here so that the check after the call sees only alerts raised by the listing.
  OSKClearMessageBoxLog();
  const std::vector<EngravingFont> fonts = ListTrueTypeFonts(dir_.string());
  // The broken and the nameless files are passed over without an alert.
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const std::vector<std::pair<std::string, std::string>> want = {
      {"a/Beta.TTF", "Same Name"},
      {"b/Alpha.ttf", "Same Name"},
      {"c/coll.ttc", "Second"},
      {"d/bang.ttf", "Bang Font "},
      {"truetype/dejavu/DejaVuSansMono-BoldOblique.ttf", "Long Path"},
  };
  // Stops the test on a wrong count, before the loop indexes past the end of the shorter list.
  ASSERT_EQ(fonts.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(fonts[i].file, want[i].first) << i;
    EXPECT_EQ(fonts[i].name, want[i].second) << i;
  }
  EXPECT_EQ(TTCurrentFolder(), "/somewhere");
  EXPECT_EQ(TTCurrentFontFile(), "chosen.ttf");
}

TEST_F(EngravingFonts, AMissingOrEmptyFolderGivesNone) {
  EXPECT_TRUE(ListTrueTypeFonts((dir_ / "none").string()).empty());
  // SetUp has created this folder and nothing was written to it, so this is the empty case.
  EXPECT_TRUE(ListTrueTypeFonts(dir_.string()).empty());
  EXPECT_TRUE(ListTrueTypeFonts("").empty());
}

// The installed DejaVu Sans, when it is there, is found under its full name.
TEST_F(EngravingFonts, TheSystemsDejaVuSans) {
  const fs::path sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(sans)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  fs::create_directories(dir_ / "truetype/dejavu");
  // A copy in the test's own folder keeps other installed fonts out of the list, so exactly one
  // entry can be expected.
  fs::copy_file(sans, dir_ / "truetype/dejavu/DejaVuSans.ttf");
  const std::vector<EngravingFont> fonts = ListTrueTypeFonts(dir_.string());
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].file, "truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(fonts[0].name, "DejaVu Sans");
}

}  // namespace
