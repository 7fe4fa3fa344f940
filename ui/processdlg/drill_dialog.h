#pragma once
// The drilling process dialog: window 131 (dialog 305) with five tabs, six on a machine with a
// rotary axis. Tab 1 is the main tab (window 132, dialog 306): the cycle, its values, coolant,
// workgroup, CS, work piece and the hole heights; tab 2 the hole feature tab (133, dialog 307);
// tab 3 the bore tab (134, dialog 320), enabled only for the milled bores; tab 4 the pre-drill
// tab (135, dialog 321); tab 5 the mill feature tab (136, dialog 314) and tab 6 the axis tab
// (369). Every change is written at once into the current process and, on the main tab, into the
// drilling defaults, so the next drilling process starts from it.
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/georef.h"
#include "platform/vecmat.h"
#include "toolkit/dlog/cdlog.h"
#include "ui/processdlg/drill_hole_items.h"
#include "ui/processdlg/drill_pictures.h"
#include "ui/processdlg/heights_group.h"
#include "ui/processdlg/proc_dlog.h"
#include "ui/processdlg/proc_popups.h"

inline constexpr int16_t kDrillFrameDlog = 305;
inline constexpr int16_t kMainDrillTabDlog = 306;
inline constexpr int16_t kHoleFeatureTabDlog = 307;
inline constexpr int16_t kBoreTabDlog = 320;
inline constexpr int16_t kPreDrillTabDlog = 321;
inline constexpr int16_t kMainDrillTabWindow = 132;
inline constexpr int16_t kHoleFeatureTabWindow = 133;
inline constexpr int16_t kBoreTabWindow = 134;
inline constexpr int16_t kPreDrillTabWindow = 135;
inline constexpr int16_t kDrillAxisTabWindow = 369;
inline constexpr int16_t kDrillTabTitles = 141;
inline constexpr int16_t kDrillCycleMenu = 33;
inline constexpr int16_t kDrillCoolantMenu = 34;
inline constexpr int16_t kDrillWorkPieceMenu = 327;
inline constexpr int16_t kDrillLabelList = 55;

// The custom drill cycles' plug-in interface as the dialog asks it; the program fills it at
// start-up. Unset members answer "no custom cycle": -1, flags all 0, no macro name.
struct DrillDialogCycleHooks {
  int32_t (*changeProcessData)(int32_t process, int32_t entry) = nullptr;
  int32_t (*menuItemFlags)(int32_t context, int32_t entry) = nullptr;
  // The flags the last query left: use macro, peck, clearance, retract, tap, rigid tap, pull-off,
  // dwell.
  int32_t (*useMacro)() = nullptr;
  int32_t (*peck)() = nullptr;
  int32_t (*clearance)() = nullptr;
  int32_t (*retract)() = nullptr;
  int32_t (*tap)() = nullptr;
  int32_t (*rigidTap)() = nullptr;
  int32_t (*pulloff)() = nullptr;
  int32_t (*dwell)() = nullptr;
  // The process's custom macro name (64 bytes); false when it has none.
  bool (*processMacroName)(int16_t process, char* macro64) = nullptr;
};
void SetDrillDialogCycleHooks(const DrillDialogCycleHooks& hooks);
const DrillDialogCycleHooks& GetDrillDialogCycleHooks();

// The geometry pick's fill of a numeric item from a picked hole feature (the program's field
// interrogation, a Z in the current operation CS). Unset: a picked hole feature fills nothing.
struct DrillDialogPickHooks {
  void (*fillItemFromPick)(int16_t window, int16_t item, const GeoRef& ref, bool usePickPoint,
                           const TPt3d* pickPoint) = nullptr;
};
void SetDrillDialogPickHooks(const DrillDialogPickHooks& hooks);

// Item 80's interrogation kind: the pick ends in the main tab's own value hook.
inline constexpr int32_t kDrillBottomInterrogation = 15;
// Item 80's value hook when a geometry pick ends on it: a picked point or circle gives the
// selection's bottom Z for the process (with a pick point), a hole feature fills the item through
// the program's interrogation; either is then committed. Any other entity leaves the item.
void OnDrillBottomPicked(int16_t window, int16_t item, const GeoRef& ref, bool fillGroup, int32_t* extra,
                         bool usePickPoint, const TPt3d* pickPoint, int32_t profile, int32_t element);

// The word that names the current operation CS's axis in the tabs' titles: 'STR#' 0 entry 18 on
// a mill part; on a lathe part entry 20 when the work piece axis lies in the CS plane, entry 18
// when the CS origin lies on the work piece axis, else entry 3.
std::string GetCSAxisWord(int16_t cs);

// The cycle a new process starts on from its tool's mill kind: bore and reamer 1, tap 2, rigid
// tap 3, back bore 8 when the machine lists drill cycles and 12 when it lists none, else 0.
int32_t CycleForToolKind(int32_t millKind, bool machineListsCycles);

// The help index of an item of the main tab (window 132), the bore tab (134) or the pre-drill
// tab (135); readOnly and cycle are what the item and the record say. The tabs hand it to the
// toolkit as its 16-bit help index, which wraps the pre-drill tab's larger sums as every help
// index does.
int32_t DrillTabHelpIndex(int16_t window, int16_t item, bool readOnly, int32_t cycle);

