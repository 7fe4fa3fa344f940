// The material database over files in a temporary user folder: first run, foreign and damaged
// files, the version-3 upgrade, edits with their comments, and byte-exact round trips.
#include "tools/material/material_db.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/partio/file_locations.h"
#include "platform/resources.h"
#include "services/log.h"
#include "services/record_file.h"
#include "services/record_notes.h"
#include "services/res_access.h"
#include "tools/material/material_notes.h"
#include "tools/tests/material/material_test_home.h"

namespace fs = std::filesystem;

namespace {

// Collects the program's log lines, so that a test can look for a message. Global because the sink
// is a plain function.
std::vector<std::string> gLog;
void Sink(bool, const std::string& line) { gLog.push_back(line); }

// Unlike a row with fixed values, this one takes each number from the caller, because the sort
// order and the round trips depend on them.
CuttingDataRow Row(int kind, const char* hardness, int tool, double depth, double diameter, double speed,
                   double chip) {
  CuttingDataRow r{};
  char buf[8];
  std::snprintf(buf, sizeof buf, "%2d", kind);
  SetFieldText(r.kind, 3, buf);
  SetFieldText(r.hardness, 12, hardness);
  std::snprintf(buf, sizeof buf, "%2d", tool);
  SetFieldText(r.toolMaterial, 3, buf);
  FormatFixedNumber(depth, r.depth, 8);
  FormatFixedNumber(diameter, r.diameter, 7);
  FormatFixedNumber(speed, r.speed, 5);
  FormatFixedNumber(chip, r.chipLoad, 6);
  return r;
}

// Doesn't open the database in SetUp, since many tests first put a file of their own in its place.
// TearDown closes whatever the test left open.
class MaterialDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.Open("kvmdb");
    ASSERT_FALSE(HasFatalFailure());
    dir_ = home_.dir();
    gLog.clear();
    KvSetLogSink(&Sink);
  }
  void TearDown() override {
    // Closing can write the file and log lines, so it comes before the sink and the folder are
    // taken away.
    CloseMaterialDB();
    KvSetLogSink(nullptr);
    home_.Close();
  }
  std::string Folder() const { return dir_ + "config/korvanex/"; }
  std::string Db() const { return Folder() + "material.txt"; }
  // Reads in binary mode, so the "\r\n" line ends stay as they are in the file. A file that isn't
  // there reads as empty text.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the database is opened.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  bool Logged(const std::string& part) const {
    for (const std::string& l : gLog)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  materialtest::TestHome home_;
  std::string dir_;
};

TEST_F(MaterialDBTest, FirstRunCreatesMaterialTxtAndTheNextStartOpensIt) {
  ASSERT_TRUE(OpenMaterialDB());
  EXPECT_EQ(CountFamilies(), 0);
  CloseMaterialDB();
  // The first line is 14 bytes long and its second number says where the index begins, here right
  // behind it as there are no records. The index has ten unused entries, each naming the next one,
  // and the last ends the chain with -1.
  EXPECT_EQ(Read(Db()),
            "1,        14\r\n2,4,1,MATERIAL\r\n10,0,-1\r\n1,0,0,0\r\n2,0,0,0\r\n3,0,0,0\r\n4,0,0,0\r\n5,0,0,0\r\n"
            "6,0,0,0\r\n7,0,0,0\r\n8,0,0,0\r\n9,0,0,0\r\n-1,0,0,0\r\n");
  trFileLoc loc{};
  ASSERT_EQ(GetFileLoc(home_.user(), kMaterialFileSlot, &loc), noErr);
  // The stored name carries its length in name[0] and its characters from name[1] on.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(loc.name + 1), loc.name[0]), "ZivIRIV.txt");
  EXPECT_EQ(fs::path(loc.folder), fs::path(Folder()));
  const std::string before = Read(Db());
  ASSERT_TRUE(OpenMaterialDB());
  EXPECT_EQ(MaterialDB()->path, Db());
  CloseMaterialDB();
  // Opening and closing without an edit leaves every byte as it was, and no backup is made.
  EXPECT_EQ(Read(Db()), before);
  EXPECT_FALSE(fs::exists(Db() + ".bak"));
}

