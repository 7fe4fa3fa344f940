// The import filters offered with the modules present and absent, and 8-bit images written as
// BMP files against a golden file made from the format's numbers.
#include "plugins/api/api_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/partio/part_document.h"
#include "document/tests/partio/partio_fixture.h"
#include "geometry/tests/geo_fixture.h"
#include "platform/files.h"
#include "services/folders.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "plugins/api/qv_plugin.h"

namespace {

// Binary mode keeps line-end translation from altering image bytes. A file that cannot be opened
// reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A language file with the filter names of string list 6.
class ApiImportFilters : public geotest::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    // Sixty-two entries make index 61 the last valid one; the entries not named below stay empty.
    std::vector<std::string> names(62);
    names[15] = "IGES files";
    names[16] = "DXF files";
    names[17] = "Text files";
    names[18] = "Body files";
    names[19] = "SAT files";
    names[51] = "VDA files";
    names[61] = "CATIA files";
    // The resource goes into whichever file is current, so the language file is selected for the
    // addition and the part file is made current again afterwards.
    UseResFile(langRef_);
    addresource(StrList(names), FourCC("STR#"), 6, "");
    UseResFile(partRef_);
  }
  void TearDown() override {
    // The seams outlive a test, so the default set is put back here; otherwise the next test would
    // run with this one's Yes and No answers.
    SetImportFilterSeams(ImportFilterSeams{});
    GeoTest::TearDown();
  }
};

bool Yes() { return true; }
bool No() { return false; }

// One arrangement of modules and the filters it must offer. The position in the vector is the
// index a caller passes to GetDefaultImportFilter.
struct FilterCase {
  const char* what;
  ImportFilterSeams seams;
  std::vector<std::pair<std::string, std::string>> filters;  // name, extensions, by index
};

TEST_F(ApiImportFilters, PresentFiltersAreNumberedWithoutGaps) {
  const std::pair<std::string, std::string> dxf{"DXF files", "dxf"}, iges{"IGES files", "igs, iges"},
      body{"Body files", "x_t, xmt"}, text{"Text files", "txt"}, vda{"VDA files", "vda"},
      catia{"CATIA files", "DLV, model, exp"};
  // A filter's number depends on which others are present: the text filter is number 3 in the
  // first row, 4 with every module and 2 without the modeller. The third row also shows that the
  // CATIA and VDA filters need the modeller, since they are missing there although both readers
  // answer Yes.
  const FilterCase cases[] = {
      {"modeller, no readers", {Yes, Yes, No, No}, {dxf, iges, body, text}},
      {"every module", {Yes, Yes, Yes, Yes}, {catia, dxf, iges, body, text, vda}},
      {"no modeller", {Yes, No, Yes, Yes}, {dxf, iges, text}},
      {"no exchange file", {No, Yes, Yes, Yes}, {body}},
      {"nothing", {No, No, No, No}, {}},
  };
  for (const FilterCase& c : cases) {
    SetImportFilterSeams(c.seams);
    // Starts at -1, a count no row expects, so a call that returns 0 without storing the count is
    // caught. Name and extension may be null when just the count is wanted.
    int32_t count = -1;
    ASSERT_EQ(GetDefaultImportFilter(nullptr, nullptr, 0, &count), 0) << c.what;
    ASSERT_EQ(count, int32_t(c.filters.size())) << c.what;
    for (int32_t i = 0; i < count; ++i) {
      char name[256] = "", ext[256] = "";
      ASSERT_EQ(GetDefaultImportFilter(name, ext, i, nullptr), 0) << c.what << i;
      EXPECT_EQ(name, c.filters[size_t(i)].first) << c.what << " " << i;
      EXPECT_EQ(ext, c.filters[size_t(i)].second) << c.what << " " << i;
    }
    // The valid indices run from 0 to count - 1, so these are the nearest bad ones on either side.
    // With no filters at all, count is 0 and even index 0 is refused. A refusal must leave the
    // caller's buffers as they were.
    for (int32_t bad : {count, -1}) {
      char name[256] = "old", ext[256] = "old";
      EXPECT_EQ(GetDefaultImportFilter(name, ext, bad, nullptr), -2) << c.what << bad;
      EXPECT_STREQ(name, "old");
      EXPECT_STREQ(ext, "old");
    }
  }
  // The last row left no filters, so index 0 is out of range here as well; the answer is still -1
  // and not -2, because a call with nowhere to put a result is refused as such.
  EXPECT_EQ(GetDefaultImportFilter(nullptr, nullptr, 0, nullptr), -1);
}

