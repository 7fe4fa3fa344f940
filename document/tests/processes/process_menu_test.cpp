// The process menu and browser over a folder tree of process files.
#include "document/processes/process_files.h"
#include "document/processes/process_menu.h"
#include "document/tests/partio/partio_fixture.h"
#include "platform/menus.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A server that only records the paths it was asked to open, and opens nothing.
class PathRecorder : public ProcessFileServer {
 public:
  std::vector<std::string> opened;
  // Returns 0, as do the other calls, so a load runs through on the first try. Each load therefore
  // leaves exactly one path here.
  int32_t OpenProcFile(const char* path) override {
    opened.push_back(path);
    return 0;
  }
  int32_t LoadTools() override { return 0; }
  int32_t LoadProcesses() override { return 0; }
  int32_t CopyProcessesToPart(int16_t, int32_t, int32_t) override { return 0; }
  int32_t CopyToolsToPart(int32_t, int32_t, int32_t) override { return 0; }
  void CloseProcFile() override {}
};

class ProcessMenu : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    // The browser's tree is global state, so it is reset both before and after each test.
    ResetProcessBrowser();
    InitMenus();
    // These three fixed items come first. The tree's items are added after them, and item 3 is the
    // one whose text changes when the tree is too large.
    MenuHandle m = newmenu(kProcessMenuID, "Machining");
    appendmenu(m, "Save Process File...");
    appendmenu(m, "Load Process File...");
    appendmenu(m, "Rebuild Process Menus");
    InsertMenu(m, 0);
    root_ = dir_ + "procs/";
    fs::create_directories(root_);
    // The root folder is looked up through this saved location, so it has to be stored before the
    // first rebuild.
    SaveFileLoc(user_, kProcessRootLocSlot, root_.c_str(), "");
    SetProcessFileServer(&server_);
  }
  // The server is a member of the fixture, so it is unhooked before the fixture goes away.
  void TearDown() override {
    SetProcessFileServer(nullptr);
    ResetProcessBrowser();
    if (MenuHandle m = GetMenuHandle(kProcessMenuID)) DisposeMenu(m);
    PartFlowTest::TearDown();
  }
  // Makes the folders on the way. The content does not matter, since PathRecorder never reads a
  // file.
  void Touch(const std::string& relative) {
    fs::create_directories(fs::path(root_ + relative).parent_path());
    std::ofstream(root_ + relative) << "x";
  }
  // A menu that does not exist gives an empty list.
  static std::vector<std::string> Items(int16_t menuID) {
    std::vector<std::string> out;
    MenuHandle m = GetMenuHandle(menuID);
    if (!m) return out;
    for (int16_t i = 1; i <= CountMItems(m); ++i) {
      char text[256] = {};
      getmenuitemtext(m, i, text);
      out.push_back(text);
    }
    return out;
  }
  // The result stays 0 if the call sets no submenu id.
  static int16_t SubmenuOf(int16_t menuID, int16_t item) {
    int16_t id = 0;
    GetMenuItemHierarchicalID(GetMenuHandle(menuID), item, &id);
    return id;
  }

  std::string root_;
  PathRecorder server_;
};

TEST_F(ProcessMenu, TheMenuMirrorsTheTreeAndLoadsByTheNameOnDisk) {
  Touch("part.Eprc2");
  Touch(".eprc");          // five characters: not listed
  Touch("notes.txt");
  Touch("Bracket/Bracket.eprc2");
  Touch("Empty/Deeper/readme.txt");  // no process file anywhere below: not shown
  ASSERT_TRUE(NewPart("a.ekvx"));
  RebuildProcessMenu();

  const std::vector<std::string> items = Items(kProcessMenuID);
  // Three fixed items, a separator, one folder and one file. ".eprc", the text file and the Empty
  // folder add nothing.
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[3], "- ");
  // Sorted because the order in which a folder is listed is not fixed. For the same reason the
  // item numbers are worked out below.
  std::vector<std::string> tail(items.begin() + 4, items.end());
  std::sort(tail.begin(), tail.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Bracket", "part.EPRC2"}));
  // Index 4 of the vector is menu item 5, so folder and file take 5 and 6 in one order or the
  // other.
  const int16_t folderItem = items[4] == "Bracket" ? 5 : 6;
  const int16_t fileItem = folderItem == 5 ? 6 : 5;
  const int16_t sub = SubmenuOf(kProcessMenuID, folderItem);
  EXPECT_EQ(sub, 52);
  EXPECT_EQ(Items(sub), (std::vector<std::string>{"Bracket.EPRC2"}));

  // The menu shows the extension in capitals, but the path that is opened must have the spelling
  // on disk, "part.Eprc2".
  DoProcessMenu(fileItem);
  EXPECT_TRUE(HandleProcessSubmenu(sub, 1));
  // The main menu's own id is refused here, since its items belong to DoProcessMenu.
  EXPECT_FALSE(HandleProcessSubmenu(kProcessMenuID, 1));
  EXPECT_EQ(server_.opened,
            (std::vector<std::string>{root_ + "part.Eprc2", root_ + "Bracket/Bracket.eprc2"}));

  // The browser shows the same tree with the item data and images.
  const ProcessBrowser& b = GetProcessBrowser();
  // One entry at index 0, which the loop skips, then the Bracket folder, its file and part.EPRC2.
  ASSERT_EQ(b.tree.size(), 4u);
  int32_t fileInTree = -1;
  for (size_t i = 1; i < b.tree.size(); ++i) {
    const ProcessTreeItem& t = b.tree[i];
    EXPECT_EQ(t.image, t.data == 1 ? 2 : 0);
    EXPECT_EQ(t.selectedImage, t.data == 1 ? 3 : 1);
    if (t.text == "Bracket.EPRC2") fileInTree = int32_t(i);
  }
  ASSERT_GT(fileInTree, 0);
  // The submenu has already opened the same path, so the record is emptied to prove that the
  // browser opened it again.
  server_.opened.clear();
  ProcessBrowserOpenItem(fileInTree);
  EXPECT_EQ(server_.opened, (std::vector<std::string>{root_ + "Bracket/Bracket.eprc2"}));
}

