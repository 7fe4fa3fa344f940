// Printing end to end: the built program, headless in a private home, opens the demo part,
// regenerates and posts it, prints the NC file through the print menu with the job dialog
// answered by the script, opens the workgroup geometry list from the Windows menu, exports it
// through the listing menu's save dialog and prints it. Poppler's pdfinfo and pdftotext read the
// PDF files back; a small Python reader checks the export's sections.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "app/tests/shell_layout.h"
#include "platform/memory.h"
#include "platform/print/print_manager.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;

// A click on the actions palette's posting switch (item 7 of its 'DITL' 14000): the posting
// form opens, and the print menu's NC item follows it.
std::string OpenPostingForm() {
  int h = 0, v = 0;
  EXPECT_TRUE(shelllayout::ItemCentre(14000, 7, &h, &v));
  const std::string at = std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN 2 " + at + "MOUSE_UP 2 " + at;
}
using programrun::Lines;
using programrun::ProgramRun;
using programrun::ReadText;

std::string Shell(const std::string& cmd) { return programrun::OutputOf(cmd); }

std::string Trimmed(std::string s) {
  const size_t a = s.find_first_not_of(" \t\r\f");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\f");
  return s.substr(a, b - a + 1);
}

// The non-empty lines of one page of a PDF, as pdftotext lays them out.
std::vector<std::string> PageLines(const std::string& pdf, int page) {
  std::vector<std::string> out;
  const std::string text =
      Shell("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -");
  for (const std::string& l : Lines(text))
    if (!Trimmed(l).empty()) out.push_back(Trimmed(l));
  return out;
}

class PrintingE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null && command -v python3 >/dev/null") != 0)
      KV_SKIP_MISSING("pdfinfo, pdftotext (poppler-utils) or python3 is not installed");
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-print");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    ASSERT_TRUE(fs::exists(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx"));
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  std::string root_;
};