TEST_F(ApiImportFilters, ALongNameIsCutToTheBuffersPromise) {
  std::vector<std::string> names(62);
  // Entry 16 is the DXF name, which is filter 0 with the seams set below. Its 255 characters and
  // the terminator fill exactly 256 bytes, so name[255] is the zero and name[256] must keep its
  // 'x'. This list has the same id, 6, as the fixture's, and the length check holds only if this
  // one is read.
  names[16] = std::string(255, 'd');
  UseResFile(langRef_);
  addresource(StrList(names), FourCC("STR#"), 6, "");
  SetImportFilterSeams({Yes, Yes, No, No});
  char name[300];
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(GetDefaultImportFilter(name, nullptr, 0, nullptr), 0);
  EXPECT_EQ(std::strlen(name), 255u);
  EXPECT_EQ(name[256], 'x') << "nothing beyond the 256 bytes";
}

// Images over a palette resource of the test's own.
class ApiBmpWriter : public geotest::GeoTest {
 protected:
  // 'pltt' 5 of n colours: colour i is red i, green 255 - i, blue 7i (mod 256), each as the high
  // byte of its 16-bit component.
  void AddPalette(int32_t n) {
    // The layout is a 16-byte header starting with the colour count, low byte first, then 16 bytes
    // for each colour with its three components in front. The remaining bytes stay zero.
    std::vector<uint8_t> d(size_t(16 + 16 * n), 0);
    d[0] = uint8_t(n);
    d[1] = uint8_t(n >> 8);
    for (int32_t i = 0; i < n; ++i) {
      uint8_t* e = d.data() + 16 + 16 * i;
      // Multiplying by 257 puts the same value in both bytes of a component, so 40 becomes 0x2828.
      // Colour 40 is red 40, green 215 and blue 24, the last being 280 mod 256.
      const uint16_t rgb[3] = {uint16_t(i * 257), uint16_t((255 - i) * 257), uint16_t(((i * 7) % 256) * 257)};
      for (int k = 0; k < 3; ++k) {
        e[2 * k] = uint8_t(rgb[k]);
        e[2 * k + 1] = uint8_t(rgb[k] >> 8);
      }
    }
    Handle h = NewHandle(Size(d.size()));
    std::memcpy(*h, d.data(), d.size());
    UseResFile(langRef_);
    addresource(h, FourCC("pltt"), 5, "");
  }

  // The map borrows the pixels: baseAddr points into the vector, which must outlive the map and
  // not be resized while the map is in use.
  static PixMap Image(std::vector<uint8_t>& pixels, int16_t width, int16_t height, int16_t rowBytes) {
    PixMap m{};
    m.baseAddr = reinterpret_cast<Ptr>(pixels.data());
    // The high bit marks a pixel map as opposed to a one-bit bitmap and is not part of the row
    // length, so a reader has to mask it off. A Rect lists top, left, bottom, right, which is why
    // height comes before width on the next line.
    m.rowBytes = int16_t(0x8000 | rowBytes);
    m.bounds = Rect{0, 0, height, width};
    m.pixelSize = 8;
    m.cmpCount = 1;
    m.cmpSize = 8;
    return m;
  }
};

TEST_F(ApiBmpWriter, ASmallImageEqualsTheGoldenFile) {
  AddPalette(256);
  // Rows of 4 bytes: three pixels and a byte the file must write as 0.
  std::vector<uint8_t> px = {1, 2, 3, 0xEE, 4, 5, 6, 0xDD};
  const PixMap image = Image(px, 3, 2, 4);
  const std::string out = dir_ + "small.bmp";
  ASSERT_EQ(WriteOffscreenBmp(out.c_str(), &image), 0);
  EXPECT_EQ(ReadAll(out), ReadAll(std::string(KV_API_TEST_DATA) + "image_3x2.bmp"));
  EXPECT_FALSE(std::filesystem::exists(out + ".kvtmp"));
}

