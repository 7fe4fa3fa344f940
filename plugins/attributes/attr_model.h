#pragma once
// Keys, tagged byte forms and membership rules of user attributes.
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/attributes/uatr.hpp"

// The key functions of a table (the table itself is a plain vector, UATR::AttrTable).
struct AttrTable {
  // ":Attr-" + the type's word + one above the highest number in use for that type (at least 1);
  // *number (when given) receives the number.
  static std::string MakeUniqueKey(const UATR::AttrTable& table, const UATR::Attr& attr, int32_t* number = nullptr);
};
// The type a key names; 0 for none and for a null key.
int32_t AttrTypeFromKey(const char* key);
// Byte equality of two keys.
inline bool SameKey(const std::string& a, const std::string& b) { return a == b; }

// The tagged form of an attribute. Writing appends to out. Reading fills the attribute from the
// fields present; a byte count that is negative or runs past the end stops the reading there
// (that field is not read and the attribute keeps what it had).
void SerializeAttr(const UATR::Attr& a, std::vector<uint8_t>& out);
void SerializeAttr(UATR::Attr& a, const uint8_t* bytes, size_t size);

enum ECompare : int32_t { eCmpEqual = 0, eCmpContains = 1, eCmpBetween = 2, eCmpLess = 3, eCmpAlways = 4 };

struct AttrRule {
  UATR::Attr value1;
  UATR::Attr value2;
  UATR::Attr defaultValue;
  bool negate = false;
  int32_t compare = eCmpEqual;

  bool Matches(const UATR::Attr& t) const;
  bool MatchesAny(const UATR::AttrTable& table) const;
};
void SerializeAttrRule(const AttrRule& r, std::vector<uint8_t>& out);
void SerializeAttrRule(AttrRule& r, const uint8_t* bytes, size_t size);

AttrRule MakeEqualityRule(const UATR::Attr& a);
bool MatchesValueOf(const UATR::Attr& a, const UATR::AttrTable& table);
