// A plug-in's part settings and files in the built program: a script opens the demo part and
// runs "file_probe.so" (command 2). The plug-in reads the units and the stock box, sets the
// comment, saves a copy of the part, writes the geometry window as a BMP file, opens the copy and
// reads its comment back, and walks a small package tree. Its answers equal a golden file; the
// picture is checked as any BMP reader reads it: "BM", the size field equal to the file's length,
// the pixel data at 1,078, and rows padded to 4 bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

uint32_t U32(const std::string& f, size_t at) {
  return uint32_t(uint8_t(f[at])) | uint32_t(uint8_t(f[at + 1])) << 8 | uint32_t(uint8_t(f[at + 2])) << 16 |
         uint32_t(uint8_t(f[at + 3])) << 24;
}

TEST(FileProbeProgram, APlugInSetsTheCommentSavesACopyWritesAPictureAndReadsTheCopyBack) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::ScopedRunFolder run_folder("kv-file-probe");
  const programrun::PrivateHome& where = run_folder.where;
  ASSERT_FALSE(where.root.empty());
  fs::path program;
  const std::string error =
      programrun::MakePlugInProgramCopy(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, {"file_probe.so"}, where.root, &program);
  ASSERT_TRUE(error.empty()) << error;
  // The copy's samples folder is its own, so that the files the plug-in writes stay in the run.
  const fs::path samples = program / "samples";
  fs::remove(samples);
  fs::create_directories(samples / "out");
  for (const auto& e : fs::directory_iterator(fs::path(KV_PROGRAM_DIR) / "samples"))
    if (e.path().filename() != "out") fs::create_symlink(e.path(), samples / e.path().filename());
  // The package tree the plug-in walks: one post of the first pattern that finds files, and a
  // folder named like a part file, which does not count.
  fs::create_directories(where.root + "pkg/Posts");
  fs::create_directories(where.root + "pkg/Parts/old.INFO");
  std::ofstream(where.root + "pkg/Posts/a.EPST") << "post";
  std::ofstream(where.root + "pkg/Posts/b.PS2") << "post";
  std::ofstream(where.root + "pkg/Parts/p.info") << "part";

  const std::string answers = where.root + "answers.txt", qa = where.root + "qa.txt";
  std::ostringstream script;
  script << "@CMD ERR_LOG \"" << qa << "\"\n"
         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         // View > Geometry Extents gives the demo's work piece a stock box round its geometry.
         << "MENU_SELECT " << 4 * 65536L + 12 << " 0\n"
         << "@CMD RUN_PLUGIN 1 \"file_probe.so\" 2\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  const programrun::ProgramRun run = programrun::PlayScript(program, where, "script.txt", script.str(), answers);
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/file_probe_answers.txt"))
      << programrun::ReadText(qa) << run.output;

  EXPECT_TRUE(fs::exists(samples / "out" / "file_copy.ekvx"));
  const std::string bmp = programrun::ReadText((samples / "out" / "file_probe.bmp").string());
  ASSERT_GT(bmp.size(), 1078u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  EXPECT_EQ(U32(bmp, 10), 1078u);
  const uint32_t width = U32(bmp, 18), height = U32(bmp, 22);
  EXPECT_EQ(bmp.size(), 1078u + ((width + 3) / 4 * 4) * height);
  for (const auto& e : fs::directory_iterator(samples / "out"))
    EXPECT_EQ(e.path().extension().string().find("tmp"), std::string::npos) << e.path();
  // An outside reader of the format: file(1) names an 8-bit Windows bitmap of that size.
  const std::string cmd = "file -b '" + (samples / "out" / "file_probe.bmp").string() + "' 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char line[512] = {};
    const bool read = fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    if (read && std::string(line).find("bitmap") != std::string::npos) {
      const std::string dims = std::to_string(width) + " x " + std::to_string(height) + " x 8";
      EXPECT_NE(std::string(line).find("PC bitmap"), std::string::npos) << line;
      EXPECT_NE(std::string(line).find(dims), std::string::npos) << line;
      EXPECT_NE(std::string(line).find("cbSize " + std::to_string(bmp.size())), std::string::npos) << line;
    }
  }
}

}  // namespace
