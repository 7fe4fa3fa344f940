#pragma once
// The current machine: one entry of the machine list whose definition is copied into
// the_machine_def, the model loaded for it into the simulation module, and the machine stored in
// the part ('MACH': the definition's ".mtk" text; 'MTKS' 0 and 1: its file name and key) and
// found again when the part is opened.
#include <cstdint>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "platform/types.h"

// ---- Selection ---------------------------------------------------------------------------------------

bool SelectMachine(int32_t i);
bool SelectMachineByKey(const char* key);
// The entry whose key, display name or file name is the text.
bool SelectListedMachine(const char* keyOrName);
// Makes the start-up machine current: the one remembered in the user preferences ('MTKS'),
// else the first of the list.
bool SelectRememberedMachine();
bool MakeMachineCurrent(int32_t i);
bool CopyMachineListDef(int32_t i, CMachDef& def);
bool SelectMachineBySignature();
// During a quiet part open the headless machine, when it is 0 or more and a listed entry, is
// the choice; otherwise the candidates of the kind as usual.
int32_t ChooseMachineByKind(int32_t kind, const char* name);
// The machine a quiet part open of the headless secondary takes, as its client asked (-1 at
// start: choose as usual).
void SetHeadlessMachine(int32_t machine);
int32_t GetHeadlessMachine();
int32_t PickMachine(const char* prompt, const char* name, const std::vector<int32_t>& candidates);
// The program-wide refresh after a machine change, in this order: the open part's coordinate
// systems, the dependent work-piece frames, the two palette groups, the renderer's drawables,
// the palette pictures of window 2 (when its item 5 is on), the CAM palette's pictures (when it
// is open), the palette windows (only when the old and the new machine differ in needing tool
// position ids), the menus, the view scaling, the pending undoable action, the palette regions,
// the machine's drill-cycle list, then the mill utility tile. The windows, palettes and the
// renderer answer through these hooks; an unset hook is passed over.
struct MachineChangeHooks {
  void (*partCoordSystems)() = nullptr;
  void (*paletteGroups)() = nullptr;
  void (*clearDrawables)() = nullptr;
  void (*palettePictures)() = nullptr;
  void (*camPalettePictures)() = nullptr;
  void (*paletteWindows)() = nullptr;
  void (*menus)() = nullptr;
  void (*viewScaling)() = nullptr;
  void (*paletteRegions)() = nullptr;
  void (*drillCycleList)() = nullptr;
  // The CAM palette's mill utility tile: insert answers its custom process number (-1: none).
  int32_t (*insertMillUtilityTile)() = nullptr;
  void (*removeMillUtilityTile)(int32_t n) = nullptr;
};
void SetMachineChangeHooks(const MachineChangeHooks& h);
const MachineChangeHooks& GetMachineChangeHooks();
void AfterMachineChange(const CMachDef& old);
// Removes the mill utility tile when present, then adds it again unless the machine is a plain
// lathe or has no extras; the tile's process number, -1 when there is none.
void UpdateMillUtilityTile();
int32_t GetMillUtilityTile();
// Makes the next MakeMachineCurrent reload the machine even when it is current (a file package
// was created or opened).
void SetForceMachineReload(bool on);
const std::string& GetCurrentMachinePath();  // folder and file of the current entry

// The steps the shell runs at start-up: the list is built and checked, then the remembered
// machine is made current.
void RebuildAndValidateMachineList();
bool PrepareMachineList();

// ---- The part's machine --------------------------------------------------------------------------------

void RetrievePartMachine();
void SavePartMachine();
// Across a new part made from a template: the machine selected before the template is opened,
// and that machine selected again on the new part when the template stores no machine of its
// own (its open chose one by kind). The note is spent by the restore.
void RememberMachineState();
void RestoreMachineState();
bool ReadMachineResource(int16_t file, ResType type, int16_t id, CMachDef& def);
bool WriteMachineResource(int16_t file, ResType type, int16_t id, const CMachDef& def);
bool GetMTKSString(int16_t file, int16_t id, std::string& out);
void PutMTKSString(int16_t file, int16_t id, const std::string& text);
bool PartFileMachineIsMultiTask(int16_t file, ResType type, int16_t id);
void GetStoredMachineKey(int16_t file, ResType type, int16_t id, std::string& out);
// The list position of the machine whose model accepts the open part's stored machine: the
// model files of the shared model folder, then of the program's ("QSX/" of each) are loaded in
// turn and asked about the stored key; the one that accepts it stays loaded. -1 when no part is
// open, it stores no machine, no model accepts the key, or no listed machine has it.
int32_t FindMachineForPartModel();
// Replaces the machine stored in a part file by a standard machine of that name (a file name),
// key and revision: both 'MTKS' strings follow; revision 1 switches milling off on every turret
// group without a linear Y axis above it, any other revision gives every group the shank size
// (metres). False, with the file unchanged, when the part stores no readable machine.
bool StoreStandardMachine(int16_t file, ResType type, int16_t id, const char* name, const char* key,
                          int32_t revision, double shank);
// The file name of the current entry, as the part file's machine-file block holds it.
std::string GetPartMTKFileName();
// Opening a ".mtk" file: it is added to the machine folder and selected.
bool AddAndSelectMachineFile(const char* path);

// ---- Models -------------------------------------------------------------------------------------------

// Loads the current machine's model (its converted name in the program's "QSX" folder, else the
// user's "QSX" folder); the alert of a failure goes to the log while a script runs or headless.
void LoadMachineModel(const CMachDef& def);

// Installs the selection's part-flow steps ("LoadPartMachine", "SavePartMachine",
// "RememberMachineState", "RestoreMachineState"), the part
// file's machine-file name, the app steps and the selected machine's key for the remembered
// tool orientations.
void InstallMachineSelectionServices();
