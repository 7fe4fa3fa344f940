#pragma once
// The entry and exit tab of the contour (window 136) and pocket (window 369) process dialogs
// (dialog 158): the kinds of entry and exit, their values, the two parameter columns of each
// side and whether the exit repeats the entry. The columns of a side edit the same fields of the
// record; each column keeps its last values as the defaults of its own section, so switching the
// column brings that column's values back.
#include <cstdint>

#include "document/op_info.h"
#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kEntryExitTabDialog = 158;

// The entry and exit block of a contour or pocket record (the allowance mode of the main tabs is
// the entry kind, the allowance flag the exit's repeating of the entry).
namespace EntryExitFields {
constexpr OpInfoField<int32_t> entryKind{3555};
constexpr OpInfoField<int32_t> exitKind{3559};
constexpr OpInfoField<uint8_t> exitRepeatsEntry{3563};
constexpr OpInfoField<double> entryValue1{3564};
constexpr OpInfoField<double> entryValueA{3572};
constexpr OpInfoField<double> entryValueB{3580};
constexpr OpInfoField<int32_t> entryColumn{3588};
constexpr OpInfoField<double> exitValue1{3636};
constexpr OpInfoField<double> exitValueA{3644};
constexpr OpInfoField<double> exitValueB{3652};
constexpr OpInfoField<int32_t> exitColumn{3660};
// The column blocks: flags 1 to 4 and values 1 to 5 of the entry (from 3592) and the exit (from
// 3664), at the same distances.
constexpr int32_t kEntryColumnAt = 3592, kExitColumnAt = 3664;
constexpr int32_t kFlagOffsets[4] = {0, 9, 34, 43};
constexpr int32_t kValueOffsets[5] = {1, 10, 18, 26, 35};
}  // namespace EntryExitFields

class EntryExitTab : public CDlog {
 public:
  explicit EntryExitTab(int16_t windowNumber);
  ~EntryExitTab() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t StoreItem(int16_t item) override;  // ItemChanged
  int16_t LoadItem(int16_t item) override;
  int16_t ItemSyncQuery() override { return 0; }  // Refresh
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;

  // The enable rules of both sides; ends with the process dialog's item states.
  void ApplyEnableRules();
  // The current settings stored as the defaults of their sections.
  void StoreDefaults();
  // A mode applied by its item (a radio of the tab); from outside the owning main tab is not told.
  void ApplyMode(int16_t item, bool fromOutside);
  // The edit item the tab's text cursor goes to.
  int16_t FocusItem() const;
  void ShowValues();

 private:
  void UpdateMainTab(int16_t item);
  bool On(int16_t item) const;
};

EntryExitTab* EntryExitTabOf(int16_t window);
// The tab of the current process's open dialog (window 136 for a contour, 369 for a pocket).
EntryExitTab* CurrentEntryExitTab();
bool OpenEntryExitTab(int16_t window);

// The main tabs' calls; each does nothing while no entry and exit tab is open.
// The allowance defaults stored before a main tab's allowance radio is picked.
void StoreEntryExitAllowanceDefaults();
// The entry kind's radio (1, 2 or 9) chosen from a main tab.
void SelectEntryExitAllowanceMode(int16_t radio);
// An entry value changed on a main tab shown in its two items here: contour 13 or pocket 37 in
// 61 and 3, contour 16 or pocket 34 in 63 and 5, contour 19 or pocket 154 in 65 and 7.
void MirrorMainEntryValue(int16_t mainItem, double value);
