#pragma once
// The host side of the machine-simulation module: finding and loading "KinemaSim.so" once, the
// forwarders to its simulation object, and the plug-ins' machine-simulation callback.
//
// Every forwarder first asks LoadSimSession. Without a simulation object it calls nothing and
// answers the value the program gives when no module is there, so the program runs the same
// with or without the module.
#include "plugins/simbridge/sim_session.h"

#include <cstdint>
#include <string>

// What the bridge asks of the layers above it (the shell fills these at start-up); null
// entries answer false / do nothing.
struct SimBridgeHooks {
  bool (*isMiniAppMode)() = nullptr;            // the headless secondary never loads the module
  void (*hideBalloonHelp)() = nullptr;          // ShowBalloonHelp with 0
  // Render mode 4 of the render display (the machine simulation drawing it).
  bool (*inRenderMode4)() = nullptr;
  void (*setRenderMode4)() = nullptr;
  void (*toggleActionsItem6)() = nullptr;
  void (*fitViewToPart)() = nullptr;
};
const SimBridgeHooks& GetSimBridgeHooks();
void SetSimBridgeHooks(const SimBridgeHooks& hooks);

// ---- Loading -------------------------------------------------------------------------------------
// True while a simulation object is held. The first call looks for the module in the plug-in
// folder and loads it; a failed or refused attempt is never repeated in the same run.
bool LoadSimSession();
// The module file in folder or any folder below it: each folder's entries, files and folders
// alike, are taken in byte order of their names, a folder being searched when it is met, and
// the first file named "KinemaSim.so" without regard to case wins. Empty when none.
std::string FindSimModule(const std::string& folder);
// True when a simulation object is held; never tries to load the module.
bool IsSimSessionPresent();
// The geometry window is under the module's control (its control mode is set).
bool IsGeomWinControlMode();
// A simulation object is held (without trying to load one), the window is in control mode and
// the module says it draws the window: the host's own drawing of the cut part returns early.
bool SimDrawsGeomWindow();
// The optional operations it guards are never called.
bool IsMachSimExtraOn();
// The simulation object held, or null (no load is tried).
SimSession* CurrentSimSession();
// Forgets the simulation object and the tried flag (the module itself stays loaded), as a new
// run starts; the tests use it between cases.
void ForgetSimSession();

// ---- Forwarders, in slot order -------------------------------------------------------------------
void SimSetHostCallback(SimHostProc proc);                              // 1
void SimOnLayoutSaved();                                                // 2
void SimSetPlaybackFlag(bool playing);                                  // 4
int32_t SimReleaseGeomWindow();                                         // 7: 0
int32_t SimInitRender(int32_t mode);                                    // 8: 0
void SimSetPlaybackValue(int16_t value);                                // 13
void SimRedraw();                                                       // 14
void SimSetDisplayMode(int32_t mode);                                   // 20
int32_t SimShowSimWindow(void* mainWindow, int32_t flag);               // 33: -1
void SimEndPlayback();                                                  // 34
int32_t SimPrefsChanged();                                              // 36: 0
const void* SimGetPreviewImage();                                       // 40: null
int32_t SimSetDisplayToggles(bool first, bool second);                  // 41: 0
bool SimProbeRender(int32_t a, int32_t b, int32_t c, int32_t count, int32_t* outA, int32_t* outB,
                    int32_t flag, void* outRecord);                     // 45: false
bool SimSaveImage(const char* path);                                    // 46: false
bool SimPrintView(void* deviceContext, bool flag);                      // 47: false
bool SimGetViewPoint(double* point3);                                   // 48: false
int32_t SimGetMachinePath(char* buffer);                                // 51: -1
int32_t SimSetMachinePath(const char* path);                            // 52: -1
bool SimSuppressesUserMetric();                                         // 55: true
bool SimQueryState(int32_t n);                                          // 56: false
int32_t SimReplayFromStart(int32_t n);                                  // 58: 0
int32_t SimResumeAtStartOp(int32_t n);                                  // 59: 0
int32_t GetSimDisplayPrefs(int32_t which, void* record4042);            // 60: 0
int32_t SetSimDisplayPrefs(int32_t which, const void* record4042);      // 61: 0
double SimGetRenderVolume(int32_t workPiece);                           // 67: 0
void SimViewportsChanged();                                             // 69
void SimSetViewportState(int32_t state);                                // 70
int32_t SimManageCustMachComponent(void* data, int32_t code, int64_t value);  // 71: -1
int32_t SimSetSimulationCallback(int32_t kind, void* proc, intptr_t user);    // 72: -1
int32_t SimClearSimulationCallback(int32_t kind, intptr_t user);              // 73: -1
int32_t SimSetRenderPalette(bool on, int32_t mode);                     // 74: -1
int32_t SimSetSimulationData(void* data, int32_t code, int64_t value);  // 75: -1
int32_t SimGetSimulationData(void* data, int32_t code, void* out);      // 76: -1
int32_t SimAttachRenderWindow(void* nativeWindow);                      // 77: -1
int32_t SimStartRender(int32_t renderMode);                             // 78: 0
int32_t SimPreviewMessage(void* window, int32_t message, intptr_t a, intptr_t b);  // 80: -1
void SimSetPlaybackState(bool first, bool second);                      // 81
int32_t SimFrameBufferRender(int32_t value, int64_t a, int64_t b, int64_t c);  // 82: -1

// qvi_SetSimulationData: code 1 first tells the module (code 4) whether the machine simulation
// is to draw the render display, and brings the display into render mode 4 or out of it; then
// every code goes to the module unchanged.
int32_t SetSimulationDataFromPlugIn(void* data, int32_t code, int64_t value);

// The plug-ins' machine-simulation callback: SetMachineSimCallback, ClearMachineSimCallback and
// GetMachineSimCallback of plugins/api/qv_plugin.h.
