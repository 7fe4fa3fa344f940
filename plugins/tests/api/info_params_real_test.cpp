// The real-value parameter walkers over small records of every machine type and kind: the result
// of each number on each record, the bytes a write changes (against the record before) and what
// follows from a write (depth cuts, bore steps, allowance twins, the parameter block).
#include "plugins/api/info_params_real.h"

#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/steppers/mach_tree.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The records of the tables: mill kinds 0 to 4, lathe kinds 0 to 4, machine type 2.
enum Cls { M0, M1, M2, M3, M4, L0, L1, L2, L3, L4, X, kClasses };
const char* const kNames[kClasses] = {"mill drill",  "mill contour", "mill pocket",  "mill thread",
                                      "mill surface", "lathe contour", "lathe rough", "lathe thread",
                                      "lathe drill", "lathe utility", "machine type 2"};

// Table entries: an offset, or a result; NOP is success without a change.
constexpr int32_t E1 = -1, E2 = -2, NOP = -9;

double D(const trOpInfo& r, int32_t at) { return r.get(OpInfoField<double>{at}); }
void PutD(trOpInfo& r, int32_t at, double v) { r.set(OpInfoField<double>{at}, v); }
void PutI(trOpInfo& r, int32_t at, int32_t v) { r.set(OpInfoField<int32_t>{at}, v); }

// Every byte 0x3C (each double a small positive number, so any written value shows), then the
// fields the rules look at.
trOpInfo Record(Cls c) {
  trOpInfo r;
  std::memset(r.bytes, 0x3C, sizeof r.bytes);
  const bool lathe = c >= L0 && c <= L4;
  r.setMachineType(c == X ? 2 : lathe ? 1 : 0);
  r.setKind(c == X ? 1 : lathe ? c - L0 : c - M0);
  if (lathe) {
    PutI(r, 550, 0);  // allowance modes 0, the alternate not following
    PutI(r, 554, 0);
    r.bytes[558] = 0;
    if (c == L2) r.set(OpInfoField<int16_t>{563}, int16_t(2));  // two starts
    if (c == L3) PutI(r, 437, 1);                              // a drill cycle, not a tap
    return r;
  }
  if (c == X) return r;
  PutI(r, 3555, 0);
  PutI(r, 3559, 0);
  r.bytes[3563] = 0;
  switch (c) {
    case M0:  // a plain drill cycle over the depth 1 in steps of 0.3: four levels of 0.25
      PutI(r, 3109, 1);
      PutD(r, 402, -1.0);
      PutD(r, 410, 0.0);
      PutD(r, 3213, 0.3);
      r.set(OpInfoField<uint16_t>{3269}, uint16_t(4));
      PutD(r, 3205, 0.25);
      PutI(r, 3374, 0);
      PutI(r, 3403, 0);
      break;
    case M1:
    case M2:  // depth 2 in four cuts of 0.5, no bottom stock; the pocket's walls and style 2
      PutI(r, 3238, c == M2 ? 2 : 0);
      if (c == M2) PutI(r, 3213, 2);
      r.bytes[3392] = 1;
      r.set(OpInfoField<uint16_t>{3201}, uint16_t(4));
      PutD(r, 402, -2.0);
      PutD(r, 410, 0.0);
      PutD(r, 3504, 0.0);
      PutD(r, 3185, 0.5);
      PutD(r, 3177, 0.5);
      break;
    case M4:
      PutD(r, 402, -1.0);
      PutD(r, 410, 0.0);
      PutD(r, 3244, 0.25);
      break;
    default: break;
  }
  return r;
}

std::set<int32_t> Changed(const trOpInfo& a, const trOpInfo& b) {
  std::set<int32_t> out;
  for (int32_t i = 0; i < kOpInfoSize; ++i)
    if (a.bytes[i] != b.bytes[i]) out.insert(i);
  return out;
}
std::set<int32_t> Doubles(std::initializer_list<int32_t> at) {
  std::set<int32_t> out;
  for (int32_t a : at)
    for (int32_t i = 0; i < 8; ++i) out.insert(a + i);
  return out;
}
std::string Offsets(const std::set<int32_t>& s) {
  std::string out;
  for (int32_t i : s) out += std::to_string(i) + " ";
  return out;
}

// The bore levels of a mill drill record: the helix cycle steps by its Z step in one level; the
// others divide the depth into the fewest levels no deeper than the Z step.
void ExpectDrillSteps(const trOpInfo& r) {
  if (r.machineType() != 0 || r.kind() != 0) return;
  const double zstep = D(r, 3213), range = D(r, 410) - D(r, 402);
  int32_t n = 1;
  double step = zstep;
  if (r.get(OpInfoField<int32_t>{3109}) != 15) {
    if (zstep > 1e-4 && range > 1e-4) n = int32_t(std::ceil(range / zstep - 1e-9));
    step = range / n;
  }
  EXPECT_EQ(r.get(OpInfoField<uint16_t>{3269}), n);
  EXPECT_NEAR(D(r, 3205), step, 1e-12);
}

