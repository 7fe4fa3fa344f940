/*
 * Flattens a solid's construction history into rows and draws them as an indented tree. Build
 * walks the operand links depth first, using a stack of row indices, and Push adds one row per
 * visit with its depth and parent. LayOut then numbers the visible rows, and the rectangle methods
 * turn depth and line into positions from the origin that Draw stores. Reset has to come before
 * Build, because the walk takes row 0 as its root.
 */
#include "solids/build/history_tree.h"

#include <algorithm>
#include <cstring>

#include "platform/resources.h"
#include "solids/build/solid_history.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/windows/history_options.h"
#include "toolkit/debug_report.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

constexpr int16_t kGrow = 100;
// Without the pictures (a build without its image file) the rows keep this size.
constexpr int16_t kDefaultPictSize = 20;

// Loaded once per run and kept for the run: detached from their file, so that they stay when
// the file closes. Looked for again while the first is missing (no picture file open yet).
struct Pictures {
  PicHandle pict[8] = {};
};
Pictures gPictures;

void LoadPictures() {
  if (gPictures.pict[0]) return;
  for (int i = 0; i < 8; ++i) {
    if (gPictures.pict[i]) continue;
    PicHandle p = GetPictFromResFiles(int16_t(kHistLeafPict + i));
    if (p) DetachResource(reinterpret_cast<Handle>(p));
    gPictures.pict[i] = p;
  }
}

PicHandle Pict(int16_t id) {
  // The eight picture ids are consecutive from kHistLeafPict, so the id's distance from it is the
  // array index; other ids give null.
  const int i = id - kHistLeafPict;
  return i >= 0 && i < 8 ? gPictures.pict[i] : nullptr;
}

Rect FrameOf(int16_t id) {
  if (PicHandle p = Pict(id); p && *p) return (**p).picFrame;
  return Rect{0, 0, kDefaultPictSize, kDefaultPictSize};
}

Rect MovedTo(Rect r, int16_t h, int16_t v) {
  OffsetRect(&r, int16_t(h - r.left), int16_t(v - r.top));
  return r;
}

bool IsLeafKind(int32_t k) {
  // Push gives these kinds no operands, so the walk ends at them even if their records hold source
  // links.
  return (k >= 0 && k <= 5) || (k >= 20 && k <= 25) || k == 38 || (k >= 45 && k <= 47);
}

}  // namespace

const char* HistoryOpLetter(int32_t k) {
  switch (k) {
    case 4: case 24: return "w";
    case 6: return "+";
    case 7: case 34: return "-";
    case 8: return "i";
    case 9: return "b";
    case 10: return "c";
    case 11: return "m";
    case 12: return "r";
    case 13: return "t";
    case 15: return "x";
    case 16: return "M";
    case 17: return "R";
    case 18: return "T";
    case 19: case 32: return "s";
    case 26: return "o";
    case 27: return "h";
    case 28: return "k";
    case 29: return "f";
    case 30: return "/";
    case 31: return "v";
    case 33: return "!";
    case 35: return "u";
    case 36: return "X";
    case 37: return "|";
    case 45: return "$";
    case 48: return "?";
    default: return "";
  }
}

void HistoryPictureSize(int16_t* width, int16_t* height) {
  // Only Reset loads the pictures; before that, this reports the default 20 by 20. Either pointer
  // may be null.
  const Rect r = FrameOf(kHistLeafPict);
  if (width) *width = int16_t(r.right - r.left);
  if (height) *height = int16_t(r.bottom - r.top);
}

void HistoryTree::Reset() {
  // Old lists are not freed here: callers that built before call Free first.
  rows_ = {};
  stack_ = {};
  rowCount_ = 0;
  rowCapacity_ = stackCapacity_ = kGrow;
  originH_ = originV_ = 0;
  band_ = Rect{};
  LoadPictures();
}

void HistoryTree::Free() {
  rows_.clear();
  rows_.shrink_to_fit();
  stack_.clear();
  stack_.shrink_to_fit();
  rowCount_ = 0;
  rowCapacity_ = stackCapacity_ = kGrow;
}

