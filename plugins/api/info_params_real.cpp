/*
 * Turns a parameter number into a place in the operation record and moves doubles between that
 * place and the caller's array. Both walkers take the same route: Locate answers for numbers whose
 * read and write share one offset and one condition, then come the two-value table and the
 * extended block's values, and what is left goes to ReadSpecial or WriteSpecial, where the two
 * directions differ. Nothing is kept between calls: the work is done on the record handed in, with
 * the tool's size or the process number brought in for the numbers that need them.
 */
#include "plugins/api/info_params_real.h"

#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"

#include <cstring>

namespace {

// Locate mixes refusals with offsets in one int32. Offsets are zero or more, so the sign alone
// tells a place from an answer, and a new code returned by Locate has to be negative.
constexpr int32_t kOk = 0;
constexpr int32_t kUndefined = -1;
constexpr int32_t kOtherKind = -2;
constexpr int32_t kNoBlock = -3;
// Locate's answers for numbers it leaves to the walkers, and for a success that touches nothing.
constexpr int32_t kSpecial = -100;
// Locate cannot answer kOk for this: 0 would be taken as offset 0, and a double would be moved at
// the very start of the record.
constexpr int32_t kNothing = -101;

// Offsets count bytes and follow no alignment. Many places overlap, since record kinds reuse the
// same bytes: 155 at 441 and 81 at 443 share six bytes, so writing one changes the other. The
// table does not check that the number suits the record's kind.
struct PlainParam {
  int16_t number;
  int16_t offset;
};

// One double at a fixed place, for every record, with nothing following from it.
constexpr PlainParam kPlain[] = {
    {167, 41}, {0, 49}, {1, 57}, {168, 73}, {169, 81}, {170, 89}, {171, 97}, {172, 105}, {32, 429},
    {33, 437}, {155, 441}, {81, 443}, {34, 445}, {177, 448}, {156, 449}, {82, 451}, {35, 453},
    {157, 457}, {83, 459}, {134, 461}, {158, 465}, {37, 465}, {84, 467}, {135, 469}, {159, 473},
    {38, 473}, {91, 475}, {136, 477}, {39, 481}, {138, 487}, {94, 488}, {161, 489}, {139, 495},
    {95, 496}, {162, 497}, {140, 503}, {335, 504}, {141, 511}, {142, 519}, {100, 524}, {144, 529},
    {145, 537}, {353, 542}, {146, 545}, {147, 553}, {150, 565}, {151, 573}, {152, 581}, {153, 589},
    {337, 703}, {107, 767}, {355, 767}, {121, 769}, {113, 774}, {108, 775}, {122, 777}, {114, 782},
    {123, 785}, {340, 785}, {115, 790}, {116, 798}, {117, 806}, {179, 3111}, {12, 3119}, {24, 3122},
    {214, 3129}, {25, 3130}, {26, 3138}, {27, 3146}, {28, 3154}, {29, 3162}, {182, 3177},
    {192, 3222}, {41, 3244}, {43, 3260}, {45, 3276}, {46, 3284}, {47, 3292}, {49, 3304}, {50, 3312},
    {51, 3320}, {13, 3334}, {56, 3352}, {73, 3352}, {15, 3358}, {75, 3362}, {58, 3364}, {195, 3376},
    {207, 3400}, {208, 3408}, {209, 3416}, {210, 3424}, {276, 3452}, {277, 3480}, {278, 3488},
    {306, 3627}, {321, 3627}, {314, 3699}, {328, 3699}, {237, 3708}, {226, 3712}, {232, 3712},
    {289, 3712}, {293, 3712}, {225, 3720}, {230, 3720}, {288, 3720}, {292, 3720}, {233, 3728},
    {294, 3728}, {228, 3736}, {234, 3736}, {229, 3744}, {235, 3744}, {291, 3744}, {295, 3744},
    {231, 3752},
};

// Two doubles: the first two values.
struct PairParam {
  int16_t number;
  int16_t first, second;
};
// These places are shared with single numbers: 224 covers 237 (3708) and 238 (3716), and 236
// starts at 231's place (3752). A write through one number shows through the other.
constexpr PairParam kPairs[] = {{124, 793, 801}, {224, 3708, 3716}, {236, 3752, 3760}, {241, 3184, 3192}};

double D(const trOpInfo& info, int32_t at) { return info.get(OpInfoField<double>{at}); }
void PutD(trOpInfo& info, int32_t at, double x) { info.set(OpInfoField<double>{at}, x); }
int32_t I(const trOpInfo& info, int32_t at) { return info.get(OpInfoField<int32_t>{at}); }

bool Mill(const trOpInfo& info) { return info.machineType() == 0; }
bool Lathe(const trOpInfo& info) { return info.machineType() == 1; }
bool MillKind(const trOpInfo& info, int32_t kind) { return Mill(info) && info.kind() == kind; }
bool MillCut(const trOpInfo& info) { return MillKind(info, 1) || MillKind(info, 2); }

// The rows of mill drill records only: lathe records refuse them, other mill kinds want kind 0.
int32_t DrillOnly(const trOpInfo& info, int32_t at) {
  // For 357 a mill record of kind 0 gives 3253, a mill record of kind 2 gives -2, and a lathe
  // record gives -1. Callers may pass a negative answer straight on.
  if (MillKind(info, 0)) return at;
  return Mill(info) ? kOtherKind : kUndefined;
}

// The place of a number that reads and writes one double at the same place under the same
// condition: an offset, a refusal, kNothing (success without touching the record) or kSpecial.
int32_t Locate(int32_t n, const trOpInfo& info) {
  // The table is searched before the switch, so a number listed in it never reaches a case below.
  // A number that gains a condition has to leave the table first.
  for (const PlainParam& p : kPlain)
    if (p.number == n) return p.offset;
  if (n == 238) return 3716;  // the second value of 224 alone
  const int32_t kind = info.kind();
  const bool mill = Mill(info), lathe = Lathe(info);
  switch (n) {
    case 44:
      if (MillCut(info)) return 3472;
      return MillKind(info, 4) ? 3268 : kUndefined;
    case 213: return mill || lathe ? 65 : kUndefined;
    case 252:
      if (lathe) return kUndefined;
      if (kind == 4) return 445;
      return kind == 1 || kind == 2 ? 3444 : kUndefined;
    case 253: case 254: case 255: case 256: case 257: case 258: {
      // Success here covers both directions: a read leaves the caller's value as it was, and a
      // write stores nothing.
      if (info.machineType() == 2) return kNothing;
      // Indexed by n - 253: 255 gives index 2, so 3137 on a mill drill record and 457 on a lathe
      // record of kind 3. 257 and 258 share one place in both tables.
      static constexpr int16_t kMillAt[] = {3113, 3121, 3137, 3153, 3145, 3145};
      static constexpr int16_t kLatheAt[] = {441, 449, 457, 473, 465, 465};
      if (MillKind(info, 0)) return kMillAt[n - 253];
      if (lathe && kind == 3) return kLatheAt[n - 253];
      return kUndefined;
    }
    case 265: case 266: case 267:
      // The int at 3238 decides which of these doubles are in use. With 2 there, 266 lands on 3242
      // + 8 = 3250, and 268 to 270 continue the row at 3266 for kind 2; 271 to 273 are content
      // with any value but 0.
      return MillCut(info) && I(info, 3238) == 2 ? 3242 + 8 * (n - 265) : kUndefined;
    case 268: case 269: case 270:
      return MillKind(info, 2) && I(info, 3238) == 2 ? 3266 + 8 * (n - 268) : kUndefined;
    case 271: case 272: case 273:
      return MillCut(info) && I(info, 3238) != 0 ? 3294 + 8 * (n - 271) : kUndefined;
    case 280:
      if (!mill) return kUndefined;
      return kind == 4 ? 3176 : 3504;
    // The per-block allowances: lathe records keep them in their own block.
    case 302: case 318: return lathe ? 597 : 3602;
    case 303: case 347: return lathe ? 605 : 3610;
    case 304: case 319: return lathe ? 613 : 3618;
    case 310: case 325: return lathe ? 669 : 3674;
    case 311: case 349: return lathe ? 677 : 3682;
    case 312: case 326: return lathe ? 685 : 3690;
    case 344: case 346: return lathe ? 588 : 3593;
    case 345: case 348: return lathe ? 660 : 3665;
    // Only the kind is asked here, not the machine type, so these two numbers are never refused.
    case 331: return kind == 4 ? 498 : 428;
    case 332: return kind == 4 ? 510 : 440;
    case 357: return DrillOnly(info, 3253);
    case 358: return DrillOnly(info, 3261);
    case 359: return DrillOnly(info, 3237);
    case 360: return DrillOnly(info, 3221);
    case 361: return DrillOnly(info, 3245);
    case 363: return DrillOnly(info, 3189);
    case 364: return DrillOnly(info, 3175);
    case 365: return DrillOnly(info, 3229);
    case 366: return DrillOnly(info, 3213);
    case 372: case 374: case 376: {
      if (!(lathe && kind == 0)) return kUndefined;
      return n == 372 ? 727 : n == 374 ? 736 : 746;
    }
    case 401: return MillKind(info, 1) ? 3819 : kUndefined;
    case 406: return DrillOnly(info, 3366);
    case 408: return DrillOnly(info, 3378);
    case 409: return DrillOnly(info, 3386);
    case 410: return DrillOnly(info, 3394);
    case 413: return DrillOnly(info, 3407);
    case 414: return DrillOnly(info, 3415);
    case 415: return DrillOnly(info, 3423);
    case 424: return DrillOnly(info, 3462);
    // Unknown numbers come out here too; they are refused only at the end of the route, by the
    // default of ReadSpecial or WriteSpecial.
    default: return kSpecial;
  }
}

const PairParam* FindPair(int32_t n) {
  for (const PairParam& p : kPairs)
    if (p.number == n) return &p;
  return nullptr;
}

// The parameter block's values (384 to 387) and their places inside it; -1 for other numbers.
int32_t BlockValueAt(int32_t n) {
  switch (n) {
    case 384: return InfoParamBlock::kValueA;
    case 385: return InfoParamBlock::kValueB;
    case 386: return InfoParamBlock::kValueC;
    case 387: return InfoParamBlock::kValueD;
    default: return -1;
  }
}
bool HasBlock(const trOpInfo& info) { return !Lathe(info) && !MillKind(info, 3); }

// 227 and 290 are kept per unit of the tool radius; a tool without a radius leaves the value as
// it is rather than storing an infinite fraction.
double PerRadius(int16_t tool, double value) {
  // With a radius of 5 a value of 2 is stored as 0.4, and the read multiplies 0.4 by 5 to give 2
  // again.
  const double r = GetMTlRad(tool);
  return r > 0 ? value / r : value;
}

// The step-over of 11 sits where the pocket's style keeps it.
int32_t StepOverAt(const trOpInfo& info) { return I(info, 3213) == 2 ? 3230 : 3326; }

// Fills *out only when it answers kOk. Several reads are less strict than their writes: 9, 11, 350
// and 383 are read from a record of any type, while WriteSpecial refuses 9, 11 and 383 for some.
int32_t ReadSpecial(int16_t process, int32_t n, double* out, int16_t tool, const trOpInfo& info,
                    bool asLengths) {
  const bool mill = Mill(info), lathe = Lathe(info);
  switch (n) {
    case 2: case 87: *out = info.GetStockA(); return kOk;
    case 4: case 88: *out = info.GetStockB(); return kOk;
    case 3: case 90: *out = info.GetAltStockA(); return kOk;
    case 5: case 89: *out = info.GetAltStockB(); return kOk;
    case 6:
      if (!mill && !lathe) return kUndefined;
      *out = info.GetParam6(tool);
      return kOk;
    case 7: case 96: case 160: case 336:
      if (!mill && !lathe) return kUndefined;
      *out = info.GetParam7(tool);
      return kOk;
    case 8:
      if (!mill) return kUndefined;
      *out = D(info, 410);
      return kOk;
    case 9: *out = D(info, 402); return kOk;
    case 10: *out = D(info, 3185); return kOk;
    case 11: {
      const double v = D(info, StepOverAt(info));
      *out = asLengths ? PercentOfToolDia(tool, v) : v;
      return kOk;
    }
    case 362: {
      const int32_t at = DrillOnly(info, 3197);
      if (at < 0) return at;
      *out = asLengths ? PercentOfToolDia(tool, D(info, at)) : D(info, at);
      return kOk;
    }
    // 14 is kept as a fraction of the cutting diameter (twice the cutting radius).
    case 14: *out = PercentOfToolCuttingDia(tool, D(info, 3350)); return kOk;
    case 16: *out = ProcessParam16(process); return kOk;
    // The stored value is the diameter minus the parameter. With a radius of 5 and 3 stored, the
    // answer is 10 - 3 = 7, and SetInfoParamD turns 7 back into 3 by the same subtraction.
    case 218: *out = 2.0 * GetMTlRad(tool) - ProcessParam218(process); return kOk;
    case 227: case 290: *out = D(info, 3728) * GetMTlRad(tool); return kOk;
    case 193: *out = D(info, 3230); return kOk;
    case 245:
      if (MillCut(info)) return *out = D(info, 3547), kOk;
      if (MillKind(info, 4)) return *out = D(info, 3328), kOk;
      return kUndefined;
    case 350: *out = D(info, 712); return kOk;
    case 383: *out = D(info, 601); return kOk;
    default: return kUndefined;  // 379 among them: it is written only
  }
}

// The refusals decided in this function come before its first store, which keeps the record
// unchanged when the answer is not kOk. A new case should keep that order.
int32_t WriteSpecial(int16_t /*process*/, int32_t n, double x, int16_t tool, trOpInfo& info) {
  const bool mill = Mill(info), lathe = Lathe(info);
  const int32_t kind = info.kind();
  switch (n) {
    // The allowance setters answer which field the mode selected; the walker reports success.
    case 2: case 87: info.SetStockA(x); return kOk;
    case 4: case 88: info.SetStockB(x); return kOk;
    case 3: case 90: info.SetAltStockA(x); return kOk;
    case 5: case 89: info.SetAltStockB(x); return kOk;
    case 6:
      if (lathe) {
        // Only lathe kinds 0 and 1 take 6, at the place 335 also uses.
        if (kind != 0 && kind != 1) return kUndefined;
        PutD(info, 504, x);
        return kOk;
      }
      if (!mill) return kUndefined;
      info.SetParam6(x);
      return kOk;
    case 7:
      if (lathe) return info.SetLatheParam7(x) ? kOk : kUndefined;
      if (!mill) return kUndefined;
      info.SetParam7(x);
      return kOk;
    case 96: case 160: case 336: return info.SetLatheParam7(x) ? kOk : kUndefined;
    case 8:
      if (lathe) return kOk;  // a lathe record has no Z top: nothing changes
      if (!mill) return kUndefined;
      PutD(info, 410, x);
      // The value of 9 is applied again after the new value is in place at 410, so whatever
      // SetParam9 works out from the record is based on the new one.
      info.SetParam9(tool, D(info, 402));
      return kOk;
    case 9:
      if (!mill) return kUndefined;
      info.SetParam9(tool, x);
      return kOk;
    case 10:
      PutD(info, 3185, x);
      // The recount has to follow the store, as it is given only the record and the tool and not
      // the new value.
      RecountDepthCuts(info, tool);
      return kOk;
    case 11:
      // Only the kind is asked, so a lathe record of another kind also gets -2 here rather than
      // -1.
      if (kind != 2) return kOtherKind;
      PutD(info, StepOverAt(info), ToolRelativeFraction(tool, x));
      return kOk;
    case 362: {
      const int32_t at = DrillOnly(info, 3197);
      if (at < 0) return at;
      PutD(info, at, ToolRelativeFraction(tool, x));
      return kOk;
    }
    case 14: PutD(info, 3350, LengthToToolCuttingDiaFraction(tool, x)); return kOk;
    case 227: case 290: PutD(info, 3728, PerRadius(tool, x)); return kOk;
    case 193: PutD(info, 3230, ToolRelativeFraction(tool, x)); return kOk;
    case 245:
      // A mill record of a kind other than 1, 2 or 4 accepts a value of zero or more and stores
      // nothing, still answering success.
      if (!mill || x < 0) return kUndefined;
      if (kind == 4) PutD(info, 3328, x);
      else if (kind == 1 || kind == 2) PutD(info, 3547, x);
      return kOk;
    case 350:
      PutD(info, 712, x);
      // The byte just before the double is set along with it, whatever the value, 0 included.
      info.bytes[711] = 1;
      return kOk;
    case 379:
      if (!(lathe && kind == 0)) return kUndefined;
      PutD(info, 759, x);
      return kOk;
    case 383:
      if (!(lathe && kind == 2)) return kUndefined;
      PutD(info, 601, x);
      return kOk;
    default: return kUndefined;
  }
}

}  // namespace

