#pragma once
// The information record of operations and processes: 3,827 bytes kept as they are stored
// (packed, little-endian), read and written through typed fields. Bytes 0 to 401 are common;
// from byte 402 the layout depends on the machine type and, for mill records, on the kind, so
// one offset may carry different fields in different records. Bytes no field describes are
// stored and copied unchanged with the record.
#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>

constexpr int32_t kOpInfoSize = 3827;

class CPath;

// A field of the record: its offset and, through T, its width and reading.
template <class T>
struct OpInfoField {
  int32_t offset;
};

#pragma pack(push, 1)
struct trOpInfo {
  uint8_t bytes[kOpInfoSize];

  template <class T>
  T get(OpInfoField<T> f) const;
  template <class T>
  void set(OpInfoField<T> f, T v);

  // Common block.
  int32_t machineType() const;  // 0 mill, 1 lathe, 2 none (free slot, missing process)
  void setMachineType(int32_t v);
  int32_t kind() const;          // operation kind; 5 means none
  void setKind(int32_t v);
  std::string customName() const;  // at +117, at most 255 characters
  // Copies at most 255 characters; the rest of the field is zeroed so the last byte is 0.
  void setCustomName(const char* name);
  bool hasCustomName() const { return bytes[117] != 0; }
  int32_t registeredFlag() const;
  void setRegisteredFlag(int32_t v);
  int32_t syncNumber(int channel) const;  // channels 0 to 5
  void setSyncNumber(int channel, int32_t v);

  // Derived values (document/op_queries.cpp): the rules that tie fields to the machine type,
  // the kind and the part-wide defaults. None changes the record.
  bool IsMultiChain() const;
  // The record's rotary positioning applies to cs: its flag is set, the machine offers rotary
  // positioning and has a rotary axis, and the work piece's axis lies in the plane of cs.
  bool UsesSpecialCS(int16_t cs) const;
  double GetTol2() const;
  double GetTol3() const;
  double GetTol4() const;
  double GetKindParamA() const;
  double GetKindParamB() const;
  bool GetKindParamC(double* out) const;
  double GetKindParamD() const;
  double GetFeed(int32_t tool) const;
  double GetEntryFeed(int32_t tool) const;
  // The spindle speed a lathe record turns at, by kind (the machine type is not tested): kinds 0
  // and 1 the maximum speed under constant surface speed, else the speed; kind 2 the threading
  // speed; kind 3 the common speed; 0 for other kinds (document/op_value_queries.cpp).
  double GetSpindleSpeed() const;
  // The record's kind can take cutter compensation: lathe contour; mill special drill cycles,
  // single-depth or compensating contours, pocket style 1 and thread milling
  // (document/op_kinds.cpp).
  bool AllowsCutterComp() const;
  int32_t GetNumCuts(bool* fromRecord) const;
  int32_t GetStockMode() const;
  int32_t GetAltStockMode() const;
  int32_t GetStockSubMode() const;
  int32_t GetAltStockSubMode() const;
  double GetStockA() const;
  double GetStockB() const;
  double GetAltStockA() const;
  double GetAltStockB() const;
  // The third allowance value: the per-block one in the per-entry list mode, else 0.
  double GetStockC() const {
    double v = 0;
    return GetStockBlockThird(&v) ? v : 0;
  }
  double GetAltStockC() const {
    double v = 0;
    return GetAltStockBlockThird(&v) ? v : 0;
  }
  bool HasStock() const;
  bool HasAltStock() const;
  // Per-block allowance values (mode 2 only; the alternate forms read the selected block).
  double GetStockBlockFirst() const;
  double GetAltStockBlockFirst() const;
  bool GetStockBlockSecond(double* out) const;
  bool GetAltStockBlockSecond(double* out) const;
  bool GetStockBlockThird(double* out) const;
  bool GetAltStockBlockThird(double* out) const;
  bool GetStockBlockThirdMin(double* out) const;
  bool GetAltStockBlockThirdMin(double* out) const;
  bool GetStockBlockSigned(double* value, bool* side) const;
  bool GetAltStockBlockSigned(double* value, bool* side) const;
  // Allowance setters by the selectors above (document/op_info_setters.cpp). Each writes the
  // value where the selector puts it (and, while the alternate follows the primary, the twin
  // field too) and answers the selector code: 0, or the sub-mode less 1 in mode 2; in every case
  // that writes nothing, the mode when it is not 2, else the sub-mode less 1.
  int32_t SetStockA(double x);
  int32_t SetStockB(double x);
  // The allowance mode (0 to 3; other values change nothing) of a mill or lathe record, and the
  // alternate mode word with it while the alternate follows the primary. A drilling record has no
  // allowance-mode word (+3555 belongs to the other mill kinds): it is left as it is, its
  // GetStockMode reading the mode item at +3374 that SetAltStockMode writes.
  void SetStockMode(int32_t mode);
  // ---- Feeds and depths by parameter number (the plug-in parameter walkers) ----
  // The entry feed and the feed the record cuts at, as GetEntryFeed and GetFeed read them: a
  // lathe tap (drill cycles 2 and 3) feeds at its tool's pitch.
  double GetParam6(int32_t tool) const { return GetEntryFeed(tool); }
  double GetParam7(int32_t tool) const { return GetFeed(tool); }
  // The mill entry feed and feed by kind (0 drill at 3129 and 3167, 3 thread mill both at 3162,
  // 4 surface at 429 and 437, the others at 3161 and 3169). Records of other machine types are
  // left alone.
  void SetParam6(double x);
  void SetParam7(double x);
  // The Z bottom of a mill record (+402) and what follows from it: a contour or pocket of one
  // depth cut re-derives its step and cut depth, a surface keeps its Z step equal to a range of
  // at most one step, contours and pockets of several cuts and the other kinds recount their
  // cuts. Records of other machine types are left alone.
  void SetParam9(int32_t tool, double x);
  // The lathe feed by kind, whatever the machine type: kinds 0 and 1 at 512, kind 2 the lead
  // over the starts at 495 (the pitch), kind 3 at 481 unless it taps (cycles 2 and 3: the tool's
  // pitch, false). Other kinds false.
  bool SetLatheParam7(double x);
  // A Z level of the record given relative to the part: never for lathe and thread-mill
  // records, nor for contours and pockets whose walls come from a profile (wall mode 1); else a
  // mode word of the Z-level block at 529 or 533 of 3, at 537 or 541 of 2 or 3, or at 545 of 2.
  bool HasRelativeZLevels() const;
  int32_t SetAltStockA(double x);
  int32_t SetAltStockB(double x);
  int32_t SetStockBlockFirst(double x);
  int32_t SetAltStockBlockFirst(double x);
  // The stored number of depth cuts: 0 when written, -1 when n < 1 or the record keeps none.
  int32_t SetNumCuts(int32_t n);
  // The cut depth of mill contour and pocket records (+3177) and the Z step of special drill
  // records (+3205); 0 for every other record (document/op_link_queries.cpp).
  double GetDepthPerCut() const;
  // The first value of the record's first limit pair lies below the second. Entry moves are
  // then bracketed by the entry feed pair of control codes.
  bool IsLimitPairAscending() const;
  // Prepares a boundary path for the record's tool: when the record calls for tool-geometry
  // rewriting and direction is not 2, the path is rewritten through the tool-geometry reader.
  void AdjustPathForTool(int32_t direction, CPath& path) const;