HistoryRow HistoryTree::Row(int16_t i) const {
  // An index outside the rows yields a filler row, so the rectangle methods can be called without
  // a range check.
  if (i < 0 || i >= rowCount_) return HistoryRow{0, 0, 0, 0, 0, -1, 0, 0};
  return rows_[size_t(i)];
}

void HistoryTree::SetExpanded(int16_t i, int32_t value) {
  // Only the flag changes. Line numbers keep their old values until LayOut runs again.
  if (i >= 0 && i < rowCount_) rows_[size_t(i)].expanded = value;
}

bool HistoryTree::IsVisible(int16_t i) const {
  if (i < 0 || i >= rowCount_) return false;
  // Parents always come before their rows, so the walk ends.
  for (int16_t p = rows_[size_t(i)].parent; p >= 0 && p < i; p = rows_[size_t(p)].parent) {
    if (rows_[size_t(p)].expanded != 1) return false;
    i = p;
  }
  return true;
}

void HistoryTree::LayOut() {
  int16_t line = 0;
  for (int16_t i = 0; i < rowCount_; ++i)
    if (IsVisible(i)) rows_[size_t(i)].line = line++;
}

bool HistoryTree::Contains(int32_t solid) const {
  return std::any_of(rows_.begin(), rows_.end(), [&](const HistoryRow& r) { return r.solid == solid; });
}

Rect HistoryTree::PictureRect(int16_t i) const {
  const HistoryRow r = Row(i);
  // The picture sits 20 to the right of the expand box and 10 above its top. Both rectangles use
  // the origin of the latest Draw, so hit tests match what was last drawn.
  return MovedTo(FrameOf(kHistLeafPict), int16_t(originH_ + r.depth * kHistoryGrid + 5 + 20),
                 int16_t(originV_ + r.line * kHistoryGrid + 5));
}

Rect HistoryTree::ExpandBoxRect(int16_t i) const {
  const HistoryRow r = Row(i);
  return MovedTo(FrameOf(kHistBoxClosedPict), int16_t(originH_ + r.depth * kHistoryGrid + 5),
                 int16_t(originV_ + r.line * kHistoryGrid + 5 + 10));
}

int16_t HistoryTree::OperandCount(int32_t solid) {
  // A missing record counts 0. The default of 1 also covers leaf kinds, which is why Push sets
  // their pending count to 0 itself.
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return 0;
  switch (r->opKind) {
    case kOpUnion: case kOpSubtract: case kOpIntersect: case kOpBodySlice:
      return 2;
    case kOpStitch:
      return int16_t((r->source > 0 ? 1 : 0) + (r->secondSource > 0 ? 1 : 0));
    default:
      return 1;
  }
}

// Appends a row and puts its index on the stack, returning true when the solid is its own
// ancestor, which tells Build to stop. The depth is read before the index is pushed, so the root
// gets 0 and an operand one more than its parent.
bool HistoryTree::Push(int32_t solid, int16_t parent) {
  HistoryRow row;
  row.solid = solid;
  const SolidRec* rec = GetSolidRecPtr(solid);
  if (rec && rec->multiRegion) row.kind = 2;
  else if (!rec || IsLeafKind(rec->opKind) || (rec->opKind == kOpStitch && OperandCount(solid) == 0))
    row.kind = 0;
  else row.kind = 1;
  row.pending = row.kind == 0 ? 0 : OperandCount(solid);
  row.expanded = 1;
  row.depth = StackDepth();
  row.parent = parent;
  row.line = 0;
  if (rowCount_ == rowCapacity_) rowCapacity_ = int16_t(rowCapacity_ + kGrow);
  rows_.push_back(row);
  const int16_t index = rowCount_++;
  if (StackDepth() == stackCapacity_) stackCapacity_ = int16_t(stackCapacity_ + kGrow);
  stack_.push_back(index);

  // An earlier row of the same solid that lies above every row of other solids met on the
  // way back up is one of this row's ancestors.
  int16_t m = row.depth;
  // For rows A 0, B 1, C 2 and a new B at depth 3, C lowers m to 2 and the first B at 1 lies below
  // that: a repeat. If C were at depth 1 and the new B at 2, m would be 1 and the first B no
  // ancestor, so a solid merely used twice is accepted.
  for (int16_t i = int16_t(index - 1); i >= 0; --i) {
    const HistoryRow& r = rows_[size_t(i)];
    if (r.solid == solid) {
      if (r.depth < m) {
        rows_[size_t(index)].repeat = 1;
        break;
      }
    } else {
      const int16_t d = r.depth;  // packed: read by value
      m = std::min(m, d);
    }
  }
  return rows_[size_t(index)].repeat != 0;
}

