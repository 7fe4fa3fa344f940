/*
 * Checks the MTK text format of a machine definition in both directions, through memory buffers
 * and through files. One definition with nearly everything filled in is written, read back and
 * compared, as objects and as bytes. Generated texts then sit exactly at the format's bounds or
 * one step past them, and a table of broken texts pairs each fault with part of its message. Two
 * guarantees run through the tests: a refused read leaves the definition as it was, and a refused
 * write leaves the output buffer as it was. The writer is held to the same rules as the reader, so
 * that what it writes can be opened again.
 */
#include "machine/def/mach_def.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <unistd.h>

#include "machine/tests/def/mach_def_test_support.h"

using mach_test::Axis;

namespace {

// Opens in binary mode so that line ends are not translated and the result can be compared byte
// for byte with a buffer. A file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The angle is in degrees and is converted before the sine and cosine are taken: 30 gives 0.5 and
// about 0.866. The origin fills the fourth column, and ClassifyMatrix comes last so that it works
// on the finished entries.
trMatrix Frame(double angleDeg, TPt3d origin) {
  trMatrix m;
  const double a = angleDeg * M_PI / 180;
  RotationMatrix(m, std::sin(a), std::cos(a));
  m.m[0][3] = origin.x;
  m.m[1][3] = origin.y;
  m.m[2][3] = origin.z;
  ClassifyMatrix(m);
  return m;
}

// A definition with every member away from its default, so that a field the writer or the reader
// forgets shows as a difference.
CMachDef Rich() {
  CMachDef d;
  // The quotes, the backslash and the tab cannot stand in a quoted text as they are, so this name
  // exercises the escapes.
  SetMachText(d.machine_name, "Rich \"quoted\" \\ machine\twith tab");
  SetMachText(d.model_file, "model.qsx");
  SetMachText(d.machine_key, "kv.rich");
  SetMachText(d.sim_model_file, "sim/model.xml");
  SetMachText(d.post_file, "rich.pst");
  // Mixes a line break, a two-byte UTF-8 letter and a control character. The reader refuses a raw
  // control character, so the writer has to escape it, while the letter's bytes must come back
  // unchanged.
  d.set_comments("line one\nline two \xc3\xa9\x01");
  d.revision = -7;
  // The byte fields from here on take different values, so that two fields exchanged in the writer
  // or the reader show up as well as a lost one. They are stored as numbers, not reduced to 0 and
  // 1.
  d.kind_flag = 1;
  d.ext_tool_change = 2;
  d.no_update_prompt = 3;
  d.generic = 4;
  d.rot_limits = 5;
  d.smart_interop = 6;
  d.multi_task = 7;
  d.neg_side_turn = 8;
  d.back_side_turn = 9;
  d.base_offset = 10;
  d.extra1 = -123456;
  d.extra2 = 11;
  // The largest value a byte field can hold; the reader refuses 256.
  d.extra3 = 255;
  // Seventeen significant digits, which is what a double may need to come back bit for bit. A
  // writer that rounds to fewer would fail the comparison.
  d.max_feed = 12.345678901234567;
  d.approach_rapid_as_feed = 1;
  // A chequered pattern: row 0 is 0 1 0 1 0 and row 1 is 1 0 1 0 1. Shifted cells or neighbouring
  // rows swapped would therefore be noticed.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) d.rapid_as_feed[r][c] = static_cast<uint8_t>((r * 5 + c) % 2);
  d.preposition_rotaries = 1;
  d.first_tool = 1;
  d.turret_side = 1;
  d.remember_angles = 1;
  d.rotary_park = 1;
  d.fixed_start_rotation = 1;
  d.lathe_option1 = 1;
  d.lathe_option2 = 1;
  d.common_clearance = 1;
  d.rotary_link_mode = 1;
  d.retract_z = 1;
  d.retract_x = 1;
  d.cut_side_4 = 1;
  d.hide_part_info_items = 1;
  d.tool_pos_override = 1;
  d.part_info_vec = {0.25, -1.5, 0.125};
  d.rot_table_order = 0;
  d.rot_table_retract = 2;
  d.rot_head_link.level1 = {2, 0.05};
  d.rot_head_link.level2 = {3, -0.125};
  d.rot_head_link.level3 = {5, 1e-7};
  d.rot_head_link.tcpChangeIJK = 3;
  d.rot_head_link.tcpChange = 1;
  d.rot_head_link.orderShort = 4;
  d.rot_head_link.orderLong = 7;
  d.rot_head_link.progStopType = 2;
  d.rot_head_link.progStopLevel3Kind = 1;
  d.rot_head_link.progStopLevel3 = 0.25;
  d.rot_head_link.offsetChangeOwnLevel = true;
  d.rot_head_link.offsetChangeOwnOrder = true;
  d.rot_head_link.offsetChangeOrder = 6;
  d.rot_head_link.offsetChangeLevel3Kind = 2;
  d.rot_head_link.offsetChangeLevel3 = 0.3;
  d.rot_head_link.shortLongLogic = -1;
  // The last component is tiny but not zero, so it is lost if numbers are written with a fixed
  // number of decimals.
  d.set_pos_side_vec({0.1, -0.2, 1e-300});
  d.set_flows(2);
  d.set_default_axis_set(1, "Upper");
  d.set_default_axis_set(2, "Lower");

  // Children before their parents: the links are by name.
  CAxisDef b = Axis("B", "X1", CAxisDef::kRotary, 1, {0, 1, 0});
  b.set_pos({0.01, 0.02, -0.03});
  b.set_zero_vec({0, 0, 1});
  b.set_zero(-90);
  b.set_limits(true, -120, 30);
  b.set_max_rapid(1e4);
  b.set_home(5);
  // Negative zero compares equal to zero, so operator== cannot tell whether the sign survived. The
  // round-trip test looks at the sign bit of this value separately.
  b.set_value(-0.0);
  b.set_user_name("B axis");
  d.add_axis(b);
  CAxisDef x1 = Axis("X1", "", CAxisDef::kLinear, 0, {0.6, 0.8, 0});
  // The limits are switched off but their range is still set, and it has to survive the round trip
  // with the switch.
  x1.set_limits(false, -1, 1);
  x1.set_value(0.1);
  d.add_axis(x1);
  d.add_axis(Axis("C", "", CAxisDef::kRotary, 2, {0, 0, -1}));

  CWPDef wp1(1);
  wp1.set_parent("C");
  wp1.set_user_name("Main spindle");
  wp1.set_spins_part(true);
  wp1.set_has_guide_bush(true);
  wp1.set_stock_type(1);
  wp1.set_matrix(Frame(30, {0, 0, 0.5}));
  // The two kinds of required coordinate system are stored differently: a standard one by its
  // number, a custom one by name and matrix.
  RequiredCSDef std2;
  std2.isStd = true;
  std2.stdType = 2;
  wp1.required_cs_set().add(std2);
  RequiredCSDef custom;
  custom.isStd = false;
  custom.name = "Back face";
  custom.matrix = Frame(180, {0, 0, -0.1});
  wp1.required_cs_set().add(custom);
  d.add_component(wp1);

  CTGDef tg(1);
  tg.set_parent("B");
  tg.set_user_name("Upper turret");
  tg.set_matrix(Frame(-45, {0.25, 0, 0.35}));
  // Allowed only because the machine was given two flows above; a turret group on a flow the
  // machine does not have is refused by writer and reader.
  tg.set_flow(2);
  tg.set_type(4);
  tg.set_direction(-1);
  tg.set_bidirectional(false);
  // No node here is called T1. Unlike a parent name, the tool-change axis name is accepted without
  // a matching node.
  tg.set_tc_axis("T1");
  tg.set_shank_size(0.01905);
  tg.set_backend(3);
  tg.set_b_zero_offset(1.5);
  tg.set_cross_cl(true);
  tg.set_holder_lock(true);
  tg.set_mill_enabled(true);
  tg.set_reversed_b(true);
  tg.set_supportsTCP(true);
  tg.set_calc_tl_offsets(true);
  tg.set_show_tl_id(true);
  tg.set_orient_spindle_id(2);
  tg.set_tool_change_times(0.01, 0.02, 0.003);
  tg.set_min_tool_pos(0);
  // The flags depend on i so that no two positions are alike: position 0 allows lathe
  // sub-positions, position 1 is the one with atc set and no spinning tool, position 2 carries the
  // sub-position axis W.
  for (int i = 0; i < 3; ++i) {
    CToolPos p;
    p.set_matrix(Frame(i * 120.0, {0.1, 0, 0}));
    p.set_dlog_matrix(Frame(i * 10.0, {}));
    p.set_tc_axis_val(i * 120.0);
    p.set_atc(i == 1);
    p.set_spins_tool(i != 1);
    p.set_sub_pos_axis(i == 2 ? "W" : "");
    p.set_allow_lathe_sub_pos(i == 0);
    p.set_allow_mill_sub_pos(i == 2);
    p.set_single_orientation(true);
    p.set_id_change_time(0.25 * i);
    tg.add_tool_pos(p);
  }
  CToolPos tmpl;
  tmpl.set_spins_tool(true);
  tg.set_auto_generate_tool_pos(false, tmpl, 12);  // a template kept while the list is used
  tg.add_access_wp(CAccessWP(1, "Upper"));
  tg.add_access_wp(CAccessWP(2, "Upper"));
  d.add_component(tg);

  CComponentDef tail(CComponentDef::kOther, 901);
  tail.set_user_name("Tailstock");
  tail.set_matrix(Frame(0, {0, 0, 0.8}));
  d.add_component(tail);
  // A component given by a bare type number and an id, to show that such a type also survives the
  // round trip.
  d.add_component(CComponentDef(12, 3));

  // An axis set is identified by its name and flow together, and park locations and automatic park
  // entries refer to it by that same pair.
  CFlowAxisSet upper(FlowAxisSetID{"Upper", 1});
  upper.add_axis("X1");
  upper.add_axis("B", false);
  upper.add_axis("C");
  upper.set_defines_intep_set(false);
  upper.set_default_wp(1);
  upper.set_op_change(OpChangeInfo{true, 5});
  d.add_axis_set(upper);
  d.add_axis_set(CFlowAxisSet(FlowAxisSetID{"Lower", 2}));

  CParkLoc home(ParkLocID{"Home", FlowAxisSetID{"Upper", 1}});
  home.set_axis("X1", CAxisParkInfo{1, 0.3, 1, 0});
  home.set_axis("B", CAxisParkInfo{5, 0, 2, 1});
  d.add_park_loc(home);
  // A park location without axes, whose set has flow 0. It must be written and read like a full
  // one, even though an axis set itself needs an existing flow.
  d.add_park_loc(CParkLoc(ParkLocID{"Empty", FlowAxisSetID{"", 0}}));
  d.set_auto_park_loc(CAutoParkID{3, FlowAxisSetID{"Upper", 1}}, CAutoParkInfo{1, 2, "Home"});
  d.set_auto_park_loc(CAutoParkID{17, FlowAxisSetID{"Upper", 1}}, CAutoParkInfo{0, 0, "Home"});

  CCoolant flood;
  flood.code = 8;
  std::snprintf(flood.name, sizeof flood.name, "Flood");
  d.coolants().push_back(flood);
  // A default entry follows the named one, so an unnamed coolant must keep its place in the list.
  d.coolants().push_back(CCoolant{});
  CDrillCycle custom14;
  custom14.type = 14;
  std::snprintf(custom14.name, sizeof custom14.name, "Back bore");
  std::snprintf(custom14.macro, sizeof custom14.macro, "O9001");
  d.drill_cycles().push_back(custom14);
  CWorkAreaLimit wal;
  wal.name = "Travel";
  wal.flow = 1;
  // The box takes its maximum corner first and its minimum corner second.
  wal.box = CBox3d{{0.5, 0.25, 0}, {-0.5, -0.25, -0.6}};
  d.work_area_limits().push_back(wal);
  CWorkAreaLimit chuck;
  chuck.name = "Chuck zone";
  chuck.flow = 2;
  // The fields are axis, has-minimum, has-maximum, minimum, maximum. This limit has only a maximum
  // of 0.125, and the unused -7.5 must still be kept.
  chuck.first = CWorkAreaAxisLimit{0, false, true, -7.5, 0.125};
  chuck.second = CWorkAreaAxisLimit{2, true, false, -0.03125, 99};
  d.work_area_limits().push_back(chuck);
  d.sim_views().emplace_back("Front", TPt3d{0, 0, 1}, TPt3d{1, 0, 0});
  // One override is keyed by a group and one by a single tool position, the two forms of key the
  // text format knows.
  d.pos_side_overrides().push_back({MakeTGKey(1, 1), {0, -1, 0}});
  d.pos_side_overrides().push_back({MakeToolPosKey(1, 2, 1), {1, 0, 0}});
  return d;
}

// Equal objects show that nothing was lost, and equal bytes show that a second save changes
// nothing. The byte comparison would also reveal a written member that operator== overlooks.
TEST(MtkFormat, BufferRoundTripIsEqualMemberForMemberAndStable) {
  const CMachDef d = Rich();
  std::string first;
  ASSERT_TRUE(d.write_to_buffer(first)) << d.last_error();
  CMachDef back;
  ASSERT_TRUE(back.read_from_buffer(first.data(), first.size())) << back.last_error();
  EXPECT_TRUE(back == d);
  std::string second;
  ASSERT_TRUE(back.write_to_buffer(second));
  EXPECT_EQ(first, second);
  // Spot checks that the comparison itself looks at what matters.
  EXPECT_STREQ(back.machine_name, d.machine_name);
  EXPECT_EQ(back.get_comments().str(), d.get_comments().str());
  EXPECT_TRUE(std::signbit(static_cast<const CAxisDef*>(back.node(0))->get_value()));
  // Node 4 is the turret group, after B, X1, C and work piece 1; its third position is the one
  // given the axis W.
  EXPECT_EQ(static_cast<const CTGDef*>(back.node(4))->get_tool_pos(2).get_sub_pos_axis().str(), "W");
}

TEST(MtkFormat, FileRoundTripGivesTheBufferBytes) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "mtk_file_round_trip";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "rich.mtk").string();
  const CMachDef d = Rich();
  ASSERT_TRUE(d.write_to_file(path.c_str())) << d.last_error();
  std::string bytes;
  ASSERT_TRUE(d.write_to_buffer(bytes));
  EXPECT_EQ(Slurp(path), bytes);
  // No temporary file may be left next to the target after a successful write.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  CMachDef back;
  ASSERT_TRUE(back.read_from_file(path.c_str())) << back.last_error();
  EXPECT_TRUE(back == d);
  // The target exists by now, so this also covers replacing an existing file.
  ASSERT_TRUE(back.write_to_file(path.c_str()));
  EXPECT_EQ(Slurp(path), bytes);
  std::filesystem::remove_all(dir);
}