TEST_F(ApiBmpWriter, TheFirstRowWrittenIsTheImagesBottomRow) {
  AddPalette(256);
  // Each pixel is its row plus its column, so a row is recognised by its first value: 0 for the
  // top row, 49 for the bottom one. The largest value is 49 + 99 = 148, which fits a byte without
  // wrapping.
  std::vector<uint8_t> px(100 * 50);
  for (size_t r = 0; r < 50; ++r)
    for (size_t c = 0; c < 100; ++c) px[r * 100 + c] = uint8_t(r + c);
  const PixMap image = Image(px, 100, 50, 100);
  const std::string out = dir_ + "large.bmp";
  ASSERT_EQ(WriteOffscreenBmp(out.c_str(), &image), 0);
  const std::string f = ReadAll(out);
  // The pixels start at 1078: a 14-byte file header, a 40-byte info header and 256 palette entries
  // of 4 bytes. The last of the 50 rows starts 49 * 100 = 4900 bytes after that.
  ASSERT_EQ(f.size(), 1078u + 5000u);
  for (size_t c = 0; c < 100; ++c) EXPECT_EQ(uint8_t(f[1078 + c]), uint8_t(49 + c)) << c;
  for (size_t c = 0; c < 100; ++c) EXPECT_EQ(uint8_t(f[1078 + 4900 + c]), uint8_t(c)) << c;
}

// Rows of a width that is not a multiple of 4 are padded to one, as every BMP reader expects;
// the size fields follow the padded rows.
TEST_F(ApiBmpWriter, RowsArePaddedToFourBytes) {
  AddPalette(256);
  const struct {
    int16_t width;
    uint32_t stride;
  } cases[] = {{100, 100}, {101, 104}, {103, 104}};
  for (const auto& c : cases) {
    const int16_t height = 3;
    std::vector<uint8_t> px(size_t(c.width) * height);
    // The values run from 1 to 200 and are never 0, so a pixel cannot be mistaken for padding. The
    // source rows have no padding of their own, as the row length passed below is the width.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(1 + i % 200);
    const PixMap image = Image(px, c.width, height, c.width);
    const std::string out = dir_ + "w" + std::to_string(c.width) + ".bmp";
    ASSERT_EQ(WriteOffscreenBmp(out.c_str(), &image), 0) << c.width;
    const std::string f = ReadAll(out);
    // BMP numbers are stored low byte first. Each char goes through uint8_t because a signed char
    // of 0x80 or more would otherwise spread its sign over the higher bytes.
    auto u32 = [&f](size_t at) {
      return uint32_t(uint8_t(f[at])) | uint32_t(uint8_t(f[at + 1])) << 8 | uint32_t(uint8_t(f[at + 2])) << 16 |
             uint32_t(uint8_t(f[at + 3])) << 24;
    };
    ASSERT_EQ(f.size(), 1078u + c.stride * height) << c.width;
    // These are the standard header offsets: 2 for the file size, 10 for the start of the pixels,
    // 18 for the width and 34 for the size of the pixel data. For width 101 the data takes 104 * 3
    // = 312 bytes and the file 1390, while the width field still says 101.
    EXPECT_EQ(u32(2), f.size()) << c.width;
    EXPECT_EQ(u32(10), 1078u);
    EXPECT_EQ(u32(18), uint32_t(c.width));
    EXPECT_EQ(u32(34), c.stride * height);
    // Each file row: the source row (bottom row first), then zeros up to the stride.
    for (int r = 0; r < height; ++r) {
      const size_t at = 1078 + size_t(r) * c.stride;
      // File row 0 comes from source row 2 and file row 2 from source row 0. The source advances
      // by the width and the file by the stride, so the two offsets are worked out separately.
      const size_t src = size_t(height - 1 - r) * size_t(c.width);
      for (int16_t x = 0; x < c.width; ++x) ASSERT_EQ(uint8_t(f[at + size_t(x)]), px[src + size_t(x)]) << c.width << " " << r;
      for (size_t x = size_t(c.width); x < c.stride; ++x) EXPECT_EQ(f[at + x], 0) << c.width;
    }
  }
}

