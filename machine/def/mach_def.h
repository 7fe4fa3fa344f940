#pragma once
// The machine definition: a list of named nodes (axes and components: work pieces, turret
// groups, other components) linked to their parents by name, with the machine's flows, flow
// axis sets, park locations and switches. Lengths are metres, angles degrees; callers scale
// lengths to the part's unit. A definition is read from and written to our ".mtk" text format
// (machine/FORMAT.md).
#include "geometry/machine_def_seam.h"
#include "platform/vecmat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A text of the definition; operator() gives it as a C string.
class MTKString {
 public:
  MTKString() = default;
  MTKString(const char* s) : s_(s ? s : "") {}  // NOLINT: texts convert freely
  MTKString(std::string s) : s_(std::move(s)) {}  // NOLINT
  const char* operator()() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  bool empty() const { return s_.empty(); }
  size_t size() const { return s_.size(); }
  void clear() { s_.clear(); }
  friend bool operator==(const MTKString& a, const MTKString& b) { return a.s_ == b.s_; }
  friend bool operator<(const MTKString& a, const MTKString& b) { return a.s_ < b.s_; }

 private:
  std::string s_;
};

// Exact equality of two frames: every entry and the kind word.
bool SameMatrix(const trMatrix& a, const trMatrix& b);

// ---------------------------------------------------------------------------------------------
// Nodes

class CNodeDef {
 public:
  enum NodeType { kAxisNode = 0, kComponentNode = 1 };
  virtual ~CNodeDef() = default;
  virtual int node_type() const = 0;
  virtual std::unique_ptr<CNodeDef> clone() const = 0;
  virtual bool equals(const CNodeDef& o) const;

  const MTKString& name() const { return name_; }  // unique key within the definition
  const MTKString& user_name() const { return user_name_; }
  const MTKString& parent() const { return parent_; }  // empty at the top
  void set_name(const MTKString& n) { name_ = n; }
  void set_user_name(const MTKString& n) { user_name_ = n; }
  void set_parent(const MTKString& p) { parent_ = p; }

 protected:
  CNodeDef() = default;
  CNodeDef(const CNodeDef&) = default;
  CNodeDef& operator=(const CNodeDef&) = default;

 private:
  MTKString name_, user_name_, parent_;
};

// A linear (type 0) or rotary (type 1) axis. A linear axis moves its children by value x
// direction; a rotary one turns them by value degrees about the line through pos along the
// direction. The limits and the maximum rapid are metres (per minute) for a linear axis and
// degrees (per minute) for a rotary one.
class CAxisDef : public CNodeDef {
 public:
  enum AxisType { kLinear = 0, kRotary = 1 };
  CAxisDef() = default;
  CAxisDef(const MTKString& name, int type, int index, const TPt3d& dir);
  int node_type() const override { return kAxisNode; }
  std::unique_ptr<CNodeDef> clone() const override { return std::make_unique<CAxisDef>(*this); }
  bool equals(const CNodeDef& o) const override;

  int axis_type() const { return axis_type_; }
  int axis() const { return axis_; }  // 0, 1, 2: X, Y, Z or A, B, C
  const TPt3d& get_axis_vec() const { return axis_vec_; }
  const TPt3d& get_pos() const { return pos_; }        // a point of a rotary axis's line
  const TPt3d& get_zero_vec() const { return zero_vec_; }  // direction of angle 0
  double get_zero() const { return zero_; }             // the angle at the zero direction
  bool get_limited() const { return limited_; }
  double get_min_limit() const { return min_limit_; }
  double get_max_limit() const { return max_limit_; }
  double get_max_rapid() const { return max_rapid_; }
  double get_home() const { return home_; }
  double get_value() const { return value_; }  // current value, used by GetWorldMatrix

  void set_axis_type(int t) { axis_type_ = t; }
  void set_axis(int i) { axis_ = i; }
  void set_axis_vec(const TPt3d& v) { axis_vec_ = v; }
  void set_pos(const TPt3d& p) { pos_ = p; }
  void set_zero_vec(const TPt3d& v) { zero_vec_ = v; }
  void set_zero(double z) { zero_ = z; }
  void set_limits(bool limited, double lo, double hi) { limited_ = limited; min_limit_ = lo; max_limit_ = hi; }
  void set_max_rapid(double r) { max_rapid_ = r; }
  void set_home(double h) { home_ = h; }
  void set_value(double v) { value_ = v; }

  // The motion of the axis at value v, as a frame in the axis's parent.
  trMatrix& motion_matrix(double v, trMatrix& out) const;

