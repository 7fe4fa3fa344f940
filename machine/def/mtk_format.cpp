// The ".mtk" text format of machine definitions (machine/FORMAT.md): a header line "MTK 1",
// then one field per line and one block per node, axis set and park location. The writer
// always writes every field in the same order with the shortest exact form of each number,
// so the same definition gives the same bytes; the reader accepts fields in any order inside
// their block, refuses what it does not know and checks the node graph before it replaces the
// definition.
#include "machine/def/mach_def.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>
#include <unistd.h>

namespace {

// Saving runs ValidateDefinition, then has Writer build the whole text in memory before a file is
// touched. Loading goes the other way: LineSource cuts one line into tokens, Fields turns the
// tokens into checked values, and Reader fills a fresh CMachDef that ends in the same
// ValidateDefinition. Both directions share the limits below and the size cap, so a change to a
// field, its order of values or a limit has to be made on both sides. Reader::read accepts exactly
// this version number, so raising it makes files written before unreadable unless read() learns to
// take both.
constexpr int kMtkVersion = 1;
constexpr int32_t kMaxCompID = 9999;         // the work-piece and turret-group tables are this long at most
constexpr int32_t kMaxToolPositions = 1000;  // per turret group
// The one size cap of read and write (64 MB); tests lower it to reach it with small texts.
size_t gMaxFileBytes = size_t{64} << 20;
// 1,048,576 bytes, counted on the text before escaping. The comments have their own limit because
// the other texts are held to kMachTextMax - 1.
constexpr size_t kCommentsMax = 1u << 20;
// Level 1 is a node without a parent, so a chain of 100 nodes passes and the 101st is refused.
constexpr int kMaxNodeDepth = 100;  // levels of nodes below the top of the machine
// Totals a definition may hold: each node and each tool position becomes a node of the machine
// tree, so a short file of many turret groups that generate many positions each would otherwise
// ask for gigabytes when the tree is built.
constexpr int kMaxNodes = 20000;
// Summed over all turret groups: 100 groups of 1000 positions just fit, and one more position
// anywhere is refused.
constexpr int64_t kMaxMachineToolPositions = 100000;
// Lists whose entries are looked up by id as each is added: their length is bounded so that
// reading and using them stays quick (a file of a million axis sets would take hours).
constexpr int kMaxListed = 1000;      // axis sets, park locations, automatic parks; axes of one
// Compared by the reader before each override is added, and by ValidateDefinition for definitions
// built in memory.
constexpr int kMaxOverrides = 10000;  // position-side overrides: one per tool position at most


// What every definition we write or read must satisfy: node names unique and not empty,
// parents naming nodes, no parent cycles (every walk up the parents must end), component ids and
// axis indices in range, and flows of the groups and axis sets within the machine's flow count.
// Every node lies at most kMaxNodeDepth levels below the top (a node without a parent is level
// 1): the walks over the tree and its world matrices then stay short, whatever the file holds.
// Empty when the definition is sound, else the reason; with the nodes' head lines (the
// reader's), a reason about one node begins with its line.
std::string ValidateDefinition(const CMachDef& def, const std::vector<int>* nodeLines = nullptr) {
  // Gives the "line N: " prefix for a node index, or nothing when the caller has no line numbers
  // (the writer) or the index lies past the list.
  auto at = [&](size_t node) {
    if (!nodeLines || node >= nodeLines->size()) return std::string();
    return "line " + std::to_string((*nodeLines)[node]) + ": ";
  };
  // Checked first because the flow checks of the groups, the axis sets and the default axis sets
  // further down measure against this count.
  if (def.flows() < 1 || def.flows() > kMaxMachineFlows)
    return std::to_string(def.flows()) + " flows: a machine has 1 to " + std::to_string(kMaxMachineFlows);
  // Index kMaxNodes is the first node beyond the limit, and it exists because the count is larger.
  // The reader stops at the same limit while it reads, so here the check mostly serves definitions
  // built in memory and about to be written.
  if (def.node_count() > kMaxNodes)
    return at(static_cast<size_t>(kMaxNodes)) + "node '" + def.node(kMaxNodes)->name().str() +
           "' is one too many: a machine has at most " + std::to_string(kMaxNodes) + " nodes";
  // Running total over the groups, compared after each one so that the message can name the group
  // that crosses the limit.
  int64_t positions = 0;
  // Maps each name to its node index. It is filled completely before any parent is looked up, so a
  // child may stand before its parent in the node list.
  std::map<std::string, int> byName;
  for (int i = 0; i < def.node_count(); ++i) {
    const CNodeDef* n = def.node(i);
    const std::string& name = n->name().str();
    if (name.empty()) return "node " + std::to_string(i + 1) + " has no name";
    // emplace leaves the first entry in place and reports false for a repeated name. Parents are
    // given by name, so two nodes of one name would make a parent ambiguous.
    if (!byName.emplace(name, i).second) return "node '" + name + "' is defined twice";
    if (n->node_type() == CNodeDef::kAxisNode) {
      const auto* a = static_cast<const CAxisDef*>(n);
      if (a->axis_type() != CAxisDef::kLinear && a->axis_type() != CAxisDef::kRotary)
        return "axis '" + name + "': type " + std::to_string(a->axis_type()) + " is neither linear nor rotary";
      if (a->axis() < 0 || a->axis() > 2)
        return "axis '" + name + "': index " + std::to_string(a->axis()) + " is not 0, 1 or 2";
      // Written as a negated >= so that a NaN length is refused too; a plain "< 1e-9" would let
      // NaN through.
      if (!(a->get_axis_vec().length() >= 1e-9)) return "axis '" + name + "': the axis direction is zero";
      continue;
    }
    // Whatever is not an axis node is taken as a component, so a new node type would need its own
    // branch before this cast.
    const auto* c = static_cast<const CComponentDef*>(n);
    if (c->get_id() < 1 || c->get_id() > kMaxCompID)
      return "component '" + name + "': id " + std::to_string(c->get_id()) + " is outside 1 to " +
             std::to_string(kMaxCompID);
    if (c->comp_type() < 0 || c->comp_type() > 99)
      return "component '" + name + "': type " + std::to_string(c->comp_type()) + " is outside 0 to 99";
    if (c->comp_type() == CComponentDef::kTurretGroup) {
      // The type number alone does not prove the class of the object, hence the dynamic_cast
      // before turret data is read.
      const auto* tg = dynamic_cast<const CTGDef*>(c);
      if (!tg) return "component '" + name + "': a turret group without its turret data";
      // This can be judged only on the finished definition: while a file is being read, its
      // "flows" line may still be to come after the turret blocks.
      if (tg->get_flow() < 1 || tg->get_flow() > def.flows())
        return "turret group '" + name + "': flow " + std::to_string(tg->get_flow()) + ", but the machine has " +
               std::to_string(def.flows()) + " flow(s)";
      if (tg->tool_pos_count() > kMaxToolPositions)
        return "turret group '" + name + "': more than " + std::to_string(kMaxToolPositions) + " tool positions";
      positions += tg->tool_pos_count();
      if (positions > kMaxMachineToolPositions)
        return at(static_cast<size_t>(i)) + "turret group '" + name + "': its tool positions bring the machine past " +
               std::to_string(kMaxMachineToolPositions) + " tool positions";
      if (tg->get_min_tool_pos() < -1000000 || tg->get_min_tool_pos() > 1000000)
        return "turret group '" + name + "': the first tool position is out of range";
    }
  }
  // Parent index of each node, -1 for a node at the top. The walks below use these indices and
  // need no further name lookups.
  std::vector<int> parent(static_cast<size_t>(def.node_count()), -1);
  for (int i = 0; i < def.node_count(); ++i) {
    const CNodeDef* n = def.node(i);
    if (n->parent().empty()) continue;
    auto it = byName.find(n->parent().str());
    // The parent may stand later in the list than its child; what counts is that some node bears
    // the name.
    if (it == byName.end())
      return "node '" + n->name().str() + "': its parent '" + n->parent().str() + "' names no node";
    parent[static_cast<size_t>(i)] = it->second;
  }
  // 0 not visited, 1 on the chain being walked, 2 known to reach the top at depth[j].
  std::vector<int> state(parent.size(), 0);
  std::vector<int> depth(parent.size(), 0);
  // Nodes met on the current walk, lowest first. It is emptied for each start node but keeps its
  // memory.
  std::vector<size_t> chain;
  for (size_t i = 0; i < parent.size(); ++i) {
    chain.clear();
    size_t j = i;
    // Climbs from node i until it meets a top node, a node finished by an earlier walk, or a node
    // already on this walk. Each node is pushed at most once over all walks, so the whole check
    // takes time linear in the number of nodes.
    while (state[j] == 0) {
      state[j] = 1;
      chain.push_back(j);
      // A top node ends the climb with its state still 1. The cycle test below therefore also
      // looks at its parent, to tell this case from a real loop.
      if (parent[j] < 0) break;
      j = static_cast<size_t>(parent[j]);
    }
    // State 1 with a parent means the climb came back to a node of its own chain. A node that
    // names itself as parent is caught here as well.
    if (state[j] == 1 && parent[j] >= 0)
      return "node '" + def.node(static_cast<int>(j))->name().str() + "': its parents form a cycle";
    // Depths from the top down the chain just walked; j is its top or a node known before.
    int d = state[j] == 2 ? depth[j] : 0;
    // Goes from the top end of the chain back down to node i. With A under B under C and C at the
    // top, the chain is A, B, C and the depths become C 1, B 2, A 3. A later node D under B starts
    // from B's known depth 2 and gets 3.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      d = (parent[*it] < 0) ? 1 : d + 1;
      depth[*it] = d;
      // Marked as finished only with its depth set, since later walks stop at such a node and
      // continue from that depth.
      state[*it] = 2;
      // Tested at each step downwards, so the node named is the first one too deep on its chain,
      // at level 101.
      if (d > kMaxNodeDepth)
        return at(*it) + "node '" + def.node(static_cast<int>(*it))->name().str() + "' lies " +
               std::to_string(d) + " levels deep: a machine has at most " + std::to_string(kMaxNodeDepth) +
               " levels of nodes";
    }
  }
  // Returns the reason, or an empty string when the count is within its limit.
  auto many = [](int n, int most, const char* what) {
    return n > most ? std::to_string(n) + " " + what + ": a machine has at most " + std::to_string(most)
                    : std::string();
  };
  // The four texts are all built before the loop starts; the first one that is not empty is
  // returned, so the order here decides which excess is reported.
  for (const std::string& why :
       {many(def.axis_set_count(), kMaxListed, "axis sets"), many(def.park_loc_count(), kMaxListed, "park locations"),
        many(def.auto_park_count(), kMaxListed, "automatic park entries"),
        many(static_cast<int>(def.pos_side_overrides().size()), kMaxOverrides, "position-side overrides")})
    if (!why.empty()) return why;
  for (int i = 0; i < def.park_loc_count(); ++i)
    if (def.park_loc(i)->n_axes() > kMaxListed)
      return "park location '" + def.park_loc(i)->id().name.str() + "': more than " + std::to_string(kMaxListed) +
             " axes";
  // The flow of an axis set must exist in this machine, while the reader can only hold it to
  // kMaxMachineFlows when it meets the block.
  for (int i = 0; i < def.axis_set_count(); ++i) {
    const CFlowAxisSet* s = def.axis_set(i);
    if (s->id().name.empty()) return "an axis set without a name";
    if (s->n_axes() > kMaxListed)
      return "axis set '" + s->id().name.str() + "': more than " + std::to_string(kMaxListed) + " axes";
    if (s->id().flow < 1 || s->id().flow > def.flows())
      return "axis set '" + s->id().name.str() + "': flow " + std::to_string(s->id().flow) + ", but the machine has " +
             std::to_string(def.flows()) + " flow(s)";
  }
  // Looks at the flows above the machine's count. With 2 flows, a default axis set given for flow
  // 3 is refused here; the reader took it because the "flows" line can come after it.
  for (int32_t f = def.flows() + 1; f <= kMaxMachineFlows; ++f)
    if (!def.get_default_axis_set(f).empty())
      return "default axis set of flow " + std::to_string(f) + ", but the machine has " +
             std::to_string(def.flows()) + " flow(s)";
  return {};
}