  // ---- Rules the integer parameter walkers ask of the record (document/op_info_setters.cpp) ---
  // The lathe byte at 402 (the operation's own clearance moves) means something for this record:
  // a lathe roughing record whose method (+483) is neither 1 nor 3 and that does not rough from
  // the remaining stock (+522), a thread record not running on the geometry (+597 not 1), or a
  // lathe drill record. False for every other record.
  bool Flag402Applies() const;
  // The record's kind takes cutter compensation (the byte at 16 means something).
  bool Param220Test() const { return AllowsCutterComp(); }
  // The alternate allowance mode 0 to 3 (larger values and negative ones change nothing): lathe
  // +554, mill kinds other than 0 +3559; a mill drill record keeps its mode item at +3374, where
  // 0 stores 2 and 1 stores 1, and 2 and 3 change nothing.
  void SetAltStockMode(int32_t mode);
};
#pragma pack(pop)
static_assert(sizeof(trOpInfo) == kOpInfoSize);

enum class OpInfoLayout {
  kNone,         // machine type 2 or unknown: only the common block means anything
  kLathe,        // machine type 1
  kMill,         // machine type 0, kinds 0 to 3 (and any kind other than 4)
  kMillSurface,  // machine type 0, kind 4
};
OpInfoLayout LayoutOf(const trOpInfo& info);


// The five-field rotary positioning block of a mill record {flag, value, index, index, value}.
struct RotaryPositioning {
  int16_t flag = 0;  // only its first byte is tested
  double value1 = 0;
  int16_t index1 = -1;
  int16_t index2 = 0;
  double value2 = 0;
  bool operator==(const RotaryPositioning&) const = default;
};