TEST(MtkFormat, MissingFileIsReportedByName) {
  CMachDef d = mach_test::Mill3();
  // A copy to compare with, since a failed read must not leave the definition cleared or half
  // filled.
  const CMachDef before = d;
  EXPECT_FALSE(d.read_from_file("/nonexistent/folder/machine.mtk"));
  EXPECT_NE(d.last_error().find("/nonexistent/folder/machine.mtk"), std::string::npos);
  EXPECT_TRUE(d == before);
  EXPECT_FALSE(d.write_to_file("/nonexistent/folder/machine.mtk"));
  EXPECT_FALSE(d.read_from_file(""));
}

// The smallest definition the reader takes, to which each case below adds its fault.
const char* const kBase =
    "MTK 1\n"
    "flows 1\n"
    "axis \"X\"\n"
    "  type linear\n"
    "  index 0\n"
    "  vector 1 0 0\n"
    "end\n";

// A text past the size cap is refused before it is read, by name when it is a file; the
// definition stays as it was.
TEST(MtkFormat, ATextLargerThan64MBIsRefusedBeforeItIsRead) {
  std::string text = std::string(kBase) + "# ";
  // The size is 67,108,865 bytes, one more than the cap. As the filler is a valid comment, the
  // refusal can only be due to the length.
  text.resize((size_t{64} << 20) + 1, 'c');  // sound to the last byte: one long comment
  CMachDef d = mach_test::Mill3();
  const CMachDef before = d;
  EXPECT_FALSE(d.read_from_buffer(text.data(), text.size()));
  EXPECT_EQ(d.last_error(), "the machine definition is larger than 64 MB");
  EXPECT_TRUE(d == before);
  // The process id in the name keeps test runs that share the temporary folder from using the same
  // file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("kv_mtk_large_" + std::to_string(::getpid()) + ".mtk")).string();
  // The stream is a temporary object, so the file is written and closed at the end of this
  // statement, before its size is changed.
  std::ofstream(path, std::ios::binary) << kBase;
  std::filesystem::resize_file(path, (size_t{64} << 20) + 1);  // a sparse tail of zero bytes
  EXPECT_FALSE(d.read_from_file(path.c_str()));
  EXPECT_EQ(d.last_error(), path + ": larger than 64 MB");
  EXPECT_TRUE(d == before);
  std::filesystem::remove(path);
  // The cut falls inside the long comment, so the text ends without a line break and is still
  // accepted. This confirms that size was the reason for the refusals above.
  text.resize(size_t{1} << 20);  // the same text well under the cap reads
  EXPECT_TRUE(d.read_from_buffer(text.data(), text.size())) << d.last_error();
}

