// The holder database in the built program: every member the module calls back is exported by
// the program, and a program folder without the module still starts, says why and posts the demo.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Symbols(const std::string& options, const std::string& file) {
  std::set<std::string> out;
  FILE* p = popen(("nm -D " + options + " '" + file + "' 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    const size_t space = s.rfind(' ');
    out.insert(space == std::string::npos ? s : s.substr(space + 1));
  }
  pclose(p);
  return out;
}

TEST(HolderDatabaseProgram, EveryMemberTheModuleCallsIsExportedByTheProgram) {
  const std::string program = KV_PROGRAM_BINARY;
  const std::string module = std::string(KV_PROGRAM_DIR) + "/TapData2.so";
  const std::set<std::string> defined = Symbols("--defined-only", program);
  ASSERT_FALSE(defined.empty()) << "nm reads no dynamic symbols of " << program;
  const std::set<std::string> wanted = Symbols("--undefined-only", module);
  // The registry's and the container's members, as the module names them.
  const std::regex ours("^_ZN(9CTlHolder|7QVTools21InsertRecordContainer)");
  int found = 0;
  for (const std::string& s : wanted) {
    if (!std::regex_search(s, ours)) continue;
    ++found;
    EXPECT_TRUE(defined.count(s)) << s << " is not exported by the program";
  }
  EXPECT_GE(found, 3) << "the module calls add_holder, add_lholder and add_rec";
  for (const char* member : {"_ZN9CTlHolder10add_holderE8tlHolderi",
                             "_ZN9CTlHolder11add_lholderEi9tLTHolder13tLTHolderPoly",
                             "_ZN7QVTools21InsertRecordContainer7add_recENS_14trInsertRecordEd",
                             "_ZN7QVTools21InsertRecordContainer13clear_insertsEv"}) {
    EXPECT_TRUE(defined.count(member)) << member;
  }
}

// A copy of the program folder without "TapData2.so" (the program linked, the rest pointed to).
TEST(HolderDatabaseProgram, WithoutTheModuleTheProgramStartsAndTheDemoStillPosts) {
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-noholders");
  ASSERT_FALSE(where.root.empty());
  const fs::path source(KV_PROGRAM_DIR);
  fs::path copy;
  const std::string error = programrun::MakeLinkedProgramCopy(KV_PROGRAM_DIR, where.root, "TapData2.so", &copy);
  ASSERT_TRUE(error.empty()) << error;
  std::ifstream in(source / "samples/demo.txt");
  std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  demo = std::regex_replace(demo, std::regex("samples/out/QA_Log.txt"), where.root + "qa.txt");
  demo = std::regex_replace(demo, std::regex("samples/out/demo-mill.ngc"), where.root + "demo.ngc");
  std::ofstream(where.root + "demo.txt") << demo;

  const programrun::ProgramRun run = programrun::RunProgram(
      (copy / "korvanex").string(), {"-s", where.root + "demo.txt"}, where, {},
      std::chrono::minutes(2));
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("holder database not available"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(where.root + "demo.ngc")) << run.output;
  const std::string qa = programrun::ReadText(where.root + "qa.txt");
  EXPECT_NE(qa.find("Error: Holder DB not available"), std::string::npos) << qa;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
