// A module reading solids in the built program: a script opens the block part (one solid, the
// block [0, 40] x [0, 30] x [0, 20] mm) and runs the probe module, which walks the solid's faces
// with their classes and boxes and writes the solid as a Wavefront OBJ text and an FBN2 file.
// Its answers and both files equal golden files kept with the test; the faces' boxes in the
// answers are the block's own sides, and the OBJ and FBN2 goldens hold its 12 triangles on them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(SolidQueriesProgram, AModuleWalksTheFacesAndWritesTheSolidsFacetFiles) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/block-mm.ekvx")) << "the block part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-solidq");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", qa = where.root + "qa.txt";
  const std::string script = programrun::PlugInRunScript(qa, "samples/block-mm.ekvx", "solid_probe.so", 1);
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "solid_probe.so",
                                                            where, script, answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/solid_queries_answers.txt"))
      << programrun::ReadText(qa) << run.output;
  EXPECT_EQ(Bytes(where.root + "solid.obj"), Bytes(KV_APP_TEST_DATA "/solid_queries_block.obj"));
  EXPECT_EQ(Bytes(where.root + "solid.fbn2"), Bytes(KV_APP_TEST_DATA "/solid_queries_block.fbn2"));
  // The program-folder copy and everything of the run go.
  std::error_code ec;
  fs::remove_all(where.root, ec);
  EXPECT_FALSE(fs::exists(where.root));
}

}  // namespace
