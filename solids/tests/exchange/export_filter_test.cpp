// The export filter record and its dialog, the count of what a filter lets through, the real
// number lines and the text output that replaces a file only once it is complete.
#include "solids/exchange/export_filter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// Binary mode keeps the CR LF pairs as they are on disk, so line ends can be compared byte for
// byte. A path that cannot be opened reads as an empty string, not as an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The stream closes on return, so the bytes can be read back at
// once.
void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(ExportTextLines, RealsKeepOneDigitAfterThePoint) {
  const struct {
    double x;
    const char* line;
  } cases[] = {{1.5, "1.5"},   {2, "2.0"},          {-0.125, "-0.125"}, {1e-9, "0.0"},
               {0, "0.0"},     {1e-8, "0.00000001"}, {-40, "-40.0"},    {123456.75, "123456.75"},
               {0.123456789, "0.12345679"}};
  // Eight decimals are kept and trailing zeros dropped down to one digit: 1e-8 still shows, 1e-9
  // rounds away to 0.0, and 0.123456789 rounds up to 0.12345679.
  for (const auto& c : cases) EXPECT_EQ(FormatRealLine(c.x), c.line) << c.x;
}

class ExportOutputTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    // The tests check the exact number of boxes, so those logged before the test body must not
    // count.
    OSKClearMessageBoxLog();
  }
};

TEST_F(ExportOutputTest, LinesEndInCrLfAndTheOldFileStaysUntilTheClose) {
  const std::string path = dir_ + "out.dxf";
  Spit(path, "older export\n");
  {
    std::unique_ptr<TextFile> f = CreateTextFile(path);
    ASSERT_TRUE(f);
    EXPECT_TRUE(WriteShortLine(-2999, *f));
    EXPECT_TRUE(WriteRealLine(2, *f));
    EXPECT_TRUE(WriteTextLine("LINE", *f));
    EXPECT_EQ(Slurp(path), "older export\n") << "the old file is replaced only when complete";
    ASSERT_TRUE(f->Close());
  }
  EXPECT_EQ(Slurp(path), "-2999\r\n2.0\r\nLINE\r\n");
  // An output dropped before its close leaves the file as it was and no stray file beside it.
  {
    // No Close follows here: the end of the block destroys the output, and that alone must discard
    // the half-written text.
    std::unique_ptr<TextFile> f = CreateTextFile(path);
    ASSERT_TRUE(f);
    WriteTextLine("half", *f);
  }
  EXPECT_EQ(Slurp(path), "-2999\r\n2.0\r\nLINE\r\n");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    // rfind with position 0 is a prefix test, so a leftover such as out.dxf plus a suffix would be
    // counted too. The one entry expected is the finished file itself.
    if (e.path().filename().string().rfind("out.dxf", 0) == 0) ++entries;
  }
  EXPECT_EQ(entries, 1);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(ExportOutputTest, AFileThatCannotBeMadeOrPutInPlaceIsAlerted) {
  EXPECT_FALSE(CreateTextFile(dir_ + "no such folder/out.dxf"));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("Error creating file"), std::string::npos);
  // A folder of the chosen name cannot be replaced by the output: the close fails, says so,
  // and the folder is left alone.
  OSKClearMessageBoxLog();
  const std::string folder = dir_ + "taken";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  // The file inside makes the folder non-empty and shows at the end that its contents survived.
  Spit(folder + "/keep", "x");
  // Creation succeeds although a folder holds the name; the clash only comes out in Close, when
  // the output is put in place.
  std::unique_ptr<TextFile> f = CreateTextFile(folder);
  ASSERT_TRUE(f);
  WriteTextLine("0", *f);
  EXPECT_FALSE(f->Close());
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find(folder), std::string::npos);
  EXPECT_EQ(Slurp(folder + "/keep"), "x");
}

