/*
 * Builds the factory byte records of the machining process sections in the part's units and adds
 * those that the defaults file lacks. Small tables of offset, kind and value describe the records;
 * Apply writes a table into a block, and the Fill functions layer a common head, the shared block
 * and the values of one kind on top of each other. Build picks the fill for a section number and
 * works on a zeroed block of the layout's size. Some smaller sections derive a value from the
 * whole drill, contour or pocket record, so BuildFactoryProcessDefaults makes those three first
 * and passes them along. Later writes overwrite earlier ones, so the order of the steps matters.
 */
#include "document/defaults/factory_process_defaults.h"

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/part_file.h"
#include "document/partio/defaults_store.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/log.h"
#include "services/res_access.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// How a factory value is written: a real (R, 8 bytes), a 32-bit or 16-bit integer, a byte, a
// 64-bit integer, or a run of zero bytes (its length in the inch column).
enum class Kind : uint8_t { R, I32, S16, B, I64, Zero };
// Where a value comes from: the table itself, or work piece 1 and the program.
enum class From : uint8_t {
  // Uses the inch or metric column; the other sources replace both columns.
  Table,
  StockMaxZ,
  StockMinZ,
  StockDepth,  // maximum less minimum Z
  PartOffsetZ,
  PartVersion,
};

// One field to write: at is a byte offset from the start of the record, with no alignment implied.
// Both unit columns are literal values and neither is computed from the other, so a change to one
// needs a matching look at the other.
struct Value {
  int32_t at;
  Kind kind;
  double inch;
  double metric;
  From from = From::Table;
};

// Work piece 1 and the program, read once per build.
struct Context {
  bool inches = true;
  double stockMaxZ = 0;
  double stockMinZ = 0;
  double partOffsetZ = 0;
  int16_t partVersion = kPartVersion;
};

// Without a stock box hook, or when it returns false, both stock heights stay 0, so the fields
// taken from them, depth included, are written as 0.
Context CurrentContext(bool inches) {
  Context c;
  c.inches = inches;
  const ProcessDefaultsHooks& h = GetProcessDefaultsHooks();
  double minX = 0, minZ = 0, maxZ = 0;
  if (h.stockBox && h.stockBox(&minX, &minZ, &maxZ)) {
    c.stockMaxZ = maxZ;
    c.stockMinZ = minZ;
  }
  // A registered hook takes precedence over the offset of work piece 1.
  c.partOffsetZ = h.partOffset ? h.partOffset(2) : GetWP1PartOffsetZ();
  c.partVersion = GetCurrentPartVersion();
  return c;
}

// Writes the values in list order, so a later entry wins where two overlap. There is no bounds
// check: the caller must supply a record that reaches past the last field's end.
void Apply(uint8_t* rec, const Context& c, std::initializer_list<Value> values) {
  for (const Value& v : values) {
    double x = c.inches ? v.inch : v.metric;
    switch (v.from) {
      case From::Table: break;
      case From::StockMaxZ: x = c.stockMaxZ; break;
      case From::StockMinZ: x = c.stockMinZ; break;
      case From::StockDepth: x = c.stockMaxZ - c.stockMinZ; break;
      case From::PartOffsetZ: x = c.partOffsetZ; break;
      case From::PartVersion: x = c.partVersion; break;
    }
    uint8_t* p = rec + v.at;
    switch (v.kind) {
      // The offsets are often odd, such as 41 or 57, so the bytes are copied rather than stored
      // through a typed pointer.
      case Kind::R: std::memcpy(p, &x, 8); break;
      case Kind::I32: {
        // Integer kinds drop any fraction toward zero, so a source of 2.9 would be stored as 2.
        const auto i = int32_t(x);
        std::memcpy(p, &i, 4);
        break;
      }
      case Kind::S16: {
        const auto i = int16_t(x);
        std::memcpy(p, &i, 2);
        break;
      }
      // Goes through a signed integer first, because converting a negative real straight to an
      // unsigned byte is undefined.
      case Kind::B: *p = uint8_t(int32_t(x)); break;
      case Kind::I64: {
        const auto i = int64_t(x);
        std::memcpy(p, &i, 8);
        break;
      }
      // The length comes from the inch column directly and not from x, which in a metric part
      // would be the 0 of the other column and clear nothing.
      case Kind::Zero: std::memset(p, 0, size_t(v.inch)); break;
    }
  }
}

