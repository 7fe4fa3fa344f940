#pragma once
// The options of one side (retract or approach) of a link on a rotary-head machine: how many
// stages the side has, where each ends, when the rotary axes turn, at which stage
// tool-centre-point mode changes. The machine's rotary-head link settings decide, with a few
// overrides of the operation. The rotary-table links take their tilted-tool level from here.
#include <cstdint>
#include <memory>

class CMachDef;
class MachRot;
namespace RotHead_InterOp {
struct trRotInfo;
}

#pragma pack(push, 1)
// The operation's own link rules (44 bytes, twice in the operation record: between operations
// and between instances). Values are part units, used as they stand.
struct RotHeadOpOverride {
  int32_t type = 0;  // 0 the machine decides short or long; 1 short; other long
  int32_t kind1 = 0;  // stage-1 rule (0: the machine's); 1 and 3 act as 4
  int32_t kind2 = 0;
  int32_t kind3 = 0;
  double value1 = 0;
  double value2 = 0;
  double value3 = 0;
  int32_t tcp = 0;  // 0 the machine's; 2, 3, 4 stage 1, 2, 3; other: at no stage
};
#pragma pack(pop)
static_assert(sizeof(RotHeadOpOverride) == 44, "the operation's rotary-head override is 44 bytes");
// The link override of an operation (the instance override when instance is set); false when
// the operation has none.
bool GetOpRotHeadOverride(int16_t op, bool instance, RotHeadOpOverride& out);

// Metres to part units: 39.37007874 in an inch part, 1000 in a metric part.
double RotHeadUnitFactor();
// Machine level kinds as the stage rules read them: 0 -> 6, 1 -> 5, 2 -> 2, 3 -> 3, 4 -> 4,
// 5 -> 4, any other -> 5.
int32_t MapLevelKind(int32_t kind);
// An override's tcp field as a stage: 2 -> 1, 3 -> 2, 4 -> 3, other -> 0.
int32_t MapTCPOverride(int32_t tcp);

class CRotHeadPathOptions {
 public:
  CRotHeadPathOptions(bool shortLink, int32_t op, int32_t isRetract, int32_t tcpStage, const CMachDef* machDef,
                      const RotHeadOpOverride* override);
  virtual ~CRotHeadPathOptions() = default;

  virtual int32_t StageCount() const = 0;
  virtual bool IsApproach() const = 0;
  // Sets the level at which stage 2 or 3 ends, or leaves it unchanged.
  virtual void ResolveLevel(double& level, int32_t stage, MachRot& rot) const = 0;
  virtual bool IsNewTool() const { return false; }
  virtual bool EmitsToolEvent() const { return false; }
  virtual bool EndsAtAbsoluteLevel() const { return StageCount() != 1 && StageCount() != 2; }
  virtual int32_t RotaryOrder() const;

  // The level of the second tool-axis move of stage 1, z being where the first one ended.
  double FirstStageLevel(double z) const;

  const CMachDef* machDef;  // not owned
  bool shortLink;
  int32_t op;
  int32_t isRetract;
  int32_t tcpStage;
  const RotHeadOpOverride* override;  // not owned; null: none

 protected:
  const RotHead_InterOp::trRotInfo& info() const;
  // The stage-2 rule of the new-tool classes (the override's kind2 when not 0); returns the code.
  void ApplyStage2Rule(double& level, MachRot& rot, bool withOverride) const;
};

// Applies a stage rule: code 1 the turret home level, 2 the value, 3 the tilted-tool level;
// anything else leaves the level.
void ApplyLevelCode(int32_t code, double value, double& level, MachRot& rot);

class CRotHeadNewToolApproachOptions : public CRotHeadPathOptions {
 public:
  CRotHeadNewToolApproachOptions(int32_t op, int32_t tcpStage, const CMachDef* machDef,
                                 const RotHeadOpOverride* override);
  int32_t StageCount() const override { return 2; }
  bool IsApproach() const override { return true; }
  void ResolveLevel(double& level, int32_t stage, MachRot& rot) const override;
  bool IsNewTool() const override { return true; }
};

class CRotHeadNewToolRetractOptions : public CRotHeadPathOptions {
 public:
  CRotHeadNewToolRetractOptions(int32_t op, int32_t tcpStage, const CMachDef* machDef,
                                const RotHeadOpOverride* override);
  int32_t StageCount() const override { return 2; }
  bool IsApproach() const override { return false; }
  void ResolveLevel(double& level, int32_t stage, MachRot& rot) const override;
  bool IsNewTool() const override { return true; }
  bool EmitsToolEvent() const override { return true; }
};

