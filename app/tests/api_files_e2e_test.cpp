// The program's files and folders as a plug-in sees them, in the built program: a script opens
// the demo part and runs the plug-in's command, which writes the interface version, the folder
// table relative to the program folder and the user folder, the import filters, the culture and
// the part's coordinate systems, saves the part under a new path and writes a small image of its
// own. The answers come from a golden file, the image from the BMP written by hand from the
// format's numbers; a second run opens the saved part.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(ApiFilesProgram, APlugInReadsTheFoldersAndTheCSsSavesThePartAndWritesAnImage) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::ScopedRunFolder folder("kv-api-files");
  const programrun::PrivateHome& where = folder.where;
  ASSERT_FALSE(where.root.empty());
  fs::path program;
  const std::string error =
      programrun::MakePlugInProgramCopy(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, {"api_files.so"}, where.root, &program);
  ASSERT_TRUE(error.empty()) << error;
  const std::string answers = where.root + "answers.txt";
  const programrun::ProgramRun run = programrun::PlayScript(
      program, where, "files.txt", programrun::PlugInRunScript("", "samples/demo-mill.ekvx", "api_files.so", 0),
      answers);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/api_files_answers.txt"))
      << run.output;
  EXPECT_EQ(programrun::ReadText(where.root + "image.bmp"), programrun::ReadText(KV_APP_TEST_DATA "/api_files_image.bmp"));

  // The saved part opens, and is the part the program then has open.
  ASSERT_TRUE(fs::exists(where.root + "saved.ekvx"));
  const std::string reopened = where.root + "reopened.txt";
  const programrun::ProgramRun again = programrun::PlayScript(
      program, where, "reopen.txt", programrun::PlugInRunScript("", where.root + "saved.ekvx", "api_files.so", 1),
      reopened);
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_EQ(programrun::ReadText(reopened), "command 1\nopen part saved.ekvx\n") << again.output;
}

}  // namespace
