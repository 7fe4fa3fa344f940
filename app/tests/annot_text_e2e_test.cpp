// Typing a text annotation end to end: the built program, in a private home, opens the demo part,
// shows the annotation palette with the View menu's "OpenAnnotationPalette" (command 112, item 22
// of menu 4), turns its text tool on (item 1), clicks in the geometry window, types "HOLE 6X",
// Return and "DRILL", clicks elsewhere and saves the part as a copy.
//
// The oracle: the copy read with the part's workgroup reader (its 'tlst' and 'tchr') holds one
// text, "HOLE 6X\rDRILL", whose box is two of its line heights high with its top-left corner at
// the clicked point (the box is the editor's rectangle in the window); a second run that opens the
// copy shows it drawn there in its shot (app/tests/data/annot_text_typed.png, KV_UPDATE_GOLDEN
// writes it). The shot is the copy's: the first run's own ends after the save, which leaves the
// geometry window to its next repaint.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/png_block.h"
#include "app/tests/program_run.h"
#include "display/annotations/text_annot.h"
#include "geometry/annotation_list.h"
#include "geometry/text_annot_rec.h"
#include "geometry/workgroups.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

namespace fs = std::filesystem;

constexpr int kViewMenu = 4, kOpenAnnotationPalette = 22;
// Item 1 of dialog 14003 is {4, 4, 24, 24}.
constexpr int kTextToolH = 14, kTextToolV = 14;
// The geometry window's local points of the two clicks.
constexpr int kClickH = 300, kClickV = 200, kElsewhereH = 600, kElsewhereV = 450;
// The geometry window's content in a shot: 800 x 600 at the screen's left edge below the menu
// bar and the display-options toolbar.
constexpr int kGeoLeft = 0, kGeoTop = 46, kGeoWidth = 800, kGeoHeight = 600;

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + std::to_string(window) + " " + at + "MOUSE_UP " + std::to_string(window) + " " + at;
}

std::string Keys(const std::string& text) {
  std::string s;
  for (char c : text) {
    const std::string code = std::to_string(int(uint8_t(c)));
    s += "KEY_DOWN " + code + " 0\nKEY_UP " + code + " 0\n";
  }
  return s;
}

using shottest::Block;

TEST(AnnotTextProgram, ATextTypedInTheGeometryWindowIsSavedWithThePart) {
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-annottext");
  ASSERT_FALSE(where.root.empty());
  const std::string copy = where.root + "typed.ekvx";
  const std::string shotPath = where.root + "typed.png";
  std::string script = "@CMD ERR_LOG \"" + where.root + "qa.txt\"\n";
  script += "MOVE_WINDOW 12 900 700\n";  // the view palette off the geometry window
  script += "OPEN_FILE \"samples/demo-mill.ekvx\"\n";
  script += "MENU_SELECT " + std::to_string(kViewMenu * 65536L + kOpenAnnotationPalette) + " 0\n";
  script += "MOVE_WINDOW 172 900 100\n";
  script += Click(172, kTextToolH, kTextToolV);
  script += Click(9, kClickH, kClickV);
  script += Keys("HOLE 6X\rDRILL");
  script += Click(9, kElsewhereH, kElsewhereV);
  script += "SAVE_AS \"" + copy + "\"\n";
  script += "@CMD EXIT\n";
  std::ofstream(where.root + "script.txt") << script;
  const programrun::ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", where.root + "script.txt"}, where,
                                                           {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(copy)) << run.output;

  // The copy through the workgroup reader; the test process keeps no part afterwards.
  struct OpenedCopy {
    explicit OpenedCopy(const std::string& path) : saved(refnums), savedFile(CurResFile()) {
      ref = openresfile(path.c_str(), fsRdPerm);
      if (ref <= 0) return;
      refnums.docRefNum = ref;
      UseResFile(ref);
      loaded = LoadWorkgroupTable();
    }
    ~OpenedCopy() {
      if (loaded) ReleaseWGTable();
      if (ref > 0) CloseResFile(ref);
      refnums = saved;
      UseResFile(savedFile);
    }
    RefNums saved;
    int16_t savedFile;
    int16_t ref = -1;
    bool loaded = false;
  };
  {
    OpenedCopy opened(copy);
    ASSERT_GT(opened.ref, 0);
    ASSERT_TRUE(opened.loaded);
    AnnotationList* list = GetWGAnnotations(GetCurWG());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(3), 1) << run.output;
    EXPECT_EQ(*list->TextChars(0), "HOLE 6X\rDRILL");
    uint8_t bytes[kTextRecSize];
    ASSERT_TRUE(list->CopyText(0, bytes));
    TextAnnotRec rec;
    DecodeTextAnnotRec(bytes, &rec);
    EXPECT_NE(rec.state, 0);
    EXPECT_GT(rec.lineHeight, 0);
    EXPECT_EQ(rec.boxBottom - rec.boxTop, 2 * rec.lineHeight);
    EXPECT_EQ(rec.boxTop, kClickV);
    EXPECT_EQ(rec.boxLeft, kClickH);
    EXPECT_EQ(rec.highlight, 0);  // the edit ended before the save
  }

  // The view palette and the tool list float over the geometry window: moved aside, the shot
  // shows the content alone.
  std::ofstream(where.root + "show.txt") << shottest::kMoveFloatingWindowsAside << "OPEN_FILE \"" << copy << "\"\n@CMD EXIT\n";
  const programrun::ProgramRun shown = programrun::RunProgram(
      KV_PROGRAM_BINARY, {"-s", where.root + "show.txt", "-shot", shotPath}, where, {}, std::chrono::minutes(2));
  ASSERT_FALSE(shown.timedOut);
  ASSERT_EQ(shown.exitCode, 0) << shown.output;
  DecodedPNG shot;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(shotPath.c_str(), &shot, &error)) << error;
  const DecodedPNG geo = Block(shot, kGeoLeft, kGeoTop, kGeoWidth, kGeoHeight);
  ASSERT_EQ(geo.width, kGeoWidth);
  const std::string goldenPath = std::string(KV_APP_TEST_DATA) + "/annot_text_typed.png";
  if (std::getenv("KV_UPDATE_GOLDEN")) WriteRGBAsPNGFile(goldenPath.c_str(), geo.width, geo.height, geo.rgb.data());
  DecodedPNG golden;
  ASSERT_TRUE(ReadPNGFile(goldenPath.c_str(), &golden, &error)) << error;
  EXPECT_TRUE(geo.width == golden.width && geo.height == golden.height && geo.rgb == golden.rgb)
      << "the geometry window differs from " << goldenPath;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
