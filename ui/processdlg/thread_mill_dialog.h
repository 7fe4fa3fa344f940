#pragma once
// The thread-milling process dialog: window 131 (dialog 310) with one page, window 132 (dialog
// 311), that holds every item, and on a machine with a rotary axis the axis tab as a second page
// (window 133); without one the tab bar has no entries. The page keeps no values: its items are
// shown from and stored into the current process's record by the mill tabs' value table
// (LoadProcTabItem / CommitProcTabItem), which also saves the thread-milling defaults.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"
#include "ui/processdlg/proc_dlog.h"

inline constexpr int16_t kThreadMillFrameDlog = 310;
inline constexpr int16_t kThreadMillPageDlog = 311;
inline constexpr int16_t kThreadMillPageWindow = 132;
inline constexpr int16_t kThreadMillAxisWindow = 133;

// What the page opens outside the toolkit: the material window (23). Unset: it cannot be opened.
struct ThreadMillDialogHooks {
  bool (*openMaterialWindow)() = nullptr;
};
void SetThreadMillDialogHooks(const ThreadMillDialogHooks& hooks);

class CMThread : public CProcDlog {
 public:
  CMThread();
  ~CMThread() override;
};

class CMTTab1 : public CDlog {
 public:
  CMTTab1();
  ~CMTTab1() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  int16_t StoreItem(int16_t item) override;
  int16_t LoadItem(int16_t item) override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  // The popups follow their checks.
  void RefreshPage();

 private:
  void SetUpItems();
};

// The page's help index: 31700 + item below 100, 33936 - item from 100 (the toolkit keeps it in
// 16 bits).
int32_t ThreadMillHelpIndex(int16_t item);

// The mill process dialogs' builder of kind 3.
void OpenThreadMillProcessDialog(int16_t process, int16_t mode);
