// The material file's element codecs, by tables of lines, and the lists through a record file
// the tests write.
#include "tools/material/material_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/memory.h"
#include "services/record_file.h"
#include "services/record_notes.h"
#include "toolkit/handle_array.h"
#include "tools/material/material_notes.h"

namespace fs = std::filesystem;

namespace {

// Returns all width bytes of a field, terminator included. Comparing these shows where the NUL
// stands, which a comparison as C text would not.
std::string Bytes(const char* field, size_t width) { return std::string(field, width); }

TEST(MaterialCodecs, FixedNumbers) {
  struct Case {
    double value;
    // The width counts the terminator: 0.5 in 8 bytes gives a point, six digits and the NUL.
    // Digits that do not fit after the point are cut, not rounded, so 0.123456789 ends in 6 and
    // not in 7.
    size_t width;
    std::string bytes;
    bool fits;
  } cases[] = {
      {0.5, 8, std::string(".500000\0", 8), true},
      {0.05, 8, std::string(".050000\0", 8), true},
      {12.5, 7, std::string("12.500\0", 7), true},
      {-12.5, 7, std::string("12.500\0", 7), true},  // no sign
      {800, 5, std::string("800.\0", 5), true},
      {1234, 5, std::string("1234\0", 5), true},
      {12345, 5, std::string("1234\0", 5), false},  // the digits before the point do not fit
      {10000, 5, std::string("1000\0", 5), false},
      {0.004, 6, std::string(".0040\0", 6), true},
      {0.123456789, 8, std::string(".123456\0", 8), true},
  };
  for (const Case& c : cases) {
    char field[16];
    // The fill makes an unwritten byte visible. The widest case is 8, so field[c.width] still lies
    // inside the 16 bytes and serves as a guard.
    std::memset(field, 'x', sizeof field);
    // A false result does not mean an empty field: 12345 in 5 bytes returns false and still leaves
    // the first four digits and a NUL. A caller that ignores the result stores 1234.
    EXPECT_EQ(FormatFixedNumber(c.value, field, c.width), c.fits) << c.value;
    EXPECT_EQ(Bytes(field, c.width), c.bytes) << c.value;
    EXPECT_EQ(field[c.width], 'x') << c.value;  // nothing written beyond the field
  }
}

// Each line is parsed, checked field by field and printed again. The back column differs from the
// line wherever parsing normalises it, through a cut name, a missing number or leading zeros.
TEST(MaterialCodecs, LinesOfTheTextLists) {
  // Family: "%s\t%i".
  struct Fam {
    std::string line, name;
    // A family line without a number gives record 0. This differs from the alloys below, where an
    // empty number column gives -1.
    int16_t record;
    std::string back;
  } fams[] = {
      {"Brass\t12", "Brass", 12, "Brass\t12"},
      {"Steel", "Steel", 0, "Steel\t0"},
      {std::string(40, 'n') + "\t3", std::string(29, 'n'), 3, std::string(29, 'n') + "\t3"},
      {"Lead\t007", "Lead", 7, "Lead\t7"},  // re-prints shorter than it was written
  };
  for (const Fam& c : fams) {
    const MaterialFamily f = ParseFamilyLine(c.line);
    EXPECT_EQ(FieldText(f.name, 30), c.name);
    EXPECT_EQ(int16_t(f.dataRecord), c.record);
    EXPECT_EQ(FormatFamilyLine(f), c.back);
  }
  MaterialFamily brass = ParseFamilyLine("Brass\t12");
  // Eight characters of "Brass", tab and "12", plus 2 for the CR LF that ends the line in the
  // file.
  EXPECT_EQ(FamilyLineLength(brass), 10);

  // Alloy, current "%s\t%i\t%i\t%s" and version 3 "%s\t%i\t%s".
  struct Alloy {
    // Chooses the parser only. Both layouts print through FormatAlloyLine, so a version 3 line
    // comes back with four columns and -1 for the section it did not have.
    bool old;
    std::string line, name;
    int16_t data, extra;
    // The description is the last column and may hold a CR, which parsing and printing must leave
    // in place; it does not end the line here.
    std::string description, back;
  } alloys[] = {
      {false, "6061\t4\t7\tAged\rhard", "6061", 4, 7, "Aged\rhard", "6061\t4\t7\tAged\rhard"},
      {false, "7075\t\t\t", "7075", -1, -1, "", "7075\t-1\t-1\t"},
      {false, "", "", -1, -1, "", "\t-1\t-1\t"},
      {true, "2024\t9\tAircraft", "2024", 9, -1, "Aircraft", "2024\t9\t-1\tAircraft"},
  };
  for (const Alloy& c : alloys) {
    const MaterialAlloy a = c.old ? ParseOldAlloyLine(c.line) : ParseAlloyLine(c.line);
    EXPECT_EQ(FieldText(a.name, 30), c.name) << c.line;
    EXPECT_EQ(int16_t(a.dataSection), c.data) << c.line;
    EXPECT_EQ(int16_t(a.extraSection), c.extra) << c.line;
    EXPECT_EQ(FieldText(a.description, 256), c.description) << c.line;
    EXPECT_EQ(FormatAlloyLine(a), c.back) << c.line;
  }

  // Row comments "%d\t%s": a tab cuts the text, 49 characters at most, an empty key is -1.
  struct Note {
    std::string line;
    int16_t row;
    std::string text;
  } notes[] = {
      {"3\tdry cut", 3, "dry cut"},
      {"12\tone\ttwo", 12, "one"},
      {"\torphan", -1, "orphan"},
      {"5\t" + std::string(60, 'c'), 5, std::string(49, 'c')},
  };
  for (const Note& c : notes) {
    const RowComment n = ParseRowCommentLine(c.line);
    EXPECT_EQ(int16_t(n.row), c.row) << c.line;
    EXPECT_EQ(FieldText(n.text, 50), c.text) << c.line;
    // The length is that of the printed line, not of the one parsed: digits, tab, kept text and CR
    // LF. "\torphan" has 7 characters, but its key prints as -1, so the result is 2 + 1 + 6 + 2 =
    // 11.
    EXPECT_EQ(RowCommentLineLength(n), int32_t(std::to_string(c.row).size() + 1 + c.text.size() + 2)) << c.line;
  }
}

// An old row line carries family and alloy in front of the row's own columns. The numbers are
// reprinted right-aligned with fewer decimals: 0.100000 becomes "  0.100" in the depth, and
// 800.000000 becomes " 800" in the speed. A kind of 0 turns into two blanks, and both tool names
// used here give " 1".
TEST(MaterialCodecs, VersionThreeRows) {
  struct Case {
    std::string line;
    std::string hardness, label, kind, depth, tool, diameter, speed, chip;
    // Set when a number lost characters. 1000.000 needs 8 characters and the depth holds 7 before
    // its NUL, so "1000.00" remains; 12345 keeps four digits in the speed.
    bool cut;
  } cases[] = {
      {"Aluminium\t6061\t150 BHN\t\t4\t0.100000\tHSS\t0.500000\t800.000000\t0.004000\tnote", "150 BHN", "", " 4",
       "  0.100", " 1", " 0.500", " 800", "0.004", false},
      {"Steel\t1018\tSoft\tB\t0\t0.250000\tCarbide\t0.375000\t350.000000\t0.002000\t", "Soft", "B", "  ", "  0.250",
       " 1", " 0.375", " 350", "0.002", false},
      // A depth of 1000 and a speed of 12345 are cut inside their fields, never beyond them.
      {"Steel\t1018\tSoft\t\t2\t1000.000000\tHSS\t12.500000\t12345.000000\t0.010000\t", "Soft", "", " 2", "1000.00",
       " 1", "12.500", "1234", "0.010", true},
  };
  for (const Case& c : cases) {
    const OldRowLine r = ParseOldRowLine(c.line);
    EXPECT_EQ(r.length, int32_t(c.line.size()) + 2) << c.line;  // the "%f" form re-prints to itself
    EXPECT_EQ(r.cut, c.cut) << c.line;
    EXPECT_EQ(FieldText(r.row.hardness, 12), c.hardness);
    EXPECT_EQ(FieldText(r.row.label2, 10), c.label);
    EXPECT_EQ(FieldText(r.row.kind, 3), c.kind);
    EXPECT_EQ(FieldText(r.row.depth, 8), c.depth);
    EXPECT_EQ(FieldText(r.row.toolMaterial, 3), c.tool);
    EXPECT_EQ(FieldText(r.row.diameter, 7), c.diameter);
    EXPECT_EQ(FieldText(r.row.speed, 5), c.speed);
    EXPECT_EQ(FieldText(r.row.chipLoad, 6), c.chip);
    // The flag stays 0 even for the first line, which ends in a note; the parser does not mark the
    // row as commented by itself.
    EXPECT_EQ(r.row.commentFlag, 0);
  }
}

// Kind and tool are passed as the two-character text the field holds, with a leading blank for one
// digit.
CuttingDataRow Row(const char* kind, const char* hardness, const char* tool, double depth, double diameter,
                   double speed = 100, const char* label = "") {
  // Zeroing gives the members not set below, such as chipLoad and commentFlag, a known value. The
  // round trip compares rows byte by byte and would otherwise depend on stack contents.
  CuttingDataRow r{};
  SetFieldText(r.kind, 3, kind);
  SetFieldText(r.hardness, 12, hardness);
  SetFieldText(r.toolMaterial, 3, tool);
  FormatFixedNumber(depth, r.depth, 8);
  FormatFixedNumber(diameter, r.diameter, 7);
  FormatFixedNumber(speed, r.speed, 5);
  SetFieldText(r.label2, 10, label);
  return r;
}

// The keys count in this order: kind, hardness without regard to case, tool, depth, diameter. In
// several cases the later keys point the other way, so that only the earlier one can give the
// expected sign. Speed and label take no part: rows that differ only there compare equal.
TEST(MaterialCodecs, RowOrder) {
  struct Case {
    CuttingDataRow a, b;
    int sign;
  } cases[] = {
      {Row(" 2", "z", " 9", 9, 9), Row("10", "a", " 1", 0.1, 0.1), -1},  // kind by value, not text
      {Row(" 4", "Soft", " 1", 1, 1), Row(" 4", "SOFT", " 1", 1, 1), 0},
      {Row(" 4", "150", " 1", 1, 1), Row(" 4", "150 BHN", " 1", 0.1, 0.1), -1},
      {Row(" 4", "a", " 2", 0.1, 0.1), Row(" 4", "a", "10", 0.1, 0.1), -1},
      {Row(" 4", "a", " 2", 0.05, 5), Row(" 4", "a", " 2", 0.5, 0.1), -1},
      {Row(" 4", "a", " 2", 0.5, 0.25), Row(" 4", "a", " 2", 0.5, 0.125), 1},
      {Row(" 4", "a", " 2", 0.5, 0.25, 100, "x"), Row(" 4", "a", " 2", 0.5, 0.25, 900, "y"), 0},
  };
  for (const Case& c : cases) {
    const int got = CompareCuttingDataRows(&c.a, &c.b);
    // Only the sign of the result matters, so it is reduced to -1, 0 or 1. The swapped call must
    // give the opposite sign, because sorted insertion relies on a consistent order.
    EXPECT_EQ((got > 0) - (got < 0), c.sign);
    const int back = CompareCuttingDataRows(&c.b, &c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

class MaterialLists : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::path(::testing::TempDir()) / "kvmatXXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so the folder's real name is known
    // only after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "material.txt").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Read() const {
    // Binary mode keeps CR LF and the byte 29 as they are in the file; the tests search for these
    // bytes.
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The stream is a temporary and closes at the end of the statement, so the bytes are in the file
  // before the caller opens it.
  void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes; }
  fs::path dir_;
  std::string path_;
};

TEST_F(MaterialLists, EveryKindRoundTripsThroughTheFile) {
  RecordFile* f = CreateRecordFile(path_, 4, 1, "MATERIAL", kMaterialFileMask);
  ASSERT_NE(f, nullptr);
  // The kinds belong to the open file, so they are registered again after the second open, before
  // any list is fetched.
  RegisterMaterialListKinds(f);
  // The order of creation sets the record numbers: the rows become record 2 and the notes record
  // 3, which the alloy line searched for below spells out.
  const int16_t fam = NewRecord(f, kFamilyListType), al = NewRecord(f, kAlloyListType);
  const int16_t rows = NewRecord(f, kRowListType), notes = NewRecord(f, kNoteListType);
  // The lists are linked by record number: the family line names the alloy list, and the alloy
  // line names the row list and the note list.
  MaterialFamily fm = ParseFamilyLine("Aluminium\t" + std::to_string(al));
  HandleArrayInsertSorted(GetRecordData(f, fam), &fm, &CompareFamilies);
  // Inserting into the handle does not set the record's size here; the test sets it to the length
  // of the printed line.
  SetRecordSize(f, fam, FamilyLineLength(fm));
  MaterialAlloy a = ParseAlloyLine("6061\t" + std::to_string(rows) + "\t" + std::to_string(notes) + "\tline one\rline two");
  HandleArrayInsertSorted(GetRecordData(f, al), &a, &CompareAlloys);
  SetRecordSize(f, al, AlloyLineLength(a));
  const CuttingDataRow r1 = Row(" 1", "150 BHN", " 2", 0.1, 0.5), r2 = Row(" 4", "150 BHN", " 2", 0.1, 0.5);
  // Inserted in the wrong order on purpose: kind 4 first, then kind 1. After loading, r1 must be
  // item 0.
  HandleArrayInsertSorted(GetRecordData(f, rows), &r2, &CompareCuttingDataRows);
  HandleArrayInsertSorted(GetRecordData(f, rows), &r1, &CompareCuttingDataRows);
  // Rows have a fixed length and no line end: 2 rows of 60 bytes.
  SetRecordSize(f, rows, 120);
  RowComment n = ParseRowCommentLine("1\tcoolant\ron");
  HandleArrayInsertSorted(GetRecordData(f, notes), &n, &CompareRowComments);
  SetRecordSize(f, notes, RowCommentListLength(GetRecordData(f, notes)));
  ASSERT_TRUE(CloseRecordFile(f));
  const std::string bytes = Read();
  // The CR of a text is the byte 29 in the file.
  EXPECT_NE(bytes.find("6061\t2\t3\tline one\x1dline two\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("1\tcoolant\x1don\r\n"), std::string::npos);

  f = OpenRecordFile(path_, kMaterialFileMask);
  ASSERT_NE(f, nullptr);
  RegisterMaterialListKinds(f);
  EXPECT_EQ(FindRecordOfType(f, kFamilyListType), fam);
  MaterialFamily fb{};
  ASSERT_TRUE(HandleArrayGetItem(GetRecordData(f, fam), 0, &fb));
  EXPECT_EQ(std::memcmp(&fb, &fm, sizeof fb), 0);
  MaterialAlloy ab{};
  ASSERT_TRUE(HandleArrayGetItem(GetRecordData(f, al), 0, &ab));
  EXPECT_EQ(std::memcmp(&ab, &a, sizeof ab), 0);
  ASSERT_EQ(HandleArrayCount(GetRecordData(f, rows)), 2);
  CuttingDataRow rb[2]{};
  ASSERT_TRUE(HandleArrayGetItem(GetRecordData(f, rows), 0, &rb[0]));
  ASSERT_TRUE(HandleArrayGetItem(GetRecordData(f, rows), 1, &rb[1]));
  EXPECT_EQ(std::memcmp(&rb[0], &r1, 60), 0);
  EXPECT_EQ(std::memcmp(&rb[1], &r2, 60), 0);
  EXPECT_EQ(FindRowComment(GetRecordData(f, notes), 1), "coolant\ron");
  // A row without a comment gives an empty text, not an error.
  EXPECT_EQ(FindRowComment(GetRecordData(f, notes), 0), "");
  ASSERT_TRUE(CloseRecordFile(f));
  EXPECT_EQ(Read(), bytes);  // nothing changed: not rewritten
}

TEST_F(MaterialLists, ListsThatDoNotFitTheirLengthStopInsideTheirBytes) {
  // Lines written with leading zeros re-print shorter than they are: the load must stop at the
  // record's own end, not run into the index. The row list holds 61 bytes: one row is kept.
  const std::string fam = "Lead\t0001\r\nTin\t0002\r\n";  // 20 bytes; re-printed 8 + 7
  const std::string rows = std::string(60, 'r') + "x";
  const std::string records = fam + rows;
  // The index position counts from the start of the file, so the 14 bytes of the state line come
  // before the records.
  const int32_t indexAt = int32_t(14 + records.size());
  std::string file = FormatRecordStateLine(1, indexAt) + records;
  // The index stores record positions XORed with the mask, so a file written by hand must do the
  // same. 14 is the position right behind the state line.
  file += "2,4,1,MATERIAL\r\n2,4294967295,0\r\n1,1," + std::to_string(14u ^ kMaterialFileMask) + ",20\r\n-1,3," +
          std::to_string(34u ^ kMaterialFileMask) + ",61\r\n";
  Write(file);
  RecordFile* f = OpenRecordFile(path_, kMaterialFileMask);
  ASSERT_NE(f, nullptr);
  RegisterMaterialListKinds(f);
  Handle fl = GetRecordData(f, 0);
  ASSERT_NE(fl, nullptr);
  ASSERT_EQ(HandleArrayCount(fl), 2);  // 20 - 8 - 7 = 5 left: the load then finds no more line and stops
  MaterialFamily t{};
  HandleArrayGetItem(fl, 1, &t);
  EXPECT_EQ(FieldText(t.name, 30), "Tin");
  Handle rl = GetRecordData(f, 1);
  ASSERT_NE(rl, nullptr);
  // 61 / 60 gives one whole row; the byte left over does not make a second.
  EXPECT_EQ(HandleArrayCount(rl), 1);
  // Read after the list was fetched, because loading is what lowers the size from the 61 in the
  // index to the 60 bytes kept.
  EXPECT_EQ(GetRecordSize(f, 1), 60);
  ASSERT_TRUE(CloseRecordFile(f));
}

}  // namespace
