#pragma once
// The history of one solid laid out as a tree of rows: the solid at the top, below each
// operation row its operand solids, below those their operands, down to solids not made from
// other solids. Rows are built depth first into a flat list and laid out on a 25-pixel grid
// (one line per visible row, one column per level). The body history window lets the user
// open and close rows; the rebuild walks them from the last row up.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"

#pragma pack(push, 1)
struct HistoryRow {
  int32_t kind = 0;      // 0 leaf, 1 operation, 2 operation of a multi-region body
  int32_t expanded = 1;  // the row's operands are shown
  uint8_t repeat = 0;    // the row's solid is one of its own ancestors (a cycle of links)
  int32_t solid = 0;
  int16_t depth = 0;
  int16_t parent = -1;   // row index; -1 for the top row
  int16_t pending = 0;   // operands not yet visited while building
  int16_t line = 0;      // among the visible rows, set by LayOut
};
#pragma pack(pop)
static_assert(sizeof(HistoryRow) == 21);

// Picture ids of the rows and expand boxes: leaf, operation, multi-region operation; the same
// three for a repeated row; the closed and the open box.
enum : int16_t {
  kHistLeafPict = 31350,
  kHistOpPict = 31351,
  kHistLeafRepeatPict = 31352,
  kHistOpRepeatPict = 31353,
  kHistBoxClosedPict = 31354,
  kHistBoxOpenPict = 31355,
  kHistMultiPict = 31356,
  kHistMultiRepeatPict = 31357,
};

// The build stops after this many rows; the rows built so far stay.
constexpr int16_t kHistoryRowLimit = 32700;
constexpr int16_t kHistoryGrid = 25;

class HistoryTree {
 public:
  HistoryTree() { Reset(); }
  // Counts 0, capacities 100, origin (0, 0); the rows' pictures are looked up once per run.
  void Reset();
  void Free();
  // True when a cycle of operand links stopped the build.
  bool Build(int32_t solid);

  int16_t RowCount() const { return rowCount_; }
  HistoryRow Row(int16_t i) const;  // a zero row outside the list
  int32_t RowKind(int16_t i) const { return Row(i).kind; }
  int32_t RowSolid(int16_t i) const { return Row(i).solid; }
  int32_t RowExpanded(int16_t i) const { return Row(i).expanded; }
  uint8_t RowRepeat(int16_t i) const { return Row(i).repeat; }
  int16_t RowDepth(int16_t i) const { return Row(i).depth; }
  int16_t RowLine(int16_t i) const { return Row(i).line; }
  int16_t RowParent(int16_t i) const { return Row(i).parent; }
  void SetExpanded(int16_t i, int32_t value);
  bool IsVisible(int16_t i) const;
  void LayOut();
  bool Contains(int32_t solid) const;

  void SetOrigin(int16_t h, int16_t v) { originH_ = h, originV_ = v; }
  int16_t OriginH() const { return originH_; }
  int16_t OriginV() const { return originV_; }
  Rect PictureRect(int16_t i) const;
  Rect ExpandBoxRect(int16_t i) const;
  Rect& Band() { return band_; }

  // Draws the visible rows into the current port with the origin (h, v); only rows that
  // overlap the clip rectangle vertically are drawn.
  void Draw(int16_t h, int16_t v, const Rect& clip);

  static int16_t OperandCount(int32_t solid);
  // Appends a row of the solid under the parent row; its repeat flag.
  bool Push(int32_t solid, int16_t parent);

  int16_t StackDepth() const { return int16_t(stack_.size()); }
  int16_t RowCapacity() const { return rowCapacity_; }
  int16_t StackCapacity() const { return stackCapacity_; }

 private:
  void Pop();
  int16_t Top() const { return stack_.empty() ? -1 : stack_.back(); }
  // The operand row of row i that ends its vertical line, -1 when there is none.
  int16_t LastOperandRow(int16_t i) const;

  std::vector<HistoryRow> rows_;
  std::vector<int16_t> stack_;
  int16_t rowCount_ = 0;
  int16_t rowCapacity_ = 100, stackCapacity_ = 100;
  int16_t originH_ = 0, originV_ = 0;
  Rect band_{};
};

// The letter drawn on an operation row's picture, by operation kind; "" for none.
const char* HistoryOpLetter(int32_t opKind);
// The size of the rows' pictures (all pictures of the tree have one size).
void HistoryPictureSize(int16_t* width, int16_t* height);