TEST_F(ProcessMenu, WithoutAPartTheTreeItemsAreDisabled) {
  Touch("a.eprc2");
  Touch("b.eprc");
  RebuildProcessMenu();
  MenuHandle m = GetMenuHandle(kProcessMenuID);
  ASSERT_EQ(CountMItems(m), 6);
  // Rebuilding does not need a part, so this item stays available while the two files, items 5 and
  // 6, are disabled.
  EXPECT_TRUE(IsMenuItemEnabled(m, 3));
  EXPECT_FALSE(IsMenuItemEnabled(m, 5));
  EXPECT_FALSE(IsMenuItemEnabled(m, 6));
  // Calling the command directly must not get round the disabled item.
  DoProcessMenu(5);
  EXPECT_TRUE(server_.opened.empty());
}

TEST_F(ProcessMenu, TooLargeATreeReplacesTheMenuByTheManagerItem) {
  // Reaching a limit already counts as too large: 5 files fit under a limit of 6, while 6 do not.
  // Each folder here needs a submenu of its own, and 48 is the most that fit whatever the setting
  // says.
  struct Case {
    const char* what;
    int32_t maxItems, maxMenus;
    int files, folders;
    bool replaced;
  } cases[] = {
      {"files below the limit", 6, 500, 5, 0, false},
      {"files at the limit", 6, 500, 6, 0, true},
      {"folders below the limit", 2500, 4, 3, 3, false},
      {"folders at the limit", 2500, 4, 4, 4, true},
      {"48 submenus fit the id range", 2500, 500, 48, 48, false},
      {"49 do not", 2500, 500, 49, 49, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an empty root, so files of the case before are not counted.
    fs::remove_all(root_);
    fs::create_directories(root_);
    SettingsWriteInt("Software\\Marsk\\Korvanex_6_0", "MaxProcessMenuItems", c.maxItems);
    SettingsWriteInt("Software\\Marsk\\Korvanex_6_0", "MaxProcessMenuMenus", c.maxMenus);
    for (int i = 0; i < c.files; ++i) {
      const std::string file = "p" + std::to_string(i) + ".eprc2";
      // The first c.folders files each get a folder to themselves, the others lie in the root.
      Touch(i < c.folders ? "f" + std::to_string(i) + "/" + file : file);
    }
    // Limits and tree have both changed, so the size is checked again before the rebuild acts on
    // the result.
    CheckProcessMenuSize(GetProcessBrowser());
    RebuildProcessMenu();
    EXPECT_EQ(GetProcessBrowser().menuReplaced, c.replaced);
    const std::vector<std::string> items = Items(kProcessMenuID);
    if (c.replaced) {
      // The separator and all tree items are gone, and item 3 carries the manager's text.
      ASSERT_EQ(items.size(), 3u);
      EXPECT_EQ(items[2], "Process Manager...");
    } else {
      EXPECT_EQ(items[2], "Rebuild Process Menus");
      // Each file adds one top-level item, either itself or its folder, to the three fixed items
      // and the separator. With 48 files that makes 52.
      EXPECT_EQ(items.size(), size_t(4 + c.files));
    }
  }
  // Back under the limits, item 3 gets its own text again.
  fs::remove_all(root_);
  fs::create_directories(root_);
  Touch("one.eprc2");
  CheckProcessMenuSize(GetProcessBrowser());
  RebuildProcessMenu();
  EXPECT_EQ(Items(kProcessMenuID)[2], "Rebuild Process Menus");
}

TEST_F(ProcessMenu, TheDefaultLimitTakes2499FilesInTheMenu) {
  // 2499 files plus the four leading items give 2503. One more file makes 2500, which reaches the
  // default limit.
  for (int i = 0; i < 2499; ++i) Touch("p" + std::to_string(i) + ".eprc2");
  RebuildProcessMenu();
  EXPECT_FALSE(GetProcessBrowser().menuReplaced);
  EXPECT_EQ(Items(kProcessMenuID).size(), 2503u);
  Touch("one-more.eprc2");
  CheckProcessMenuSize(GetProcessBrowser());
  RebuildProcessMenu();
  EXPECT_TRUE(GetProcessBrowser().menuReplaced);
  EXPECT_EQ(Items(kProcessMenuID).size(), 3u);
}

TEST_F(ProcessMenu, AFolderNameTooLongForASubmenuItemStaysInTheBrowserOnly) {
  const std::string longFolder(250, 'n');  // a submenu item adds 8 characters: 258
  Touch(longFolder + "/inside.eprc2");
  Touch("short.eprc2");
  RebuildProcessMenu();
  // Three fixed items, the separator and short.eprc2. The long folder is missing, but the rest of
  // the menu is still built.
  EXPECT_EQ(Items(kProcessMenuID).size(), 5u);
  // The browser has no such limit on length: entry 0, the folder, the file inside it and
  // short.eprc2.
  EXPECT_EQ(GetProcessBrowser().tree.size(), 4u);
  EXPECT_EQ(ProcessBrowserHelpText(1030).empty(), false);
  EXPECT_EQ(ProcessBrowserHelpText(1029), "");
}

}  // namespace