// ---- Common block (every record) -------------------------------------------------------------
namespace OpInfoCommon {
constexpr OpInfoField<int32_t> kMachineType{0};
constexpr OpInfoField<int32_t> kKind{4};
constexpr OpInfoField<int32_t> kCoolant{9};
constexpr OpInfoField<uint8_t> kInterOpFlag{13};
constexpr OpInfoField<uint8_t> kSpecialDrill{14};
constexpr OpInfoField<uint8_t> kToolSide{15};
constexpr OpInfoField<uint8_t> kCutterComp{16};
constexpr OpInfoField<int32_t> kCutterCompOffset{17};
constexpr OpInfoField<int32_t> kToolLengthOffset{21};
constexpr OpInfoField<double> kZValue{41};
constexpr OpInfoField<double> kClearance0{49};
constexpr OpInfoField<double> kClearance1{57};
constexpr OpInfoField<double> kSpindleSpeed{65};
constexpr OpInfoField<double> kTolerance{73};
constexpr OpInfoField<double> kClearance3{81};
constexpr OpInfoField<double> kClearance2{89};
constexpr OpInfoField<double> kClearance5{97};
constexpr OpInfoField<double> kClearance4{105};
constexpr OpInfoField<int32_t> kInsideOutside{113};
constexpr int32_t kCustomNameOffset = 117;
constexpr int32_t kCustomNameSize = 256;
constexpr OpInfoField<int32_t> kRegistered{373};
constexpr OpInfoField<uint8_t> kUseRPM{377};
constexpr int32_t kSyncOffset = 378;  // six int32
// The limit pair at index 0: two doubles in the bytes between the length offset and the Z value.
constexpr OpInfoField<double> kLimitPairFirst{25};
constexpr OpInfoField<double> kLimitPairSecond{33};
}  // namespace OpInfoCommon

// ---- Mill head fields (machine type 0); some move with the kind ------------------------------
namespace OpInfoMill {
constexpr OpInfoField<double> kBottomZ{402};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<uint8_t> kRebuildFromWG{418};
constexpr OpInfoField<double> kCylInterpValue{448};
// Kind-dependent places (kind 4, surface, first).
OpInfoField<uint16_t> WorkgroupField(const trOpInfo& info);    // 419 / 420
OpInfoField<uint8_t> ModBitsField(const trOpInfo& info);       // 423 / 424
int32_t RotaryBlockOffset(const trOpInfo& info);  // 496 for mill kind 4, else 426 (lathe too)
OpInfoField<int16_t> GeneratorStampField(const trOpInfo& info);  // 518 / 456
OpInfoField<int32_t> GeneratorField(const trOpInfo& info);       // 520 / 458
int32_t GeneratorTextOffset(const trOpInfo& info);               // 524 / 462, 22 bytes
int32_t FeatureBindingOffset(const trOpInfo& info);              // 554 / 492, 2617 bytes
constexpr int32_t kFeatureBindingSize = 2617;

RotaryPositioning GetRotary(const trOpInfo& info);
void SetRotary(trOpInfo& info, const RotaryPositioning& r);

// Feature bindings 1 to 5 inside the binding block.
int32_t GetBindingSource(const trOpInfo& info, int binding);
void SetBindingSource(trOpInfo& info, int binding, int32_t source);
double GetBindingBase(const trOpInfo& info);
// The attribute name, wide text of up to 256 UTF-16 units, zero-terminated.
std::u16string GetBindingName(const trOpInfo& info, int binding);
void SetBindingName(trOpInfo& info, int binding, const std::u16string& name);

// Toolpath modification bits, numbered as BitTst numbers them (bit 0 the most significant).
constexpr int kModReversed = 0;
constexpr int kModReordered = 1;
constexpr int kModScaled = 2;
}  // namespace OpInfoMill

