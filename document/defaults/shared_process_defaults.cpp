/*
 * Spreads the common values of one process record into the defaults sections of the kinds chosen
 * by the flags. The mill function first gathers tool, feeds and shared block from wherever the
 * source kind keeps them, then writes them at each target kind's own offsets; the lathe function
 * copies equal offsets. Both work through Target, which loads a section and marks it as changed
 * when it goes out of scope. The flags also act on each other: some values are copied only when a
 * related kind is, or is not, a target too.
 */
#include "document/defaults/shared_process_defaults.h"

#include "document/defaults/lathe_clearance_table.h"
#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/partio/defaults_store.h"

#include <cstring>

namespace {

constexpr int32_t kBlockSize = 2617;

int32_t I32(const uint8_t* p, int32_t at) {
  int32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}
void PutI32(uint8_t* p, int32_t at, int32_t v) { std::memcpy(p + at, &v, 4); }
void PutS16(uint8_t* p, int32_t at, int16_t v) { std::memcpy(p + at, &v, 2); }
void PutR(uint8_t* p, int32_t at, double v) { std::memcpy(p + at, &v, 8); }
double Real(const uint8_t* p, int32_t at) {
  double v;
  std::memcpy(&v, p + at, 8);
  return v;
}

// A section being changed: its record while it stays loaded, marked when done.
class Target {
 public:
  explicit Target(int16_t section) : section_(section), h_(LoadProcessDefaultsSection(section)) {}
  // Marks at the end of the scope, after all writes. A section that could not be loaded is not
  // marked, but one that was loaded is marked even if no byte changed.
  ~Target() {
    if (h_) MarkProcessDefaultsChanged(section_, h_);
  }
  // A copy would mark the same section a second time.
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  explicit operator bool() const { return h_ != nullptr; }
  // Follows the handle on every call, so a block that moves between two writes does no harm. Call
  // it only after the bool test, since a null handle would be dereferenced.
  uint8_t* bytes() const { return reinterpret_cast<uint8_t*>(*h_); }
  // The same bytes of the source record.
  void copy(const uint8_t* from, int32_t at, int32_t n) const { std::memcpy(bytes() + at, from + at, size_t(n)); }
  void copyReals(const uint8_t* from, std::initializer_list<int32_t> at) const {
    for (int32_t a : at) copy(from, a, 8);
  }

 private:
  int16_t section_;
  Handle h_;
};

// Entry or exit move of a record by its type: 0 or 1 the three allowance reals, 2 the advanced
// block while its own form is 0 or 1 (44 bytes in a mill record; in a lathe record info 587 to
// 620 or 659 to 692, 34 bytes).
void CopyMove(const Target& s, const uint8_t* r, int32_t typeAt, int32_t realsAt, int32_t formAt,
              int32_t blockAt, int32_t blockSize) {
  // A type other than 0, 1 or 2, or an advanced block with another form, copies nothing and the
  // target keeps its own move.
  const int32_t type = I32(r, typeAt);
  if (type == 0 || type == 1) {
    s.copyReals(r, {realsAt, realsAt + 8, realsAt + 16});
  } else if (type == 2) {
    const int32_t form = I32(r, formAt);
    if (form == 0 || form == 1) s.copy(r, blockAt, blockSize);
  }
}

}  // namespace