// ---------------------------------------------------------------------------------------------
// Writing

class Writer {
 public:
  std::string out;
  // Once set it stays, so the message names the first problem. The formatting runs on regardless,
  // and write_text tests this before it hands out any bytes.
  std::string bad;  // the first value that cannot be written so that it reads back
  // With this set, out holds just the unfinished line, so the written size is found without
  // keeping the text in memory.
  bool countOnly = false;  // each finished line is counted and let go, not kept
  size_t counted = 0;
  // Right in both modes: counted stays 0 when the text is kept, and out holds the part not yet
  // counted when it is not.
  size_t size() const { return counted + out.size(); }


  // Begins a line with two spaces per indent level and the key. The value methods put a space in
  // front of what they add, so they can be chained until end_line().
  void line(int indent, std::string_view key) {
    out.append(static_cast<size_t>(indent) * 2, ' ');
    out.append(key);
  }
  void end_line() {
    out.push_back('\n');
    // Counting happens at line ends, so each line has to be finished with end_line() rather than
    // by appending a newline to out.
    if (countOnly) {
      counted += out.size();
      out.clear();
    }
  }
  // to_chars without a precision gives the shortest digits that read back to the same double, and
  // it ignores the locale. The longest such text has 24 characters, well inside the buffer. A
  // value that is not finite is still formatted, but bad makes write_text discard the result.
  void num(double v) {
    if (!std::isfinite(v) && bad.empty()) bad = "a value is not a finite number";
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.push_back(' ');
    out.append(buf, r.ptr);
  }
  // An int32_t needs at most 11 characters with its sign.
  void num(int32_t v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.push_back(' ');
    out.append(buf, r.ptr);
  }
  void flag(bool b) { out.append(b ? " 1" : " 0"); }
  // Writes a quoted text in the escapes LineSource::next understands. The default limit leaves one
  // byte of a kMachTextMax array for the terminating NUL, and it applies to the bytes before
  // escaping, as Fields::text measures them after unescaping.
  void text(std::string_view s, size_t maxLen = kMachTextMax - 1) {
    if (s.size() > maxLen && bad.empty())
      bad = "the text '" + std::string(s.substr(0, 40)) + "...' is longer than " + std::to_string(maxLen) + " bytes";
    // The reader refuses \x00 as well as a raw NUL, so such a text could not be read back.
    if (s.find('\0') != std::string_view::npos && bad.empty()) bad = "a text holds a NUL byte";
    out.append(" \"");
    // The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 names, do not
    // compare as negative and get escaped; they pass through unchanged.
    for (unsigned char c : s) {
      switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\t': out.append("\\t"); break;
        default:
          // Covers the remaining control characters. A carriage return becomes \x0d, which matters
          // because the reader refuses raw control characters other than tab inside a text.
          if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out.append(buf);
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
    }
    out.push_back('"');
  }
  void pt(const TPt3d& p) { num(p.x); num(p.y); num(p.z); }
  // Twelve numbers, row by row. Fields::matrix reads them back by the same order.
  void matrix(const trMatrix& m) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) num(m.m[r][c]);
  }

  // Whole-line helpers.
  void f_text(int ind, std::string_view key, std::string_view v) { line(ind, key); text(v); end_line(); }
  // This and the helpers below write a complete line with one value; lines with mixed values are
  // put together from line(), the value methods and end_line().
  void f_int(int ind, std::string_view key, int32_t v) { line(ind, key); num(v); end_line(); }
  void f_num(int ind, std::string_view key, double v) { line(ind, key); num(v); end_line(); }
  void f_flag(int ind, std::string_view key, bool v) { line(ind, key); flag(v); end_line(); }
  void f_pt(int ind, std::string_view key, const TPt3d& v) { line(ind, key); pt(v); end_line(); }
  void f_matrix(int ind, std::string_view key, const trMatrix& m) { line(ind, key); matrix(m); end_line(); }
};

bool Finite(double v) { return std::isfinite(v); }
bool Finite(const TPt3d& p) { return Finite(p.x) && Finite(p.y) && Finite(p.z); }
// True when each stored entry is finite. The Finite checks in write_text run before the values are
// written, so that the message can name the node or field; num() would report just a general
// reason.
bool Finite(const trMatrix& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (!Finite(v)) return false;
  return true;
}

// Writes one tool position as a nested block, one level below the turret group. It serves listed
// positions and the template alike, differing in the block name. Its keys must stay in step with
// readToolPosField, which refuses an unknown one.
void WriteToolPos(Writer& w, const char* block, const CToolPos& p) {
  w.line(1, block);
  w.end_line();
  w.f_matrix(2, "matrix", p.matrix());
  w.f_matrix(2, "dlog_matrix", p.dlog_matrix());
  w.f_num(2, "tc_axis_val", p.tc_axis_val());
  w.f_flag(2, "atc", p.atc());
  w.f_flag(2, "spins_tool", p.spins_tool());
  w.f_text(2, "sub_pos_axis", p.get_sub_pos_axis().str());
  w.f_flag(2, "allow_lathe_sub_pos", p.allow_lathe_sub_pos());
  w.f_flag(2, "allow_mill_sub_pos", p.allow_mill_sub_pos());
  w.f_flag(2, "single_orientation", p.single_orientation());
  w.f_num(2, "id_change_time", p.id_change_time());
  w.line(1, "end");
  w.end_line();
}

// Covers the numeric fields WriteToolPos writes, so the caller can refuse with the name of the
// turret group before the block is begun.
bool ToolPosFinite(const CToolPos& p) {
  return Finite(p.matrix()) && Finite(p.dlog_matrix()) && Finite(p.tc_axis_val()) && Finite(p.id_change_time());
}

}  // namespace

// Hands back the previous cap so that a caller can restore it. The new value applies to all later
// reads and writes of the process.
size_t SetMtkSizeCap(size_t bytes) { return std::exchange(gMaxFileBytes, bytes); }

// Shows whole megabytes, rounded down: 67,108,864 bytes gives 64, and a cap below 1 MB shows as 0.
static std::string TooLargeText() {
  return "the machine definition is larger than " + std::to_string(gMaxFileBytes >> 20) + " MB";
}

// The string passed in is assigned only on success; after a failure it still holds what it held
// before.
bool CMachDef::write_to_buffer(std::string& result) const { return write_text(&result, nullptr); }