TEST_F(MaterialDBTest, AFileInTheWayIsKeptAside) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"another text file", "my shopping list\n"},
      {"an interrupted rewrite", "0,        14\r\n2,4,1,MATERIAL\r\n10,0,-1\r\n"},
      {"a database of another type", "1,        14\r\n2,4,1,PARTS\r\n0,4294967295,-1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(Db(), c.bytes);
    // With the name .bak taken, the file in the way has to go to .bak1. The older backup must not
    // be written over.
    Write(Db() + ".bak", "an older backup");
    gLog.clear();
    ASSERT_TRUE(OpenMaterialDB());
    CloseMaterialDB();
    EXPECT_EQ(Read(Db() + ".bak1"), c.bytes);
    EXPECT_EQ(Read(Db() + ".bak"), "an older backup");
    EXPECT_TRUE(Logged("kept as " + Db() + ".bak1"));
    std::string name;
    // The new file is recognised by the name in its header, so a database was really made where
    // the other file had been.
    EXPECT_TRUE(PeekRecordFileName(Db(), &name));
    EXPECT_EQ(name, "MATERIAL");
    // Removed so that the next case finds the name .bak1 free again.
    fs::remove(Db() + ".bak1");
  }
}

TEST_F(MaterialDBTest, AnEmptyFileIsReplacedWithoutMovingTheLocation) {
  Write(Db(), "");
  ASSERT_TRUE(OpenMaterialDB());
  CloseMaterialDB();
  // An empty file has nothing worth keeping, so no backup is made of it.
  EXPECT_FALSE(fs::exists(Db() + ".bak"));
  std::string name;
  EXPECT_TRUE(PeekRecordFileName(Db(), &name));
  trFileLoc loc{};
  // Unlike a first run without any file, this leaves the location slot empty.
  EXPECT_NE(GetFileLoc(home_.user(), kMaterialFileSlot, &loc), noErr);
}

TEST_F(MaterialDBTest, UnusableDatabasesAreRefusedAndLeftAlone) {
  const std::string head = "1,        14\r\n";
  const std::string cases[] = {
      // The header reads but the index does not: the file holds data, nothing is made over it.
      head + "2,4,1,MATERIAL\r\n99,4294967295,-1\r\n",
      // Data version 2 is too old.
      head + "2,2,1,MATERIAL\r\n0,4294967295,-1\r\n",
  };
  for (const std::string& bytes : cases) {
    Write(Db(), bytes);
    // These files carry the name MATERIAL and may hold the user's data. They are refused, where a
    // foreign file would be moved aside and replaced.
    EXPECT_FALSE(OpenMaterialDB());
    EXPECT_EQ(MaterialDB(), nullptr);
    EXPECT_EQ(Read(Db()), bytes);
    EXPECT_FALSE(fs::exists(Db() + ".bak"));
  }
}

TEST_F(MaterialDBTest, APreferredMaterialFileElsewhereIsNotUsed) {
  fs::create_directories(dir_ + "elsewhere");
  RecordFile* other = CreateRecordFile(dir_ + "elsewhere/mine.txt", 4, 1, "MATERIAL", kMaterialFileMask);
  ASSERT_TRUE(CloseRecordFile(other));
  // The preference points to a file with the same versions and mask as the one made next. The two
  // differ in type name and place.
  SaveFileLoc(home_.user(), kMaterialFileSlot, (dir_ + "elsewhere/").c_str(), "mine.txt");
  RecordFile* vido = CreateRecordFile(Folder() + "ZivIRIV.txt", 4, 1, "VIDO", kVidoFileMask);
  ASSERT_TRUE(CloseRecordFile(vido));
  ASSERT_TRUE(OpenMaterialDB());
  EXPECT_EQ(MaterialDB()->path, Folder() + "ZivIRIV.txt");
  EXPECT_EQ(MaterialDB()->name, "VIDO");
  CloseMaterialDB();
  // The same file as the preference, typed "VIDO": used.
  SaveFileLoc(home_.user(), kMaterialFileSlot, (dir_ + "elsewhere/").c_str(), "mine.txt");
  // The file at the preferred path is replaced by one of type "VIDO", so the path stays the same
  // and the type alone changes the outcome.
  fs::remove(dir_ + "elsewhere/mine.txt");
  vido = CreateRecordFile(dir_ + "elsewhere/mine.txt", 4, 1, "VIDO", kVidoFileMask);
  ASSERT_TRUE(CloseRecordFile(vido));
  ASSERT_TRUE(OpenMaterialDB());
  // The file in the program's folder still exists, so this also shows that a preferred file of the
  // right type goes first.
  EXPECT_EQ(MaterialDB()->path, dir_ + "elsewhere/mine.txt");
}

