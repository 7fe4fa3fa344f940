#pragma once
// The surfacing process dialog: window 131 (dialog 116) with its tab bar (item 1) and the pages
// 1 main (window 132, dialog 117), 2 the mill feature tab (133), 3 options (134, dialog 118),
// 4 the surface CAM tab (135) and, on a machine with a rotary axis, 5 the axis tab (136). The
// surfacing method (+425) chosen on the main tab decides which items of both tabs show, which
// defaults section holds its values and which tabs can be chosen. Every change is stored into
// the process at once and saved as the surfacing defaults (section 17) and the method's section.
#include <cstdint>
#include <memory>

#include "platform/quickdraw.h"
#include "toolkit/dlog/cdlog.h"
#include "ui/processdlg/proc_popups.h"

class CHeightsGroup;
struct trOpInfo;

inline constexpr int16_t kSurfaceFrameDlog = 116;
inline constexpr int16_t kSurfMainTabDlog = 117;
inline constexpr int16_t kSurfOptionsTabDlog = 118;
inline constexpr int16_t kSurfMainTabWindow = 132;
inline constexpr int16_t kSurfFeatTabWindow = 133;
inline constexpr int16_t kSurfOptionsTabWindow = 134;
inline constexpr int16_t kSurfCamTabWindow = 135;
inline constexpr int16_t kSurfAxisTabWindow = 136;

// ---- The rules of the dialog, without a window ------------------------------------------------

// A converted step-over or scallop: the value and 0, or the failure code (-1 the step-over is
// too large for the tool, -3 too small, -4 the scallop too small) with the value computed so
// far (0 where the code came before it).
struct SurfConversion {
  double value = 0;
  int32_t code = 0;
};
// R the tool's radius, r its corner radius, s the step-over.
SurfConversion ScallopFromStepOver(double R, double r, double s);
// h the scallop height; decimals: the dialogs' default number of decimals.
SurfConversion StepOverFromScallop(double R, double r, double h, int16_t decimals);
// 'STR#' 138 entry of a failure code (1 for -1, 2 for -3 and -4), 0 for success.
int16_t SurfConversionText(int32_t code);

// The number of depth levels: 1 when the step is below 5e-5, else ceil(|upper - lower| / step).
int32_t SurfaceLevelCount(double upper, double lower, double step);

// The method popup (95): entry of a method and its +3336 (0 for a method outside 0 to 3), and
// what an entry stores (false for an entry outside 1 to 6; pattern -1 keeps +3336).
int16_t SurfaceMethodEntry(int32_t method, int32_t pattern);
bool SurfaceMethodOfEntry(int16_t entry, int32_t* method, int32_t* pattern);
// The defaults section of a method (18, 19, 21, 20), 0 outside 0 to 3.
int16_t SurfaceMethodSection(int32_t method);

// Help indexes (before the toolkit keeps them in 16 bits) and pictures of the two tabs.
int32_t SurfMainHelpIndex(int16_t item, bool radio130On);
int32_t SurfOptionsHelpIndex(int16_t item, bool radio84On);
int16_t SurfMainPicture(int16_t item, const trOpInfo& r);
int16_t SurfOptionsPicture(int16_t item, const trOpInfo& r);

// ---- The pages ---------------------------------------------------------------------------------

// What the dialog asks outside the toolkit; unset members do nothing.
struct SurfaceDialogHooks {
  void (*updateCAMPaletteItems)() = nullptr;
  // The user-plunge entry window (61): opened, or brought to the front when open.
  void (*openUserPlungeWindow)() = nullptr;
  // The rapid-in window (231) and the advanced tolerance palette (225).
  void (*openRapidInWindow)() = nullptr;
  void (*openAdvTolPalette)() = nullptr;
  // The material window's items, while the custom material database is on.
  void (*enableMaterialDBItems)(bool on) = nullptr;
};
void SetSurfaceDialogHooks(const SurfaceDialogHooks& hooks);

class SurfMainTab : public CDlog, public ProcTabCSPopUp {
 public:
  explicit SurfMainTab(int16_t windowNumber);
  ~SurfMainTab() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  int16_t StoreItem(int16_t item) override;
  int16_t LoadItem(int16_t item) override;
  void Refresh() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void Slot23(int value) override;  // the update phase: the depth pictures

  // The items the method shows, hides and enables.
  void ApplyMethodVisibility();
  void ApplyTabEnabling();
  void DrawDepthPictures();
  void SyncZLevelChoice(bool on);
  CHeightsGroup* group() const { return group_.get(); }
  // The CS popup 67, kept only on a machine without a rotary axis.
  void SelectCSEntry(int16_t entry, bool enabled) override;  // SetFirstTabCSPopUp
  void RebuildCSPopUp() override;                            // ResetFirstTabCSPopUp

 private:
  void SetUpItems();
  void BringStepOverInLine(trOpInfo& r);
  void ShowStepOverItems(const trOpInfo& r);
  void ShowScallopItem(const trOpInfo& r);
  void LoadMethodItems(const trOpInfo& r);
  void Enable151();
  std::unique_ptr<CHeightsGroup> group_;
  int16_t pictures_[2] = {-1, -1};
  int32_t methodBefore_ = -1;
};

class SurfOptionsTab : public CDlog {
 public:
  explicit SurfOptionsTab(int16_t windowNumber);
  ~SurfOptionsTab() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  int16_t StoreItem(int16_t item) override;
  int16_t LoadItem(int16_t item) override;
  void Refresh() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void Slot23(int value) override;

  // The method-0 enabling by +3336 (0, 1 or 2).
  void ApplyPatternEnabling(int32_t pattern);
  void DrawDepthPictures();
  void SyncZLevelChoice(bool on);
  CHeightsGroup* group() const { return group_.get(); }

 private:
  void SetUpItems();
  std::unique_ptr<CHeightsGroup> group_;
  int16_t pictures_[2] = {-1, -1};
};

SurfMainTab* SurfaceMainTab();
SurfOptionsTab* SurfaceOptionsTab();

// Opens the dialog for the current process (the mill process dialogs' builder of kind 4).
void OpenSurfaceProcessDialog(int16_t process, int16_t mode);
// Shows tab 1 to 5; the tab bar's click (or, with chooseCurrent, its current entry).
void ShowSurfaceTab(int16_t tab);
void HandleSurfaceTabBar(Point click, bool chooseCurrent);
// The texts naming the current CS's plane on both tabs.
void RefreshSurfaceCSTexts();
// The Z-level choice of the other tab put in line.
void SyncMainZLevelChoice(bool on);
void SyncOptionsZLevelChoice(bool on);
// Items 123 to 125 of the main tab enabled while +3175 is clear.
void UpdateSurfaceSolidsItems();
// The tab group's dispatch for surfacing processes (process type 4).
void InstallSurfaceTabDispatch();
