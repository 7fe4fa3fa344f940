/*
 * Fills the plug-in table and builds its menus at start-up. InitPlugInHost prepares the id range
 * and the main menu, then LoadPlugins merges extra layout files into the user's plugin_setup.xml
 * and goes through its rows in order, pushing and popping folder menus on the way. Afterwards it
 * walks the Plugins folder for libraries that the layout does not mention. Both routes end in
 * DoLoadPlugin, which asks for the menu on top of the stack, so the order of the rows decides
 * where an item appears.
 */
#include "plugins/host/plugin_loading.h"

#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/mac_str.h"
#include "platform/modules.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "plugins/host/plugin_entry.h"
#include "plugins/host/plugin_menus.h"
#include "plugins/host/plugin_table.h"
#include "services/folders.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace fs = std::filesystem;
namespace pt = boost::property_tree;

namespace {

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, and a plain char above 127 can be
  // negative, hence the cast.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

bool EndsWithIgnoringCase(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && SameIgnoringCase(s.substr(s.size() - tail.size()), tail);
}

// An empty string means that the folder code gave no path.
std::string FolderPath(int32_t code) {
  char buf[1024];
  return qv_GetFolderPath(code, buf, sizeof buf) == 0 ? buf : "";
}

// The program folder without its trailing "/".
std::string AppFolder() { return FolderPath(20); }
std::string PluginsFolder() { return FolderPath(3); }

// The part before the last "/" (all of it when there is none).
std::string CutAtLastSlash(const std::string& s) {
  const size_t at = s.rfind('/');
  return at == std::string::npos ? s : s.substr(0, at);
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  // With an error_code a missing or unreadable path counts as no file instead of throwing.
  return !path.empty() && fs::is_regular_file(path, ec);
}

// Entries of a folder in byte order of their names, files or folders. A linked folder is not
// listed: the walk stays inside the folder it was given and cannot go round a loop of links.
std::vector<fs::path> Listed(const std::string& folder, bool folders) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    const bool wanted = folders ? it->is_directory(kind) && !it->is_symlink(kind) : it->is_regular_file(kind);
    if (wanted) out.push_back(it->path());
  }
  // A directory iterator gives no fixed order; sorting makes the load order, and with it the order
  // of menu items, repeatable.
  std::sort(out.begin(), out.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  return out;
}

// Only the exact text "true" counts, which is what WritePluginLayout writes; "True" and "1" read
// as false.
bool ParseBool(const std::string& s) { return s == "true"; }

// "/Plugins/..." with no "." or ".." step.
bool InsidePluginsFolder(const std::string& uniqueName) {
  if (uniqueName.compare(0, 9, "/Plugins/") != 0) return false;
  // Whole path steps are compared: "/Plugins/a/../../x.so" is refused, while "/Plugins/a..b.so"
  // passes because ".." is only part of a name there.
  for (const fs::path& step : fs::path(uniqueName.substr(9)))
    if (step == "." || step == "..") return false;
  return true;
}

const char* kRoot = "PluginLoaderDataCollection";
const char* kListRoot = "PluginListCollection";

}  // namespace

bool ReadPluginLayout(const std::string& path, std::vector<PluginLoaderData>* rows) {
  rows->clear();
  if (!IsFile(path)) return false;
  pt::ptree doc;
  try {
    pt::read_xml(path, doc, pt::xml_parser::trim_whitespace);
    const auto data = doc.get_child_optional(std::string(kRoot) + ".m_data");
    // A file that has the root element but no m_data is a valid empty layout and gives true;
    // without the root it gives false.
    if (!data) return !!doc.get_child_optional(kRoot);
    for (const auto& [name, row] : *data) {
      if (name != "PluginLoaderData") continue;
      PluginLoaderData r;
      // A field that is missing takes the default given here, so an incomplete row does not fail
      // the read. The same holds for a load location that is not a number.
      r.unique_name = row.get<std::string>("unique_name", "");
      r.file_name = row.get<std::string>("file_name", "");
      r.folder = row.get<std::string>("folder", "");
      r.full_path = row.get<std::string>("full_path", "");
      r.is_loaded = ParseBool(row.get<std::string>("is_loaded", "false"));
      r.is_folder = ParseBool(row.get<std::string>("is_folder", "false"));
      r.is_managed = ParseBool(row.get<std::string>("is_managed", "false"));
      r.plugin_load_location = row.get<int32_t>("plugin_load_location", 0);
      rows->push_back(r);
    }
  } catch (const pt::ptree_error&) {
    // Rows read before the error are dropped too, so a caller gets the whole layout or nothing.
    rows->clear();
    return false;
  }
  return true;
}

