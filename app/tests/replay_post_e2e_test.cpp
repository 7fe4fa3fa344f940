// A plug-in replays the demo part's program and then takes part in its posting, in the built
// program: a script opens the demo, runs the replay probe (which replays every operation through
// the program iterator and registers the post command "KV_PROBE" and the post boolean "KVSEEN"),
// then posts with a copy of the LinuxCNC mill post that, at the start of each operation, clears
// the flag KVSEEN, sets the post variable KVOP to the operation's number and calls "KV_PROBE" by
// name; the command writes "(KV PROBE OP n)" from KVOP and sets KVSEEN, and the copy writes
// "(KV SEEN)" when the flag reads true. LinuxCNC's interpreter judges the NC file: it must accept
// it, and the comments it reads must carry, right after each operation's own comment, the two
// lines of that operation, in the order of the operations the plug-in replayed from the part.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "platform/tests/support/test_skip.h"
#include "samples/demo_part/demo_part.h"

namespace {

namespace fs = std::filesystem;

// The shipped post with the probe's lines put into the start of each operation, after the
// operation's comment. The copy's literals follow the post's own 22.
std::string ProbePost(const std::string& shipped, std::string* error) {
  const std::string lastLiteral = "literals \"OP\"\n", loop = "  command 143\n", eol = "  command 15\n";
  const size_t literals = shipped.find(lastLiteral), opLoop = shipped.find(loop);
  const size_t afterComment = opLoop == std::string::npos ? opLoop : shipped.find(eol, opLoop);
  if (literals == std::string::npos || afterComment == std::string::npos) {
    *error = "the shipped post has no operation loop or no literal \"OP\"";
    return {};
  }
  std::string post = shipped;
  // Literal 23 KVOP, 24 KV_PROBE, 25 KVSEEN, 26 the comment's text, 27 the comment that a flag
  // still set from the operation before would write.
  post.insert(afterComment + eol.size(),
              "  command 354\n  literal 25\n"                                            // KVSEEN := false
              "  command 388\n  boolean 371\n  literal 25\n"                             // if KVSEEN
              "  string 24\n  literal 27\n  string 23\n  command 15\n  command 348\n"  // (KV EARLY)
              "  number 359\n  literal 23\n  number 1\n"                                 // KVOP := op
              "  command 707\n  literal 24\n"                                            // KV_PROBE
              "  command 388\n  boolean 371\n  literal 25\n"                             // if KVSEEN
              "  string 24\n  literal 26\n  string 23\n  command 15\n  command 348\n");  // (KV SEEN)
  post.insert(literals + lastLiteral.size(),
              "literals \"KVOP\"\nliterals \"KV_PROBE\"\nliterals \"KVSEEN\"\nliterals \"KV SEEN\"\n"
              "literals \"KV EARLY\"\n");
  return post;
}

// The texts of the interpreter's COMMENT calls, in order.
std::vector<std::string> Comments(const std::string& canon) {
  const std::regex comment(R"re(COMMENT\("([^"]*)"\))re");
  std::vector<std::string> out;
  for (std::sregex_iterator it(canon.begin(), canon.end(), comment), end; it != end; ++it) out.push_back((*it)[1]);
  return out;
}

TEST(ReplayPostProgram, APlugInsPostCommandWritesEachOperationsLinesAndTheFlagItSetsIsReadBack) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-replay-post");
  ASSERT_FALSE(where.root.empty());
  const std::string posts = where.root + "posts", answers = where.root + "answers.txt";
  const std::string nc = where.root + "probe.ngc", qa = where.root + "qa.txt";
  fs::create_directories(posts);
  std::string error;
  const std::string post = ProbePost(programrun::ReadText(KV_PROGRAM_DIR "/posts/linuxcnc-mill.post"), &error);
  ASSERT_TRUE(error.empty()) << error;
  std::ofstream(posts + "/linuxcnc-mill.post") << post;

  const std::string script = programrun::DemoPlugInPostScript(qa, "replay_probe.so", 1, posts, nc);
  programrun::ProgramRun run;
  error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "replay_probe.so", where, script,
                                          answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The replay's lines, the last operation's run time against the run-time replay's end time,
  // and the registrations.
  const std::string got = programrun::ReadText(answers);
  EXPECT_NE(got.find("\nend time agrees\n"), std::string::npos) << got;
  EXPECT_EQ(got, programrun::ReadText(KV_APP_TEST_DATA "/replay_post_answers.txt")) << run.output;
  ASSERT_TRUE(fs::exists(nc)) << programrun::ReadText(qa) << run.output;

  // The operations the plug-in replayed from the part, in their order, with the last point each
  // stood on its own toolpath.
  struct Replayed {
    int op;
    double last[3];
  };
  std::vector<Replayed> replayed;
  std::vector<int> ops;
  for (const std::string& l : programrun::Lines(got)) {
    Replayed r{};
    std::istringstream in(l);
    std::string word, skip;
    if (!(in >> word >> r.op) || word != "op") continue;
    in >> skip >> skip >> skip >> skip >> skip >> skip >> skip >> r.last[0] >> r.last[1] >> r.last[2];
    replayed.push_back(r);
    ops.push_back(r.op);
  }
  ASSERT_FALSE(ops.empty()) << got;

  std::string canon;
  const int status = programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl",
                                             nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;
  // Each operation's comment, then its probe line and the flag's line; no other probe lines.
  const std::vector<std::string> comments = Comments(canon);
  std::vector<int> posted;
  int probeLines = 0, seenLines = 0;
  for (size_t i = 0; i < comments.size(); ++i) {
    const std::string& c = comments[i];
    EXPECT_NE(c, "KV EARLY") << "the flag of the operation before was still set";
    probeLines += c.rfind("KV PROBE OP ", 0) == 0;
    seenLines += c == "KV SEEN";
    if (c.rfind("OP ", 0) != 0) continue;
    const int op = std::stoi(c.substr(3));
    posted.push_back(op);
    ASSERT_LT(i + 2, comments.size()) << canon;
    EXPECT_EQ(comments[i + 1], "KV PROBE OP " + std::to_string(op)) << canon;
    EXPECT_EQ(comments[i + 2], "KV SEEN") << canon;
  }
  EXPECT_EQ(posted, ops) << canon;
  // Each replayed operation ends at the depth the demo is drawn with for its kind (the kind its
  // NC comment names); a drilling operation's last hole lies on the bolt circle.
  std::map<int, std::string> kinds;
  for (const std::string& c : comments) {
    const size_t colon = c.find(": ");
    if (c.rfind("OP ", 0) == 0 && colon != std::string::npos)
      kinds[std::stoi(c.substr(3))] = c.substr(colon + 2, c.find(' ', colon + 2) - colon - 2);
  }
  const std::map<std::string, double> depths = {
      {"CONTOUR", DemoPart::kContourDepth}, {"POCKET", DemoPart::kPocketDepth}, {"DRILL", DemoPart::kHoleDepth}};
  for (const Replayed& r : replayed) {
    const auto depth = depths.find(kinds[r.op]);
    ASSERT_NE(depth, depths.end()) << "operation " << r.op << " of kind " << kinds[r.op];
    EXPECT_NEAR(r.last[2], depth->second, 1e-4) << "operation " << r.op;
    if (kinds[r.op] == "DRILL") {
      EXPECT_NEAR(std::hypot(r.last[0] - DemoPart::kBoltCircleX, r.last[1] - DemoPart::kBoltCircleY),
                  DemoPart::kBoltCircleRadius, 1e-4)
          << "operation " << r.op;
    }
  }
  EXPECT_EQ(probeLines, static_cast<int>(ops.size())) << canon;
  EXPECT_EQ(seenLines, static_cast<int>(ops.size())) << canon;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