// With a result it produces the text; with a null result it runs the same code but only counts, so
// the size matches what a real save would give. Either pointer may be null. The reason for a
// failure goes to last_error_.
bool CMachDef::write_text(std::string* result, size_t* size) const {
  last_error_.clear();
  auto fail = [&](const std::string& why) {
    last_error_ = why;
    return false;
  };
  // Must come before any output: the code below relies on its checks, for example when it casts
  // nodes or writes each axis type that is not rotary as linear.
  if (std::string why = ValidateDefinition(*this); !why.empty()) return fail(why);
  Writer w;
  w.countOnly = result == nullptr;
  // The header is put into out directly. In counting mode it is counted together with the first
  // finished line.
  w.out = "MTK " + std::to_string(kMtkVersion) + "\n";
  w.f_text(0, "machine", machine_name);
  w.f_text(0, "key", machine_key);
  w.f_int(0, "revision", revision);
  w.f_text(0, "model_file", model_file);
  w.f_text(0, "sim_model_file", sim_model_file);
  w.f_text(0, "post_file", post_file);
  // Written by hand because f_text would apply the shorter default limit.
  w.line(0, "comments");
  w.text(comments_.str(), kCommentsMax);
  w.end_line();
  w.f_int(0, "kind_flag", kind_flag);
  w.f_int(0, "ext_tool_change", ext_tool_change);
  w.f_int(0, "no_update_prompt", no_update_prompt);
  w.f_int(0, "generic", generic);
  w.f_int(0, "rot_limits", rot_limits);
  w.f_int(0, "smart_interop", smart_interop);
  w.f_int(0, "multi_task", multi_task);
  w.f_int(0, "neg_side_turn", neg_side_turn);
  w.f_int(0, "back_side_turn", back_side_turn);
  w.f_int(0, "base_offset", base_offset);
  w.f_int(0, "extra1", extra1);
  w.f_int(0, "extra2", extra2);
  w.f_int(0, "extra3", extra3);
  // Refused here by name, before num() could record its general message.
  if (!Finite(max_feed)) return fail("the maximum feed is not a finite number");
  w.f_num(0, "max_feed", max_feed);
  w.f_int(0, "approach_rapid_as_feed", approach_rapid_as_feed);
  // One line per row, beginning with the row number, so the reader can take the rows in any order
  // and notice a repeated one.
  for (int r = 0; r < 4; ++r) {
    w.line(0, "rapid_as_feed");
    w.num(r);
    // The cast selects the whole-number overload of num().
    for (int c = 0; c < 5; ++c) w.num(static_cast<int32_t>(rapid_as_feed[r][c]));
    w.end_line();
  }
  w.f_int(0, "preposition_rotaries", preposition_rotaries);
  w.f_int(0, "first_tool", first_tool);
  w.f_int(0, "turret_side", turret_side);
  w.f_int(0, "remember_angles", remember_angles);
  w.f_int(0, "rotary_park", rotary_park);
  w.f_int(0, "fixed_start_rotation", fixed_start_rotation);
  w.f_int(0, "lathe_option1", lathe_option1);
  w.f_int(0, "lathe_option2", lathe_option2);
  w.f_int(0, "common_clearance", common_clearance);
  w.f_int(0, "rotary_link_mode", rotary_link_mode);
  w.f_int(0, "retract_z", retract_z);
  w.f_int(0, "retract_x", retract_x);
  w.f_int(0, "cut_side_4", cut_side_4);
  w.f_int(0, "hide_part_info_items", hide_part_info_items);
  w.f_int(0, "tool_pos_override", tool_pos_override);
  if (!Finite(part_info_vec)) return fail("the part-information vector is not finite");
  w.f_pt(0, "part_info_vec", part_info_vec);
  w.f_int(0, "rot_table_order", rot_table_order);
  w.f_int(0, "rot_table_retract", rot_table_retract);
  {
    const RotHead_InterOp::trRotInfo& r = rot_head_link;
    if (!Finite(r.level1.distance) || !Finite(r.level2.distance) || !Finite(r.level3.distance) ||
        !Finite(r.progStopLevel3) || !Finite(r.offsetChangeLevel3))
      return fail("a rotary-head link distance is not a finite number");
    // Several fields pair a whole number with a distance; this writes both on one line, as the
    // reader's own level helper expects them.
    auto level = [&](const char* key, int32_t kind, double value) {
      w.line(1, key);
      w.num(kind);
      w.num(value);
      w.end_line();
    };
    w.line(0, "rot_head_link");
    w.end_line();
    level("level1", r.level1.kind, r.level1.distance);
    level("level2", r.level2.kind, r.level2.distance);
    level("level3", r.level3.kind, r.level3.distance);
    w.f_int(1, "tcp_change_ijk", r.tcpChangeIJK);
    w.f_int(1, "tcp_change", r.tcpChange);
    w.f_int(1, "order_short", r.orderShort);
    w.f_int(1, "order_long", r.orderLong);
    w.f_int(1, "prog_stop_type", r.progStopType);
    level("prog_stop_level3", r.progStopLevel3Kind, r.progStopLevel3);
    // The two bools are written as 0 or 1 and read back with flag(), which accepts nothing else.
    w.f_int(1, "offset_change_own_level", r.offsetChangeOwnLevel ? 1 : 0);
    w.f_int(1, "offset_change_own_order", r.offsetChangeOwnOrder ? 1 : 0);
    w.f_int(1, "offset_change_order", r.offsetChangeOrder);
    level("offset_change_level3", r.offsetChangeLevel3Kind, r.offsetChangeLevel3);
    w.f_int(1, "short_long_logic", r.shortLongLogic);
    w.line(0, "end");
    w.end_line();
  }
  if (!Finite(pos_side_vec_)) return fail("the position-side vector is not finite");
  w.f_pt(0, "pos_side_vec", pos_side_vec_);
  w.f_int(0, "flows", flows_);
  // Index f holds the set of flow f + 1. Flows without one are left out, because the reader
  // refuses an empty name here and a missing line already means none.
  for (size_t f = 0; f < default_axis_sets_.size(); ++f) {
    if (default_axis_sets_[f].empty()) continue;
    w.line(0, "default_axis_set");
    w.num(static_cast<int32_t>(f + 1));
    w.text(default_axis_sets_[f].str());
    w.end_line();
  }

  // Nodes go out in list order and the reader appends them in file order, so node indices survive
  // a save and a load.
  for (const auto& np : nodes_) {
    const CNodeDef& n = *np;
    // An empty line for the human reader; LineSource skips it.
    w.end_line();
    if (n.node_type() == CNodeDef::kAxisNode) {
      const auto& a = static_cast<const CAxisDef&>(n);
      if (!Finite(a.get_axis_vec()) || !Finite(a.get_pos()) || !Finite(a.get_zero_vec()) || !Finite(a.get_zero()) ||
          !Finite(a.get_min_limit()) || !Finite(a.get_max_limit()) || !Finite(a.get_max_rapid()) ||
          !Finite(a.get_home()) || !Finite(a.get_value()))
        return fail("axis '" + a.name().str() + "': a value is not a finite number");
      w.line(0, "axis");
      w.text(a.name().str());
      w.end_line();
      w.f_text(1, "user_name", a.user_name().str());
      w.f_text(1, "parent", a.parent().str());
      // The type is one of two bare words. ValidateDefinition has already refused any other axis
      // type, so the second branch really means linear.
      w.line(1, a.axis_type() == CAxisDef::kRotary ? "type rotary" : "type linear");
      w.end_line();
      w.f_int(1, "index", a.axis());
      w.f_pt(1, "vector", a.get_axis_vec());
      w.f_pt(1, "pos", a.get_pos());
      w.f_pt(1, "zero_vec", a.get_zero_vec());
      w.f_num(1, "zero", a.get_zero());
      // Both numbers are written even when the axis is not limited, so they are not lost while the
      // limits are switched off.
      w.line(1, "limits");
      w.flag(a.get_limited());
      w.num(a.get_min_limit());
      w.num(a.get_max_limit());
      w.end_line();
      w.f_num(1, "max_rapid", a.get_max_rapid());
      w.f_num(1, "home", a.get_home());
      w.f_num(1, "value", a.get_value());
      w.line(0, "end");
      w.end_line();
      continue;
    }
    const auto& c = static_cast<const CComponentDef&>(n);
    // The file stores a component's type and id but not its name, which the reader gets back from
    // those two. A component with any other name would return renamed, and nodes that name it as
    // parent would lose it.
    if (!(c.name() == MakeCompName(c.comp_type(), c.get_id())))
      return fail("component '" + c.name().str() + "' must be named '" +
                  MakeCompName(c.comp_type(), c.get_id()).str() + "'");
    if (!Finite(c.get_matrix())) return fail("component '" + c.name().str() + "': its matrix is not finite");
    const auto* wp = dynamic_cast<const CWPDef*>(&c);
    const auto* tg = dynamic_cast<const CTGDef*>(&c);
    // Each comparison holds only if type number and class agree in both directions. Otherwise the
    // block would be written under one keyword and come back as an object of another class.
    if ((c.comp_type() == CComponentDef::kWorkPiece) != (wp != nullptr) ||
        (c.comp_type() == CComponentDef::kTurretGroup) != (tg != nullptr))
      return fail("component '" + c.name().str() + "': its type does not match its kind");
    // Work pieces and turret groups have keywords of their own and give just an id; any other
    // component gives its type and then its id.
    if (wp) {
      w.line(0, "workpiece");
      w.num(c.get_id());
    } else if (tg) {
      w.line(0, "turret");
      w.num(c.get_id());
    } else {
      w.line(0, "component");
      w.num(static_cast<int32_t>(c.comp_type()));
      w.num(c.get_id());
    }
    w.end_line();
    w.f_text(1, "user_name", c.user_name().str());
    w.f_text(1, "parent", c.parent().str());
    w.f_matrix(1, "matrix", c.get_matrix());
    if (wp) {
      w.f_flag(1, "spins_part", wp->spins_part());
      w.f_flag(1, "guide_bush", wp->has_guide_bush());
      w.f_int(1, "stock_type", wp->stock_type());
      const RequiredCSSet& req = wp->required_cs_set();
      // One line per entry, in order. A custom entry takes 14 values: the word, the name and 12
      // matrix numbers, which is the count readComponent expects.
      for (int i = 0; i < req.cs_count(); ++i) {
        w.line(1, "required_cs");
        if (req[i].isStd) {
          w.out.append(" std");
          w.num(req[i].stdType);
        } else {
          w.out.append(" custom");
          w.text(req[i].name);
          w.matrix(req[i].matrix);
        }
        w.end_line();
      }
    }
    if (tg) {
      // The listed tool positions are checked one by one further down; this covers the group's own
      // numbers and its template.
      if (!Finite(tg->get_shank_size()) || !Finite(tg->get_b_zero_offset()) || !Finite(tg->get_tool_change_lock()) ||
          !Finite(tg->get_tool_change_unlock()) || !Finite(tg->get_tool_change_per_index()) ||
          !ToolPosFinite(tg->get_auto_tool_pos()))
        return fail("turret group '" + c.name().str() + "': a value is not a finite number");
      w.f_int(1, "flow", tg->get_flow());
      w.f_int(1, "type", tg->get_type());
      w.f_int(1, "direction", tg->get_direction());
      w.f_flag(1, "bidirectional", tg->get_bidirectional());
      w.f_text(1, "tc_axis", tg->get_tc_axis().str());
      w.f_num(1, "shank_size", tg->get_shank_size());
      w.f_int(1, "backend", tg->get_backend());
      w.f_num(1, "b_zero_offset", tg->get_b_zero_offset());
      w.f_flag(1, "cross_cl", tg->get_cross_cl());
      w.f_flag(1, "holder_lock", tg->get_holder_lock());
      w.f_flag(1, "mill_enabled", tg->get_mill_enabled());
      w.f_flag(1, "reversed_b", tg->get_reversed_b());
      w.f_flag(1, "supports_tcp", tg->get_supportsTCP());
      w.f_flag(1, "calc_tl_offsets", tg->get_calc_tl_offsets());
      w.f_flag(1, "show_tl_id", tg->get_show_tl_id());
      w.f_int(1, "orient_spindle_id", tg->get_orient_spindle_id());
      w.line(1, "tool_change_times");
      w.num(tg->get_tool_change_lock());
      w.num(tg->get_tool_change_unlock());
      w.num(tg->get_tool_change_per_index());
      w.end_line();
      w.f_int(1, "min_tool_pos", tg->get_min_tool_pos());
      // Holds the switch and the count. The template itself follows as a block of its own.
      w.line(1, "auto_tool_pos");
      w.flag(tg->get_auto_generate_tool_pos());
      w.num(tg->get_auto_tool_pos_count());
      w.end_line();
      // May repeat, one line per accessible work piece, each with the default axis set for it.
      for (int i = 0; i < tg->get_access_wps(); ++i) {
        w.line(1, "access");
        w.num(tg->access_wp(i).wp_id());
        w.text(tg->access_wp(i).default_axis_set().str());
        w.end_line();
      }
      // The template is left out only when it is unused and equal to a default CToolPos, which is
      // what the reader assumes when the block is missing. A changed template is thus kept while
      // generation is off.
      if (tg->get_auto_generate_tool_pos() || !(tg->get_auto_tool_pos() == CToolPos{}))
        WriteToolPos(w, "template_toolpos", tg->get_auto_tool_pos());
      // The listed positions stay in the file while the group generates its own.
      CTGDef listed(*tg);
      // Done on a copy, so the group being saved keeps its switch, template and count; those have
      // been written above already.
      listed.set_auto_generate_tool_pos(false, CToolPos{}, 0);
      for (int32_t i = 0; i < listed.tool_pos_count(); ++i) {
        const CToolPos p = listed.get_tool_pos(i);
        if (!ToolPosFinite(p)) return fail("turret group '" + c.name().str() + "': a tool position is not finite");
        WriteToolPos(w, "toolpos", p);
      }
    }
    w.line(0, "end");
    w.end_line();
  }

  for (const auto& s : axis_sets_) {
    w.end_line();
    w.line(0, "axis_set");
    w.text(s.id().name.str());
    w.num(s.id().flow);
    w.end_line();
    // The order of the axes within the set is kept.
    for (int i = 0; i < s.n_axes(); ++i) {
      w.line(1, "axis");
      w.text(s.axis(i).str());
      w.flag(s.in_interp_set(i));
      w.end_line();
    }
    w.f_flag(1, "defines_interp_set", s.defines_intep_set());
    w.f_int(1, "default_wp", s.default_wp());
    // Two values on one line: the flag "before" and the park event.
    w.line(1, "op_change");
    w.flag(s.op_change().before);
    w.num(s.op_change().park_event);
    w.end_line();
    w.line(0, "end");
    w.end_line();
  }
  for (const auto& p : park_locs_) {
    w.end_line();
    w.line(0, "park");
    // Three texts and numbers identify a park location: its own name, then the name and flow of
    // its axis set. The same location name can therefore appear for several axis sets.
    w.text(p.id().name.str());
    w.text(p.id().fas.name.str());
    w.num(p.id().fas.flow);
    w.end_line();
    for (int i = 0; i < p.n_axes(); ++i) {
      // Five values per axis, in the order readPark takes them: name, type, value and the two
      // order numbers.
      const CAxisParkInfo info = p.axis_info(i);
      if (!Finite(info.value)) return fail("park location '" + p.id().name.str() + "': a value is not finite");
      w.line(1, "axis");
      w.text(p.axis_name(i).str());
      w.num(info.type);
      w.num(info.value);
      w.num(info.order0);
      w.num(info.order1);
      w.end_line();
    }
    w.line(0, "end");
    w.end_line();
  }
  // A single empty line sets these one-line entries apart from the blocks, and is left out when
  // there are none.
  if (!auto_parks_.empty() || !coolants_.empty() || !drill_cycles_.empty() || !work_area_limits_.empty() ||
      !sim_views_.empty() || !pos_side_overrides_.empty())
    w.end_line();
  for (const auto& [id, info] : auto_parks_) {
    w.line(0, "auto_park");
    w.num(id.event);
    w.text(id.fas.name.str());
    w.num(id.fas.flow);
    w.num(info.order0);
    w.num(info.order1);
    w.text(info.park_loc.str());
    w.end_line();
  }
  for (const auto& c : coolants_) {
    w.line(0, "coolant");
    w.num(c.code);
    // The name is a fixed array. strnlen stops at its end, so a name that fills it without a
    // terminator is not read past.
    w.text(std::string_view(c.name, strnlen(c.name, sizeof c.name)));
    w.end_line();
  }
  for (const auto& d : drill_cycles_) {
    w.line(0, "drill_cycle");
    w.num(d.type);
    w.text(std::string_view(d.name, strnlen(d.name, sizeof d.name)));
    w.text(std::string_view(d.macro, strnlen(d.macro, sizeof d.macro)));
    w.end_line();
  }
  // ValidateDefinition does not look at work areas, so their checks stand here, before the line is
  // begun.
  for (const auto& l : work_area_limits_) {
    if (l.box && (!Finite(l.box->max) || !Finite(l.box->min)))
      return fail("work area '" + l.name.str() + "' is not finite");
    for (const CWorkAreaAxisLimit* a : {&l.first, &l.second}) {
      if (a->axis < 0 || a->axis > 2)
        return fail("work area '" + l.name.str() + "': axis " + std::to_string(a->axis) + " is not 0, 1 or 2");
      // The numbers are written even for a side without a limit, so they must be finite there as
      // well.
      if (!std::isfinite(a->min) || !std::isfinite(a->max))
        return fail("work area '" + l.name.str() + "' is not finite");
      // The order of the two matters only when both sides are limited: min 5 and max 0 pass while
      // has_max is off.
      if (a->has_min && a->has_max && a->min > a->max)
        return fail("work area '" + l.name.str() + "': a limit's minimum is above its maximum");
    }
    w.line(0, "work_area");
    w.text(l.name.str());
    w.num(l.flow);
    // Name and flow plus five values for each of two limits make 12. The optional box adds the
    // word and six numbers, 19 in all; the reader tells the forms apart by these counts.
    for (const CWorkAreaAxisLimit* a : {&l.first, &l.second}) {
      w.out.append(a->axis == 0 ? " X" : a->axis == 1 ? " Y" : " Z");
      w.flag(a->has_min);
      w.flag(a->has_max);
      w.num(a->min);
      w.num(a->max);
    }
    if (l.box) {
      w.out.append(" box");
      w.pt(l.box->max);
      w.pt(l.box->min);
    }
    w.end_line();
  }
  for (const auto& v : sim_views_) {
    if (!Finite(v.up()) || !Finite(v.right())) return fail("view '" + v.name().str() + "' is not finite");
    w.line(0, "view");
    w.text(v.name().str());
    w.pt(v.up());
    w.pt(v.right());
    w.end_line();
  }
  for (const auto& o : pos_side_overrides_) {
    if (!Finite(o.vec)) return fail("a position-side override is not finite");
    w.line(0, "pos_side_override");
    // A whole group is keyed by turret group and work piece; a single position also has its
    // position number between the two.
    if (o.key.whole_group) {
      w.out.append(" group");
      w.num(o.key.tg);
      w.num(o.key.wp);
    } else {
      w.out.append(" position");
      w.num(o.key.tg);
      w.num(o.key.pos);
      w.num(o.key.wp);
    }
    w.pt(o.vec);
    w.end_line();
  }
  // Collects what the value methods noticed on the way, such as a text that is too long. It stands
  // before any result leaves the method.
  if (!w.bad.empty()) return fail(w.bad);
  // Stored before the cap is tested, because read_from_buffer needs the size exactly when this
  // call fails for being too large.
  if (size) *size = w.size();
  // Never written past the cap the reader keeps: the file could not be opened again.
  if (w.size() > gMaxFileBytes) return fail(TooLargeText());
  // Moved rather than copied, since the text can reach the size cap.
  if (result) *result = std::move(w.out);
  return true;
}