 private:
  int axis_type_ = kLinear;
  int axis_ = 0;
  TPt3d axis_vec_{1, 0, 0};
  TPt3d pos_{};
  TPt3d zero_vec_{1, 0, 0};
  double zero_ = 0;
  bool limited_ = false;
  double min_limit_ = 0, max_limit_ = 0;
  double max_rapid_ = 0;
  double home_ = 0;
  double value_ = 0;
};

// A component: its type, its 1-based id among the components of that type and its frame in the
// parent. Its node name is MakeCompName(type, id).
class CComponentDef : public CNodeDef {
 public:
  enum CompType { kWorkPiece = 0, kTurretGroup = 1, kOther = 2 };
  CComponentDef() = default;
  CComponentDef(int type, int32_t id);  // named MakeCompName(type, id)
  int node_type() const override { return kComponentNode; }
  std::unique_ptr<CNodeDef> clone() const override { return std::make_unique<CComponentDef>(*this); }
  bool equals(const CNodeDef& o) const override;

  int comp_type() const { return comp_type_; }
  int32_t get_id() const { return id_; }
  const trMatrix& get_matrix() const { return matrix_; }
  void set_comp_type(int t) { comp_type_ = t; }
  void set_id(int32_t id) { id_ = id; }
  void set_matrix(const trMatrix& m);  // the kind word is recomputed

 private:
  int comp_type_ = kOther;
  int32_t id_ = 0;
  trMatrix matrix_{};
};

// Required coordinate systems of a work piece: standard entries by type (1 ZX, 2 YZ, 3 reversed
// XY, any other value XY) and custom entries (a name and a CS-to-part matrix), RequiredCSDef
// of the coordinate systems' machine seam.
class RequiredCSSet {
 public:
  int cs_count() const { return static_cast<int>(list_.size()); }
  const RequiredCSDef& operator[](int i) const { return list_[static_cast<size_t>(i)]; }
  void add(const RequiredCSDef& cs);  // a custom entry's matrix kind word is recomputed
  void clear() { list_.clear(); }
  bool operator==(const RequiredCSSet& o) const;

 private:
  std::vector<RequiredCSDef> list_;
};

// A work piece: a place where a part is clamped (a table, a spindle, a guide bushing).
class CWPDef : public CComponentDef {
 public:
  CWPDef() : CComponentDef(kWorkPiece, 1) {}
  explicit CWPDef(int32_t id) : CComponentDef(kWorkPiece, id) {}
  std::unique_ptr<CNodeDef> clone() const override { return std::make_unique<CWPDef>(*this); }
  bool equals(const CNodeDef& o) const override;

  bool spins_part() const { return spins_part_; }
  bool has_guide_bush() const { return has_guide_bush_; }
  int32_t stock_type() const { return stock_type_; }
  const RequiredCSSet& required_cs_set() const { return required_; }
  RequiredCSSet& required_cs_set() { return required_; }
  void set_spins_part(bool b) { spins_part_ = b; }
  void set_has_guide_bush(bool b) { has_guide_bush_ = b; }
  void set_stock_type(int32_t t) { stock_type_ = t; }

 private:
  bool spins_part_ = false;
  bool has_guide_bush_ = false;
  int32_t stock_type_ = 0;
  RequiredCSSet required_;
};

// One tool position (station) of a turret group.
class CToolPos {
 public:
  const trMatrix& matrix() const { return matrix_; }  // frame at the tool-change value
  const trMatrix& dlog_matrix() const { return dlog_matrix_; }  // mounting frame for dialogs
  double tc_axis_val() const { return tc_axis_val_; }  // metres or degrees, by the axis
  bool atc() const { return atc_; }                   // tools change automatically here
  bool spins_tool() const { return spins_tool_; }     // live (driven) position
  const MTKString& get_sub_pos_axis() const { return sub_pos_axis_; }
  bool allow_lathe_sub_pos() const { return allow_lathe_sub_pos_; }
  bool allow_mill_sub_pos() const { return allow_mill_sub_pos_; }
  bool single_orientation() const { return single_orientation_; }
  double id_change_time() const { return id_change_time_; }  // minutes

  void set_matrix(const trMatrix& m);       // the kind word is recomputed
  void set_dlog_matrix(const trMatrix& m);  // the kind word is recomputed
  void set_tc_axis_val(double v) { tc_axis_val_ = v; }
  void set_atc(bool b) { atc_ = b; }
  void set_spins_tool(bool b) { spins_tool_ = b; }
  void set_sub_pos_axis(const MTKString& a) { sub_pos_axis_ = a; }
  void set_allow_lathe_sub_pos(bool b) { allow_lathe_sub_pos_ = b; }
  void set_allow_mill_sub_pos(bool b) { allow_mill_sub_pos_ = b; }
  void set_single_orientation(bool b) { single_orientation_ = b; }
  void set_id_change_time(double t) { id_change_time_ = t; }
  bool operator==(const CToolPos& o) const;

