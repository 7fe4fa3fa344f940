#pragma once
// The document-control panel: an outside module, "RevisionTrack.so" of the program folder,
// loaded once at start-up and driven through five entries looked up at each call ("InitRTP",
// "ShowRTP", "HideRTP", "IsRTPUp", "SuppressRTPCallbacks"). Without the module, or without an
// entry, every call is silent and the panel is never up.
//
// The current work piece follows from it and from the part stations dialog (window 211): there
// is one only while the panel is up or the dialog is open.
#include <cstdint>

constexpr char kDocControlModuleName[] = "RevisionTrack.so";

class CRTPModule {
 public:
  explicit CRTPModule(void* module) : module_(module) {}
  ~CRTPModule();
  CRTPModule(const CRTPModule&) = delete;
  CRTPModule& operator=(const CRTPModule&) = delete;
  void* Module() const { return module_; }

 private:
  void* module_;
};

// Loads the module from the program folder (made the current folder for the moment) and calls
// its "InitRTP"; the wrapper holds no module when the load failed. The caller owns it.
CRTPModule* LoadRTPModule();
// Frees the module and the wrapper.
void FreeRTPModule(CRTPModule* wrapper);
void ShowRTP(CRTPModule* wrapper);
void HideRTP(CRTPModule* wrapper);
bool IsRTPUp(CRTPModule* wrapper);
void SuppressRTPCallbacks(CRTPModule* wrapper, int32_t flag);  // the low 8 bits are passed

// The program's one wrapper (null before start-up's step and after shutdown's).
CRTPModule* GetRTPModule();
void SetRTPModule(CRTPModule* wrapper);
// The start-up step "LoadRTPModule" and the shutdown's "FreeRTPModule" over the program's wrapper.
bool LoadRTPModuleStep();
bool FreeRTPModuleStep();
// The panel of the program's wrapper is up: its module's "IsRTPUp" or "IsZURUp" answers true.
bool DocControlUp();

extern "C" {
int32_t qvi_SuppressRTPCallbacks(int32_t flag);  // 0 always
// The current work piece: -1 unless the panel is up or the part stations window is open, or
// when the part has fewer than 2 work pieces.
int32_t qvi_GetCurrentWP(int32_t* wp);
// -1 is ignored while the panel is up or the part stations dialog is visible; an unchanged
// value is ignored; otherwise it is kept, a work piece's row is selected in the part stations
// list and the named callback "cbZURSetCurrentWP" (when registered) hears the number, and the
// geometry window is marked for repaint. 0 always.
int32_t qvi_SetCurrentWP(int32_t wp);
}

// What the current work piece reads from the windows that hold it: the part stations dialog,
// the work-piece count of the part and the geometry window's repaint (set by the list dialog
// and the program; unset members answer "not visible", 0 and nothing).
struct CurrentWPHooks {
  bool (*stationListVisible)() = nullptr;
  void (*selectStation)(int32_t wp) = nullptr;
  int32_t (*workpieceCount)() = nullptr;
  void (*refreshGeoWindow)() = nullptr;
};
void SetCurrentWPHooks(const CurrentWPHooks& hooks);
CurrentWPHooks GetCurrentWPHooks();
// Tests: back to no current work piece.
void ResetCurrentWPForTests();
