// A plug-in's operation data kept with the part, end to end in the built program: a script opens
// the demo part (a contour with tool 1, a pocket with tool 1, a contour with tool 2, a drill and
// a peck drill with tool 3), the operation lists' plug-in stores an 8-byte block on the first
// operation and swaps the two contours, the part is saved under a new name, closed and opened
// again, and the plug-in reads the order and the block back. What it is answered is read from a
// golden file written from those numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

// The copy's "samples" folder is its own, so that the saved part stays in the run's folder: the
// built samples are linked into it, with an empty "out" folder beside them.
std::string OwnSamplesFolder(const fs::path& program) {
  std::error_code ec;
  const fs::path built = fs::path(KV_PROGRAM_DIR) / "samples";
  fs::create_directories(program / "samples" / "out", ec);
  if (ec) return ec.message();
  for (const auto& entry : fs::directory_iterator(built)) {
    const std::string name = entry.path().filename().string();
    if (name == "out") continue;
    if (entry.is_directory()) fs::create_directory_symlink(entry.path(), program / "samples" / name, ec);
    else fs::create_symlink(entry.path(), program / "samples" / name, ec);
    if (ec) return name + ": " + ec.message();
  }
  return {};
}

TEST(OpListProgram, APlugInsBlockAndOrderAreSavedWithThePart) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::ScopedRunFolder run("kv-oplist");
  const programrun::PrivateHome& where = run.where;
  ASSERT_FALSE(where.root.empty());
  fs::path program;
  std::string error = programrun::MakePlugInProgramCopy(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, {"oplist_probe.so"},
                                                        where.root, &program, "samples");
  ASSERT_TRUE(error.empty()) << error;
  error = OwnSamplesFolder(program);
  ASSERT_TRUE(error.empty()) << error;
  const std::string answers = where.root + "answers.txt", qa = where.root + "qa.txt";
  std::ostringstream script;
  script << "@CMD ERR_LOG \"" << qa << "\"\n"
         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         << "@CMD RUN_PLUGIN 1 \"oplist_probe.so\" 3\n"
         << "SAVE_AS \"samples/out/oplist.ekvx\"\n"
         << "CLOSE_FILE\n"
         << "OPEN_FILE \"samples/out/oplist.ekvx\"\n"
         << "@CMD RUN_PLUGIN 1 \"oplist_probe.so\" 4\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  const programrun::ProgramRun played = programrun::PlayScript(program, where, "script.txt", script.str(), answers);
  EXPECT_FALSE(played.timedOut);
  EXPECT_EQ(played.exitCode, 0) << played.output;
  EXPECT_TRUE(fs::exists(program / "samples" / "out" / "oplist.ekvx")) << programrun::ReadText(qa) << played.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/oplist_e2e_answers.txt"))
      << programrun::ReadText(qa) << played.output;
}

}  // namespace