 private:
  trMatrix matrix_{};
  trMatrix dlog_matrix_{};
  double tc_axis_val_ = 0;
  bool atc_ = false;
  bool spins_tool_ = false;
  MTKString sub_pos_axis_;
  bool allow_lathe_sub_pos_ = false;
  bool allow_mill_sub_pos_ = false;
  bool single_orientation_ = false;
  double id_change_time_ = 0;
};

// A work piece a turret group can reach, with the flow axis set used for it.
class CAccessWP {
 public:
  CAccessWP() = default;
  CAccessWP(int32_t wp, const MTKString& axisSet) : wp_id_(wp), default_axis_set_(axisSet) {}
  int32_t wp_id() const { return wp_id_; }
  const MTKString& default_axis_set() const { return default_axis_set_; }
  bool operator==(const CAccessWP& o) const { return wp_id_ == o.wp_id_ && default_axis_set_ == o.default_axis_set_; }

 private:
  int32_t wp_id_ = 0;
  MTKString default_axis_set_;
};

// A turret group: a turret, a gang plate, a spindle head or a tool changer (types 3 and 4).
// Its positions are numbered from get_min_tool_pos; get_tool_pos takes an index from 0. A
// group that generates its positions holds one template position and a count.
class CTGDef : public CComponentDef {
 public:
  // Back-end holder types; 8 is the default a missing group answers.
  enum BackHolderType : int32_t { kBackNone = 0, kBackDefault = 8 };
  CTGDef() : CComponentDef(kTurretGroup, 1) {}
  explicit CTGDef(int32_t id) : CComponentDef(kTurretGroup, id) {}
  std::unique_ptr<CNodeDef> clone() const override { return std::make_unique<CTGDef>(*this); }
  bool equals(const CNodeDef& o) const override;

  int32_t get_flow() const { return flow_; }
  int32_t get_type() const { return type_; }
  int32_t get_direction() const { return direction_; }  // indexing sense: 1 or -1
  bool get_bidirectional() const { return bidirectional_; }
  const MTKString& get_tc_axis() const { return tc_axis_; }  // empty: no tool-change axis
  double get_shank_size() const { return shank_size_; }      // metres
  int32_t get_backend() const { return backend_; }
  double get_b_zero_offset() const { return b_zero_offset_; }
  bool get_cross_cl() const { return cross_cl_; }
  bool get_holder_lock() const { return holder_lock_; }
  bool get_mill_enabled() const { return mill_enabled_; }
  bool get_reversed_b() const { return reversed_b_; }
  bool get_supportsTCP() const { return supports_tcp_; }
  bool get_calc_tl_offsets() const { return calc_tl_offsets_; }
  bool get_show_tl_id() const { return show_tl_id_; }
  int32_t get_orient_spindle_id() const { return orient_spindle_id_; }
  double get_tool_change_lock() const { return tc_lock_; }       // minutes
  double get_tool_change_unlock() const { return tc_unlock_; }   // minutes
  double get_tool_change_per_index() const { return tc_per_index_; }  // minutes per position

  int32_t tool_pos_count() const;
  int32_t get_min_tool_pos() const { return min_tool_pos_; }
  int32_t get_max_tool_pos() const { return min_tool_pos_ + tool_pos_count() - 1; }
  // The position of index i (from 0); false and a default position outside the range.
  bool get_tool_pos(int32_t i, CToolPos& out) const;
  CToolPos get_tool_pos(int32_t i) const;
  bool get_auto_generate_tool_pos() const { return auto_generate_; }
  const CToolPos& get_auto_tool_pos() const { return auto_template_; }
  int32_t get_auto_tool_pos_count() const { return auto_count_; }

  int32_t get_access_wps() const { return static_cast<int32_t>(access_.size()); }
  CAccessWP access_wp(int32_t i) const;  // a default entry outside the range

