#pragma once
// File manager of the toolbox layer over POSIX files, with working-directory numbers:
// a folder registered once is named from then on by a signed 16-bit number ("volume").
// The current volume is the process's current folder; SetVol changes both.
// Names are counted strings relative to the given volume (0 = current); an absolute path
// ("/...") ignores the volume. All sizes and positions are 32-bit, as the callers store them.
#include "platform/types.h"

#include <cstddef>

constexpr size_t kZmkPathMax = 1024;  // room for a full path with its terminating zero

// Positioning modes of SetFPos.
enum : int16_t { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

struct FInfo {
  OSType fdType;
  OSType fdCreator;
  uint16_t fdFlags;
  int16_t fdLocationV, fdLocationH;
  int16_t fdFldr;
};

OSErr FSOpen(ConstStr255Param fileName, int16_t vRefNum, int16_t* refNum, int8_t permission = 0);
OSErr FSClose(int16_t refNum);
OSErr FSRead(int16_t refNum, int32_t* count, void* buffPtr);      // eofErr with the short count
OSErr FSWrite(int16_t refNum, int32_t* count, const void* buffPtr);
OSErr GetEOF(int16_t refNum, int32_t* logEOF);
OSErr SetEOF(int16_t refNum, int32_t logEOF);
OSErr GetFPos(int16_t refNum, int32_t* filePos);
OSErr SetFPos(int16_t refNum, int16_t posMode, int32_t posOff);  // past the end: next write zero-fills
OSErr Allocate(int16_t refNum, int32_t* count);
OSErr Create(ConstStr255Param fileName, int16_t vRefNum, OSType creator, OSType fileType);  // -48 if it exists
OSErr FSDelete(ConstStr255Param fileName, int16_t vRefNum);
OSErr Rename(ConstStr255Param oldName, int16_t vRefNum, ConstStr255Param newName);
// Type, creator and the rest of FInfo live in the extended attribute "user.korvanex.finfo";
// where the file system keeps no such attributes a file reads as untyped (zeros).
OSErr GetFInfo(ConstStr255Param fileName, int16_t vRefNum, FInfo* fndrInfo);
OSErr SetFInfo(ConstStr255Param fileName, int16_t vRefNum, const FInfo* fndrInfo);
OSErr GetVol(StringPtr volName, int16_t* vRefNum);   // volName (may be null): the folder path, counted
OSErr SetVol(ConstStr255Param volName, int16_t vRefNum);
OSErr FlushVol(ConstStr255Param volName, int16_t vRefNum);

// Working directories. Numbers are positive and stay with their folder for the whole run; a
// folder is known by its real path, so two spellings of one folder give one number.
int16_t zmk_storeWD(const char* path);                  // registers (or finds) a folder; 0 on failure
bool zmk_findWD(const char* path, int16_t* wd);         // true when the folder is registered
OSErr zmk_getWDPath(int16_t wd, char* path, size_t size);  // the folder of a number, ending in '/'
OSErr zmk_buildPath(ConstStr255Param name, int16_t wd, char* fullPath, size_t size = kZmkPathMax);
OSErr zmk_buildPathC(const char* name, int16_t wd, char* fullPath, size_t size = kZmkPathMax);
void zmk_set_sf_dir(int16_t drive, const char* folder);  // default folder of the file dialogs
const char* zmk_get_sf_dir();

// OS services: the process's current folder and file search in it.
bool OSKGetCurrentDirectory(char* path, size_t size);
bool OSKSetCurrentDirectory(const char* path);
int16_t OSKGetCurrentDisk();

struct OSKFindData {
  char name[256];      // file name without its folder
  bool isDirectory;
  int64_t size;
};
using OSKFindHandle = void*;
// pattern: a file name with * and ? wildcards, optionally behind a folder path.
OSKFindHandle OSKFindFirstFile(const char* pattern, OSKFindData* data);  // null when nothing matches
bool OSKFindNextFile(OSKFindHandle h, OSKFindData* data);
void OSKFindClose(OSKFindHandle h);
