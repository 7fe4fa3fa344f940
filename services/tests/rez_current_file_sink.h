#pragma once
// Tests that compile a resource text of ours into a file of their own: each record is added to
// the current resource file as it is compiled.
#include <cstring>
#include <vector>

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_compiler.h"

class CurrentFileRezSink : public RezSink {
 public:
  OSErr AddRezRecord(ResType type, int16_t id, const std::vector<uint8_t>& data, bool) override {
    Handle h = NewHandle(Size(data.size()));
    if (!h) return memFullErr;
    if (!data.empty()) std::memcpy(*h, data.data(), data.size());
    addresource(h, type, id, "");
    return ResError();
  }
};
