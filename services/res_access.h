#pragma once
// The one layer through which the program reads and writes its resource files.
//
// Per-file families (Add<X>Res, Add<X>ResCk, Get<X>Res, Get<X>ResCk) find their file in
// `refnums`, make it current and leave it current. File-given operations take the file as an
// argument and restore the file that was current on entry. A reference below 1 means "no such
// file" to the families; they alert and do nothing.
#include "platform/types.h"

#include <cstddef>
#include <string>

// References of the open program files: -1 for a file that is not open.
struct RefNums {  // 19 16-bit fields, no padding
  int16_t appRefNum = -1;           // the program's own resource file
  int16_t docRefNum = -1;           // the open part document (-1 while no part is open)
  int16_t defaultRefNum = -1;       // working copy of "sysdef.rsc"
  int16_t userDefaultsRefNum = -1;  // working copy of "user_prefs.rsc"
  int16_t prefsRefNum = -1;
  int16_t flavorRefNum = -1;
  int16_t promptRefNum = -1;
  int16_t exchangeRefNum = -1;
  int16_t lumStrRefNum = -1;        // the language file
  int16_t wizardRefNum = -1;        // language reads fall back to it
  int16_t reserved10 = -1;
  int16_t reserved11 = -1;
  int16_t reserved12 = -1;
  int16_t reserved13 = -1;
  int16_t reserved14 = -1;
  int16_t reserved15 = -1;
  int16_t reserved16 = -1;
  int16_t reserved17 = -1;
  int16_t reserved18 = -1;
};
static_assert(sizeof(RefNums) == 38);

extern RefNums refnums;

// Bytes removed from or rewritten in the part's file since it was last written.
extern int32_t gDocFreedBytes;

// Per-file families. Names are zero-terminated; the Doc family stores every resource unnamed.
void AddAppRes(Handle h, ResType type, int16_t id, const char* name);
void AddAppResCk(Handle h, ResType type, int16_t id, const char* name);
Handle GetAppRes(ResType type, int16_t id);
Handle GetAppResCk(ResType type, int16_t id);

void AddDocRes(Handle h, ResType type, int16_t id, const char* name);
void AddDocResCk(Handle h, ResType type, int16_t id, const char* name);
Handle GetDocRes(ResType type, int16_t id, bool load);  // load: the loading switch for the read
Handle GetDocResCk(ResType type, int16_t id);           // reads with loading on

void AddDefaultRes(Handle h, ResType type, int16_t id, const char* name);
void AddDefaultResCk(Handle h, ResType type, int16_t id, const char* name);
Handle GetDefaultRes(ResType type, int16_t id);
Handle GetDefaultResCk(ResType type, int16_t id);

void AddUserDefaultsRes(Handle h, ResType type, int16_t id, const char* name);
void AddUserDefaultsResCk(Handle h, ResType type, int16_t id, const char* name);
Handle GetUserDefaultsRes(ResType type, int16_t id);
Handle GetUserDefaultsResCk(ResType type, int16_t id);

void AddPrefsRes(Handle h, ResType type, int16_t id, const char* name);
void AddPrefsResCk(Handle h, ResType type, int16_t id, const char* name);
Handle GetPrefsRes(ResType type, int16_t id);
Handle GetPrefsResCk(ResType type, int16_t id);

void AddFlavorRes(Handle h, ResType type, int16_t id, const char* name);
void AddFlavorResCk(Handle h, ResType type, int16_t id, const char* name);
Handle GetFlavorRes(ResType type, int16_t id);
Handle GetFlavorResCk(ResType type, int16_t id);

void AddPromptRes(Handle h, ResType type, int16_t id, const char* name);
void AddPromptResCk(Handle h, ResType type, int16_t id, const char* name);
Handle GetPromptRes(ResType type, int16_t id);
Handle GetPromptResCk(ResType type, int16_t id);

void AddExchangeRes(Handle h, ResType type, int16_t id, const char* name);
void AddExchangeResCk(Handle h, ResType type, int16_t id, const char* name);
Handle GetExchangeRes(ResType type, int16_t id);
Handle GetExchangeResCk(ResType type, int16_t id);

void AddLumStrRes(Handle h, ResType type, int16_t id, const char* name);
void AddLumStrResCk(Handle h, ResType type, int16_t id, const char* name);
Handle GetLumStrRes(ResType type, int16_t id);  // the language file, then the wizard file
Handle GetLumStrResCk(ResType type, int16_t id);

// String `index` of 'STR#' listId of the flavor or preferences file (out: 256 bytes of room).
void GetFlavorIndString(char* out, int16_t listId, int16_t index);
void GetPrefsIndString(char* out, int16_t listId, int16_t index);