// The complete text is built first, so a definition that cannot be written never creates or
// changes a file.
bool CMachDef::write_to_file(const char* path) const {
  std::string bytes;
  if (!path || !*path) {
    last_error_ = "no file name";
    return false;
  }
  if (!write_to_buffer(bytes)) return false;
  // Write a temporary beside the file and rename it over, so a failed save keeps the old file.
  const std::string tmp = std::string(path) + ".tmp";
  // Binary mode keeps the line ends as they are. The temporary lies in the same directory as the
  // target, as rename cannot move a file between file systems.
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    last_error_ = std::string("cannot create ") + tmp + ": " + std::strerror(errno);
    return false;
  }
  // A short count means that the disk is full or the write failed.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose flushes the last buffered bytes and can be the first to report a full disk. It stands
  // left of the && so that the file is closed even after a failed fwrite.
  ok = (std::fclose(f) == 0) && ok;
  // Replaces the old file in one step, and only after the new bytes were written and closed
  // without error.
  if (ok) ok = std::rename(tmp.c_str(), path) == 0;
  if (!ok) {
    // The reason is taken from errno before unlink, which could overwrite it.
    last_error_ = std::string("cannot write ") + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// s holds the content: for a text without its quotes and with the escapes resolved, for the other
// kinds the characters as they stand. The kind keeps the text "5" distinct from the number 5.
struct Token {
  enum Kind { kWord, kNumber, kText } kind = kWord;
  std::string s;
};

// Line numbers start at 1 and count blank and comment lines too, so they match what an editor
// shows.
struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

// Thrown from any depth of the reader and caught in read_from_buffer, which turns it into
// last_error_. It is not derived from std::exception, so a handler for that type would miss it.
class ParseError {
 public:
  explicit ParseError(std::string m) : msg(std::move(m)) {}
  std::string msg;
};

// Returns -1 for anything that is not a hex digit, which lets the caller check both digits of an
// escape in one test.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The lines of a text, split into tokens one line at a time: only the line being read is held
// in tokens, so reading takes little more memory than the text and the definition.
class LineSource {
 public:
  // Keeps a view, not a copy: the text must outlive this object.
  explicit LineSource(std::string_view src) : src_(src) {}
  // The next line that holds a token, or false at the end of the text.
  bool next(Line& line);
  int last_number() const { return number_; }

 private:
  std::string_view src_;
  size_t pos_ = 0;
  int number_ = 0;
};

bool LineSource::next(Line& line) {
  const std::string_view src = src_;
  size_t& pos = pos_;
  int& number = number_;
  while (pos < src.size()) {
    size_t eol = src.find('\n', pos);
    // The last line may lack its newline; it then ends with the text.
    if (eol == std::string_view::npos) eol = src.size();
    std::string_view text = src.substr(pos, eol - pos);
    // Can lie one past the end after a last line without a newline. The loop condition tests with
    // <, so that ends the reading.
    pos = eol + 1;
    ++number;
    // Files with CRLF line ends are accepted by dropping the one carriage return before the
    // newline.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    auto where = [&] { return "line " + std::to_string(number) + ": "; };
    line.number = number;
    // The caller's Line is reused, so tokens and references taken from the previous line become
    // invalid here.
    line.tokens.clear();
    size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == ' ' || c == '\t') {
        ++i;
        continue;
      }
      // Starts a comment only outside a text, since the quoted branch consumes any '#' within
      // quotes. The comment is still searched for NUL, which is not allowed anywhere in the file.
      if (c == '#') {
        if (text.find('\0', i) != std::string_view::npos) throw ParseError(where() + "NUL byte in a comment");
        break;
      }
      Token t;
      if (c == '"') {
        t.kind = Token::kText;
        ++i;
        bool closed = false;
        while (i < text.size()) {
          char d = text[i++];
          if (d == '"') {
            closed = true;
            break;
          }
          // Ordinary bytes go through as they are. A raw tab is accepted although the writer gives
          // \t, and the unsigned comparison lets bytes from 0x80 up pass.
          if (d != '\\') {
            if (static_cast<unsigned char>(d) < 0x20 && d != '\t')
              throw ParseError(where() + (d == '\0' ? "control character (NUL) in a text" : "control character in a text"));
            t.s.push_back(d);
            continue;
          }
          // A backslash as the last character leaves closed false, so the line is refused for its
          // missing quote.
          if (i >= text.size()) break;
          d = text[i++];
          switch (d) {
            case '"': t.s.push_back('"'); break;
            case '\\': t.s.push_back('\\'); break;
            case 'n': t.s.push_back('\n'); break;
            case 't': t.s.push_back('\t'); break;
            case 'x': {
              // Takes exactly two hex digits: \x41 gives 4 * 16 + 1 = 65, the letter A. A digit
              // beyond the end of the line counts as missing.
              const int hi = i < text.size() ? HexDigit(text[i]) : -1;
              const int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
              // \x00 is refused too, because the texts are kept in NUL-terminated arrays as well
              // and would be cut short.
              if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) throw ParseError(where() + "bad \\x escape in a text");
              t.s.push_back(static_cast<char>(hi * 16 + lo));
              i += 2;
              break;
            }
            default: throw ParseError(where() + "unknown escape \\" + std::string(1, d) + " in a text");
          }
        }
        if (!closed) throw ParseError(where() + "text without its closing quote");
      } else {
        // A bare token ends at a blank, a quote or a '#', so key"abc" gives two tokens. It has at
        // least one character, because the branches above have taken each character that would
        // stop it at once.
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '"' && text[i] != '#') ++i;
        t.s = std::string(text.substr(start, i - start));
        const unsigned char first = static_cast<unsigned char>(t.s[0]);
        // Decided by the first character alone: "-1.5" is a number, and so for now is "$x", which
        // the conversion in Fields then refuses. "nan" and "inf" begin with a letter and thus
        // never reach a numeric field.
        t.kind = (std::isalpha(first) || first == '_') ? Token::kWord : Token::kNumber;
        // Outside quotes only printable ASCII is allowed.
        for (unsigned char ch : t.s)
          if (ch < 0x21 || ch > 0x7e) throw ParseError(where() + "unexpected character outside a text");
      }
      line.tokens.push_back(std::move(t));
    }
    // A line that was blank or held just a comment gives no token, and the loop goes on to the
    // next.
    if (!line.tokens.empty()) return true;
  }
  return false;
}