TEST_F(ApiBmpWriter, RefusalsLeaveNoFile) {
  std::vector<uint8_t> px(16, 1);
  const PixMap image = Image(px, 4, 4, 4);
  const std::string out = dir_ + "refused.bmp";
  // No palette, then one colour short.
  EXPECT_EQ(WriteOffscreenBmp(out.c_str(), &image), -1);
  // This must come after the first call, which needs the palette to be absent. An 8-bit pixel can
  // name 256 colours, so 255 are not enough.
  AddPalette(255);
  EXPECT_EQ(WriteOffscreenBmp(out.c_str(), &image), -1);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(std::filesystem::exists(out + ".kvtmp"));
  EXPECT_EQ(WriteOffscreenBmp(out.c_str(), nullptr), -1);
  PixMap deep = image;
  deep.pixelSize = 32;
  EXPECT_EQ(WriteOffscreenBmp(out.c_str(), &deep), -1);
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ApiBmpWriter, AnUnwritableFolderGivesMinusTwo) {
  AddPalette(256);
  std::vector<uint8_t> px(16, 1);
  const PixMap image = Image(px, 4, 4, 4);
  // The image and palette are valid, so the failure lies in creating the file. It has its own
  // code, -2, apart from the -1 for input that is refused.
  EXPECT_EQ(WriteOffscreenBmp((dir_ + "missing/folder/x.bmp").c_str(), &image), -2);
}

// The plug-in's own image record: the same file as the pixel map gives, the row-bytes word read
// by its low 14 bits; records that describe no 8-bit image make no file.
TEST_F(ApiBmpWriter, APlugInsImageRecordWritesTheGoldenFile) {
  AddPalette(256);
  std::vector<uint8_t> px = {1, 2, 3, 0xEE, 4, 5, 6, 0xDD};
  // The four numbers after the row bytes are top, left, bottom and right, so this is the same
  // image of 2 rows by 3 columns as in the pixel map test. 0x8000 | 4 must be read as 4 bytes a
  // row.
  qv_OffscreenImage image{px.data(), 0x8000 | 4, 0, 0, 2, 3, 8};
  const std::string out = dir_ + "plugin.bmp";
  ASSERT_EQ(qv_WriteOffscreenBmp(out.c_str(), &image), 0);
  EXPECT_EQ(ReadAll(out), ReadAll(std::string(KV_API_TEST_DATA) + "image_3x2.bmp"));

  const std::string refused = dir_ + "refused.bmp";
  // The palette is complete here, so each refusal comes from the record itself. The 16-bit row is
  // 2 pixels wide and its 4 row bytes are enough for that, which leaves the depth as the reason;
  // in the last row bottom equals top, so there are no rows.
  struct Bad {
    const char* what;
    qv_OffscreenImage image;
  } bad[] = {
      {"no pixels", {nullptr, 4, 0, 0, 2, 3, 8}},
      {"no row bytes", {px.data(), 0, 0, 0, 2, 3, 8}},
      {"rows shorter than the width", {px.data(), 2, 0, 0, 2, 3, 8}},
      {"16 bits", {px.data(), 4, 0, 0, 2, 2, 16}},
      {"empty", {px.data(), 4, 0, 0, 0, 3, 8}},
  };
  for (const Bad& b : bad) {
    EXPECT_EQ(qv_WriteOffscreenBmp(refused.c_str(), &b.image), -1) << b.what;
    EXPECT_FALSE(std::filesystem::exists(refused)) << b.what;
  }
  EXPECT_EQ(qv_WriteOffscreenBmp(refused.c_str(), nullptr), -1);
  EXPECT_EQ(qv_WriteOffscreenBmp(nullptr, &image), -1);
}

}  // namespace

namespace {

// The open part saved by path, in a parts folder and in a program folder of the test's.
class ApiSavePartByPath : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    // The closing slash lets the tests append a file name directly.
    prog_ = dir_ + "prog/";
    std::filesystem::create_directories(prog_);
    std::filesystem::create_directories(dir_ + "elsewhere/");
    SetProgramFolder(prog_.c_str());
  }
  void TearDown() override {
    PartFlowTest::TearDown();
    // The program folder is a setting outside the fixture, so it is cleared here and later tests
    // do not inherit a folder of this test's.
    SetProgramFolder(nullptr);
  }
  std::string prog_;
};

