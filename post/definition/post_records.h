#pragma once
// The records of a post definition whose model form and native form agree member for member:
// command words, the general value records of the NC program's form and the compiled program's
// argument record. Both the definition model (`Korvanex::Posting`) and the native tables
// (`Korvanex::PostEngine`) use these types; the records that differ (formats, feed-rate types,
// drilling cycles, the compiled program, the contact list) are declared in each namespace.
#include <cstdint>
#include <string>
#include <vector>

namespace Korvanex::PostEngine {

// Enumerations of the definition model, stored with the model's numeric values.
using FormatType = int32_t;
using FormatSign = int32_t;
using Origin = int32_t;
using WFOUseTypes = int32_t;
using InsufficentWFOResponceModes = int32_t;
using DrillCycleType = int32_t;
using DrillCancelType = int32_t;
using DrillDepthValueFormat = int32_t;
using WorkplaneOriginType = int32_t;
using WorkplaneAlignmentType = int32_t;
using RotaryAxisOutputModes = int32_t;
using ProgSubArgumentType = int32_t;
using KeywordType = int32_t;

// A cycle that is known by its name alone: it is never entered in the by-type map.
inline constexpr DrillCycleType kDrillCycleByNameOnly = -2;
// An argument or return type of this value is boolean; every other value is numeric.
inline constexpr int32_t kProgSubBoolean = 2;

// One NC code word.
struct Command {
  std::string letter;
  int32_t number = 0;
  bool modality = true;
  int32_t modalGroup = 0;
  bool useNumber = true;  // the number is written after the letter
  bool operator==(const Command&) const = default;
};

struct LinearMovementCommands {
  Command Rapid;
  Command Feed;
  bool operator==(const LinearMovementCommands&) const = default;
};

struct ModeCommandData {
  std::string modeName;
  LinearMovementCommands commands;
  bool operator==(const ModeCommandData&) const = default;
};

struct RotaryAxisOutputInfo {
  std::string name;
  RotaryAxisOutputModes mode = 0;
  bool operator==(const RotaryAxisOutputInfo&) const = default;
};

struct Coolant {
  int32_t coolantType = 0;
  Command coolOn;
  Command coolOff;
  bool operator==(const Coolant&) const = default;
};

struct SpindleControl {
  std::string label;
  Command forward;
  Command reverse;
  Command off;
  double maxRPM = 0.0;
  std::vector<Coolant> coolants;
  bool operator==(const SpindleControl&) const = default;
};

struct ToolChange {
  std::string toolLabel;
  Command toolChange;
  bool operator==(const ToolChange&) const = default;
};

struct TableItem {
  int32_t speed = 0;
  std::string code;
  bool operator==(const TableItem&) const = default;
};

struct Table {
  int32_t index = 0;
  std::vector<TableItem> table;
  bool operator==(const Table&) const = default;
};

struct MiscCodeItem {
  std::string name;
  std::string code;  // what the miscellaneous-code lookup returns
  bool operator==(const MiscCodeItem&) const = default;
};

struct WFORange {
  Command code;
  int32_t startNumber = 0;
  int32_t endNumber = 0;  // the range holds endNumber - startNumber offsets
  bool operator==(const WFORange&) const = default;
};

struct WFOData {
  std::vector<WFORange> wfoRanges;
  bool useLegacyWFOs = false;
  WFOUseTypes wfoUse = 0;
  bool combineIdenticalWfos = false;
  bool forceWPXYWFOtoWPXYCS = false;
  bool automaticlyApplyWFOShifts = false;
  bool wfoOffsetsFromPartStation = false;
  bool useWfoFor3AMilling = false;
  bool useWfoFor2ATurning = false;
  bool useWfoForRotaryInterp = false;
  bool useWfoForNAxisMilling = false;
  bool useWfoFor3AxisTurning = false;
  InsufficentWFOResponceModes InsufficentWfoResponce = 0;
  bool operator==(const WFOData&) const = default;
};

struct ArcFormat {
  Command cwArc;
  Command ccwArc;
  bool absArcCenter = false;
  std::string XCntrLab, YCntrLab, ZCntrLab;
  bool useRFormat = false;
  std::string rFormatLab;
  bool useMaxAngle = false;
  double maxRadiusInch = 0.0;
  double maxRadiusMM = 0.0;
  double maxAngle = 0.0;
  bool negFor180 = false;
  bool qadStop = false;
  bool polarity = false;
  bool operator==(const ArcFormat&) const = default;
};

struct PolarFormat {
  std::string angleLab;
  bool operator==(const PolarFormat&) const = default;
};

struct FeedrateOptions {
  bool useF = false;
  std::string FLab;  // the feed address
  double rapidRate = 0.0;
  std::vector<Command> feerateModeCommands;
  bool operator==(const FeedrateOptions&) const = default;
};

struct PlaneInfo {
  Command Code;
  bool NeedIncrementalMove = false;
  bool operator==(const PlaneInfo&) const = default;
};

struct PlaneSet {
  bool incrementalMoveWithPlane = false;
  PlaneInfo XYPlane, XZPlane, YZPlane;
  bool operator==(const PlaneSet&) const = default;
};

struct Sub {
  std::string callLab;
  Command call;
  bool subprogram = false;
  bool subsFirst = false;
  Command endOfSub;
  Command subReturn;
  std::string repeatLab;
  bool operator==(const Sub&) const = default;
};

struct SyncInfo {
  int32_t StartSyncNumber = 0;
  int32_t EndSyncNumber = 0;
  int32_t SyncIncrement = 0;
  bool operator==(const SyncInfo&) const = default;
};

struct Comments {
  bool supportComments = false;
  std::string openLab, closeLab;
  bool closedByEOL = false;
  bool operator==(const Comments&) const = default;
};

struct OutputFileInfo {
  bool newFileForInputFlow = false;
  bool newFileForOutputFlow = false;
  bool resetSeqNumOnNewFile = false;
  bool resetSubNumsOnNewFile = false;
  int32_t programNumberIncrement = 0;
  bool operator==(const OutputFileInfo&) const = default;
};

struct SpeedInfo {
  bool enableCSSEarly = false;
  Command CSSCode;
  Command FixedRPMCode;
  bool operator==(const SpeedInfo&) const = default;
};

struct ContactInfo {
  std::string DeveloperName, CompanyName, ContactAddress, Timestamp;
  bool operator==(const ContactInfo&) const = default;
};

struct CRC {
  Command CRCLeft, CRCRight, CRCOff;
  std::string offsetLabel;
  bool operator==(const CRC&) const = default;
};

struct WorkplaneInfo {
  WorkplaneOriginType originType = 0;
  WorkplaneAlignmentType alignType = 0;
  int32_t eulerAxisIndex1 = 0, eulerAxisIndex2 = 0, eulerAxisIndex3 = 0;
  bool useCurrentRotation = false;
  bool operator==(const WorkplaneInfo&) const = default;
};

struct CompiledCodeOptions {
  bool prefixLogicalOperators = false;
  bool useConstants = false;
  bool operator==(const CompiledCodeOptions&) const = default;
};

struct CycleParameter {
  std::string label;
  std::string fieldName;
  bool forceEveryHole = false;
  bool operator==(const CycleParameter&) const = default;
};

struct ProgSubArgument {
  std::string name;
  ProgSubArgumentType argType = 0;  // kProgSubBoolean: boolean, anything else numeric
  bool operator==(const ProgSubArgument&) const = default;
};

// The fields of the NC program's general form that both forms share; the native form adds the
// contact record and the default label format, the model the contact list and its own format.
struct FormInfoFields {
  std::string EndOfRec;
  std::vector<int16_t> aiLineTerm;
  bool forceKLabelForTurning = false;
  bool oldStyleRotaryInterp = false;
  bool oldStyleMillOpXZPlane = false;
  bool legacyLooperPost = false;
  bool useLegacyModeCommands = false;
  bool millOps = false;
  bool turnOps = false;
  bool uOps = false;
  bool negSideOps = false;
  bool backsideOps = false;
  bool allowInchMetricCombo = false;
  bool outputZOnOffsetCancel = false;
  bool outputZOnOffsetEnable = false;
  Command offsetEnable;
  Command offsetCancel;
  std::string offsetLabel;
  bool noZRepSubs = false;
  bool noPaternSubs = false;
  bool noRotaryRepeats = false;
  bool noDrillSubs = false;
  bool noDrillSubsWithZ = false;
  bool useStepperStyleRepeats = false;
  bool supportRLevelChange = false;
  bool supportUphill = false;
  bool supportsABCToolpath = false;
  double ABCTolerance = 0.0;
  double maxABCAngle = 0.0;
  bool supportTurningABCArcs = false;
  bool supportABCTapping = false;
  bool supportArcThreading = false;
  bool supportABCTurning = false;
  bool supportExtendedDrilling = false;
  bool allowCustomFeats = false;
  bool supportExtendedMarkers = false;
  bool assumeCylindricalInterp = false;
  bool supportPolarMilling = false;
  bool supportCylindricalUnwrap = false;
  bool supportWrappedArcs = false;
  bool useStepLoops = false;
  bool includeOffPartInterOpSteps = false;
  bool eulerWorkplaneFromOpStart = false;
  bool partSpaceFromOpStart = false;
  bool supportInterOpSyncs = false;
  bool supportDuplicateSyncs = false;
  bool useToolPostion = false;
  bool onlyUseXZArcReversalForLathe = false;
  // The name of the axis output a rapid retracts along ("Z" on a mill, "X" on a lathe): a rapid
  // that moves it up (or before the program has written it) and moves another linear axis too
  // is written as the retract alone, then the rest. Empty: every rapid is one block.
  std::string rapidRetractAxis;
  Command absFormat;
  Command preset;
  Command incFormat;
  Origin origin = 0;
  WFOData wfos;
  LinearMovementCommands linearCommands;
  ArcFormat arcFormat;
  PolarFormat polarFormat;
  FeedrateOptions feedrateOptions;
  PlaneSet plane;
  Sub sub;
  SyncInfo Syncs;
  Comments comments;
  int32_t toolPositions = 0;
  std::string programLabel;
  std::string sequenceLabel;
  Command progamEnd1;
  Command progamStop1;
  Command progamStop2;
  OutputFileInfo outputFileInfo;
  SpeedInfo speedInfo;
  int32_t splineKnotFormat = 0;
  bool useOutputExtension = false;
  std::string outputExtension;
  bool trimLeadingWhitespace = false;
  bool operator==(const FormInfoFields&) const = default;
};

// The lathe canned cycles, over the label record of each form.
template <class Label>
struct ContourTurnCycleOf {
  Label Cycle, SSeqNum, ESeqNum, XStkLeft, ZStkLeft, XStkLast, ZStkLast, CutDepth;
};
template <class Label>
struct PatternShiftCycleOf {
  Label Cycle, SSeqNum, ESeqNum, XStkLeft, ZStkLeft, XminusU, ZminusW, CutDepth;
};
template <class Label>
struct ThreadingCycleOf {
  Label Cycle, XatFinZ, FinZ, XTapAtZ, CutMethod, Chamfer, Repeats, ThrdHeight, CutDepth, ThrdLead,
      ToolAngle;
};
template <class Label>
struct FinishCycleOf {
  Label Cycle, SSeqNum, ESeqNum;
};

}  // namespace Korvanex::PostEngine
