#pragma once
// Post filters that plug-ins add: a name, a comma-separated extension list and the procedure that
// posts for it. Empty at load; entries are appended in order and never removed during a run.
#include <cstdint>
#include <string>

// Posts for the run instead of the interpreter: given the post definition file and the main
// output file (full paths); 0 when it finished normally.
using PostFilterProc = int32_t (*)(const char* postPath, const char* outputPath);

struct trCustomPostEntry {
  char name[256];        // zero-terminated, at most 255 characters kept
  char extensions[256];  // comma-separated; a list without commas is one extension
  PostFilterProc proc;
};

// Appends an entry; longer texts are cut to 255 characters. -1 (nothing added) for a null name
// or extension list, else the new entry's index.
int32_t AddPostFilterEntry(const char* name, const char* extensions, PostFilterProc proc);
// The plug-ins' form: 0 when added, -1 (nothing added) for a null name or extension list.
extern "C" int32_t qv_AddPostFilter(const char* name, const char* extensions, PostFilterProc proc);
int32_t CountCustomPostTypes();
// Null outside 0 to count - 1.
const trCustomPostEntry* GetCustomPostEntry(int32_t index);
// The first entry whose list, split at commas, holds the extension (case ignored); -1 when none.
int32_t GetCustomPostIndexFromExt(const char* extension);
void ClearCustomPostTypes();
// Appends one file-dialog filter entry per post filter, in order (document/partio/file_dialogs.h).
void AppendPostFilters(std::string& list, char separator);
