#pragma once
// The loaded post definition in native form: what the interpreter, the built-ins, the operation
// flow and the axis output read during a run. Plain value records with the definition model's
// member names; formats and drilling cycles are shared through reference-counted pointers.
// Feed-rate types are native here: 1 to 6 (the model counts 0 to 5).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "post/definition/post_records.h"
#include "post/engine/post_format.h"

namespace Korvanex::PostEngine {

struct LabelFormat {
  FormatPtr inch;    // either may be empty
  FormatPtr metric;
};

// The label formats by name. A number word asks for its label's format at every value written,
// and nearly every label is one letter, so the entries named by one character are also kept in a
// table by that character. The table points at the entries, so an entry changed in place is seen
// at once; every change of which names exist (an insertion, an erasure, a whole new set) builds
// the table again before it returns, so a read never finds it stale and reads change nothing.
class LabelFormats {
 public:
  using Map = std::map<std::string, LabelFormat>;
  using iterator = Map::iterator;  // entries can be changed through it, names cannot
  using const_iterator = Map::const_iterator;

  LabelFormats() { Rebuild(); }
  LabelFormats(Map entries) : map_(std::move(entries)) { Rebuild(); }  // NOLINT: a map converts
  LabelFormats(const LabelFormats& other) : map_(other.map_) { Rebuild(); }
  LabelFormats(LabelFormats&& other) noexcept : map_(std::move(other.map_)) {
    Rebuild();
    other.Rebuild();
  }
  LabelFormats& operator=(const LabelFormats& other) {
    if (this != &other) Replace(Map(other.map_));
    return *this;
  }
  LabelFormats& operator=(LabelFormats&& other) noexcept {
    if (this != &other) {
      Replace(std::move(other.map_));
      other.Rebuild();
    }
    return *this;
  }
  LabelFormats& operator=(Map entries) {
    Replace(std::move(entries));
    return *this;
  }

  // The entry named by the one character c, or null: what find(std::string(1, c)) finds.
  const LabelFormat* ByChar(char c) const {
    const auto u = static_cast<unsigned char>(c);
    if (u < kTableSize) return byChar_[u];
    const auto it = map_.find(std::string(1, c));
    return it == map_.end() ? nullptr : &it->second;
  }

  const_iterator find(const std::string& name) const { return map_.find(name); }
  iterator find(const std::string& name) { return map_.find(name); }
  size_t count(const std::string& name) const { return map_.count(name); }
  const LabelFormat& at(const std::string& name) const { return map_.at(name); }
  LabelFormat& at(const std::string& name) { return map_.at(name); }
  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }
  iterator begin() { return map_.begin(); }
  iterator end() { return map_.end(); }
  size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }
  const Map& entries() const { return map_; }

  LabelFormat& operator[](const std::string& name) {
    const auto [it, added] = map_.try_emplace(name);
    if (added) Rebuild();
    return it->second;
  }
  template <class... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    auto r = map_.emplace(std::forward<Args>(args)...);
    if (r.second) Rebuild();
    return r;
  }
  size_t erase(const std::string& name) {
    const size_t n = map_.erase(name);
    if (n) Rebuild();
    return n;
  }
  iterator erase(const_iterator at) {
    const auto next = map_.erase(at);
    Rebuild();
    return next;
  }
  void clear() {
    map_.clear();
    Rebuild();
  }

 private:
  static constexpr unsigned kTableSize = 128;
  void Replace(Map entries) {
    map_ = std::move(entries);
    Rebuild();
  }
  void Rebuild() {
    byChar_.fill(nullptr);
    for (const auto& [name, entry] : map_)
      if (name.size() == 1 && static_cast<unsigned char>(name[0]) < kTableSize)
        byChar_[static_cast<unsigned char>(name[0])] = &entry;
  }
  Map map_;
  std::array<const LabelFormat*, kTableSize> byChar_{};
};

struct AxisLabelInfo {
  std::string rapid, feed, rapidInc, feedInc;
  bool useOptionalFormat = false;
  FormatPtr inchFormat = Format::Empty();
  FormatPtr metricFormat = Format::Empty();
};

// One output axis of a mode. The defaults are those of an axis made without a definition.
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
  int32_t feedRateType = 1;  // native 1 to 6
};