// The change filter of the main tab's height items: whether a typed value differs from the one
// the record implies (`stored`) by more than 0.001 times the length tolerance, once the stored
// value is rounded at the dialogs' precision.
bool DrillValueDiffers(double typed, double stored, int16_t precision, double lengthTolerance);

class CMDrill : public CProcDlog {
 public:
  // existing: false for a process just made (the main tab chooses its cycle from the tool).
  explicit CMDrill(bool existing);
  ~CMDrill() override;
  int16_t TabShown(int16_t tab) override;
};

class CMainDrillTab : public CDlog, public ProcTabCSPopUp {
 public:
  explicit CMainDrillTab(bool existing);
  ~CMainDrillTab() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;      // ItemPictID
  int16_t StoreItem(int16_t item) override;                             // ItemChanged
  int16_t LoadItem(int16_t item) override;                              // ItemSetUp
  void Refresh() override;                                              // DrawDecorations
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;    // ItemHelpIndex

  int16_t ItemChanged(int16_t item) { return StoreItem(item); }
  int16_t ItemSetUp(int16_t item) { return LoadItem(item); }

  // The cycle rules for cycle t: which items are enabled, shown and how they are labelled.
  void ApplyCycleRules(int32_t cycle);
  // The hole diagram (98) and the focus highlight (99), redrawn only when they changed.
  void RefreshPictures();
  void ForgetPictures() { pict98_ = pict99_ = -1; }
  int16_t shownPicture() const { return pict98_; }
  int16_t shownFocusPicture() const { return pict99_; }
  // The item that takes the text cursor when tab 1 is shown.
  int16_t FocusItem() const;
  // The CS-dependent texts: the work piece offset, the retract radio's title, the bore labels.
  void RefreshCSTexts();
  // The link state applied from outside (the mill feature tab, the hole feature tab).
  void ApplyLinkState(bool linked);
  void ReloadDepthItems();
  void UpdateDepthButton();
  // The value the record implies for a height item (-99.99 for another item).
  double StoredItemValue(int16_t item) const;

  void SelectCSEntry(int16_t entry, bool enabled) override;  // SetDrillCSPopUp
  void RebuildCSPopUp() override;                            // RebuildDrillCSPopUp

  CHeightsGroup* heights() const { return group_.get(); }

 private:
  void SetUpItems(const trOpInfo& record);
  void SetUpCyclePopUp(int32_t cycle);
  void SetUpWorkPiecePopUp();
  void HitCycleRadio(int16_t item, int32_t previous);
  void HitMenuCycle(int32_t previous);
  void ConvertBottoms(int16_t radio);
  bool ReadOnly(int16_t item) const;
  bool Linked() const;
  int32_t Cycle() const;
  void CommitHeightItem(int16_t item);
  void ShowHeightItem(int16_t item);
  void SetDepthFromGeometry();

  std::unique_ptr<CHeightsGroup> group_;
  std::unique_ptr<CDrillHoleItems> holeItems_;
  DrillPictureSelector pictures_;
  int16_t pict98_ = -1;
  int16_t pict99_ = -1;
  int16_t committing_ = -1;
  bool rotary_ = false;
};

class CBoreTab : public CDlog {
 public:
  CBoreTab();
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t StoreItem(int16_t item) override;
  int16_t LoadItem(int16_t item) override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
};

class CPreDrillTab : public CDlog {
 public:
  CPreDrillTab();
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t StoreItem(int16_t item) override;
  int16_t LoadItem(int16_t item) override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
};

// The hole feature tab in its least form: without the hole recognition module (none ships) it
// shows only its note; its default edit item is 1, and it leaves the depth items and the
// pictures to the main tab. With the module loaded it sets up its link radios (38 linked, 39
// own bottom) from the record.
class CHoleFeatureTab : public CDlog {
 public:
  CHoleFeatureTab();
  int16_t DefaultEditItem() const { return 1; }
  // The tab's linked-heights operation: its radios show the link and the record stores it (the
  // heights block's flag and the drilling own-bottom flag). Nothing without the module.
  void ApplyLinkState(bool linked);
  bool hasLinkRadios() const { return linkRadios_; }

 private:
  bool linkRadios_ = false;
};
// The hole feature tab, when open.
CHoleFeatureTab* HoleFeatureTab();
bool HoleTabAllowsDepthItemsLeast();
bool HoleTabHidesPicturesLeast();
int32_t HoleTabPictureFlag();

// The main tab, when open.
CMainDrillTab* MainDrillTab();
// Whether the drilling dialog is open (set by the main tab, cleared by the frame).
bool DrillDialogOpen();

// The dialog built for the current process (the mill process dialogs' builder of kind 0).
void OpenDrillProcessDialog(int16_t process, int16_t mode);

// Operations other tabs call; each does nothing while the main tab is closed.
void ReloadDrillDepthItems();
void RefreshDrillAxisLabels();
void ShowDrillHoleFeatureValue();
void SetDrillCSPopUp(int16_t entry, bool enabled);
void RebuildDrillCSPopUp();
void SetDrillLinked(bool linked);
void UpdateDepthFromGeometryButton();
void ShowDrillPictures();
