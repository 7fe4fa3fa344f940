// Menu command tables, menu states, the recent-files list and the menu commands.
#include "app/menu_tables.h"

#include "app/menu_commands.h"
#include "app_test_support.h"
#include "document/part_io.h"
#include "platform/file_dialogs.h"
#include "platform/menus.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {
namespace {

// The count is written as given, whatever the number of paths, so a test can make a header that
// disagrees with the fields after it. Each path fills one zero-padded field of kRecentPathField
// bytes; a longer path is cut one byte short, so its field still ends in a zero.
std::vector<uint8_t> RecentFileBytes(int32_t count, const std::vector<std::string>& paths) {
  std::vector<uint8_t> bytes = TableBytes({count});
  for (const std::string& p : paths) {
    std::vector<uint8_t> field(kRecentPathField, 0);
    std::memcpy(field.data(), p.data(), std::min(p.size(), kRecentPathField - 1));
    bytes.insert(bytes.end(), field.begin(), field.end());
  }
  return bytes;
}

// Items count from 1. A menu that doesn't exist gives an empty list, just like a menu with no
// items, so an empty result alone doesn't prove the menu is there.
std::vector<std::string> ItemTexts(int16_t menuId) {
  std::vector<std::string> texts;
  MenuHandle m = GetMenuHandle(menuId);
  for (int16_t i = 1; m && i <= CountMItems(m); ++i) {
    char text[256];
    getmenuitemtext(m, i, text);
    texts.push_back(text);
  }
  return texts;
}

// Commands that reached the menuCommand hook, in call order, each as "name number", such as
// "SetStandardView 37".
std::vector<std::string> gCommands;
// What the openPart hook answers in the recent-menu test: 0 keeps the chosen entry in the list, -1
// drops it.
int32_t gOpenResult = -1;

// Catches menu commands in gCommands instead of running them, and removes the menus a test
// inserted, since the menu list is shared by the whole process.
class MenuTablesTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    gCommands.clear();
    gOpenResult = -1;
    // Starts from empty hooks, not the installed ones, so menuCommand is the only one this fixture
    // sets.
    EventPendingHooks hooks;
    hooks.menuCommand = [](const char* name, int32_t c) {
      gCommands.push_back(std::string(name) + " " + std::to_string(c));
    };
    ClearNamedHandlers();  // only the handlers this test wires
    SetEventPendingHooks(hooks);
  }
  void TearDown() override {
    // The menu leaves the menu list before it is disposed, so the list never holds a dead handle.
    // Ids whose menu is already gone are skipped.
    for (int16_t id : menus_) {
      if (MenuHandle m = GetMenuHandle(id)) {
        DeleteMenu(id);
        DisposeMenu(m);
      }
    }
    ClearFileDialogLog();
    AppTest::TearDown();
  }

  // Writes the resource file and opens it read-only. A failed open is reported but doesn't stop
  // the test, and the bad reference number is still returned. The caller stores the number in
  // refnums before LoadMenuCommandTables looks for tables.
  int16_t OpenFile(const std::string& name, const std::vector<Res>& resources) {
    MakeResFile(root_ + name, resources);
    const int16_t ref = openresfile((root_ + name).c_str(), fsRdPerm);
    EXPECT_GT(ref, 0);
    return ref;
  }

  // Semicolons separate the items, so their order must match the menu's command table: entry n
  // belongs to item n. A hierarchical menu is inserted as a submenu, outside the menu bar. The id
  // is noted for TearDown.
  MenuHandle AddMenu(int16_t id, const char* items, bool hier = false) {
    MenuHandle m = newmenu(id, "M");
    appendmenu(m, items);
    InsertMenu(m, hier ? hierMenu : 0);
    menus_.push_back(id);
    return m;
  }

  std::string RecentPath() const { return user_ + kRecentFilesFileName; }

  std::vector<int16_t> menus_;
};