  void set_flow(int32_t f) { flow_ = f; }
  void set_type(int32_t t) { type_ = t; }
  void set_direction(int32_t d) { direction_ = d; }
  void set_bidirectional(bool b) { bidirectional_ = b; }
  void set_tc_axis(const MTKString& a) { tc_axis_ = a; }
  void set_shank_size(double s) { shank_size_ = s; }
  void set_backend(int32_t b) { backend_ = b; }
  void set_b_zero_offset(double v) { b_zero_offset_ = v; }
  void set_cross_cl(bool b) { cross_cl_ = b; }
  void set_holder_lock(bool b) { holder_lock_ = b; }
  void set_mill_enabled(bool b) { mill_enabled_ = b; }
  void set_reversed_b(bool b) { reversed_b_ = b; }
  void set_supportsTCP(bool b) { supports_tcp_ = b; }
  void set_calc_tl_offsets(bool b) { calc_tl_offsets_ = b; }
  void set_show_tl_id(bool b) { show_tl_id_ = b; }
  void set_orient_spindle_id(int32_t id) { orient_spindle_id_ = id; }
  void set_tool_change_times(double lock, double unlock, double perIndex) {
    tc_lock_ = lock; tc_unlock_ = unlock; tc_per_index_ = perIndex;
  }
  void set_min_tool_pos(int32_t p) { min_tool_pos_ = p; }
  void add_tool_pos(const CToolPos& p) { positions_.push_back(p); }
  void clear_tool_pos() { positions_.clear(); }
  void set_auto_generate_tool_pos(bool on, const CToolPos& tmpl, int32_t count) {
    auto_generate_ = on; auto_template_ = tmpl; auto_count_ = count;
  }
  void add_access_wp(const CAccessWP& a) { access_.push_back(a); }
  void clear_access_wps() { access_.clear(); }

 private:
  int32_t flow_ = 1;
  int32_t type_ = 0;
  int32_t direction_ = 1;
  bool bidirectional_ = true;
  MTKString tc_axis_;
  double shank_size_ = 0.0254;
  int32_t backend_ = kBackDefault;
  double b_zero_offset_ = 0;
  bool cross_cl_ = false;
  bool holder_lock_ = false;
  bool mill_enabled_ = false;
  bool reversed_b_ = false;
  bool supports_tcp_ = false;
  bool calc_tl_offsets_ = false;
  bool show_tl_id_ = false;
  int32_t orient_spindle_id_ = 0;
  double tc_lock_ = 0, tc_unlock_ = 0, tc_per_index_ = 0;
  int32_t min_tool_pos_ = 1;
  std::vector<CToolPos> positions_;
  bool auto_generate_ = false;
  CToolPos auto_template_;
  int32_t auto_count_ = 0;
  std::vector<CAccessWP> access_;
};

// ---------------------------------------------------------------------------------------------
// Flow axis sets, park locations and the definition's lists

struct FlowAxisSetID {
  MTKString name;
  int32_t flow = 0;
  bool operator==(const FlowAxisSetID& o) const { return flow == o.flow && name == o.name; }
};

// What a flow does when its operation changes: park before (or after) the change, and with
// which automatic park event.
struct OpChangeInfo {
  bool before = false;
  int32_t park_event = 0;
  bool operator==(const OpChangeInfo& o) const { return before == o.before && park_event == o.park_event; }
};

// The named list of axes a flow moves; some of them form its interpolation set.
class CFlowAxisSet {
 public:
  CFlowAxisSet() = default;
  explicit CFlowAxisSet(const FlowAxisSetID& id) : id_(id) {}
  const FlowAxisSetID& id() const { return id_; }
  void set_id(const FlowAxisSetID& id) { id_ = id; }
  int n_axes() const { return static_cast<int>(axes_.size()); }
  MTKString axis(int i) const;              // empty outside the range
  int find_axis(const MTKString& name) const;  // negative when absent
  bool in_interp_set(int i) const;
  bool defines_intep_set() const { return defines_interp_; }
  void set_defines_intep_set(bool b) { defines_interp_ = b; }
  int32_t default_wp() const { return default_wp_; }
  void set_default_wp(int32_t wp) { default_wp_ = wp; }
  const OpChangeInfo& op_change() const { return op_change_; }
  void set_op_change(const OpChangeInfo& c) { op_change_ = c; }
  void clear();
  void add_axis(const MTKString& name, bool inInterp = true);
  bool operator==(const CFlowAxisSet& o) const;

 private:
  struct Entry {
    MTKString name;
    bool in_interp = true;
    bool operator==(const Entry& o) const { return name == o.name && in_interp == o.in_interp; }
  };
  FlowAxisSetID id_;
  std::vector<Entry> axes_;
  bool defines_interp_ = true;
  int32_t default_wp_ = 0;
  OpChangeInfo op_change_;
};

struct ParkLocID {
  MTKString name;
  FlowAxisSetID fas;
  bool operator==(const ParkLocID& o) const { return name == o.name && fas == o.fas; }
};