// ---- Mill drill records (kind 0) --------------------------------------------------------------
namespace OpInfoDrill {
constexpr OpInfoField<int32_t> kCycle{3109};
constexpr OpInfoField<double> kDwell{3113};
constexpr OpInfoField<double> kPeckDepth{3121};
constexpr OpInfoField<double> kEntryFeed{3129};
constexpr OpInfoField<double> kPeckClear{3137};
constexpr OpInfoField<double> kPeckRetract{3145};
constexpr OpInfoField<double> kTapPercent{3153};
constexpr OpInfoField<uint8_t> kPositiveApproach{3161};
constexpr OpInfoField<int32_t> kRetractPlane{3163};
constexpr OpInfoField<double> kSpecialFeed{3167};
constexpr OpInfoField<double> kBoreFinish{3175};
constexpr OpInfoField<int16_t> kBoreSpringPasses{3183};
constexpr OpInfoField<int32_t> kBoreDirection{3185};
constexpr OpInfoField<double> kBoreRadialAllowance{3189};
constexpr OpInfoField<double> kBoreRadialStep{3197};
constexpr OpInfoField<double> kBoreEqualZStep{3205};
constexpr OpInfoField<double> kBoreZStep{3213};
constexpr OpInfoField<double> kBoreStartAngle{3229};
constexpr OpInfoField<double> kBorePreAllowance{3237};
constexpr OpInfoField<double> kBoreLeadOutLimit{3245};
constexpr OpInfoField<double> kBoreHoleDiameter{3253};
constexpr OpInfoField<double> kBorePreDiameter{3261};
constexpr OpInfoField<uint16_t> kBoreZLevels{3269};
constexpr OpInfoField<uint8_t> kBoreRapidLinks{3364};
constexpr OpInfoField<uint8_t> kBoreFinalAngleFlag{3365};
constexpr OpInfoField<double> kBoreFinalAngle{3366};
constexpr OpInfoField<int32_t> kAllowanceMode{3374};
constexpr OpInfoField<double> kAllowancePair1{3378};
constexpr OpInfoField<double> kAllowancePair2{3386};
constexpr OpInfoField<double> kAllowanceSingle{3394};
constexpr OpInfoField<int32_t> kAltAllowanceMode{3403};
// The milled cycles: no dwell, their own feed.
inline bool IsSpecialCycle(int32_t cycle) { return cycle == 12 || cycle == 13 || cycle == 15; }
}  // namespace OpInfoDrill

// ---- The drilling dialog's own fields (kind 0): the main, bore and pre-drill tabs' values ---------
namespace OpInfoDrillDialog {
constexpr auto kBoreCheck65 = OpInfoCommon::kCutterComp;          // 16
constexpr auto kBoreDirectionCopy = OpInfoCommon::kToolSide;    // 15, the bore direction mirrored
constexpr auto kRetractHeight = OpInfoCommon::kZValue;            // 41
constexpr auto kCP1 = OpInfoCommon::kClearance0;                  // 49
constexpr auto kCP2 = OpInfoCommon::kClearance1;                  // 57
constexpr auto kMaterialValue = OpInfoCommon::kSpindleSpeed;      // 65, button 49's answer (item 27)
constexpr auto kUseWorkgroup = OpInfoMill::kRebuildFromWG;        // 418
constexpr OpInfoField<uint8_t> kPreDrillOn{3279};
constexpr OpInfoField<uint8_t> kPreDrillRows{3280};
constexpr OpInfoField<double> kPreDrillValue4{3281};
constexpr OpInfoField<double> kPreDrillValue7{3289};
constexpr OpInfoField<uint8_t> kPreDrillCheck9{3297};
constexpr OpInfoField<uint8_t> kPreDrillCheck13{3298};
constexpr OpInfoField<double> kPreDrillValue11{3299};
constexpr OpInfoField<double> kPreDrillRadius15{3307};
constexpr OpInfoField<double> kPreDrillRadius18{3315};
constexpr OpInfoField<uint8_t> kPreDrillAxisCheck{3324};
constexpr OpInfoField<double> kPreDrillValue23{3325};
constexpr OpInfoField<uint8_t> kMainCheck59{3334};
constexpr OpInfoField<int32_t> kHoleDepthSource{3337};     // 0-5, 6 none
constexpr OpInfoField<uint8_t> kNotLinkedFlag{3341};
constexpr OpInfoField<double> kDrillLinkedBottom{3342};
constexpr OpInfoField<double> kDrillBottomBase{3350};
constexpr OpInfoField<uint8_t> kMainCheck68{3358};
constexpr OpInfoField<uint8_t> kBoreCheck68{3363};
constexpr OpInfoField<uint8_t> kBoreCheck36{3402};
constexpr OpInfoField<double> kBoreValue41{3407};
constexpr OpInfoField<double> kBoreValue44{3415};
constexpr OpInfoField<double> kBoreValue47{3423};
constexpr OpInfoField<uint8_t> kBoreCheck49{3431};
constexpr OpInfoField<int32_t> kHoleTopSource{3433};       // 0-3
constexpr OpInfoField<double> kHoleFeatureValue{3462};
}  // namespace OpInfoDrillDialog