TEST_F(MenuTablesTest, FlavorTableReplacesTheLanguageTableAndLookupsStopAtZero) {
  refnums.lumStrRefNum = OpenFile("lang.rsc", {{FourCC("MEFU"), 2, TableBytes({3, 4, 34, 0, 99})},
                                               {FourCC("MEFU"), 4, TableBytes({37, 38})}});
  refnums.wizardRefNum = OpenFile("wizard.rsc", {{FourCC("MEFU"), 12, TableBytes({86, 87, 0})}});
  // A damaged flavor table: its last two bytes are not a whole entry.
  std::vector<uint8_t> flavor = TableBytes({40, 41, 0});
  flavor.push_back(7);
  flavor.push_back(0);
  refnums.flavorRefNum = OpenFile("flavor.rsc", {{FourCC("MEFU"), 4, flavor}});
  LoadMenuCommandTables();

  struct Case {
    int16_t menu, item;
    int32_t command;
  };
  const Case items[] = {
      {2, 1, 3},  {2, 3, 34}, {2, 4, 0}, {2, 5, 0},  // past the terminating 0: no command
      {2, 0, 0},  {2, 9, 0},  {4, 1, 40}, {4, 2, 41}, {4, 4, 0},
      {12, 2, 87},             // from the wizard file when the language file has none
      {3, 1, 0},  {50, 1, 0},  // no table
  };
  for (const Case& c : items) EXPECT_EQ(MenuItemToCommand(c.menu, c.item), c.command) << c.menu << "/" << c.item;
  struct Reverse {
    int16_t menu;
    int32_t command;
    int16_t item;
  };
  // 99 stands behind the terminating 0 and 37 only in the replaced language table, so both give
  // -1, as does menu 3, which has no table.
  const Reverse reverse[] = {{2, 34, 3}, {2, 99, -1}, {4, 37, -1}, {4, 41, 2}, {3, 16, -1}};
  for (const Reverse& r : reverse) EXPECT_EQ(CommandToMenuItem(r.menu, r.command), r.item) << r.command;
}

TEST_F(MenuTablesTest, CommandsMissingFromATableAreSkippedByTheUpdaters) {
  refnums.lumStrRefNum = OpenFile("lang.rsc", {{FourCC("MEFU"), 2, TableBytes({3, 4, 5, 13, 0})}});
  LoadMenuCommandTables();
  MenuHandle file = AddMenu(2, "New;Open;Close;Page Setup;Other");
  // Item 5 has no command, its entry being the terminating 0. It starts disabled so that a stray
  // enable, here or in UpdateMenus below, would show.
  DisableItem(file, 5);
  SetMenuItemEnable(2, -1, true);  // the 0x8000 bit: nothing
  SetCommandEnable(2, 77, true);   // not listed: nothing
  EXPECT_FALSE(IsMenuItemEnabled(file, 5));

  // Page Setup starts enabled, so finding it disabled below proves that the update turned it off.
  EnableItem(file, 4);
  UpdateMenus();
  EXPECT_TRUE(IsCommandEnabled(2, 3));   // a part may be made
  EXPECT_TRUE(IsCommandEnabled(2, 4));
  EXPECT_FALSE(IsCommandEnabled(2, 5));  // no part to close
  EXPECT_FALSE(IsCommandEnabled(2, 13)); // page setup never
  EXPECT_FALSE(IsMenuItemEnabled(file, 5));

  // The read-only transfer mode closes the ways to change parts.
  qvi_SetFrankenDevReadOnly(1);
  UpdateFileMenu();
  EXPECT_FALSE(IsCommandEnabled(2, 3));
  EXPECT_FALSE(IsCommandEnabled(2, 4));
  // The mode is global and this fixture's TearDown doesn't touch it, so the test puts it back
  // itself.
  qvi_SetFrankenDevReadOnly(0);
}