TEST_F(ExportOutputTest, TheFirstUseCreatesTheRecordWithItsDefaults) {
  Handle old = GetDefaultRes(FourCC("filt"), kExportFilterId);
  // A record left from earlier would be loaded instead of created, so it is removed first.
  if (old) RemoveResHandle(old, true);
  ExportFilterRec f;
  // A value other than the default, so the comparison below fails if the load leaves the record
  // untouched.
  f.points = 0;
  LoadExportFilter(f);
  const uint8_t defaults[kExportFilterSize] = {1, 1, 1, 1, 1, 1, 0};
  uint8_t got[kExportFilterSize];
  EncodeExportFilter(f, got);
  EXPECT_EQ(std::memcmp(got, defaults, kExportFilterSize), 0);
  Handle h = GetDefaultRes(FourCC("filt"), kExportFilterId);
  ASSERT_TRUE(h);
  EXPECT_EQ(GetHandleSize(h), Size(kExportFilterSize));
  int16_t id = 0;
  ResType type = 0;
  Str255 name{};
  GetResInfo(h, &id, &type, name);
  // The name is a counted string: its length is in byte 0 and the text starts at byte 1.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Export Filter");
  // Each byte keeps its place.
  const uint8_t bytes[kExportFilterSize] = {0, 1, 0, 1, 0, 0, 1};
  ExportFilterRec d;
  DecodeExportFilter(bytes, d);
  // The defaults are nearly all ones and would hide swapped bytes; this mixed pattern goes through
  // save and load to show them.
  SaveExportFilter(d);
  ExportFilterRec back;
  LoadExportFilter(back);
  EXPECT_EQ(back.points, 0);
  EXPECT_EQ(back.lines, 1);
  EXPECT_EQ(back.curves, 1);
  EXPECT_EQ(back.inch, 0);
  EXPECT_EQ(back.option, 1);
}

TEST_F(ExportOutputTest, TheCountTakesEachSwitchedKindAndTheFacesOfLiveSolids) {
  const int16_t wg = GetCurWG();
  trPoint p{};
  CreatePoint(wg, p, false, false);
  trLine l{};
  l.end[0] = 1;
  CreateLine(wg, l, false, false);
  // The same line a second time: duplicates count separately, which gives 1 point + 2 lines + 1
  // circle = 4 below.
  CreateLine(wg, l, false, false);
  trCircle c{};
  c.radius = 1;
  CreateCircle(wg, c, false);
  const int32_t kept = AddBlock("kept");
  const int32_t gone = AddBlock("gone");
  // With this status the block's faces must drop out of the count, leaving those of the other
  // block alone.
  SetSolidStatus(gone, 2);
  ASSERT_TRUE(IsSolidLive(kept));
  const int faces = CBiBody(GetSolidBiId(kept)).n_faces();
  // With zero faces the solids-only case could not be told from a filter that lets nothing
  // through.
  ASSERT_GT(faces, 0);
  const struct {
    ExportFilterRec f;
    int32_t count;
  } cases[] = {
      {{0, 0, 0, 0, 1, 1, 0}, faces},  // solids only: nothing of the workgroups
      {{1, 1, 1, 1, 0, 1, 0}, 4},
      {{0, 1, 0, 0, 0, 1, 0}, 2},
      {{0, 0, 0, 0, 0, 1, 1}, 0},
      {{1, 1, 1, 1, 1, 0, 0}, 4 + faces},
  };
  for (const auto& k : cases) {
    uint8_t b[kExportFilterSize];
    // The encoded bytes serve only to label a failure with the point, line and solid switches.
    EncodeExportFilter(k.f, b);
    EXPECT_EQ(CountExportEntities(k.f), k.count) << int(b[0]) << int(b[1]) << int(b[4]);
  }
}

#if defined(KV_PROGRAM_FILE)
class ExportFilterDialogTest : public ExportOutputTest {
 protected:
  void SetUp() override {
    ExportOutputTest::SetUp();
    keep_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    app_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(app_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = app_;
    // Makes the earlier resource file current again after the program file was opened; the dialogs
    // reach that one through refnums.
    UseResFile(keep_);
  }
  void TearDown() override {
    QDShutdown();  // the dialogs' screen, made at the first dialog
    UseResFile(keep_);
    // TearDown also runs when the assertion in SetUp fails, and then there is no open file to
    // close.
    if (app_ > 0) CloseResFile(app_);
    refnums.appRefNum = savedApp_;
    // The kind is shared state that outlives the test, so it goes back to 0.
    SetCurrentExportKind(0);
    ExportOutputTest::TearDown();
  }
  static bool Enabled(DialogPtr d, int16_t item) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, item, &type, &h, &box);
    // A type of zero answers false, which is also what remains if the call writes nothing;
    // otherwise the itemDisable bit decides.
    return type != 0 && (type & itemDisable) == 0;
  }
  int16_t keep_ = 0, app_ = -1, savedApp_ = -1;
};