// One double at one place for every record.
struct Plain {
  int32_t number, offset;
};
constexpr Plain kPlain[] = {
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

struct Row {
  int32_t number;
  std::array<int32_t, kClasses> at;  // per record: an offset, E1, E2 or NOP
};
// The numbers that read and write one double at one place under one condition.
std::vector<Row> PositionalRows() {
  std::vector<Row> rows;
  for (const Plain& p : kPlain) {
    Row r{p.number, {}};
    r.at.fill(p.offset);
    rows.push_back(r);
  }
  auto all = [](int32_t at) {
    std::array<int32_t, kClasses> a;
    a.fill(at);
    return a;
  };
  rows.push_back({238, all(3716)});
  //                    M0    M1    M2    M3    M4    L0   L1   L2   L3   L4   X
  rows.push_back({44, {E1, 3472, 3472, E1, 3268, E1, E1, E1, E1, E1, E1}});
  rows.push_back({213, {65, 65, 65, 65, 65, 65, 65, 65, 65, 65, E1}});
  rows.push_back({252, {E1, 3444, 3444, E1, 445, E1, E1, E1, E1, E1, 3444}});
  const int32_t millDrill[] = {3113, 3121, 3137, 3153, 3145, 3145};
  const int32_t latheDrill[] = {441, 449, 457, 473, 465, 465};
  for (int32_t i = 0; i < 6; ++i)
    rows.push_back({253 + i, {millDrill[i], E1, E1, E1, E1, E1, E1, E1, latheDrill[i], E1, NOP}});
  for (int32_t i = 0; i < 3; ++i) {
    // The fixture's contour has no depth block (3238 is 0); its pocket has the block of mode 2.
    rows.push_back({265 + i, {E1, E1, 3242 + 8 * i, E1, E1, E1, E1, E1, E1, E1, E1}});
    rows.push_back({268 + i, {E1, E1, 3266 + 8 * i, E1, E1, E1, E1, E1, E1, E1, E1}});
    rows.push_back({271 + i, {E1, E1, 3294 + 8 * i, E1, E1, E1, E1, E1, E1, E1, E1}});
  }
  rows.push_back({280, {3504, 3504, 3504, 3504, 3176, E1, E1, E1, E1, E1, E1}});
  struct Block {
    int32_t a, b, mill, lathe;
  };
  for (const Block& b : {Block{302, 318, 3602, 597}, Block{303, 347, 3610, 605}, Block{304, 319, 3618, 613},
                         Block{310, 325, 3674, 669}, Block{311, 349, 3682, 677}, Block{312, 326, 3690, 685},
                         Block{344, 346, 3593, 588}, Block{345, 348, 3665, 660}}) {
    for (int32_t n : {b.a, b.b}) {
      const int32_t m = b.mill, l = b.lathe;
      rows.push_back({n, {m, m, m, m, m, l, l, l, l, l, m}});
    }
  }
  rows.push_back({331, {428, 428, 428, 428, 498, 428, 428, 428, 428, 498, 428}});
  rows.push_back({332, {440, 440, 440, 440, 510, 440, 440, 440, 440, 510, 440}});
  struct DrillOnly {
    int32_t number, at;
  };
  for (const DrillOnly& d : {DrillOnly{357, 3253}, DrillOnly{358, 3261}, DrillOnly{359, 3237}, DrillOnly{360, 3221},
                             DrillOnly{361, 3245}, DrillOnly{363, 3189}, DrillOnly{364, 3175}, DrillOnly{365, 3229},
                             DrillOnly{366, 3213}, DrillOnly{406, 3366}, DrillOnly{408, 3378}, DrillOnly{409, 3386},
                             DrillOnly{410, 3394}, DrillOnly{413, 3407}, DrillOnly{414, 3415}, DrillOnly{415, 3423},
                             DrillOnly{424, 3462}})
    rows.push_back({d.number, {d.at, E2, E2, E2, E2, E1, E1, E1, E1, E1, E1}});
  rows.push_back({372, {E1, E1, E1, E1, E1, 727, E1, E1, E1, E1, E1}});
  rows.push_back({374, {E1, E1, E1, E1, E1, 736, E1, E1, E1, E1, E1}});
  rows.push_back({376, {E1, E1, E1, E1, E1, 746, E1, E1, E1, E1, E1}});
  rows.push_back({401, {E1, 3819, E1, E1, E1, E1, E1, E1, E1, E1, E1}});
  return rows;
}

// The numbers with rules of their own, tested one by one below.
const std::set<int32_t> kSpecialNumbers = {2,   3,   4,   5,   87,  88,  89,  90,  6,   7,   96,  160,
                                           336, 8,   9,   10,  11,  14,  16,  193, 218, 227, 290, 245,
                                           350, 362, 379, 383, 384, 385, 386, 387, 124, 224, 236, 241};

constexpr double kSentinel = -12345.5;
struct Values {
  double v[kInfoParamMaxValues];
  Values() { std::fill(std::begin(v), std::end(v), kSentinel); }
  bool Untouched() const {
    return std::all_of(std::begin(v), std::end(v), [](double x) { return x == kSentinel; });
  }
};

// Tool 1: an end mill of radius 0.25 (diameter 0.5); tool 2: a lathe tool. Process 1 is a pocket
// with tool 1 whose step-over and entry fractions are 0.4 and 0.2.
class InfoParamsReal : public ::testing::Test {
 protected:
  void SetUp() override {
    tooltest::BeginToolEnv();
    QVTools::RegisterToolKinds();
    // The tool table's answers go back out with the test: later tests see tools of their own.
    savedOps_ = GetOpServiceHooks();
    savedSteps_ = GetStepperServices();
    InstallToolTableServices();
    tooltest::SetPart(true, true);
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(0), "", nullptr), 0);
    QVTools::GetMillTool(1)->SetRad(0.25);
    ASSERT_EQ(QVTools::CreateMarskTool(2, QVTools::ToolType(200), "", nullptr), 0);
    ASSERT_DOUBLE_EQ(GetMTlRad(1), 0.25);
    ASSERT_EQ(GetToolType(1), 0);
    ASSERT_EQ(GetToolType(2), 1);
    trOpInfo pocket = Record(M2);
    PutD(pocket, 3366, 0.4);
    PutD(pocket, 3512, 0.2);
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, 1);
    SetProcessOpInfo(1, pocket);
  }
  void TearDown() override {
    SetCheckSameAsEntry(false);
    // The groups go with the list, or the next test's InitProcessList would find a group open
    // and make no list.
    DisposeProcessList();
    DisposeProcessGroups();
    SetMachineDefHooks(MachineDefHooks{});
    tooltest::EndToolEnv();
    SetOpServiceHooks(savedOps_);
    SetStepperServices(savedSteps_);
  }
  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
};

