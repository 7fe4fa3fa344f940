#pragma once
// The program-wide list of the machines a part can be programmed for: the ".mtk" files of the
// built-in folder (the program folder's "mtk" subfolder) and of the machine folder (folder code
// 26, where new machine files are written), or those of the file package a part came from.
// Duplicates (the same machine key) are dropped, every entry gets a unique display name and the
// list a stable order. Plug-ins hear about added, replaced, older and dropped machines.
#include <cstdint>
#include <memory>
#include <string>

#include "machine/def/mach_def.h"

struct MachineListEntry {
  std::shared_ptr<CMachDef> def;  // read on first use; empty until then
  int16_t vol = 0;                // the folder's working-directory number; -1 in a file package
  std::string file_name;          // within the folder
  std::string display_name;       // unique within the list after sorting
  std::string folder_path;        // ends in '/'
};

// ---- Folders ------------------------------------------------------------------------------------

std::string GetBuiltInMachineFolder();  // "mtk/" of the program folder, else the program folder
std::string GetMachineFolder();         // folder code 26; empty when it cannot be made
int16_t GetBuiltInMachineVol();
int16_t GetMachineFolderVol();

// Where the machines of the open part's file package lie; empty (the neutral answer) until file
// packages exist.
struct MachineListHooks {
  bool (*packageMachineFolder)(std::string& folder) = nullptr;
};
void SetMachineListHooks(const MachineListHooks& hooks);

// ---- Building ----------------------------------------------------------------------------------------

bool RebuildMachineList();  // false when two files of one folder carry the same key
bool ListMachineFolder(const std::string& folder, int16_t vol);  // true when one was added
bool ListPackageMachines();
void ValidateMachineList();
void SortMachineList();
void MakeMachineNamesUnique();
bool DropDuplicateMachines();  // false when two files of one folder carry the same key
void ClearMachineList();       // empties the list, no current entry (tests, shutdown)

// ---- Reading -------------------------------------------------------------------------------------------

int32_t GetMachineListCount();
int32_t GetCurMachineIndex();  // -1 for none
void SetCurMachineIndex(int32_t i);
const MachineListEntry* GetMachineListEntry(int32_t i);  // null outside the list
// The entry's definition, read from its file when not loaded; null when it cannot be read.
std::shared_ptr<CMachDef> GetMachineListDef(int32_t i);
bool GetMachineListFileName(int32_t i, std::string& out);
bool GetMachineListDisplayName(int32_t i, std::string& out);
bool GetMachineListFolder(int32_t i, std::string& out);
bool GetMachineListName(int32_t i, std::string& out);  // the machine key
bool GetMachineListModelFile(int32_t i, std::string& out);
int32_t GetMachineListRevision(int32_t i);  // -1 outside the list
int32_t FindMachineByKey(const char* key);
int32_t FindMachineByFile(int16_t vol, const char* name);
bool ClearMachineListCache(int32_t i);
bool IsBuiltInMachine(int32_t i);

// A model file name as the simulation module loads it: "name.qsx" becomes "name.x64.qsx";
// other names stay.
std::string ConvertModelFileName(const std::string& name);

// The plug-in codes: texts 0 display name, 1 file name, 2 key, 5 model file, 6 the model's
// version text, 7 folder; numbers 3 (always 9) and 4 revision. -1 for another code or a
// position outside the list, 0 otherwise.
int32_t GetMTKInfoS(int32_t i, int32_t code, std::string& out);
int32_t GetMTKInfoI(int32_t i, int32_t code, int32_t& out);

// ---- Changing -----------------------------------------------------------------------------------------

bool DeleteMachineListEntry(int32_t i);
// Both write def as a new file of the machine folder (never over an existing file) and answer
// its position, -1 when it could not be written (the list is then unchanged).
int32_t ReplaceMachineListEntry(int32_t i, const std::string& fileName, const CMachDef& def);
int32_t AddPartMachine(const std::string& fileName, const CMachDef& def);
// The name itself when no entry of the folder has it, else "<stem> (n).mtk" for the smallest
// free n; false after 9,999 tries.
bool MakeUniqueMachineFileName(int16_t vol, const std::string& name, std::string& out);
void SetBatchUniqueMode(bool on);
bool GetBatchUniqueMode();

// ---- Events -------------------------------------------------------------------------------------------
// 0 a part's machine was added (asked, used), 1 the part's machine is older than the listed one
// (listed file, none), 2 a listed machine was replaced (asked, used), 3 a duplicate was dropped
// (kept, dropped).
using MTKEventCallback = void (*)(const char* first, const char* second);
int32_t AddMTKEventCallback(int32_t kind, MTKEventCallback fn);
int32_t RemoveMTKEventCallback(int32_t kind, MTKEventCallback fn);
void FireMTKEvent(int32_t kind, const char* first, const char* second);
void ClearMTKEventCallbacks();