TEST(MtkFormat, MinimalTextTakesDefaultsForWhatItLeavesOut) {
  CMachDef d;
  // Lines the text leaves out must give the values of a fresh definition, so older and shorter
  // files stay readable.
  ASSERT_TRUE(d.read_from_buffer(kBase, std::strlen(kBase))) << d.last_error();
  ASSERT_EQ(d.node_count(), 1);
  const auto* x = static_cast<const CAxisDef*>(d.node(0));
  EXPECT_EQ(x->axis_type(), CAxisDef::kLinear);
  EXPECT_TRUE(x->parent().empty());
  EXPECT_FALSE(x->get_limited());
  EXPECT_EQ(d.flows(), 1);
  EXPECT_EQ(d.machine_key[0], 0);
  // The lathe dialog fields: the fourth cut side refused, machine items shown, a zero vector.
  EXPECT_EQ(d.cut_side_4, 0);
  EXPECT_EQ(d.hide_part_info_items, 0);
  EXPECT_EQ(d.tool_pos_override, 0);  // tool positions count as they are
  EXPECT_EQ(d.part_info_vec, (TPt3d{0, 0, 0}));
  // Comments, blank lines and CR-LF ends are accepted.
  const std::string crlf = "# a machine\r\nMTK 1\r\n\r\nflows 2   # two flows\r\n";
  ASSERT_TRUE(d.read_from_buffer(crlf.data(), crlf.size())) << d.last_error();
  // The second read replaces the whole definition: the axis X of the first text is gone and the
  // node count drops from 1 to 0.
  EXPECT_EQ(d.flows(), 2);
  EXPECT_EQ(d.node_count(), 0);
}