TEST_F(MenuTablesTest, RecentFilesKeepSixteenMostRecentFirstInTheirFile) {
  InitRecentFiles();
  EXPECT_TRUE(GetRecentFiles().empty());
  // Seventeen files for sixteen places: p1, the oldest, falls off and p2 becomes the last.
  for (int i = 1; i <= 17; ++i) AddRecentFile(("/parts/p" + std::to_string(i) + ".ekvx").c_str());
  ASSERT_EQ(GetRecentFiles().size(), 16u);
  EXPECT_EQ(GetRecentFiles().front().path, "/parts/p17.ekvx");
  EXPECT_EQ(GetRecentFiles().back().path, "/parts/p2.ekvx");
  EXPECT_EQ(GetRecentFiles().front().label, "/parts/p17.ekvx");

  // The same file in other letters moves to the head.
  AddRecentFile("/PARTS/P5.EKVX");
  // Still sixteen, because the old p5 entry was replaced and not joined by a second one. The new
  // spelling is the one kept.
  ASSERT_EQ(GetRecentFiles().size(), 16u);
  EXPECT_EQ(GetRecentFiles()[0].path, "/PARTS/P5.EKVX");
  EXPECT_EQ(GetRecentFiles()[1].path, "/parts/p17.ekvx");

  std::vector<std::string> expected;
  for (const RecentFileEntry& e : GetRecentFiles()) expected.push_back(e.path);
  // No save was asked for: adding a file is enough to write the list, as the count 16 and then
  // sixteen fields in list order.
  std::ifstream in(RecentPath(), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, RecentFileBytes(16, expected));

  // A new run reads them back in the same order.
  ResetRecentFiles();
  // The reset emptied only the list in memory; the file stayed and is the source here.
  InitRecentFiles();
  ASSERT_EQ(GetRecentFiles().size(), 16u);
  EXPECT_EQ(GetRecentFiles()[0].path, "/PARTS/P5.EKVX");
}

