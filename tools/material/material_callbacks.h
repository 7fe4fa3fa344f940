#pragma once
// The material database as the rest of the program and the plug-ins reach it: a table of number,
// string and user-interface entries. With the program's defaults installed it serves the
// material file; a plug-in may install entries of its own to serve its own database and user
// interface. The three name caches (families, alloys of the part's family, hardness texts of the
// part's family and alloy) are filled only through these entries.
//
// Texts handed to and from string entries are 256-byte buffers: an entry's text is read up to
// the first zero inside the buffer (255 characters when there is none).
#include <cstdint>
#include <string>
#include <vector>

using MaterialNumberProc = int32_t (*)(int32_t index, int32_t* count);
using MaterialStringProc = int32_t (*)(int32_t index, int32_t item, char* buffer);
using MaterialUIProc = int32_t (*)(int32_t index, void* data, int32_t value);

constexpr int32_t kMaterialTextBuffer = 256;

// -1 for an index outside 0 to 998, else 0 (the entry is stored; null clears it).
int32_t SetMaterialNumberCallback(int32_t index, MaterialNumberProc proc);
int32_t SetMaterialStringCallback(int32_t index, MaterialStringProc proc);
int32_t SetMaterialUICallback(int32_t index, MaterialUIProc proc);

// The program's own entries (numbers and strings 0 to 3, user interface 0 to 4), then the whole
// table copied as the reference a plug-in's entries are told apart by.
void InstallDefaultMaterialCallbacks();

// The entry's result, called with the plug-in in-message-loop flag set; 0 without a call for an
// absent entry or a bad index.
int32_t CallMaterialNumberCallback(int32_t index, int32_t* count);
int32_t CallMaterialStringCallback(int32_t index, int32_t item, char* buffer);
int32_t CallMaterialDBCallback(int32_t index, void* data, int32_t value);

// False when the 13 used entries are the program's; true when a plug-in replaced them (with an
// alert when it replaced only some).
bool CheckMaterialCallbacks();
// The remembered answer of CheckMaterialCallbacks, worked out on first use or when asked; a true
// answer refreshes the caches.
bool CustomMaterialDBActive(bool recheck);
void ForgetCustomMaterialDBState();  // the next CustomMaterialDBActive decides again
void RefreshMaterialLists();
// The program's end: the number and string entries of the table and of its reference are
// cleared (a plug-in's functions go with its module); the user-interface entries stay.
void ClearMaterialEntriesAtExit();

const std::vector<std::string>& MaterialFamilyCache();
const std::vector<std::string>& MaterialAlloyCache();
const std::vector<std::string>& MaterialHardnessCache();

// The plug-in list functions: counts from the caches (refilled when empty) and their texts;
// 0, or -1 for an item outside the cache. buffer: 256 bytes.
extern "C" int32_t qv_GetNumFamily2(int32_t* count);
extern "C" int32_t qv_GetNumAlloy2(int32_t* count);
extern "C" int32_t qv_GetNumHardness(int32_t* count);
// The list texts and the comment below are exported with their C names.
extern "C" int32_t qv_GetFamilyString2(int32_t item, char* buffer);
extern "C" int32_t qv_GetAlloyString2(int32_t item, char* buffer);
extern "C" int32_t qv_GetHardnessString(int32_t item, char* buffer);  // exported with its C name
extern "C" int32_t qv_GetAlloyComment2(char* buffer);
extern "C" int32_t qv_CustomMatDB();  // exported with its C name

// The part's material names (family, alloy, hardness) read from and written to the open part.
std::string PartMaterialFamily();
std::string PartMaterialAlloy();
std::string PartMaterialHardness();
void SetPartMaterialNames(const std::string& family, const std::string& alloy, const std::string& hardness);

// The plug-in functions over the material file itself: -5 while a plug-in's database serves;
// -1 (count 0, empty text) when the list is empty or the entry is absent; else 0. text: 256 bytes.
extern "C" int32_t qv_GetNumFamily(int32_t* count);
extern "C" int32_t qv_GetNumAlloy(int32_t family, int32_t* count);
extern "C" int32_t qv_GetNumMaterial(int32_t family, int32_t alloy, int32_t* count);
// The three texts are exported with their C names.
extern "C" int32_t qv_GetFamilyString(int32_t family, char* text);
extern "C" int32_t qv_GetAlloyString(int32_t family, int32_t alloy, char* text);
extern "C" int32_t qv_GetAlloyComment(int32_t family, int32_t alloy, char* text);

// The plug-in setters: -2 for a null function, else the setter's answer.
extern "C" int32_t qv_SetMatNumCB(int32_t index, MaterialNumberProc proc);
extern "C" int32_t qv_SetMatStringCB(int32_t index, MaterialStringProc proc);
extern "C" int32_t qv_SetMatUICB(int32_t index, MaterialUIProc proc);
// The program's material window (window 23) behind user-interface entries 0 and 4 of the
// program's own database: `show` opens it or brings it forward (false when it could not be
// shown), `close` closes it, `isOpen` answers whether it is open. Unset members leave the entries
// as if there were no window (entry 0 answers as if it had shown or closed it, entry 4 0).
struct MaterialWindowProcs {
  bool (*show)() = nullptr;
  void (*close)() = nullptr;
  bool (*isOpen)() = nullptr;
};
void SetMaterialWindowProcs(const MaterialWindowProcs& procs);

// Mode 1 shows the material window (user-interface entry 0 with 0); any other mode closes it
// (entry 0 with 1) when entry 4 says it is open. The entry's answer, 0 when nothing was called.
extern "C" int32_t qv_DoMaterials(int32_t mode);  // exported with its C name
// Shows the material window when forced or when entry 4 says it is open; 0.
int32_t qvi_ShowMaterialDialog(int32_t force);
// Whether user-interface entry 4 answers non-zero (the material window is open).
bool MaterialWindowShowing();

// The part's material set by name, as the plug-in part-information setter does it: kind 2 the
// alloy (29 characters; number entry 2 refreshes the hardness cache), 3 the family (29; number
// entries 1 and 2), 4 the hardness (11). False for any other kind (nothing done).
bool SetPartMaterialByKind(int16_t kind, const char* text);

// The conversions behind user-interface entries 1 to 3: what 1 turns a surface speed into the
// current process's spindle speed, what 2 a chip load into its feed (flag: times the tool's
// flutes). They belong to the process dialogs' speeds and feeds; until those install theirs the
// value stays as it is (false).
using SpeedFeedConversion = bool (*)(int32_t what, double* value, int32_t flag);
void SetSpeedFeedConversion(SpeedFeedConversion convert);
bool ConvertSpeedFeed(int32_t what, double* value, int32_t flag);

// The advanced 3-D engine's cutting-data request: kind 0 turns *speed (a surface speed) into the
// current process's spindle speed; kinds 1 and 2 set *feed from the part's cutting-data row's
// chip load (kind 2 with the tool's flutes). Through the conversion above: false, and nothing
// changed, until one is installed or for another kind.
bool CuttingDataForEngine(int32_t kind, double* speed, double* feed);
