// The VDA bridge with stand-in converter modules: what it hands the module, what the IGES reader
// makes of the converted file (the same reader's own reading of that file, less its points), and
// the missing and failing module.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/tests/partio/partio_fixture.h"
#include "exchange/iges/vda_import.h"
#include "exchange/tests/iges/iges_read_back.h"
#include "exchange/tests/iges/modules/vda_fixture_iges.h"
#include "platform/files.h"
#include "platform/os.h"
#include "services/folders.h"
#include "services/qa_log.h"
#include "services/run_mode.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_sink.h"

namespace {

using namespace igestest;
namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

size_t AlertsWith(const char* words) {
  size_t n = 0;
  for (const auto& box : OSKMessageBoxLog())
    if (box.text.find(words) != std::string::npos) ++n;
  return n;
}

size_t EntityTotal(const Made& m) { return m.points.size() + m.lines.size() + m.arcs.size() + m.curves.size(); }

class VdaImport : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("vda.ekvx"));
    rPart.info.units = 0;  // millimetres, as the converted file
    ClearImportPlacementLists();
    ResetImportScale();
    // The stored filter takes points and only the entities themselves: the bridge must still
    // leave the points out.
    ImportFilter f = ImportPlacementFilter();
    LoadImportFilter(f);
    f.ImportPoints = 1;
    f.EndPointMode = 0;
    SaveImportFilter(f);
    vda_ = dir_ + "part.vda";
    std::ofstream(vda_) << "VDAFS    = VERSION 2.0\n";
  }
  void TearDown() override {
    SetVdaModuleFolder(nullptr);
    SetScriptRunning(false);
    parttest::PartFlowTest::TearDown();
  }
  static std::string Modules(const char* kind) { return std::string(KV_TEST_VDA_MODULE_DIR) + kind + "/"; }
  static std::string TempIges() {
    char folder[kZmkPathMax] = {};
    zmk_getWDPath(GetSystemSubfolderVol(), folder, sizeof folder);
    std::string f = folder;
    if (!f.empty() && f.back() != '/') f += '/';
    return f + kVdaTempIgesName;
  }
  std::string vda_;
};

TEST_F(VdaImport, ConvertedFileImportsWithoutItsPoints) {
  // The oracle: the IGES reader's own reading of the converted file, points and all.
  const int16_t first = GetWGListCount();
  const Made direct = ReadIgesIntoPart(vdatest::ConvertedIges(), "direct.igs", dir_ + "direct.err");
  ASSERT_TRUE(fs::exists(dir_ + "direct.err"));  // the solid primitive is logged
  ASSERT_EQ(direct.points.size(), 1u);
  ASSERT_EQ(direct.lines.size(), 2u);
  ASSERT_EQ(direct.arcs.size(), 1u);

  SetVdaModuleFolder(Modules("ok").c_str());
  const int16_t before = GetWGListCount();
  ASSERT_GT(before, first);
  EXPECT_EQ(VdaImportFile(vda_.c_str(), 0), 1);
  const Made m = CollectMadeSince(before);
  EXPECT_TRUE(m.points.empty());
  ASSERT_EQ(m.lines.size(), direct.lines.size());
  for (size_t i = 0; i < m.lines.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(Val(m.lines[i].start[k]), Val(direct.lines[i].start[k]));
      EXPECT_DOUBLE_EQ(Val(m.lines[i].end[k]), Val(direct.lines[i].end[k]));
    }
  ASSERT_EQ(m.arcs.size(), 1u);
  EXPECT_DOUBLE_EQ(Val(m.arcs[0].radius), Val(direct.arcs[0].radius));
  EXPECT_DOUBLE_EQ(Val(m.arcs[0].centre[2]), 2);

  // Nothing is left of the conversion; the log lies beside the VDA file under its full name.
  EXPECT_FALSE(fs::exists(TempIges()));
  EXPECT_TRUE(fs::exists(vda_ + ".err"));
  EXPECT_FALSE(fs::exists(dir_ + "part.err"));
  // The stored filter is the user's and stays as it was.
  ImportFilter stored;
  LoadImportFilter(stored);
  EXPECT_EQ(stored.ImportPoints, 1);
}

TEST_F(VdaImport, TheModuleGetsThePathsAndWorkingCallbacks) {
  SetVdaModuleFolder(Modules("ok").c_str());
  ASSERT_EQ(VdaImportFile(vda_.c_str(), 0), 1);
  const std::vector<std::string> args = Lines(vda_ + ".args");
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(args[0], vda_);
  EXPECT_EQ(args[1], TempIges());
  char root[kZmkPathMax] = {};
  GetCatFolderPath(root, sizeof root);
  EXPECT_EQ(args[2], root);
  // "VDA-FS" exclusive-ored with the key, worked out here byte by byte.
  std::string expected;
  const char word[] = "VDA-FS";
  for (size_t i = 0; i < std::strlen(word); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", unsigned(uint8_t(word[i] ^ kVdaScrambleKey[i % 5])));
    expected += hex;
  }
  EXPECT_EQ(args[3], expected);
  EXPECT_EQ(args[4], "0");  // no stop asked for
}

TEST_F(VdaImport, ScrambleTwiceGivesTheTextBack) {
  EXPECT_EQ(std::strlen(kVdaScrambleKey), 5u);
  for (const char* text : {"", "a", "VdaReader licence 2027", "Kq7vX", "KKKKKKKKKKK"}) {
    std::string s = text;
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back(0);
    EXPECT_EQ(VdaScramble(buf.data()), buf.data());
    EXPECT_EQ(std::strlen(buf.data()), s.size()) << text;  // never cut short
    VdaScramble(buf.data());
    EXPECT_EQ(std::string(buf.data()), s);
  }
  EXPECT_EQ(VdaScramble(nullptr), nullptr);
}

TEST_F(VdaImport, ProgressCallbackTakesMissingPointers) {
  int32_t stage = 2, percent = 30;
  EXPECT_EQ(VdaProgress(&stage, &percent), 0);
  EXPECT_EQ(VdaProgress(nullptr, &percent), 0);
  EXPECT_EQ(VdaProgress(&stage, nullptr), 0);
  EXPECT_EQ(VdaProgress(nullptr, nullptr), 0);
}

// Without a module, and with one whose conversion fails: 0, the part unchanged, one report
// saying which; while a script runs the report goes to its error file.
TEST_F(VdaImport, MissingOrFailingModuleReportsOnceAndChangesNothing) {
  struct Case {
    const char* folder;
    const char* words;
  } cases[] = {{"none", "VDA format cannot be read on this system"}, {"fail", "could not be converted"}};
  for (const Case& c : cases) {
    for (bool script : {false, true}) {
      SCOPED_TRACE(std::string(c.folder) + (script ? " script" : ""));
      SetVdaModuleFolder(Modules(c.folder).c_str());
      SetScriptRunning(script);
      qv_Log_InitStats();
      const size_t alerts = AlertsWith(c.words);
      const int16_t before = GetWGListCount();
      EXPECT_EQ(VdaImportFile(vda_.c_str(), 0), 0);
      EXPECT_EQ(EntityTotal(CollectMadeSince(0)), 0u);
      EXPECT_EQ(GetWGListCount(), before);
      EXPECT_EQ(AlertsWith(c.words) - alerts, script ? 0u : 1u);
      EXPECT_EQ(qv_Log_GetErrorCount(), script ? 1 : 0);
      EXPECT_FALSE(fs::exists(TempIges()));
      EXPECT_FALSE(fs::exists(vda_ + ".err"));
    }
  }
}

}  // namespace