bool WritePluginLayout(const std::string& path, const std::vector<PluginLoaderData>& rows) {
  pt::ptree doc;
  pt::ptree& data = doc.put_child(std::string(kRoot) + ".m_data", pt::ptree());
  for (const PluginLoaderData& r : rows) {
    pt::ptree row;
    row.put("unique_name", r.unique_name);
    row.put("file_name", r.file_name);
    row.put("folder", r.folder);
    row.put("full_path", r.full_path);
    row.put("is_loaded", r.is_loaded ? "true" : "false");
    row.put("is_folder", r.is_folder ? "true" : "false");
    row.put("is_managed", r.is_managed ? "true" : "false");
    row.put("plugin_load_location", r.plugin_load_location);
    // add_child appends another element of the same name; put_child would replace the previous row
    // and leave just the last one.
    data.add_child("PluginLoaderData", row);
  }
  try {
    std::error_code ec;
    // A failure here is not checked, because write_xml then cannot open the file and throws, which
    // gives false.
    fs::create_directories(fs::path(path).parent_path(), ec);
    pt::write_xml(path, doc, std::locale(), pt::xml_writer_make_settings<std::string>(' ', 2));
  } catch (const pt::ptree_error&) {
    return false;
  }
  return true;
}

bool ReadPluginList(const std::string& path, std::vector<std::string>* names) {
  names->clear();
  if (!IsFile(path)) return false;
  pt::ptree doc;
  try {
    pt::read_xml(path, doc, pt::xml_parser::trim_whitespace);
    const auto data = doc.get_child_optional(std::string(kListRoot) + ".m_data");
    // The same rule as for the layout: a root without m_data is an empty list, not a failure.
    if (!data) return !!doc.get_child_optional(kListRoot);
    for (const auto& [name, row] : *data)
      if (name == "PluginListData") names->push_back(row.get<std::string>("dll_name", ""));
  } catch (const pt::ptree_error&) {
    names->clear();
    return false;
  }
  return true;
}

bool MergeLayoutFile(const std::string& path, std::vector<PluginLoaderData>* target) {
  std::vector<PluginLoaderData> rows;
  if (!ReadPluginLayout(path, &rows)) return false;
  bool changed = false;
  for (const PluginLoaderData& r : rows) {
    // A row already in the target wins over the one in the file, so a merge never overwrites the
    // user's settings for it.
    const bool known = std::any_of(target->begin(), target->end(), [&](const PluginLoaderData& t) {
      return SameIgnoringCase(t.unique_name, r.unique_name);
    });
    if (known) continue;
    const std::string parent = CutAtLastSlash(r.folder);
    auto at = std::find_if(target->begin(), target->end(),
                           [&](const PluginLoaderData& t) { return SameIgnoringCase(t.unique_name, parent); });
    // The row goes directly after its parent folder's row: a parent at index 4 puts it at 5.
    // Without a parent it goes to index 1, behind the first row, or to 0 in an empty target. Of
    // two new rows for one folder the later one therefore ends up first. The search runs over the
    // growing target, so a folder row added earlier in this loop can serve as the parent.
    const size_t pos = at != target->end() ? size_t(at - target->begin()) + 1 : std::min<size_t>(1, target->size());
    target->insert(target->begin() + ptrdiff_t(pos), r);
    changed = true;
  }
  return changed;
}

void MergeXMLFiles(int32_t kind) {
  std::string extensions;
  if (kind == 0) {
    const std::string settings = FolderPath(7);
    if (settings.empty()) return;
    extensions = settings + "PluginLayoutExtensions/";
  } else {
    // The shared plug-in folders (codes 41 and 42) need a folder module this platform lacks.
    extensions = FolderPath(kind == 1 ? 41 : 42);
    if (extensions.empty()) return;
  }
  const std::string user = FolderPath(5);
  if (user.empty()) return;
  const std::string setup = user + "plugin_setup.xml";
  std::vector<PluginLoaderData> target;
  // The result is ignored: without a readable setup file the merge starts from an empty layout.
  ReadPluginLayout(setup, &target);
  std::vector<std::string> folders;
  // For kind 0 the files lie directly in the extensions folder; for the others they lie one level
  // down, in its sub-folders.
  if (kind == 0) {
    folders.push_back(extensions);
  } else {
    for (const fs::path& p : Listed(extensions, true)) folders.push_back(p.string() + "/");
  }
  bool changed = false;
  // The |= runs the merge for each file even after an earlier one has changed the target; a
  // short-circuiting || would skip the remaining files.
  for (const std::string& folder : folders)
    for (const fs::path& file : Listed(folder, false))
      if (EndsWithIgnoringCase(file.filename().string(), ".xml")) changed |= MergeLayoutFile(file.string(), &target);
  if (changed) WritePluginLayout(setup, target);
}