constexpr Value R(int32_t at, double inch, double metric) { return {at, Kind::R, inch, metric}; }
constexpr Value R(int32_t at, double both) { return {at, Kind::R, both, both}; }
constexpr Value I(int32_t at, double v) { return {at, Kind::I32, v, v}; }
constexpr Value S(int32_t at, double v) { return {at, Kind::S16, v, v}; }
constexpr Value B(int32_t at, double v) { return {at, Kind::B, v, v}; }
constexpr Value Zero(int32_t at, int32_t count) { return {at, Kind::Zero, double(count), 0}; }
// The zero columns are placeholders: Apply replaces them with the value from the context.
constexpr Value Wp(int32_t at, Kind kind, From from) { return {at, kind, 0, 0, from}; }

// Placed at 492, the shared block covers bytes 492 to 3108, which is why the drill record's next
// own field starts at 3109.
constexpr int32_t kBlockSize = 2617;

// Clears the whole block before setting its few ones, so any record value that lies inside it must
// be written after this call.
void SharedBlockAt(uint8_t* rec, int32_t at) { FillFactorySharedBlock(rec + at); }

// The record must hold at least at + 8 bytes; an empty vector from an unknown section would be
// read out of bounds.
double RealAt(const std::vector<uint8_t>& rec, int32_t at) {
  double v;
  std::memcpy(&v, rec.data() + at, 8);
  return v;
}

// ---- Whole records --------------------------------------------------------------------------
// The values every mill kind starts from beyond the ones its kind's table gives.
void MillHead(uint8_t* rec, const Context& c, int32_t kind) {
  Apply(rec, c,
        {I(0, 0), I(4, kind), I(9, 1), B(13, 0), B(15, 0), B(16, 0),
         Wp(41, Kind::R, From::PartOffsetZ), I(113, 0), B(117, 0), I(373, 0), B(377, 1),
         Wp(402, Kind::R, From::StockMaxZ), Wp(410, Kind::R, From::StockMinZ), B(418, 0)});
}

// Common start of the contour, pocket and thread mill records, kinds 1 to 3. Surfacing does not
// use it because its matching fields lie at other offsets.
void MillCutRecord(uint8_t* rec, const Context& c, int32_t kind) {
  MillHead(rec, c, kind);
  Apply(rec, c, {S(420, 1), Wp(456, Kind::S16, From::PartVersion), I(458, 1)});
  SharedBlockAt(rec, 492);
}

void FillContourPocket(uint8_t* rec, const Context& c, int32_t kind) {
  MillCutRecord(rec, c, kind);
  Apply(rec, c,
        {B(14, 0), R(3111, 0), R(3185, 0.1, 2.5), S(3201, 1), B(3207, 0), I(3342, 0),
         I(3555, 0), I(3559, 0), B(3563, 0), I(3588, 0), I(3660, 0)});
  // Only the pocket gets these two; in a contour record built from zeroed bytes they stay 0.
  if (kind == 2) Apply(rec, c, {I(3213, 1), R(3326, 0.5)});
  Apply(rec, c,
        {R(49, 0.1, 2.5), R(57, 0.1, 2.5), R(73, 0.001, 0.0254), R(65, 3000.0),
         R(3161, 10.0, 250.0), R(3169, 20.0, 500.0), R(3400, 20.0, 500.0), R(3408, 20.0, 500.0),
         R(3416, 20.0, 500.0), R(3436, 0.01, 0.254), R(3472, 0.001, 0.03), R(3480, 0.001, 0.03),
         R(3488, 0.005, 0.127), R(3496, 0.005, 0.127), R(3564, 0.05, 1.25), R(3572, 0.05, 1.25),
         R(3636, 0.05, 1.25), R(3644, 0.05, 1.25), R(3580, 0.25, 6.25), R(3652, 0.25, 6.25)});
}

