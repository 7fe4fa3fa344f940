// DXF imports with a plug-in's filter record: the record's defaults, its values reaching the
// settings the readers use, and a small file read with lines switched on and off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "document/part_io.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/quickdraw.h"
#include "plugins/api/file/geometry_import_api.h"
#include "plugins/api/qv_plugin.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_sink.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// The filter record is a plain array of bytes, so the helpers copy values in and out at byte
// offsets, which needs no alignment. One test checks the defaults and then converts changed
// records into the readers' settings. The fixture writes a DXF file with a single line, imports it
// with the line switch off and then on, and counts the lines in the workgroups added by each
// import.
int32_t I32(const qv_ImportFilterRec& r, size_t at) {
  int32_t v;
  std::memcpy(&v, r.bytes + at, 4);
  return v;
}
void SetI32(qv_ImportFilterRec& r, size_t at, int32_t v) { std::memcpy(r.bytes + at, &v, 4); }
void SetF64(qv_ImportFilterRec& r, size_t at, double v) { std::memcpy(r.bytes + at, &v, 8); }

TEST(ImportFilterRecord, DefaultsAndTheirWayIntoTheSettings) {
  qv_ImportFilterRec r;
  // Filled with a pattern first, so a default that was not written would show as garbage instead
  // of passing as a lucky zero.
  std::memset(r.bytes, 0xAB, sizeof r.bytes);
  ASSERT_EQ(qv_InitImportFilter(&r), 0);
  // Nineteen integers cover bytes 0 to 75. Another integer follows at 76, and the two doubles
  // start at 80 and 88.
  const int32_t expected[19] = {1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 2, 0};
  for (size_t i = 0; i < 19; ++i) EXPECT_EQ(I32(r, 4 * i), expected[i]) << 4 * i;
  EXPECT_EQ(I32(r, 76), 0);
  double d;
  std::memcpy(&d, r.bytes + 80, 8);
  EXPECT_EQ(d, 0.00005);
  std::memcpy(&d, r.bytes + 88, 8);
  EXPECT_EQ(d, 0.005);
  EXPECT_EQ(qv_InitImportFilter(nullptr), -1);

  // Each value reaches its setting: a table of (record offset, value, the setting read back).
  struct Case {
    // Apart from the one at offset 4, each value differs from the record's default, so a setting
    // that ignored the record would fail the comparison.
    size_t at;
    int32_t value;
    int32_t (*get)(const ImportFilter&);
  } cases[] = {
      {4, 1, [](const ImportFilter& f) { return int32_t(f.MatchByPlane); }},
      {8, 0, [](const ImportFilter& f) { return int32_t(f.LayersToWorkgroups); }},
      {24, 1, [](const ImportFilter& f) { return int32_t(f.ImportPoints); }},
      {28, 0, [](const ImportFilter& f) { return int32_t(f.ImportLines); }},
      {44, 0, [](const ImportFilter& f) { return int32_t(f.ImportCurves); }},
      {40, 0, [](const ImportFilter& f) { return int32_t(f.ImportSolids); }},
      {52, 1, [](const ImportFilter& f) { return int32_t(f.ImportHidden); }},
      {68, 1, [](const ImportFilter& f) { return f.EndPointMode; }},
      {72, 1, [](const ImportFilter& f) { return int32_t(f.SecondPassAnyZ); }},
  };
  for (const Case& c : cases) {
    qv_ImportFilterRec rec;
    qv_InitImportFilter(&rec);
    // For a value of 0 the record holds 0x100: a reader testing the whole integer would take it as
    // on, while the low byte says off.
    SetI32(rec, c.at, c.value + 0x100);  // only the low byte counts for a byte setting
    const ImportFilter f = ImportFilterFromRecord(rec, false);
    EXPECT_EQ(c.get(f) & 0xFF, c.value) << c.at;
  }
  qv_ImportFilterRec rec;
  qv_InitImportFilter(&rec);
  SetI32(rec, 64, 3);
  SetF64(rec, 80, 0.0);
  ImportFilter f = ImportFilterFromRecord(rec, true);
  EXPECT_EQ(f.SameZOnly, 3);
  // The one number at offset 64 feeds two settings: 3 is kept as it is and also gives plane 2.
  EXPECT_EQ(f.SameZPlane, 2);  // the value less 1
  EXPECT_EQ(f.UseJoinTolerance, 0);
  EXPECT_EQ(f.JoinTolerance, UnitTolerance()) << "0 or less: the part's tolerance";
  EXPECT_EQ(f.WriteErrorLog, 1);
  EXPECT_EQ(f.apiByte21, 1);
  // A tolerance above 0 is used as given and switches its own flag on. The error log follows the
  // second argument, not the record.
  SetF64(rec, 80, 0.01);
  f = ImportFilterFromRecord(rec, false);
  EXPECT_EQ(f.UseJoinTolerance, 1);
  EXPECT_EQ(f.JoinTolerance, 0.01);
  EXPECT_EQ(f.WriteErrorLog, 0);
}