// The two forms of a work-area line: the older one with a box alone keeps the box and leaves both
// limits unbounded; the newer one gives each limit's axis, flags and values, a box after them
// when there is one. Whatever is read is written in the newer form and reads back the same.
TEST(MtkFormat, WorkAreaLimitsReadInBothFormsAndAreWrittenInTheNewerOne) {
  // The number of values tells the forms apart. Name, flow and six box numbers make 8; name, flow
  // and two limits of five values make 12; the word box and its six numbers bring that to 19. The
  // axis letters X, Y and Z become 0, 1 and 2.
  const std::string text = std::string(kBase) +
                           "work_area \"Travel\" 1 0.4 0.25 0 -0.4 -0.25 -0.5\n"
                           "work_area \"Chuck\" 0 Z 1 0 -0.05 7 X 0 1 3 0.125\n"
                           "work_area \"Both\" 2 Y 1 1 -1 1 Y 0 0 2 -2 box 1 2 3 -1 -2 -3\n";
  CMachDef d;
  ASSERT_TRUE(d.read_from_buffer(text.data(), text.size())) << d.last_error();
  ASSERT_EQ(d.wal_count(), 3);
  const CWorkAreaLimit& old = *d.wal(0);
  EXPECT_EQ(old.name.str(), "Travel");
  EXPECT_EQ(old.flow, 1);
  ASSERT_TRUE(old.box.has_value());
  EXPECT_EQ(old.box->max, (TPt3d{0.4, 0.25, 0}));
  EXPECT_EQ(old.box->min, (TPt3d{-0.4, -0.25, -0.5}));
  // The older form says nothing about limits, so neither side of either limit may count as set.
  for (const CWorkAreaAxisLimit* a : {&old.first, &old.second}) {
    EXPECT_FALSE(a->has_min);
    EXPECT_FALSE(a->has_max);
  }
  const CWorkAreaLimit& chuck = *d.wal(1);
  EXPECT_EQ(chuck.name.str(), "Chuck");
  EXPECT_EQ(chuck.flow, 0);
  EXPECT_FALSE(chuck.box.has_value());
  EXPECT_EQ(chuck.first, (CWorkAreaAxisLimit{2, true, false, -0.05, 7}));
  EXPECT_EQ(chuck.second, (CWorkAreaAxisLimit{0, false, true, 3, 0.125}));
  const CWorkAreaLimit& both = *d.wal(2);
  EXPECT_EQ(both.first, (CWorkAreaAxisLimit{1, true, true, -1, 1}));
  // The minimum 2 lies above the maximum -2, which is accepted because neither value is flagged.
  // Crossed values are refused only when both flags are set.
  EXPECT_EQ(both.second, (CWorkAreaAxisLimit{1, false, false, 2, -2}));  // unflagged values as given
  ASSERT_TRUE(both.box.has_value());
  EXPECT_EQ(both.box->max, (TPt3d{1, 2, 3}));
  EXPECT_EQ(both.box->min, (TPt3d{-1, -2, -3}));
  // An index just past the end gives a null pointer, so callers can test the result.
  EXPECT_EQ(d.wal(3), nullptr);

  std::string out;
  ASSERT_TRUE(d.write_to_buffer(out)) << d.last_error();
  // The older line gains two unbounded limits with the default axes X and Z, and its box moves
  // behind the word box. The line break at the start of the pattern ties the match to the
  // beginning of a line.
  EXPECT_NE(out.find("\nwork_area \"Travel\" 1 X 0 0 0 0 Z 0 0 0 0 box 0.4 0.25 0 -0.4 -0.25 -0.5\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\nwork_area \"Chuck\" 0 Z 1 0 -0.05 7 X 0 1 3 0.125\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nwork_area \"Both\" 2 Y 1 1 -1 1 Y 0 0 2 -2 box 1 2 3 -1 -2 -3\n"), std::string::npos)
      << out;
  CMachDef back;
  ASSERT_TRUE(back.read_from_buffer(out.data(), out.size())) << back.last_error();
  EXPECT_TRUE(back == d);
  // The comparison sees each of the new members.
  CMachDef changed = back;
  changed.work_area_limits()[1].second.has_max = false;
  EXPECT_FALSE(changed == d);
  changed = back;
  changed.work_area_limits()[0].box.reset();
  EXPECT_FALSE(changed == d);
}

struct Corrupt {
  const char* what;
  // A std::string and not a plain C string, because some of the texts contain NUL bytes and must
  // keep their full length.
  std::string text;
  const char* message;  // part of the reason given
};

std::string WithBase(const std::string& extra) { return std::string(kBase) + extra; }

// One parent chain of `levels` axes: "A0" at the top, then "A<i>" below "A<i-1>", each block
// three lines long after the first's two (axis "A<i>" is on line 5 + 3 (i - 1)).
std::string Chain(int levels) {
  std::string text = "MTK 1\nflows 1\naxis \"A0\"\nend\n";
  for (int i = 1; i < levels; ++i)
    text += "axis \"A" + std::to_string(i) + "\"\n  parent \"A" + std::to_string(i - 1) + "\"\nend\n";
  return text;
}
// The same chain with every parent coming later in the file.
std::string ReversedChain(int levels) {
  // The depth of a node cannot be known here when its block is read, since its parent has yet to
  // come. The check therefore has to work after all nodes are in.
  std::string text = "MTK 1\nflows 1\n";
  for (int i = levels - 1; i >= 1; --i)
    text += "axis \"A" + std::to_string(i) + "\"\n  parent \"A" + std::to_string(i - 1) + "\"\nend\n";
  return text + "axis \"A0\"\nend\n";
}