// The values at 3130 and 3138 add up to the one at 3122: 0.84665 + 0.15335 = 1.0 in inches, and
// 21.50491 + 3.89509 = 25.4 in metric. Change them together.
void FillThreadMill(uint8_t* rec, const Context& c) {
  MillCutRecord(rec, c, 3);
  Apply(rec, c,
        {B(14, 0), S(3201, 1), B(3170, 0), R(49, 0.1, 2.5), R(57, 0.1, 2.5),
         R(73, 0.001, 0.0254), R(65, 3000.0), R(3122, 1.0, 25.4), R(3130, 0.84665, 21.50491),
         R(3138, 0.15335, 3.89509), R(3146, 0.05, 1.27), R(3154, 0.125, 3.125),
         R(3162, 20.0, 500.0)});
}

// Starts from MillHead alone: here the version, the field after it and the shared block sit 62
// bytes further on than in the other mill records, at 518, 520 and 554 instead of 456, 458 and
// 492.
void FillSurfacing(uint8_t* rec, const Context& c) {
  MillHead(rec, c, 4);
  Apply(rec, c,
        {S(419, 1), I(425, 0), Wp(518, Kind::S16, From::PartVersion), I(520, 1), I(545, 0),
         I(3256, 0), I(3300, 0)});
  SharedBlockAt(rec, 554);
  Apply(rec, c,
        {R(49, 0.1, 2.5), R(57, 0.1, 2.5), R(73, 0.001, 0.0254), R(465, 0.2, 5.08),
         R(473, 0.01, 0.254), R(3304, 0.001, 0.025), R(3312, 0.001, 0.025),
         R(3320, 0.001, 0.025), R(3268, 0.001, 0.03), R(3276, 0.001, 0.03),
         R(3284, 0.005, 0.127), R(3292, 0.005, 0.127), R(65, 5000.0), R(429, 50.0),
         R(437, 100.0)});
}

// Lathe kinds: 0 contour, 1 rough, 2 thread, 3 drill, 4 utility.
void LatheHead(uint8_t* rec, const Context& c, int32_t kind) {
  // The 1 at offset 0 sets lathe records apart from mill ones, which hold 0 there; the kind at 4
  // is numbered separately for each, so both fields are needed to tell records apart.
  Apply(rec, c,
        {I(0, 1), I(4, kind), I(9, 1), B(13, 0), Wp(41, Kind::R, From::PartOffsetZ), I(113, 0),
         B(117, 0), I(373, 0), B(377, 1), I(422, 0), B(436, 0), R(65, 1000.0)});
  // The utility kind leaves this field at the zero that Build put there.
  if (kind != 4) Apply(rec, c, {R(73, 0.001, 0.0254)});
}

void FillLatheTurning(uint8_t* rec, const Context& c, int32_t kind) {
  LatheHead(rec, c, kind);
  Apply(rec, c,
        {I(483, 0), B(487, 1), R(488, 3000.0), I(550, 0), I(554, 0), B(558, 0),
         R(496, 1000.0, 100.0), R(504, 0.01, 0.254), R(512, 0.01, 0.254), R(524, 0.01, 0.254),
         R(703, 0.01, 0.254), R(559, 0.05, 1.25), R(567, 0.05, 1.25), R(631, 0.05, 1.25),
         R(639, 0.05, 1.25), R(575, 0.25, 6.25), R(647, 0.25, 6.25), R(759, 0.1, 2.54)});
}

void FillLatheThread(uint8_t* rec, const Context& c) {
  LatheHead(rec, c, 2);
  Apply(rec, c,
        {S(563, 1), I(437, 18), R(461, 1000.0, 100.0), R(487, 1.0, 25.4), R(503, 1.0, 25.4),
         R(495, 0.125, 3.175), R(511, 0.84665, 21.50491), R(519, 0.15335, 3.89509),
         R(545, 0.05, 1.27), R(553, 0.01, 0.254)});
}

void FillLatheDrill(uint8_t* rec, const Context& c) {
  LatheHead(rec, c, 3);
  Apply(rec, c,
        {I(437, 0), R(441, 0), R(449, 0.1, 2.54), R(473, 100.0), R(457, 0.05, 1.27),
         R(465, 0.05, 1.27), R(481, 0.01, 0.254)});
}

