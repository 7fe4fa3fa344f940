// The file preferences record and the reader choices as the preferences module reads and writes
// them: the record made with its defaults, the material path joined and split at either
// separator, records of another size refused, and the reader choices normalised as the import
// reads them, a damaged record made again.
#include "document/prefs/file_io_prefs.h"

#include <gtest/gtest.h>

#include "document/partio/file_locations.h"
#include "document/tests/partio/partio_fixture.h"
#include "platform/le_bytes.h"

namespace parttest {
namespace {

class FileIOPrefsTest : public PartFlowTest {};

// Lays a at byte 0, b at 4 and c at 8, lowest byte first whatever the host's byte order. The cast
// to uint32_t before the shift keeps the bit pattern of a negative value. Triple(1, 7, 5) is 01 00
// 00 00 07 00 00 00 05 00 00 00.
std::vector<uint8_t> Triple(int32_t a, int32_t b, int32_t c) {
  std::vector<uint8_t> out(12);
  for (int i = 0; i < 4; ++i) {
    out[size_t(i)] = uint8_t(uint32_t(a) >> (8 * i));
    out[size_t(4 + i)] = uint8_t(uint32_t(b) >> (8 * i));
    out[size_t(8 + i)] = uint8_t(uint32_t(c) >> (8 * i));
  }
  return out;
}

TEST_F(FileIOPrefsTest, FirstReadMakesTheRecordWithItsDefaultsAndJoinsThePath) {
  std::string path;
  const std::vector<uint8_t> b = GetFileIOPrefs(&path);
  ASSERT_EQ(b.size(), kFileIOPrefsSize);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 0);
  EXPECT_DOUBLE_EQ(GetLEDouble(b.data() + 2), 20.0);
  EXPECT_EQ(b[2837], 1);
  EXPECT_EQ(b[2840], 1);
  EXPECT_DOUBLE_EQ(GetLEDouble(b.data() + 2850), 20.0);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + kFileIOMaterialName), "ZivIRIV.txt");
  const std::string folder(reinterpret_cast<const char*>(b.data() + kFileIOMaterialFolder));
  ASSERT_FALSE(folder.empty());
  // The stored folder may already end in a slash, so one is put in just when it is missing;
  // otherwise the expected path could hold two.
  EXPECT_EQ(path, folder + (folder.back() == '/' ? "" : "/") + "ZivIRIV.txt");
  EXPECT_EQ(ResBytes(user_, FourCC("EngD"), kFileIOPrefsId), b);
}

TEST_F(FileIOPrefsTest, StoringSplitsThePathAtItsLastSeparator) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  // The cases share one record and run in order: the second and third expect the folder left by
  // the first, and the third the name left by the second. The folder keeps its trailing separator,
  // so folder and name joined give the path back.
  for (const Case& c : {Case{"/srv/data/steel.txt", "/srv/data/", "steel.txt"},
                        Case{"only.txt", "/srv/data/", "only.txt"},  // the folder stays
                        Case{"", "/srv/data/", "only.txt"},          // nothing changes
                        Case{"C:\\cut\\alu.txt", "C:\\cut\\", "alu.txt"}}) {
    std::vector<uint8_t> b = GetFileIOPrefs(nullptr);
    // Byte 1 is 0 in a new record; a 1 here shows that the caller's bytes are stored along with
    // the path.
    b[1] = 1;
    ASSERT_TRUE(SetFileIOPrefs(b, c.path)) << c.path;
    const std::vector<uint8_t> stored = ResBytes(user_, FourCC("EngD"), kFileIOPrefsId);
    ASSERT_EQ(stored.size(), kFileIOPrefsSize);
    EXPECT_EQ(stored[1], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(stored.data() + kFileIOMaterialFolder), c.folder) << c.path;
    EXPECT_STREQ(reinterpret_cast<const char*>(stored.data() + kFileIOMaterialName), c.name) << c.path;
  }
  EXPECT_FALSE(SetFileIOPrefs(std::vector<uint8_t>(100, 0), "/x/y.txt"));
}

TEST_F(FileIOPrefsTest, ReaderChoicesAreNormalisedAndADamagedRecordIsMadeAgain) {
  struct Case {
    std::vector<uint8_t> stored;
    int32_t first, second;
    std::vector<uint8_t> after;
  };
  // The second stored value gives first, where 1 stays 1 and 7 reads as 0; the third gives second,
  // where 5 reads as 1. Reading leaves a 12-byte record as it was, while eight bytes, or no
  // record, end as Triple(1, 0, 0).
  for (const Case& c : {Case{Triple(1, 1, 0), 1, 0, Triple(1, 1, 0)}, Case{Triple(1, 7, 5), 0, 1, Triple(1, 7, 5)},
                        Case{Triple(0, 0, 1), 0, 1, Triple(0, 0, 1)},
                        Case{std::vector<uint8_t>(8, 9), 0, 0, Triple(1, 0, 0)},
                        Case{{}, 0, 0, Triple(1, 0, 0)}}) {
    RemoveAllResInFile(user_, FourCC("TRAN"));
    if (!c.stored.empty()) AddRes(user_, FourCC("TRAN"), 0, c.stored);
    int32_t first = -1, second = -1;
    LoadTranslationPrefs(&first, &second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(ResBytes(user_, FourCC("TRAN"), 0), c.after);
  }
  // The last case left a record in place, so this save has one to write to; its arguments land in
  // the second and third values.
  SaveTranslationPrefs(1, 0);
  EXPECT_EQ(ResBytes(user_, FourCC("TRAN"), 0), Triple(1, 1, 0));
  RemoveAllResInFile(user_, FourCC("TRAN"));
  SaveTranslationPrefs(1, 1);  // only an existing record is written
  EXPECT_FALSE(HasRes(user_, FourCC("TRAN"), 0));
}

}  // namespace
}  // namespace parttest
