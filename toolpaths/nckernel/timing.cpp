#include "toolpaths/nckernel/timing.h"

#include <cstring>
#include <iomanip>
#include <ostream>
#include <string>

#include "document/opcreate/debug_switches.h"
#include "toolpaths/nckernel/kernel_clock.h"

namespace {

NC_Timing gTiming = {};  // static storage: zero before any code runs
NC_TimingCounter (&gCounters)[kProfileCounterCount] = gTiming.counters;

const char* const kLabels[kProfileCounterCount] = {
    "DUZ3 TOTAL TIME", "OrderPath", "OP_SortLoop", "OP_AddFeature", "OP_CleanUp",
    "SortLoop_Dumpster", "SortLoop_Connect", "SortLoop_LConnect", "SortLoop_Malloc", "Dumpster_FndCFeat",
    "CU_RemoveSelfInt", "RSI_smooth", "eSquiggle", "eSpike", "eFitLine",
    "eFitArc", "CutFacets", "", "PS_Tessellate", "Offset",
    "CREATE ARCS", "CA_CutFacets", "CA_SortLoop", "CA_CreatePath", "ToolInterfer",
    "CU_Merge", "CU_OneGroup", "CU_InsertFeature", "CU_IntBuckets", "CU_IntFeature",
    "CU_GlobalParam", "CU_RemoveLoops", "eRL_CreateSegs", "eRL_ConnectSegs", "eCS_BuildTree",
    "eCS_TraverseTree", "SafetyNet", "Smooth", "SPLIT LOOPS", "SL_Split",
    "SL_Self", "SL_Others", "SL_InsertSplits", "FindContainment", "Loop_MinDist",
    "Loop_MinDist_Feat", "Anything", "Anything_1", "Anything_2", "Anything_3"};

bool InRange(int32_t i) { return i >= 0 && i < kProfileCounterCount; }
bool Timing() { return GetDebugSwitches().found != 0; }
// The three slots no stage times; they report zero whatever a caller does.
bool Unused(int32_t i) { return i == 17 || i == 21 || i == 46; }

// Five spaces and the name padded to 23 characters, then seconds, percent and count.
void WriteLine(std::ostream& out, int32_t i, const char* label) {
  std::string name = std::string("     ") + label;
  if (name.size() < 23) name.append(23 - name.size(), ' ');
  const NC_TimingCounter& c = gCounters[i];
  out << name << std::setw(10) << c.seconds << std::setw(12) << c.percent << std::setw(20) << c.count << '\n';
}

}  // namespace

NC_Timing& ProfileTiming() { return gTiming; }
NC_TimingCounter* ProfileCounter(int32_t i) { return InRange(i) ? &gCounters[i] : nullptr; }
const char* ProfileCounterLabel(int32_t i) { return InRange(i) ? kLabels[i] : ""; }

void StartProfileCounter(int32_t i) {
  if (!Timing() || !InRange(i) || Unused(i)) return;
  gCounters[i].count += 1;
  gCounters[i].startTick = NC_ClockTicks();
}

void StopProfileCounter(int32_t i) {
  if (!Timing() || !InRange(i) || Unused(i)) return;
  NC_TimingCounter& c = gCounters[i];
  c.stopTick = NC_ClockTicks();
  c.totalTicks += int32_t(c.stopTick - c.startTick);
}

void ResetProfileCounter(int32_t i) {
  if (InRange(i)) std::memset(&gCounters[i], 0, sizeof(NC_TimingCounter));
}

void ResetProfileCounters() {
  for (int32_t i = 0; i < kProfileCounterCount; ++i) ResetProfileCounter(i);
}

double GetProfileSeconds(int32_t i) { return InRange(i) ? gCounters[i].totalTicks / 1000.0 : 0.0; }

double ProfileStageSeconds() {
  double sum = 0;
  for (int32_t i = 1; i < kProfileCounterCount; ++i) sum += gCounters[i].seconds;
  return sum;
}

void WriteProfileReport(std::ostream* out) {
  for (int32_t i = 0; i < kProfileCounterCount; ++i) gCounters[i].seconds = GetProfileSeconds(i);
  const double total = gCounters[kProfileTotal].seconds;
  if (total >= 0.001)
    for (NC_TimingCounter& c : gCounters) c.percent = c.seconds * 100 / total;
  if (!out) return;
  std::ostream& s = *out;
  s << '\n' << "      ORIGIN                 TIME      PERCENT            COUNT " << '\n'
    << "     --------               ------    ---------          -------" << "\n\n";
  // Groups of stages; a stage may appear in two groups, under a second spelling.
  struct Row {
    int32_t i;
    const char* label;
  };
  const std::initializer_list<Row> groups[] = {
      {{0, nullptr}},
      {{18, nullptr}, {19, nullptr}, {16, nullptr}, {1, nullptr}, {36, nullptr}, {24, nullptr}, {37, nullptr}},
      {{1, "ORDER PATH"}, {2, nullptr}, {3, nullptr}, {4, nullptr}},
      {{5, nullptr}, {6, nullptr}, {7, nullptr}, {8, nullptr}},
      {{9, nullptr}},
      {{10, nullptr}, {11, nullptr}},
      {{12, nullptr}, {13, nullptr}, {14, nullptr}, {15, nullptr}},
      {{20, nullptr}, {21, nullptr}, {22, nullptr}, {23, nullptr}},
      {{4, "OP_CLEAN UP"}, {10, nullptr}, {25, nullptr}, {26, nullptr}, {27, nullptr}, {28, nullptr},
       {29, nullptr}, {30, nullptr}, {31, nullptr}},
      {{32, nullptr}, {33, nullptr}, {34, nullptr}, {35, nullptr}},
      {{38, nullptr}, {39, nullptr}, {40, nullptr}, {41, nullptr}, {42, nullptr}},
      {{43, nullptr}},
      {{44, nullptr}, {45, nullptr}},
      {{46, nullptr}, {47, nullptr}, {48, nullptr}, {49, nullptr}}};
  for (const auto& g : groups) {
    for (const Row& r : g) WriteLine(s, r.i, r.label ? r.label : kLabels[r.i]);
    s << '\n';
  }
}