// ---- The thread-milling main tab's fields (kind 3) -------------------------------------------
namespace OpInfoThreadMill {
constexpr auto kDirectionDiffers = OpInfoCommon::kToolSide;       // 15
constexpr auto kCheck42 = OpInfoCommon::kCutterComp;              // 16
constexpr auto kStartZ = OpInfoCommon::kZValue;                   // 41
constexpr auto kCP1 = OpInfoCommon::kClearance0;                  // 49
constexpr auto kCP2 = OpInfoCommon::kClearance1;                  // 57
constexpr auto kValue36 = OpInfoCommon::kSpindleSpeed;            // 65
constexpr OpInfoField<int32_t> kFromWorkPiece{3109};
constexpr OpInfoField<int32_t> kDirection{3114};
constexpr OpInfoField<int32_t> kInternal{3118};
constexpr OpInfoField<double> kValue7{3122};
constexpr OpInfoField<double> kValue9{3130};
constexpr OpInfoField<double> kValue15{3138};
constexpr OpInfoField<double> kValue18{3146};
constexpr OpInfoField<double> kPitch{3154};                // in part units
constexpr OpInfoField<double> kFeed{3162};                 // the thread feed
// The rapid-in check as the tab stores it: all four bytes (OpInfoCut::kThreadRapidIn reads the first).
constexpr OpInfoField<int32_t> kCheck51{3170};
constexpr auto kUseWorkgroup = OpInfoMill::kRebuildFromWG;        // 418
}  // namespace OpInfoThreadMill

// ---- Mill contour, pocket and thread mill records (kinds 1 to 3) -------------------------------
namespace OpInfoCut {
constexpr OpInfoField<uint8_t> kRoundCorners{3109};    // kinds 1, 2: outside corners rounded
constexpr OpInfoField<double> kCornerRadius{3111};     // kinds 1, 2: their radius
constexpr OpInfoField<double> kEntryFeed{3161};        // kinds 1, 2
constexpr OpInfoField<double> kThreadFeed{3162};       // kind 3
constexpr OpInfoField<double> kFeed{3169};             // kinds 1, 2
constexpr OpInfoField<uint8_t> kThreadRapidIn{3170};   // kind 3
constexpr OpInfoField<double> kCutDepth{3177};
constexpr OpInfoField<double> kDepthStep{3185};        // requested step between depth cuts
constexpr OpInfoField<double> kStepPerRadius{3193};    // the requested step over the tool radius
constexpr OpInfoField<uint16_t> kDepthCuts{3201};
constexpr OpInfoField<uint8_t> kRapidIn{3207};
constexpr OpInfoField<uint8_t> kUseSelectionAsIs{3203}; // machine the selection as it lies
constexpr OpInfoField<uint8_t> kLevelChaining{3208};   // kind 2: chain the records of all levels
constexpr OpInfoField<int32_t> kPocketType{3213};      // kind 2: 1 and 3 pocketing
constexpr OpInfoField<double> kFaceStepOver{3230};
// Face milling (kind 2 of the face-mill class).
constexpr OpInfoField<uint8_t> kFaceScratch{3205};     // cleared in the working copy
constexpr OpInfoField<uint8_t> kFaceFromProcGeo{3206}; // boundaries from the process geometry
constexpr OpInfoField<uint8_t> kFaceCornerMaxX{3209};  // start corner at the maximum X
constexpr OpInfoField<uint8_t> kFaceCornerMaxY{3210};  // start corner at the maximum Y
constexpr OpInfoField<uint8_t> kFacePassAlongX{3211};  // pass lines parallel to X
constexpr OpInfoField<int32_t> kFacePattern{3218};     // 0 spiral, 1 zig-zag, 2 both sides, 3 one-way
constexpr OpInfoField<double> kFaceOverhang{3222};
constexpr OpInfoField<double> kPocketStepOver{3326};
constexpr OpInfoField<int32_t> kDepthBlockMode{3238};
// Kind 2: the walls of the pocket (0 vertical, 1 from a profile shape, 2 from parameters); the
// same bytes as kDepthBlockMode of contour records.
constexpr OpInfoField<int32_t> kWallMode{3238};
constexpr OpInfoField<uint8_t> kCompAllowed{3319};
constexpr OpInfoField<uint8_t> kFirstWallFromProfile{3324};   // wall mode 1
constexpr OpInfoField<uint8_t> kSecondWallFromProfile{3325};  // wall mode 1
constexpr OpInfoField<int32_t> kSetting{3342};
constexpr OpInfoField<double> kStepFraction{3366};
constexpr OpInfoField<uint8_t> kSeveralDepths{3392};
constexpr OpInfoField<double> kChamferOffset{3436};
constexpr OpInfoField<double> kParamA{3452};
constexpr OpInfoField<double> kParamB{3460};
constexpr OpInfoField<double> kOwnTolerance{3472};
constexpr OpInfoField<double> kZStock{3504};           // bottom stock allowance
constexpr OpInfoField<uint8_t> kHasOwnTolerances{3524};
constexpr OpInfoField<int32_t> kToleranceSource{3525};
constexpr OpInfoField<double> kParamC{3547};
// The allowance block 3555 to 3707, shared with surface records.
constexpr OpInfoField<int32_t> kAllowanceMode{3555};
constexpr OpInfoField<int32_t> kAltAllowanceMode{3559};
constexpr OpInfoField<uint8_t> kUseAltAllowance{3563};
constexpr OpInfoField<double> kAllowanceSingle{3564};
constexpr OpInfoField<double> kAllowancePair1{3572};
constexpr OpInfoField<double> kAllowancePair2{3580};
constexpr OpInfoField<double> kAltAllowanceSingle{3636};
// The step of the depth block, read in place of kDepthStep while kDepthBlockMode is not 0.
constexpr OpInfoField<double> kDepthBlockStep{3302};
// First byte of the pocket entry value 3752: when set, the toolpath is not repeated as depth
// passes.
constexpr OpInfoField<uint8_t> kNoDepthPasses{3752};
// Kind 2: the regions of a level are offset and trimmed by the methods of their kinds (the
// offset-trim settings), not all by plain Offset; the three bytes after it are unused.
constexpr OpInfoField<uint8_t> kAdvancedOffsetTrim{3792};
constexpr OpInfoField<uint8_t> kOuterSquare{3796};     // kind 2
constexpr OpInfoField<uint8_t> kContourFlag{3816};     // kind 1
}  // namespace OpInfoCut