TEST_F(MaterialDBTest, FamiliesAndAlloysKeepTheirOrderAndSizes) {
  ASSERT_TRUE(OpenMaterialDB());
  ASSERT_EQ(AddFamily("Aluminium"), 0);
  ASSERT_EQ(AddFamily("Titanium"), 1);
  // The order ignores case: "steel" goes between Aluminium and Titanium, where a plain byte
  // comparison would put it last.
  EXPECT_EQ(AddFamily("steel"), 1);
  EXPECT_EQ(FindFamily("STEEL"), 1);
  EXPECT_EQ(FindFamily("Copper"), -1);
  const int16_t list = FindRecordOfType(MaterialDB(), kFamilyListType);
  const int32_t before = GetRecordSize(MaterialDB(), list);
  const int16_t at = AddFamily("Brass");
  MaterialFamily brass{};
  ASSERT_TRUE(GetFamily(at, &brass));
  // The list grows by the new line as it will be written: "Brass", a tab, the digits of its record
  // number and two bytes for the line end.
  EXPECT_EQ(GetRecordSize(MaterialDB(), list) - before,
            int32_t(std::string("Brass\t").size() + std::to_string(brass.dataRecord).size() + 2));
  // A new name can mean a new place: Brass at 1 becomes Zinc behind Titanium at 3. An index held
  // from before the call is no longer valid.
  EXPECT_EQ(RenameFamily(at, "Zinc"), 3);
  std::string name;
  ASSERT_TRUE(GetFamilyName(3, &name));
  EXPECT_EQ(name, "Zinc");
  ASSERT_EQ(AddAlloy(0, "7075"), 0);
  ASSERT_EQ(AddAlloy(0, "6061"), 0);
  // 6061 was put in front, so 7075 has moved from 0 to 1.
  EXPECT_EQ(FindAlloy(0, "7075"), 1);
  ASSERT_TRUE(GetAlloyComment(0, 0, &name));
  EXPECT_FALSE(name.empty());  // the default comment
  ASSERT_TRUE(SetAlloyComment(0, 0, "Aged"));
  MaterialAlloy a{};
  ASSERT_TRUE(GetAlloy(0, 0, &a));
  // The value -1 stands for an alloy without a list of row comments. The alloy's own comment is
  // kept in its description and needs no such list.
  EXPECT_EQ(int16_t(a.extraSection), -1);
  MaterialFamily alu{};
  ASSERT_TRUE(GetFamily(0, &alu));
  const int32_t alloySize = GetRecordSize(MaterialDB(), alu.dataRecord);
  MaterialAlloy renamed = a;
  SetFieldText(renamed.name, 30, "zzz");
  ASSERT_TRUE(SetAlloyRecord(0, 0, renamed));  // in place: not sorted again, size untouched
  EXPECT_TRUE(GetAlloyName(0, 0, &name));
  EXPECT_EQ(name, "zzz");
  EXPECT_EQ(GetRecordSize(MaterialDB(), alu.dataRecord), alloySize);
  // The record number is noted now, because the alloy that names it is gone after the deletion.
  const int16_t rows = a.dataSection;
  EXPECT_TRUE(DeleteFamily(0));  // its alloys, their rows and its alloy list go with it
  EXPECT_EQ(CountFamilies(), 3);
  // Type 0 marks a free entry, so the alloy's rows were released together with the family.
  EXPECT_EQ(GetRecordEntry(MaterialDB(), rows)->type, 0);
  EXPECT_FALSE(GetFamilyName(7, &name));
  std::vector<std::string> names;
  // The callback is a plain function pointer, so the lambda can't capture and gets the vector
  // through the context pointer.
  ForEachFamily([](int16_t, const std::string& n, void* c) { static_cast<std::vector<std::string>*>(c)->push_back(n); },
                &names);
  EXPECT_EQ(names, (std::vector<std::string>{"steel", "Titanium", "Zinc"}));
  // The family list's size is the length of its lines as written.
  int32_t lines = 0;
  for (int16_t i = 0; i < CountFamilies(); ++i) {
    MaterialFamily f{};
    GetFamily(i, &f);
    // The size is kept up to date by each edit and not worked out again, so a mistake in any add,
    // rename or delete above would show in this sum.
    lines += FamilyLineLength(f);
  }
  EXPECT_EQ(GetRecordSize(MaterialDB(), list), lines);
}

