#pragma once
// Resource files of the toolbox layer: typed records keyed by (four-character type, 16-bit id)
// with an optional name and attribute bits, kept in "RFIL" files. Files open in a chain; the
// newest is current after opening. Calls report through ResError, as the toolbox does.
//
// Lookup rules callers rely on:
// - GetResource and getindstring search the current file, then the files opened before it,
//   newest first; Get1Resource, Get1IndResource, get1indstring search the current file only.
// - While a file is open each resource has one handle: repeated reads return the same handle,
//   and a read with loading on fills an empty or purged handle in place. With loading off a
//   read gives the handle without its data (empty); it loads on a later read or LoadResource.
// - AddResource on a type and id that exist replaces the resource: the old one is detached as
//   RemoveResource does (its holder keeps the memory), never disposed.
// - UpdateResFile and CloseResFile write through a temporary file and one rename, so a failed
//   write leaves the previous file readable. A corrupt or truncated file is refused.
// - Bytes after a file's recorded extent are ignored; an update writes the resource part
//   alone, so such bytes are dropped by it (their writer rewrites the whole file).
// - While changed or newly added data is unwritten, its handle is not purgeable, and
//   ReleaseResource and DetachResource refuse it (resAttrErr).
// - A resource handle disposed by its holder leaves the map: a resource never written goes
//   with it, a changed one falls back to its bytes in the file.
//
// ResError codes: resNotFound (-192) no such resource or not a resource handle;
// resFNotFound (-193) no such open file; addResFailed (-194) bad handle to add, duplicate id
// for SetResInfo, or a type full; rmvResFailed (-196) not a resource, or protected;
// resAttrErr (-198) protected, or changed data that would be lost; mapReadErr (-199) not a
// resource file, truncated or corrupt; wrPermErr (-61) a write to a file opened read-only;
// dupFNErr (-48) CreateResFile on an existing name; fnfErr, permErr, dskFulErr, ioErr,
// memFullErr from the system.
#include "platform/types.h"

// Resource attribute bits (GetResAttrs / SetResAttrs).
enum : int16_t {
  resSysHeap = 64,
  resPurgeable = 32,
  resLocked = 16,
  resProtected = 8,
  resPreload = 4,
  resChanged = 2,
};

// File permissions: 0 (current, read-write), 1 read-only, 2 write, 3 read-write.
enum : int8_t { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };

// Names are resolved against the current volume (SetVol) unless they are absolute paths.
void CreateResFile(ConstStr255Param fileName);                  // ResError -48 when it exists
void createresfile(const char* fileName);
// -1 on failure. A file already open gives its reference (and becomes current). fsCurPerm
// opens read-write when the file may be written, else read-only.
int16_t OpenResFile(ConstStr255Param fileName, int8_t permission = fsCurPerm);
int16_t openresfile(const char* fileName, int8_t permission = fsCurPerm);
// Writes pending changes, disposes the handles still attached to the file's resources and
// makes the file opened before it current. It closes even when the write fails (ResError).
void CloseResFile(int16_t refNum);
void UpdateResFile(int16_t refNum);
void UseResFile(int16_t refNum);        // 0: the file opened first
int16_t CurResFile();                   // 0 while no file is open
OSErr ResError();
int16_t HomeResFile(Handle theResource);

Handle GetResource(ResType theType, int16_t theID);
Handle Get1Resource(ResType theType, int16_t theID);
Handle Get1IndResource(ResType theType, int16_t index);        // index from 1, stable order
Handle Get1NamedResource(ResType theType, ConstStr255Param name);
void LoadResource(Handle theResource);
int16_t Count1Types();
void Get1IndType(ResType* theType, int16_t index);
int16_t Count1Resources(ResType theType);
int16_t CountResources(ResType theType);   // over the search chain of GetResource
int32_t GetMaxResourceSize(Handle theResource);
int16_t Unique1ID(ResType theType);

void AddResource(Handle theData, ResType theType, int16_t theID, ConstStr255Param name);
void addresource(Handle theData, ResType theType, int16_t theID, const char* name);
void ChangedResource(Handle theResource);
void RemoveResource(Handle theResource);   // detaches; the memory stays the caller's
void ReleaseResource(Handle theResource);  // frees the resource's memory and its handle
void DetachResource(Handle theResource);
void WriteResource(Handle theResource);    // when changed: writes its whole file

void GetResInfo(Handle theResource, int16_t* theID, ResType* theType, StringPtr name);
void getresinfo(Handle theResource, int16_t* theID, ResType* theType, char* name);
void SetResInfo(Handle theResource, int16_t theID, ConstStr255Param name);
void setresinfo(Handle theResource, int16_t theID, const char* name);
int16_t GetResAttrs(Handle theResource);
void SetResAttrs(Handle theResource, int16_t attrs);

// The global loading switch, under its three names.
void SetResLoad(bool load);
bool LMGetResLoad();
void LMSetResLoad(bool load);

// 'STR#' lists: a little-endian 16-bit count, then counted strings. Index from 1.
// The C forms write a zero-terminated string (up to 255 characters, so 256 bytes of room)
// and return 0 when found; when not found they write an empty string and return -192.
void GetIndString(Str255 theString, int16_t strListID, int16_t index);
OSErr getindstring(char* theString, int16_t strListID, int16_t index);
OSErr get1indstring(char* theString, int16_t strListID, int16_t index);

void SpinCursor(int16_t increment);  // no cursor headless

// Closes every open resource file (process tear-down).
void zmk_close_all_resfiles();