// `nodes` axes side by side, each block two lines long: axis "A<i>" is on line 3 + 2 i.
std::string FlatAxes(int nodes) {
  std::string text = "MTK 1\nflows 1\n";
  for (int i = 0; i < nodes; ++i) text += "axis \"A" + std::to_string(i) + "\"\nend\n";
  return text;
}

// `workPieces` work pieces, then `turrets` turret groups that each generate `positions` tool
// positions from their template: three lines a block, so a file of a few hundred kilobytes can
// ask for millions of positions.
std::string GeneratedPositions(int workPieces, int turrets, int positions) {
  std::string text = "MTK 1\nflows 1\n";
  for (int i = 1; i <= workPieces; ++i) text += "workpiece " + std::to_string(i) + "\nend\n";
  for (int i = 1; i <= turrets; ++i)
    text += "turret " + std::to_string(i) + "\n  auto_tool_pos 1 " + std::to_string(positions) + "\nend\n";
  return text;
}

TEST(MtkFormat, TheLargestTotalsTheFormatAllowsRead) {
  // Both texts sit exactly on a bound: 20,000 nodes, and 100 turret groups with 1,000 positions
  // each, which makes 100,000. Together with the refusals one step further they fix where each
  // bound lies.
  for (const std::string& text : {FlatAxes(20000), GeneratedPositions(0, 100, 1000)}) {
    CMachDef d;
    EXPECT_TRUE(d.read_from_buffer(text.data(), text.size())) << d.last_error();
  }
}

TEST(MtkFormat, TheDeepestChainTheFormatAllowsReadsAndWritesBack) {
  // A0 to A99 are exactly 100 levels. Both orders are tried because the depth must not depend on
  // whether parents come before or after their children.
  for (const std::string& text : {Chain(100), ReversedChain(100)}) {
    CMachDef d;
    ASSERT_TRUE(d.read_from_buffer(text.data(), text.size())) << d.last_error();
    ASSERT_EQ(d.node_count(), 100);
    std::string out;
    ASSERT_TRUE(d.write_to_buffer(out)) << d.last_error();
    CMachDef back;
    ASSERT_TRUE(back.read_from_buffer(out.data(), out.size())) << back.last_error();
    EXPECT_TRUE(back == d);
  }
}