void HistoryTree::Pop() {
  if (stack_.empty()) {
    DebugReport("Problem: Popping a ZERO stack!");
    return;
  }
  stack_.pop_back();
}

// Each pass handles the row on top of the stack: finished rows are popped, others push their next
// operand. For a union of solids 2 and 3, row 0 pushes 2, which is popped as a leaf, then 3
// likewise, and is popped itself once pending is 0. Shared solids get rows again at each use, so
// kHistoryRowLimit also bounds the walk. The result is true when a cycle ended it.
bool HistoryTree::Build(int32_t solid) {
  bool cycle = Push(solid, -1);
  int16_t current = 0;
  bool first = true;
  while (StackDepth() > 0 && !cycle && rowCount_ < kHistoryRowLimit) {
    HistoryRow& row = rows_[size_t(current)];
    if (row.kind == 0) {
      Pop();
      current = Top();
      first = false;
    } else if (row.pending == 0) {
      Pop();
      current = Top();
    } else {
      const SolidRec* rec = GetSolidRecPtr(row.solid);
      // first is true just after a row was pushed and false after a return from an operand, which
      // selects source and then secondSource.
      int32_t operand = rec ? (first ? rec->source : rec->secondSource) : 0;
      // A stitch of one sheet may keep it in its second operand only.
      if (rec && first && rec->opKind == kOpStitch && rec->source <= 0) operand = rec->secondSource;
      // The count has to drop before Push: appending to rows_ may move the rows, and the reference
      // row must not be used after that.
      --row.pending;
      if (operand >= 1 && operand <= SolidCount()) {
        cycle = Push(operand, current);
        current = int16_t(rowCount_ - 1);
        first = true;
      } else {
        // A damaged or deleted link: the row stands alone.
        row.kind = 0;
        Pop();
        current = Top();
        first = false;
      }
    }
    if (current < 0) break;
  }
  // Rows are laid out even after a cycle or at the row limit, so the part built so far can be
  // drawn.
  LayOut();
  return cycle;
}

// Finds where the vertical line below row i ends: its last direct operand. With two operands at
// rows 1 and 3 and row 2 one level deeper, row 1 lowers expected to 1, row 2 is skipped and row 3
// is returned. A repeated operand ends the search early because Build stopped there. The result is
// -1 when too few operands have rows; i itself must be valid.
int16_t HistoryTree::LastOperandRow(int16_t i) const {
  const HistoryRow& r = rows_[size_t(i)];
  int16_t expected = OperandCount(r.solid);
  for (int16_t j = int16_t(i + 1); j < rowCount_; ++j) {
    const HistoryRow& o = rows_[size_t(j)];
    if (o.depth <= r.depth) break;
    if (o.depth != r.depth + 1) continue;
    if (o.repeat || expected == 1) return j;
    --expected;
  }
  return -1;
}