// Tells whether folder is last or lies below it, and if not, pops the menus that are left behind
// on the way from last to folder.
bool CheckForSameFolder(const std::string& folder, const std::string& last) {
  if (SameIgnoringCase(folder, last)) return true;
  const std::string inner = Lower(folder) + "/";
  // The added "/" keeps "P/AB" from counting as below "P/A". While last is still empty the text
  // searched for is just "/", which inner contains, so the first row pops nothing.
  if (inner.find(Lower(last) + "/") != std::string::npos) return true;
  std::string cut = last;
  int32_t levels = 0;
  // Climbs from last until the shortened path occurs in folder's path, counting one menu per step.
  // From "P/A/C" to "P/B" it tries "P/A" and then "P", so two menus are popped.
  while (cut.find('/') != std::string::npos) {
    cut = CutAtLastSlash(cut);
    ++levels;
    if (cut == Lower(folder) || inner.find(Lower(cut)) != std::string::npos) break;
  }
  for (int32_t i = 0; i < levels; ++i) PopPluginMenu();
  return false;
}

// Loads the library only to find out whether it is a plug-in and what it calls itself, then
// releases it again.
PluginLoader::PluginLoader(const std::string& fullPath) : full_path(fullPath) {
  const size_t slash = fullPath.rfind('/');
  dll_name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
  const std::string plugins = PluginsFolder();
  // 0 stands for a path in the Plugins folder; 1 for one elsewhere, or when that folder is
  // unknown.
  plugin_load_location = plugins.empty() || fullPath.find(plugins) == std::string::npos ? 1 : 0;
  if (EndsWithIgnoringCase(dll_name, ".Resources.so")) return;
  ModuleRef m = LoadModule(fullPath);
  if (!m) return;  // and no managed assembly either: this platform hosts none
  if (FindModuleEntry(m, "init_plugin")) {
    can_load = true;
    using StringProc = int32_t (*)(int32_t code, char* buffer512);
    // The string function is optional under either spelling; a library without it can still be
    // loaded.
    auto proc = ModuleEntry<StringProc>(m, "GetPluginString");
    if (!proc) proc = ModuleEntry<StringProc>(m, "getpluginstring");
    if (proc) {
      char buf[512] = {};
      const int32_t r = proc(1, buf);
      buf[sizeof buf - 1] = '\0';
      if (r == 0) display_name = buf;
    }
  }
  FreeModule(m);
}

void WalkPlugins(const std::string& folder, const std::vector<PluginLoaderData>& rows,
                 const std::vector<std::string>& loaderList, const std::vector<std::string>& skipList) {
  (void)loaderList;  // read in the same form, it changes nothing here
  // Sub-folders are handled before the folder's own files, so plug-ins deeper down are loaded
  // first.
  for (const fs::path& sub : Listed(folder, true)) WalkPlugins(sub.string(), rows, loaderList, skipList);
  const std::string app = AppFolder() + "/";
  for (const fs::path& file : Listed(folder, false)) {
    const std::string name = file.filename().string();
    if (name.size() < 3 || name.compare(name.size() - 3, 3, ".so") != 0) continue;
    if (EndsWithIgnoringCase(name, ".Resources.so")) continue;
    const std::string path = file.string();
    const size_t at = path.find(app);
    // An unknown program folder leaves app as just "/", which would match any absolute path; hence
    // the size test.
    if (app.size() < 2 || at == std::string::npos) continue;
    // Brings the path into the form of the layout's unique names: with app "/opt/app/",
    // "/opt/app/Plugins/a.so" becomes "/Plugins/a.so". The -1 keeps the slash at the end of app.
    const std::string relative = path.substr(0, at) + path.substr(at + app.size() - 1);
    // is_loaded is not looked at: a plug-in the layout lists as not loaded is passed over here as
    // well, instead of being loaded by the walk.
    const bool inLayout = std::any_of(rows.begin(), rows.end(), [&](const PluginLoaderData& r) {
      return !r.is_folder && !r.unique_name.empty() && SameIgnoringCase(r.unique_name, relative);
    });
    if (inLayout) continue;
    // The skip list holds bare file names, so an entry applies to that name in whichever folder it
    // is found.
    const bool skipped = std::any_of(skipList.begin(), skipList.end(),
                                     [&](const std::string& s) { return SameIgnoringCase(s, name); });
    if (skipped) continue;
    const PluginLoader probe(path);
    if (probe.can_load) DoLoadPlugin(probe.dll_name.c_str(), probe.full_path.c_str(), probe.is_managed);
  }
}