void FillLatheUtility(uint8_t* rec, const Context& c) {
  LatheHead(rec, c, 4);
  Apply(rec, c, {I(437, 1)});
}

// Spells out many zeros because InitDrillProcessRecord passes in a block that is not cleared
// first. Bytes that are not listed, such as the one at 8, keep what they held. Within the list,
// the zero run from 426 to 447 must come before the -1 at 436, or it would wipe it.
void InitDrill(uint8_t* rec, const Context& c) {
  Apply(rec, c,
        {I(0, 0), I(4, 0), I(9, 1), B(13, 0), B(14, 1), B(15, 0), B(16, 0), R(17, 0),
         Wp(41, Kind::R, From::PartOffsetZ), R(81, 0), R(89, 0), R(97, 0), R(105, 0), I(113, 0),
         B(117, 0), I(373, 0), B(377, 1), R(378, 0), R(386, 0), R(394, 0),
         Wp(402, Kind::R, From::StockMaxZ), Wp(410, Kind::R, From::StockMinZ), B(418, 0),
         S(420, 1), B(424, 0), Zero(426, 22), S(436, -1), R(448, 0),
         Wp(456, Kind::S16, From::PartVersion), I(458, 1), B(462, 0)});
  SharedBlockAt(rec, 492);
  // Has to follow the shared block, since 500 and 509 lie inside it. With stock from Z -1 to Z 2,
  // the depth fields at 500, 3205 and 3213 get 3, and those at 509 and 3342 get 2.
  Apply(rec, c,
        {Wp(500, Kind::R, From::StockDepth), Wp(509, Kind::R, From::StockMaxZ), I(3109, 0),
         R(3113, 0), B(3161, 0), I(3163, 1), Zero(3175, 22),
         Wp(3205, Kind::R, From::StockDepth), Wp(3213, Kind::R, From::StockDepth), R(3229, 0),
         S(3269, 1), R(3271, 0), S(3279, 0), B(3297, 1), B(3298, 1), R(3299, 0), R(3307, 0),
         R(3315, 1.0), B(3324, 0), R(3325, 0), B(3333, 0), B(3334, 1), B(3335, 0), I(3337, 6),
         B(3341, 1), Wp(3342, Kind::R, From::StockMaxZ), R(3350, 0), B(3358, 0), I(3359, 0),
         B(3363, 0), S(3364, 0), R(3366, 0), I(3374, 2), B(3402, 0), I(3403, 2), S(3431, 0),
         I(3433, 0), R(3437, 0), I(3445, 1), {3449, Kind::I64, 1, 1}, B(3457, 1), B(3458, 1),
         B(3459, 1), B(3460, 1), B(3461, 0), R(3462, 0)});
  // The values that depend on the unit system.
  Apply(rec, c,
        {R(49, 0.1, 2.5), R(57, 0.1, 2.5), R(73, 0.001, 0.0254), R(3129, 10.0, 250.0),
         R(3137, 0.05, 1.25), R(3145, 0.05, 1.25), R(3237, 0.05, 1.25), R(3167, 20.0, 500.0),
         R(3221, 0.25, 6.25), R(3245, 0.01, 0.25), R(3253, 1.0, 25.4), R(3261, 0.85, 21.6),
         R(3378, 0.25, 6.25), R(3386, 0.25, 6.25), R(3394, 0.25, 6.25), R(3407, 0.25, 6.25),
         R(3415, 0.25, 6.25), R(3423, 0.25, 6.25), R(65, 3000.0), R(3121, 0.5), R(3197, 0.5),
         R(3153, 100.0), R(3281, 33.0), R(3289, 135.0)});
}

