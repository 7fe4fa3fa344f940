#pragma once
// The program's file services behind the exported file functions: the import file types the
// part-open dialog offers, the part saved under a path, the program folder, a command-table entry
// run as its key, an 8-bit offscreen image written as a BMP file.
#include <cstdint>

struct PixMap;

// What decides which import filters are present. Each member left null asks the program: the
// exchange resource file is open, the solid modeller is loaded, the CATIA and VDA reader modules
// load. The SAT translator module cannot exist on this platform: its filter is never present.
struct ImportFilterSeams {
  bool (*exchange)() = nullptr;
  bool (*modeller)() = nullptr;
  bool (*catia)() = nullptr;
  bool (*vda)() = nullptr;
};
// Replaces the seams (a default-constructed set puts the program's answers back).
void SetImportFilterSeams(const ImportFilterSeams& seams);

// With count: the number of filters present, 0. Otherwise filter index's display name (at most
// 255 characters) and extension list into the two buffers, 0; -2 (buffers unchanged) for an
// index that is negative or not below the count; -1 when name and count are both null.
int32_t GetDefaultImportFilter(char* name256, char* extensions256, int32_t index, int32_t* count);

// The colour table of written images: 'pltt' 5 of the program's resource files. False unless it
// holds 256 colours; table receives blue, green, red and 0 per colour.
bool LoadImagePalette(uint8_t table[1024]);
// Writes an 8-bit image as a BMP file, each row padded with zeros to a multiple of 4 bytes: 0; -1 for a null image, one that is not 8 bits deep, or a
// palette that has not 256 colours (nothing is created); -2 when the file cannot be written (no
// file is left: it is written under a temporary name renamed when complete).
int32_t WriteOffscreenBmp(const char* path, const PixMap* image);

// Saves the open part under a full path: mode 0 as itself (the part takes the new name), any
// other mode as a copy of that kind. A path without a '/' names a file of the program's catalog
// folder. -1 with no part open, a name beyond 255 characters or a folder that cannot be made
// current; -2 when the save itself fails (the part and its file stay as they were); 0 saved.
// The current folder is the same afterwards.
int32_t SavePartAsForApi(const char* path, int32_t mode);