namespace {

// Appends an item shown exactly as the text reads.
void AppendLiteralItem(MenuHandle menu, const char* text) {
  if (!menu) return;
  appendmenu(menu, " ");
  setmenuitemtext(menu, CountMItems(menu), text);
}

// Takes over the entry: it is either handed to the table or deleted at the end. A plug-in without
// a title gets no menu item, one without pending commands gets a single item, and one with
// commands gets a sub-menu and a table entry per command.
void RegisterPlugInEntry(CPluginInfo* entry, MenuHandle top, int16_t topId, int16_t itemCount) {
  char text[256];
  GetMacStr(entry->title, text, sizeof text);
  if (!entry->title[0]) {
    AppendPlugIn(entry);
    return;
  }
  std::vector<PlugInMenuEntry>& pending = PendingPlugInMenuEntries();
  if (pending.empty()) {
    // Without a menu to go in (a folder that got none) the entry has no item.
    entry->menuId = top ? topId : int16_t(-1);
    // itemCount was taken before the plug-in was initialised: with 4 items then, the one appended
    // below is item 5.
    entry->menuItem = top ? int16_t(itemCount + 1) : int16_t(-1);
    AppendPlugIn(entry);
    AppendLiteralItem(top, text);
    return;
  }
  // With the id range used up the commands have no sub-menu: they stay callable by title, file
  // name and number.
  const int16_t sub = NewPlugInMenuID();
  MenuHandle subMenu = nullptr;
  if (sub != -1) {
    if (top) appendmenu(top, PlugInHierItemText(text, sub).c_str());
    subMenu = newmenu(sub, text);
    if (subMenu) InsertMenu(subMenu, hierMenu);
  }
  // The loop runs over a copy, so a change to the shared pending list cannot disturb it.
  const std::vector<PlugInMenuEntry> commands = pending;
  for (const PlugInMenuEntry& c : commands) {
    CPluginInfo* clone = entry->clone();
    if (subMenu) {
      AppendLiteralItem(subMenu, c.name);
      clone->menuId = sub;
      // Counted after the append, so it is the number of the item just added: three commands get
      // items 1, 2 and 3. A menu choice is matched against this pair of menu id and item.
      clone->menuItem = CountMItems(subMenu);
    } else {
      clone->menuId = -1;
      clone->menuItem = -1;
    }
    clone->dispatchId = c.command;
    AppendPlugIn(clone);
  }
  // The clones have taken its place. Deleting the entry leaves the library loaded, which the
  // clones still call into.
  delete entry;
}

}  // namespace

void DoLoadPlugin(const char* fileName, const char* fullPath, bool managed) {
  int16_t topId = -1;
  MenuHandle top = GetTopPlugInMenu(&topId);
  const int16_t itemCount = top ? CountMItems(top) : 0;
  // Emptied before doInit, so that what is in the list afterwards was added during this plug-in's
  // initialisation and not by an earlier one.
  PendingPlugInMenuEntries().clear();
  PlugInSubMenuMode() = 1;
  CPluginInfo* entry = managed ? static_cast<CPluginInfo*>(new CManagedPluginInfo())
                               : static_cast<CPluginInfo*>(new CUnmanagedPluginInfo());
  entry->SetLibraryPath(fullPath);
  entry->SetFileName(fileName);
  if (!entry->canInit()) {
    // The destructor does not free the library, so discard has to come before the delete, here and
    // after a failed doInit.
    entry->discard();
    delete entry;
    return;
  }
  char format[256];
  ZMKXGetNativeResourceString(9039, "Initializing Plug-ins - Loading %s", format, sizeof format);
  char status[600];
  std::string f(format);
  // The name is put in by text replacement, and the resource string is not used as a printf
  // format, so other percent signs in it stay as they are.
  const size_t at = f.find("%s");
  if (at != std::string::npos) f.replace(at, 2, fileName ? fileName : "");
  std::snprintf(status, sizeof status, "%s", f.c_str());
  ZMKXSetSplashStatusLine(status, -2);
  if (entry->doInit() != 0) {
    entry->discard();
    delete entry;
    return;
  }
  RegisterPlugInEntry(entry, top, topId, itemCount);
}

