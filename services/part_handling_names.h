#pragma once
// Part-handling operation names: what a registered custom operation type does with the part or
// a device (kind) and how (variant). Names match exactly, case-sensitively.
#include <cstdint>
#include <optional>
#include <string_view>

struct PartHandlingName {
  std::string_view name;
  int32_t kind;
  int32_t variant;  // load, unload, shift: 0 manual, 1 auto chuck, 2 bar feed / catcher,
                    // 3 bar pull / gripper, 4 robot, 5 auto bar feed / part drop, 6 sub-spindle
};
struct PartHandlingKind {
  int32_t kind;
  int32_t variant;
  bool operator==(const PartHandlingKind&) const = default;
};

inline constexpr int32_t kPartHandlingNameCount = 38;
extern const PartHandlingName PartHandlingNames[kPartHandlingNameCount];

std::optional<PartHandlingKind> FindPartHandlingName(std::string_view name);
// The part of a dotted custom type name that names its part handling: the text after the last
// ".", or the whole name when it has no "." or nothing follows the last one.
std::string_view PartHandlingKeyOf(std::string_view typeName);