int32_t GetInfoParamD(int16_t process, int32_t param, double* values, int16_t tool,
                      const trOpInfo& info, bool asLengths) {
  if (!values) return kUndefined;
  const int32_t at = Locate(param, info);
  if (at == kNothing) return kOk;
  if (at >= 0) {
    values[0] = D(info, at);
    return kOk;
  }
  // By now offsets and kNothing are dealt with, so a negative answer other than kSpecial is a
  // refusal meant for the caller.
  if (at != kSpecial) return at;
  if (const PairParam* p = FindPair(param)) {
    values[0] = D(info, p->first);
    // The caller's array needs room for two doubles with these numbers; with the others one is
    // enough.
    values[1] = D(info, p->second);
    return kOk;
  }
  if (const int32_t inBlock = BlockValueAt(param); inBlock >= 0) {
    if (!HasBlock(info)) return kNoBlock;
    uint8_t block[kInfoParamBlockSize];
    GetExtendedBlock(block, info);
    values[0] = ReadLE<double>(block + inBlock);
    return kOk;
  }
  // A local takes the value first, so a refused number leaves the caller's array untouched.
  double v = 0;
  const int32_t result = ReadSpecial(process, param, &v, tool, info, asLengths);
  if (result == kOk) values[0] = v;
  return result;
}