// Reads the fields of one line in order.
class Fields {
 public:
  // Keeps a reference to the line, so the Line must outlive this object and must not be refilled
  // while it is in use.
  Fields(const Line& l, std::string context) : line_(l), ctx_(std::move(context)) {}

  [[noreturn]] void fail(const std::string& why) const {
    throw ParseError("line " + std::to_string(line_.number) + ": " + (ctx_.empty() ? "" : ctx_ + ": ") + why);
  }
  const std::string& key() const { return line_.tokens[0].s; }
  const Line& line() const { return line_; }
  // Number of values after the key. LineSource returns no line without tokens, so the subtraction
  // cannot wrap.
  size_t count() const { return line_.tokens.size() - 1; }
  void expect(size_t n) const {
    if (count() != n)
      fail("'" + key() + "' takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s") + ", found " +
           std::to_string(count()));
  }
  // Index 0 is the first value after the key. A missing value is reported rather than read past
  // the end, which lets callers look at a value before they have called expect().
  const Token& tok(size_t i) const {
    if (i + 1 >= line_.tokens.size()) fail("'" + key() + "' lacks a value");
    return line_.tokens[i + 1];
  }
  double number(size_t i) const {
    const Token& t = tok(i);
    if (t.kind != Token::kNumber) fail("'" + key() + "': '" + t.s + "' is not a number");
    double v = 0;
    const char* b = t.s.data();
    const char* e = b + t.s.size();
    auto r = std::from_chars(b, e, v);
    // The whole token has to be consumed, so "1.5mm" fails. from_chars also understands "-inf",
    // which the last test refuses.
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v))
      fail("'" + key() + "': '" + t.s + "' is not a finite number");
    return v;
  }
  // Parsed in 64 bits and only then compared with the range, so 3000000000 is reported as outside
  // it instead of wrapping. The bounds passed in must lie within int32_t for the cast at the end
  // to keep the value.
  int32_t integer(size_t i, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX) const {
    const Token& t = tok(i);
    if (t.kind != Token::kNumber) fail("'" + key() + "': '" + t.s + "' is not a whole number");
    int64_t v = 0;
    const char* b = t.s.data();
    const char* e = b + t.s.size();
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e) fail("'" + key() + "': '" + t.s + "' is not a whole number");
    if (v < lo || v > hi)
      fail("'" + key() + "': " + t.s + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int32_t>(v);
  }
  bool flag(size_t i) const { return integer(i, 0, 1) != 0; }
  uint8_t byte(size_t i) const { return static_cast<uint8_t>(integer(i, 0, 255)); }
  // Length is measured after the escapes are resolved, the same way Writer::text measures before
  // it adds them.
  std::string text(size_t i, size_t maxLen = kMachTextMax - 1) const {
    const Token& t = tok(i);
    if (t.kind != Token::kText) fail("'" + key() + "': a text in double quotes is expected");
    if (t.s.size() > maxLen) fail("'" + key() + "': the text is longer than " + std::to_string(maxLen) + " bytes");
    return t.s;
  }
  std::string word(size_t i) const {
    const Token& t = tok(i);
    if (t.kind != Token::kWord) fail("'" + key() + "': a word is expected");
    return t.s;
  }
  TPt3d pt(size_t i) const { return {number(i), number(i + 1), number(i + 2)}; }
  trMatrix matrix(size_t i) const {
    trMatrix m;
    // Entry (r, c) is value r * 4 + c after the start: row 1, column 2 is the seventh number, at
    // offset 6. ClassifyMatrix runs once the twelve entries are in place.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) m.m[r][c] = number(i + static_cast<size_t>(r * 4 + c));
    ClassifyMatrix(m);
    return m;
  }

 private:
  const Line& line_;
  std::string ctx_;
};

// Reads one text into one definition. Its members collect what has to be remembered across blocks,
// so a new object is needed for each text.
class Reader {
 public:
  explicit Reader(std::string_view src) : src_(src) {}

