#include "services/part_handling_names.h"

// The variants are not in name order: "MovePartAutoChuck" is 2 and "MovePartRobot" 1.
const PartHandlingName PartHandlingNames[kPartHandlingNameCount] = {
    {"LoadSpindleManual", 0, 0},        {"LoadSpindleAutoChuck", 0, 1},
    {"LoadSpindleAutoBarFeed", 0, 5},   {"LoadSpindleBarFeed", 0, 2},
    {"LoadSpindleBarPull", 0, 3},       {"LoadSpindleSubSpinPull", 0, 6},
    {"LoadSpindleRobot", 0, 4},         {"UnLoadSpindleManual", 1, 0},
    {"UnLoadSpindleAutoChuck", 1, 1},   {"UnLoadSpindlePartCatcher", 1, 2},
    {"UnLoadSpindleGripper", 1, 3},     {"UnLoadSpindleRobot", 1, 4},
    {"UnLoadSpindlePartDrop", 1, 5},    {"UnLoadSpindlePushOut", 1, 6},
    {"MovePartManual", 2, 0},           {"MovePartAutoChuck", 2, 2},
    {"MovePartRobot", 2, 1},            {"PartShiftManual", 7, 0},
    {"PartShiftAutoChuck", 7, 1},       {"PartShiftAutoBarFeed", 7, 5},
    {"PartShiftBarFeed", 7, 2},         {"PartShiftBarPull", 7, 3},
    {"PartShiftRobot", 7, 4},           {"PartShiftSubSpinPull", 7, 6},
    {"SubSpindleOnPart", 3, 0},         {"SubSpindleReturn", 4, 0},
    {"CatcherIn", 8, 0},                {"CatcherOut", 9, 0},
    {"TailstockIn", 5, 0},              {"TailstockOut", 6, 0},
    {"PosTailstock", 12, 0},            {"PartIndex", 10, 0},
    {"AllStop", 13, 0},                 {"MachMode", 14, 0},
    {"SteadyRestIn", 15, 0},            {"SteadyRestOut", 16, 0},
    {"PosSteadyRest", 17, 0},           {"MoveTool", 11, 0},
};

std::optional<PartHandlingKind> FindPartHandlingName(std::string_view name) {
  for (const PartHandlingName& e : PartHandlingNames)
    if (e.name == name) return PartHandlingKind{e.kind, e.variant};
  return std::nullopt;
}

std::string_view PartHandlingKeyOf(std::string_view typeName) {
  const size_t dot = typeName.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == typeName.size()) return typeName;
  return typeName.substr(dot + 1);
}