// How one axis parks: type (0 stays, 1 machine value, 2 work-piece value, 5 rotary home, ...),
// the value in metres or degrees, and two order numbers (the park group and its rank).
struct CAxisParkInfo {
  int32_t type = 0;
  double value = 0;
  int32_t order0 = 0;
  int32_t order1 = 0;
  bool operator==(const CAxisParkInfo& o) const {
    return type == o.type && value == o.value && order0 == o.order0 && order1 == o.order1;
  }
};

// A named set of axis targets for one flow axis set.
class CParkLoc {
 public:
  CParkLoc() = default;
  explicit CParkLoc(const ParkLocID& id) : id_(id) {}
  const ParkLocID& id() const { return id_; }
  void set_id(const ParkLocID& id) { id_ = id; }
  int n_axes() const { return static_cast<int>(axes_.size()); }
  MTKString axis_name(int i) const;     // empty outside the range
  CAxisParkInfo axis_info(int i) const;  // default outside the range
  int find_axis(const MTKString& name) const;  // negative when absent
  void set_axis(const MTKString& name, const CAxisParkInfo& info);  // replaces or appends
  void remove_axis(int i);
  bool operator==(const CParkLoc& o) const;

 private:
  struct Entry {
    MTKString name;
    CAxisParkInfo info;
    bool operator==(const Entry& o) const { return name == o.name && info == o.info; }
  };
  ParkLocID id_;
  std::vector<Entry> axes_;
};

struct CAutoParkID {
  int32_t event = 0;
  FlowAxisSetID fas;
  bool operator==(const CAutoParkID& o) const { return event == o.event && fas == o.fas; }
};

// An automatic park entry: the park location (by name, in the entry's axis set) and its order.
struct CAutoParkInfo {
  int32_t order0 = 0;
  int32_t order1 = 0;
  MTKString park_loc;
  bool operator==(const CAutoParkInfo& o) const {
    return order0 == o.order0 && order1 == o.order1 && park_loc == o.park_loc;
  }
};

// A coolant of the machine: its code and name.
#pragma pack(push, 1)
struct CCoolant {
  int32_t code = 0;
  char name[64] = {};
};
static_assert(sizeof(CCoolant) == 68);

// A drill cycle of the machine (14 is a custom cycle, run through its macro).
struct CDrillCycle {
  int32_t type = 0;
  char name[64] = {};
  char macro[64] = {};
};
static_assert(sizeof(CDrillCycle) == 132);
#pragma pack(pop)

// One limit of a work area: the travel of a linear axis of the machine frame (0 X, 1 Y, 2 Z), in
// metres, bounded below and above only where its flags say so. The values are kept as they were
// given even where a flag is off.
struct CWorkAreaAxisLimit {
  int32_t axis = 0;
  bool has_min = false;
  bool has_max = false;
  double min = 0;
  double max = 0;
  bool operator==(const CWorkAreaAxisLimit&) const = default;
};

// A named work area of one flow (0: every flow): two axis limits, the first and the second, and
// optionally a box in machine coordinates (metres). Older files held the box alone; such a limit
// keeps its box and has neither of the two limits bounded.
struct CWorkAreaLimit {
  MTKString name;
  int32_t flow = 0;
  CWorkAreaAxisLimit first{0};
  CWorkAreaAxisLimit second{2};
  std::optional<CBox3d> box;
};

// One standard view of the machine simulation: its up and right directions.
class CViewOrient {
 public:
  CViewOrient() = default;
  CViewOrient(const MTKString& name, const TPt3d& up, const TPt3d& right) : name_(name), up_(up), right_(right) {}
  const MTKString& name() const { return name_; }
  const TPt3d& up() const { return up_; }
  const TPt3d& right() const { return right_; }
  bool operator==(const CViewOrient& o) const { return name_ == o.name_ && up_ == o.up_ && right_ == o.right_; }

 private:
  MTKString name_;
  TPt3d up_{0, 1, 0};
  TPt3d right_{1, 0, 0};
};
using CViewDef = std::vector<CViewOrient>;

// The program's own standard views, used wherever a machine definition brings none: entry 0
// top (the plan view of the base CS), 1 front, 2 side, 3 the front view the isometric view is
// turned from.
const CViewDef& DefaultViewDefs();

// Where the tool of a position (or of a whole group) sits relative to the work piece: an
// override of the machine's position-side vector. whole_group keys take no position.
struct PosSideOverrideKey {
  int32_t tg = 0;
  int32_t pos = 0;
  int32_t wp = 0;
  bool whole_group = false;
  bool operator==(const PosSideOverrideKey& o) const {
    return tg == o.tg && wp == o.wp && whole_group == o.whole_group && (whole_group || pos == o.pos);
  }
};
PosSideOverrideKey MakeToolPosKey(int32_t tg, int32_t pos, int32_t wp);
PosSideOverrideKey MakeTGKey(int32_t tg, int32_t wp);