int32_t SetInfoParamD(int16_t process, int32_t param, const double* values, int16_t tool,
                      trOpInfo& info) {
  if (!values) return kUndefined;
  // 16 and 218 change the stored step-over rules and return at once.
  if (param == 16) return SetProcessParam16(tool, info, values[0]), kOk;
  if (param == 218) return SetProcessParam218(tool, info, 2.0 * GetMTlRad(tool) - values[0]), kOk;
  int32_t result = kOk;
  const int32_t at = Locate(param, info);
  if (at == kNothing) {
    result = kOk;
  } else if (at >= 0) {
    PutD(info, at, values[0]);
  } else if (at != kSpecial) {
    return at;
  } else if (const PairParam* p = FindPair(param)) {
    PutD(info, p->first, values[0]);
    PutD(info, p->second, values[1]);
  } else if (const int32_t inBlock = BlockValueAt(param); inBlock >= 0) {
    if (!HasBlock(info)) return kNoBlock;
    uint8_t block[kInfoParamBlockSize];
    // The whole block is fetched, one double in it replaced and the block stored again, so its
    // other contents go back as they were read.
    GetExtendedBlock(block, info);
    WriteLE<double>(block + inBlock, values[0]);
    SetExtendedBlock(info, block);
  } else {
    result = WriteSpecial(process, param, values[0], tool, info);
    if (result != kOk) return result;
  }
  // The bore levels follow the drill record's depths and Z step, whichever value changed.
  if (MillKind(info, 0)) EqualizeBoreSteps(info);
  return result;
}

int32_t GetInfoParamS(int16_t, int32_t param, char*, int16_t, const trOpInfo&) {
  // The text pointer is not looked at, so a null one is accepted.
  return param == 9999 ? kOk : kUndefined;
}

int32_t SetInfoParamS(int16_t, int32_t param, const char*, int16_t, trOpInfo&) {
  return param == 9999 ? kOk : kUndefined;
}