TEST_F(MaterialDBTest, RowsAndTheirComments) {
  ASSERT_TRUE(OpenMaterialDB());
  AddFamily("Steel");
  AddAlloy(0, "1018");
  // The two rows differ only in speed and chip load, which the sort order doesn't compare.
  const CuttingDataRow a = Row(4, "Soft", 1, 0.1, 0.5, 800, 0.004), b = Row(4, "Soft", 1, 0.1, 0.5, 300, 0.001);
  EXPECT_EQ(AddCuttingDataRow(0, 0, Row(2, "Hard", 1, 0.1, 0.5, 100, 0.002), ""), 0);
  EXPECT_EQ(AddCuttingDataRow(0, 0, a, "after"), 1);
  MaterialAlloy al{};
  GetAlloy(0, 0, &al);
  // The first comment of an alloy creates its comment list. The row added without a comment before
  // it didn't.
  ASSERT_NE(int16_t(al.extraSection), -1);
  // Equal in every compared field: in front of it, and its comment moves up with it.
  EXPECT_EQ(AddCuttingDataRow(0, 0, b, "front"), 1);
  CuttingDataRow got{};
  ASSERT_TRUE(GetCuttingDataRow(0, 0, 1, &got));
  EXPECT_EQ(std::memcmp(&got, &b, sizeof got), 0);
  Handle notes = GetRecordData(MaterialDB(), al.extraSection);
  EXPECT_EQ(FindRowComment(notes, 1), "front");
  // Comments are found by row index, so putting row b in at 1 must renumber the comment of row a
  // from 1 to 2.
  EXPECT_EQ(FindRowComment(notes, 2), "after");
  EXPECT_EQ(GetRecordSize(MaterialDB(), al.extraSection), RowCommentListLength(notes));
  // Three rows of 60 bytes each.
  EXPECT_EQ(GetRecordSize(MaterialDB(), al.dataSection), 180);
  // A comment is shown only for a row whose flag is set (the caller keeps the flag).
  EXPECT_EQ(GetRowComment(0, 0, 1), "");
  // Takes "front" away with its row and moves "after" from 2 back to 1.
  ASSERT_TRUE(DeleteCuttingDataRow(0, 0, 1));
  EXPECT_EQ(FindRowComment(GetRecordData(MaterialDB(), al.extraSection), 1), "after");
  // Kind 9 sorts behind kind 4, so the replaced row goes from 0 to 1. The commented row moves to
  // 0, and its comment with it.
  EXPECT_EQ(ReplaceCuttingDataRow(0, 0, 0, Row(9, "Hard", 1, 0.1, 0.5, 100, 0.002), ""), 1);
  EXPECT_EQ(FindRowComment(GetRecordData(MaterialDB(), al.extraSection), 0), "after");
  // Deleting the only commented row frees the comment list.
  ASSERT_TRUE(DeleteCuttingDataRow(0, 0, 0));
  // Read again, because the copy in al still names the comment list that was just freed.
  GetAlloy(0, 0, &al);
  EXPECT_EQ(int16_t(al.extraSection), -1);
  EXPECT_EQ(FindRecordOfType(MaterialDB(), kNoteListType), -1);
  // What remains is the row of kind 9, which never had a comment.
  EXPECT_EQ(CountRows(0, 0), 1);
  EXPECT_FALSE(DeleteCuttingDataRow(0, 0, 5));
  // The family has one alloy, so alloy 3 doesn't exist and nothing is added.
  EXPECT_EQ(AddCuttingDataRow(0, 3, a, ""), -1);
  // A flagged row shows its comment; deleting an uncommented row in front moves it down.
  CuttingDataRow flagged = Row(11, "Soft", 1, 0.1, 0.5, 800, 0.004);
  // Set by hand: adding a row with a comment stores the text but leaves the flag to the caller.
  flagged.commentFlag = 1;
  ASSERT_EQ(AddCuttingDataRow(0, 0, flagged, "kept"), 1);
  EXPECT_EQ(GetRowComment(0, 0, 1), "kept");
  ASSERT_TRUE(DeleteCuttingDataRow(0, 0, 0));
  EXPECT_EQ(GetRowComment(0, 0, 0), "kept");
  EXPECT_EQ(GetEntryNote(0, -1, 0, flagged), "");
}