TEST_F(PrintingE2E, TheNCFileAndTheWorkgroupListArePrintedAndExported) {
  const std::string nc = root_ + "part.ngc", listing = root_ + "list.wgs", script = root_ + "print.txt";
  std::ofstream(script) << "@CMD ERR_LOG \"" << root_ << "qa.txt\"\n"
                        << "OPEN_FILE \"samples/demo-mill.ekvx\"\n@CMD REDO_ALL_OPS 1\n" << OpenPostingForm()
                        << "POST_FORMAT \"posts/linuxcnc-mill.post\"\nPOST_PROGRAM \"" << nc << "\"\n"
                        << "@CMD PROCESS_POST 0 COMMENTS 1\n"
                        << "@CMD PRINT_JOB 1 LAST 2 COPIES 1\n"
                        << "MENU_SELECT " << 19L * 65536 + 3 << " 0\n"
                        << "MENU_SELECT " << 13L * 65536 + 5 << " 0\n"
                        << "@CMD FILE_ANSWER \"" << listing << "\"\n"
                        << "MENU_SELECT " << 20L * 65536 + 1 << " 0\n"
                        << "@CMD PRINT_JOB 1 LAST 1 COPIES 1\n"
                        << "MENU_SELECT " << 19L * 65536 + 2 << " 0\n"
                        << "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const ProgramRun run = programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", script});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(nc)) << run.output;

  // The NC file: two pages of A4, its lines in order, page 2 going on where page 1 ended.
  const std::string ncPdf = root_ + "run/korvanex-print/nc-program-1.pdf";
  ASSERT_TRUE(fs::exists(ncPdf)) << run.output;
  const std::string info = Shell("pdfinfo '" + ncPdf + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  std::vector<std::string> ncLines;
  for (const std::string& l : Lines(ReadText(nc)))
    if (!Trimmed(l).empty()) ncLines.push_back(Trimmed(l));
  const std::vector<std::string> page1 = PageLines(ncPdf, 1), page2 = PageLines(ncPdf, 2);
  ASSERT_GT(page1.size(), 20u);
  ASSERT_GE(ncLines.size(), page1.size() + page2.size());
  for (size_t i = 0; i < page1.size(); ++i) ASSERT_EQ(page1[i], ncLines[i]) << "page 1 line " << i + 1;
  for (size_t i = 0; i < page2.size(); ++i) ASSERT_EQ(page2[i], ncLines[page1.size() + i]) << "page 2 line " << i + 1;
  // No temporary file left in the output folder.
  for (const auto& e : fs::directory_iterator(root_ + "run/korvanex-print"))
    EXPECT_EQ(e.path().extension(), ".pdf") << e.path();

  // The export: one line per point, two per line, three per circle, tab-separated, with the
  // headings of the part's units; read by a reader of its own.
  ASSERT_TRUE(fs::exists(listing)) << run.output;
  const std::string reader = root_ + "check.py";
  std::ofstream(reader) << R"PY(import sys
lines = open(sys.argv[1]).read().split("\n")
sections = {}
current = None
for line in lines[1:]:
    if line in ("Points", "Lines", "Circles"):
        current = line
        sections[current] = []
        continue
    if current and line:
        sections[current].append(line.split("\t"))
per = {"Points": 1, "Lines": 2, "Circles": 3}
units = None
for name, rows in sections.items():
    head, body = rows[0], rows[1:]
    u = "in" if "X (in)" in head else "mm" if "X (mm)" in head else None
    assert u is not None, head
    assert units in (None, u), (units, u)
    units = u
    assert all(r[-1] == "" for r in rows), name  # every field ends in a tab
    assert len(body) % per[name] == 0, (name, len(body))
    for i, r in enumerate(body):
        assert (r[0] != "") == (i % per[name] == 0), (name, i, r)
print(units, len(sections["Points"]) - 1, (len(sections["Lines"]) - 1) // 2, (len(sections["Circles"]) - 1) // 3)
)PY";
  const std::string counts = Shell("python3 '" + reader + "' '" + listing + "' 2>&1");
  ASSERT_TRUE(counts.rfind("in ", 0) == 0 || counts.rfind("mm ", 0) == 0) << counts;
  int points = 0, lines = 0, circles = 0;
  char units[8] = {};
  ASSERT_EQ(std::sscanf(counts.c_str(), "%7s %d %d %d", units, &points, &lines, &circles), 4) << counts;
  EXPECT_GT(points + lines + circles, 0) << counts;

  // The printed list: the page header names the part file, and the rows are there.
  const std::string listPdf = root_ + "run/korvanex-print/workgroup-1.pdf";
  ASSERT_TRUE(fs::exists(listPdf)) << run.output;
  const std::string listText = Shell("pdftotext '" + listPdf + "' -");
  EXPECT_NE(listText.find("demo-mill"), std::string::npos) << listText.substr(0, 400);
  EXPECT_NE(listText.find("Points"), std::string::npos);
  EXPECT_NE(listText.find("Circles"), std::string::npos);
  // The rows: the exported cells of the first point and of the first circle's first row.
  const std::vector<std::string> exported = Lines(ReadText(listing));
  for (const char* section : {"Points", "Circles"}) {
    size_t at = 0;
    while (at < exported.size() && exported[at] != section) ++at;
    ASSERT_LT(at + 2, exported.size()) << section;
    std::vector<std::string> cells;
    std::stringstream row(exported[at + 2]);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(Trimmed(cell));
    ASSERT_GE(cells.size(), 4u) << exported[at + 2];
    for (size_t i = 1; i < 4; ++i) EXPECT_NE(listText.find(cells[i]), std::string::npos) << section << " " << cells[i];
  }
}

