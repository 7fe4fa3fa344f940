// EXPORT: which exchange formats a part is exported in, under which names and into which folder;
// the formats of solids only for a part that has solids.
#include "document/part_io.h"
#include "platform/toolbox_util.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/script_hooks.h"
#include "services/folders.h"
#include "services/qa_log.h"
#include "solids/tests/table/table_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test plays script commands through the player while a shell hook, standing where the
// exporter would be, appends "kind path" to gExports. The expectations therefore check which
// formats are asked for, in which order and under which path, without an exchange file being made.
// SetUp points the program folder and the QA log at the fixture's folder and opens a named part;
// TearDown gives the global part record back. The hook adds to the list and does not empty it, so
// a test clears gExports before a command whose result it checks alone.
std::vector<std::string> gExports;

class ExportCommand : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only; without this check the
    // setup would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    SetProgramFolder(dir_.c_str());
    qv_Log_FileName("QA_Log.txt");
    ASSERT_EQ(qv_Log_FilePath(dir_.c_str()), 0);
    qv_Log_ClearFile();
    ResetScriptCommands();
    gExports.clear();
    ScriptShellHooks h;
    h.exportPart = [](int32_t kind, const char* path) {
      gExports.push_back(std::to_string(kind) + " " + path);
    };
    SetScriptShellHooks(h);
    // rPart is a global that outlives the test, so its flag and name are kept here before they are
    // overwritten.
    wasOpen_ = rPart.open;
    std::memcpy(savedName_, rPart.fileName, sizeof savedName_);
    rPart.open = 1;
    // Two dots in the name tell a cut at the last one from a cut at the first, which would give
    // "bracket.IGS".
    c2pstrcpy(rPart.fileName, "bracket.v2.ekvx");
  }
  void TearDown() override {
    rPart.open = wasOpen_;
    std::memcpy(rPart.fileName, savedName_, sizeof savedName_);
    SetScriptShellHooks(ScriptShellHooks{});
    ResetScriptCommands();
    qv_Log_FilePath("");
    SetProgramFolder(nullptr);
    solidtest::SolidTableTest::TearDown();
  }
  static bool Run(const std::string& text) {
    bool advance = true;
    return RunScriptCommand(text, &advance, nullptr);
  }
  std::string Log() const {
    std::ifstream in(dir_ + "QA_Log.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  uint8_t wasOpen_ = 0;
  Str255 savedName_ = {};
};

TEST_F(ExportCommand, WithoutSolidsOnlyTheCurveFormatsAreWritten) {
  ASSERT_TRUE(Run("EXPORT 42"));
  // The name is cut at its last dot; the program folder takes the files without an output folder.
  EXPECT_EQ(gExports, (std::vector<std::string>{"0 " + dir_ + "bracket.v2.IGS", "1 " + dir_ + "bracket.v2.DXF",
                                                "2 " + dir_ + "bracket.v2.TXT"}));
  EXPECT_EQ(Log(), "--- Exporting to: IGES\n--- Exporting to: DXF\n--- Exporting to: POINT LIST\n");
  gExports.clear();
  ASSERT_TRUE(Run("EXPORT 9"));  // STL needs a solid
  ASSERT_TRUE(Run("EXPORT 11"));  // never
  EXPECT_TRUE(gExports.empty());
}

TEST_F(ExportCommand, WithASolidEveryCodeFromZeroToNineIsWrittenIntoTheOutputFolder) {
  ASSERT_GT(AddBlock("block"), 0);
  ASSERT_TRUE(Run("OUT_DIR \"out\""));
  ASSERT_TRUE(Run("EXPORT -1"));
  // The index is the code and the value the kind handed to the hook; they part after 2: code 3
  // gives kind 5, code 4 kind 3, code 9 kind 6.
  const std::vector<int32_t> kinds = {0, 1, 2, 5, 3, 4, 14, 18, 19, 6};
  ASSERT_EQ(gExports.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(gExports[i].substr(0, gExports[i].find(' ')), std::to_string(kinds[i]));
  EXPECT_EQ(gExports[3], "5 " + dir_ + "out/bracket.v2.SAT");
  EXPECT_EQ(gExports[9], "6 " + dir_ + "out/bracket.v2.STL");
  EXPECT_NE(Log().find("--- Exporting to: PARASOLID v24.0\n--- Exporting to: STL\n"), std::string::npos) << Log();
  // Code 10 alone is the second STL kind.
  gExports.clear();
  ASSERT_TRUE(Run("EXPORT 10"));
  EXPECT_EQ(gExports, (std::vector<std::string>{"7 " + dir_ + "out/bracket.v2.STL"}));
  // Without an open part nothing is exported.
  rPart.open = 0;
  gExports.clear();
  ASSERT_TRUE(Run("EXPORT 0"));
  EXPECT_TRUE(gExports.empty());
}

TEST_F(ExportCommand, TheFileLinesHandTheirKindAndPathToTheExchangeLayers) {
  // A static local can be used by the lambda without a capture, but it lives on between runs,
  // hence the clear.
  static std::vector<std::string> imports;
  imports.clear();
  // Starting from the installed hooks keeps the exportPart of SetUp, which the EXPORT_FILE line
  // below needs.
  ScriptShellHooks h = GetScriptShellHooks();
  h.importFile = [](int32_t kind, const char* path, bool newPart) {
    imports.push_back(std::to_string(kind) + " " + path + (newPart ? " new" : ""));
  };
  SetScriptShellHooks(h);
  EXPECT_TRUE(PlayScriptFileLine("EXPORT_FILE", "out/a.dxf", 1));
  EXPECT_TRUE(PlayScriptFileLine("IMPORT_FILE", "/data/b.igs", 0));
  EXPECT_TRUE(PlayScriptFileLine("IMPORT_OPEN_FILE", "c.stp", 3));
  EXPECT_EQ(gExports, (std::vector<std::string>{"1 " + dir_ + "out/a.dxf"}));
  // An absolute path stays as it is, a relative one gets the program folder in front.
  EXPECT_EQ(imports, (std::vector<std::string>{"0 /data/b.igs", "3 " + dir_ + "c.stp new"}));
  rPart.open = 0;  // no part: nothing to export
  EXPECT_TRUE(PlayScriptFileLine("EXPORT_FILE", "out/a.dxf", 1));
  EXPECT_EQ(gExports.size(), 1u);
}

}  // namespace