struct PosSideOverride {
  PosSideOverrideKey key;
  TPt3d vec;
};

// ---------------------------------------------------------------------------------------------
// The definition

inline constexpr int kMaxMachineFlows = 32;
// The link settings of rotary-head machines, one record of the definition (natural alignment,
// 112 bytes). Distances are metres; the links convert them to part units when they use them.
namespace RotHead_InterOp {
// Level rules of the stages; only the numbers are fixed (the links map them, 5 in level3: no
// stage 3).
enum teLevel : int32_t {
  kLevelPartOffset = 0,
  kLevelOpClearance = 1,
  kLevelDistance = 2,
  kLevelNone3 = 3,
  kLevelNone4 = 4,
  kLevelNoStage = 5,
};
// The stage (1 to 3) at which tool-centre-point mode changes; 0: at none.
enum teTCPChange : int32_t { kTCPNever = 0, kTCPStage1 = 1, kTCPStage2 = 2, kTCPStage3 = 3 };
// When the rotary axes turn: 0 to 2 in the cross move (before, with, after the XY move), 3 to 7
// within each side (before stage 2, with it, after it, with stage 3, after it).
enum teOrder : int32_t {
  kOrderCrossBefore = 0,
  kOrderCrossWith = 1,
  kOrderCrossAfter = 2,
  kOrderSideBefore2 = 3,
  kOrderSideWith2 = 4,
  kOrderSideAfter2 = 5,
  kOrderSideWith3 = 6,
  kOrderSideAfter3 = 7,
};
// 1: a link around a program stop is short; 2: its retract uses progStopLevel3 for stage 3.
enum teProgStopType : int32_t { kProgStopPlain = 0, kProgStopShort = 1, kProgStopOwnLevel = 2 };
// 1: short when the recorded rotary values agree; 2: always long; 3: always short; other: short
// when the angles agree.
enum teShortLongLogic : int32_t {
  kShortByAngles = 0,
  kShortByAxisValues = 1,
  kAlwaysLong = 2,
  kAlwaysShort = 3,
};

struct RotHeadLevel {
  int32_t kind = 0;  // teLevel
  double distance = 0;
};

struct trRotInfo {
  RotHeadLevel level1;  // the second move of stage 1
  RotHeadLevel level2;
  RotHeadLevel level3;
  int32_t tcpChangeIJK = 0;  // teTCPChange, for toolpaths with tool-axis vectors
  int32_t tcpChange = 0;     // teTCPChange, for the others
  int32_t orderShort = 0;    // teOrder of short links
  int32_t orderLong = 0;     // teOrder of long links
  int32_t progStopType = 0;  // teProgStopType
  int32_t progStopLevel3Kind = 0;
  double progStopLevel3 = 0;
  bool offsetChangeOwnLevel = false;
  bool offsetChangeOwnOrder = false;
  int32_t offsetChangeOrder = 0;
  int32_t offsetChangeLevel3Kind = 0;
  double offsetChangeLevel3 = 0;
  int32_t shortLongLogic = 0;  // teShortLongLogic

  bool operator==(const trRotInfo& o) const;
};
static_assert(sizeof(trRotInfo) == 112, "the rotary-head link record is 112 bytes");
}  // namespace RotHead_InterOp

// The link settings of rotary-table machines.
namespace RotTbl_InterOp {
// 0: the table turns, then the tool moves; 1: the tool moves, then the table turns; other: one move.
enum teOrder : int32_t { kTurnThenMove = 0, kMoveThenTurn = 1, kTurnWithMove = 2 };
// Which level a link between different table angles climbs to: 0 the common level of both
// operations, 1 each side its own clearance level, 2 the work piece's part-offset level.
enum teRetract : int32_t { kRetractCommon = 0, kRetractOwnLevels = 1, kRetractPartOffset = 2 };
}  // namespace RotTbl_InterOp

// Sets the one size cap of ".mtk" reads and writes (64 MB unless a test lowers it, so that the
// cap can be reached with small texts); returns the cap it replaces.
size_t SetMtkSizeCap(size_t bytes);

inline constexpr size_t kMachTextMax = 256;  // the text members hold at most 255 characters

class CMachDef {
 public:
  CMachDef() = default;
  CMachDef(const CMachDef& o);
  CMachDef& operator=(const CMachDef& o);
  CMachDef(CMachDef&&) noexcept = default;
  CMachDef& operator=(CMachDef&&) noexcept = default;
  ~CMachDef();

  // Member for member, nodes included.
  bool operator==(const CMachDef& o) const;