TEST_F(MenuTablesTest, LoadingKeepsWhatTheFileHoldsAndSurvivesShortFiles) {
  fs::create_directories(user_);
  std::vector<std::string> paths;
  for (int i = 0; i < 18; ++i) paths.push_back("/p/" + std::to_string(i) + ".ekvx");
  // Opening the stream truncates the old file, and leaving the lambda closes it, so the bytes are
  // complete before InitRecentFiles reads them.
  auto write = [&](const std::vector<uint8_t>& bytes) {
    std::ofstream out(RecentPath(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  write(RecentFileBytes(18, paths));
  InitRecentFiles();
  // Loading doesn't apply the limit of sixteen; the next addition does, cutting 18 + 1 entries to
  // 16.
  EXPECT_EQ(GetRecentFiles().size(), 18u);
  AddRecentFile("/p/new.ekvx");
  EXPECT_EQ(GetRecentFiles().size(), 16u);

  struct Case {
    std::vector<uint8_t> bytes;
    size_t entries;
  };
  std::vector<uint8_t> cut = RecentFileBytes(5, {"/a.ekvx", "/b.ekvx"});
  std::vector<uint8_t> partial = RecentFileBytes(2, {"/a.ekvx", "/b.ekvx"});
  partial.resize(partial.size() - 100);
  // A count of 5 with two fields gives 2 entries; a second field lacking 100 bytes isn't counted,
  // leaving 1. A negative count, a file too short for its count and an empty file give none.
  const Case cases[] = {
      {cut, 2}, {partial, 1}, {RecentFileBytes(-3, {"/a.ekvx"}), 0}, {{1, 0}, 0}, {{}, 0},
  };
  for (const Case& c : cases) {
    write(c.bytes);
    ResetRecentFiles();
    InitRecentFiles();
    EXPECT_EQ(GetRecentFiles().size(), c.entries);
  }
}

TEST_F(MenuTablesTest, RecentMenuShowsPartsThenASeparatorAndThePackages) {
  refnums.lumStrRefNum = OpenFile("lang.rsc", {{FourCC("MEFU"), 2, TableBytes({3, 4, 34, 0})}});
  LoadMenuCommandTables();
  AddMenu(2, "New;Open;Open Recent");
  // The stale item shows that InitRecentFiles rebuilds the menu even when there are no entries.
  AddMenu(kRecentFilesMenu, "stale", true);
  InitRecentFiles();
  EXPECT_TRUE(ItemTexts(kRecentFilesMenu).empty());
  EXPECT_FALSE(IsCommandEnabled(2, 34));  // no file yet
  AddRecentFile("/p/a.ekvx");
  EXPECT_TRUE(IsCommandEnabled(2, 34));
  EXPECT_EQ(ItemTexts(kRecentFilesMenu), (std::vector<std::string>{"/p/a.ekvx"}));  // no separator
  AddRecentFile("/p/set.EQVPKG");
  AddRecentFile("/p/b.ekvx");
  // The package is newer than a.ekvx but still comes after it: parts are listed first, and each
  // group keeps its own newest-first order.
  EXPECT_EQ(ItemTexts(kRecentFilesMenu),
            (std::vector<std::string>{"/p/b.ekvx", "/p/a.ekvx", "-", "[PKG] /p/set.EQVPKG"}));
  for (const RecentFileEntry& e : GetRecentFiles()) {
    if (e.isPackage) {
      // The package is the fourth item on screen, so menuPos is not the item number that
      // DoMenuCommand takes.
      EXPECT_EQ(e.menuPos, 3);
    }
  }

  // A part that no longer opens is dropped; one that opens stays.
  PendingCallHooks hooks;
  hooks.openPart = [](const char*) { return gOpenResult; };
  SetPendingCallHooks(hooks);
  gOpenResult = 0;
  // The menu id goes in the high 16 bits and the item in the low ones; item 2 is /p/a.ekvx.
  // Opening it doesn't move it to the head, so the same item number picks it again below.
  EXPECT_FALSE(DoMenuCommand((kRecentFilesMenu << 16) | 2, false, false, false));
  EXPECT_EQ(GetRecentFiles().size(), 3u);
  gOpenResult = -1;
  DoMenuCommand((kRecentFilesMenu << 16) | 2, false, false, false);
  EXPECT_EQ(ItemTexts(kRecentFilesMenu),
            (std::vector<std::string>{"/p/b.ekvx", "-", "[PKG] /p/set.EQVPKG"}));
  // A package without its plug-in alerts and is dropped too.
  DoMenuCommand((kRecentFilesMenu << 16) | 3, false, false, false);
  // With the last package gone, the separator goes too.
  EXPECT_EQ(ItemTexts(kRecentFilesMenu), (std::vector<std::string>{"/p/b.ekvx"}));
  EXPECT_EQ(AlertTexts().size(), 1u);
}

TEST_F(MenuTablesTest, LongPathsAreShortenedKeepingTheirFileName) {
  struct Case {
    const char* path;
    int32_t max;
    const char* label;
  };
  // The second label is exactly 30 characters: 20 of leading folders, "..." and "/b.ekvx". In the
  // third the name alone is too long, so "..." and its last 17 characters make 20.
  const Case cases[] = {
      {"/short.ekvx", 50, "/short.ekvx"},
      {"/home/user/projects/customers/acme/brackets/b.ekvx", 30, "/home/user/projects/.../b.ekvx"},
      {"/x/a-very-long-file-name-that-does-not-fit.ekvx", 20, "...does-not-fit.ekvx"},
  };
  for (const Case& c : cases) {
    // The path is shortened in place, so the literal is first copied to a writable buffer.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", c.path);
    AbbreviateFileName(buffer, c.max);
    EXPECT_STREQ(buffer, c.label);
    EXPECT_LE(std::strlen(buffer), size_t(c.max));
  }
}

TEST_F(MenuTablesTest, QuitWithoutAPartEndsAndOptionKeyRunsOnlyViewCommands) {
  refnums.lumStrRefNum = OpenFile("lang.rsc", {{FourCC("MEFU"), 2, TableBytes({3, 15, 0})},
                                               {FourCC("MEFU"), 4, TableBytes({37, 45, 151, 0})},
                                               {FourCC("MEFU"), 12, TableBytes({86, 88, 0})}});
  LoadMenuCommandTables();
  AddMenu(12, "Balloon Help;Balloon Detail");
  // True tells the caller to end the program. Item 2 is command 15, quit, and no part is open to
  // hold it back; New and the empty choice 0 return false.
  EXPECT_TRUE(DoMenuCommand((2 << 16) | 2, false, true, false));
  EXPECT_FALSE(DoMenuCommand((2 << 16) | 1, false, true, false));
  EXPECT_FALSE(DoMenuCommand(0, false, true, false));
  // New runs the part document's dialog, which needs the file-dialog module.
  EXPECT_TRUE(gCommands.empty());
  EXPECT_TRUE(AnyAlertContains("SYSTEM ERROR: PLEASE RE-INSTALL"));

  gCommands.clear();
  DoMenuCommand((4 << 16) | 1, true, false, false);
  DoMenuCommand((4 << 16) | 2, true, false, false);  // zoom: not with the option key
  DoMenuCommand((2 << 16) | 1, true, false, false);
  DoMenuCommand((4 << 16) | 3, true, false, false);
  // Commands 45 and 3 were chosen with the option key as well, but left no trace.
  EXPECT_EQ(gCommands, (std::vector<std::string>{"SetStandardView 37", "ViewAlongOpToolAxis 151"}));

  // Balloon detail turns balloon help on and checks both items.
  DoMenuCommand((12 << 16) | 2, false, false, false);
  EXPECT_TRUE(GetBalloonHelp());
  EXPECT_TRUE(GetBalloonDetail());
  int16_t mark = 0;
  GetItemMark(GetMenuHandle(12), 1, &mark);
  EXPECT_EQ(mark, checkMark);
  // Balloon help off ends the detail as well.
  DoMenuCommand((12 << 16) | 1, false, false, false);
  // Balloon help was on, so choosing it again turned it off.
  EXPECT_FALSE(GetBalloonDetail());
  GetItemMark(GetMenuHandle(12), 2, &mark);
  EXPECT_EQ(mark, noMark);
}

TEST_F(MenuTablesTest, FilePackageCommandNeedsAPartAndThePackagePlugIn) {
  refnums.lumStrRefNum = OpenFile("lang.rsc", {{FourCC("MEFU"), 2, TableBytes({150, 5, 0})}});
  LoadMenuCommandTables();
  AddMenu(2, "Create File Package;Close");
  // Static, because the hook below is a lambda without captures. It is set again on the next line
  // since a static keeps its value if the test is repeated in one process.
  static bool partOpen;
  partOpen = false;
  // Starts from the installed hooks, so the fixture's menuCommand recorder stays in place.
  EventPendingHooks hooks = GetEventPendingHooks();
  hooks.isPartOpen = [] { return partOpen; };
  SetEventPendingHooks(hooks);
  struct Case {
    bool part, plugIn, enabled;
  };
  const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false},
                        {true, true, true}};
  for (const Case& c : cases) {
    partOpen = c.part;
    // Removed first, so a callback registered by an earlier case can't decide this one.
    qv_RemoveNamedCallback("cbCreateFilePackage");
    if (c.plugIn) qv_AddNamedCallback("cbCreateFilePackage", [] {});
    UpdateFileMenu();
    EXPECT_EQ(IsCommandEnabled(2, 150), c.enabled) << c.part << c.plugIn;
    EXPECT_EQ(IsCommandEnabled(2, 5), c.part);
  }
}

TEST_F(MenuTablesTest, OpenCommandWithoutTheDialogModuleUsesTheToolboxDialog) {
  refnums.lumStrRefNum = OpenFile("lang.rsc", {{FourCC("MEFU"), 2, TableBytes({3, 4, 0})}});
  LoadMenuCommandTables();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // command opens it.
  std::ofstream(root_ + "bracket.ekvx") << "x";
  // One answer is queued for two Open commands: the first takes it, and the second finds none,
  // which counts as a cancel.
  QueueFileDialogAnswer((root_ + "bracket.ekvx").c_str());
  DoMenuCommand((2 << 16) | 2, false, false, false);
  // The file the toolbox dialog answered reached the part reader, which refuses it.
  EXPECT_TRUE(AnyAlertContains("is not a part file"));
  EXPECT_EQ(FileDialogLog().size(), 1u);
  DoMenuCommand((2 << 16) | 2, false, false, false);  // cancelled: nothing opens
  EXPECT_EQ(rPart.open, 0);
}

}  // namespace
}  // namespace apptest