TEST_F(MaterialDBTest, RoundTripReadsBackEqualAndAClosedAgainFileStaysTheSame) {
  ASSERT_TRUE(OpenMaterialDB());
  AddFamily("Steel");
  AddFamily("Aluminium");
  // Aluminium has sorted in front of Steel, so family 0 is Aluminium from here on and the alloy
  // 1018 goes to Steel at 1.
  AddAlloy(0, "6061");
  AddAlloy(0, "7075");
  AddAlloy(1, "1018");
  // The return inside the comment must not end the alloy's line in the file, so this checks that
  // it survives writing and reading.
  SetAlloyComment(0, 1, "Aircraft\rgrade");
  AddCuttingDataRow(0, 0, Row(1, "T6", 2, 0.1, 0.25, 900, 0.003), "first");
  AddCuttingDataRow(0, 0, Row(4, "T6", 1, 0.05, 0.5, 800, 0.004), "");
  AddCuttingDataRow(0, 1, Row(11, "T73", 3, 2, 0.75, 700, 0.005), "dry");
  AddCuttingDataRow(1, 0, Row(0, "Soft", 1, 0.2, 0.375, 350, 0.002), "flood");
  AddCuttingDataRow(1, 0, Row(2, "Soft", 5, 0.2, 0.375, 300, 0.002), "");
  // Copies of everything the database holds, independent of its lists, so they stay valid after
  // the database is closed.
  struct Snapshot {
    std::vector<MaterialFamily> families;
    std::vector<MaterialAlloy> alloys;
    std::vector<CuttingDataRow> rows;
    std::vector<std::string> comments;
  };
  // Walks families, alloys and rows in index order, so two snapshots can be compared place by
  // place.
  auto take = [] {
    Snapshot s;
    for (int16_t f = 0; f < CountFamilies(); ++f) {
      MaterialFamily fm{};
      GetFamily(f, &fm);
      s.families.push_back(fm);
      for (int16_t a = 0; a < CountAlloys(f); ++a) {
        MaterialAlloy al{};
        GetAlloy(f, a, &al);
        s.alloys.push_back(al);
        Handle notes = al.extraSection == -1 ? nullptr : GetRecordData(MaterialDB(), al.extraSection);
        for (int16_t r = 0; r < CountRows(f, a); ++r) {
          CuttingDataRow row{};
          GetCuttingDataRow(f, a, r, &row);
          s.rows.push_back(row);
          // Read straight from the comment list. GetRowComment would give empty text here, as none
          // of these rows has its flag set.
          s.comments.push_back(notes ? FindRowComment(notes, r) : "");
        }
      }
    }
    return s;
  };
  const Snapshot before = take();
  ASSERT_EQ(before.families.size(), 2u);
  ASSERT_EQ(before.alloys.size(), 3u);
  ASSERT_EQ(before.rows.size(), 5u);
  CloseMaterialDB();
  const std::string bytes = Read(Db());
  ASSERT_TRUE(OpenMaterialDB());
  const Snapshot after = take();
  // The sizes are asserted before the loops, since the loops index both vectors.
  ASSERT_EQ(after.families.size(), before.families.size());
  for (size_t i = 0; i < before.families.size(); ++i)
    EXPECT_EQ(std::memcmp(&after.families[i], &before.families[i], sizeof(MaterialFamily)), 0) << i;
  ASSERT_EQ(after.alloys.size(), before.alloys.size());
  for (size_t i = 0; i < before.alloys.size(); ++i)
    EXPECT_EQ(std::memcmp(&after.alloys[i], &before.alloys[i], sizeof(MaterialAlloy)), 0) << i;
  ASSERT_EQ(after.rows.size(), before.rows.size());
  for (size_t i = 0; i < before.rows.size(); ++i)
    EXPECT_EQ(std::memcmp(&after.rows[i], &before.rows[i], sizeof(CuttingDataRow)), 0) << i;
  EXPECT_EQ(after.comments, before.comments);
  // The comments in row order: "first" and an empty one for 6061, "dry" for 7075, then "flood" and
  // an empty one for 1018.
  EXPECT_EQ(after.comments, (std::vector<std::string>{"first", "", "dry", "flood", ""}));
  // Memory runs short: unchanged lists are released and read again on their next use.
  EXPECT_GT(PurgeMaterialLists(nullptr), 0);
  // Taking the snapshot touches each list and so reads the released ones back in.
  const Snapshot reloaded = take();
  EXPECT_EQ(reloaded.rows.size(), before.rows.size());
  CloseMaterialDB();
  EXPECT_EQ(Read(Db()), bytes);
  // Rewritten, once with every list copied as it lies and once with every list written again
  // from memory: the same bytes both times.
  for (bool rewrite : {false, true}) {
    ASSERT_TRUE(OpenMaterialDB());
    RecordFile* f = MaterialDB();
    // Follows the chain of used entries to -1. GetRecordData loads a list before it is marked
    // dirty, so there is something in memory to write again.
    for (int16_t i = f->usedHead; i != -1; i = f->entries[size_t(i)].next)
      if (rewrite && GetRecordData(f, i)) SetRecordDirty(f, i, true);
    // Makes closing rewrite the file even when no list is dirty. Without it the first pass would
    // leave the old file in place and prove nothing.
    f->modified = 1;
    CloseMaterialDB();
    EXPECT_EQ(Read(Db()), bytes) << rewrite;
  }
}