void HistoryTree::Draw(int16_t h, int16_t v, const Rect& clip) {
  // The origin is stored first because PictureRect and ExpandBoxRect read it.
  originH_ = h;
  originV_ = v;
  int16_t boxW = 0, boxH = 0;
  {
    const Rect b = FrameOf(kHistBoxClosedPict);
    // These are half sizes, used to reach the box's centre when the lines are drawn.
    boxW = int16_t((b.right - b.left) / 2);
    boxH = int16_t((b.bottom - b.top) / 2);
  }
  for (int16_t i = 0; i < rowCount_; ++i) {
    if (!IsVisible(i)) continue;
    const Rect pic = PictureRect(i);
    // Only the vertical extent is tested, so rows beyond the left or right edge of clip are still
    // drawn.
    if (pic.bottom <= clip.top || pic.top >= clip.bottom) continue;
    const HistoryRow& r = rows_[size_t(i)];
    if (r.kind != 0) {
      const Rect box = ExpandBoxRect(i);
      if (PicHandle p = Pict(r.expanded ? kHistBoxOpenPict : kHistBoxClosedPict)) DrawPicture(p, &box);
    }
    static const int16_t kRowPict[2][3] = {{kHistLeafPict, kHistOpPict, kHistMultiPict},
                                           {kHistLeafRepeatPict, kHistOpRepeatPict, kHistMultiRepeatPict}};
    if (PicHandle p = Pict(kRowPict[r.repeat ? 1 : 0][r.kind < 0 ? 0 : r.kind > 2 ? 2 : r.kind])) DrawPicture(p, &pic);
    const SolidRec* rec = GetSolidRecPtr(r.solid);
    if (r.kind != 0 && rec) {
      const char* letter = HistoryOpLetter(rec->opKind);
      if (*letter) {
        if (rec->multiRegion) MoveTo(int16_t(pic.left + 2), pic.bottom);
        else MoveTo(int16_t(pic.left + 4), int16_t(pic.bottom - 2));
        DrawText(letter, 0, int16_t(std::strlen(letter)));
      }
    }
    // The label: the full name in bold, black for a dormant solid and grey otherwise.
    char name[256] = "";
    // Without a record the name stays empty and nothing is written for the label.
    if (rec) GetFullSolidName(r.solid, HistoryDisplayOptionA(-1), HistoryDisplayOptionB(-1), name);
    static const RGBColor kBlack{0, 0, 0}, kGrey{46260, 46260, 46260};
    RGBForeColor(rec && rec->status == 3 ? &kBlack : &kGrey);
    TextFace(1);
    MoveTo(int16_t(originH_ + r.depth * kHistoryGrid + 50), int16_t(originV_ + r.line * kHistoryGrid + 20));
    DrawText(name, 0, int16_t(std::strlen(name)));
    TextFace(0);
    RGBForeColor(&kBlack);
  }
  // The connecting lines.
  static const RGBColor kBlue{0, 0, 65535}, kRed{65535, 0, 0}, kBlack{0, 0, 0};
  // This pass does not test against clip: a line may cross the area while the rows at both its
  // ends lie outside it.
  for (int16_t i = 0; i < rowCount_; ++i) {
    if (!IsVisible(i)) continue;
    const HistoryRow& r = rows_[size_t(i)];
    const Rect box = ExpandBoxRect(i);
    const int16_t x = int16_t(box.left + boxW);
    if (r.kind != 0 && r.expanded == 1) {
      const int16_t last = LastOperandRow(i);
      if (last >= 0) {
        RGBForeColor(&kBlue);
        MoveTo(x, int16_t(box.bottom + 2));
        LineTo(x, int16_t(ExpandBoxRect(last).top + boxH));
      } else {
        // A red stub of fixed length marks an expanded row whose last operand was not found.
        RGBForeColor(&kRed);
        MoveTo(x, int16_t(box.bottom + 2));
        LineTo(x, int16_t(box.bottom + 2 + 32));
      }
    }
    if (i > 0) {
      RGBForeColor(&kBlue);
      // One grid step to the left is the centre of the parent's box, where the parent's vertical
      // line runs; the root has no parent and gets no such branch.
      MoveTo(int16_t(x - kHistoryGrid), int16_t(box.top + boxH));
      LineTo(int16_t(x - kHistoryGrid + 23 - boxW), int16_t(box.top + boxH));
    }
  }
  // Black is restored so that the line colour does not carry over into later drawing.
  RGBForeColor(&kBlack);
}
