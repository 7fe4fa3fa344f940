// The keyboard shortcut reference end to end: the built program, headless in a private home,
// opens the demo part, chooses Help -> Keyboard Shortcuts, types a word into the search field,
// clicks Find, then Print (the job dialog answered by the script) and closes the window. Poppler's
// pdfinfo and pdftotext read the printed sheet back.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;

constexpr long kHelpMenu = 12, kShortcutsItem = 12;  // command 106
// Window 162's items (dialog 227): 1 Find {12, 300, 32, 370}, 2 Print {12, 478, 32, 548}, 3 the
// search field {14, 100, 30, 288}; the close box lies 10 above the content, 12 from its left.
constexpr int kFindH = 335, kPrintH = 513, kFieldH = 194, kRowV = 22, kCloseH = 12, kCloseV = -10;

std::string Shell(const std::string& cmd) { return programrun::OutputOf(cmd); }

std::string Click(int h, int v) {
  const std::string at = std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN 162 " + at + "MOUSE_UP 162 " + at;
}

std::string Keys(const std::string& text) {
  std::string s;
  for (char c : text) {
    const std::string code = std::to_string(int(uint8_t(c)));
    s += "KEY_DOWN " + code + " 0\nKEY_UP " + code + " 0\n";
  }
  return s;
}

TEST(ShortcutReferenceProgram, ThePrintedReferenceIsOnePageWithTheTitleAndEverySection) {
  if (std::system("command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null") != 0)
    KV_SKIP_MISSING("pdfinfo or pdftotext (poppler-utils) is not installed");
  const programrun::PrivateHome home = programrun::MakePrivateHome("kv-shortcuts");
  ASSERT_FALSE(home.root.empty());
  const std::string script = home.root + "shortcuts.txt";
  std::ofstream(script) << "@CMD ERR_LOG \"" << home.root << "qa.txt\"\n"
                        << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
                        << "MENU_SELECT " << kHelpMenu * 65536 + kShortcutsItem << " 0\n"
                        << Click(kFieldH, kRowV) << Keys("zoom") << Click(kFindH, kRowV)
                        << "@CMD PRINT_JOB 1 LAST 1 COPIES 1\n"
                        << Click(kPrintH, kRowV) << Click(kCloseH, kCloseV)
                        << "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run = programrun::RunProgramInHome(KV_PROGRAM_BINARY, home.root, {"-s", script});
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const std::string folder = home.root + "run/korvanex-print";
  std::vector<std::string> pdfs;
  if (fs::exists(folder))
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".pdf") pdfs.push_back(e.path().string());
  ASSERT_EQ(pdfs.size(), 1u) << run.output;
  const std::string info = Shell("pdfinfo '" + pdfs[0] + "'");
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  // In the order the page draws them: the title, the twelve headers, then the sections.
  const std::string text = Shell("pdftotext -raw '" + pdfs[0] + "' -");
  std::vector<std::string> lines;
  for (const std::string& l : programrun::Lines(text))
    if (!l.empty() && l != "\f") lines.push_back(l);
  const std::vector<std::string> wanted = {"Keyboard Shortcuts", "File Menu",     "Edit Menu",     "View Menu",
                                           "Geometry Menu",      "Help Menu",     "Standard Views", "Mouse Buttons",
                                           "Rotation Steps",     "View Keys",     "Modifier Clicks", "Window Drags",
                                           "Saved Views"};
  ASSERT_GT(lines.size(), wanted.size()) << text;
  for (size_t i = 0; i < wanted.size(); ++i) EXPECT_EQ(lines[i], wanted[i]) << i << "\n" << text;
  // The View menu's shortcut, read from the program's menus.
  EXPECT_NE(text.find("Ctrl F Zoom to Fit\n"), std::string::npos) << text;
}

}  // namespace