// ---- Sub-blocks -----------------------------------------------------------------------------
void FillEntry(uint8_t* rec, const Context& c, int16_t s, double drillClearance) {
  // Plunge (4), ramp (5, 35), helix (6, 36) and periphery ramp (25).
  switch (s) {
    case 4: Apply(rec, c, {R(0, 0), R(8, 0), R(16, drillClearance)}); break;
    case 25: Apply(rec, c, {R(0, drillClearance), R(8, 0.25)}); break;
    // Sections 5, 6, 35 and 36 share a base, which the lines after it partly overwrite. For 36 in
    // inches, offset 20 goes from 1.0 to 0.5 and offset 36 from 0 to 1.0; section 5 keeps the base
    // as it is.
    default: {
      Apply(rec, c, {I(0, 0), R(4, drillClearance), R(12, 0.25), R(20, 1.0), R(28, 0), R(36, 0)});
      if (s == 35) Apply(rec, c, {R(20, 0.5, 12.7), R(28, 1.0, 25.4)});
      if (s == 6 || s == 36) Apply(rec, c, {R(36, 1.0, 25.4), R(44, 0), R(52, 0)});
      if (s == 36) Apply(rec, c, {R(20, 0.5, 12.7)});
      break;
    }
  }
}

void FillWalls(uint8_t* rec, const Context& c, double depth) {
  Apply(rec, c, {I(0, 0), R(4, 0), R(12, 0), R(20, 0), R(28, 0), R(36, 0), R(44, 0), I(52, 0),
                 R(56, depth), R(64, 0.1), R(72, 0.01), I(82, 0), B(87, 1)});
}

// Serves sections 27 to 34. The even ones get 90 at offset 18 in both unit systems, the odd ones a
// length of 0.25 or 6.25; from 31 on nothing is written at 26.
void FillAdvancedMove(uint8_t* rec, const Context& c, int16_t s) {
  const bool line = s == 28 || s == 30 || s == 32 || s == 34;
  Apply(rec, c, {R(1, 0.05, 1.25)});
  if (s >= 31) {
    Apply(rec, c, {line ? R(18, 90.0) : R(18, 0.25, 6.25)});
    return;
  }
  Apply(rec, c, {line ? R(18, 90.0) : R(18, 0.25, 6.25), s == 27 ? R(26, 1.0, 0) : R(26, 0)});
}

// The three whole records the sub-blocks take values from.
struct Whole {
  std::vector<uint8_t> drill, contour, pocket;
};

// Returns an empty vector for a section without a layout. Since the block starts zeroed, a fill
// needs to list only what differs from 0. With w null, a dependent section builds the whole
// records it needs itself; that recursion ends after one level, because sections 0, 1 and 2 never
// look at w.
std::vector<uint8_t> Build(int16_t s, const Context& c, const Whole* w) {
  const ProcessSectionLayout* layout = FindProcessSectionLayout(s);
  if (!layout) return {};
  std::vector<uint8_t> rec(size_t(layout->size), 0);
  uint8_t* p = rec.data();
  switch (s) {
    case 0: InitDrill(p, c); break;
    case 1: FillContourPocket(p, c, 1); break;
    case 2: FillContourPocket(p, c, 2); break;
    case 3: FillThreadMill(p, c); break;
    case 7: FillLatheTurning(p, c, 0); break;
    case 8: FillLatheTurning(p, c, 1); break;
    case 9: FillLatheThread(p, c); break;
    case 10: FillLatheDrill(p, c); break;
    case 26: FillLatheUtility(p, c); break;
    case kSurfaceProcessSection: FillSurfacing(p, c); break;
    case 4:
    case 5:
    case 6:
    case 25:
    case 35:
    case 36: {
      // Declared outside the if because w may point to it until the end of this case.
      Whole own;
      if (!w) {
        own.drill = Build(0, c, nullptr);
        w = &own;
      }
      // Offset 57 of the drill record holds 0.1 in inches or 2.5 in metric, so these sections
      // follow a change to that factory value.
      FillEntry(p, c, s, RealAt(w->drill, 57));
      break;
    }
    case 15:
    case 16: {
      Whole own;
      if (!w) {
        own.contour = Build(1, c, nullptr);
        own.pocket = Build(2, c, nullptr);
        w = &own;
      }
      const std::vector<uint8_t>& from = s == 15 ? w->pocket : w->contour;
      // Offset 410 is the stock's minimum Z and 402 its maximum, so the depth is zero or negative:
      // stock from -1 to 2 gives -3.
      FillWalls(p, c, RealAt(from, 410) - RealAt(from, 402));
      break;
    }
    case 18: Apply(p, c, {R(16, 45.0), I(24, 1), R(28, 2.5), B(36, 1), B(37, 1)}); break;
    case 20: Apply(p, c, {I(4, 1)}); break;
    case 21: Apply(p, c, {I(12, 1), R(16, 0.5, 12.7), R(26, 135.0)}); break;
    case 11: Apply(p, c, {R(0, 0.05, 1.27), R(18, 0.008, 0.2)}); break;
    case 12:
      Apply(p, c, {R(7, 270.0), R(23, 0.5), R(15, 0.1, 2.54), R(31, 0.1, 2.54), R(39, 0.05, 1.27)});
      break;
    case 13: Apply(p, c, {R(2, -0.1, -2.54), R(10, -0.1, -2.54), R(18, 0.1, 2.54)}); break;
    case 37: Apply(p, c, {R(0, 0.05, 1.25)}); break;
    default:
      if (s >= 27 && s <= 34) FillAdvancedMove(p, c, s);
      break;  // 19: all zero
  }
  return rec;
}

}  // namespace