  // Fills def as it goes and throws at the first problem, leaving def half filled. The caller
  // therefore passes a fresh definition and drops it on failure.
  void read(CMachDef& def) {
    Line h;
    if (!src_.next(h)) throw ParseError("empty file: no \"MTK\" header");
    {
      // The word and one value, nothing more. The version is then compared for equality, so older
      // and newer numbers are both refused.
      if (h.tokens[0].kind != Token::kWord || h.tokens[0].s != "MTK" || h.tokens.size() != 2)
        throw ParseError("line " + std::to_string(h.number) +
                         ": the file does not begin with the \"MTK <version>\" header");
      Fields f(h, "");
      const int32_t v = f.integer(0, 0, INT32_MAX);
      if (v != kMtkVersion)
        f.fail("version " + std::to_string(v) + " cannot be read here (this program reads version " +
               std::to_string(kMtkVersion) + ")");
    }
    // Names of the fields already given outside blocks. Entries that may repeat are handled before
    // this is consulted and have their own checks for duplicates.
    std::set<std::string> seen;
    std::set<int> rafRows;
    bool flowsSeen = false;
    Line l;
    while (src_.next(l)) {
      Fields f(l, "");
      const std::string& k = f.key();
      if (l.tokens[0].kind != Token::kWord) f.fail("a field name is expected, found '" + k + "'");
      // Each of these blocks adds exactly one node to the definition, which the bookkeeping after
      // the call relies on.
      if (k == "axis" || k == "workpiece" || k == "turret" || k == "component") {
        if (k == "axis") readAxis(def, f);
        else readComponent(def, f);
        // Grows by the one node just added and gives it the number of its head line. l still holds
        // that line, since the block was read into a Line of its own. ValidateDefinition uses the
        // list to begin its messages with a line.
        nodeLines_.resize(static_cast<size_t>(def.node_count()), l.number);
        // Tested after each node, so an oversized file is refused at the first node too many and
        // not after all have been built.
        if (def.node_count() > kMaxNodes)
          f.fail("node '" + def.node(def.node_count() - 1)->name().str() +
                 "' is one too many: a machine has at most " + std::to_string(kMaxNodes) + " nodes");
        continue;
      }
      if (k == "axis_set") { readAxisSet(def, f); continue; }
      if (k == "rot_head_link") {
        // Shares the set with the single-valued fields, though this one is a block.
        if (!seen.insert(k).second) f.fail("'" + k + "' is given twice");
        readRotHeadLink(def, f);
        continue;
      }
      if (k == "park") { readPark(def, f); continue; }
      if (k == "auto_park") {
        f.expect(6);
        if (def.auto_park_count() >= kMaxListed)
          f.fail("more than " + std::to_string(kMaxListed) + " automatic park entries");
        // Flow 0 is accepted here, while an axis set itself must have a flow of at least 1.
        CAutoParkID id{f.integer(0), FlowAxisSetID{f.text(1), f.integer(2, 0, kMaxMachineFlows)}};
        // A repeated key is refused at its own line, before the entry is handed to the definition.
        if (def.auto_park_loc(id))
          f.fail("a second entry for event " + std::to_string(id.event) + " of axis set '" + id.fas.name.str() + "'");
        def.set_auto_park_loc(id, CAutoParkInfo{f.integer(3), f.integer(4), f.text(5)});
        continue;
      }
      if (k == "coolant") {
        f.expect(2);
        CCoolant c;
        c.code = f.integer(0);
        // One byte less than the array, so that a terminator still fits. The copy below does not
        // write one; it has to come from the initial state of the object.
        const std::string n = f.text(1, sizeof c.name - 1);
        std::memcpy(c.name, n.data(), n.size());
        def.coolants().push_back(c);
        continue;
      }
      if (k == "drill_cycle") {
        f.expect(3);
        CDrillCycle d;
        d.type = f.integer(0);
        const std::string n = f.text(1, sizeof d.name - 1);
        const std::string m = f.text(2, sizeof d.macro - 1);
        std::memcpy(d.name, n.data(), n.size());
        std::memcpy(d.macro, m.data(), m.size());
        def.drill_cycles().push_back(d);
        continue;
      }
      if (k == "work_area") {
        CWorkAreaLimit w;
        // Name, flow and six numbers make 8. The third value has to be a number as well, since the
        // current form has an axis letter there.
        if (f.count() == 8 && f.tok(2).kind == Token::kNumber) {
          // The older form: name, flow and a box. The box is what such a limit meant, so it is
          // kept as it stands, and the two axis limits stay unbounded: nothing in the line says
          // which two of its three ranges they would be.
          w.name = f.text(0);
          w.flow = f.integer(1, 0, kMaxMachineFlows);
          w.box = CBox3d{f.pt(2), f.pt(5)};
          def.work_area_limits().push_back(w);
          continue;
        }
        if (f.count() != 12 && f.count() != 19)
          f.fail("'work_area' takes 12 values, or 19 with a box (8 in the older form), found " +
                 std::to_string(f.count()));
        w.name = f.text(0);
        w.flow = f.integer(1, 0, kMaxMachineFlows);
        // Steps through the two limits: 2 for the first, 7 for the second, and 12 afterwards,
        // where the word "box" may stand.
        size_t at = 2;
        for (CWorkAreaAxisLimit* a : {&w.first, &w.second}) {
          const std::string axis = f.word(at);
          if (axis != "X" && axis != "Y" && axis != "Z")
            f.fail("'work_area': '" + axis + "' is not the axis X, Y or Z");
          // Gives 0 for X, 1 for Y and 2 for Z, the same numbers the writer turns back into
          // letters. The test above has already excluded anything else.
          a->axis = axis[0] - 'X';
          a->has_min = f.flag(at + 1);
          a->has_max = f.flag(at + 2);
          a->min = f.number(at + 3);
          a->max = f.number(at + 4);
          // Mirrors the check in write_text: the two numbers are compared only if both sides are
          // limited.
          if (a->has_min && a->has_max && a->min > a->max)
            f.fail("'work_area': the minimum of the " + std::string(at == 2 ? "first" : "second") +
                   " limit is above its maximum");
          at += 5;
        }
        // The word at 12 and two points at 13 and 16 fill the 19 values exactly.
        if (f.count() == 19) {
          if (f.word(12) != "box") f.fail("'work_area': 'box' is expected after the two limits");
          w.box = CBox3d{f.pt(13), f.pt(16)};
        }
        def.work_area_limits().push_back(w);
        continue;
      }
      if (k == "view") {
        f.expect(7);
        def.sim_views().emplace_back(f.text(0), f.pt(1), f.pt(4));
        continue;
      }
      if (k == "pos_side_override") {
        if (def.pos_side_overrides().size() >= static_cast<size_t>(kMaxOverrides))
          f.fail("more than " + std::to_string(kMaxOverrides) + " position-side overrides");
        // The kind is read before the count is checked, because the count depends on it: 6 values
        // for a group, 7 for a position.
        const std::string kind = f.word(0);
        PosSideOverride o;
        if (kind == "group") {
          f.expect(6);
          o.key = MakeTGKey(f.integer(1), f.integer(2));
          o.vec = f.pt(3);
        } else if (kind == "position") {
          f.expect(7);
          o.key = MakeToolPosKey(f.integer(1), f.integer(2), f.integer(3));
          o.vec = f.pt(4);
        } else {
          f.fail("the override is of kind 'group' or 'position', not '" + kind + "'");
        }
        // Keys as the definition compares them: a whole group's key has no position.
        const auto key = std::make_tuple(o.key.tg, o.key.wp, o.key.whole_group, o.key.whole_group ? 0 : o.key.pos);
        // The set makes each test quick, where a search through the overrides read so far would
        // grow with their number, up to 10,000.
        if (!overrideKeys_.insert(key).second) f.fail("a second override for the same key");
        def.pos_side_overrides().push_back(o);
        continue;
      }
      if (k == "rapid_as_feed") {
        f.expect(6);
        // The row number is also the array index, so the range check protects the write below.
        // Rows that are not given keep their initial values.
        const int r = f.integer(0, 0, 3);
        if (!rafRows.insert(r).second) f.fail("row " + std::to_string(r) + " is given twice");
        for (int c = 0; c < 5; ++c) def.rapid_as_feed[r][c] = f.byte(static_cast<size_t>(c + 1));
        continue;
      }
      if (k == "default_axis_set") {
        f.expect(2);
        // Held to the program's largest flow, not to the machine's count, because "flows" may
        // stand further down. ValidateDefinition compares the two at the end.
        const int32_t flow = f.integer(0, 1, kMaxMachineFlows);
        // A name already stored marks the flow as taken. This works because an empty name is
        // refused just below; otherwise a second line could go unnoticed.
        if (!def.get_default_axis_set(flow).empty())
          f.fail("flow " + std::to_string(flow) + " has a second default axis set");
        const std::string name = f.text(1);
        if (name.empty()) f.fail("the default axis set of flow " + std::to_string(flow) + " has no name");
        def.set_default_axis_set(flow, name);
        continue;
      }
      // Single-valued header fields.
      if (!seen.insert(k).second) f.fail("'" + k + "' is given twice");
      struct TextField { const char* key; char* field; };
      // Pairs each key with its array in the definition. The copy relies on each array having at
      // least kMachTextMax bytes: text() allows one less, and the terminator takes the last.
      const TextField texts[] = {{"machine", def.machine_name}, {"key", def.machine_key},
                                 {"model_file", def.model_file}, {"sim_model_file", def.sim_model_file},
                                 {"post_file", def.post_file}};
      // Needed because "continue" inside the table loops moves on only within the table, not to
      // the next line of the file.
      bool done = false;
      for (const auto& t : texts) {
        if (k != t.key) continue;
        f.expect(1);
        const std::string s = f.text(0);
        std::memcpy(t.field, s.data(), s.size());
        t.field[s.size()] = 0;
        done = true;
      }
      if (done) continue;
      struct ByteField { const char* key; uint8_t* field; };
      // Fields stored in one byte; a value outside 0 to 255 is refused rather than cut off. A new
      // field of this size needs an entry here and an f_int line in write_text.
      const ByteField bytes[] = {
          {"kind_flag", &def.kind_flag}, {"ext_tool_change", &def.ext_tool_change},
          {"no_update_prompt", &def.no_update_prompt}, {"generic", &def.generic},
          {"rot_limits", &def.rot_limits}, {"smart_interop", &def.smart_interop},
          {"multi_task", &def.multi_task}, {"neg_side_turn", &def.neg_side_turn},
          {"back_side_turn", &def.back_side_turn}, {"base_offset", &def.base_offset},
          {"extra2", &def.extra2}, {"extra3", &def.extra3},
          {"approach_rapid_as_feed", &def.approach_rapid_as_feed},
          {"preposition_rotaries", &def.preposition_rotaries}, {"first_tool", &def.first_tool},
          {"turret_side", &def.turret_side}, {"remember_angles", &def.remember_angles},
          {"rotary_park", &def.rotary_park}, {"fixed_start_rotation", &def.fixed_start_rotation},
          {"lathe_option1", &def.lathe_option1}, {"lathe_option2", &def.lathe_option2},
          {"common_clearance", &def.common_clearance}, {"retract_z", &def.retract_z},
          {"retract_x", &def.retract_x}, {"cut_side_4", &def.cut_side_4},
          {"hide_part_info_items", &def.hide_part_info_items},
          {"tool_pos_override", &def.tool_pos_override}};
      for (const auto& b : bytes) {
        if (k != b.key) continue;
        f.expect(1);
        *b.field = f.byte(0);
        done = true;
      }
      if (done) continue;
      if (k == "comments") {
        f.expect(1);
        def.set_comments(f.text(0, kCommentsMax));
      } else if (k == "revision") {
        f.expect(1);
        def.revision = f.integer(0);
      } else if (k == "extra1") {
        f.expect(1);
        def.extra1 = f.integer(0);
      } else if (k == "rotary_link_mode") {
        f.expect(1);
        def.rotary_link_mode = f.integer(0);
      } else if (k == "rot_table_order") {
        f.expect(1);
        def.rot_table_order = f.integer(0);
      } else if (k == "rot_table_retract") {
        f.expect(1);
        def.rot_table_retract = f.integer(0);
      } else if (k == "max_feed") {
        f.expect(1);
        def.max_feed = f.number(0);
        if (def.max_feed < 0) f.fail("the maximum feed is negative");
      } else if (k == "pos_side_vec") {
        f.expect(3);
        def.set_pos_side_vec(f.pt(0));
      } else if (k == "part_info_vec") {
        f.expect(3);
        def.part_info_vec = f.pt(0);
      } else if (k == "flows") {
        f.expect(1);
        // Read without a range so that the two tests below can give messages that speak of flows.
        const int32_t n = f.integer(0);
        if (n > kMaxMachineFlows)
          f.fail(std::to_string(n) + " flows: a machine has at most " + std::to_string(kMaxMachineFlows));
        if (n < 1) f.fail(std::to_string(n) + " flows: a machine has at least 1");
        def.set_flows(n);
        flowsSeen = true;
      } else {
        f.fail("unknown field '" + k + "'");
      }
    }
    // The one field that must be present. Any other that is missing keeps the value a new CMachDef
    // gives it.
    if (!flowsSeen) throw ParseError("the machine gives no 'flows' count");
    // Has to wait until all lines are read, since parents, flows and default axis sets may refer
    // to something defined later in the file.
    if (std::string why = ValidateDefinition(def, &nodeLines_); !why.empty()) throw ParseError(why);
  }

 private:
  // The lines of a block up to its "end".
  template <typename Fn>
  void block(const Line& head, const std::string& ctx, Fn&& onLine) {
    // A line of its own: a nested block (a tool position) reads on while its head stays intact.
    Line l;
    while (true) {
      // The text ran out within the block, so the message points to the head line, where the block
      // began.
      if (!src_.next(l))
        throw ParseError("line " + std::to_string(head.number) + ": " + ctx + ": the block has no 'end'");
      Fields f(l, ctx);
      if (l.tokens[0].kind != Token::kWord) f.fail("a field name is expected, found '" + f.key() + "'");
      // "end" takes no values. It closes the innermost open block, because a nested block is read
      // by its own call and consumes its own "end".
      if (f.key() == "end") {
        f.expect(0);
        return;
      }
      // The handler gets the parsed fields and the raw line; the latter serves as the head when
      // the field opens a nested block.
      onLine(f, l);
    }
  }

