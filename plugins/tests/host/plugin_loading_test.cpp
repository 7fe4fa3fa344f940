// Start-up loading from a program folder: the folder walk, the layout and list files, the
// merge of layout extensions, the table's dump.
#include "plugins/host/plugin_loading.h"

#include "plugin_host_fixture.h"
#include "plugins/host/plugin_dispatch.h"

#include <cstring>

namespace plugintest {
namespace {

struct Row {
  const char* unique;
  const char* folder;
  bool loaded;
  bool isFolder;
};

// The file name is the part after the last slash, so "/Plugins/Tools" gives "Tools"; a name
// without a slash, such as "plugins", is taken whole.
void WriteLayout(const fs::path& path, std::initializer_list<Row> rows) {
  std::vector<PluginLoaderData> data;
  for (const Row& r : rows) {
    PluginLoaderData d;
    d.unique_name = r.unique;
    d.folder = r.folder;
    const char* slash = std::strrchr(r.unique, '/');
    d.file_name = slash ? slash + 1 : r.unique;
    d.is_loaded = r.loaded;
    d.is_folder = r.isFolder;
    data.push_back(d);
  }
  ASSERT_TRUE(WritePluginLayout(path.string(), data));
}

// The names go into the XML unescaped, so they must not contain characters such as & or <.
void WriteList(const fs::path& path, std::initializer_list<const char*> names) {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\"?>\n<PluginListCollection><m_data>";
  for (const char* n : names) out << "<PluginListData><dll_name>" << n << "</dll_name></PluginListData>";
  out << "</m_data></PluginListCollection>\n";
}

using Loading = PlugInHostTest;

// The id always fills four digits: 149 is hex 95 and becomes "0095", 6000 becomes "1770". The
// literals are split after \xFF because the digits behind it would otherwise be read as part of
// that escape.
TEST(PlugInItemText, NamesTheSubMenuInFourLowerCaseHexDigits) {
  EXPECT_EQ(PlugInHierItemText("Three", 149), "Three/\x1B!\xFF" "0095");
  EXPECT_EQ(PlugInHierItemText("T", 6000), "T/\x1B!\xFF" "1770");
  EXPECT_EQ(PlugInHierItemText("T", 0x7abc), "T/\x1B!\xFF" "7abc");
}

// The plug-in gives one title and three commands. The title names the sub-menu and all three
// entries, while the codes 11 to 13 and the items 1 to 3 tell the entries apart.
TEST_F(Loading, ThreeCommandsGoIntoOneSubMenuTitledByThePlugIn) {
  AddPlugIn("three_entries");
  ASSERT_EQ(InitPlugInHost(), 0);
  ASSERT_EQ(PlugInCount(), 3);
  for (int32_t n = 0; n < 3; ++n) {
    const CPluginInfo* e = PlugInAt(n);
    EXPECT_EQ(e->menuId, 149);
    EXPECT_EQ(e->menuItem, n + 1);
    EXPECT_EQ(e->dispatchId, 11 + n);
    EXPECT_STREQ(e->title, "Three");
    EXPECT_STREQ(e->fileName, "three_entries.so");
  }
  ASSERT_EQ(Items(kPlugInsMenuId), 1);
  EXPECT_EQ(ItemText(kPlugInsMenuId, 1), "Three");
  // An item that opens a sub-menu holds hMenuCmd as its command character and the sub-menu's id as
  // its mark, so the mark has to be 149.
  int16_t cmd = 0, mark = 0;
  GetItemCmd(GetMenuHandle(kPlugInsMenuId), 1, &cmd);
  GetItemMark(GetMenuHandle(kPlugInsMenuId), 1, &mark);
  EXPECT_EQ(cmd, hMenuCmd);
  EXPECT_EQ(mark, 149);
  // A Str255 keeps its length in the first byte, and the text starts at the second.
  Str255 title;
  GetMenuTitle(GetMenuHandle(149), title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Three");
  EXPECT_EQ(ItemText(149, 1), "First");
  EXPECT_EQ(ItemText(149, 3), "Third");
  // Each command reaches the plug-in with its own code.
  EXPECT_TRUE(HandlePlugInMenuCommand(149, 2));
  EXPECT_EQ(Record(), "three dispatch 12 as 1\n");
}

// The order is asub, zsub, then the files of the top folder by name. Six entries remain: one each
// from no_dispatch, named and untitled, and three from three_entries. The copies ending in
// .Resources.so and .so.txt are passed over.
TEST_F(Loading, TheWalkTakesSubFoldersFirstInByteOrderAndDropsWhatDoesNotLoad) {
  AddPlugIn("named", "zsub");
  AddPlugIn("no_dispatch", "asub");
  AddPlugIn("failing");
  AddPlugIn("no_init");
  AddPlugIn("three_entries");
  AddPlugIn("untitled");
  AddPlugIn("untitled", "", "extra.Resources.so");
  AddPlugIn("untitled", "", "untitled.so.txt");
  ASSERT_EQ(InitPlugInHost(), 0);
  ASSERT_EQ(PlugInCount(), 6);
  struct Want {
    const char* file;
    const char* title;
    int16_t menu, item;
  };
  // The table below keeps a pointer into this string, so it has to live as long as the table.
  const std::string longTitle(79, 'N');
  const Want want[] = {{"no_dispatch.so", "No Dispatch", 139, 1}, {"named.so", longTitle.c_str(), 139, 2},
                       {"three_entries.so", "Three", 149, 1},     {"three_entries.so", "Three", 149, 2},
                       {"three_entries.so", "Three", 149, 3},     {"untitled.so", "", -1, -1}};
  for (int32_t n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    const CPluginInfo* e = PlugInAt(n);
    EXPECT_STREQ(e->fileName, want[n].file);
    EXPECT_STREQ(e->title, want[n].title);
    EXPECT_EQ(e->menuId, want[n].menu);
    EXPECT_EQ(e->menuItem, want[n].item);
  }
  // The failing plug-in ran its initialisation and left no entry, no item and no sub-menu.
  EXPECT_EQ(Record(), "failing init\n");
  // No Dispatch, the long title and the sub-menu Three make three items. The two folders add none
  // of their own, and untitled has no item because it has no title.
  EXPECT_EQ(Items(kPlugInsMenuId), 3);
  EXPECT_EQ(GetMenuHandle(150), nullptr);
  // The untitled plug-in is callable by file name and by number.
  EXPECT_EQ(DispatchPlugInByName(1, "untitled.so"), 7);
  EXPECT_EQ(DispatchPlugInCommand(5, nullptr), 7);
}

// Plug-ins of the layout are placed first, then the walk adds what the layout does not mention. A
// row with its loaded flag off still counts as a mention, so untitled stays out of both.
TEST_F(Loading, LayoutFoldersSkipListAndUnloadedRowsDecideWhatLoads) {
  AddPlugIn("three_entries", "Tools");
  AddPlugIn("failing", "Broken");
  AddPlugIn("untitled");
  AddPlugIn("named");
  AddPlugIn("no_dispatch");
  WriteLayout(root_ / "config" / "korvanex" / "plugin_setup.xml",
              {{"plugins", "", false, true},
               {"/Plugins/Tools", "/Plugins/Tools", false, true},
               {"/Plugins/Tools/three_entries.so", "/Plugins/Tools/three_entries.so", true, false},
               {"/Plugins/Broken", "/Plugins/Broken", false, true},
               {"/Plugins/Broken/failing.so", "/Plugins/Broken/failing.so", true, false},
               {"/Plugins/untitled.so", "/Plugins/untitled.so", false, false}});
  // The list has the name in capitals while the file is named.so, so skipping ignores letter case.
  WriteList(root_ / "Res" / "plugin_skip.xml", {"NAMED.SO"});
  ASSERT_EQ(InitPlugInHost(), 0);

  // The layout's plug-in is loaded once, in its folder's sub-menu; the failing folder is gone
  // with its item; the skipped and the unloaded rows' plug-ins stay out.
  ASSERT_EQ(PlugInCount(), 4);
  // Tools takes menu 149, and inside it the plug-in's three commands get a sub-menu of their own,
  // 150. That the count is four shows that the walk did not load the plug-in a second time from
  // its folder.
  for (int32_t n = 0; n < 3; ++n) {
    EXPECT_EQ(PlugInAt(n)->menuId, 150);
    EXPECT_EQ(PlugInAt(n)->menuItem, n + 1);
  }
  // This one comes from the walk. It gets item 2, right after Tools, because the item of the
  // Broken folder was removed before.
  EXPECT_STREQ(PlugInAt(3)->fileName, "no_dispatch.so");
  EXPECT_EQ(PlugInAt(3)->menuId, 139);
  EXPECT_EQ(PlugInAt(3)->menuItem, 2);
  ASSERT_EQ(Items(kPlugInsMenuId), 2);
  EXPECT_EQ(ItemText(kPlugInsMenuId, 1), "Tools");
  EXPECT_EQ(ItemText(kPlugInsMenuId, 2), "No Dispatch");
  EXPECT_EQ(Items(149), 1);
  EXPECT_EQ(ItemText(149, 1), "Three");
  EXPECT_EQ(GetMenuHandle(151), nullptr);
  EXPECT_EQ(Record(), "failing init\n");
  // One level left means that each folder pushed for the layout was popped again, down to the
  // Plug-ins menu.
  EXPECT_EQ(PluginMenuStackDepth(), 1);
}

TEST_F(Loading, NothingLoadsFromOutsideThePluginsFolder) {
  // A layout row that climbs out of the Plugins folder, and a linked folder that loops back.
  fs::create_directories(program_ / "outside");
  // A plug-in that loads and makes an entry elsewhere, so if either route to it were followed the
  // count would be higher than one.
  fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + "untitled.so", program_ / "outside" / "untitled.so");
  AddPlugIn("named");
  // Following this link would lead back into the same folder and find named.so again at each turn.
  fs::create_directory_symlink(program_ / "Plugins", program_ / "Plugins" / "loop");
  fs::create_directory_symlink(program_ / "outside", program_ / "Plugins" / "elsewhere");
  // The first row begins with the Plugins folder and leaves it by "..", the second names the
  // outside folder directly. Neither may load.
  WriteLayout(root_ / "config" / "korvanex" / "plugin_setup.xml",
              {{"/Plugins/../outside/untitled.so", "/Plugins/../outside/untitled.so", true, false},
               {"/outside/untitled.so", "/outside/untitled.so", true, false}});
  ASSERT_EQ(InitPlugInHost(), 0);
  ASSERT_EQ(PlugInCount(), 1);
  EXPECT_STREQ(PlugInAt(0)->fileName, "named.so");
}

TEST_F(Loading, WithTheIdRangeUsedUpCommandsStayCallableWithoutAMenu) {
  SetPlugInMenuIdRange(149, 149);
  PushPluginMenuID(kPlugInsMenuId);
  CreatePlugInsMenu();
  // Another menu holds the single id of the range, so neither a folder nor a plug-in with several
  // commands can get a sub-menu.
  InsertMenu(newmenu(149, "Taken"), 12);
  EXPECT_EQ(NewPlugInMenuID(), -1);
  EXPECT_EQ(AddPluginMenuItem("Folder"), -1);
  EXPECT_EQ(Items(kPlugInsMenuId), 0);
  const fs::path path = AddPlugIn("three_entries");
  // The load goes on without a sub-menu: all three entries are made with menu and item -1, and no
  // item is left in the Plug-ins menu. Number 2 still reaches the plug-in with its code 13.
  DoLoadPlugin("three_entries.so", path.c_str(), false);
  ASSERT_EQ(PlugInCount(), 3);
  for (int32_t n = 0; n < 3; ++n) {
    EXPECT_EQ(PlugInAt(n)->menuId, -1);
    EXPECT_EQ(PlugInAt(n)->menuItem, -1);
  }
  EXPECT_EQ(Items(kPlugInsMenuId), 0);
  EXPECT_EQ(DispatchPlugInCommand(2, nullptr), 0);
  EXPECT_EQ(Record(), "three dispatch 13 as 2\n");
}

TEST_F(Loading, TheDumpOfAKnownTableMatchesItsGolden) {
  auto* a = new CUnmanagedPluginInfo();
  a->SetLibraryPath("/opt/korvanex/Plugins/alpha.so");
  a->SetFileName("alpha.so");
  a->SetTitle("Alpha");
  a->menuId = 139;
  a->menuItem = 1;
  AppendPlugIn(a);
  auto* b = new CUnmanagedPluginInfo();
  b->SetLibraryPath("Unknown");
  b->SetFileName("Unknown");
  b->SetTitle("-");
  b->dispatchId = -7;
  b->menuId = 149;
  b->menuItem = 12;
  AppendPlugIn(b);
  // An entry with nothing set shows how the default values are written.
  AppendPlugIn(new CUnmanagedPluginInfo());
  const fs::path out = root_ / "PlugInEntry.txt";
  ASSERT_EQ(WritePlugInEntries(out.c_str()), 0);
  EXPECT_EQ(ReadText(out), ReadText(std::string(KV_PLUGIN_TEST_DATA) + "PlugInEntry.txt"));
  // The folder "missing" is not created for the dump, so opening the file fails and the answer is
  // -1.
  EXPECT_EQ(WritePlugInEntries((root_ / "missing" / "x.txt").c_str()), -1);
}

TEST_F(Loading, ExtensionsMergeIntoTheUserLayoutAsItsGoldenShows) {
  const fs::path user = root_ / "config" / "korvanex";
  WriteLayout(user / "plugin_setup.xml",
              {{"plugins", "", false, true},
               {"/Plugins/Tools", "/Plugins/Tools", false, true},
               {"/Plugins/Tools/three_entries.so", "/Plugins/Tools/three_entries.so", true, false}});
  const fs::path ext = user / "PluginLayoutExtensions";
  fs::create_directories(ext);
  // Three cases in one file: a new plug-in in a known folder, a row that differs from an existing
  // one in letter case and loaded flag, and a plug-in in a folder the layout does not have.
  WriteLayout(ext / "a.xml",
              {{"/Plugins/Tools/named.so", "/Plugins/Tools/named.so", true, false},
               {"/PLUGINS/tools/THREE_ENTRIES.so", "/Plugins/Tools/three_entries.so", false, false},
               {"/Plugins/New/extra.so", "/Plugins/New/extra.so", true, false}});
  // This file breaks off in the middle of a row, and c.txt has another extension. The golden is
  // compared with both of them present.
  std::ofstream(ext / "b.xml") << "<PluginLoaderDataCollection><m_data><PluginLoaderData>";
  WriteLayout(ext / "c.txt", {{"/Plugins/ignored.so", "/Plugins/ignored.so", true, false}});
  MergeXMLFiles(0);
  EXPECT_EQ(ReadText(user / "plugin_setup.xml"), ReadText(std::string(KV_PLUGIN_TEST_DATA) + "merged_setup.xml"));
  // Nothing new: the file is left as it is.
  fs::last_write_time(user / "plugin_setup.xml", fs::file_time_type::clock::now() - std::chrono::hours(1));
  // The time is read back and not taken from the value just set, since the file system may store
  // it more coarsely. Being an hour old, it would change with any rewrite.
  const auto stamp = fs::last_write_time(user / "plugin_setup.xml");
  MergeXMLFiles(0);
  EXPECT_EQ(fs::last_write_time(user / "plugin_setup.xml"), stamp);
}

TEST_F(Loading, MissingAndBrokenLayoutFilesReadAsEmpty) {
  // Both vectors start with one element, so finding them empty shows that a failed read clears
  // what was there.
  std::vector<PluginLoaderData> rows(1);
  EXPECT_FALSE(ReadPluginLayout((root_ / "none.xml").string(), &rows));
  EXPECT_TRUE(rows.empty());
  std::ofstream(root_ / "bad.xml") << "<PluginLoaderDataCollection><m_data>";
  EXPECT_FALSE(ReadPluginLayout((root_ / "bad.xml").string(), &rows));
  EXPECT_TRUE(rows.empty());
  std::vector<std::string> names(1);
  EXPECT_FALSE(ReadPluginList((root_ / "none.xml").string(), &names));
  EXPECT_TRUE(names.empty());
}

TEST_F(Loading, TheExchangeComponentsFolderJoinsTheSearchPath) {
  // The old value is copied before the first setenv, after which the pointer may no longer be
  // valid.
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  const std::string bin = program_.string() + "/Spax/code/bin/";
  // A colon is put in when the path does not end in one, so both cases come out the same and no
  // empty element appears between the two folders.
  struct Case {
    const char* path;
    std::string want;
  } cases[] = {{"/usr/bin", "/usr/bin:" + bin}, {"/usr/bin:", "/usr/bin:" + bin}};
  for (const Case& c : cases) {
    setenv("PATH", c.path, 1);
    SetExchangeSearchPaths();
    EXPECT_EQ(std::string(std::getenv("PATH")), c.want);
  }
  EXPECT_EQ(std::string(std::getenv("P_SCHEMA")), program_.string() + "/Res/Schema/");
  setenv("PATH", saved.c_str(), 1);
  unsetenv("P_SCHEMA");
}

TEST_F(Loading, AFolderIsInsideItsParentAndLeavingFoldersPopsTheirMenus) {
  // Three levels stand for the Plug-ins menu and the folders A and B. No menus 149 and 150 are
  // made here; the stack holds the ids alone.
  PushPluginMenuID(kPlugInsMenuId);
  PushPluginMenuID(149);
  PushPluginMenuID(150);
  EXPECT_TRUE(CheckForSameFolder("/Plugins/A/B", "/plugins/a/b"));
  // A folder below the one before it also answers true, and neither of these two checks pops
  // anything.
  EXPECT_TRUE(CheckForSameFolder("/Plugins/A/B/C", "/Plugins/A/B"));
  EXPECT_EQ(PluginMenuStackDepth(), 3);
  // "/Plugins/A/B" to "/Plugins/X": two levels up to "/Plugins".
  EXPECT_FALSE(CheckForSameFolder("/Plugins/X", "/Plugins/A/B"));
  // Leaving B and then A pops two of the three levels, which leaves the Plug-ins menu.
  EXPECT_EQ(PluginMenuStackDepth(), 1);
}

}  // namespace
}  // namespace plugintest
