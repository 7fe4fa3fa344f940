#pragma once
// Path texts: a file in a folder known by its working-directory number, paths relative to a
// folder (as journals and scripts store them) and paths joined with "." and ".." resolved.
// The separator is '/'. Every result fits its destination (dstSize bytes, zero included); a
// result that would not fit gives an empty text rather than a cut path.
#include "platform/types.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kPathTextSize = 260;  // the room callers give a path: 259 characters and a zero

// The folder's path, a '/' unless it already ends with one (none when it is empty), then the
// file name. Volume 0 is the current folder; an unknown number gives the name alone, which
// names the file in the current folder.
char* MakeFolderFilePath(ConstStr255Param fileName, int16_t vRefNum, char* dst,
                         size_t dstSize = kPathTextSize);

// The path written relative to the base folder: one ".." per folder of the base after the part
// both share ("." when nothing of the base is left), then the rest of the path; a trailing '/'
// of the path is kept. The shared part ends at a whole folder name.
char* MakeRelativePath(const char* path, const char* base, char* dst,
                       size_t dstSize = kPathTextSize);

// MakeRelativePath(MakeFolderFilePath(name, vRefNum), the program folder).
char* MakeProgramRelativePath(ConstStr255Param fileName, int16_t vRefNum, char* dst,
                              size_t dstSize = kPathTextSize);

// The folder and the relative path joined with one '/', "." steps dropped and each ".." taking
// away the folder before it. A folder starting with '/' keeps one, with "//" keeps two; a
// trailing '/' of the joined text is kept. Steps above the root are dropped; a relative result
// keeps the ".." steps it cannot take, and one that steps back out of everything is ".".
char* JoinPath(const char* rel, const char* folder, char* dst, size_t dstSize = kPathTextSize);

// True when the file or folder exists.
bool FileExists(const char* path);

// False while the simulator mode keeps part files read-only; part files are opened for writing
// only when true. The plug-in layer installs the query; without one parts are writable.
bool IsPartFileWritable();
using PartReadOnlyQuery = int32_t (*)();  // non-zero: read-only
void SetPartReadOnlyQuery(PartReadOnlyQuery query);
