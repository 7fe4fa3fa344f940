/*
 * Implements the utility dialog's access to one lathe utility record by wrapping a UtilOpBinder.
 * MakeUtilOpAccess binds the record first, and the other calls then work on that binding. After a
 * bind or a change of type, the custom data block is lengthened to the layout of the type, so
 * fields can be stored right away. Reads and writes of values pass a size check against the
 * descriptor before they reach the binder.
 */
#include "plugins/internal/util_op_access.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/custom_fields.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "plugins/internal/util_op_types.h"
#include "services/custom_op_registries.h"

namespace {

// The end of the descriptor's last field: the size its records' blocks need.
int32_t LayoutSize(const std::string& descriptor) {
  // The largest end is taken because fields need not be listed by offset: one at 8 with length 4
  // and one at 0 with length 8 give 12. An unreadable descriptor gives 0, which Lengthen takes as
  // nothing to do.
  int32_t count = 0, end = 0;
  if (CustomDataDescriptors::FieldCount(descriptor.c_str(), &count) != 0) return 0;
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    int32_t type = 0, offset = 0, hasLength = 0, length = 0;
    if (CustomDataDescriptors::FieldAt(descriptor.c_str(), i, &name, &type, &offset, &hasLength) != 0) continue;
    if (!CustomDataDescriptors::GetFieldInfo(descriptor.c_str(), name.c_str(), &type, &offset, &length)) continue;
    end = std::max(end, offset + length);
  }
  return end;
}

// Only grows a block: stored bytes stay in front and the added ones start as zero, apart from the
// two flags below.
void Lengthen(int32_t record, bool isOp, int32_t size) {
  const int16_t n = int16_t(record);
  const int32_t have = isOp ? GetOpCustomDataSize(n) : GetProcessCustomDataSize(n);
  if (size <= 0 || have >= size) return;
  std::vector<uint8_t> block(size_t(size), 0);
  if (have > 0) isOp ? GetOpCustomData(n, block.data()) : GetProcessCustomData(n, block.data());
  // A type that moves the tool says so in its data from the start, and new data works in the
  // first flow until another is chosen.
  const std::string name = isOp ? GetOpCustomName(n) : GetProcessCustomName(n);
  // Only flags lying wholly in the added part are set to 1. Growing from 16 to 24 bytes sets a
  // flag at offset 16, while one at offset 12 keeps its stored value.
  for (const char* field : {"MovesTool", "UserFlow"}) {
    CustomDataField f;
    if (CustomDataDescriptors::FindField(name.c_str(), field, &f) && f.length == 4 && f.offset >= have &&
        size_t(f.offset) + 4 <= block.size()) {
      const int32_t one = 1;
      std::memcpy(block.data() + f.offset, &one, 4);
    }
  }
  isOp ? SetOpCustomData(n, size, block.data()) : SetProcessCustomData(n, size, block.data());
}

class BinderAccess : public UtilOpAccess {
 public:
  bool Bind(int32_t record, bool isOp) {
    // The true lets the binder convert a process that is not yet a lathe utility one.
    if (!binder_.Bind(record, isOp, true)) return false;
    Lengthen(record, isOp, LayoutSize(binder_.Descriptor()));
    return true;
  }
  bool Valid() const override { return binder_.IsValid(); }
  bool IsProcess() const override { return !binder_.IsOperation(); }
  int32_t Action() const override { return binder_.Kind(); }
  int32_t Device() const override { return binder_.Variant(); }
  bool Registered(int32_t a, int32_t d) const override { return binder_.Map().NameOf(a, d).has_value(); }
  bool SetType(int32_t a, int32_t d) override {
    if (!binder_.SetType(a, d)) return false;
    // The new type may have a longer layout, so the descriptor is read again after the change.
    Lengthen(binder_.Record(), binder_.IsOperation(), LayoutSize(binder_.Descriptor()));
    return true;
  }
  bool Has(std::string_view name) const override { return binder_.HasValue(std::string(name).c_str()); }
  bool GetInt(std::string_view name, int32_t* out) const override { return Get(name, out, 4); }
  bool GetReal(std::string_view name, double* out) const override { return Get(name, out, 8); }
  bool SetInt(std::string_view name, int32_t v) override { return Set(name, &v, 4); }
  bool SetReal(std::string_view name, double v) override { return Set(name, &v, 8); }
  void ClearTool() override {
    // Tool 0 is set on processes only; an operation is left as it is.
    if (IsProcess()) SetProcessTool(int16_t(binder_.Record()), 0);
  }
  void RefreshTile() override {
    if (!IsProcess()) return;
    if (const auto refresh = GetOpServiceHooks().refreshProcessTile) refresh(int16_t(binder_.Record()));
  }

 private:
  // A value is read and written only when the layout gives it the size its kind has.
  bool Fits(std::string_view name, int32_t size) const {
    CustomDataField f;
    return CustomDataDescriptors::FindField(binder_.Descriptor().c_str(), std::string(name).c_str(), &f) &&
           f.length == size;
  }
  // The binder copies the length the descriptor gives, not size, so Fits must come first: an
  // 8-byte field would overrun an int32_t.
  bool Get(std::string_view name, void* out, int32_t size) const {
    return Fits(name, size) && binder_.GetValue(std::string(name).c_str(), out);
  }
  bool Set(std::string_view name, const void* v, int32_t size) {
    return Fits(name, size) && binder_.SetField(std::string(name).c_str(), v);
  }
  UtilOpBinder binder_;
};

}  // namespace

std::unique_ptr<UtilOpAccess> MakeUtilOpAccess(int32_t record, bool isOperation) {
  auto access = std::make_unique<BinderAccess>();
  if (!access->Bind(record, isOperation)) return nullptr;
  return access;
}