void LoadPlugins() {
  // Merged before the setup file is read below, so that newly added rows take effect in this same
  // start.
  for (int32_t kind = 0; kind <= 2; ++kind) MergeXMLFiles(kind);
  std::vector<PluginLoaderData> rows;
  std::vector<std::string> loaderList, skipList;
  const std::string user = FolderPath(5);
  if (!user.empty()) ReadPluginLayout(user + "plugin_setup.xml", &rows);
  const std::string res = FolderPath(22);
  if (!res.empty()) {
    ReadPluginList(res + "plugin_loader.xml", &loaderList);
    ReadPluginList(res + "plugin_skip.xml", &skipList);
  }
  // The shared roots (codes 41 and 42) cannot be found here: rows that need them do not load.
  const std::string app = AppFolder();
  std::string last;
  for (const PluginLoaderData& r : rows) {
    if (r.unique_name == "plugins") continue;
    if (r.is_folder) {
      // Only the popping matters here, so the result is ignored. The folder's own name then
      // becomes last, against which the rows that follow are compared.
      CheckForSameFolder(r.folder, last);
      last = r.unique_name;
      const size_t slash = r.folder.rfind('/');
      // The title is the part after the last slash, provided the slash is at index 7 or later:
      // "Plugins/Mill" gives "Mill", while "/Plugins" gives an empty title.
      const std::string title = slash != std::string::npos && slash >= 7 ? r.folder.substr(slash + 1) : "";
      const int16_t id = AddPluginMenuItem(title.c_str());
      // Pushed even without a menu, so that the folder's pop balances; its plug-ins then go
      // to no menu of their own.
      PushPluginMenuID(id);
      continue;
    }
    // Skipped before the folder check, so a row that is not loaded does not touch the menu stack.
    if (!r.is_loaded) continue;
    const std::string pluginFolder = CutAtLastSlash(r.folder);
    // Inside the current folder last stays as it is; otherwise the menus left behind have been
    // popped and last moves to the plug-in's folder.
    if (!CheckForSameFolder(pluginFolder, last)) last = pluginFolder;
    if (r.plugin_load_location != 0 || app.empty()) continue;
    // A row names a library below the Plugins folder: one whose path leads elsewhere ("..")
    // is not loaded.
    if (!InsidePluginsFolder(r.unique_name)) continue;
    const std::string full = app + r.unique_name;
    const size_t slash = r.unique_name.rfind('/');
    const std::string file = slash == std::string::npos ? r.unique_name : r.unique_name.substr(slash + 1);
    if (IsFile(full)) DoLoadPlugin(file.c_str(), full.c_str(), r.is_managed);
  }
  // Leaves the folder menus that are still open; otherwise the plug-ins found by the walk would
  // land in the menu of the last folder.
  while (PopPluginMenu() == 0) {
  }
  const std::string plugins = PluginsFolder();
  if (!plugins.empty()) WalkPlugins(plugins, rows, loaderList, skipList);
}

void SetExchangeSearchPaths() {
  std::string bin = FolderPath(21);
  if (bin.empty()) return;
  if (bin.back() != '/') bin += '/';
  bin += "Spax/code/bin/";
  // The folder goes at the end, so programs found in earlier PATH folders keep precedence. An
  // unset PATH stays unset.
  if (const char* path = std::getenv("PATH")) {
    std::string value = path;
    if (value.empty() || value.back() != ':') value += ':';
    setenv("PATH", (value + bin).c_str(), 1);
  }
  setenv("P_SCHEMA", (AppFolder() + "/Res/Schema/").c_str(), 1);
}

int32_t InitPlugInHost() {
  // Paired with the restore at the end; a return added in between would leave the catalogue volume
  // set for the rest of the program.
  SaveCurVol();
  SetCatVol();
  SetExchangeSearchPaths();
  ClearPlugInTableOnFirstUse();
  // Has to precede LoadPlugins, which takes the ids for sub-menus from this range.
  if (ZMKXGetNativeMode())
    SetPlugInMenuIdRange(6000, 6999);
  else
    SetPlugInMenuIdRange(149, 199);
  CreatePlugInsMenu();
  SpinCursor(32);
  ClearPluginMenuStack();
  // The main menu goes onto the emptied stack first, so that plug-ins outside a folder have a menu
  // to go in.
  PushPluginMenuID(kPlugInsMenuId);
  LoadPlugins();
  SetCursor(GetArrowCursor());
  RestoreSavedVol();
  return 0;
}