TEST_F(MaterialDBTest, VersionThreeFileIsUpgraded) {
  // Families, alloys in the old "%s\t%i\t%s" form, and rows as version-3 lines.
  const std::string fam = "Aluminium\t1\r\n";
  // The old line has the name, the number of the row record and the comment. It has no column for
  // a comment list yet.
  const std::string alloys = "6061\t2\tAged\r\n";
  const std::string rows =
      "Aluminium\t6061\t150 BHN\t\t4\t0.100000\tHSS\t0.500000\t800.000000\t0.004000\tnote\r\n"
      "Aluminium\t6061\t150 BHN\t\t0\t0.200000\tHSS\t0.250000\t600.000000\t0.002000\t\r\n";
  const std::string records = fam + alloys + rows;
  // The offsets in the index are stored combined with this mask by exclusive or, so the test has
  // to do the same for the file to be readable.
  const uint32_t m = kMaterialFileMask;
  // The records follow the 14-byte first line: families at 14, alloys at 27 and rows at 40, since
  // the first two are 13 bytes each.
  const size_t p0 = 14, p1 = p0 + fam.size(), p2 = p1 + alloys.size();
  // The first line gives the place of the index, which follows directly after the last record.
  std::string file = FormatRecordStateLine(1, int32_t(14 + records.size())) + records;
  file += "2,3,1,MATERIAL\r\n3,4294967295,0\r\n";
  // Each index line holds the next entry, the type, the masked offset and the size. The chain runs
  // from entry 0 through 1 to 2, where -1 ends it.
  file += "1,1," + std::to_string(p0 ^ m) + "," + std::to_string(fam.size()) + "\r\n";
  file += "2,2," + std::to_string(p1 ^ m) + "," + std::to_string(alloys.size()) + "\r\n";
  file += "-1,3," + std::to_string(p2 ^ m) + "," + std::to_string(rows.size()) + "\r\n";
  Write(Db(), file);
  // The first pass converts the file and writes it on closing. The second opens the result, so the
  // same checks cover both the conversion and what was stored.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "upgraded" : "read back");
    ASSERT_TRUE(OpenMaterialDB());
    EXPECT_EQ(MaterialDB()->dataVersion, 4);
    MaterialAlloy a{};
    ASSERT_TRUE(GetAlloy(0, 0, &a));
    EXPECT_EQ(int16_t(a.extraSection), -1);
    EXPECT_EQ(FieldText(a.description, 256), "Aged");
    ASSERT_EQ(CountRows(0, 0), 2);
    CuttingDataRow r{};
    ASSERT_TRUE(GetCuttingDataRow(0, 0, 0, &r));
    EXPECT_EQ(FieldText(r.kind, 3), " 4");  // file order, not sorted again
    // The old text "0.100000" is fitted to the field: three decimals, with blanks in front up to
    // seven characters.
    EXPECT_EQ(FieldText(r.depth, 8), "  0.100");
    // The old line names the tool material, here HSS, and the new field holds its number.
    EXPECT_EQ(FieldText(r.toolMaterial, 3), " 1");
    EXPECT_EQ(FieldText(r.speed, 5), " 800");
    ASSERT_TRUE(GetCuttingDataRow(0, 0, 1, &r));
    // Kind 0 of an old line becomes a blank field and not " 0".
    EXPECT_EQ(FieldText(r.kind, 3), "  ");
    // Two rows of 60 bytes each, the size of the new form and not of the old text lines.
    EXPECT_EQ(GetRecordSize(MaterialDB(), a.dataSection), 120);
    CloseMaterialDB();
  }
  EXPECT_NE(Read(Db()).find("2,4,1,MATERIAL\r\n"), std::string::npos);
  // The alloy line now has a third column between the record number and the comment, and -1 there
  // says that it has no comment list.
  EXPECT_NE(Read(Db()).find("6061\t2\t-1\tAged\r\n"), std::string::npos);
}

}  // namespace
