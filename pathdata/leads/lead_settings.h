#pragma once
// The operation settings the entry, lead and spring-pass builders read, as plain values. The
// operation record lives above the path layer: its owner fills these (PocketEngineHooks), and the
// builders take them ready-made, so the geometry here never reads record bytes itself.
#include <cstdint>

// One side (entry or exit) of the leads of a closed pass. A value that does not apply to the
// lead type is 0 (or false).
struct LeadSideSettings {
  int32_t type = 0;          // 0, 1 (perpendicular) or 2
  int32_t arc_mode = 2;      // type 2: 0 an angled lead line, 1 an arc of given rise; 2 none
  double radius = 0;         // lead arc radius
  double extension = 0;      // straight extension beyond the lead line
  double line = 0;           // lead line length, along the normal
  double angle = 0;          // type 2 mode 0: lead line angle, degrees
  double lead_length = 0;    // type 2 mode 0: lead length; present when at least xAccuracy
  double rise = 0;           // type 2 mode 1: arc rise
  double ramp = 0;           // ramp height over the lead
  bool ramp_arc = false;     // the arc takes part in the ramp
};

struct LeadSettings {
  LeadSideSettings entry;
  LeadSideSettings exit;
};

// Entry block of a pocket record, with the cutting radius of its tool.
struct EntrySettings {
  double reference = 0;       // reference height of the operation
  int32_t boundary_type = 0;  // 3: open pocket without walls
  double search_step = 0;     // radius search step of the automatic helix
  int32_t helix_turn = 0;     // 0: clockwise turns (arc direction 1); else direction 0
  int32_t kind = 0;           // 0 none, 1 from a fixed point, 2 ramp, 3 helix
  int32_t style = 0;          // kinds 2 and 3
  double fixed_x = 0, fixed_y = 0;  // kind 1
  double height = 0;          // entry height above the reference height
  double slope = 0;           // height lost per unit of horizontal travel
  double pitch_factor = 0;    // helix pitch and leg height, times the tool radius
  double clearance = 0;
  double angle_or_diameter = 0;     // ramp angle (degrees, ramp style 3) or helix diameter
  double start_angle_or_x = 0;      // helix start angle (degrees, style 2) or centre X (style 4)
  double centre_y = 0;              // helix centre Y (style 4)
  double tool_radius = 0;           // cutting radius of the operation's tool
  bool mill_pocket_open_mode1 = false;  // a mill pocket of boundary type 1

  double top() const { return reference + height; }  // where every entry starts
};

// What the spring passes of a record need: their count and the link mode between passes of an
// open loop (the special drill flag).
struct SpringSettings {
  int32_t count = 0;
  int32_t link_mode = 0;
};