void CopySharedMillDefaults(const trOpInfo& info, bool toDrill, bool toContour, bool toPocket,
                            bool toThreadMill, bool toSurfacing) {
  const uint8_t* r = info.bytes;
  const bool lathe = info.machineType() == 1;
  const int32_t kind = info.kind();
  const bool noTool = lathe || kind == 5;
  const bool surfacing = !lathe && kind == 4;
  const bool drill = !lathe && kind == 0;
  // A surfacing record keeps the tool one byte earlier, at 419. Lathe records and kind 5 supply no
  // tool, so -1 is written to the targets, with 0 for byte 418.
  const int16_t tool = noTool ? int16_t(-1) : info.get(OpInfoField<int16_t>{surfacing ? 419 : 420});
  const uint8_t rebuild = noTool ? 0 : r[418];
  // The block is copied out so that the range changes below leave the source record untouched.
  uint8_t block[kBlockSize];
  std::memcpy(block, r + (surfacing ? 554 : 492), kBlockSize);
  // A drill source leaves both feeds at 0; the drill tests further down keep these zeros out of
  // the other sections.
  double entryFeed = 0, feed = 0;
  if (!drill) {
    entryFeed = Real(r, surfacing ? 429 : 3161);
    feed = Real(r, surfacing ? 437 : 3169);
  }
  // The drill's byte 3341 and block byte 16 have opposite senses. A contour with 0 in block byte
  // 16 gives d true, stored as 1 in the drill, and writing a contour stores the inverse again at
  // 508, which is 492 + 16.
  const bool d = drill ? r[3341] != 0 : block[16] == 0;
  // Without the drill among the targets, the block's sources are brought into the range the
  // other kinds offer.
  if (!toDrill) {
    // A 4 at block +45 becomes 1 while 0 to 3 stay. Block +53 allows only up to 2.
    for (int32_t at : {37, 45, 49})
      if (I32(block, at) > 3) PutI32(block, at, 1);
    if (I32(block, 53) > 2) PutI32(block, 53, 1);
  }
  const auto common = [r](const Target& s) {
    s.copyReals(r, {49, 57});
    s.copy(r, 9, 4);
    s.copyReals(r, {410, 402});
  };

  if (toDrill) {
    if (Target s{0}) {
      common(s);
      s.bytes()[418] = rebuild;
      PutS16(s.bytes(), 420, tool);
      std::memcpy(s.bytes() + 492, block, kBlockSize);
      // The drill keeps these values outside the block too, so they are written again at its own
      // offsets.
      s.bytes()[3341] = uint8_t(d);
      std::memcpy(s.bytes() + 3342, block + 17, 8);
      std::memcpy(s.bytes() + 3350, block + 0, 8);
    }
  }
  // Each row also names the other kind's flag, because feeds and moves go to a contour or pocket
  // section only when the other is not written as well.
  const struct {
    int16_t section;
    bool target, otherTarget;
  } cutKinds[] = {{1, toContour, toPocket}, {2, toPocket, toContour}};
  for (const auto& k : cutKinds) {
    if (!k.target) continue;
    // Made anew on each pass, so one section is marked before the next is loaded.
    Target s{k.section};
    if (!s) continue;
    common(s);
    s.bytes()[418] = rebuild;
    PutS16(s.bytes(), 420, tool);
    std::memcpy(s.bytes() + 492, block, kBlockSize);
    if (toDrill) {
      s.copyReals(r, {65});
      s.bytes()[508] = uint8_t(!d);
    }
    if (!toThreadMill) PutR(s.bytes(), 3169, Real(r, 3162));
    if (!k.otherTarget && !drill) {
      PutR(s.bytes(), 3161, entryFeed);
      PutR(s.bytes(), 3169, feed);
      s.copy(r, 14, 1);
      s.copy(r, 3563, 1);
      CopyMove(s, r, 3555, 3564, 3588, 3592, 44);
      CopyMove(s, r, 3559, 3636, 3660, 3664, 44);
    }
    if (!toSurfacing && !drill) {
      PutR(s.bytes(), 3161, entryFeed);
      PutR(s.bytes(), 3169, feed);
    }
  }
  if (toSurfacing) {
    if (Target s{kSurfaceProcessSection}) {
      common(s);
      s.bytes()[418] = rebuild;
      PutS16(s.bytes(), 419, tool);
      // The block starts 62 bytes later in a surfacing record, so its byte 16 lies at 570 here
      // instead of 508.
      std::memcpy(s.bytes() + 554, block, kBlockSize);
      if (drill) {
        s.bytes()[570] = uint8_t(!d);
      } else {
        PutR(s.bytes(), 429, entryFeed);
        PutR(s.bytes(), 437, feed);
      }
    }
  }
  if (toThreadMill) {
    // Thread milling takes no tool and no shared block, only the few values that follow.
    if (Target s{3}) {
      s.copyReals(r, {49, 57});
      s.copy(r, 9, 4);
      if (toDrill) s.copyReals(r, {65});
      if (!toContour && !drill) PutR(s.bytes(), 3162, feed);
    }
  }
}

void CopySharedLatheDefaults(const trOpInfo& info, bool toContour, bool toRough, bool toThread,
                             bool toDrill) {
  const uint8_t* r = info.bytes;
  // The turning kinds share their speeds, feeds and moves only with a sibling that is not
  // itself being written.
  const auto turning = [r](int16_t section, bool withMoves, bool rough) {
    Target s{section};
    if (!s) return;
    s.copy(r, 9, 4);
    // With both contour and rough as targets, each receives just bytes 9 to 12 and the rest of its
    // record stays.
    if (!withMoves) return;
    s.copyReals(r, {65});
    s.copy(r, 487, 1);
    s.copyReals(r, {488, 496, 504, 512});
    s.copy(r, 522, 1);
    s.copyReals(r, {524});
    s.copy(r, 558, 1);
    s.copy(r, 550, 4);
    CopyMove(s, r, 550, 559, 583, 587, 34);
    CopyMove(s, r, 554, 631, 655, 659, 34);
    if (rough) s.copyReals(r, {703});
  };
  if (toContour) turning(7, !toRough, false);
  if (toRough) turning(8, !toContour, true);
  for (const auto& [section, on] : {std::pair<int16_t, bool>{9, toThread}, {10, toDrill}}) {
    if (!on) continue;
    Target s{section};
    if (s) s.copy(r, 9, 4);
  }
  // Runs whichever flags are set, and makes the clearance table if the open part has none.
  MarkLatheClearanceChanged();
}

void ApplyLatheRoughModeValues(trOpInfo&) {}
