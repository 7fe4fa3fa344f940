#pragma once
// The three modeless selection filters, each in a select or a deselect mode: by solid comment
// (window 204), by depth along the current CS's Z (window 144) and by circle diameter (window
// 175). Button 1 runs the filter; its title says which mode the dialog is in. The values are
// kept as each dialog's defaults.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kCommentDialog = 231, kCommentWindow = 204;
constexpr int16_t kDepthDialog = 216, kDepthWindow = 144;
constexpr int16_t kDiaRangeDialog = 230, kDiaRangeWindow = 175;

enum : int16_t {
  kFilterButton = 1,
  kFilterFirst = 2,   // the pattern, the first depth, the smallest diameter
  kFilterSecond = 5,  // the second depth, the largest diameter
  kCommentExact = 5,
  kCommentMatchCase = 6,
};

// The comment filter's defaults: the pattern (zero-terminated), then match case and exact.
#pragma pack(push, 1)
struct CommentFilterRecord {
  char pattern[1024];
  uint8_t matchCase;
  uint8_t exact;
};
#pragma pack(pop)
static_assert(sizeof(CommentFilterRecord) == 1026);

class CSelectionFilter : public CDlog {
 public:
  CSelectionFilter(int16_t dlogId, int16_t window, bool select);
  ~CSelectionFilter() override;
  bool SelectMode() const { return select_; }
  // The mode and the button's title (text 22 of 'STR#' 5 to select, 23 to deselect).
  void SetMode(bool select);

 protected:
  bool select_;
};

class CComment : public CSelectionFilter {
 public:
  explicit CComment(bool select);
  ~CComment() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
};

class CDepth : public CSelectionFilter {
 public:
  explicit CDepth(bool select);
  ~CDepth() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  // The whole record read, the pair of the current mode replaced, written back.
  void SaveValues() override;
};

class CDiaRange : public CSelectionFilter {
 public:
  explicit CDiaRange(bool select);
  ~CDiaRange() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
};

// Open the filter in a mode; an open comment or depth filter is closed first (its values
// saved). The diameter filter, when open, only switches to the mode asked for.
void OpenCommentFilter(bool select);
void OpenDepthFilter(bool select);
void OpenDiaRange(bool select);
void CloseSelectionFilter(int16_t window);
