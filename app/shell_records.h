#pragma once
// Shell records whose first state is not all zeros, set up before the process entry: the
// pre-selection, the headless pipe handles, the help viewer connection, the process submenu
// numbering and the pick-candidate popup. Main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "geometry/georef.h"
#include "pathdata/elements/feature.h"

// ---- Pre-selection (the entity under the cursor, highlighted before a click) ----------------
struct PreSelectedEntity {
  int32_t first = -1;
  GeoRef entity{-1, 11};  // none
  int32_t second = -1;
  int64_t data = 0;
};
struct PreSelectState {
  PreSelectedEntity entities[2];
  int64_t pair[2] = {0, 0};
};
PreSelectState& GetPreSelectState();

// The highlight's 8-by-8 stipple and the OpenGL view's highlight texture are read from these
// files of the program folder.
inline constexpr const char* kPreSelectPatternFile = "pspattern.bmp";
inline constexpr const char* kPreSelectTextureFile = "pstexture.bmp";
// Full path in the program folder; empty when the folder is not known.
std::string PreSelectPatternPath();
std::string PreSelectTexturePath();

// ---- Headless pipe handles: -1 is no handle (the client opens the pipe when it finds -1) ---
struct HeadlessPipeHandles {
  int32_t client = -1;
  int32_t server = -1;
};
HeadlessPipeHandles& GetHeadlessPipeHandles();

// ---- Help viewer connection ----------------------------------------------------------------
// No viewer runs at load (-1, -1). At exit a started viewer is told to quit and its pipe closed.
class HelpViewerConnection {
 public:
  HelpViewerConnection() = default;
  ~HelpViewerConnection();
  HelpViewerConnection(const HelpViewerConnection&) = delete;
  HelpViewerConnection& operator=(const HelpViewerConnection&) = delete;

  int32_t process() const { return process_; }
  int32_t pipe() const { return pipe_; }
  bool running() const { return process_ != -1; }
  // Takes over a started viewer's process id and the write end of its pipe; quit sends the
  // viewer's quit request over that pipe (the help client owns its form).
  using QuitSender = void (*)(int32_t pipe);
  void Attach(int32_t process, int32_t pipe, QuitSender quit);
  // Sends the quit request (when a viewer was started), closes the pipe, back to (-1, -1).
  void Close();

 private:
  int32_t process_ = -1;
  int32_t pipe_ = -1;
  QuitSender quit_ = nullptr;
};
HelpViewerConnection& GetHelpViewerConnection();

// ---- Process submenus: ids from 5000 (5000 to 5999), or 51 to 99 off the native toolbox ----
int16_t PeekProcessSubmenuId();
int16_t TakeProcessSubmenuId();  // -1 once the range is used up
// Sets the range the process menu rebuild numbers from and restarts at its first id.
void SetProcessSubmenuRange(bool nativeToolbox);

// ---- Pick-candidate popup ------------------------------------------------------------------
struct PickCandidatePopup {
  int32_t current = -1;  // no current candidate
  trFeature element{};   // type 11 (nothing)
  bool shown = false;
  bool pending = false;
  std::map<int32_t, int32_t> candidates;  // menu item -> candidate index
};
PickCandidatePopup& GetPickCandidatePopup();

// Every record above back to its load state (the help viewer is closed first).
void ResetShellRecords();
