// A plug-in's first questions to the built program: the probe plug-in registers its callbacks,
// filter and texts when it is loaded, and a script opens the demo part and runs its command,
// which writes what the program answers. The answers are those the demo part (five complete
// operations from four process groups, an empty process list, an inch part) and the probe's own
// registrations fix, read from a golden file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStringTable = "uitext.rsc";

// The program's string table copied into the program folder `program` with string 250, the
// interface language's name, set to `language`.
std::string StringTableNaming(const fs::path& program, const char* language) {
  const fs::path table = program / kStringTable;
  std::error_code ec;
  fs::copy_file(fs::path(KV_PROGRAM_DIR) / kStringTable, table, ec);
  if (ec) return ec.message();
  const int16_t saved = CurResFile();
  const int16_t ref = openresfile(table.c_str(), fsRdWrPerm);
  if (ref <= 0) return "cannot open the copied string table";
  if (Handle old = Get1Resource(FourCC("TEXT"), 250)) {
    RemoveResource(old);
    DisposeHandle(old);
  }
  Handle text = NewHandle(Size(std::strlen(language)));
  std::memcpy(*text, language, std::strlen(language));
  addresource(text, FourCC("TEXT"), 250, "");
  const OSErr err = ResError();
  UpdateResFile(ref);
  CloseResFile(ref);
  if (saved > 0) UseResFile(saved);
  return err == noErr ? "" : "cannot write string 250";
}

TEST(ApiProbeProgram, APlugInsQuestionsOnTheDemoPartGetTheirAnswers) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const std::string golden = programrun::ReadText(KV_APP_TEST_DATA "/api_probe_answers.txt");
  ASSERT_NE(golden.find("language 0 (0)\n"), std::string::npos);
  struct Case {
    const char* language;  // string 250 of the string table; null: the shipped one
    std::string answers;
  };
  std::string dutch = golden;
  dutch.replace(dutch.find("language 0 (0)\n"), 15, "language 14 (0)\n");
  const Case cases[] = {{nullptr, golden}, {"dutch", dutch}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language ? c.language : "shipped table");
    const programrun::ScopedRunFolder folder("kv-api-probe");
    const programrun::PrivateHome& where = folder.where;
    ASSERT_FALSE(where.root.empty());
    fs::path program;
    const std::string error = programrun::MakePlugInProgramCopy(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, {"api_probe.so"},
                                                                where.root, &program, c.language ? kStringTable : "");
    ASSERT_TRUE(error.empty()) << error;
    if (c.language) ASSERT_EQ(StringTableNaming(program, c.language), "");
    const std::string answers = where.root + "answers.txt";
    const programrun::ProgramRun run = programrun::PlayScript(
        program, where, "probe.txt", programrun::PlugInRunScript("", "samples/demo-mill.ekvx", "api_probe.so", 0),
        answers);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(programrun::ReadText(answers), c.answers) << run.output;
  }
}

}  // namespace
