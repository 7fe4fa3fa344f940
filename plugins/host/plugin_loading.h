#pragma once
// Finding and loading plug-ins at start-up: the user's layout "plugin_setup.xml" (folders that
// become sub-menus of the Plug-ins menu, and the plug-ins in them), then every other shared
// object in the program folder's "Plugins/" folder. Only those two places are loaded from.
#include <cstdint>
#include <string>
#include <vector>

// One row of a layout file, in the file's field order.
struct PluginLoaderData {
  std::string unique_name;  // "/Plugins/..." below the root for a plug-in; the folder's path
  std::string file_name;
  std::string folder;
  std::string full_path;  // written by layout tools, not read
  bool is_loaded = false;
  bool is_folder = false;
  bool is_managed = false;
  int32_t plugin_load_location = 0;  // 0: the program folder is the root
};

// A missing or unreadable file reads as empty (false); rows in file order.
bool ReadPluginLayout(const std::string& path, std::vector<PluginLoaderData>* rows);
bool WritePluginLayout(const std::string& path, const std::vector<PluginLoaderData>& rows);
// The dll_name rows of a list file ("plugin_skip.xml", "plugin_loader.xml").
bool ReadPluginList(const std::string& path, std::vector<std::string>* names);

// Folds the layout extensions of a folder into the user's "plugin_setup.xml": kind 0 the
// "PluginLayoutExtensions/" folder of the settings folder, kinds 1 and 2 the shared plug-in
// folders (absent here). Files and folders are taken in byte order of their names.
void MergeXMLFiles(int32_t kind);
// The merge of one extension file into target rows; true when something was added.
bool MergeLayoutFile(const std::string& path, std::vector<PluginLoaderData>* target);

// True when folder is last or lies inside it; otherwise pops the menu stack once per level
// of last that folder is not inside, and false.
bool CheckForSameFolder(const std::string& folder, const std::string& last);

// The probe of one candidate file.
struct PluginLoader {
  explicit PluginLoader(const std::string& fullPath);
  std::string full_path;
  std::string dll_name;
  std::string display_name;
  bool can_load = false;
  bool is_managed = false;
  int32_t plugin_load_location = 0;
};

void WalkPlugins(const std::string& folder, const std::vector<PluginLoaderData>& rows,
                 const std::vector<std::string>& loaderList, const std::vector<std::string>& skipList);
// Loads one plug-in and files its entries in the table and the menus.
void DoLoadPlugin(const char* fileName, const char* fullPath, bool managed);
void LoadPlugins();
// The start-up step: the Plug-ins menu, the layout, the walk. 0.
int32_t InitPlugInHost();
// "PATH" and "P_SCHEMA" for the exchange components (":" separates, "/" in folders).
void SetExchangeSearchPaths();