struct DrillingCycle {
  std::string customName;
  bool SupportMilling = false;
  bool SupportTurning = false;
  Command command;
  std::vector<CycleParameter> parameters;
  DrillCancelType cancelType = 0;
  bool useFeedrateType = false;
  int32_t feedRateType = 1;  // native 1 to 6
};
using DrillingCyclePtr = std::shared_ptr<DrillingCycle>;

struct DrillCycleDef {
  DrillCycleType cycleType = 0;  // kDrillCycleByNameOnly: found by name only
  DrillingCyclePtr cycleInfo;
};

// A named set of cycles. The two maps index the same cycle objects as CycleDefs; a later cycle
// of the same type or name replaces the earlier one in a map, CycleDefs keeps both.
struct DrillCycleSet {
  std::string name;
  std::map<DrillCycleType, DrillingCyclePtr> cyclesByType;
  std::map<std::string, DrillingCyclePtr> cyclesByName;  // keyed by customName
  std::vector<std::shared_ptr<DrillCycleDef>> CycleDefs;
};

struct DrillingInfo {
  Command cancel;
  bool canceledByRapid = false;
  bool forceHVOnCycle = false;
  std::string planeLabel;
  Command fromCP1, fromCP2;
  bool stepperStyleDrills = false;
  DrillDepthValueFormat depthType = 0;
  DrillDepthValueFormat rLevelType = 0;
  std::vector<std::shared_ptr<DrillCycleSet>> CycleSets;
};

// One word of a lathe canned cycle; a label the model lacks keeps empty texts and formats.
struct CycleLabel {
  std::string label;
  std::string code;
  FormatPtr format;   // inch
  FormatPtr mformat;  // metric
  int16_t units = 0;
};
using ContourTurnCycle = ContourTurnCycleOf<CycleLabel>;
using PatternShiftCycle = PatternShiftCycleOf<CycleLabel>;
using ThreadingCycle = ThreadingCycleOf<CycleLabel>;
using FinishCycle = FinishCycleOf<CycleLabel>;

struct TurningCycles {
  ContourTurnCycle contourRoughTurn;
  ContourTurnCycle contourRoughFace;
  PatternShiftCycle patternShift;
  ThreadingCycle threading;
  FinishCycle finish;
};

struct DefaultFeedRateTypes {
  bool active = false;
  int32_t turning = 1;  // native 1 to 6
  int32_t milling = 1;
};

struct FormInfo : FormInfoFields {
  ContactInfo contact;  // the model's last contact entry; empty texts without one
  LabelFormat defaultFormat;
};

// Record types of the compiled program.
enum ProgRecordType : int32_t {
  kRecCommand = 0,
  kRecBoolean = 1,
  kRecNumber = 2,
  kRecString = 3,
  kRecLiteral = 4,
  kRecFunction = 5,
  kRecJump = 6,
  kRecNumericConstant = 7,
  kRecBooleanConstant = 8,
  kRecFormatedNumber = 9,
  kRecFormatedFunction = 10,
  kRecFormatIndex = 11,
  kRecOther = 12,
  kRecNone = 13,  // the calling record of a frame that has executed nothing yet
};

// One record of a code segment.
struct ProgCommand {
  int32_t command = 0;       // built-in, literal (1-based), segment or format number
  int64_t offset = 0;        // position in the post's source text, for error reports
  int32_t type = kRecCommand;
  int64_t jumpLocation = 0;  // jumps: 0-based index of the target in the same segment
  double constValue = 0.0;   // numeric and boolean constants
  bool operator==(const ProgCommand&) const = default;
};

// One code segment; segment 0 is the root.
struct ProgSub {
  int32_t id = 0;
  std::string name;
  int32_t returnType = 0;  // 0 none, kProgSubBoolean boolean, anything else a number
  std::vector<ProgSubArgument> arguments;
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
  LabelFormats formats;  // by label name
  FormatPtr defaultNumberFormat;
  std::vector<std::string> literals;
  std::map<std::string, MiscCodeItem> miscCodes;  // left empty by the definition import
  std::string specialInfo;
  bool wasPSTUPgrade = false;
  bool isBUOpPost = false;  // the program uses boolean built-in 424
};

// The one loaded definition of the process; empty when none is loaded. Asked dozens of times
// a feature, so it is read inline.
namespace post_tables_detail {
extern std::shared_ptr<PostProcessor> loaded;
}
inline std::shared_ptr<PostProcessor>& PostFormPtr() { return post_tables_detail::loaded; }

}  // namespace Korvanex::PostEngine
