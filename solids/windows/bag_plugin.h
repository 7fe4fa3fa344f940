#pragma once
// The body bag plug-in: a native module that takes the bag's window over. The program finds it
// among the loaded plug-ins by its file name, sends it numbered messages through its info entry
// and answers its own messages at a host callback, which checks every solid number and block.
#include <cstdint>

inline constexpr const char* kBagPluginName = "solidstash.so";

// The loaded plug-ins as the plug-in host gives them: their count, the file path of one (by
// index from 0) and its info entry. Empty: no plug-in is loaded.
struct BagPluginTable {
  int32_t (*count)() = nullptr;
  const char* (*path)(int32_t index) = nullptr;
  intptr_t (*getInfo)(int32_t index, int32_t message, intptr_t a, intptr_t b) = nullptr;
};
void SetBagPluginTable(const BagPluginTable& table);
// The table over the program's loaded plug-ins (services/plugin_lookup.h): their paths and their
// info entries, a message's a as the entry's argument and b as its pointer.
BagPluginTable LoadedPluginsBagTable();

// What the host callback reaches above solids. Empty: the pick modifier is never held, nothing is
// handed to the geometry pick, the delete button's highlight is kept but not drawn.
struct BagPluginHostHooks {
  bool (*pickModifierHeld)() = nullptr;
  void (*handToGeoPick)(int32_t solid) = nullptr;
  void (*hiliteDeleteButton)(bool on) = nullptr;  // item 1 of window 8
};
void SetBagPluginHostHooks(const BagPluginHostHooks& hooks);

// True when the lower-cased path names the module at its start or right after "/" or "\".
bool IsBagPluginPath(const char* path);

// -2 until looked for, -1 when there is none, else the plug-in's index.
int32_t GetBagPluginSlot();
// Looks once (only while the slot is -2); the first match is told the host callback (4096).
void FindBagPlugin();
// Forgets the look (a new run of the program, tests).
void ResetBagPluginSlot();
// 0 when the slot is below 0, else the plug-in's result (its low 32 bits).
int32_t SendBagMessage(int32_t slot, int32_t message, intptr_t a, intptr_t b);

// The plug-in's messages to the program; 0 for what the table does not know or refuses.
int32_t BagHostCallback(int32_t message, int32_t kind, void* data);

// The plug-in API's pass-through: kind 0..14 as 4111..4125, 15 as 4127, any other as 4129.
int32_t ZizaRovSendMessage(int32_t kind, intptr_t a, intptr_t b);

// Whether the bag shows the solid: true for a solid not bagged; false while the bag is not open
// (collapsed counts as not open); with the plug-in its answer to 4097; without it, the program's
// own window shows every bagged solid.
bool IsSolidShownInBag(int32_t solid);

// A 3 x 3 filter over the inner pixels of a buffer, in place (rows from the top, each from the
// left, so that the neighbours above and to the left are already filtered): the first three
// bytes of each pixel take (weighted sum) / divisor + offset, clamped to 0..255, with bytes 0
// and 2 of the results exchanged; further bytes and the border stay.
void Convolve3x3(int32_t width, int32_t height, int32_t bytesPerPixel, uint8_t* pixels, const int32_t kernel[9],
                 int32_t divisor, int32_t offset);

// Fills the bag's plug-in hooks (present, messages) with the plug-in found here.
void InstallBagPlugin();
