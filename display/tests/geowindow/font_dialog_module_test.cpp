/*
 * Checks how the font dialog module is loaded, shown and released, using fake shared libraries in
 * its place. The code under test loads a fake through InitFontDialogModuleFrom, while Read and
 * Probe open the same library by themselves, to fetch its counters or to hand it a function that
 * reports gFlag. The fixture's hook records the in-dialog flag in gFlag and its changes in
 * gFlagChanges. Probe needs the module loaded already and has to run before the dialog is shown,
 * or the fake cannot see the flag.
 */
#include "display/geowindow/font_dialog_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/folders.h"

namespace {

bool gFlag = false;
std::vector<bool> gFlagChanges;

struct Counts {
  // The start values differ from the counts and flag the tests expect, so a failed lookup in Read
  // shows up as a failed expectation.
  int32_t inits = -1, shows = -1, flagSeen = -2;
};

// Reads the stand-in's counters through a handle of our own to the loaded module.
Counts Read() {
  Counts c;
  // RTLD_NOLOAD yields a handle only if the library is already resident, so reading the counters
  // never loads it. The dlclose below gives back the reference this takes; otherwise the module
  // would stay resident after its release.
  void* h = dlopen(KV_FAKE_FONT_MODULE, RTLD_NOW | RTLD_NOLOAD);
  if (!h) return c;
  auto counts = reinterpret_cast<void (*)(int32_t*, int32_t*, int32_t*)>(dlsym(h, "FakeTypefaceCounts"));
  if (counts) counts(&c.inits, &c.shows, &c.flagSeen);
  dlclose(h);
  return c;
}

class FontDialogModule : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeFontDialogModule();
    gFlag = false;
    gFlagChanges.clear();
    FontDialogHooks hooks;
    hooks.setInWinDialog = [](bool on) {
      gFlag = on;
      gFlagChanges.push_back(on);
    };
    SetFontDialogHooks(hooks);
  }
  void TearDown() override {
    FreeFontDialogModule();
    SetFontDialogHooks(FontDialogHooks{});
  }
  static void Probe() {
    void* h = dlopen(KV_FAKE_FONT_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    auto probe = reinterpret_cast<void (*)(bool (*)())>(dlsym(h, "FakeTypefaceFlagProbe"));
    ASSERT_NE(probe, nullptr);
    probe([] { return gFlag; });
    dlclose(h);
  }
};

TEST_F(FontDialogModule, ASecondInitNeitherReloadsNorInitialisesAgain) {
  InitFontDialogModuleFrom(KV_FAKE_FONT_MODULE);
  ASSERT_TRUE(IsFontDialogModuleLoaded());
  EXPECT_EQ(Read().inits, 1);
  InitFontDialogModuleFrom(KV_FAKE_FONT_MODULE);
  InitFontDialogModule();  // the program folder's module is not looked for either
  OnFontMenuFill();
  EXPECT_EQ(Read().inits, 1);
}

TEST_F(FontDialogModule, TheDialogRunsWithTheInDialogFlagSetAndClearsItAfter) {
  ShowFontDialog();  // before the module is loaded: nothing
  EXPECT_TRUE(gFlagChanges.empty());
  InitFontDialogModuleFrom(KV_FAKE_FONT_MODULE);
  Probe();
  ShowFontDialog();
  Counts c = Read();
  EXPECT_EQ(c.shows, 1);
  EXPECT_EQ(c.flagSeen, 1) << "set while the dialog shows";
  EXPECT_FALSE(gFlag);
  EXPECT_EQ(gFlagChanges, (std::vector<bool>{true, false}));
  // The context menu's answer: item 1 only, taken as a 16-bit value.
  OnFontMenuItem(2);
  // The low 16 bits of 0x10001 are 1, so this counts as item 1 and brings the shows from 1 to 2,
  // while item 2 before it added none.
  OnFontMenuItem(0x10001);
  EXPECT_EQ(Read().shows, 2);
  OnFontMenuItem(1);
  EXPECT_EQ(Read().shows, 3);
}

TEST_F(FontDialogModule, AMissingModuleOrEntryDoesNothing) {
  struct Case {
    const char* what;
    std::string path;
    bool loaded;
  } cases[] = {
      {"no such file", (std::filesystem::temp_directory_path() / "no-TypefaceChooser.so").string(), false},
      {"no ShowFontUI entry", KV_FAKE_FONT_MODULE_INIT_ONLY, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gFlagChanges.clear();
    InitFontDialogModuleFrom(c.path.c_str());
    EXPECT_EQ(IsFontDialogModuleLoaded(), c.loaded);
    ShowFontDialog();
    if (c.loaded) {
      // With the module loaded but no entry to call, the flag is still set and cleared as a pair.
      EXPECT_EQ(gFlagChanges, (std::vector<bool>{true, false}));
    } else {
      EXPECT_TRUE(gFlagChanges.empty());
    }
    EXPECT_EQ(FreeFontDialogModule(), c.loaded ? 1 : 0);
  }
  // Released, the module is gone; releasing again passes nothing on and fails.
  EXPECT_FALSE(IsFontDialogModuleLoaded());
  EXPECT_EQ(FreeFontDialogModule(), 0);
  // The program folder without the module: nothing loaded, nothing shown.
  SetProgramFolder(std::filesystem::temp_directory_path().string().c_str());
  InitFontDialogModule();
  EXPECT_FALSE(IsFontDialogModuleLoaded());
  SetProgramFolder(nullptr);
}

}  // namespace