// ---- Mill surface records (kind 4) ------------------------------------------------------------
namespace OpInfoSurface {
constexpr OpInfoField<uint8_t> kRapidIn{421};
constexpr OpInfoField<int32_t> kBallOptionGate{425};
constexpr OpInfoField<double> kEntryFeed{429};
constexpr OpInfoField<double> kFeed{437};
constexpr OpInfoField<double> kParamA{453};
constexpr OpInfoField<double> kTurnedCSAngle{481};
constexpr OpInfoField<int32_t> kToleranceSource{3171};
constexpr OpInfoField<uint8_t> kHasOwnTolerances{3175};
constexpr OpInfoField<double> kZStock{3176};  // bottom stock allowance
constexpr OpInfoField<double> kZStep{3244};
constexpr OpInfoField<int32_t> kSetting{3256};
constexpr OpInfoField<double> kParamB{3260};
constexpr OpInfoField<double> kOwnTolerance{3268};
constexpr OpInfoField<int32_t> kBallOption{3300};
constexpr OpInfoField<double> kSplineTolerance{3320};
constexpr OpInfoField<double> kParamC{3328};
}  // namespace OpInfoSurface

// ---- Lathe records (machine type 1) -----------------------------------------------------------
namespace OpInfoLathe {
constexpr OpInfoField<int16_t> kClearanceSeq{403};
constexpr OpInfoField<uint8_t> kStrokeSync{405};
constexpr OpInfoField<int32_t> kStrokeSyncA{406};
constexpr OpInfoField<int32_t> kStrokeSyncB{410};
constexpr OpInfoField<double> kStrokeSyncValue{414};
constexpr OpInfoField<int32_t> kNegativeSide{422};
constexpr OpInfoField<uint8_t> kChained{426};
constexpr OpInfoField<uint8_t> kChainContinues{435};
constexpr OpInfoField<uint8_t> kAutoClearance{436};
constexpr OpInfoField<int32_t> kDrillCycle{437};   // kind 3
constexpr OpInfoField<int32_t> kUtilityFlow{437};  // kind 4
constexpr OpInfoField<uint8_t> kCutOff{438};       // kind 0
constexpr OpInfoField<double> kDwell{441};
constexpr OpInfoField<double> kPeckDepth{449};
constexpr OpInfoField<double> kPeckClear{457};
constexpr OpInfoField<double> kThreadSpindleSpeed{461};
constexpr OpInfoField<double> kPeckRetract{465};
constexpr OpInfoField<double> kTapPercent{473};
constexpr OpInfoField<double> kDrillFeed{481};
constexpr OpInfoField<int32_t> kRoughMethod{483};
constexpr OpInfoField<uint8_t> kCSS{487};
constexpr OpInfoField<double> kMaxSpindleSpeed{488};
constexpr OpInfoField<double> kThreadPitch{495};
constexpr OpInfoField<double> kSpeed{496};
constexpr OpInfoField<double> kEntryFeed{504};
constexpr OpInfoField<double> kFeed{512};
constexpr OpInfoField<uint8_t> kRoughFlag{536};
constexpr OpInfoField<uint8_t> kSpindleOverride{537};
constexpr OpInfoField<int32_t> kSpindleDirection{538};
constexpr OpInfoField<int32_t> kAllowanceMode{550};
constexpr OpInfoField<int32_t> kAltAllowanceMode{554};
constexpr OpInfoField<uint8_t> kUseAltAllowance{558};
constexpr OpInfoField<double> kAllowanceSingle{559};
constexpr OpInfoField<int16_t> kThreadStarts{563};
constexpr OpInfoField<double> kAllowancePair1{567};
constexpr OpInfoField<double> kAllowancePair2{575};
// Read while lathe operations are made from their processes.
constexpr OpInfoField<uint8_t> kOwnClearanceMoves{402};   // the operation's own clearance moves
constexpr OpInfoField<uint8_t> kTurnLevels{437};          // kind 1: 1 turn, 0 plunge roughing
constexpr OpInfoField<int32_t> kDirectionOption{439};     // kinds 0, 1: 1 and 2 reverse the geometry
constexpr OpInfoField<double> kDrillPosition{497};        // kind 3: where the clearances start
constexpr OpInfoField<uint8_t> kRapidApproach{520};       // kind 1: reach the finish contour at rapid
constexpr OpInfoField<uint8_t> kAvoidStock{521};          // kind 0: the two-stage contour
constexpr OpInfoField<uint8_t> kFromRemainingStock{522};  // kind 1: rough what earlier ops left
constexpr OpInfoField<int32_t> kThreadNoDirection{597};   // kind 2: 1 runs on the geometry
constexpr OpInfoField<double> kAutoFinishFeed{703};       // kind 1: feed of the finish contour
constexpr OpInfoField<uint8_t> kToolVectors{720};         // B-axis tool vectors are collected
// Kinds 0 and 1: outside corners rounded, and their radius. The record fixes no place for the
// pair in lathe records: it sits past the roughing values, in bytes no lathe field uses.
constexpr OpInfoField<uint8_t> kRoundCorners{818};
constexpr OpInfoField<double> kCornerRadius{819};
}  // namespace OpInfoLathe

