#pragma once
// The option dialogs of the mill process dialogs, each editing a part of the current process's
// information record and saving it as the defaults of the process kind at once:
//   CAdvTol     window 225, dialog 171: the process's own work-from-solids tolerances;
//   CAxisRotate window 173, dialog 156: the rotation about the rotary axis, over a tab's button;
//   CAxisTab    dialog 308 in a tab window: the same rotation as a tab, with the CS pop-up.
// What they need of later subsystems goes through ProcessOptionHooks; an unset member answers
// the least: the work-from-solids preference off, no axis label, no refresh, no axis option, no
// CS pop-up.
#include <cstdint>

#include "document/process_axis_rotate.h"
#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kAdvTolDialog = 171;
inline constexpr int16_t kAdvTolWindow = 225;
inline constexpr int16_t kAxisRotateDialog = 156;
inline constexpr int16_t kAxisRotateWindow = 173;
inline constexpr int16_t kAxisTabDialog = 308;
inline constexpr int16_t kProcessOptionStrings = 25;  // 17 the rotation text, 18 the tolerance button's
inline constexpr int16_t kAxisLabelStrings = 530;
inline constexpr int16_t kOptionButtonFontRecord = 19;

struct ProcessOptionHooks {
  bool (*workFromSolidsPref)() = nullptr;           // the part defaults' work-from-solids switch
  void (*rotaryAxisLabel)(char* out256) = nullptr;  // the current CS's rotary axis letter
  void (*refreshProcessTabs)() = nullptr;           // the open tabs of the current process
  bool (*useMachineAxisOption)() = nullptr;         // the machine-axis option of the process dialogs
  void (*initCSPopUp)(int16_t window, int16_t item, int16_t flags) = nullptr;
  void (*doCSPopUp)(int16_t window, int16_t item) = nullptr;
};
void SetProcessOptionHooks(const ProcessOptionHooks& hooks);
const ProcessOptionHooks& GetProcessOptionHooks();

bool qvi_GetWorkFromSolidsPref();
std::string GetRotaryAxisLabel();
// The rotation setting a process dialog's rotation switch shows: text 17 of string list 25, the
// rotary axis label and the angle (" %.1f"). FormatRotationText formats an angle; the setting
// reads the angle from the process's rotation block.
std::string FormatRotationText(double angle);
std::string FormatRotationSetting(int16_t process);

// The work-from-solids block of a process kind (1 and 2 share one layout, 4 has its own).
struct WorkFromSolidsLayout {
  int32_t useOwn, tolA, tolB, tolC, tolD;
};
// False for kinds that have none.
bool WorkFromSolidsLayoutOf(int32_t kind, WorkFromSolidsLayout* out);

class CAdvTol : public CDlog {
 public:
  explicit CAdvTol(int32_t ownerKind);
  ~CAdvTol() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int32_t Kind() const { return kind_; }

 private:
  void ApplyEnabling();
  int32_t kind_;
};
// The owning tab's work-from-solids button of the current process, set up off.
void SetupAdvTolButton();
// The owning tab's button of a kind (window 134 item 65 contour, 69 pocket; 132 item 122
// surface); false for other kinds.
bool AdvTolButtonOf(int32_t kind, int16_t* window, int16_t* item);

class CAxisRotate : public CDlog {
 public:
  CAxisRotate(int16_t ownerWindow, int16_t ownerItem);
  ~CAxisRotate() override;
  void ItemHit(int16_t item, EventRecord& event) override;

 private:
  int16_t ownerWindow_, ownerItem_;
  AxisRotateBlock block_{};
};

class CAxisTab : public CDlog {
 public:
  CAxisTab(int16_t windowNumber, bool showExtraCheck);
  ~CAxisTab() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t StoreItem(int16_t item) override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;

 private:
  void ApplyEnabling();
  AxisRotateBlock block_{};
};

// Opens the dialog (one already open is closed first): the process dialogs' buttons call these.
// False when the dialog could not be made.
bool OpenAdvTol(int32_t ownerKind);
bool OpenAxisRotate(int16_t ownerWindow, int16_t ownerItem);
// The rotation tab in a tab window of the process dialog.
bool OpenAxisTab(int16_t windowNumber, bool showExtraCheck);
// Closes the option dialog of that window (225, 173 or the tab's) when it is open.
void CloseProcessOptionDialog(int16_t window);
