// The plug-in host in the built program: the functions plug-ins call back are in its dynamic
// symbol table, and plug-ins dropped into a copy of its program folder are loaded at start-up,
// run from a menu choice, a script command and "-p", and unloaded when the program ends.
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

std::set<std::string> DefinedDynamicSymbols(const std::string& file) {
  std::set<std::string> out;
  FILE* p = popen(("nm -D --defined-only '" + file + "' 2>/dev/null").c_str(), "r");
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

TEST(PlugInHostProgram, EveryFunctionOfThePlugInHeaderIsExported) {
  const std::string header = programrun::ReadText(KV_QV_PLUGIN_HEADER);
  const std::regex decl(R"(\b(qv(?:it|i)?_\w+|QV_\w+)\s*\()");
  std::set<std::string> declared;
  for (std::sregex_iterator it(header.begin(), header.end(), decl), end; it != end; ++it)
    declared.insert((*it)[1].str());
  ASSERT_TRUE(declared.count("qv_AddPlugInMenuEntry")) << "no declarations read from " << KV_QV_PLUGIN_HEADER;
  // The internal interface's families, in the same program.
  const std::regex internal(R"(\b((?:qvi|qv_cdc|pxa)_\w+)\s*\()");
  for (const char* name : {"qvi.h", "qv_cdc.h", "pxa.h"}) {
    const std::string text = programrun::ReadText(std::string(KV_QVI_HEADER_DIR) + name);
    ASSERT_FALSE(text.empty()) << name;
    for (std::sregex_iterator it(text.begin(), text.end(), internal), end; it != end; ++it)
      declared.insert((*it)[1].str());
  }
  const std::set<std::string> defined = DefinedDynamicSymbols(KV_PROGRAM_BINARY);
  ASSERT_FALSE(defined.empty()) << "nm reads no dynamic symbols of " << KV_PROGRAM_BINARY;
  for (const std::string& name : declared) EXPECT_TRUE(defined.count(name)) << name << " is not exported";
}

class PlugInHostRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-plugins");
    ASSERT_FALSE(where_.root.empty());
    // A copy of the program folder with a Plugins folder of its own.
    const std::string error = programrun::MakePlugInProgramCopy(
        KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, {"caller.so", "failing.so", "named.so", "three_entries.so", "untitled.so"},
        where_.root, &program_);
    ASSERT_TRUE(error.empty()) << error;
    record_ = where_.root + "record.txt";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  programrun::ProgramRun Run(const std::vector<std::string>& args) {
    return programrun::RunProgram((program_ / "korvanex").string(), args, where_, {}, std::chrono::minutes(2),
                                  {"KV_PLUGIN_RECORD=" + record_});
  }

  programrun::PrivateHome where_;
  fs::path program_;
  std::string record_;
};

// The walk loads caller, failing (refused), named, three_entries and untitled in that order:
// caller's one command takes sub-menu 149, three_entries' commands sub-menu 150.
TEST_F(PlugInHostRun, AMenuChoiceAndAScriptLineRunPlugInsAndEveryOneUnloadsAtTheEnd) {
  std::ofstream(where_.root + "run.txt") << "// The second command of three_entries' sub-menu\n"
                                         << "MENU_SELECT " << 150L * 65536 + 2 << " 0\n"
                                         << "// The caller's one command: it calls three_entries' first\n"
                                         << "MENU_SELECT " << 149L * 65536 + 1 << " 0\n"
                                         << "@CMD RUN_PLUGIN 1 CODE 5 \"untitled.so\"\n";
  const programrun::ProgramRun run = Run({"-s", where_.root + "run.txt"});
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(record_),
            "caller init current -1 -1 entry 0\n"
            "failing init\n"
            "three dispatch 12 as 3\n"
            "three dispatch 11 as 2\n"
            "caller dispatch 21 as 0 called 2 answer 0 after 0\n"
            "untitled dispatch 5\n"
            "caller unload 21\n"
            "named unload 0\n"
            "three unload 11\n"
            "three unload 12\n"
            "three unload 13\n"
            "untitled unload 0\n")
      << run.output;
}

TEST_F(PlugInHostRun, TheStartUpPlugInRunsByItsFileNameInAnyLetterCase) {
  const programrun::ProgramRun run = Run({"-h", "-p", "NAMED.SO"});
  EXPECT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string record = programrun::ReadText(record_);
  EXPECT_NE(record.find("named dispatch 0\n"), std::string::npos) << record << run.output;
  EXPECT_NE(record.find("untitled unload 0\n"), std::string::npos) << record;
}

// The macro runs in a run that shows the program (a script run here), not in a hidden "-h" one.
TEST_F(PlugInHostRun, TheStartUpMacroGoesToTheMacroModule) {
  std::ofstream(where_.root + "empty.txt") << "// nothing to play\n";
  const programrun::ProgramRun bare = Run({"-s", where_.root + "empty.txt", "-m", "before"});
  ASSERT_EQ(bare.exitCode, 0) << bare.output;
  EXPECT_EQ(programrun::ReadText(record_).find("macro"), std::string::npos);
  fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + "script_runner.so", program_ / "Plugins" / "ScriptRunner.so");
  const programrun::ProgramRun run = Run({"-s", where_.root + "empty.txt", "-m", "nightly"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(programrun::ReadText(record_).find("macro nightly\n"), std::string::npos) << run.output;
}

}  // namespace
