#pragma once
// The program's own utility operation dialog (window 208, dialog 170): the window over
// UtilDlogModel. It shows the bound type's action, device choices, parameter rows, switch
// pop-ups, states, "Forward" pair and Move Toolgroup items, and hands every click, edit and pick
// to the model, which writes the record's custom data.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/dlog/cdlog.h"
#include "ui/dialogs/util_dlog.h"

inline constexpr int16_t kUtilDlogId = 170;
inline constexpr int16_t kUtilDlogWindow = 208;
inline constexpr int16_t kUtilTextList = 170;

// Item numbers of dialog 170.
enum : int16_t {
  kUtilActionItem = 1,
  kUtilFlowItem = 2,
  kUtilFlowLabel = 3,
  kUtilSwitch1Item = 4,
  kUtilSwitch1Label = 5,
  kUtilSwitch2Item = 6,
  kUtilSwitch2Label = 7,
  kUtilFirstDeviceItem = 8,  // 8 to 14
  kUtilDeviceTitle = 15,
  kUtilFirstRowItem = 16,  // 16, 19, ... 34: values; +1 their frames, +2 their labels
  kUtilFirstUnitItem = 37,  // 37 to 43
  kUtilReverseItem = 47,
  kUtilForwardItem = 48,
  kUtilCommentItem = 49,
  kUtilText1Item = 52,
  kUtilText2Item = 55,
  kUtilToolGroupItem = 65,
  kUtilNewPosOff = 67,
  kUtilNewPosOn = 68,
  kUtilXNewOff = 69,
  kUtilXNewOn = 70,
  kUtilXValueItem = 71,
  kUtilZNewOff = 74,
  kUtilZNewOn = 75,
  kUtilZValueItem = 76,
  kUtilCSOff = 79,
  kUtilCSOn = 80,
  kUtilToolTipOff = 83,
  kUtilToolTipOn = 84,
  kUtilXValueMark = 87,
  kUtilMachModeItem = 88,
  kUtilMachModeLabel = 89,
};

// The check box of a state (44, 45, 46, 59, 60, 61 for the six fixed ones; the others at 62 to
// 64 in the order shown); 0 when it has none.
int16_t UtilFixedStateItem(int32_t state);

// What the dialog reaches outside the record: the machine's work pieces, flows and turret
// groups, the part's unit system and the tiles. Unset: no entries, inch part, nothing redrawn.
struct UtilDlogHooks {
  void (*fillWorkPieces)(int16_t window, int16_t item, int32_t current) = nullptr;
  void (*fillFlows)(int16_t window, int16_t item, int32_t current) = nullptr;
  void (*fillTurretGroups)(int16_t window, int16_t item, int32_t current) = nullptr;
  void (*fillMachineModes)(int16_t window, int16_t item) = nullptr;
  // The number of the chosen work piece, turret group or flow of a pop-up entry's text.
  int32_t (*numberOfEntry)(const char* label) = nullptr;
  void (*workPieceChosen)(int32_t wp) = nullptr;  // its CS becomes current
  void (*refreshAllTiles)() = nullptr;            // every operation and process with a status
  bool (*inchPart)() = nullptr;
  // The machine-model file name the report is named after, and the folder it goes to.
  std::string (*modelName)() = nullptr;
  std::string (*programFolder)() = nullptr;
  // The operation's comment and its two utility texts (operation mode).
  std::string (*opText)(int32_t op, int32_t which) = nullptr;
  void (*setOpText)(int32_t op, int32_t which, const std::string& text) = nullptr;
};
void SetUtilDlogHooks(const UtilDlogHooks& hooks);
const UtilDlogHooks& GetUtilDlogHooks();

// The menu ids of the four list pop-ups (items 1, 2, 4 and 6). The operation mode takes its own
// ids for the first three so that the two modes' menus never share one; its "to" work-piece
// pop-up takes the id the process mode's "from" pop-up leaves free.
struct UtilDlogMenuIds {
  int16_t action, flow, workPiece, toWorkPiece;
};
UtilDlogMenuIds UtilDlogMenusFor(bool processMode);

class UtilDlog : public CDlog {
 public:
  // window 208: process mode. The access is bound to the record; an invalid one sets nothing up.
  UtilDlog(int16_t window, std::unique_ptr<UtilOpAccess> access, int32_t record);
  ~UtilDlog() override;
  void Drag(Point where) override;
  void ItemHit(int16_t item, EventRecord& event) override;

  bool Valid() const { return access_ && access_->Valid() && HasWindow(); }
  bool ProcessMode() const { return processMode_; }
  const UtilDlogMenuIds& MenuIds() const { return menus_; }
  int32_t Record() const { return record_; }
  UtilDlogModel* Model() { return model_.get(); }
  // The accessor is made again for the record (after the process list was renumbered).
  void Rebind(std::unique_ptr<UtilOpAccess> access, int32_t record);
  // Lays the items out from the record again.
  void LayoutItems();
  // A pick into a numeric item: the point in the current coordinate system (first, second);
  // false when the item takes none.
  bool PickPointInto(int16_t item, double first, double second);
  bool PickLineInto(int16_t item, double x0, double y0, double x1, double y1);
  // The parameter row of a value item, -1 for another item.
  static int32_t RowOfItem(int16_t item);
  // The state shown by a check box, -1 for another item.
  int32_t StateOfItem(int16_t item) const;

 private:
  void SetUpItems();
  void FillActionMenu();
  void ShowRows();
  void ShowStates();
  void ShowToolgroup();
  void StoreEdit(int16_t item);
  bool Inch() const;

  bool processMode_ = true;
  int32_t record_ = -1;
  int16_t positionSlot_ = 0;
  UtilDlogMenuIds menus_{};
  std::unique_ptr<UtilOpAccess> access_;
  std::unique_ptr<UtilDlogModel> model_;
  std::vector<int32_t> actions_;       // the action pop-up's entries
  std::vector<int32_t> shownStates_;   // states at 62 to 64
};

// Opens the dialog on the process in window 208 (closing an earlier one); null when the record
// has no utility data (alert text 80 of list 911 and the window closed).
UtilDlog* OpenUtilDlog(std::unique_ptr<UtilOpAccess> access, int32_t record);
UtilDlog* CurrentUtilDlog();
// An open window 208 rebuilds its accessor for the current process.
void RebindUtilDlog();