// The caller must provide 2617 writable bytes. All are cleared except six 32-bit fields, which are
// set to 1.
void FillFactorySharedBlock(uint8_t* block) {
  std::memset(block, 0, kBlockSize);
  for (int32_t at : {33, 37, 41, 45, 49, 53}) {
    const int32_t one = 1;
    std::memcpy(block + at, &one, 4);
  }
}

// Writes straight into the operation's bytes, which must reach at least 3470, the end of the last
// real at 3462. Stored defaults are not consulted.
void InitDrillProcessRecord(trOpInfo& info) { InitDrill(info.bytes, CurrentContext(PartUnitsInches())); }

// Returns the number of sections added, 0 when the defaults file is not open. A section that fails
// is skipped without stopping the rest, so a lower count does not tell which one failed.
int32_t BuildFactoryProcessDefaults() {
  if (refnums.defaultRefNum <= 0) return 0;
  const bool inches = PartUnitsInches();
  // Only the set for the part's current units is completed; the other set is left alone until a
  // call with a part in those units.
  const ResType type = DefaultsResType(FourCC("EngC"), FourCC("MetC"));
  const Context c = CurrentContext(inches);
  Whole w;
  w.drill = Build(0, c, nullptr);
  w.contour = Build(1, c, nullptr);
  w.pocket = Build(2, c, nullptr);
  int32_t added = 0;
  for (int16_t s = 0; s < kProcessDefaultsSlots; ++s) {
    const ProcessSectionLayout* layout = FindProcessSectionLayout(s);
    if (!layout) continue;
    Handle old = nullptr;
    if (GetResFromFile(refnums.defaultRefNum, type, s, true, &old) == noErr && old) {
      // A stored section of the right size is kept whatever its values, so customized defaults
      // survive. One whose data is not in memory counts as size 0 and is replaced.
      if (*old && GetHandleSize(old) == layout->size) continue;
      KvLogInfo("Process defaults: section %d holds %ld bytes, not %d; its factory values replace it",
                int(s), long(*old ? GetHandleSize(old) : 0), int(layout->size));
      // If the old resource cannot be removed, the section is skipped, since adding would leave
      // two resources with the same type and id.
      if (RemoveResHandle(old, false) != noErr) continue;
    }
    const std::vector<uint8_t> rec = Build(s, c, &w);
    Handle h = nullptr;
    if (PtrToHand(rec.data(), &h, Size(rec.size())) != noErr || !h) continue;
    if (AddResToFile(h, refnums.defaultRefNum, type, s, inches ? layout->inchName : layout->metricName) !=
        noErr) {
      // The resource file takes over the handle only when the add succeeds, so on failure it must
      // be freed here.
      DisposeHandle(h);
      continue;
    }
    // Keeps the memory manager from discarding the contents of the new resource when space runs
    // short.
    HNoPurge(h);
    ++added;
  }
  if (added) KvLogInfo("Process defaults: %d factory sections added", int(added));
  return added;
}