  // Nodes in definition order.
  int node_count() const { return static_cast<int>(nodes_.size()); }
  CNodeDef* node(int i);              // null outside the range
  const CNodeDef* node(int i) const;  // null outside the range
  int node_type(int i) const;         // 0 axis, 1 component, -1 outside the range
  int comp_type(int i) const;         // 0 work piece, 1 turret group, 2 other; -1 for an axis
  int add_axis(const CAxisDef& axis);  // appends; its index
  int add_node(std::unique_ptr<CNodeDef> n);
  int add_component(const CComponentDef& c) { return add_node(c.clone()); }
  void delete_node(int i);  // later nodes move down by one
  void clear();

  int32_t flows() const { return flows_; }
  void set_flows(int32_t n) { flows_ = n; }
  MTKString get_default_axis_set(int32_t flow) const;  // empty when none
  void set_default_axis_set(int32_t flow, const MTKString& name);

  int axis_set_count() const { return static_cast<int>(axis_sets_.size()); }
  CFlowAxisSet* axis_set(int i);
  const CFlowAxisSet* axis_set(int i) const;
  int find_axis_set(const FlowAxisSetID& id, CFlowAxisSet* out = nullptr) const;  // negative: none
  int add_axis_set(const CFlowAxisSet& s);
  OpChangeInfo get_op_change_info(const FlowAxisSetID& id) const;  // {false, 0} when none

  int park_loc_count() const { return static_cast<int>(park_locs_.size()); }
  CParkLoc* park_loc(int i);
  const CParkLoc* park_loc(int i) const;
  int find_park_loc(const ParkLocID& id, CParkLoc* out = nullptr) const;  // negative: none
  int add_park_loc(const CParkLoc& p);  // replaces one of the same id
  const CAutoParkInfo* auto_park_loc(const CAutoParkID& id) const;  // null when none
  void set_auto_park_loc(const CAutoParkID& id, const CAutoParkInfo& info);
  int auto_park_count() const { return static_cast<int>(auto_parks_.size()); }
  const CAutoParkID& auto_park_id(int i) const { return auto_parks_[static_cast<size_t>(i)].first; }
  const CAutoParkInfo& auto_park_info(int i) const { return auto_parks_[static_cast<size_t>(i)].second; }

  // Lists the other subsystems read.
  const CCoolant* coolant_begin() const { return coolants_.data(); }
  const CCoolant* coolant_end() const { return coolants_.data() + coolants_.size(); }
  int32_t coolant_count() const { return static_cast<int32_t>(coolants_.size()); }
  const CDrillCycle* drill_begin() const { return drill_cycles_.data(); }
  const CDrillCycle* drill_end() const { return drill_cycles_.data() + drill_cycles_.size(); }
  int32_t wal_count() const { return static_cast<int32_t>(work_area_limits_.size()); }
  const CWorkAreaLimit* wal(int32_t i) const;
  const MTKString& get_comments() const { return comments_; }
  const CViewDef* get_mach_sim_views() const { return sim_views_.empty() ? nullptr : &sim_views_; }
  bool get_pos_side_override(const PosSideOverrideKey& key, TPt3d& out) const;
  const TPt3d& get_pos_side_vec() const { return pos_side_vec_; }

  std::vector<CCoolant>& coolants() { return coolants_; }
  std::vector<CDrillCycle>& drill_cycles() { return drill_cycles_; }
  std::vector<CWorkAreaLimit>& work_area_limits() { return work_area_limits_; }
  CViewDef& sim_views() { return sim_views_; }
  std::vector<PosSideOverride>& pos_side_overrides() { return pos_side_overrides_; }
  const std::vector<PosSideOverride>& pos_side_overrides() const { return pos_side_overrides_; }
  void set_comments(const MTKString& c) { comments_ = c; }
  void set_pos_side_vec(const TPt3d& v) { pos_side_vec_ = v; }

  // Files in the ".mtk" text format. A read that fails leaves the definition as it was and
  // keeps the reason in last_error(); writing gives the same bytes for the same definition.
  // Read and write share one size cap (64 MB): a text is refused on read when what it would
  // be written as lies past the cap, so that whatever opens can be saved and opened again.
  bool read_from_file(const char* path);
  bool read_from_buffer(const void* bytes, size_t length);
  bool write_to_file(const char* path) const;
  bool write_to_buffer(std::string& out) const;
  const std::string& last_error() const { return last_error_; }

