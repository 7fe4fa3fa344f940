// The part's material in the built program: parts whose material names entries the material file
// does not hold are opened headless by a script and saved under new names; the saved files name
// the entries the program chose. The material file is written beforehand through the database's
// own functions; the part files are read and patched at the trailer's documented byte offsets,
// not through the program's part reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "tools/material/material_db.h"
#include "tools/material/material_records.h"

namespace {

namespace fs = std::filesystem;

// The part information sits 262 bytes into the 854-byte trailer, the last bytes of the file: the
// alloy (30 bytes), the family (30) and the hardness (12), each a length byte and its characters.
constexpr size_t kTrailer = 854, kInfo = 262;
struct Field {
  size_t offset, size;
};
constexpr Field kAlloy{0, 30}, kFamily{30, 30}, kHardness{60, 12};

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Counted(const std::vector<char>& file, Field f) {
  if (file.size() < kTrailer) return "<no trailer>";
  const char* p = file.data() + file.size() - kTrailer + kInfo + f.offset;
  const size_t n = static_cast<unsigned char>(p[0]);
  if (n >= f.size) return "<overlong>";
  return std::string(p + 1, n);
}

void PutCounted(std::vector<char>* file, Field f, const std::string& text) {
  char* p = file->data() + file->size() - kTrailer + kInfo + f.offset;
  std::fill(p, p + f.size, '\0');
  p[0] = char(text.size());
  std::copy(text.begin(), text.end(), p + 1);
}

CuttingDataRow Row(const char* hardness) {
  CuttingDataRow row{};
  SetFieldText(row.kind, sizeof row.kind, " 4");
  SetFieldText(row.hardness, sizeof row.hardness, hardness);
  SetFieldText(row.toolMaterial, sizeof row.toolMaterial, " 1");
  FormatFixedNumber(0.1, row.depth, sizeof row.depth);
  FormatFixedNumber(0.5, row.diameter, sizeof row.diameter);
  FormatFixedNumber(400, row.speed, sizeof row.speed);
  FormatFixedNumber(0.002, row.chipLoad, sizeof row.chipLoad);
  return row;
}

// The run's material file in its user folder: "Aluminium" 6061 and "Steel" with the alloys 1018
// (rows of 220 and 180 BHN, the latter sorting first) and 4140.
bool WriteMaterialFile(const programrun::PrivateHome& where) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", where.config.c_str(), 1);
  std::error_code ec;
  fs::create_directories(where.config + "/korvanex", ec);
  bool ok = OpenMaterialDB();
  if (ok) {
    const int16_t al = AddFamily("Aluminium");
    ok = al >= 0 && AddCuttingDataRow(al, AddAlloy(al, "6061"), Row("95 BHN"), "") >= 0;
    const int16_t steel = AddFamily("Steel");
    ok = ok && steel >= 0;
    ok = ok && AddCuttingDataRow(steel, AddAlloy(steel, "4140"), Row("300 BHN"), "") >= 0;
    const int16_t mild = ok ? AddAlloy(steel, "1018") : int16_t(-1);
    ok = ok && AddCuttingDataRow(steel, mild, Row("220 BHN"), "") >= 0;
    ok = ok && AddCuttingDataRow(steel, mild, Row("180 BHN"), "") >= 0;
    CloseMaterialDB();
  }
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  return ok && fs::exists(where.config + "/korvanex/" + kMaterialFileName);
}

struct MaterialCase {
  const char* name;
  const char* family;
  const char* alloy;
  const char* hardness;
  const char* savedFamily;
  const char* savedAlloy;
  const char* savedHardness;
};

TEST(PartMaterialProgram, OpenedPartsNameExistingEntriesWhenSaved) {
  const MaterialCase cases[] = {
      // The alloy is gone: the family's first alloy and its first row.
      {"gone-alloy", "Steel", "1030", "220 BHN", "Steel", "1018", "180 BHN"},
      // The family is gone too: the first family.
      {"gone-family", "Brass", "C360", "60 BHN", "Aluminium", "6061", "95 BHN"},
      // Entries that exist are kept as they are.
      {"kept", "Steel", "4140", "300 BHN", "Steel", "4140", "300 BHN"},
  };
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-partmaterial");
  ASSERT_FALSE(where.root.empty());
  ASSERT_TRUE(WriteMaterialFile(where));

  const std::vector<char> demo = ReadBytes(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx");
  ASSERT_GT(demo.size(), kTrailer);
  std::string script;
  for (const MaterialCase& c : cases) {
    std::vector<char> part = demo;
    PutCounted(&part, kFamily, c.family);
    PutCounted(&part, kAlloy, c.alloy);
    PutCounted(&part, kHardness, c.hardness);
    const std::string in = where.root + c.name + ".ekvx";
    std::ofstream(in, std::ios::binary).write(part.data(), std::streamsize(part.size()));
    script += "OPEN_FILE \"" + in + "\"\n";
    script += "SAVE_AS \"" + where.root + c.name + "-saved.ekvx\"\n";
    script += "@CMD NO_SAVE_CLOSE\n";
  }
  script += "@CMD EXIT\n";
  std::ofstream(where.root + "script.txt") << script;

  const programrun::ProgramRun run = programrun::RunProgram(
      KV_PROGRAM_BINARY, {"-s", where.root + "script.txt"}, where, {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const MaterialCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<char> saved = ReadBytes(where.root + c.name + "-saved.ekvx");
    ASSERT_GT(saved.size(), kTrailer) << run.output;
    EXPECT_EQ(Counted(saved, kFamily), c.savedFamily);
    EXPECT_EQ(Counted(saved, kAlloy), c.savedAlloy);
    EXPECT_EQ(Counted(saved, kHardness), c.savedHardness);
  }
  // The originals are not touched.
  EXPECT_EQ(Counted(ReadBytes(where.root + "gone-alloy.ekvx"), kAlloy), "1030");
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
