#include "document/processes/process_custom_data.h"

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "document/processes/process_named_values.h"
#include "services/custom_op_registries.h"

ProcessCustomData::ProcessCustomData(int16_t n) {
  if (n < 1 || n > kMaxProcesses || GetProcessStatus(n) == 0) return;
  type_ = GetProcessCustomName(n);
  int32_t fields = 0;
  if (type_.empty() || CustomDataDescriptors::FieldCount(type_.c_str(), &fields) < 0) return;
  const int32_t size = GetProcessCustomDataSize(n);
  if (size < 8) return;
  data_.resize(size_t(size));
  if (GetProcessCustomData(n, data_.data()) != size) return;
  first_ = ReadLE<int32_t>(data_.data());
  second_ = ReadLE<int32_t>(data_.data() + 4);
  valid_ = true;
}

bool ProcessCustomData::GetInt(const char* name, int32_t* out) const {
  if (!valid_ || !name || !out) return false;
  return GetNamedInt(type_.c_str(), data_, name, out);
}
