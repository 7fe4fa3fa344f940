// A plug-in's replacement of a stored toolpath in the built program: a script opens the demo part
// and runs the path probe, which reads the first contour's toolpath (the outside of the 4 x 3
// plate with corners of radius 0.5, cut 0.1 deep with a tool of diameter 0.25), moves it down by
// 0.05 and stores it back; the script then posts the part without regenerating it. What the
// plug-in read is compared with a golden file worked out from the plate: the tool's centre runs
// 0.125 outside it, so the cut's box is -0.125 to 4.125 by -0.125 to 3.125. LinuxCNC's interpreter
// judges the NC file: the plate's corner arcs (radius 0.625 about the corner centres) are cut at
// Z -0.15, a level the demo's own program never reaches, and none of them at the old -0.1.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;

struct CornerArcs {
  int at015 = 0;  // corner arcs of the plate's contour ending at Z -0.15
  int at010 = 0;  // the same at Z -0.1
};

// ARC_FEED(first end, second end, first axis, second axis, rotation, axis end, ...): the arcs of
// radius 0.625 about one of the plate's corner centres (0.5 or 3.5, 0.5 or 2.5).
CornerArcs PlateCornerArcs(const std::string& canon) {
  const std::regex arc(R"(ARC_FEED\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9]+), ([-0-9.]+))");
  CornerArcs out;
  for (std::sregex_iterator it(canon.begin(), canon.end(), arc), end; it != end; ++it) {
    const std::smatch& m = *it;
    const double x = std::stod(m[1]), y = std::stod(m[2]), cx = std::stod(m[3]), cy = std::stod(m[4]);
    const double z = std::stod(m[6]);
    const bool plateCentre = (std::fabs(cx - 0.5) < 1e-4 || std::fabs(cx - 3.5) < 1e-4) &&
                             (std::fabs(cy - 0.5) < 1e-4 || std::fabs(cy - 2.5) < 1e-4);
    if (!plateCentre || std::fabs(std::hypot(x - cx, y - cy) - 0.625) > 1e-4) continue;
    if (std::fabs(z + 0.15) < 1e-4) ++out.at015;
    if (std::fabs(z + 0.1) < 1e-4) ++out.at010;
  }
  return out;
}

TEST(ApiPathsProgram, AContourMovedDownByAPlugInIsPostedAtItsNewDepth) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-api-paths");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", nc = where.root + "paths.ngc", qa = where.root + "qa.txt";
  const std::string script = programrun::DemoPlugInPostScript(qa, "path_probe.so", 5, KV_PROGRAM_DIR "/posts", nc);
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "path_probe.so",
                                                            where, script, answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/path_probe_lower_answers.txt"))
      << run.output;
  ASSERT_TRUE(fs::exists(nc)) << programrun::ReadText(qa) << run.output;

  std::string canon;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl",
                                             nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;
  const CornerArcs arcs = PlateCornerArcs(canon);
  EXPECT_EQ(arcs.at015, 4) << canon;
  EXPECT_EQ(arcs.at010, 0) << canon;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