class DxfImportApi : public solidtest::SolidTableTest {
 protected:
  // The base fixture runs first because it provides dir_. Placement lists, scale and the new-part
  // switch are shared by imports and would otherwise carry over from an earlier one.
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    ClearImportPlacementLists();
    ResetImportScale();
    SetImportIntoNewPart(false);
    savedOpen_ = rPart.open;
    rPart.open = 1;
    path_ = dir_ + "line.dxf";
    // Pairs of a group code and a value: one LINE on layer L1 from (1, 2, 0) to (4, 6, 0).
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL1\n10\n1\n20\n2\n30\n0\n11\n4\n21\n6\n31\n0\n0\nENDSEC\n0\nEOF\n";
    FILE* f = std::fopen(path_.c_str(), "wb");
    std::fwrite(dxf.data(), 1, dxf.size(), f);
    std::fclose(f);
  }
  void TearDown() override {
    rPart.open = savedOpen_;
    SetImportIntoNewPart(false);
    solidtest::SolidTableTest::TearDown();
    QDShutdown();  // the reader's stop poll opened the screen port
  }
  // Lines in every workgroup added since `before`.
  static int32_t LinesSince(int16_t before) {
    int32_t n = 0;
    const int16_t keep = GetCurWG();
    for (int16_t i = int16_t(before + 1); i <= GetWGListCount(); ++i) {
      SetCurWG(GetWGListEntry(i));
      for (int32_t s = 1; s <= GetLineCount(false); ++s) {
        trLine l;
        if (GetLineRecord(s, false, l) && !IsDeletedStatus(l.status)) ++n;
      }
    }
    SetCurWG(keep);
    return n;
  }
  std::string path_;
  uint8_t savedOpen_ = 0;
};

TEST_F(DxfImportApi, TheFiltersLineSwitchDecidesWhetherTheLineComesIn) {
  qv_ImportFilterRec rec;
  qv_InitImportFilter(&rec);
  SetI32(rec, 28, 0);  // no lines
  int16_t before = GetWGListCount();
  // Filtering out everything is still a successful import, so the status is 0 and only the count
  // shows the effect.
  ASSERT_EQ(qv_ImportDXFFile(path_.c_str(), &rec, 0, nullptr), 0);
  EXPECT_EQ(LinesSince(before), 0);
  SetI32(rec, 28, 1);
  // Taken again so that workgroups added by the first import are left out of the second count.
  before = GetWGListCount();
  ASSERT_EQ(qv_ImportDXFFile(path_.c_str(), &rec, 0, nullptr), 0);
  EXPECT_EQ(LinesSince(before), 1);
  rPart.open = 0;
  EXPECT_EQ(qv_ImportDXFFile(path_.c_str(), &rec, 0, nullptr), -1);
  rPart.open = 1;
  EXPECT_EQ(qv_ImportDXFFile(nullptr, &rec, 0, nullptr), -1);
  EXPECT_EQ(qv_ImportIgesFile(path_.c_str(), nullptr, 0, nullptr), -1);
}

}  // namespace