TEST(MtkFormat, CorruptDefinitionsAreRefusedWithTheirReason) {
  std::string flows33 = "MTK 1\nflows 33\n";
  std::string longName = WithBase("machine \"" + std::string(256, 'n') + "\"\n");
  std::string manyPositions = WithBase("turret 1\n");
  // One position more than a single turret group may list. The blocks are empty, so the count is
  // the only thing wrong.
  for (int i = 0; i < 1001; ++i) manyPositions += "  toolpos\n  end\n";
  manyPositions += "end\n";
  // The first 99 groups generate 99,000 positions and group 100 adds one. Group 101 lists 1,000
  // more, within its own bound, which brings the machine to 100,001. Listed and generated
  // positions thus count towards one total.
  std::string listedPastTotal = GeneratedPositions(0, 99, 1000) + "turret 100\n  auto_tool_pos 1 1\nend\nturret 101\n";
  for (int i = 0; i < 1000; ++i) listedPastTotal += "  toolpos\n  end\n";
  listedPastTotal += "end\n";
  // One entry past each list's bound: `count` copies of a line (or block) numbered by %d.
  auto listed = [](const std::string& head, const char* entry, int count, const std::string& tail = "") {
    std::string text = WithBase(head);
    char buf[128];
    for (int i = 0; i < count; ++i) {
      // The entry serves as the format string, so it must hold exactly one %d and fit the buffer
      // once the number is filled in.
      std::snprintf(buf, sizeof buf, entry, i);
      text += buf;
    }
    return text + tail;
  };
  // Texts with a NUL byte are built with an explicit length, because a std::string made from a
  // plain literal would stop at that byte. The literal with a control character is split in two,
  // since the b after it would otherwise be read as a further hex digit. Where the message begins
  // with a line number, the position of the fault is checked too.
  const Corrupt cases[] = {
      {"1,001 axis sets", listed("", "axis_set \"S%d\" 1\nend\n", 1001),
       "line 2008: axis set 'S1000': more than 1000 axis sets"},
      {"1,001 axes in an axis set", listed("axis_set \"S\" 1\n", "  axis \"A%d\" 1\n", 1001, "end\n"),
       "line 1009: axis set 'S': more than 1000 axes"},
      {"1,001 park locations", listed("", "park \"P%d\" \"S\" 1\nend\n", 1001),
       "line 2008: park location 'P1000': more than 1000 park locations"},
      {"1,001 axes in a park location",
       listed("park \"P\" \"S\" 1\n", "  axis \"A%d\" 0 0 0 0\n", 1001, "end\n"),
       "line 1009: park location 'P': more than 1000 axes"},
      {"1,001 automatic park entries", listed("", "auto_park %d \"S\" 1 0 0 \"P\"\n", 1001),
       "line 1008: more than 1000 automatic park entries"},
      {"group override twice", WithBase("pos_side_override group 1 2 0 0 1\npos_side_override group 1 2 1 0 0\n"),
       "line 9: a second override for the same key"},
      {"position override twice",
       WithBase("pos_side_override position 1 4 2 0 0 1\npos_side_override position 1 5 2 0 0 1\n"
                "pos_side_override position 1 4 2 1 0 0\n"),
       "line 10: a second override for the same key"},
      {"10,001 position-side overrides", listed("", "pos_side_override group 1 %d 0 0 1\n", 10001),
       "line 10008: more than 10000 position-side overrides"},
      {"listed tool positions past the machine's total", listedPastTotal,
       "line 303: component 'TurretGroup 101': its tool positions bring the machine past 100000"},
      {"20,001 nodes", FlatAxes(20001), "line 40003: node 'A20000' is one too many: a machine has at most 20000 nodes"},
      // 9,999 work pieces, then turret groups of 1,000 generated positions: the 101st is refused.
      {"ten million generated tool positions", GeneratedPositions(9999, 9999, 1000),
       "line 20301: component 'TurretGroup 101': its tool positions bring the machine past 100000 tool positions"},
      {"101 levels of nodes", Chain(101), "line 302: node 'A100' lies 101 levels deep: a machine has at most 100"},
      {"101 levels below a parent given later", ReversedChain(101), "node 'A100' lies 101 levels deep"},
      {"empty", "", "empty"},
      {"only comments", "# nothing\n\n", "empty"},
      {"no header", "flows 1\n", "MTK"},
      {"newer version", "MTK 2\nflows 1\n", "version 2"},
      {"header without version", "MTK\nflows 1\n", "MTK"},
      {"no flow count", "MTK 1\n", "flows"},
      {"33 flows", flows33, "33 flows"},
      {"no flow", "MTK 1\nflows 0\n", "0 flows"},
      {"repeated node name", WithBase("axis \"X\"\nend\n"), "node 'X' is defined twice"},
      {"repeated component id", WithBase("workpiece 2\nend\nworkpiece 2\nend\n"), "node 'WorkPiece 2' is defined twice"},
      {"axis named like a component", WithBase("workpiece 1\nend\naxis \"WorkPiece 1\"\nend\n"), "'WorkPiece 1' is defined twice"},
      {"parent names no node", WithBase("workpiece 1\n  parent \"Q\"\nend\n"), "parent 'Q' names no node"},
      {"parent cycle", WithBase("axis \"A\"\n  parent \"B\"\nend\naxis \"B\"\n  parent \"A\"\nend\n"), "cycle"},
      {"own parent", WithBase("axis \"A\"\n  parent \"A\"\nend\n"), "node 'A': its parents form a cycle"},
      {"long cycle under a sound node",
       WithBase("axis \"A\"\n  parent \"B\"\nend\naxis \"B\"\n  parent \"C\"\nend\naxis \"C\"\n  parent \"A\"\nend\n"
                "axis \"D\"\n  parent \"A\"\nend\n"),
       "cycle"},
      {"turret on a missing flow", WithBase("turret 1\n  flow 2\nend\n"), "flow 2, but the machine has 1"},
      {"axis set on a missing flow", WithBase("axis_set \"S\" 3\nend\n"), "flow 3, but the machine has 1"},
      {"default axis set of a missing flow", WithBase("default_axis_set 2 \"S\"\n"), "flow 2"},
      {"flow 33", WithBase("turret 1\n  flow 33\nend\n"), "outside 1 to 32"},
      {"unknown field", WithBase("colour 3\n"), "unknown field 'colour'"},
      {"unknown axis field", "MTK 1\nflows 1\naxis \"X\"\n  speed 3\nend\n", "axis 'X': unknown field 'speed'"},
      {"workpiece field in a turret", WithBase("turret 1\n  spins_part 1\nend\n"), "unknown field 'spins_part'"},
      {"block without end", "MTK 1\nflows 1\naxis \"X\"\n  index 0\n", "no 'end'"},
      {"text without closing quote", WithBase("machine \"open\n"), "closing quote"},
      {"unknown escape", WithBase("machine \"a\\qb\"\n"), "unknown escape"},
      {"bad hex escape", WithBase("machine \"a\\x4\"\n"), "escape"},
      {"NUL escape", WithBase("machine \"a\\x00\"\n"), "escape"},
      {"NUL byte", WithBase(std::string("machine \"a\0b\"\n", 14)), "line 8: control character (NUL) in a text"},
      {"NUL byte outside a text", WithBase(std::string("revision 1\0\n", 13)), "line 8: unexpected character outside a text"},
      {"NUL byte in a comment", WithBase(std::string("# a\0b\n", 7)), "line 8: NUL byte in a comment"},
      {"not a number", WithBase("max_feed fast\n"), "not a number"},
      {"not finite", WithBase("max_feed 1e999\n"), "finite"},
      {"nan", WithBase("max_feed nan\n"), "not a number"},
      {"number with trailing junk", WithBase("revision 12abc\n"), "whole number"},
      {"fraction for a whole number", WithBase("revision 1.5\n"), "whole number"},
      {"axis index 3", "MTK 1\nflows 1\naxis \"X\"\n  index 3\nend\n", "outside 0 to 2"},
      {"axis type", "MTK 1\nflows 1\naxis \"X\"\n  type helical\nend\n", "'linear' or 'rotary'"},
      {"zero direction", "MTK 1\nflows 1\naxis \"X\"\n  vector 0 0 0\nend\n", "direction is zero"},
      {"limits crossed", "MTK 1\nflows 1\naxis \"X\"\n  limits 1 2 1\nend\n", "minimum limit"},
      {"component id 0", WithBase("workpiece 0\nend\n"), "outside 1 to 9999"},
      {"huge component id", WithBase("turret 2000000000\nend\n"), "outside 1 to 9999"},
      {"wrong value count", WithBase("pos_side_vec 1 2\n"), "takes 3 values"},
      {"text expected", WithBase("machine 12\n"), "double quotes"},
      {"field twice", WithBase("revision 1\nrevision 2\n"), "'revision' is given twice"},
      {"axis field twice", "MTK 1\nflows 1\naxis \"X\"\n  index 0\n  index 1\nend\n", "'index' is given twice"},
      {"byte out of range", WithBase("kind_flag 256\n"), "outside 0 to 255"},
      {"flag out of range", WithBase("workpiece 1\n  spins_part 2\nend\n"), "outside 0 to 1"},
      {"rapid-as-feed row 4", WithBase("rapid_as_feed 4 0 0 0 0 0\n"), "outside 0 to 3"},
      {"text too long", longName, "longer than 255"},
      {"coolant name too long", WithBase("coolant 8 \"" + std::string(64, 'c') + "\"\n"), "longer than 63"},
      {"too many tool positions", manyPositions, "more than 1000 tool positions"},
      {"axis listed twice in a set", WithBase("axis_set \"S\" 1\n  axis \"X\" 1\n  axis \"X\" 0\nend\n"), "listed twice"},
      {"axis set twice", WithBase("axis_set \"S\" 1\nend\naxis_set \"S\" 1\nend\n"), "defined twice"},
      {"park location twice", WithBase("park \"P\" \"S\" 1\nend\npark \"P\" \"S\" 1\nend\n"), "defined twice"},
      {"auto park twice", WithBase("auto_park 3 \"S\" 1 0 0 \"P\"\nauto_park 3 \"S\" 1 1 1 \"P\"\n"), "second entry"},
      {"override kind", WithBase("pos_side_override tool 1 1 0 0 1\n"), "'group' or 'position'"},
      {"stray end", WithBase("end\n"), "unknown field 'end'"},
      {"number as field name", WithBase("12 3\n"), "field name"},
      {"control character", WithBase("machine \"a\x01" "b\"\n"), "control character"},
      {"required CS kind", WithBase("workpiece 1\n  required_cs odd 1\nend\n"), "'std' or 'custom'"},
      {"matrix short", WithBase("workpiece 1\n  matrix 1 0 0 0 0 1 0 0 0 0 1\nend\n"), "takes 12 values"},
      {"rotary-head link twice", WithBase("rot_head_link\nend\nrot_head_link\nend\n"), "given twice"},
      {"rotary-head level short", WithBase("rot_head_link\n  level2 2\nend\n"), "takes 2 values"},
      {"rotary-head field twice", WithBase("rot_head_link\n  order_long 1\n  order_long 2\nend\n"), "given twice"},
      {"rotary-head unknown field", WithBase("rot_head_link\n  level4 0 0\nend\n"), "unknown field 'level4'"},
      {"rotary-head without end", WithBase("rot_head_link\n  level1 0 0\n"), "no 'end'"},
      {"rotary-head flag", WithBase("rot_head_link\n  offset_change_own_level 2\nend\n"), "offset_change_own_level"},
      {"common clearance byte", WithBase("common_clearance 256\n"), "common_clearance"},
      {"fourth cut side byte", WithBase("cut_side_4 300\n"), "cut_side_4"},
      {"part-information vector short", WithBase("part_info_vec 1 2\n"), "takes 3 values"},
      {"work-area axis W", WithBase("work_area \"A\" 1 W 1 1 0 1 Z 0 0 0 0\n"), "line 8: 'work_area': 'W' is not the axis"},
      {"work-area limit crossed", WithBase("work_area \"A\" 1 X 1 1 0 1 Z 1 1 0.5 0.25\n"),
       "minimum of the second limit is above its maximum"},
      {"work-area limit short", WithBase("work_area \"A\" 1 X 1 1 0 1 Z 0 0 0\n"), "takes 12 values, or 19 with a box (8 in the older form), found 11"},
      {"work-area box without its word", WithBase("work_area \"A\" 1 X 1 1 0 1 Z 0 0 0 0 cube 1 1 1 0 0 0\n"),
       "'box' is expected"},
      {"work-area flag 2", WithBase("work_area \"A\" 1 X 2 1 0 1 Z 0 0 0 0\n"), "outside 0 to 1"},
      {"work-area old form short", WithBase("work_area \"A\" 1 0.4 0.25 0 -0.4 -0.25\n"), "takes 12 values"},
  };
  for (const Corrupt& c : cases) {
    // Each case starts from a complete mill, so a reader that clears or partly fills its target
    // before failing is caught by the comparison below.
    CMachDef d = mach_test::Mill3();
    const CMachDef before = d;
    EXPECT_FALSE(d.read_from_buffer(c.text.data(), c.text.size())) << c.what;
    // Only part of the message has to match, which leaves the surrounding wording free to change.
    EXPECT_NE(d.last_error().find(c.message), std::string::npos) << c.what << ": " << d.last_error();
    EXPECT_TRUE(d == before) << c.what;  // a refused read keeps the definition
  }
}

