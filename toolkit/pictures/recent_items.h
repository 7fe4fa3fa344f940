#pragma once
// The order in which the user last chose a dialog's items, most recent first, kept with the part
// as a 'citm' resource (id: the window number, negated for a dialog's second list; the 16-bit item
// numbers in order, nothing else). With marking on, the first item wears a rounded frame.
#include <cstdint>

#include "platform/types.h"

class RecentItemList {
 public:
  RecentItemList(int16_t windowNumber, bool marking);
  ~RecentItemList();
  RecentItemList(const RecentItemList&) = delete;
  RecentItemList& operator=(const RecentItemList&) = delete;

  // Empties the list and gives it a window and a marking flag (what the loads below start from).
  void Reset(int16_t windowNumber, bool marking);
  void Append(int16_t item);
  int16_t ItemAt(int16_t index) const;  // 0 outside the list
  int16_t First() const;
  int16_t Last() const;
  int16_t Count() const { return count_; }
  // The item's index; an item not in the list shows alert text 72 of 'STR#' 911 and gives 0.
  int16_t IndexOf(int16_t item) const;
  // Moves the item to index 0, those before it one back; when the first item changed, the old
  // first item's frame is erased and the new one's drawn.
  void MoveToFront(int16_t item);
  // With marking: frames (draws) or invalidates (erases) the item's rectangle grown by 4 pixels,
  // a rounded rectangle with 4 by 4 corners in the toolkit's highlight colour, in the dialog's port.
  void DrawFirstMark(int16_t item);
  void EraseFirstMark(int16_t item);
  // The item handle may be purged once the dialog no longer uses the list.
  void Release();

  int16_t WindowNumber() const { return windowNumber_; }
  bool Marking() const { return marking_; }
  Handle Items() const { return items_; }

 private:
  int16_t windowNumber_;
  int16_t count_ = 0;
  Handle items_ = nullptr;
  bool marking_;
};

// 'citm' (window number, negated for the second list) from the part: false when it is absent;
// otherwise the list holds its items.
bool LoadRecentItemList(int16_t windowNumber, RecentItemList* out, bool marking, bool second);
// Keeps the stored list when it loaded and every stored item is one of the valid ones; otherwise
// the list becomes the valid items in the given order and is saved.
void LoadOrResetRecentItemList(int16_t windowNumber, RecentItemList* out, const int16_t* validItems,
                               int16_t count, bool marking, bool second);
// Replaces the part's 'citm' of that id with the list's items.
void SaveRecentItemList(int16_t windowNumber, const RecentItemList& list, bool second);