class CRotHeadSameToolApproachOptions : public CRotHeadPathOptions {
 public:
  CRotHeadSameToolApproachOptions(bool shortLink, int32_t op, int32_t tcpStage, double refLevel,
                                  const CMachDef* machDef, const RotHeadOpOverride* override);
  int32_t StageCount() const override;
  bool IsApproach() const override { return true; }
  void ResolveLevel(double& level, int32_t stage, MachRot& rot) const override;
  double refLevel;  // where the retract of the same link ended (machine frame of the link position)
};

class CRotHeadSameToolRetractOptions : public CRotHeadPathOptions {
 public:
  CRotHeadSameToolRetractOptions(bool shortLink, int32_t op, int32_t tcpStage, const CMachDef* machDef,
                                 const RotHeadOpOverride* override);
  int32_t StageCount() const override;
  bool IsApproach() const override { return false; }
  void ResolveLevel(double& level, int32_t stage, MachRot& rot) const override;
  bool EndsAtAbsoluteLevel() const override;

 protected:
  // The code and value of the stage-3 rule.
  virtual void Stage3Rule(int32_t& code, double& value) const;
};

class CRotHeadSameToolOffsetChangeApproachOptions : public CRotHeadPathOptions {
 public:
  CRotHeadSameToolOffsetChangeApproachOptions(bool shortLink, int32_t op, int32_t tcpStage, double refLevel,
                                              const CMachDef* machDef);
  int32_t StageCount() const override;
  bool IsApproach() const override { return true; }
  void ResolveLevel(double& level, int32_t stage, MachRot& rot) const override;
  int32_t RotaryOrder() const override;
  double refLevel;
};

class CRotHeadSameToolOffsetChangeRetractOptions : public CRotHeadSameToolRetractOptions {
 public:
  CRotHeadSameToolOffsetChangeRetractOptions(bool shortLink, int32_t op, int32_t tcpStage, const CMachDef* machDef);
  int32_t StageCount() const override;
  int32_t RotaryOrder() const override;

 protected:
  void Stage3Rule(int32_t& code, double& value) const override;
};

class CRotHeadSameToolProgStopApproachOptions : public CRotHeadPathOptions {
 public:
  CRotHeadSameToolProgStopApproachOptions(bool shortLink, int32_t op, int32_t tcpStage, double refLevel,
                                          const CMachDef* machDef);
  int32_t StageCount() const override;
  bool IsApproach() const override { return true; }
  void ResolveLevel(double& level, int32_t stage, MachRot& rot) const override;
  double refLevel;
};

class CRotHeadSameToolProgStopRetractOptions : public CRotHeadSameToolRetractOptions {
 public:
  CRotHeadSameToolProgStopRetractOptions(bool shortLink, int32_t op, int32_t tcpStage, const CMachDef* machDef);
  int32_t StageCount() const override;

 protected:
  void Stage3Rule(int32_t& code, double& value) const override;
};

std::shared_ptr<CRotHeadPathOptions> MakeRotHeadRetractOptions(bool shortLink, int32_t op, bool progStop,
                                                               bool offsetChange, int32_t tcpStage,
                                                               const CMachDef* machDef);
std::shared_ptr<CRotHeadPathOptions> MakeRotHeadApproachOptions(bool shortLink, int32_t op, bool progStop,
                                                                bool offsetChange, double refLevel, int32_t tcpStage,
                                                                const CMachDef* machDef,
                                                                const RotHeadOpOverride* override);

// Short or long link, asked with the current side's rotation and the next side's.
bool IsShortRotHeadLink(MachRot& fromRot, MachRot& toRot, bool offsetChange, bool progStop,
                        const RotHeadOpOverride* override, const CMachDef& machDef);
// The machine's TCP stage for a side whose toolpath does (ijk) or does not carry tool axes; 0 for
// a setting outside 1 to 3.
int32_t MachTCPChange(bool ijk, const CMachDef& def);
// The stage of the TCP change of each side; both follow the next operation's override.
int32_t RetractTCPStage(int16_t curOp, int16_t nextOp, const CMachDef& machDef);
int32_t ApproachTCPStage(int16_t curOp, int16_t nextOp, const CMachDef& machDef);

// The tool-tip level with the head at home: the turret group's origin in the work piece's frame,
// less the tool offset of the rotation's chain at its angles.
double TurretHomeLevel(MachRot& rot);
// The work piece's part-offset Z; for a tilted tool (tool-axis Z below 0.99999974) plus the reach
// of the tool's shape along (-k, -sqrt(i^2 + j^2), 0).
double TiltedToolLevel(MachRot& rot);
