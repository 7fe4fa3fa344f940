#pragma once
// Drill hole expansion: a mill drill operation stores one POINT per hole; for a replay each hole
// becomes real moves (a traverse at the clearance height, a rapid down to the R level, the feed
// and rapid moves of the drill cycle, a rapid to the retract height) framed by the markers
// "MRK.PI.StartMillDrillHole" and "MRK.PI.EndMillDrillHole". Custom drill cycles take part
// through callbacks registered for the operation's custom type name.
#include <cstdint>
#include <memory>

class CPath;
class ProgItr;
struct trOpInfo;

inline constexpr const char* kMrkStartDrillHole = "MRK.PI.StartMillDrillHole";
inline constexpr const char* kMrkEndDrillHole = "MRK.PI.EndMillDrillHole";
inline constexpr const char* kMrkDrillHoleRLevel = "MRK.PI.MillDrillHoleRLevel";

// The per-hole record handed to hole expanders and plug-ins (byte offsets fixed).
#pragma pack(push, 1)
struct MDrillPos {
  int32_t HoleIndex = 0;
  int32_t reserved0 = 0;
  double StartZ = 0;
  double RLevel = 0;
  double RetractZ = 0;
  double X = 0;
  double Y = 0;
  double BottomZ = 0;
  int32_t Flag = 0;
  int32_t reserved1 = 0;
  CPath* Path = nullptr;
};
#pragma pack(pop)
static_assert(sizeof(MDrillPos) == 72);

// A hole expander writes the moves of one hole into the record's path.
using DrillHoleExpander = int32_t (*)(int16_t op, MDrillPos& pos);

// R level and retract height of a standard mill drill record: the clearance at byte 49 and the
// operation's start Z; two zeros for any other operation.
void GetOpDrillPlanes(int16_t op, double planes[2]);
// A mill drill record whose cycle is not a milled bore (12, 13, 15).
bool IsStdMillDrillInfo(const trOpInfo& info);
bool IsDrillCycleMillBore(int32_t cycle);
// The Z of the end of the operation's last stored motion; 0 without a toolpath or when the
// operation ends off the part.
double GetOpEndZ(int16_t op);

class DrillPlaneGetter {
 public:
  explicit DrillPlaneGetter(int16_t op);
  virtual ~DrillPlaneGetter() = default;
  virtual void get(int16_t op, MDrillPos& pos) = 0;
  double planes[2] = {0, 0};
};
class DefaultDrillPlaneGetter : public DrillPlaneGetter {
 public:
  using DrillPlaneGetter::DrillPlaneGetter;
  void get(int16_t op, MDrillPos& pos) override;
};
class CustomDrillPlaneGetter : public DrillPlaneGetter {
 public:
  CustomDrillPlaneGetter(int16_t op, int32_t (*callback)(int32_t, int64_t));
  void get(int16_t op, MDrillPos& pos) override;

 private:
  int32_t (*callback_)(int32_t, int64_t);
};
std::unique_ptr<DrillPlaneGetter> MakeDrillPlaneGetter(int16_t op);
DrillHoleExpander GetDrillHoleExpander(int16_t op);

// The built-in cycle of one hole (or the "cbCustomDrillCycleToolpath" callback for cycle 14);
// always 0.
int32_t ExpandMillDrillPos(int16_t op, MDrillPos& pos);
// Every hole of source appended to dest. A null expander means GetDrillHoleExpander(op).
void ExpandMillDrillPath(CPath& source, CPath& dest, bool flag, int16_t op, DrillHoleExpander expander);
// The iterator's expansion: its whole-path drill hook when set, else ExpandMillDrillPath with
// its switch 10 and its per-hole hook.
void ExpandFlowDrillOp(ProgItr& itr, int16_t op, CPath& source, CPath& dest);

// Plug-in entry points: -1 operation status not 2, -2 not a mill drill operation, -3 missing
// path or record, -4 a record without a path; else 0 (or the expander's answer).
int32_t qv_ExpandMDrillPath(CPath* source, CPath* dest, int32_t flag, int16_t op);
int32_t qv_ExpandMDrillPos(int16_t op, MDrillPos* pos);