// ---- Process palettes and small tabs: the option, entry, DT, tool-relative and surface blocks --
// The option block of contour and pocket records (kinds 1, 2), edited by the option palettes 89,
// 90 and 94 and read by the contour and pocket engines under their own names (OpInfoCut::kWallMode
// and kDepthBlockMode at 3238, contour's kTopTaper* at 3242 to 3282, kLevelsFromProfile at 3290,
// kProfileStep at 3294, OpInfoCut::kDepthBlockStep at 3302, kCompAllowed at 3319,
// k*WallFromProfile at 3324 and 3325): one set of bytes.
namespace OpInfoOption {
constexpr OpInfoField<int32_t> kMode{3238};  // 0, 1, 2
constexpr OpInfoField<double> kValueA{3242};
constexpr OpInfoField<double> kValueB{3250};  // the angle of the width-height coupling, degrees
constexpr OpInfoField<double> kValueC{3258};
constexpr OpInfoField<double> kValueD{3266};
constexpr OpInfoField<double> kValueE{3274};
constexpr OpInfoField<double> kValueF{3282};
// 16 bits; the contour engine reads its low byte (kLevelsFromProfile), the same for 0 and 1.
constexpr OpInfoField<int16_t> kSubMode{3290};
constexpr OpInfoField<double> kValueG{3294};
constexpr OpInfoField<double> kValueH{3302};  // a width
constexpr OpInfoField<double> kValueK{3310};  // the height of width H at angle B
constexpr OpInfoField<uint8_t> kSwitch1{3318};
constexpr OpInfoField<uint8_t> kSwitch2{3319};
constexpr OpInfoField<int32_t> kSwitch3{3320};
constexpr OpInfoField<uint8_t> kFlag1{3324};
constexpr OpInfoField<uint8_t> kFlag2{3325};
}  // namespace OpInfoOption
// The option mode (+3238) and sub-mode (+3290) of a mill contour record, or of a mill pocket
// record whose pocket style (+3213) is 1 or 3; 0 for every other record. The forms without a
// record read the current process's.
int16_t GetOptionMode(const trOpInfo& info);
int16_t GetOptionSubMode(const trOpInfo& info);
int16_t GetOptionMode();
int16_t GetOptionSubMode();