TEST_F(ExportFilterDialogTest, TheKindDecidesBetweenTheUnitsAndBox15) {
  for (int16_t kind : {0, 1}) {
    SetCurrentExportKind(kind);
    ExportFilterRec f;
    DialogPtr d = nullptr;
    ASSERT_TRUE(OpenExportFilterDialog(f, &d));
    ASSERT_TRUE(d);
    EXPECT_EQ(Enabled(d, 15), kind != 0) << kind;
    EXPECT_EQ(Enabled(d, 10), kind == 0) << kind;
    EXPECT_EQ(Enabled(d, 11), kind == 0) << kind;
    for (int16_t box = 3; box <= 7; ++box) EXPECT_TRUE(Enabled(d, box)) << box;
    // The caller owns the opened dialog, so each pass disposes of its own.
    DisposeDialog(d);
  }
}

// After either button the geometry window is painted again from its image, once.
TEST_F(ExportFilterDialogTest, TheGeometryWindowIsRepaintedAfterTheDialog) {
  // Static because the hook is a lambda without captures and can't reach a local; cleared because
  // it keeps its contents if the test is repeated.
  static std::vector<bool> repaints;
  repaints.clear();
  const AlertShellHooks saved = GetAlertShellHooks();
  AlertShellHooks h = saved;
  // Records true only for a repaint from the image with no area given, that is, of the whole
  // window.
  h.refreshGeoWindow = [](bool fromImage, const Rect* area) { repaints.push_back(fromImage && !area); };
  SetAlertShellHooks(h);
  for (int16_t button : {1, 2}) {
    // The hit is queued beforehand, since the dialog runs to its end inside the call below.
    PostDialogItemHit(button);
    ExportFilterRec f;
    EXPECT_EQ(RunExportFilterDialog(f), button == 1);
  }
  SetAlertShellHooks(saved);
  EXPECT_EQ(repaints, (std::vector<bool>{true, true}));
}

TEST_F(ExportFilterDialogTest, BothButtonsStoreTheBoxesAndOnlyOKGoesOn) {
  SaveExportFilter(ExportFilterRec{});
  const bool inch = PartUnitsInches();
  // An IGES export: box 15 cannot be hit, the metric radio can.
  SetCurrentExportKind(0);
  // Box 3 turns points off, 7 turns solids off, 15 is ignored, 11 selects metric and 1 is OK.
  for (int16_t hit : {3, 7, 15, 11, 1}) PostDialogItemHit(hit);
  ExportFilterRec f;
  EXPECT_TRUE(RunExportFilterDialog(f));
  EXPECT_EQ(f.points, 0);
  EXPECT_EQ(f.lines, 1);
  EXPECT_EQ(f.solids, 0);
  EXPECT_EQ(f.option, 0);
  EXPECT_EQ(f.inch, 0);
  // A DXF export: the radios are off limits, box 15 is the writer's option; Cancel still stores.
  SetCurrentExportKind(1);
  // The radio hit is the one opposite to the part's units, so obeying it would show in the stored
  // value.
  for (int16_t hit : {4, 15, inch ? 11 : 10, 2}) PostDialogItemHit(hit);
  ExportFilterRec g;
  EXPECT_FALSE(RunExportFilterDialog(g));
  ExportFilterRec stored;
  // Read back from the stored record, not from g, to show that Cancel wrote it.
  LoadExportFilter(stored);
  EXPECT_EQ(stored.points, 0);  // as the first run left it
  EXPECT_EQ(stored.lines, 0);
  EXPECT_EQ(stored.option, 1);
  // The first run stored 0 here, so in an inch part the 1 can only come from the part's units.
  EXPECT_EQ(stored.inch, inch ? 1 : 0) << "the radio follows the part's units";
}
#endif

}  // namespace