TEST_F(InfoParamsReal, EveryPositionalNumberOnEveryRecord) {
  for (const Row& row : PositionalRows()) {
    for (int32_t c = 0; c < kClasses; ++c) {
      SCOPED_TRACE(testing::Message() << "parameter " << row.number << " on the " << kNames[c]);
      const trOpInfo before = Record(Cls(c));
      const int32_t at = row.at[c];
      const double value = 1000.125 + row.number;

      Values out;
      const int32_t read = GetInfoParamD(-1, row.number, out.v, 1, before, false);
      if (at >= 0) {
        EXPECT_EQ(read, 0);
        EXPECT_EQ(out.v[0], D(before, at));
        EXPECT_EQ(out.v[1], kSentinel);
      } else {
        EXPECT_EQ(read, at == NOP ? 0 : at);
        EXPECT_TRUE(out.Untouched());
      }

      trOpInfo rec = before;
      const double in[kInfoParamMaxValues] = {value};
      const int32_t written = SetInfoParamD(-1, row.number, in, 1, rec);
      if (at < 0) {
        EXPECT_EQ(written, at == NOP ? 0 : at);
        EXPECT_TRUE(Changed(before, rec).empty()) << Offsets(Changed(before, rec));
        continue;
      }
      EXPECT_EQ(written, 0);
      EXPECT_EQ(D(rec, at), value);
      // Only the parameter's bytes change, and on a drill record the bore levels that follow.
      std::set<int32_t> allowed = Doubles({at});
      if (c == M0) {
        for (int32_t i = 3205; i < 3213; ++i) allowed.insert(i);
        allowed.insert(3269);
        allowed.insert(3270);
      }
      for (int32_t i : Changed(before, rec)) EXPECT_TRUE(allowed.count(i)) << "byte " << i;
      ExpectDrillSteps(rec);
      Values back;
      EXPECT_EQ(GetInfoParamD(-1, row.number, back.v, 1, rec, false), 0);
      EXPECT_EQ(back.v[0], value);
    }
  }
}

TEST_F(InfoParamsReal, NumbersNotDefinedRefuseBothWaysAndTouchNothing) {
  std::set<int32_t> defined = kSpecialNumbers;
  for (const Row& row : PositionalRows()) EXPECT_TRUE(defined.insert(row.number).second) << row.number;
  std::vector<int32_t> numbers = {9999, -1, 430, 100000};
  for (int32_t n = 0; n <= 429; ++n) numbers.push_back(n);
  int32_t undefinedSeen = 0;
  for (int32_t n : numbers) {
    if (defined.count(n)) continue;
    ++undefinedSeen;
    for (int32_t c = 0; c < kClasses; ++c) {
      SCOPED_TRACE(testing::Message() << "parameter " << n << " on the " << kNames[c]);
      const trOpInfo before = Record(Cls(c));
      for (bool asLengths : {false, true}) {
        Values out;
        EXPECT_EQ(GetInfoParamD(1, n, out.v, 1, before, asLengths), -1);
        EXPECT_TRUE(out.Untouched());
      }
      trOpInfo rec = before;
      const double in[kInfoParamMaxValues] = {0.5, 0.75};
      EXPECT_EQ(SetInfoParamD(1, n, in, 1, rec), -1);
      EXPECT_EQ(std::memcmp(before.bytes, rec.bytes, kOpInfoSize), 0);
    }
  }
  EXPECT_GT(undefinedSeen, 100);
  // A missing buffer is refused as well.
  trOpInfo rec = Record(M1);
  EXPECT_EQ(GetInfoParamD(-1, 0, nullptr, 1, rec, false), -1);
  EXPECT_EQ(SetInfoParamD(-1, 0, nullptr, 1, rec), -1);
}

