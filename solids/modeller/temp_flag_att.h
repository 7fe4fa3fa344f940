#pragma once
// A temporary flag on entities of the modeller (in practice faces of bodies): an attribute of
// one integer field whose value is always 1, so that what counts is whether an entity carries
// it. The solid visibility mark "Marsk:G3:Visible" is the one flag of this kind.
//
// The range operations apply a function object to every tag of [first, end) in array order
// and hand it back. The statuses of the attribute calls are not tested (a flag put twice, a
// flag taken off an entity without it, a tag naming nothing go on with the next tag); an
// exception of the body interface ends the range at once and passes on.
#include <cstdint>
#include <memory>

#include "solids/bi/body_interface.h"

constexpr const char* kSolidVisibleMarkName = "Marsk:G3:Visible";

// Owns one attribute definition of the body interface, held by a shared_ptr whose deleter is
// DeleteTempFlagAttDef: the definition lives while any owner holds it.
struct CTempFlagAttDef {
  int32_t def = 0;  // what BiAttributeDefCreate returned (0: none was made)
};
// The deleter: deletes the definition in the modeller (BiAttributeDefDelete by number) and
// frees the object; null does nothing.
void DeleteTempFlagAttDef(CTempFlagAttDef* def);
// A new definition of name with one integer field, under shared ownership.
std::shared_ptr<CTempFlagAttDef> MakeTempFlagAttDef(const char* name);

// Puts the flag on one entity.
class CCreateTempFlagAtt {
 public:
  explicit CCreateTempFlagAtt(int32_t def) : def_(def) {}
  // Copies point their value pointer at their own value, so it stays valid in every copy.
  CCreateTempFlagAtt(const CCreateTempFlagAtt& o) : def_(o.def_), counts_{o.counts_[0]}, value_(o.value_) {}
  CCreateTempFlagAtt& operator=(const CCreateTempFlagAtt& o) {
    def_ = o.def_;
    counts_[0] = o.counts_[0];
    value_ = o.value_;
    return *this;
  }
  void operator()(UBiEntity tag) const;
  int32_t def() const { return def_; }
  const int32_t* itemCounts() const { return counts_; }
  const void* const* valuePointers() const { return values_; }

 private:
  int32_t def_;
  int32_t counts_[1] = {1};
  int32_t value_ = 1;
  const void* values_[1] = {&value_};
};

// Takes the flag off one entity.
class CDeleteTempFlagAtt {
 public:
  explicit CDeleteTempFlagAtt(int32_t def) : def_(def) {}
  void operator()(UBiEntity tag) const;
  int32_t def() const { return def_; }

 private:
  int32_t def_;
};

CCreateTempFlagAtt CreateTempFlagAtts(const UBiEntity* first, const UBiEntity* end, CCreateTempFlagAtt f);
CDeleteTempFlagAtt DeleteTempFlagAtts(const UBiEntity* first, const UBiEntity* end, CDeleteTempFlagAtt f);
