// The scale page's kept factor end to end: the built program plays a script in a private home
// that opens the demo part (inch), chooses command 59 of the Geometry menu (the scale page,
// window 35), types 2.5 into item 2 with KEY_DOWN lines, applies the page with Return (which
// stores its items) and ends. The defaults file the run leaves in the user's folder
// ("sysdef.rsc") then holds 'EngV' 35 "Scale.Eng" with 2.5 at +0; a second run that opens the
// page and applies it without typing stores what the page showed, 2.5 again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/menu_tables.h"
#include "app/tests/program_menu_items.h"
#include "app/tests/program_run.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kGeometryMenu = 5;
constexpr int32_t kScaleCommand = 59;

struct StoredScale {
  bool found = false;
  std::string name;
  Size size = 0;
  double factor = 0;
};

class ScaleDefaultsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-scale");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    // The menu item of the command, as the program's own language file lists it.
    item_ = programrun::ProgramMenuItems({{kGeometryMenu, kScaleCommand}})[0];
    ASSERT_GT(item_, 0);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Each part in turn: opened, the scale page opened from the Geometry menu, typed into, its
  // Do-It pressed, the part closed; typed goes to the first part's page only.
  std::string Script(const std::string& name, const std::string& typed,
                     const std::vector<std::string>& parts = {"samples/demo-mill.ekvx"}) {
    std::string text = "@CMD ERR_LOG \"" + root_ + name + ".qa.txt\"\n";
    for (size_t i = 0; i < parts.size(); ++i) {
      text += "OPEN_FILE \"" + parts[i] + "\"\n";
      text += "MENU_SELECT " + std::to_string(long(kGeometryMenu) * 65536 + item_) + " 0\n";
      if (i == 0)
        for (char c : typed) text += "KEY_DOWN " + std::to_string(int(c)) + " 0\n";
      text += "KEY_DOWN 13 0\n";  // Return: the page's Do-It
      text += "@CMD NO_SAVE_CLOSE\n";
    }
    text += "@CMD ERR_END\n@CMD EXIT\n";
    const std::string path = root_ + name + ".txt";
    std::ofstream(path) << text;
    return path;
  }

  programrun::ProgramRun Run(const std::string& script) {
    return programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", script});
  }

  StoredScale Stored(OSType type = FourCC("EngV")) {
    StoredScale out;
    const std::string path = root_ + "home/.config/korvanex/sysdef.rsc";
    if (!fs::exists(path)) return out;
    const int16_t saved = CurResFile();
    const int16_t ref = openresfile(path.c_str(), fsRdPerm);
    if (ref <= 0) return out;
    if (Handle h = Get1ResInFile(ref, type, 35, true)) {
      out.found = true;
      out.size = GetHandleSize(h);
      Str255 name{};
      int16_t id = 0;
      ResType type = 0;
      GetResInfo(h, &id, &type, name);
      out.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
      if (out.size >= 8) {
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | reinterpret_cast<const uint8_t*>(*h)[i];
        std::memcpy(&out.factor, &bits, sizeof out.factor);
      }
    }
    CloseResFile(ref);
    UseResFile(saved);
    return out;
  }

  std::string root_;
  int16_t item_ = 0;
};

TEST_F(ScaleDefaultsRun, TheTypedFactorIsKeptAndTheNextRunShowsIt) {
  const programrun::ProgramRun typed = Run(Script("typed", "2.5"));
  ASSERT_EQ(typed.exitCode, 0) << typed.output;
  StoredScale s = Stored();
  ASSERT_TRUE(s.found) << programrun::ReadText(root_ + "typed.qa.txt");
  EXPECT_EQ(s.name, "Scale.Eng");
  EXPECT_EQ(s.size, 10);
  EXPECT_EQ(s.factor, 2.5) << programrun::ReadText(root_ + "typed.qa.txt");

  // The next run shows the kept factor on the inch part's page and, in the same run, the metric
  // record's factory factor 1.0 on a millimetre part's page; each Do-It stores what its page shows.
  const programrun::ProgramRun again =
      Run(Script("again", "", {"samples/demo-mill.ekvx", "samples/rectangle-mm.ekvx"}));
  ASSERT_EQ(again.exitCode, 0) << again.output;
  s = Stored();
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.factor, 2.5) << "the page showed the kept factor and stored it back";
  const StoredScale m = Stored(FourCC("MetV"));
  ASSERT_TRUE(m.found) << programrun::ReadText(root_ + "again.qa.txt");
  EXPECT_EQ(m.name, "Scale.Met");
  EXPECT_EQ(m.factor, 1.0);
}

}  // namespace
