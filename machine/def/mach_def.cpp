/*
 * Holds a machine definition as a list of axis and component nodes, which name their parents,
 * beside axis sets, park locations and settings. World placement turns the parent names into
 * indices, walks from a node up to its top ancestor, then multiplies the local transforms back
 * down, with axes taken at their current values. Nothing placed is cached, so a changed axis value
 * shows in the next call. Copying clones the nodes; comparison is exact and depends on list order.
 * Most lookups answer an unknown name or index with -1, null, false or a default value.
 */
#include "machine/def/mach_def.h"

#include "geometry/coord_systems.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>
#include <vector>

// Exact comparison, without tolerance: the class must match before the 3 x 4 numbers are looked
// at. Two matrices with the same numbers but different cls therefore differ, which is why the
// setters below classify what they store.
bool SameMatrix(const trMatrix& a, const trMatrix& b) {
  if (a.cls != b.cls) return false;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (a.m[r][c] != b.m[r][c]) return false;
  return true;
}

// Works on a copy, so the caller's matrix keeps its own cls while the stored one gets a class
// worked out from its numbers.
static trMatrix Classified(const trMatrix& m) {
  trMatrix out = m;
  ClassifyMatrix(out);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Nodes

bool CNodeDef::equals(const CNodeDef& o) const {
  // The node_type test also protects the derived versions: they call this first and static_cast
  // the other node once it has passed.
  return node_type() == o.node_type() && name_ == o.name_ && user_name_ == o.user_name_ &&
         parent_ == o.parent_;
}

// The user name starts out the same as the name. Children refer to the name, so later changes to
// the user name do not affect the parent links.
CAxisDef::CAxisDef(const MTKString& name, int type, int index, const TPt3d& dir)
    : axis_type_(type), axis_(index), axis_vec_(dir) {
  set_name(name);
  set_user_name(name);
}

// The current value_ takes part as well as the fixed data, so moving an axis makes two otherwise
// identical definitions unequal.
bool CAxisDef::equals(const CNodeDef& o) const {
  if (!CNodeDef::equals(o)) return false;
  const auto& a = static_cast<const CAxisDef&>(o);
  return axis_type_ == a.axis_type_ && axis_ == a.axis_ && axis_vec_ == a.axis_vec_ && pos_ == a.pos_ &&
         zero_vec_ == a.zero_vec_ && zero_ == a.zero_ && limited_ == a.limited_ &&
         min_limit_ == a.min_limit_ && max_limit_ == a.max_limit_ && max_rapid_ == a.max_rapid_ &&
         home_ == a.home_ && value_ == a.value_;
}

// Builds the transform for axis value v, a distance for a linear axis and degrees for the others.
// The value is used as given: zero_, home_ and the limits are not applied here.
trMatrix& CAxisDef::motion_matrix(double v, trMatrix& out) const {
  GetIdentityMatrix(out);
  if (v == 0) return out;
  // The vector is not normalized here, so its length scales the travel: with axis_vec_ (0, 0, 2)
  // and v = 5 the shift is 10 in Z. The turning branch below does normalize its direction.
  if (axis_type_ == kLinear) return TranslationMatrix(out, axis_vec_ * v);
  TPt3d dir = axis_vec_;
  if (!dir.normalize(1.0, 1e-12)) return out;  // no direction: the axis cannot turn anything
  const double rad = v * M_PI / 180.0;
  trMatrix rot;
  RotationMatrix(rot, dir, std::sin(rad), std::cos(rad));
  // translate(p) x R x translate(-p): a turn about the line through pos.
  TranslationMatrix(out, pos_);
  // For pos_ (10, 0, 0), a point at (10, 0, 0) goes to the origin, is left there by the turn and
  // comes back to (10, 0, 0). Swapping the two translations would turn about the wrong line.
  ConcatMatrices(out, rot);
  trMatrix back;
  TranslationMatrix(back, -pos_);
  return ConcatMatrices(out, back);
}

// The generated name is the text FindCompNode looks for, so a component can be found by type and
// id until it is renamed. The user name is not set here.
CComponentDef::CComponentDef(int type, int32_t id) : comp_type_(type), id_(id) {
  set_name(MakeCompName(type, id));
}

bool CComponentDef::equals(const CNodeDef& o) const {
  if (!CNodeDef::equals(o)) return false;
  const auto& c = static_cast<const CComponentDef&>(o);
  return comp_type_ == c.comp_type_ && id_ == c.id_ && SameMatrix(matrix_, c.matrix_);
}

void CComponentDef::set_matrix(const trMatrix& m) { matrix_ = Classified(m); }

// The caller's matrix is left alone and the stored copy is classified. A standard entry skips this
// because its matrix plays no part in the comparison.
void RequiredCSSet::add(const RequiredCSDef& cs) {
  list_.push_back(cs);
  if (!cs.isStd) ClassifyMatrix(list_.back().matrix);
}

// Entries are compared pairwise by position, so the same coordinate systems added in another order
// make an unequal set.
bool RequiredCSSet::operator==(const RequiredCSSet& o) const {
  if (list_.size() != o.list_.size()) return false;
  for (size_t i = 0; i < list_.size(); ++i) {
    const RequiredCSDef& a = list_[i];
    const RequiredCSDef& b = o.list_[i];
    if (a.isStd != b.isStd) return false;
    // A standard entry is its type alone, a custom one its name and matrix.
    if (a.isStd ? a.stdType != b.stdType : (a.name != b.name || !SameMatrix(a.matrix, b.matrix))) return false;
  }
  return true;
}

bool CWPDef::equals(const CNodeDef& o) const {
  if (!CComponentDef::equals(o)) return false;
  // Equal component types do not prove the other object is a CWPDef, since a plain CComponentDef
  // can carry the work-piece type. The checked cast gives null for such a node and the result is
  // false.
  const auto* w = dynamic_cast<const CWPDef*>(&o);
  return w && spins_part_ == w->spins_part_ && has_guide_bush_ == w->has_guide_bush_ &&
         stock_type_ == w->stock_type_ && required_ == w->required_;
}

void CToolPos::set_matrix(const trMatrix& m) { matrix_ = Classified(m); }
void CToolPos::set_dlog_matrix(const trMatrix& m) { dlog_matrix_ = Classified(m); }

bool CToolPos::operator==(const CToolPos& o) const {
  return SameMatrix(matrix_, o.matrix_) && SameMatrix(dlog_matrix_, o.dlog_matrix_) &&
         tc_axis_val_ == o.tc_axis_val_ && atc_ == o.atc_ && spins_tool_ == o.spins_tool_ &&
         sub_pos_axis_ == o.sub_pos_axis_ && allow_lathe_sub_pos_ == o.allow_lathe_sub_pos_ &&
         allow_mill_sub_pos_ == o.allow_mill_sub_pos_ && single_orientation_ == o.single_orientation_ &&
         id_change_time_ == o.id_change_time_;
}

// With auto_generate_ set the count comes from auto_count_ and positions_ is ignored, even when it
// holds entries. Index checks should go through this count and not through the size of positions_.
int32_t CTGDef::tool_pos_count() const {
  return auto_generate_ ? auto_count_ : static_cast<int32_t>(positions_.size());
}

bool CTGDef::get_tool_pos(int32_t i, CToolPos& out) const {
  if (i < 0 || i >= tool_pos_count()) {
    out = CToolPos{};
    return false;
  }
  // Generated positions are copies of one template, whatever the index: with auto_count_ 12,
  // indices 0 to 11 give equal results. The cast index reaches positions_ only in the other case,
  // where the count is its size.
  out = auto_generate_ ? auto_template_ : positions_[static_cast<size_t>(i)];
  return true;
}

// A bad index gives a default CToolPos here with no sign of failure; the two-argument form also
// tells whether the index was in range.
CToolPos CTGDef::get_tool_pos(int32_t i) const {
  CToolPos p;
  get_tool_pos(i, p);
  return p;
}

CAccessWP CTGDef::access_wp(int32_t i) const {
  if (i < 0 || i >= get_access_wps()) return CAccessWP{};
  return access_[static_cast<size_t>(i)];
}

// Both the explicit positions and the generated template are compared, whichever of them is in
// use. Two groups that answer get_tool_pos alike can therefore still be unequal.
bool CTGDef::equals(const CNodeDef& o) const {
  if (!CComponentDef::equals(o)) return false;
  const auto* t = dynamic_cast<const CTGDef*>(&o);
  return t && flow_ == t->flow_ && type_ == t->type_ && direction_ == t->direction_ &&
         bidirectional_ == t->bidirectional_ && tc_axis_ == t->tc_axis_ && shank_size_ == t->shank_size_ &&
         backend_ == t->backend_ && b_zero_offset_ == t->b_zero_offset_ && cross_cl_ == t->cross_cl_ &&
         holder_lock_ == t->holder_lock_ && mill_enabled_ == t->mill_enabled_ &&
         reversed_b_ == t->reversed_b_ && supports_tcp_ == t->supports_tcp_ &&
         calc_tl_offsets_ == t->calc_tl_offsets_ && show_tl_id_ == t->show_tl_id_ &&
         orient_spindle_id_ == t->orient_spindle_id_ && tc_lock_ == t->tc_lock_ &&
         tc_unlock_ == t->tc_unlock_ && tc_per_index_ == t->tc_per_index_ &&
         min_tool_pos_ == t->min_tool_pos_ && positions_ == t->positions_ &&
         auto_generate_ == t->auto_generate_ && auto_template_ == t->auto_template_ &&
         auto_count_ == t->auto_count_ && access_ == t->access_;
}

// ---------------------------------------------------------------------------------------------
// Axis sets and park locations

MTKString CFlowAxisSet::axis(int i) const {
  if (i < 0 || i >= n_axes()) return {};
  return axes_[static_cast<size_t>(i)].name;
}

int CFlowAxisSet::find_axis(const MTKString& name) const {
  for (int i = 0; i < n_axes(); ++i)
    if (axes_[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

// An index out of range answers false, so the -1 of find_axis can be passed straight in.
bool CFlowAxisSet::in_interp_set(int i) const {
  return i >= 0 && i < n_axes() && axes_[static_cast<size_t>(i)].in_interp;
}

void CFlowAxisSet::clear() { axes_.clear(); }

// Appends without looking for the name. If a name is added twice, find_axis keeps answering the
// first entry, and so does a query of in_interp_set through that index.
void CFlowAxisSet::add_axis(const MTKString& name, bool inInterp) { axes_.push_back({name, inInterp}); }

bool CFlowAxisSet::operator==(const CFlowAxisSet& o) const {
  return id_ == o.id_ && axes_ == o.axes_ && defines_interp_ == o.defines_interp_ &&
         default_wp_ == o.default_wp_ && op_change_ == o.op_change_;
}

MTKString CParkLoc::axis_name(int i) const {
  if (i < 0 || i >= n_axes()) return {};
  return axes_[static_cast<size_t>(i)].name;
}

// A bad index yields default park data, which cannot be told from an entry that really holds the
// defaults. Check find_axis or n_axes where the difference matters.
CAxisParkInfo CParkLoc::axis_info(int i) const {
  if (i < 0 || i >= n_axes()) return {};
  return axes_[static_cast<size_t>(i)].info;
}

int CParkLoc::find_axis(const MTKString& name) const {
  for (int i = 0; i < n_axes(); ++i)
    if (axes_[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

// Replaces the data of an axis already listed, keeping its index, and appends otherwise. Names
// added through here stay unique, and the order, which operator== depends on, is that of first
// insertion.
void CParkLoc::set_axis(const MTKString& name, const CAxisParkInfo& info) {
  const int i = find_axis(name);
  if (i >= 0)
    axes_[static_cast<size_t>(i)].info = info;
  else
    axes_.push_back({name, info});
}

// Entries after i move down by one, so a loop that removes while counting upward must not advance
// after a removal.
void CParkLoc::remove_axis(int i) {
  if (i >= 0 && i < n_axes()) axes_.erase(axes_.begin() + i);
}

bool CParkLoc::operator==(const CParkLoc& o) const { return id_ == o.id_ && axes_ == o.axes_; }

PosSideOverrideKey MakeToolPosKey(int32_t tg, int32_t pos, int32_t wp) { return {tg, pos, wp, false}; }
// A key for a whole group: pos is fixed at 0 and the last flag set, which keeps it apart from the
// key of tool position 0 of the same group.
PosSideOverrideKey MakeTGKey(int32_t tg, int32_t wp) { return {tg, 0, wp, true}; }

// ---------------------------------------------------------------------------------------------
// The definition

CMachDef::~CMachDef() = default;

CMachDef::CMachDef(const CMachDef& o) { *this = o; }

// Written out member by member because nodes_ owns its nodes through unique_ptr and cannot be
// copied as it stands. A field added to the class has to be added here too, and to operator== if
// it should count as a difference; otherwise copies silently lose it.
CMachDef& CMachDef::operator=(const CMachDef& o) {
  if (this == &o) return *this;
  // The clones are collected in a local vector first, so an exception while cloning leaves this
  // definition as it was. The assignment of nodes_ then destroys the old nodes, and pointers
  // obtained earlier from node() end there.
  std::vector<std::unique_ptr<CNodeDef>> nodes;
  nodes.reserve(o.nodes_.size());
  for (const auto& n : o.nodes_) nodes.push_back(n->clone());
  nodes_ = std::move(nodes);
  flows_ = o.flows_;
  default_axis_sets_ = o.default_axis_sets_;
  axis_sets_ = o.axis_sets_;
  park_locs_ = o.park_locs_;
  auto_parks_ = o.auto_parks_;
  coolants_ = o.coolants_;
  drill_cycles_ = o.drill_cycles_;
  work_area_limits_ = o.work_area_limits_;
  sim_views_ = o.sim_views_;
  pos_side_overrides_ = o.pos_side_overrides_;
  pos_side_vec_ = o.pos_side_vec_;
  comments_ = o.comments_;
  last_error_ = o.last_error_;
  std::memcpy(machine_name, o.machine_name, sizeof machine_name);
  std::memcpy(model_file, o.model_file, sizeof model_file);
  std::memcpy(machine_key, o.machine_key, sizeof machine_key);
  std::memcpy(sim_model_file, o.sim_model_file, sizeof sim_model_file);
  std::memcpy(post_file, o.post_file, sizeof post_file);
  revision = o.revision;
  kind_flag = o.kind_flag;
  ext_tool_change = o.ext_tool_change;
  no_update_prompt = o.no_update_prompt;
  generic = o.generic;
  rot_limits = o.rot_limits;
  smart_interop = o.smart_interop;
  multi_task = o.multi_task;
  neg_side_turn = o.neg_side_turn;
  back_side_turn = o.back_side_turn;
  base_offset = o.base_offset;
  extra1 = o.extra1;
  extra2 = o.extra2;
  extra3 = o.extra3;
  max_feed = o.max_feed;
  approach_rapid_as_feed = o.approach_rapid_as_feed;
  std::memcpy(rapid_as_feed, o.rapid_as_feed, sizeof rapid_as_feed);
  preposition_rotaries = o.preposition_rotaries;
  first_tool = o.first_tool;
  turret_side = o.turret_side;
  remember_angles = o.remember_angles;
  rotary_park = o.rotary_park;
  fixed_start_rotation = o.fixed_start_rotation;
  lathe_option1 = o.lathe_option1;
  lathe_option2 = o.lathe_option2;
  rot_head_link = o.rot_head_link;
  rot_table_order = o.rot_table_order;
  rot_table_retract = o.rot_table_retract;
  common_clearance = o.common_clearance;
  cut_side_4 = o.cut_side_4;
  hide_part_info_items = o.hide_part_info_items;
  tool_pos_override = o.tool_pos_override;
  part_info_vec = o.part_info_vec;
  rotary_link_mode = o.rotary_link_mode;
  retract_z = o.retract_z;
  retract_x = o.retract_x;
  return *this;
}

static bool SameBox(const CBox3d& a, const CBox3d& b) { return a.max == b.max && a.min == b.min; }

// Nodes are compared by position through their virtual equals, so reordering them counts as a
// change. last_error_ is copied by operator= but is not compared here.
bool CMachDef::operator==(const CMachDef& o) const {
  if (nodes_.size() != o.nodes_.size()) return false;
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (!nodes_[i]->equals(*o.nodes_[i])) return false;
  if (work_area_limits_.size() != o.work_area_limits_.size()) return false;
  for (size_t i = 0; i < work_area_limits_.size(); ++i) {
    const auto& a = work_area_limits_[i];
    const auto& b = o.work_area_limits_[i];
    // The has_value test comes before the boxes are read: once both sides agree, a.box being set
    // means b.box is set as well, and both can be dereferenced.
    if (!(a.name == b.name) || a.flow != b.flow || !(a.first == b.first) || !(a.second == b.second) ||
        a.box.has_value() != b.box.has_value() || (a.box && !SameBox(*a.box, *b.box)))
      return false;
  }
  if (pos_side_overrides_.size() != o.pos_side_overrides_.size()) return false;
  for (size_t i = 0; i < pos_side_overrides_.size(); ++i) {
    const auto& a = pos_side_overrides_[i];
    const auto& b = o.pos_side_overrides_[i];
    // pos is tested beside the key's own equality, so overrides whose keys compare equal still
    // differ here when their positions do.
    if (!(a.key == b.key) || a.key.pos != b.key.pos || !(a.vec == b.vec)) return false;
  }
  // The names are compared with a bound of the field size. A name that fills its field without a
  // terminator is not read past the end, and bytes after a terminator do not count.
  auto sameCoolants = [&] {
    if (coolants_.size() != o.coolants_.size()) return false;
    for (size_t i = 0; i < coolants_.size(); ++i)
      if (coolants_[i].code != o.coolants_[i].code ||
          std::strncmp(coolants_[i].name, o.coolants_[i].name, sizeof coolants_[i].name) != 0)
        return false;
    return true;
  };
  auto sameDrills = [&] {
    if (drill_cycles_.size() != o.drill_cycles_.size()) return false;
    for (size_t i = 0; i < drill_cycles_.size(); ++i) {
      const auto& a = drill_cycles_[i];
      const auto& b = o.drill_cycles_[i];
      if (a.type != b.type || std::strncmp(a.name, b.name, sizeof a.name) != 0 ||
          std::strncmp(a.macro, b.macro, sizeof a.macro) != 0)
        return false;
    }
    return true;
  };
  // The text fields go through strcmp and so must hold a terminator, which SetMachText provides.
  // Bytes behind it are ignored, unlike rapid_as_feed, which is compared byte for byte.
  return sameCoolants() && sameDrills() && flows_ == o.flows_ &&
         default_axis_sets_ == o.default_axis_sets_ && axis_sets_ == o.axis_sets_ &&
         park_locs_ == o.park_locs_ && auto_parks_ == o.auto_parks_ && sim_views_ == o.sim_views_ &&
         pos_side_vec_ == o.pos_side_vec_ && comments_ == o.comments_ &&
         std::strcmp(machine_name, o.machine_name) == 0 && std::strcmp(model_file, o.model_file) == 0 &&
         std::strcmp(machine_key, o.machine_key) == 0 &&
         std::strcmp(sim_model_file, o.sim_model_file) == 0 && std::strcmp(post_file, o.post_file) == 0 &&
         revision == o.revision && kind_flag == o.kind_flag && ext_tool_change == o.ext_tool_change &&
         no_update_prompt == o.no_update_prompt && generic == o.generic && rot_limits == o.rot_limits &&
         smart_interop == o.smart_interop && multi_task == o.multi_task &&
         neg_side_turn == o.neg_side_turn && back_side_turn == o.back_side_turn &&
         base_offset == o.base_offset && extra1 == o.extra1 && extra2 == o.extra2 && extra3 == o.extra3 &&
         max_feed == o.max_feed && approach_rapid_as_feed == o.approach_rapid_as_feed &&
         std::memcmp(rapid_as_feed, o.rapid_as_feed, sizeof rapid_as_feed) == 0 &&
         preposition_rotaries == o.preposition_rotaries && first_tool == o.first_tool &&
         turret_side == o.turret_side && remember_angles == o.remember_angles &&
         rotary_park == o.rotary_park && fixed_start_rotation == o.fixed_start_rotation &&
         lathe_option1 == o.lathe_option1 && lathe_option2 == o.lathe_option2 &&
         rot_head_link == o.rot_head_link && rot_table_order == o.rot_table_order &&
         rot_table_retract == o.rot_table_retract && common_clearance == o.common_clearance &&
         rotary_link_mode == o.rotary_link_mode && retract_z == o.retract_z && retract_x == o.retract_x &&
         cut_side_4 == o.cut_side_4 && hide_part_info_items == o.hide_part_info_items &&
         tool_pos_override == o.tool_pos_override &&
         part_info_vec == o.part_info_vec;
}

bool RotHead_InterOp::trRotInfo::operator==(const trRotInfo& o) const {
  auto same = [](const RotHeadLevel& a, const RotHeadLevel& b) { return a.kind == b.kind && a.distance == b.distance; };
  return same(level1, o.level1) && same(level2, o.level2) && same(level3, o.level3) &&
         tcpChangeIJK == o.tcpChangeIJK && tcpChange == o.tcpChange && orderShort == o.orderShort &&
         orderLong == o.orderLong && progStopType == o.progStopType && progStopLevel3Kind == o.progStopLevel3Kind &&
         progStopLevel3 == o.progStopLevel3 && offsetChangeOwnLevel == o.offsetChangeOwnLevel &&
         offsetChangeOwnOrder == o.offsetChangeOwnOrder && offsetChangeOrder == o.offsetChangeOrder &&
         offsetChangeLevel3Kind == o.offsetChangeLevel3Kind && offsetChangeLevel3 == o.offsetChangeLevel3 &&
         shortLongLogic == o.shortLongLogic;
}

// The node is held through its own unique_ptr, so the pointer stays good while further nodes are
// added. Deleting that node, clearing or assigning the definition ends it.
CNodeDef* CMachDef::node(int i) {
  return i >= 0 && i < node_count() ? nodes_[static_cast<size_t>(i)].get() : nullptr;
}

const CNodeDef* CMachDef::node(int i) const {
  return i >= 0 && i < node_count() ? nodes_[static_cast<size_t>(i)].get() : nullptr;
}

int CMachDef::node_type(int i) const {
  const CNodeDef* n = node(i);
  return n ? n->node_type() : -1;
}

// Axis nodes and bad indices both answer -1. The node_type test must come before the cast, since
// an axis node is not a CComponentDef.
int CMachDef::comp_type(int i) const {
  const CNodeDef* n = node(i);
  if (!n || n->node_type() != CNodeDef::kComponentNode) return -1;
  return static_cast<const CComponentDef*>(n)->comp_type();
}

int CMachDef::add_axis(const CAxisDef& axis) { return add_node(axis.clone()); }

// Takes ownership and returns the new index, or -1 for null. The name is not checked against the
// other nodes; with a duplicate, name lookups and parent links settle on the earlier node.
int CMachDef::add_node(std::unique_ptr<CNodeDef> n) {
  if (!n) return -1;
  // A work piece or turret group given as a plain component becomes one with default data, so
  // that every node of those types answers the work-piece and turret-group questions.
  if (n->node_type() == CNodeDef::kComponentNode) {
    const auto* c = static_cast<const CComponentDef*>(n.get());
    std::unique_ptr<CComponentDef> typed;
    if (c->comp_type() == CComponentDef::kWorkPiece && !dynamic_cast<const CWPDef*>(c))
      typed = std::make_unique<CWPDef>(c->get_id());
    else if (c->comp_type() == CComponentDef::kTurretGroup && !dynamic_cast<const CTGDef*>(c))
      typed = std::make_unique<CTGDef>(c->get_id());
    if (typed) {
      // Identity and placement are carried over from the plain component. The name matters most:
      // children find their parent by it, and a generated name in its place would cut them off.
      typed->set_name(c->name());
      typed->set_user_name(c->user_name());
      typed->set_parent(c->parent());
      typed->set_matrix(c->get_matrix());
      // This destroys the plain component that c points to, so whatever is needed from it must
      // have been copied before this step.
      n = std::move(typed);
    }
  }
  nodes_.push_back(std::move(n));
  return node_count() - 1;
}

// Later nodes move down by one index. Children of the deleted node keep its name as their parent;
// if no other node bears that name, ParentIndices gives them -1 and they are placed as top nodes.
void CMachDef::delete_node(int i) {
  if (i >= 0 && i < node_count()) nodes_.erase(nodes_.begin() + i);
}

void CMachDef::clear() { *this = CMachDef{}; }

// Flows count from 1, so flow 1 is entry 0. A flow beyond the list gives an empty name, the same
// answer as a stored empty entry.
MTKString CMachDef::get_default_axis_set(int32_t flow) const {
  if (flow < 1 || flow > static_cast<int32_t>(default_axis_sets_.size())) return {};
  return default_axis_sets_[static_cast<size_t>(flow - 1)];
}

void CMachDef::set_default_axis_set(int32_t flow, const MTKString& name) {
  if (flow < 1 || flow > kMaxMachineFlows) return;
  if (static_cast<int32_t>(default_axis_sets_.size()) < flow) default_axis_sets_.resize(static_cast<size_t>(flow));
  // Setting flow 3 on an empty list makes three entries, the first two empty. Setting flow 3 back
  // to an empty name then strips all three, so the list equals one that was never touched.
  default_axis_sets_[static_cast<size_t>(flow - 1)] = name;
  // Trailing empty entries are the same as none: keep the list canonical for comparisons.
  while (!default_axis_sets_.empty() && default_axis_sets_.back().empty()) default_axis_sets_.pop_back();
}

// Points at the stored entry itself, so edits through it change the definition. Do not hold it
// across add_axis_set, which may move the entries.
CFlowAxisSet* CMachDef::axis_set(int i) {
  return i >= 0 && i < axis_set_count() ? &axis_sets_[static_cast<size_t>(i)] : nullptr;
}

const CFlowAxisSet* CMachDef::axis_set(int i) const {
  return i >= 0 && i < axis_set_count() ? &axis_sets_[static_cast<size_t>(i)] : nullptr;
}

// Returns the first set with this id. out is optional and is left untouched when the answer is -1.
int CMachDef::find_axis_set(const FlowAxisSetID& id, CFlowAxisSet* out) const {
  for (int i = 0; i < axis_set_count(); ++i) {
    if (axis_sets_[static_cast<size_t>(i)].id() == id) {
      if (out) *out = axis_sets_[static_cast<size_t>(i)];
      return i;
    }
  }
  return -1;
}

// Appends even when the id is already present, unlike add_park_loc. A second set with the same id
// can be reached by index, but find_axis_set keeps returning the first.
int CMachDef::add_axis_set(const CFlowAxisSet& s) {
  axis_sets_.push_back(s);
  return axis_set_count() - 1;
}

OpChangeInfo CMachDef::get_op_change_info(const FlowAxisSetID& id) const {
  const int i = find_axis_set(id);
  return i < 0 ? OpChangeInfo{} : axis_sets_[static_cast<size_t>(i)].op_change();
}

CParkLoc* CMachDef::park_loc(int i) {
  return i >= 0 && i < park_loc_count() ? &park_locs_[static_cast<size_t>(i)] : nullptr;
}

const CParkLoc* CMachDef::park_loc(int i) const {
  return i >= 0 && i < park_loc_count() ? &park_locs_[static_cast<size_t>(i)] : nullptr;
}

int CMachDef::find_park_loc(const ParkLocID& id, CParkLoc* out) const {
  for (int i = 0; i < park_loc_count(); ++i) {
    if (park_locs_[static_cast<size_t>(i)].id() == id) {
      if (out) *out = park_locs_[static_cast<size_t>(i)];
      return i;
    }
  }
  return -1;
}

// A location with a known id is overwritten in place and keeps its index, so ids added through
// here stay unique.
int CMachDef::add_park_loc(const CParkLoc& p) {
  const int i = find_park_loc(p.id());
  if (i >= 0) {
    park_locs_[static_cast<size_t>(i)] = p;
    return i;
  }
  park_locs_.push_back(p);
  return park_loc_count() - 1;
}

const CAutoParkInfo* CMachDef::auto_park_loc(const CAutoParkID& id) const {
  for (const auto& [k, v] : auto_parks_)
    if (k == id) return &v;
  return nullptr;
}

// Updates the entry in place when the id is known, so the lookup above, which stops at the first
// match, sees the new data.
void CMachDef::set_auto_park_loc(const CAutoParkID& id, const CAutoParkInfo& info) {
  for (auto& [k, v] : auto_parks_) {
    if (k == id) {
      v = info;
      return;
    }
  }
  auto_parks_.emplace_back(id, info);
}

const CWorkAreaLimit* CMachDef::wal(int32_t i) const {
  return i >= 0 && i < wal_count() ? &work_area_limits_[static_cast<size_t>(i)] : nullptr;
}

// Stops at the first matching key. out is written only on success, so a caller can fill it with a
// fallback beforehand.
bool CMachDef::get_pos_side_override(const PosSideOverrideKey& key, TPt3d& out) const {
  for (const auto& o : pos_side_overrides_) {
    if (o.key == key) {
      out = o.vec;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Free functions

int FindMachNode(const CMachDef& def, const MTKString& name) {
  for (int i = 0; i < def.node_count(); ++i)
    if (def.node(i)->name() == name) return i;
  return -1;
}

// Ids 1, 4 and 2 of the type give 4; no component of the type gives 0, as does a type whose ids
// are all zero or less. Since comp_type answers -1 for axis nodes, a component type skips them
// before the cast.
int32_t HiCompID(const CMachDef& def, int type) {
  int32_t hi = 0;
  for (int i = 0; i < def.node_count(); ++i) {
    if (def.comp_type(i) != type) continue;
    const int32_t id = static_cast<const CComponentDef*>(def.node(i))->get_id();
    if (id > hi) hi = id;
  }
  return hi;
}

// This format and the one built in FindCompNode must stay in step. A type outside the three named
// ones, say 9, is written into the name with the id: id 3 gives "Component 9.3". The longest
// result, with two 11-character numbers, is 33 characters plus the terminator and fits the buffer.
MTKString MakeCompName(int type, int32_t id) {
  char buf[48];
  switch (type) {
    case CComponentDef::kWorkPiece: std::snprintf(buf, sizeof buf, "WorkPiece %d", id); break;
    case CComponentDef::kTurretGroup: std::snprintf(buf, sizeof buf, "TurretGroup %d", id); break;
    case CComponentDef::kOther: std::snprintf(buf, sizeof buf, "Component %d", id); break;
    default: std::snprintf(buf, sizeof buf, "Component %d.%d", type, id); break;
  }
  return MTKString(buf);
}

// Searches by the generated name, not by the stored type and id: a renamed component is not found,
// and any node bearing the text is. The text is built once before the loop, without allocating.
int FindCompNode(const CMachDef& def, int type, int32_t id) {
  char buf[48];
  char* const end = buf + sizeof buf;
  std::string_view prefix;
  switch (type) {
    case CComponentDef::kWorkPiece: prefix = "WorkPiece "; break;
    case CComponentDef::kTurretGroup: prefix = "TurretGroup "; break;
    default: prefix = "Component "; break;
  }
  char* p = std::copy(prefix.begin(), prefix.end(), buf);
  if (type != CComponentDef::kWorkPiece && type != CComponentDef::kTurretGroup && type != CComponentDef::kOther) {
    p = std::to_chars(p, end, type).ptr;
    *p++ = '.';
  }
  p = std::to_chars(p, end, id).ptr;
  // to_chars writes no terminator, so the length comes from p: "WorkPiece 2" ends 11 characters
  // in. Reading buf as a C string would run into unset bytes.
  const std::string_view name(buf, size_t(p - buf));
  for (int i = 0; i < def.node_count(); ++i)
    if (def.node(i)->name().str() == name) return i;
  return -1;
}

namespace {

// A node's own transform at the axes' current values.
trMatrix LocalMatrix(const CNodeDef& n) {
  trMatrix local;
  if (n.node_type() == CNodeDef::kAxisNode) {
    const auto* a = static_cast<const CAxisDef*>(&n);
    a->motion_matrix(a->get_value(), local);
  } else {
    local = static_cast<const CComponentDef&>(n).get_matrix();
  }
  return local;
}

// out (the parent's world frame) followed by the node's own transform.
void PlaceBelow(trMatrix& out, const CNodeDef& n) {
  // The node's transform goes on the right, so it acts within the parent's frame. Reversing the
  // factors would move the node along world axes instead.
  ConcatMatrices(out, LocalMatrix(n));
  // A product of turns drifts from orthonormal: square it up again before the next one.
  if (out.cls & kMatSkew) {
    NormalizeMatrix(out);
    ClassifyMatrix(out);
  }
}

// Each node's parent index (-1 at the top or for a name of no node), from one map of names.
std::vector<int> ParentIndices(const CMachDef& def) {
  // The keys are views, not copies, and need the nodes' own name text to stay put while the map
  // lives. The map spares a search through the nodes for each parent link.
  std::unordered_map<std::string_view, int> byName;
  byName.reserve(static_cast<size_t>(def.node_count()));
  // emplace leaves an existing key alone, so the first node of a duplicated name wins, in
  // agreement with FindMachNode.
  for (int i = 0; i < def.node_count(); ++i) byName.emplace(def.node(i)->name().str(), i);
  std::vector<int> parent(static_cast<size_t>(def.node_count()), -1);
  for (int i = 0; i < def.node_count(); ++i) {
    const MTKString& p = def.node(i)->parent();
    if (p.empty()) continue;
    auto it = byName.find(p.str());
    if (it != byName.end()) parent[static_cast<size_t>(i)] = it->second;
  }
  return parent;
}

}  // namespace

// Gives false and the identity for a node that does not exist or whose parents form a loop.
// Placing starts after the whole walk has succeeded, so out is never left half multiplied.
bool GetWorldMatrix(const CMachDef& def, int node, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!def.node(node)) return false;
  // Walk up by parent names; a chain longer than the node count is a cycle (the reader refuses
  // them, but a definition edited in memory may still hold one).
  const std::vector<int> parent = ParentIndices(def);
  std::vector<int> chain;
  for (int i = node; i >= 0; i = def.node(i)->parent().empty() ? -1 : parent[static_cast<size_t>(i)]) {
    // With 3 nodes a proper chain has at most 3 entries; a loop keeps walking until 4 are held and
    // is refused at the next step.
    if (static_cast<int>(chain.size()) > def.node_count()) return false;
    chain.push_back(i);
  }
  // The walk collected the node first and its top ancestor last, for example 5, 2, 0. Going
  // backwards multiplies 0, then 2, then 5, so each step finds its parent's frame in out.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) PlaceBelow(out, *def.node(*it));
  return true;
}

// Places the nodes in one pass, reusing finished parents where GetWorldMatrix would rebuild the
// map and repeat the chain for each. False means some node is on or below a loop; the remaining
// nodes are still placed correctly.
bool GetWorldMatrices(const CMachDef& def, std::vector<trMatrix>& out) {
  const size_t n = static_cast<size_t>(def.node_count());
  out.assign(n, trMatrix{});
  for (trMatrix& m : out) GetIdentityMatrix(m);
  const std::vector<int> parent = ParentIndices(def);
  // 0 not placed, 1 on the chain being placed, 2 placed, 3 on or below a loop of parents.
  std::vector<uint8_t> state(n, 0);
  std::vector<size_t> chain;
  bool sound = true;
  for (size_t i = 0; i < n; ++i) {
    chain.clear();
    size_t j = i;
    bool looped = false;
    // Climbs while nodes are unplaced and stops at a top node, at a finished ancestor or at a
    // loop. A node settled by an earlier round leaves the chain empty, and the round does nothing.
    while (state[j] == 0) {
      state[j] = 1;
      chain.push_back(j);
      if (parent[j] < 0) break;
      j = static_cast<size_t>(parent[j]);
      // Meeting 1 means the chain has run into itself, meeting 3 that it hangs below a known loop.
      // With parents 0 to 1, 1 to 2 and 2 to 1, the walk from 0 collects 0, 1, 2 and meets 1
      // again, so the three become 3.
      looped = state[j] == 1 || state[j] == 3;
    }
    if (looped) {
      // They keep the identity, as GetWorldMatrix answers them.
      sound = false;
      for (size_t k : chain) state[k] = 3;
      continue;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const int p = parent[*it];
      // The parent's matrix is final by now: it was placed just before in this loop or in an
      // earlier round. A top node has no parent to copy and starts from the identity set at the
      // beginning.
      if (p >= 0) out[*it] = out[static_cast<size_t>(p)];
      PlaceBelow(out[*it], *def.node(static_cast<int>(*it)));
      state[*it] = 2;
    }
  }
  return sound;
}

// Longer text is cut to kMachTextMax - 1 bytes, so at least one zero follows it. Clearing the
// whole remainder also removes what a longer earlier text left behind.
void SetMachText(char (&field)[kMachTextMax], const std::string& text) {
  const size_t n = std::min(text.size(), kMachTextMax - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, kMachTextMax - n);
}

const CViewDef& DefaultViewDefs() {
  // Built on the first call and kept until the program ends, so the returned reference can be
  // held.
  static const CViewDef defs{
      CViewOrient("Top", TPt3d{0, 1, 0}, TPt3d{1, 0, 0}),
      CViewOrient("Front", TPt3d{0, 0, 1}, TPt3d{1, 0, 0}),
      CViewOrient("Side", TPt3d{0, 0, 1}, TPt3d{0, 1, 0}),
      CViewOrient("Isometric", TPt3d{0, 0, 1}, TPt3d{1, 0, 0}),
  };
  return defs;
}