TEST_F(ApiSavePartByPath, AsItselfTheFileAndThePartTakeTheNewName) {
  ASSERT_TRUE(NewPart("first.ekvx"));
  const std::string target = dir_ + "elsewhere/renamed.ekvx";
  // The second argument picks the kind of save: 0 moves the open part to the new path, 1 writes a
  // copy and leaves the part where it was.
  ASSERT_EQ(SavePartAsForApi(target.c_str(), 0), 0);
  EXPECT_EQ(CurrentPartFullPath(), target);
  EXPECT_TRUE(std::filesystem::exists(target));
  ASSERT_TRUE(ClosePart(true, false));
  Str255 name;
  // A Str255 holds its length in the first byte, here 12, and the characters after it without a
  // terminator. The folder is passed separately, as the reference zmk_storeWD gives for its path.
  name[0] = uint8_t(std::strlen("renamed.ekvx"));
  std::memcpy(name + 1, "renamed.ekvx", name[0]);
  EXPECT_TRUE(OpenPartFile(name, zmk_storeWD((dir_ + "elsewhere/").c_str()), false)) << "the saved part opens";
}

TEST_F(ApiSavePartByPath, AsACopyThePartKeepsItsName) {
  ASSERT_TRUE(NewPart("orig.ekvx"));
  const std::string before = CurrentPartFullPath();
  ASSERT_EQ(SavePartAsForApi((dir_ + "elsewhere/copy.ekvx").c_str(), 1), 0);
  EXPECT_EQ(CurrentPartFullPath(), before);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "elsewhere/copy.ekvx"));
}

TEST_F(ApiSavePartByPath, ANameAloneGoesToTheCatalogFolder) {
  ASSERT_TRUE(NewPart("orig.ekvx"));
  ASSERT_EQ(SavePartAsForApi("bare.ekvx", 0), 0);
  // The path has no folder, so the file is expected in the program folder that SetUp chose, and
  // the part's full path must name that folder too.
  EXPECT_TRUE(std::filesystem::exists(prog_ + "bare.ekvx"));
  EXPECT_EQ(CurrentPartFullPath(), prog_ + "bare.ekvx");
}

// A plug-in reaches the save through its export: as itself and as a copy.
TEST_F(ApiSavePartByPath, ThePlugInExportSavesAsItselfAndAsACopy) {
  // This has to run before NewPart, while no part is open.
  EXPECT_EQ(qv_SavePartAsForApi((dir_ + "elsewhere/none.ekvx").c_str(), 0), -1) << "no part open";
  ASSERT_TRUE(NewPart("orig.ekvx"));
  const std::string before = CurrentPartFullPath();
  ASSERT_EQ(qv_SavePartAsForApi((dir_ + "elsewhere/copy.ekvx").c_str(), 1), 0);
  EXPECT_EQ(CurrentPartFullPath(), before);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "elsewhere/copy.ekvx"));
  // The copy above left the part at its old path, so the change of path seen here comes from this
  // call alone.
  ASSERT_EQ(qv_SavePartAsForApi((dir_ + "elsewhere/moved.ekvx").c_str(), 0), 0);
  EXPECT_EQ(CurrentPartFullPath(), dir_ + "elsewhere/moved.ekvx");
}

TEST_F(ApiSavePartByPath, Refusals) {
  EXPECT_EQ(SavePartAsForApi((dir_ + "elsewhere/x.ekvx").c_str(), 0), -1) << "no part open";
  ASSERT_TRUE(NewPart("orig.ekvx"));
  const std::string before = CurrentPartFullPath();
  // The missing folder is not created for the caller. On the next line the folder exists, but the
  // 300-character name is too long.
  EXPECT_EQ(SavePartAsForApi((dir_ + "missing/x.ekvx").c_str(), 0), -1);
  EXPECT_EQ(SavePartAsForApi((dir_ + "elsewhere/" + std::string(300, 'n')).c_str(), 0), -1);
  EXPECT_EQ(SavePartAsForApi(nullptr, 0), -1);
  // A copy for an older version the program cannot write: the save itself refuses.
  EXPECT_EQ(SavePartAsForApi((dir_ + "elsewhere/old.ekvx").c_str(), 3), -2);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "elsewhere/old.ekvx"));
  // One check after the whole series: no refused save, whichever code it returned, may change the
  // open part's path.
  EXPECT_EQ(CurrentPartFullPath(), before);
}

}  // namespace