// Every prefix of a sound file and every single-byte change of it either reads or is refused;
// none may crash or run past the data (the tests run under the address sanitizer).
TEST(MtkFormat, TruncatedAndFlippedTextsNeverCrash) {
  std::string text;
  ASSERT_TRUE(Rich().write_to_buffer(text));
  // One definition is used for all reads, so each attempt also meets whatever the last accepted
  // text left in it.
  CMachDef d;
  // Lengths go up in steps of 7 from zero, so the cuts land inside words, numbers and quoted texts
  // as well as between lines. The results are ignored, because some prefixes are valid
  // definitions.
  for (size_t n = 0; n <= text.size(); n += 7) {
    const std::string cut = text.substr(0, n);  // its own allocation, so an overrun is caught
    d.read_from_buffer(cut.data(), cut.size());
  }
  const char replacements[] = {'"', '\\', '\n', ' ', '9', '-', 'e', '#', '\0'};
  for (size_t i = 0; i < text.size(); i += 13) {
    std::string flipped = text;
    // The array is a list of nine characters without a terminator, so its size is the number of
    // choices. As i grows by 13 the choice moves on by 4: offset 0 takes the quote, 13 the digit
    // 9, 26 the NUL. All nine come up in turn.
    flipped[i] = replacements[i % sizeof replacements];
    // A changed text may still be valid. If it is accepted, the definition must also be writable,
    // since reader and writer keep the same rules.
    if (d.read_from_buffer(flipped.data(), flipped.size())) {
      std::string again;
      EXPECT_TRUE(d.write_to_buffer(again)) << i;
    }
  }
  // A null pointer is refused even when a length is given with it, so the length must not lead to
  // a read.
  EXPECT_FALSE(d.read_from_buffer(nullptr, 5));
  EXPECT_FALSE(d.read_from_buffer(nullptr, 0));  // no data: no header
}