// The entry block of pocket (kind 2, from +3708) and surface (kind 4, from +3184) records, the
// entry palettes 61 to 63; the pocket engine reads the pocket column as kEntryStyle (3708),
// kEntrySlope (3720) and kEntryPitchFactor (3728). Palette 61 and the peripheral ramp read the
// block's first two reals over the choice word and value 1.
struct EntryBlockFields {
  OpInfoField<int32_t> choice;
  OpInfoField<double> value1, slope, radiusFactor, value4, pitch, value6, value7;
  OpInfoField<double> first, second;  // the two reals of palette 61
};
inline constexpr EntryBlockFields kPocketEntryFields{{3708}, {3712}, {3720}, {3728}, {3736}, {3744}, {3752}, {3760}, {3708}, {3716}};
inline constexpr EntryBlockFields kSurfaceEntryFields{{3184}, {3188}, {3196}, {3204}, {3212}, {3220}, {3228}, {3236}, {3184}, {3192}};
// The peripheral ramp of a pocket process: the same bytes as palette 61's two reals.
namespace OpInfoPeriphRamp {
constexpr OpInfoField<double> kLength{3708};
constexpr OpInfoField<double> kSlope{3716};
}  // namespace OpInfoPeriphRamp

// The pocket DT block (kind 2): the mode at 3784 and the four choices at 3768 to 3780 are the
// pocket engine's kOffsetTrimMode and kPocketMethod, kBossMethod, kFillMethod, kVoidMethod; the
// menu choice at 3788 is its kTraverseOption, written as 32 bits so that bytes 3790 and 3791 stay
// zero; the switch at 3792 is OpInfoCut::kAdvancedOffsetTrim's byte (1 while the tab's check is
// off).
namespace OpInfoDT {
constexpr OpInfoField<int32_t> kMode{3784};
constexpr OpInfoField<int32_t> kChoice1{3768};
constexpr OpInfoField<int32_t> kChoice2{3772};
constexpr OpInfoField<int32_t> kChoice3{3776};
constexpr OpInfoField<int32_t> kChoice4{3780};
constexpr OpInfoField<int32_t> kMenuChoice{3788};  // menu entry - 1
constexpr OpInfoField<uint8_t> kSwitch{3792};
}  // namespace OpInfoDT

// The surface CAM tab's fields (kind 4): OpInfoSurface::kBallOption at 3300, kSplineTolerance
// at 3320, kBallOptionGate at 425 under the names the tab uses.
namespace OpInfoSurfaceCam {
constexpr OpInfoField<int32_t> kOption{3300};
constexpr OpInfoField<double> kValue1{3304};
constexpr OpInfoField<double> kValue2{3312};
constexpr OpInfoField<double> kValue3{3320};
constexpr OpInfoField<int32_t> kStepCount{3336};
constexpr OpInfoField<int32_t> kStrategy{425};
constexpr OpInfoField<uint8_t> kEdited{520};
}  // namespace OpInfoSurfaceCam

// What every copy of an operation or process record is adjusted with before it is handed out:
// a mill record on a machine without a rotary axis gets its rotary block cleared, and a mill
// drill record with a milled cycle (12, 13, 15) gets dwell 0.
void NormalizeOpInfo(trOpInfo& info, int32_t tool, bool machineHasRotary);

// ---- Inline field access ----------------------------------------------------------------------
namespace opinfo_detail {
void StoreLE(uint8_t* p, uint64_t v, int width);
}  // namespace opinfo_detail

// A little-endian value of T's width at p (float64 as its IEEE bits), p aligned or not. Read in
// place: the post reads operation fields for every feature, and on a little-endian host this is
// one load; only a big-endian host turns the bytes round.
template <class T>
T ReadLE(const uint8_t* p) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
  static_assert(!std::is_floating_point_v<T> || sizeof(T) == 8);
  using Raw = std::conditional_t<sizeof(T) == 1, uint8_t,
                                 std::conditional_t<sizeof(T) == 2, uint16_t,
                                                    std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
  Raw raw;
  __builtin_memcpy(&raw, p, sizeof raw);
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof(T) == 2) raw = __builtin_bswap16(raw);
    if constexpr (sizeof(T) == 4) raw = __builtin_bswap32(raw);
    if constexpr (sizeof(T) == 8) raw = __builtin_bswap64(raw);
  }
  T v;
  __builtin_memcpy(&v, &raw, sizeof v);
  return v;
}

template <class T>
void WriteLE(uint8_t* p, T v) {
  uint64_t raw = 0;
  if constexpr (std::is_floating_point_v<T>) {
    static_assert(sizeof(T) == 8);
    __builtin_memcpy(&raw, &v, 8);
  } else if constexpr (std::is_signed_v<T>) {
    raw = uint64_t(int64_t(v));
  } else {
    raw = uint64_t(v);
  }
  opinfo_detail::StoreLE(p, raw, int(sizeof(T)));
}

template <class T>
T trOpInfo::get(OpInfoField<T> f) const {
  return ReadLE<T>(bytes + f.offset);
}

template <class T>
void trOpInfo::set(OpInfoField<T> f, T v) {
  WriteLE<T>(bytes + f.offset, v);
}
