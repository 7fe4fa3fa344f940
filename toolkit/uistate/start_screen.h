#pragma once
// The start-screen module: "StartScreen.so" in the program folder, which may draw the main
// window's background while no part is open. Its six entries are looked up once; the record is
// usable only when the module and all six are there. None ships with the program, which then
// draws its own picture.
#include <string>

#include "platform/modules.h"

using DrawNoPartBGProc = void (*)(void* nativeWindow);

struct StartScreenModule {
  DrawNoPartBGProc drawNoPartBG = nullptr;
  void* startSplashScreen = nullptr;      // looked up, not called
  void* writeSplashStatus = nullptr;      // looked up, not called
  void* getSplashWindowHandle = nullptr;  // looked up, not called
  void* endSplash = nullptr;              // looked up, not called
  void* drawAboutBG = nullptr;            // looked up, not called
  ModuleRef module = nullptr;
  bool loadTried = false;
};

constexpr char kStartScreenModuleName[] = "StartScreen.so";

// The process's record.
StartScreenModule& GetStartScreenModule();

// Loads the module from its folder, sets the load-tried flag and looks the six entries up.
// Whether the record is usable; when it is not, a loaded module is freed and the whole record
// cleared (the load-tried flag too, so that the next test tries again).
bool LoadStartScreenModule(StartScreenModule& rec);
// Loads the module when that was not tried yet; whether the record is usable.
bool IsStartScreenModuleReady(StartScreenModule& rec);
// Frees the module and clears the record (shutdown, tests).
void UnloadStartScreenModule(StartScreenModule& rec);

// The folder the module is looked for in: the program folder unless set (tests; empty: the
// program folder again).
void SetStartScreenModuleFolder(const std::string& folder);
std::string StartScreenModuleFolder();