  // Plain members (texts zero-terminated, at most 255 characters).
  char machine_name[kMachTextMax] = {};
  char model_file[kMachTextMax] = {};      // machine-simulation model; non-empty: multi-task
  char machine_key[kMachTextMax] = {};     // identity; empty: not a usable machine
  char sim_model_file[kMachTextMax] = {};
  char post_file[kMachTextMax] = {};
  int32_t revision = 0;
  uint8_t kind_flag = 0;
  uint8_t ext_tool_change = 0;
  uint8_t no_update_prompt = 0;
  uint8_t generic = 0;
  uint8_t rot_limits = 0;
  uint8_t smart_interop = 0;
  uint8_t multi_task = 0;
  uint8_t neg_side_turn = 0;
  uint8_t back_side_turn = 0;
  uint8_t base_offset = 0;
  int32_t extra1 = 0;
  uint8_t extra2 = 0;
  uint8_t extra3 = 0;
  // Stepping and replay switches.
  double max_feed = 0;                // metres per minute; 0: rapids are never fed
  uint8_t approach_rapid_as_feed = 0;  // the middle piece of a link to the next operation
  uint8_t rapid_as_feed[4][5] = {};    // rows: plain, rotary positioning, cylindrical, IJK
  uint8_t preposition_rotaries = 0;   // pre-position rotary axes before milling operations
  uint8_t first_tool = 0;             // the first tool of each flow is mounted at the start
  uint8_t turret_side = 0;            // prefer rotary solutions with the tool on the turret side
  uint8_t remember_angles = 0;        // remember rotary solutions per coordinate system
  uint8_t rotary_park = 0;
  uint8_t fixed_start_rotation = 0;
  uint8_t lathe_option1 = 0;          // set by the posting set-up of lathe parts
  uint8_t lathe_option2 = 0;
  // Links between operations.
  RotHead_InterOp::trRotInfo rot_head_link;
  int32_t rot_table_order = RotTbl_InterOp::kTurnWithMove;     // RotTbl_InterOp::teOrder
  int32_t rot_table_retract = RotTbl_InterOp::kRetractCommon;  // RotTbl_InterOp::teRetract
  uint8_t common_clearance = 0;  // links climb to the higher clearance of both operations
  int32_t rotary_link_mode = 0;  // 1: lathe-part milling links with a turned third axis go the full way
  uint8_t retract_z = 0;         // lathe clearance moves go along Z
  uint8_t retract_x = 0;         // lathe clearance moves go along X
  // Lathe process dialogs.
  uint8_t cut_side_4 = 0;            // lathe roughing may take the fourth cut side (4)
  uint8_t hide_part_info_items = 0;  // the part-information window hides its machine items
  // Tool positions are overridden: posts number every tool position 1 and take tool-change
  // positions from the park locations rather than the tool positions.
  uint8_t tool_pos_override = 0;
  TPt3d part_info_vec{0, 0, 0};      // read by part information 7; metres

 private:
  std::vector<std::unique_ptr<CNodeDef>> nodes_;
  int32_t flows_ = 1;
  std::vector<MTKString> default_axis_sets_;  // by flow - 1
  std::vector<CFlowAxisSet> axis_sets_;
  std::vector<CParkLoc> park_locs_;
  std::vector<std::pair<CAutoParkID, CAutoParkInfo>> auto_parks_;
  std::vector<CCoolant> coolants_;
  std::vector<CDrillCycle> drill_cycles_;
  std::vector<CWorkAreaLimit> work_area_limits_;
  CViewDef sim_views_;
  std::vector<PosSideOverride> pos_side_overrides_;
  TPt3d pos_side_vec_{0, 0, 1};
  MTKString comments_;
  mutable std::string last_error_;

  // The text into *out, or (out null) only its size into *size, one line held at a time.
  bool write_text(std::string* out, size_t* size) const;
};

// Index of the node of that name, or -1.
int FindMachNode(const CMachDef& def, const MTKString& name);
// Highest component id of a component type (0 when there is none).
int32_t HiCompID(const CMachDef& def, int type);
// The node name of a component: "WorkPiece 1", "TurretGroup 2", "Component 901", or
// "Component <type>.<id>" for a type above 2.
MTKString MakeCompName(int type, int32_t id);
// FindMachNode(def, MakeCompName(type, id)), the name formed on the stack: the iterator asks
// whether a turret group is defined at every feature.
int FindCompNode(const CMachDef& def, int type, int32_t id);
// Node-to-world frame of node i at the axes' current values (identity for a bad index).
bool GetWorldMatrix(const CMachDef& def, int node, trMatrix& out);
// Every node's world frame at once, each made once from its parent's; false when some node lies
// on or below a loop of parents (those keep the identity).
bool GetWorldMatrices(const CMachDef& def, std::vector<trMatrix>& out);

// Sets a text member, cut to 255 characters.
void SetMachText(char (&field)[kMachTextMax], const std::string& text);
