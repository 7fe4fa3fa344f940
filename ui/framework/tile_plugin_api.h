#pragma once
// What the plug-in interface offers around the custom process tiles: their bitmaps by process
// name, and which product the program is. Each exported function answers 0 on success, -1 on
// failure. The tile lists' own plug-in calls are plugins/api/ui/tile_api.h's.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/quickdraw.h"

// Bitmaps by custom process name. The picture of a name is made from its bitmap when it is
// first asked for, and kept until the name is cleared. The bitmap stays the
// caller's: it must live until its picture has been asked for or the name is cleared.
class CustomTileBitmaps {
 public:
  ~CustomTileBitmaps();
  void Set(const std::string& name, PixMapHandle bitmap);
  // Null for a name without a bitmap, or a bitmap that gives no picture.
  PicHandle Get(const std::string& name);
  bool Clear(const std::string& name);  // false when the name had none
  void ClearAll();
  bool Has(const std::string& name) const { return entries_.count(name) != 0; }

 private:
  struct Entry {
    PixMapHandle bitmap = nullptr;
    PicHandle picture = nullptr;
  };
  std::map<std::string, Entry> entries_;
};
CustomTileBitmaps& GetCustomTileBitmaps();

constexpr size_t kMaxCustomProcessName = 255;

extern "C" {
// -1 for a null or empty name, one longer than 255 characters, a null bitmap, or a name that has a
// bitmap already (it stays until cleared).
int32_t qv_SetCustomTileBitmap(const char* processName, PixMapHandle bitmap);
// The picture of the name in *picture (null when there is none: the answer is then -1).
int32_t qv_GetCustomTileBitmap(const char* processName, PicHandle* picture);
int32_t qv_ClearCustomTileBitmap(const char* processName);
// *result: 1 when the program's version block names another product than ours, else 0.
int32_t qv_GetAppProductID(int32_t* result);
}

// The product name the program's version block gives for its first translation; empty when
// the block has none.
std::string ProgramProductName();
constexpr const char* kMainProductName = "Korvanex";