// File-given operations: each restores the file that was current on entry. When the file cannot
// be made current they act on no other file: they return the error, a null handle or 0.
OSErr GetResFromFile(int16_t file, ResType type, int16_t id, bool load, Handle* out);  // -192: absent
OSErr GetIndResFromFile(int16_t file, ResType type, int16_t index, bool load, Handle* out);
int16_t CountResInFile(int16_t file, ResType type);
int32_t CountAllResInFile(int16_t file);
Size GetResSizeInFile(int16_t file, ResType type, int16_t id);
OSErr AddResToFile(Handle h, int16_t file, ResType type, int16_t id, const char* name);
OSErr DeleteResFromFile(int16_t file, ResType type, int16_t id, bool write);
OSErr DeleteAllResOfType(int16_t file, ResType type, bool write);
// Removes the resource from its home file. Its data, when present, is disposed and h set to
// null; an empty handle stays the caller's.
OSErr RemoveResHandle(Handle& h, bool write);
void CopyIndResource(int16_t from, int16_t to, ResType fromType, ResType toType, int16_t index);
void CopyIndResourceSameType(int16_t from, int16_t to, ResType type, int16_t index);
void CopyResourcesOfType(int16_t from, int16_t to, ResType fromType, ResType toType);
void CopyAllResources(int16_t from, int16_t to);

// Quiet family: no alerts, no retry, no freed-byte count, no write.
OSErr AddResInFile(Handle h, int16_t file, ResType type, int16_t id, const char* name);
int16_t Count1ResInFile(int16_t file, ResType type);
Handle Get1ResInFile(int16_t file, ResType type, int16_t id, bool load);
Handle Get1IndResInFile(int16_t file, ResType type, int16_t index, bool load);
void RemoveResInFile(int16_t file, ResType type, int16_t id);
void RemoveAllResInFile(int16_t file, ResType type);
// The text of 'STR ' id of that file alone, its length byte never trusted past the handle;
// false (out unchanged) when the file is not open or holds no such string.
bool Get1StringInFile(int16_t file, int16_t id, std::string* out);

// Handle queries.
int16_t GetResID(Handle h);                  // 0 on error
ResType GetResType(Handle h);                // 0 on error
OSErr GetResName(Handle h, char* out);       // out: 256 bytes of room; empty on error
bool IsResourceHandle(Handle h);
void OSTypeToCString(ResType type, char* out);  // the four bytes in memory order and a zero

// Alerting wrappers.
OSErr UseResFileCk(int16_t file);
OSErr UpdateResFileCk(int16_t file);
void ChangedResCk(Handle h);
int16_t GetCurResFile();

// Saves the current resource file, switches to another and switches back at the end of the
// scope, whatever happened in between.
class CResFileSaver {
 public:
  CResFileSaver(int16_t file, bool quiet);
  explicit CResFileSaver(bool quiet);  // only saves and restores
  ~CResFileSaver();
  CResFileSaver(const CResFileSaver&) = delete;
  CResFileSaver& operator=(const CResFileSaver&) = delete;

  // 0: switched, or no switch needed; -1: the file was negative; -2: the switch did not happen.
  int32_t state() const { return state_; }

 private:
  void Use(int16_t file) const;

  int16_t saved_;
  bool alerting_;
  int32_t state_ = 0;
};

// Sets the global resource-loading switch for the scope.
class CResLoadSaver {
 public:
  explicit CResLoadSaver(bool load);
  ~CResLoadSaver();
  CResLoadSaver(const CResLoadSaver&) = delete;
  CResLoadSaver& operator=(const CResLoadSaver&) = delete;

 private:
  bool saved_;
};

// Restores a handle's state byte (locked, purgeable, resource bits) at the end of the scope.
class CHandleStateSaver {
 public:
  explicit CHandleStateSaver(Handle h);
  ~CHandleStateSaver();
  CHandleStateSaver(const CHandleStateSaver&) = delete;
  CHandleStateSaver& operator=(const CHandleStateSaver&) = delete;

 private:
  Handle h_;
  SignedByte state_;
};

// Observer of what the accessors do to files: a resource removed by RemoveResHandle (before it
// goes), a write of a file asked through UpdateResFileCk (type and id 0, reported before the
// write whatever its outcome). Null to stop observing.
enum class ResAccessEvent { kRemoved, kWritten };
using ResAccessObserver = void (*)(ResAccessEvent event, int16_t file, ResType type, int16_t id);
void SetResAccessObserver(ResAccessObserver observer);
