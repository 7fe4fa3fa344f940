/*
 * Holds data only, without functions. PostProcessor, declared last, is the root through which the
 * other records defined here are reached. Nested records are held by value, so a copied parent has
 * its own children; formats are the exception, because copies share one read-only object. The
 * using-declarations name the very same types as the native tables, so those records can be
 * assigned across as they are. A struct defined here under a native name is a distinct type, so
 * its members have to be carried over one by one.
 */
#pragma once
// The post definition model: the records a post definition file is read into, before the
// loader copies them into the native tables (post/definition/post_tables.h) through the
// conversions of post/definition/post_convert.h. Plain value types with the native records'
// member names, in the model's own numbering: feed-rate types 0 to 5, an absent format as a
// null pointer, drilling cycles as a plain list, the contact entries as a list. Records that are
// the same in both forms are shared (post/definition/post_records.h).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "post/definition/post_records.h"

namespace Korvanex::Posting {

using PostEngine::ArcFormat;
using PostEngine::Command;
using PostEngine::Comments;
using PostEngine::CompiledCodeOptions;
using PostEngine::ContactInfo;
using PostEngine::Coolant;
using PostEngine::CRC;
using PostEngine::CycleParameter;
using PostEngine::FeedrateOptions;
using PostEngine::LinearMovementCommands;
using PostEngine::MiscCodeItem;
using PostEngine::ModeCommandData;
using PostEngine::OutputFileInfo;
using PostEngine::PlaneInfo;
using PostEngine::PlaneSet;
using PostEngine::PolarFormat;
using PostEngine::ProgSubArgument;
using PostEngine::RotaryAxisOutputInfo;
using PostEngine::SpeedInfo;
using PostEngine::SpindleControl;
using PostEngine::Sub;
using PostEngine::SyncInfo;
using PostEngine::Table;
using PostEngine::TableItem;
using PostEngine::ToolChange;
using PostEngine::WFOData;
using PostEngine::WFORange;
using PostEngine::WorkplaneInfo;

// Model feed-rate types run from 0 to 5.
using FeedRateType = int32_t;

// A default-constructed Format is a usable format, with four digits on either side of a shown
// decimal point. It does not mean that there is no format; only a null FormatPtr does.
struct Format {
  int32_t formatType = 1;
  int32_t formatSign = 0;
  bool absolute = false;
  bool negate = false;
  std::string zero;
  bool useZeroStr = false;
  int16_t digitsBefore = 4;
  int16_t digitsAfter = 4;
  int16_t leadingSup = 7;
  int16_t trailingSup = 7;
  int16_t leadingBlanks = 0;
  int16_t trailingBlanks = 0;
  bool showDecPt = true;
  bool condDecPt = false;
  int16_t roundVal = 1;
  int16_t multiplier = 1;
  std::string text;
};
using FormatPtr = std::shared_ptr<const Format>;  // null: no format

struct LabelFormat {
  FormatPtr inch;
  FormatPtr metric;
};

// Both formats start null here, while the native record starts them at Format::Empty(). A plain
// pointer copy would therefore bring a null to native code that may expect an object.
struct AxisLabelInfo {
  std::string rapid, feed, rapidInc, feedInc;
  bool useOptionalFormat = false;
  FormatPtr inchFormat;
  FormatPtr metricFormat;
};

struct AxisOutputInfo {
  std::string name;
  AxisLabelInfo label;
  bool linear = true;
  double offset = 0.0;
  double scale = 1.0;
  bool rawAxisValue = false;
  bool axisEnabled = true;
  std::string origin;
  std::string reference;
  int32_t component = 0;
  bool unwrapedAxis = false;
};

struct FlowAxisSetOutputInfo {
  std::string modeName;
  std::string setName;
  std::vector<std::string> flowAxisSets;
  int32_t flow = 0;
  bool ReverseXYArcs = false;
  bool ReverseZXArcs = false;
  bool ReverseYZArcs = false;
  std::vector<AxisOutputInfo> axes;
  bool overrideFeedRateType = false;
  // The default 0 and the native default 1 are the same type, because the two numberings differ by
  // one: model 5 is native 6. Copied unshifted, 0 would fall outside the native range and the
  // other values would each name the neighbouring type.
  FeedRateType feedRateType = 0;
};

struct DrillingCycle {
  std::string customName;
  bool SupportMilling = false;
  bool SupportTurning = false;
  Command command;
  std::vector<CycleParameter> parameters;
  int32_t cancelType = 0;
  bool useFeedrateType = false;
  FeedRateType feedRateType = 0;
};

// The cycle is held by value, so each definition has its own. In the native form one cycle object
// is shared between the list and the maps of its set.
struct DrillCycleDef {
  int32_t cycleType = 0;
  DrillingCycle cycleInfo;
};

struct DrillCycleSet {
  std::string name;
  // The order matters. When two cycles have the same type or customName, the native maps keep the
  // later one, so reordering this list changes which cycle a lookup finds.
  std::vector<DrillCycleDef> CycleDefs;
};

struct DrillingInfo {
  Command cancel;
  bool canceledByRapid = false;
  bool forceHVOnCycle = false;
  std::string planeLabel;
  Command fromCP1, fromCP2;
  bool stepperStyleDrills = false;
  int32_t depthType = 0;
  int32_t rLevelType = 0;
  std::vector<DrillCycleSet> CycleSets;
};

struct CycleLabel {
  std::string label;
  std::string code;
  FormatPtr format;
  FormatPtr mformat;
  int16_t units = 0;
};
using ContourTurnCycle = PostEngine::ContourTurnCycleOf<CycleLabel>;
using PatternShiftCycle = PostEngine::PatternShiftCycleOf<CycleLabel>;
using ThreadingCycle = PostEngine::ThreadingCycleOf<CycleLabel>;
using FinishCycle = PostEngine::FinishCycleOf<CycleLabel>;

struct TurningCycles {
  ContourTurnCycle contourRoughTurn;
  ContourTurnCycle contourRoughFace;
  PatternShiftCycle patternShift;
  ThreadingCycle threading;
  FinishCycle finish;
};

struct DefaultFeedRateTypes {
  bool active = false;
  FeedRateType turning = 0;
  FeedRateType milling = 0;
};

struct FormInfo : PostEngine::FormInfoFields {
  // The order matters here too: the native record has room for one contact and takes the last
  // entry. An empty list is valid and leaves its texts empty.
  std::vector<ContactInfo> ContactInfos;
  LabelFormat defaultFormat;
};

struct ProgCommand {
  int32_t command = 0;
  int64_t offset = 0;
  int32_t type = 0;
  int32_t jumpLocation = 0;  // widened with its sign by the copy
  double constValue = 0.0;
};

struct ProgSub {
  int32_t id = 0;
  std::string name;
  int32_t returnType = 0;
  std::vector<ProgSubArgument> arguments;
  // Jump targets are 0-based positions in this same list, so a jumpLocation of 3 means the fourth
  // record. Dropping or inserting a record shifts the targets behind it.
  std::vector<ProgCommand> commands;
};

struct PostProcessor {
  CompiledCodeOptions CompiledOptions;
  std::vector<FlowAxisSetOutputInfo> outputModes;
  std::vector<ModeCommandData> modeMovementCommands;
  std::vector<RotaryAxisOutputInfo> rotaryAxisModes;
  std::vector<SpindleControl> millSpindles;
  std::vector<SpindleControl> latheSpindles;
  std::vector<ToolChange> toolChanges;
  std::map<int32_t, ProgSub> code;
  std::map<int32_t, Table> tables;
  FormInfo formInfo;
  DrillingInfo drillingInfo;
  TurningCycles turningCycles;
  CRC crc;
  WorkplaneInfo workplaneInfo;
  DefaultFeedRateTypes defaultFeedRateTypes;
  // A plain map with no index by character. The native LabelFormats builds that index from
  // pointers into its own entries, so it has to be made from the map it ends up holding.
  std::map<std::string, LabelFormat> formats;
  FormatPtr defaultNumberFormat;
  std::vector<std::string> literals;
  std::string specialInfo;
  bool wasPSTUPgrade = false;
};

}  // namespace Korvanex::Posting