  // Called by the block handlers for fields that may appear only once. Repeatable keys must return
  // before this is reached.
  static void once(std::set<std::string>& seen, const Fields& f) {
    if (!seen.insert(f.key()).second) f.fail("'" + f.key() + "' is given twice");
  }

  void readRotHeadLink(CMachDef& def, const Fields& head) {
    head.expect(0);
    // Collected separately and assigned at the end, so a field the block does not mention takes
    // the default of trRotInfo.
    RotHead_InterOp::trRotInfo r;
    std::set<std::string> seen;
    block(head.line(), "rot_head_link", [&](const Fields& f, const Line&) {
      once(seen, f);
      const std::string& k = f.key();
      // Like the helper of the same name in write_text: a whole number, then a distance. Both are
      // written through references, so the list of keys below needs one line per field.
      auto level = [&](int32_t& kind, double& value) {
        f.expect(2);
        kind = f.integer(0);
        value = f.number(1);
      };
      auto whole = [&](int32_t& v) {
        f.expect(1);
        v = f.integer(0);
      };
      if (k == "level1") level(r.level1.kind, r.level1.distance);
      else if (k == "level2") level(r.level2.kind, r.level2.distance);
      else if (k == "level3") level(r.level3.kind, r.level3.distance);
      else if (k == "tcp_change_ijk") whole(r.tcpChangeIJK);
      else if (k == "tcp_change") whole(r.tcpChange);
      else if (k == "order_short") whole(r.orderShort);
      else if (k == "order_long") whole(r.orderLong);
      else if (k == "prog_stop_type") whole(r.progStopType);
      else if (k == "prog_stop_level3") level(r.progStopLevel3Kind, r.progStopLevel3);
      else if (k == "offset_change_own_level") { f.expect(1); r.offsetChangeOwnLevel = f.flag(0); }
      else if (k == "offset_change_own_order") { f.expect(1); r.offsetChangeOwnOrder = f.flag(0); }
      else if (k == "offset_change_order") whole(r.offsetChangeOrder);
      else if (k == "offset_change_level3") level(r.offsetChangeLevel3Kind, r.offsetChangeLevel3);
      else if (k == "short_long_logic") whole(r.shortLongLogic);
      else f.fail("unknown field '" + k + "'");
    });
    def.rot_head_link = r;
  }

  void readAxis(CMachDef& def, const Fields& head) {
    head.expect(1);
    CAxisDef a;
    // The name is set before the block is read, so that each message within it can name the axis.
    a.set_name(head.text(0));
    if (a.name().empty()) head.fail("an axis without a name");
    const std::string ctx = "axis '" + a.name().str() + "'";
    std::set<std::string> seen;
    block(head.line(), ctx, [&](const Fields& f, const Line&) {
      once(seen, f);
      const std::string& k = f.key();
      if (k == "user_name") { f.expect(1); a.set_user_name(f.text(0)); }
      else if (k == "parent") { f.expect(1); a.set_parent(f.text(0)); }
      else if (k == "type") {
        f.expect(1);
        const std::string t = f.word(0);
        if (t == "linear") a.set_axis_type(CAxisDef::kLinear);
        else if (t == "rotary") a.set_axis_type(CAxisDef::kRotary);
        else f.fail("the type is 'linear' or 'rotary', not '" + t + "'");
      }
      else if (k == "index") { f.expect(1); a.set_axis(f.integer(0, 0, 2)); }
      else if (k == "vector") {
        f.expect(3);
        const TPt3d v = f.pt(0);
        // The same threshold as in ValidateDefinition, tested here as well so that the message
        // carries the exact line.
        if (v.length() < 1e-9) f.fail("the axis direction is zero");
        a.set_axis_vec(v);
      }
      else if (k == "pos") { f.expect(3); a.set_pos(f.pt(0)); }
      else if (k == "zero_vec") { f.expect(3); a.set_zero_vec(f.pt(0)); }
      else if (k == "zero") { f.expect(1); a.set_zero(f.number(0)); }
      else if (k == "limits") {
        f.expect(3);
        const bool limited = f.flag(0);
        const double lo = f.number(1), hi = f.number(2);
        // An axis without active limits may hold its two numbers in any order.
        if (limited && lo > hi) f.fail("the minimum limit is above the maximum");
        a.set_limits(limited, lo, hi);
      }
      else if (k == "max_rapid") { f.expect(1); a.set_max_rapid(f.number(0)); }
      else if (k == "home") { f.expect(1); a.set_home(f.number(0)); }
      else if (k == "value") { f.expect(1); a.set_value(f.number(0)); }
      else f.fail("unknown field '" + k + "'");
    });
    // Added only when the block is complete. Whether the name is unique and the parent exists is
    // checked at the end of read().
    def.add_axis(a);
  }

  // Shared by the listed positions and the template, which have the same fields. Fields that are
  // not given keep the defaults of CToolPos.
  static void readToolPosField(CToolPos& p, const Fields& f) {
    const std::string& k = f.key();
    if (k == "matrix") { f.expect(12); p.set_matrix(f.matrix(0)); }
    else if (k == "dlog_matrix") { f.expect(12); p.set_dlog_matrix(f.matrix(0)); }
    else if (k == "tc_axis_val") { f.expect(1); p.set_tc_axis_val(f.number(0)); }
    else if (k == "atc") { f.expect(1); p.set_atc(f.flag(0)); }
    else if (k == "spins_tool") { f.expect(1); p.set_spins_tool(f.flag(0)); }
    else if (k == "sub_pos_axis") { f.expect(1); p.set_sub_pos_axis(f.text(0)); }
    else if (k == "allow_lathe_sub_pos") { f.expect(1); p.set_allow_lathe_sub_pos(f.flag(0)); }
    else if (k == "allow_mill_sub_pos") { f.expect(1); p.set_allow_mill_sub_pos(f.flag(0)); }
    else if (k == "single_orientation") { f.expect(1); p.set_single_orientation(f.flag(0)); }
    else if (k == "id_change_time") { f.expect(1); p.set_id_change_time(f.number(0)); }
    else f.fail("unknown field '" + k + "'");
  }

  // Reads a nested block up to its own "end", after which the enclosing block goes on with the
  // next line.
  CToolPos readToolPos(const Line& head, const std::string& ctx) {
    CToolPos p;
    std::set<std::string> seen;
    block(head, ctx, [&](const Fields& f, const Line&) {
      once(seen, f);
      readToolPosField(p, f);
    });
    return p;
  }

  void readComponent(CMachDef& def, const Fields& head) {
    const std::string& kind = head.key();
    int type = 0;
    int32_t id = 0;
    if (kind == "component") {
      head.expect(2);
      // This keyword takes types 2 to 99; a work piece or turret group is written with its own
      // keyword, which sets the type below.
      type = head.integer(0, 2, 99);
      id = head.integer(1, 1, kMaxCompID);
    } else {
      head.expect(1);
      type = kind == "workpiece" ? CComponentDef::kWorkPiece : CComponentDef::kTurretGroup;
      id = head.integer(0, 1, kMaxCompID);
    }
    std::unique_ptr<CComponentDef> c;
    // wp and tg point into the object owned by c, and at most one of them is set. The handler uses
    // them to accept fields only for the matching kind, so "flow" in a work piece is an unknown
    // field.
    CWPDef* wp = nullptr;
    CTGDef* tg = nullptr;
    if (type == CComponentDef::kWorkPiece) {
      auto p = std::make_unique<CWPDef>(id);
      wp = p.get();
      c = std::move(p);
    } else if (type == CComponentDef::kTurretGroup) {
      auto p = std::make_unique<CTGDef>(id);
      tg = p.get();
      c = std::move(p);
    } else {
      c = std::make_unique<CComponentDef>(type, id);
    }
    const std::string ctx = "component '" + c->name().str() + "'";
    std::set<std::string> seen;
    const Line& headLine = head.line();
    // The switch, the count and the template can come in any order and are held back until the
    // block ends.
    bool autoOn = false;
    int32_t autoCount = 0;
    CToolPos tmpl;
    block(headLine, ctx, [&](const Fields& f, const Line& l) {
      const std::string& k = f.key();
      // These first three keys may repeat and so return before once() is called.
      if (k == "required_cs" && wp) {
        const std::string how = f.word(0);
        if (how == "std") {
          f.expect(2);
          RequiredCSDef cs;
          cs.isStd = true;
          cs.stdType = f.integer(1);
          wp->required_cs_set().add(cs);
        } else if (how == "custom") {
          f.expect(14);
          RequiredCSDef cs;
          cs.isStd = false;
          cs.name = f.text(1);
          cs.matrix = f.matrix(2);
          wp->required_cs_set().add(cs);
        } else {
          f.fail("a required CS is 'std' or 'custom', not '" + how + "'");
        }
        return;
      }
      if (k == "access" && tg) {
        f.expect(2);
        tg->add_access_wp(CAccessWP(f.integer(0, 1, kMaxCompID), f.text(1)));
        return;
      }
      if (k == "toolpos" && tg) {
        f.expect(0);
        // Generation is not switched on until the block ends, so during the block this count means
        // the positions listed so far.
        if (tg->tool_pos_count() >= kMaxToolPositions)
          f.fail("more than " + std::to_string(kMaxToolPositions) + " tool positions");
        // Tested before the nested block is read: with 99,500 positions in earlier groups, this
        // group's 501st is refused at once.
        if (positions_ + tg->tool_pos_count() >= kMaxMachineToolPositions) failPositions(head, ctx);
        // The number in the message counts from 1 in the order of the file; it does not take
        // min_tool_pos into account.
        tg->add_tool_pos(readToolPos(l, ctx + " tool position " + std::to_string(tg->tool_pos_count() + 1)));
        return;
      }
      once(seen, f);
      if (k == "template_toolpos" && tg) {
        f.expect(0);
        tmpl = readToolPos(l, ctx + " template position");
      } else if (k == "user_name") { f.expect(1); c->set_user_name(f.text(0)); }
      else if (k == "parent") { f.expect(1); c->set_parent(f.text(0)); }
      else if (k == "matrix") { f.expect(12); c->set_matrix(f.matrix(0)); }
      else if (wp && k == "spins_part") { f.expect(1); wp->set_spins_part(f.flag(0)); }
      else if (wp && k == "guide_bush") { f.expect(1); wp->set_has_guide_bush(f.flag(0)); }
      else if (wp && k == "stock_type") { f.expect(1); wp->set_stock_type(f.integer(0)); }
      else if (tg && k == "flow") { f.expect(1); tg->set_flow(f.integer(0, 1, kMaxMachineFlows)); }
      else if (tg && k == "type") { f.expect(1); tg->set_type(f.integer(0)); }
      else if (tg && k == "direction") { f.expect(1); tg->set_direction(f.integer(0)); }
      else if (tg && k == "bidirectional") { f.expect(1); tg->set_bidirectional(f.flag(0)); }
      else if (tg && k == "tc_axis") { f.expect(1); tg->set_tc_axis(f.text(0)); }
      else if (tg && k == "shank_size") { f.expect(1); tg->set_shank_size(f.number(0)); }
      else if (tg && k == "backend") { f.expect(1); tg->set_backend(f.integer(0)); }
      else if (tg && k == "b_zero_offset") { f.expect(1); tg->set_b_zero_offset(f.number(0)); }
      else if (tg && k == "cross_cl") { f.expect(1); tg->set_cross_cl(f.flag(0)); }
      else if (tg && k == "holder_lock") { f.expect(1); tg->set_holder_lock(f.flag(0)); }
      else if (tg && k == "mill_enabled") { f.expect(1); tg->set_mill_enabled(f.flag(0)); }
      else if (tg && k == "reversed_b") { f.expect(1); tg->set_reversed_b(f.flag(0)); }
      else if (tg && k == "supports_tcp") { f.expect(1); tg->set_supportsTCP(f.flag(0)); }
      else if (tg && k == "calc_tl_offsets") { f.expect(1); tg->set_calc_tl_offsets(f.flag(0)); }
      else if (tg && k == "show_tl_id") { f.expect(1); tg->set_show_tl_id(f.flag(0)); }
      else if (tg && k == "orient_spindle_id") { f.expect(1); tg->set_orient_spindle_id(f.integer(0)); }
      else if (tg && k == "tool_change_times") {
        f.expect(3);
        tg->set_tool_change_times(f.number(0), f.number(1), f.number(2));
      }
      else if (tg && k == "min_tool_pos") { f.expect(1); tg->set_min_tool_pos(f.integer(0, -1000000, 1000000)); }
      else if (tg && k == "auto_tool_pos") {
        f.expect(2);
        autoOn = f.flag(0);
        autoCount = f.integer(1, 0, kMaxToolPositions);
      }
      else f.fail("unknown field '" + k + "'");
    });
    if (tg) {
      // Applied last, when template and count are both known. Doing it earlier would also change
      // what tool_pos_count() means for the limits above.
      tg->set_auto_generate_tool_pos(autoOn, tmpl, autoCount);
      // Adds the count the group now reports, so generated positions are included. A few short
      // blocks with large counts thus reach the machine's limit just as listed positions do.
      positions_ += tg->tool_pos_count();
      if (positions_ > kMaxMachineToolPositions) failPositions(head, ctx);
    }
    // Ownership passes to the definition, so c must not be used after this.
    def.add_node(std::move(c));
  }

