// The resource text compiler on arbitrary text: the first byte chooses double-byte reading.
// Whatever it reads, it must stay inside its buffers, and every window, dialog, item list,
// control, menu and cursor record it writes must decode with the managers' decoders.
#include "platform/resource_records.h"
#include "services/res_compiler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

ResType Type(const char (&s)[5]) {
  ResType t;
  std::memcpy(&t, s, 4);
  return t;
}

class CheckingSink : public RezSink {
 public:
  OSErr AddRezRecord(ResType type, int16_t, const std::vector<uint8_t>& d, bool) override {
    OSErr err = noErr;
    if (type == Type("WIND")) {
      WindRecord r;
      err = DecodeWind(d.data(), d.size(), &r);
    } else if (type == Type("DLOG")) {
      DlogRecord r;
      err = DecodeDlog(d.data(), d.size(), &r);
      if (d.size() != kDlogRecordSize) __builtin_trap();
    } else if (type == Type("DITL")) {
      DitlRecord r;
      err = DecodeDitl(d.data(), d.size(), &r);
    } else if (type == Type("CNTL")) {
      CntlRecord r;
      err = DecodeCntl(d.data(), d.size(), &r);
      if (d.size() != kCntlRecordSize) __builtin_trap();
    } else if (type == Type("MENU")) {
      MenuRecord r;
      err = DecodeMenu(d.data(), d.size(), &r);
    } else if (type == Type("CURS")) {
      CursRecord r;
      err = DecodeCurs(d.data(), d.size(), &r);
    }
    if (err != noErr) __builtin_trap();
    return noErr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CheckingSink sink;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  RezTextOutcome o = RezCompileText(text, "fuzz.r", (data[0] & 1) != 0, sink);
  if (o.count < 0) __builtin_trap();
  return 0;
}
