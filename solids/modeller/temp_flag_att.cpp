#include "solids/modeller/temp_flag_att.h"

void DeleteTempFlagAttDef(CTempFlagAttDef* def) {
  if (!def) return;
  BiAttributeDefDelete(BiAttrDef(def->def));
  delete def;
}

std::shared_ptr<CTempFlagAttDef> MakeTempFlagAttDef(const char* name) {
  const int fieldTypes[1] = {1};
  auto* d = new CTempFlagAttDef;
  d->def = int32_t(BiAttributeDefCreate(name, 1, fieldTypes));
  return std::shared_ptr<CTempFlagAttDef>(d, DeleteTempFlagAttDef);
}

void CCreateTempFlagAtt::operator()(UBiEntity tag) const {
  CBiEntity entity(tag);  // one handle per tag, gone before the next one is made
  const int counts[1] = {counts_[0]};
  entity.create_attribute(BiAttrDef(def_), counts, values_);
}

void CDeleteTempFlagAtt::operator()(UBiEntity tag) const {
  CBiEntity entity(tag);
  entity.delete_attribute(BiAttrDef(def_));
}

CCreateTempFlagAtt CreateTempFlagAtts(const UBiEntity* first, const UBiEntity* end, CCreateTempFlagAtt f) {
  for (; first != end; ++first) f(*first);
  return f;
}

CDeleteTempFlagAtt DeleteTempFlagAtts(const UBiEntity* first, const UBiEntity* end, CDeleteTempFlagAtt f) {
  for (; first != end; ++first) f(*first);
  return f;
}