// The NC file printed on pages that hold 20 lines: the NC text's font record ('fntr' 30 of the
// prompt file, in a copy of the program's installation) is given the size at which the A4 page's
// printable height holds 20 lines of it. Pages 1 to 2 then hold lines 1 to 20 and 21 to 40 of the
// NC file, as pdftotext reads them back; at that size a long line runs past the paper's right
// edge, so each printed line is the start of its file line that the paper shows.
TEST_F(PrintingE2E, PagesOfTwentyLinesHoldTheFirstFortyLinesOfTheNCFile) {
  programrun::Installation made;
  const std::string error = programrun::MakeInstallation(KV_PROGRAM_DIR, KV_PROGRAM_BINARY, "kv-print20", &made);
  struct Remove {
    std::string root;
    ~Remove() {
      std::error_code ec;
      if (!root.empty()) fs::remove_all(root, ec);
    }
  } removeInstallation{made.root};
  ASSERT_TRUE(error.empty()) << error;
  const std::string prompt = (made.program.parent_path() / "Res" / "prompt.rsc").string();
  const int16_t ref = openresfile(prompt.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0) << prompt;
  Handle font = Get1ResInFile(ref, FourCC("fntr"), 30, true);
  ASSERT_NE(font, nullptr);
  ASSERT_GE(GetHandleSize(font), 4);
  uint8_t* f = reinterpret_cast<uint8_t*>(*font);
  const int16_t fontNumber = int16_t(f[0] | f[1] << 8);
  // The page's printable height, and the size whose line height it holds 20 times.
  Handle rec = NewHandleClear(kPrintRecordSize);
  PrintDefault(rec);
  const int32_t pageHeight = OSKprGetPageHieght(rec);
  DisposeHandle(rec);
  ASSERT_GT(pageHeight, 0);
  const Rect r{0, 0, 10, 10};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  SetPort(port);
  TextFont(fontNumber);
  int16_t size = 0;
  for (int16_t s = 20; s <= 200 && size == 0; ++s) {
    TextSize(s);
    FontInfo fi{};
    GetFontInfo(&fi);
    const int32_t lineHeight = fi.ascent + fi.descent + fi.leading;
    if (lineHeight > 0 && pageHeight / lineHeight == 20) size = s;
  }
  SetPort(LMGetWMgrPort());
  DisposeOffscreenPort(port);
  ASSERT_GT(size, 0);
  f[2] = uint8_t(size & 0xFF);
  f[3] = uint8_t(size >> 8);
  ChangedResource(font);
  UpdateResFile(ref);
  CloseResFile(ref);

  const std::string nc = root_ + "part.ngc", script = root_ + "print.txt";
  std::ofstream(script) << "@CMD ERR_LOG \"" << root_ << "qa.txt\"\n"
                        << "OPEN_FILE \"samples/demo-mill.ekvx\"\n@CMD REDO_ALL_OPS 1\n" << OpenPostingForm()
                        << "POST_FORMAT \"posts/linuxcnc-mill.post\"\nPOST_PROGRAM \"" << nc << "\"\n"
                        << "@CMD PROCESS_POST 0 COMMENTS 1\n"
                        << "@CMD PRINT_JOB 1 LAST 2 COPIES 1\n"
                        << "MENU_SELECT " << 19L * 65536 + 3 << " 0\n"
                        << "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const ProgramRun run = programrun::RunProgramInHome((made.program / "korvanex").string(), root_, {"-s", script});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string pdf = root_ + "run/korvanex-print/nc-program-1.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << run.output;
  const std::string info = Shell("pdfinfo '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  // The file's lines as they are (the demo part's program has no empty line among its first 40).
  const std::vector<std::string> file = Lines(ReadText(nc));
  ASSERT_GE(file.size(), 40u);
  for (int page = 1; page <= 2; ++page) {
    const std::vector<std::string> printed = PageLines(pdf, page);
    ASSERT_EQ(printed.size(), 20u) << "page " << page;
    for (size_t i = 0; i < 20; ++i) {
      const std::string line = Trimmed(file[size_t(page - 1) * 20 + i]);
      EXPECT_FALSE(printed[i].empty());
      EXPECT_EQ(line.rfind(printed[i], 0), 0u) << "page " << page << " line " << i + 1 << ": " << printed[i]
                                               << " is not the start of " << line;
      // What the paper holds of a line: all of a short one.
      if (line.size() <= 20) EXPECT_EQ(printed[i], line) << "page " << page << " line " << i + 1;
    }
  }
}

}  // namespace