TEST(MtkFormat, WriterRefusesWhatCouldNotBeReadBack) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing and get the
    // definition as their argument.
    void (*spoil)(CMachDef&);
    const char* message;
  };
  // The cases rely on the node order of Mill3: Y is node 0, X is node 1 below it, work piece 1 is
  // node 3 and turret group 1 is node 4. Hanging Y below X therefore closes a cycle of two.
  const Case cases[] = {
      {"not finite", [](CMachDef& d) { d.max_feed = std::numeric_limits<double>::infinity(); }, "finite"},
      {"nan in an axis", [](CMachDef& d) { static_cast<CAxisDef*>(d.node(0))->set_home(NAN); }, "finite"},
      {"renamed component", [](CMachDef& d) { d.node(3)->set_name("Table"); }, "must be named 'WorkPiece 1'"},
      {"cycle", [](CMachDef& d) { d.node(0)->set_parent("X"); }, "cycle"},
      {"missing parent", [](CMachDef& d) { d.node(2)->set_parent("W"); }, "names no node"},
      {"33 flows", [](CMachDef& d) { d.set_flows(33); }, "33 flows"},
      {"turret flow", [](CMachDef& d) { static_cast<CTGDef*>(d.node(4))->set_flow(0); }, "flow 0"},
      {"long text", [](CMachDef& d) { d.node(0)->set_user_name(std::string(300, 'u')); }, "longer than 255"},
      {"NUL in a text", [](CMachDef& d) { d.node(0)->set_user_name(std::string("a\0b", 3)); }, "NUL"},
      {"axis index", [](CMachDef& d) { static_cast<CAxisDef*>(d.node(0))->set_axis(5); }, "index 5"},
      {"work-area axis 3",
       [](CMachDef& d) {
         CWorkAreaLimit w;
         w.name = "W";
         // Axes are plain numbers in memory, so the writer has to check the range itself; 3 has no
         // letter in the text form.
         w.second.axis = 3;
         d.work_area_limits().push_back(w);
       },
       "work area 'W': axis 3 is not 0, 1 or 2"},
      {"work-area limit crossed",
       [](CMachDef& d) {
         CWorkAreaLimit w;
         w.name = "W";
         // Both flags are set and the minimum 2 lies above the maximum 1, the combination the
         // reader refuses as well.
         w.first = CWorkAreaAxisLimit{1, true, true, 2, 1};
         d.work_area_limits().push_back(w);
       },
       "work area 'W': a limit's minimum is above its maximum"},
      {"101 levels",
       [](CMachDef& d) {
         // Starts from a chain at its permitted depth, read from text, so the one axis added below
         // A99 is what breaks the rule. A failed ASSERT leaves only this lambda, not the test.
         const std::string text = Chain(100);
         ASSERT_TRUE(d.read_from_buffer(text.data(), text.size()));
         CAxisDef a("A100", CAxisDef::kLinear, 0, {1, 0, 0});
         a.set_parent("A99");
         d.add_axis(a);
       },
       "node 'A100' lies 101 levels deep"},
      {"20,001 nodes",
       [](CMachDef& d) {
         // Fills the definition with the 20,000 nodes the reader still accepts and then adds one
         // directly, which no reader check can see.
         const std::string text = FlatAxes(20000);
         ASSERT_TRUE(d.read_from_buffer(text.data(), text.size()));
         d.add_axis(CAxisDef("A20000", CAxisDef::kLinear, 0, {1, 0, 0}));
       },
       "node 'A20000' is one too many: a machine has at most 20000 nodes"},
      {"100,001 tool positions",
       [](CMachDef& d) {
         const std::string text = GeneratedPositions(0, 100, 1000);
         ASSERT_TRUE(d.read_from_buffer(text.data(), text.size()));
         // The group generates a single position on top of the 100,000 already there. Ownership
         // passes to the definition with the move, so the pointer must not be used afterwards.
         auto tg = std::make_unique<CTGDef>(101);
         tg->set_auto_generate_tool_pos(true, CToolPos(), 1);
         d.add_node(std::move(tg));
       },
       "turret group 'TurretGroup 101': its tool positions bring the machine past 100000 tool positions"},
  };
  for (const Case& c : cases) {
    CMachDef d = mach_test::Mill3();
    c.spoil(d);
    // The marker shows that a refused write does not clear the buffer or leave the beginning of a
    // text in it.
    std::string out = "kept";
    EXPECT_FALSE(d.write_to_buffer(out)) << c.what;
    EXPECT_EQ(out, "kept") << c.what;
    EXPECT_NE(d.last_error().find(c.message), std::string::npos) << c.what << ": " << d.last_error();
  }
}

}  // namespace

// Read and write keep one cap: a text under it that would be written longer than it (a tab in a
// text is written as "\t", a DEL byte as "\x7f") is refused when read, so that whatever opens
// can be saved and opened again; the writer never writes past it. The cap is lowered to 1 MB
// so that small texts reach it.
TEST(MtkFormat, WhatOpensUnderTheSizeCapCanBeWrittenUnderIt) {
  // The cap is shared by the whole process, so it must be put back for the other tests. The
  // destructor does this even when a failed ASSERT leaves the test early.
  struct Cap {
    size_t old = SetMtkSizeCap(size_t{1} << 20);
    ~Cap() { SetMtkSizeCap(old); }
  } cap;
  auto withCycles = [](size_t n, char fill) {
    std::string text = kBase;
    const std::string line = "drill_cycle 1 \"" + std::string(31, fill) + "\" \"" + std::string(63, fill) + "\"\n";
    for (size_t i = 0; i < n; ++i) text += line;
    return text;
  };
  // 9,000 cycles of DEL bytes: just under 1 MB read, 3.4 MB written.
  const std::string grows = withCycles(9000, '\x7f');
  ASSERT_LT(grows.size(), size_t{1} << 20);
  CMachDef d = mach_test::Mill3();
  const CMachDef before = d;
  EXPECT_FALSE(d.read_from_buffer(grows.data(), grows.size()));
  // The size in brackets is given in whole megabytes: 3.4 appears as 3.
  EXPECT_EQ(d.last_error(), "the machine definition is larger than 1 MB when written (3 MB)");
  EXPECT_TRUE(d == before);
  // The same number of cycles of plain letters writes as it reads: opened, written, opened again.
  const std::string plain = withCycles(9000, 'a');
  ASSERT_LT(plain.size(), size_t{1} << 20);
  ASSERT_TRUE(d.read_from_buffer(plain.data(), plain.size())) << d.last_error();
  std::string out;
  ASSERT_TRUE(d.write_to_buffer(out)) << d.last_error();
  // A text that grew a little on being written could pass the read and still break the cap here,
  // so the written size is checked as well.
  EXPECT_LE(out.size(), size_t{1} << 20);
  CMachDef again;
  EXPECT_TRUE(again.read_from_buffer(out.data(), out.size())) << again.last_error();
  // A definition made in memory past the cap is not written: the buffer stays as it was.
  d.drill_cycles().resize(d.drill_cycles().size() * 2, d.drill_cycles().front());
  // The doubled list of 18,000 cycles needs about 2,052,000 bytes. It never went through the
  // reader, so the writer has to enforce the cap by itself.
  std::string kept = "kept";
  EXPECT_FALSE(d.write_to_buffer(kept));
  EXPECT_EQ(d.last_error(), "the machine definition is larger than 1 MB");
  EXPECT_EQ(kept, "kept");
}