TEST_F(InfoParamsReal, PairsTravelAsTwoValues) {
  struct Pair {
    int32_t number, first, second;
  };
  for (const Pair& p : {Pair{124, 793, 801}, Pair{224, 3708, 3716}, Pair{236, 3752, 3760}, Pair{241, 3184, 3192}}) {
    for (int32_t c = 0; c < kClasses; ++c) {
      SCOPED_TRACE(testing::Message() << "parameter " << p.number << " on the " << kNames[c]);
      trOpInfo rec = Record(Cls(c));
      const trOpInfo before = rec;
      const double in[kInfoParamMaxValues] = {1.5, 2.5};
      ASSERT_EQ(SetInfoParamD(-1, p.number, in, 1, rec), 0);
      std::set<int32_t> changed = Changed(before, rec);
      if (c == M0) {
        for (int32_t i = 3205; i < 3213; ++i) changed.erase(i);
        changed.erase(3269), changed.erase(3270);
      }
      // The fixture's contour and pocket hold 0.5 at 3185, which the first value covers.
      for (int32_t i : changed) EXPECT_TRUE(Doubles({p.first, p.second}).count(i)) << "byte " << i;
      EXPECT_EQ(D(rec, p.first), 1.5);
      EXPECT_EQ(D(rec, p.second), 2.5);
      Values out;
      ASSERT_EQ(GetInfoParamD(-1, p.number, out.v, 1, rec, false), 0);
      EXPECT_EQ(out.v[0], 1.5);
      EXPECT_EQ(out.v[1], 2.5);
      EXPECT_EQ(out.v[2], kSentinel);
    }
  }
  // 238 is the second value of 224 alone.
  trOpInfo rec = Record(M1);
  const double in[kInfoParamMaxValues] = {7.0};
  ASSERT_EQ(SetInfoParamD(-1, 238, in, 1, rec), 0);
  Values out;
  ASSERT_EQ(GetInfoParamD(-1, 224, out.v, 1, rec, false), 0);
  EXPECT_EQ(out.v[0], D(Record(M1), 3708));
  EXPECT_EQ(out.v[1], 7.0);
}

TEST_F(InfoParamsReal, AllowancesFollowTheRecordsModeAndItsTwins) {
  struct Case {
    Cls cls;
    bool follow;  // the alternate allowances follow the primary ones
    int32_t number;
    std::set<int32_t> written;
  };
  const Case cases[] = {
      {M1, false, 2, Doubles({3572})},       {M1, false, 87, Doubles({3572})},
      {M1, true, 2, Doubles({3572, 3644})},  {M2, false, 4, Doubles({3580})},
      {M2, false, 88, Doubles({3580})},      {M4, false, 3, Doubles({3644})},
      {M4, false, 90, Doubles({3644})},      {M1, false, 5, Doubles({3652})},
      {M1, true, 89, Doubles({3652, 3580})}, {L0, false, 2, Doubles({567})},
      {L1, true, 2, Doubles({567, 639})},    {L2, false, 4, Doubles({575})},
      {L3, false, 3, Doubles({639})},        {L4, false, 5, Doubles({647})},
      {X, false, 2, {}},                     {X, false, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parameter " << c.number << " on the " << kNames[c.cls]
                                    << (c.follow ? ", following" : ""));
    SetCheckSameAsEntry(c.follow);
    trOpInfo rec = Record(c.cls);
    rec.bytes[c.cls >= L0 ? 558 : 3563] = c.follow ? 1 : 0;
    const trOpInfo before = rec;
    const double in[kInfoParamMaxValues] = {0.0625};
    EXPECT_EQ(SetInfoParamD(-1, c.number, in, 1, rec), 0);
    EXPECT_EQ(Changed(before, rec), c.written) << Offsets(Changed(before, rec));
    if (c.written.empty()) continue;
    Values out;
    EXPECT_EQ(GetInfoParamD(-1, c.number, out.v, 1, rec, false), 0);
    EXPECT_EQ(out.v[0], 0.0625);
  }
  // A mode that keeps no second value takes nothing and still answers 0.
  SetCheckSameAsEntry(false);
  trOpInfo single = Record(M1);
  PutI(single, 3555, 1);
  const trOpInfo before = single;
  const double in[kInfoParamMaxValues] = {0.5};
  EXPECT_EQ(SetInfoParamD(-1, 4, in, 1, single), 0);
  EXPECT_TRUE(Changed(before, single).empty());
}

