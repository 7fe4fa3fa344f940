#pragma once
// The pass records of a pocket or contour run seen as the entries the pre-drilling reads: the
// used flag is the record's done byte, the shape index its region group, the operation key the
// operation holding its data slot, the group key its second slot, the entry point and ordering
// point its start. The pocket creator and the solid-process creator both drill through it.
#include "toolpaths/holes/predrill.h"
#include "toolpaths/pocket/pass_records.h"

class PassRecordEntries : public PreDrillEntries {
 public:
  explicit PassRecordEntries(trPassList& list) : list_(list) {}
  int32_t count() const override { return int32_t(list_.size()); }
  bool used(int32_t i) const override { return list_[size_t(i)].done != 0; }
  void setUsed(int32_t i, bool used) override { list_[size_t(i)].done = used ? 1 : 0; }
  CPath* path(int32_t i) override;
  int32_t shapeIndex(int32_t i) const override { return list_[size_t(i)].group; }
  int16_t opKey(int32_t i) const override;
  int16_t groupKey(int32_t i) const override { return list_[size_t(i)].slot2; }
  TPt3d entryPoint(int32_t i) const override { return list_[size_t(i)].start; }
  TPt3d orderPoint(int32_t i) const override { return list_[size_t(i)].start; }
  void swap(int32_t i, int32_t j) override { std::swap(list_[size_t(i)], list_[size_t(j)]); }
  PreDrillEntries* children(int32_t /*i*/) override { return nullptr; }

 private:
  trPassList& list_;
};