  // Used while positions are being listed and again when the group is complete; both name the head
  // line of the turret group.
  [[noreturn]] static void failPositions(const Fields& head, const std::string& ctx) {
    head.fail(ctx + ": its tool positions bring the machine past " + std::to_string(kMaxMachineToolPositions) +
              " tool positions");
  }

  void readAxisSet(CMachDef& def, const Fields& head) {
    head.expect(2);
    CFlowAxisSet s(FlowAxisSetID{head.text(0), head.integer(1, 1, kMaxMachineFlows)});
    if (s.id().name.empty()) head.fail("an axis set without a name");
    const std::string ctx = "axis set '" + s.id().name.str() + "'";
    // The limit comes before the search for a duplicate, which keeps the number of entries that
    // search can meet bounded.
    if (def.axis_set_count() >= kMaxListed) head.fail(ctx + ": more than " + std::to_string(kMaxListed) + " axis sets");
    // Name and flow together identify a set, so the same name may be used once in each flow.
    if (def.find_axis_set(s.id()) >= 0)
      head.fail(ctx + " of flow " + std::to_string(s.id().flow) + " is defined twice");
    std::set<std::string> seen;
    block(head.line(), ctx, [&](const Fields& f, const Line&) {
      const std::string& k = f.key();
      // May repeat, one line per axis. The same name twice in one set is refused.
      if (k == "axis") {
        f.expect(2);
        const std::string name = f.text(0);
        if (s.n_axes() >= kMaxListed) f.fail("more than " + std::to_string(kMaxListed) + " axes");
        if (s.find_axis(name) >= 0) f.fail("axis '" + name + "' is listed twice");
        s.add_axis(name, f.flag(1));
        return;
      }
      once(seen, f);
      if (k == "defines_interp_set") { f.expect(1); s.set_defines_intep_set(f.flag(0)); }
      else if (k == "default_wp") { f.expect(1); s.set_default_wp(f.integer(0, 0, kMaxCompID)); }
      else if (k == "op_change") { f.expect(2); s.set_op_change(OpChangeInfo{f.flag(0), f.integer(1)}); }
      else f.fail("unknown field '" + k + "'");
    });
    def.add_axis_set(s);
  }

  void readPark(CMachDef& def, const Fields& head) {
    head.expect(3);
    // The axis set part of the key may have flow 0, unlike the head of an axis set block.
    CParkLoc p(ParkLocID{head.text(0), FlowAxisSetID{head.text(1), head.integer(2, 0, kMaxMachineFlows)}});
    const std::string ctx = "park location '" + p.id().name.str() + "'";
    if (def.park_loc_count() >= kMaxListed)
      head.fail(ctx + ": more than " + std::to_string(kMaxListed) + " park locations");
    // Compares the whole key, so the same location name is allowed for another axis set.
    if (def.find_park_loc(p.id()) >= 0) head.fail(ctx + " is defined twice for its axis set");
    block(head.line(), ctx, [&](const Fields& f, const Line&) {
      if (f.key() != "axis") f.fail("unknown field '" + f.key() + "'");
      f.expect(5);
      const std::string name = f.text(0);
      if (p.n_axes() >= kMaxListed) f.fail("more than " + std::to_string(kMaxListed) + " axes");
      if (p.find_axis(name) >= 0) f.fail("axis '" + name + "' is listed twice");
      // The values follow the name in the order write_text gives them: type, value and the two
      // order numbers.
      p.set_axis(name, CAxisParkInfo{f.integer(1), f.number(2), f.integer(3), f.integer(4)});
    });
    def.add_park_loc(p);
  }

  LineSource src_;
  int64_t positions_ = 0;       // tool positions of the turret groups read so far
  // Keys of the overrides read so far: turret group, work piece, whether the whole group is meant,
  // and the position, which is 0 for a whole group.
  std::set<std::tuple<int32_t, int32_t, bool, int32_t>> overrideKeys_;
  std::vector<int> nodeLines_;  // the head line of each node, in node order
};

}  // namespace

// Either replaces the definition completely and returns true, or leaves it as it was apart from
// last_error_. The bytes need to stay valid only during the call.
bool CMachDef::read_from_buffer(const void* bytes, size_t length) {
  // A null pointer with length 0 is let through; it is then reported as an empty file without a
  // header.
  if (!bytes && length > 0) {
    last_error_ = "no data";
    return false;
  }
  if (length > gMaxFileBytes) {
    last_error_ = TooLargeText();
    return false;
  }
  // A NUL byte is refused where it stands, like any other character the format does not allow.
  std::string_view src(static_cast<const char*>(bytes), length);
  // The target of the reading. Because it is moved into place at the very end, a refusal at any
  // line costs the caller nothing.
  CMachDef fresh;
  try {
    Reader r(src);
    r.read(fresh);
  } catch (const ParseError& e) {
    last_error_ = e.msg;
    return false;
  } catch (const std::bad_alloc&) {
    // The callers take the reader's refusal, not an allocation failure: the definition read
    // into stays as it was.
    last_error_ = "the definition is too large: not enough memory to read the machine definition";
    return false;
  }
  // What opens must save: a text within the cap can still write longer than it reads (a tab in a
  // text is written as two characters), so the written size is counted (not held) and kept
  // under the same cap.
  size_t written = 0;
  // write_text stores the size before it tests the cap, so after a refusal for size the value is
  // here to compare and to show.
  if (!fresh.write_text(nullptr, &written) && written > gMaxFileBytes) {
    last_error_ = TooLargeText() + " when written (" + std::to_string(written >> 20) + " MB)";
    return false;
  }
  *this = std::move(fresh);
  // The move can bring along a message that the trial write left in fresh.
  last_error_.clear();
  return true;
}

// Brings the whole file into memory and leaves the parsing to read_from_buffer, putting the path
// in front of its messages.
bool CMachDef::read_from_file(const char* path) {
  if (!path || !*path) {
    last_error_ = "no file name";
    return false;
  }
  // Binary mode, so that size and bytes are the same as those the cap and the parser work with.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    last_error_ = std::string("cannot open ") + path + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes;
  char buf[65536];
  try {
    // Refused at once when it is already too large; else held without growing. The loop still
    // checks, since the file may change while it is read.
    std::error_code ec;
    // This form reports failure through ec instead of throwing. If the size cannot be found, the
    // loop below still reads the file and applies the cap.
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > gMaxFileBytes) {
      last_error_ = std::string(path) + ": larger than " + std::to_string(gMaxFileBytes >> 20) + " MB";
      return false;
    }
    if (!ec) bytes.reserve(static_cast<size_t>(size));
    while (in) {
      in.read(buf, sizeof buf);
      // The last read usually comes up short and sets the stream's fail state, yet gcount() still
      // tells how many bytes arrived. They are appended before the loop tests the stream again.
      bytes.append(buf, static_cast<size_t>(in.gcount()));
      // Checked after each piece, so at most one buffer of 65,536 bytes is held beyond the cap.
      if (bytes.size() > gMaxFileBytes) {
        last_error_ = std::string(path) + ": larger than " + std::to_string(gMaxFileBytes >> 20) + " MB";
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    last_error_ = std::string(path) + ": the definition is too large: not enough memory to read the machine definition";
    return false;
  }
  // The loop ends in the same way at the end of the file and on a read error; bad() is set only
  // for the latter. Without this test a partly read file would go on to the parser.
  if (in.bad()) {
    last_error_ = std::string("cannot read ") + path;
    return false;
  }
  if (!read_from_buffer(bytes.data(), bytes.size())) {
    last_error_ = std::string(path) + ": " + last_error_;
    return false;
  }
  return true;
}