TEST_F(InfoParamsReal, FeedsByMachineTypeAndKind) {
  struct Case {
    int32_t number;
    Cls cls;
    int32_t result, at;  // at: where the write lands (-1 nothing)
    double stored;
    bool readsBack;
  };
  const Case cases[] = {
      {6, M0, 0, 3129, 0.5, true},   {6, M1, 0, 3161, 0.5, true},   {6, M3, 0, 3162, 0.5, true},
      {6, M4, 0, 429, 0.5, true},    {6, L0, 0, 504, 0.5, true},    {6, L1, 0, 504, 0.5, true},
      {6, L2, -1, -1, 0, false},     {6, L4, -1, -1, 0, false},     {6, X, -1, -1, 0, false},
      {7, M0, 0, 3167, 0.5, false},  // a plain drill cycle reads its feed at 3129
      {7, M2, 0, 3169, 0.5, true},   {7, M4, 0, 437, 0.5, true},    {7, L0, 0, 512, 0.5, true},
      {7, L2, 0, 495, 0.25, true},   {7, L3, 0, 481, 0.5, true},    {7, L4, -1, -1, 0, false},
      {7, X, -1, -1, 0, false},      {96, M1, 0, 512, 0.5, false},  {160, X, 0, 512, 0.5, false},
      {336, L2, 0, 495, 0.25, true}, {96, M4, -1, -1, 0, false},    {160, L4, -1, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parameter " << c.number << " on the " << kNames[c.cls]);
    trOpInfo rec = Record(c.cls);
    const trOpInfo before = rec;
    const double in[kInfoParamMaxValues] = {0.5};
    EXPECT_EQ(SetInfoParamD(-1, c.number, in, 1, rec), c.result);
    std::set<int32_t> changed = Changed(before, rec);
    EXPECT_EQ(changed, c.at < 0 ? std::set<int32_t>{} : Doubles({c.at})) << Offsets(changed);
    if (c.at >= 0) EXPECT_DOUBLE_EQ(D(rec, c.at), c.stored);
    if (c.readsBack) {
      Values out;
      EXPECT_EQ(GetInfoParamD(-1, c.number, out.v, 1, rec, false), 0);
      EXPECT_DOUBLE_EQ(out.v[0], 0.5);
    }
  }
  // A lathe tap feeds at its tool's pitch and refuses a feed of its own.
  trOpInfo tap = Record(L3);
  PutI(tap, 437, 2);
  const trOpInfo before = tap;
  const double in[kInfoParamMaxValues] = {0.5};
  EXPECT_EQ(SetInfoParamD(-1, 7, in, 2, tap), -1);
  EXPECT_TRUE(Changed(before, tap).empty());
  // The feeds of a record of machine type 2 are not read either.
  Values out;
  EXPECT_EQ(GetInfoParamD(-1, 6, out.v, 1, Record(X), false), -1);
  EXPECT_EQ(GetInfoParamD(-1, 7, out.v, 1, Record(X), false), -1);
  EXPECT_TRUE(out.Untouched());
}

TEST_F(InfoParamsReal, DepthsAndTheDepthCutsThatFollow) {
  const double in[kInfoParamMaxValues] = {0.3};
  Values out;
  // 8 on a lathe record: not read; written, nothing changes and the answer is 0.
  for (Cls c : {L0, L1, L2, L3, L4}) {
    trOpInfo rec = Record(c);
    const trOpInfo before = rec;
    EXPECT_EQ(GetInfoParamD(-1, 8, out.v, 1, rec, false), -1);
    EXPECT_EQ(SetInfoParamD(-1, 8, in, 1, rec), 0);
    EXPECT_TRUE(Changed(before, rec).empty()) << kNames[c];
    EXPECT_EQ(SetInfoParamD(-1, 9, in, 1, rec), -1) << kNames[c];
    EXPECT_TRUE(Changed(before, rec).empty()) << kNames[c];
  }
  EXPECT_TRUE(out.Untouched());
  trOpInfo x = Record(X);
  EXPECT_EQ(SetInfoParamD(-1, 8, in, 1, x), -1);
  EXPECT_EQ(SetInfoParamD(-1, 9, in, 1, x), -1);
  EXPECT_EQ(std::memcmp(x.bytes, Record(X).bytes, kOpInfoSize), 0);

  // 10: the contour's step 0.3 over its depth 2 is seven cuts (six whole and 0.2 left).
  trOpInfo contour = Record(M1);
  const trOpInfo before = contour;
  ASSERT_EQ(SetInfoParamD(-1, 10, in, 1, contour), 0);
  EXPECT_DOUBLE_EQ(D(contour, 3185), 0.3);
  EXPECT_EQ(contour.get(OpInfoField<uint16_t>{3201}), 7);
  EXPECT_DOUBLE_EQ(D(contour, 3177), 2.0 / 7);
  EXPECT_DOUBLE_EQ(D(contour, 3193), 0.3 / 0.25);
  std::set<int32_t> allowed = Doubles({3185, 3177, 3193});
  allowed.insert(3201);
  allowed.insert(3202);
  for (int32_t i : Changed(before, contour)) EXPECT_TRUE(allowed.count(i)) << "byte " << i;
  ASSERT_EQ(GetInfoParamD(-1, 10, out.v, 1, contour, false), 0);
  EXPECT_DOUBLE_EQ(out.v[0], 0.3);

  // 8 raises the pocket's top to 1: depth 3 in steps of 0.5 is six cuts.
  trOpInfo pocket = Record(M2);
  const double top[kInfoParamMaxValues] = {1.0};
  ASSERT_EQ(SetInfoParamD(-1, 8, top, 1, pocket), 0);
  EXPECT_EQ(D(pocket, 410), 1.0);
  EXPECT_EQ(D(pocket, 402), -2.0);
  EXPECT_EQ(pocket.get(OpInfoField<uint16_t>{3201}), 6);
  EXPECT_DOUBLE_EQ(D(pocket, 3177), 0.5);
  ASSERT_EQ(GetInfoParamD(-1, 8, out.v, 1, pocket, false), 0);
  EXPECT_EQ(out.v[0], 1.0);

  // 9 lowers the surface's bottom to -0.2: a range of at most one step takes the range.
  trOpInfo surface = Record(M4);
  const double bottom[kInfoParamMaxValues] = {-0.2};
  ASSERT_EQ(SetInfoParamD(-1, 9, bottom, 1, surface), 0);
  EXPECT_EQ(D(surface, 402), -0.2);
  EXPECT_DOUBLE_EQ(D(surface, 3244), 0.2);
  ASSERT_EQ(GetInfoParamD(-1, 9, out.v, 1, surface, false), 0);
  EXPECT_EQ(out.v[0], -0.2);

  // 9 on a drill: the bore levels follow the new depth (1.5 in steps of 0.3: five levels).
  trOpInfo drill = Record(M0);
  const double deeper[kInfoParamMaxValues] = {-1.5};
  ASSERT_EQ(SetInfoParamD(-1, 9, deeper, 1, drill), 0);
  EXPECT_EQ(drill.get(OpInfoField<uint16_t>{3269}), 5);
  EXPECT_DOUBLE_EQ(D(drill, 3205), 0.3);
  ExpectDrillSteps(drill);
  // The drill's bore radial step (3197) shares bytes with a contour's cut count: it survives.
  EXPECT_EQ(D(drill, 3197), D(Record(M0), 3197));
}

TEST_F(InfoParamsReal, ToolRelativeValues) {
  Values out;
  // 11: the pocket's style 2 keeps the step-over at 3230, others at 3326. A stored 0.5 is a
  // quarter of an inch with the flag and tool 1 (diameter 0.5), and stays 0.5 without it.
  trOpInfo pocket = Record(M2);
  PutD(pocket, 3230, 0.5);
  ASSERT_EQ(GetInfoParamD(-1, 11, out.v, 1, pocket, true), 0);
  EXPECT_DOUBLE_EQ(out.v[0], 0.25);
  ASSERT_EQ(GetInfoParamD(-1, 11, out.v, 1, pocket, false), 0);
  EXPECT_DOUBLE_EQ(out.v[0], 0.5);
  ASSERT_EQ(GetInfoParamD(-1, 11, out.v, 2, pocket, true), 0);  // a lathe tool: no diameter
  EXPECT_DOUBLE_EQ(out.v[0], 0.5);
  const double quarter[kInfoParamMaxValues] = {0.125};
  pocket = Record(M2);
  trOpInfo before = pocket;
  ASSERT_EQ(SetInfoParamD(-1, 11, quarter, 1, pocket), 0);
  EXPECT_EQ(Changed(before, pocket), Doubles({3230}));
  EXPECT_DOUBLE_EQ(D(pocket, 3230), 0.25);
  PutI(pocket, 3213, 1);
  before = pocket;
  ASSERT_EQ(SetInfoParamD(-1, 11, quarter, 1, pocket), 0);
  EXPECT_EQ(Changed(before, pocket), Doubles({3326}));
  ASSERT_EQ(GetInfoParamD(-1, 11, out.v, 1, pocket, false), 0);
  EXPECT_DOUBLE_EQ(out.v[0], 0.25);
  for (Cls c : {M0, M1, M3, M4, L0, X}) {
    trOpInfo rec = Record(c);
    EXPECT_EQ(SetInfoParamD(-1, 11, quarter, 1, rec), -2) << kNames[c];
    EXPECT_EQ(std::memcmp(rec.bytes, Record(c).bytes, kOpInfoSize), 0) << kNames[c];
  }

  // 193 reads 3230 as it stands and stores a length as a fraction.
  trOpInfo contour = Record(M1);
  before = contour;
  ASSERT_EQ(SetInfoParamD(-1, 193, quarter, 1, contour), 0);
  EXPECT_EQ(Changed(before, contour), Doubles({3230}));
  EXPECT_DOUBLE_EQ(D(contour, 3230), 0.25);
  ASSERT_EQ(GetInfoParamD(-1, 193, out.v, 1, contour, true), 0);
  EXPECT_DOUBLE_EQ(out.v[0], 0.25);

  // 362: the drill's radial step, as 11.
  trOpInfo drill = Record(M0);
  before = drill;
  ASSERT_EQ(SetInfoParamD(-1, 362, quarter, 1, drill), 0);
  EXPECT_EQ(Changed(before, drill), Doubles({3197}));
  EXPECT_DOUBLE_EQ(D(drill, 3197), 0.25);
  ASSERT_EQ(GetInfoParamD(-1, 362, out.v, 1, drill, true), 0);
  EXPECT_DOUBLE_EQ(out.v[0], 0.125);
  EXPECT_EQ(GetInfoParamD(-1, 362, out.v, 1, Record(M2), true), -2);
  EXPECT_EQ(GetInfoParamD(-1, 362, out.v, 1, Record(L3), true), -1);

  // 14 is kept over the cutting diameter; 227 and 290 over the radius.
  struct Scaled {
    int32_t number, at;
    int16_t tool;
    double stored;
  };
  for (const Scaled& s : {Scaled{14, 3350, 1, 0.25}, Scaled{14, 3350, 2, 0.125}, Scaled{227, 3728, 1, 0.5},
                          Scaled{290, 3728, 1, 0.5}}) {
    for (Cls c : {M1, L0, X}) {
      SCOPED_TRACE(testing::Message() << "parameter " << s.number << " tool " << s.tool << " on the " << kNames[c]);
      trOpInfo rec = Record(c);
      const trOpInfo start = rec;
      ASSERT_EQ(SetInfoParamD(-1, s.number, quarter, s.tool, rec), 0);
      EXPECT_EQ(Changed(start, rec), Doubles({s.at}));
      EXPECT_DOUBLE_EQ(D(rec, s.at), s.stored);
      ASSERT_EQ(GetInfoParamD(-1, s.number, out.v, s.tool, rec, false), 0);
      EXPECT_DOUBLE_EQ(out.v[0], 0.125);
    }
  }
}

TEST_F(InfoParamsReal, StepOverRulesComeFromTheStoredProcess) {
  Values out;
  // 16: process 1's step fraction 0.4 of tool 1's diameter 0.5; no process gives -1.
  struct Case {
    int16_t process;
    double p16, p218;
  };
  // 218: twice the radius less (the radius less the entry 0.2 of the diameter, 0.15).
  for (const Case& c : {Case{1, 0.2, 0.35}, Case{-1, -1, 1.5}, Case{0, -1, 1.5}, Case{100, -1, 1.5},
                        Case{-7, -1, 1.5}, Case{2, -1, 1.5}}) {
    ASSERT_EQ(GetInfoParamD(c.process, 16, out.v, 1, Record(M1), false), 0) << c.process;
    EXPECT_DOUBLE_EQ(out.v[0], c.p16) << c.process;
    ASSERT_EQ(GetInfoParamD(c.process, 218, out.v, 1, Record(M1), false), 0) << c.process;
    EXPECT_DOUBLE_EQ(out.v[0], c.p218) << c.process;
  }
  // The writes store on the record handed in, for its tool, and return at once: a drill record
  // whose levels are out of date keeps them.
  trOpInfo pocket = Record(M2);
  trOpInfo before = pocket;
  const double step[kInfoParamMaxValues] = {0.1};
  ASSERT_EQ(SetInfoParamD(1, 16, step, 1, pocket), 0);
  const double entry[kInfoParamMaxValues] = {0.4};
  ASSERT_EQ(SetInfoParamD(1, 218, entry, 1, pocket), 0);
  EXPECT_EQ(Changed(before, pocket), Doubles({3366, 3512}));
  EXPECT_DOUBLE_EQ(D(pocket, 3366), 0.2);
  EXPECT_DOUBLE_EQ(D(pocket, 3512), 0.3);  // (0.25 - (0.5 - 0.4)) / 0.5
  for (Cls c : {M0, M3, L2, X}) {
    trOpInfo rec = Record(c);
    rec.set(OpInfoField<uint16_t>{3269}, uint16_t(9));
    before = rec;
    EXPECT_EQ(SetInfoParamD(1, 16, step, 1, rec), 0) << kNames[c];
    EXPECT_EQ(SetInfoParamD(1, 218, entry, 1, rec), 0) << kNames[c];
    EXPECT_TRUE(Changed(before, rec).empty()) << kNames[c];
  }
  trOpInfo lathe = Record(M1);
  before = lathe;
  EXPECT_EQ(SetInfoParamD(-1, 16, step, 2, lathe), 0);
  EXPECT_TRUE(Changed(before, lathe).empty());
}

TEST_F(InfoParamsReal, ConditionalPlacesAndRefusedValues) {
  Values out;
  const double v[kInfoParamMaxValues] = {0.75};
  const double negative[kInfoParamMaxValues] = {-0.75};
  // 245: kinds 1 and 2 at 3547, the surface at 3328; a negative value or a lathe record -1.
  struct Case {
    int32_t number;
    Cls cls;
    const double* in;
    int32_t result, at;
  };
  const Case cases[] = {
      {245, M1, v, 0, 3547},         {245, M2, v, 0, 3547},      {245, M4, v, 0, 3328},
      {245, M0, v, 0, -1},           {245, M3, v, 0, -1},        {245, M1, negative, -1, -1},
      {245, M4, negative, -1, -1},   {245, L0, v, -1, -1},       {245, X, v, -1, -1},
      {350, M1, v, 0, 712},          {350, L0, v, 0, 712},       {379, L0, v, 0, 759},
      {379, L1, v, -1, -1},          {379, M1, v, -1, -1},       {383, L2, v, 0, 601},
      {383, L0, v, -1, -1},          {383, M2, v, -1, -1},       {253, X, v, 0, -1},
      {258, X, v, 0, -1},            {213, X, v, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parameter " << c.number << " on the " << kNames[c.cls] << " with "
                                    << c.in[0]);
    trOpInfo rec = Record(c.cls);
    const trOpInfo before = rec;
    EXPECT_EQ(SetInfoParamD(-1, c.number, c.in, 1, rec), c.result);
    std::set<int32_t> want = c.at < 0 ? std::set<int32_t>{} : Doubles({c.at});
    if (c.number == 350) want.insert(711);
    EXPECT_EQ(Changed(before, rec), want) << Offsets(Changed(before, rec));
    if (c.at >= 0) EXPECT_EQ(D(rec, c.at), c.in[0]);
    if (c.number == 350) EXPECT_EQ(rec.bytes[711], 1);
  }
  // 379 is written only; 383 reads 601 on every record; 245 reads where it writes.
  EXPECT_EQ(GetInfoParamD(-1, 379, out.v, 1, Record(L0), false), -1);
  EXPECT_TRUE(out.Untouched());
  ASSERT_EQ(GetInfoParamD(-1, 383, out.v, 1, Record(M2), false), 0);
  EXPECT_EQ(out.v[0], D(Record(M2), 601));
  ASSERT_EQ(GetInfoParamD(-1, 245, out.v, 1, Record(M4), false), 0);
  EXPECT_EQ(out.v[0], D(Record(M4), 3328));
  ASSERT_EQ(GetInfoParamD(-1, 350, out.v, 1, Record(X), false), 0);
  EXPECT_EQ(out.v[0], D(Record(X), 712));
  for (Cls c : {M0, M3, L1, X}) {
    Values none;
    EXPECT_EQ(GetInfoParamD(-1, 245, none.v, 1, Record(c), false), -1) << kNames[c];
    EXPECT_TRUE(none.Untouched());
  }
  // 253 to 258 on machine type 2 succeed without reading.
  Values none;
  EXPECT_EQ(GetInfoParamD(-1, 255, none.v, 1, Record(X), false), 0);
  EXPECT_TRUE(none.Untouched());
  // The depth-block numbers follow the contour's block mode: 265 with mode 2, 271 with any.
  trOpInfo contour = Record(M1);
  EXPECT_EQ(GetInfoParamD(-1, 265, out.v, 1, contour, false), -1);
  PutI(contour, 3238, 1);
  EXPECT_EQ(GetInfoParamD(-1, 265, out.v, 1, contour, false), -1);
  ASSERT_EQ(GetInfoParamD(-1, 271, out.v, 1, contour, false), 0);
  EXPECT_EQ(out.v[0], D(contour, 3294));
  PutI(contour, 3238, 2);
  ASSERT_EQ(SetInfoParamD(-1, 265, v, 1, contour), 0);
  EXPECT_EQ(D(contour, 3242), 0.75);
  EXPECT_EQ(SetInfoParamD(-1, 268, v, 1, contour), -1);
}

TEST_F(InfoParamsReal, TheParameterBlocksValuesAreCopiedOutAndBack) {
  struct Value {
    int32_t number, inBlock;
  };
  for (const Value& value : {Value{384, 0}, Value{385, 8}, Value{386, 17}, Value{387, 25}}) {
    for (int32_t c = 0; c < kClasses; ++c) {
      SCOPED_TRACE(testing::Message() << "parameter " << value.number << " on the " << kNames[c]);
      trOpInfo rec = Record(Cls(c));
      const trOpInfo before = rec;
      const double in[kInfoParamMaxValues] = {3.25};
      Values out;
      if (c == M3 || (c >= L0 && c <= L4)) {
        EXPECT_EQ(GetInfoParamD(-1, value.number, out.v, 1, rec, false), -3);
        EXPECT_TRUE(out.Untouched());
        EXPECT_EQ(SetInfoParamD(-1, value.number, in, 1, rec), -3);
        EXPECT_TRUE(Changed(before, rec).empty());
        continue;
      }
      // The block lies at 554 in surface records and at 492 in the others.
      const int32_t at = (c == M4 ? 554 : 492) + value.inBlock;
      ASSERT_EQ(SetInfoParamD(-1, value.number, in, 1, rec), 0);
      EXPECT_EQ(Changed(before, rec), Doubles({at})) << Offsets(Changed(before, rec));
      uint8_t block[kInfoParamBlockSize];
      GetExtendedBlock(block, rec);
      EXPECT_EQ(ReadLE<double>(block + value.inBlock), 3.25);
      ASSERT_EQ(GetInfoParamD(-1, value.number, out.v, 1, rec, false), 0);
      EXPECT_EQ(out.v[0], 3.25);
    }
  }
}

TEST_F(InfoParamsReal, TheBoreLevelsAreRecountedAfterEveryWriteButTheProcessRules) {
  trOpInfo drill = Record(M0);
  drill.set(OpInfoField<uint16_t>{3269}, uint16_t(9));  // out of date
  const double v[kInfoParamMaxValues] = {0.2};
  trOpInfo untouched = drill;
  ASSERT_EQ(SetInfoParamD(1, 16, v, 1, drill), 0);
  ASSERT_EQ(SetInfoParamD(1, 218, v, 1, drill), 0);
  EXPECT_TRUE(Changed(untouched, drill).empty());
  // A refused write changes nothing either.
  ASSERT_EQ(SetInfoParamD(-1, 11, v, 1, drill), -2);
  EXPECT_TRUE(Changed(untouched, drill).empty());
  // A write through the common exit recounts them: 366 sets the Z step to 0.2, five levels.
  ASSERT_EQ(SetInfoParamD(-1, 366, v, 1, drill), 0);
  EXPECT_EQ(drill.get(OpInfoField<uint16_t>{3269}), 5);
  EXPECT_DOUBLE_EQ(D(drill, 3205), 0.2);
  // The helix cycle steps by its Z step in one level.
  PutI(drill, 3109, 15);
  const double clearance[kInfoParamMaxValues] = {0.1};
  ASSERT_EQ(SetInfoParamD(-1, 0, clearance, 1, drill), 0);
  EXPECT_EQ(drill.get(OpInfoField<uint16_t>{3269}), 1);
  EXPECT_DOUBLE_EQ(D(drill, 3205), 0.2);
}

TEST_F(InfoParamsReal, NoNarrowTextParameters) {
  char text[16] = "unchanged";
  for (int32_t c = 0; c < kClasses; ++c) {
    trOpInfo rec = Record(Cls(c));
    EXPECT_EQ(GetInfoParamS(1, 9999, text, 1, rec), 0);
    EXPECT_EQ(SetInfoParamS(1, 9999, "x", 1, rec), 0);
    for (int32_t n : {0, 1, 117, 390, 429, 9998}) {
      EXPECT_EQ(GetInfoParamS(1, n, text, 1, rec), -1) << n;
      EXPECT_EQ(SetInfoParamS(1, n, "x", 1, rec), -1) << n;
    }
    EXPECT_EQ(std::memcmp(rec.bytes, Record(Cls(c)).bytes, kOpInfoSize), 0);
  }
  EXPECT_STREQ(text, "unchanged");
}

}  // namespace
