#pragma once
// A resource file opened read-only into one of the program's reference slots (the exchange file,
// the language file) while the current resource file stays as it was. Close puts the slot's old
// value back and closes the file; a test that stops early gets the same from the destructor.
#include <cstdint>

#include "platform/resources.h"

class SlotResFile {
 public:
  SlotResFile(const char* path, int16_t& slot) : slot_(slot), saved_(slot) {
    const int16_t keep = CurResFile();
    ref_ = openresfile(path, fsRdPerm);
    if (ref_ > 0) slot_ = ref_;
    UseResFile(keep);
  }
  ~SlotResFile() { Close(); }
  SlotResFile(const SlotResFile&) = delete;
  SlotResFile& operator=(const SlotResFile&) = delete;

  int16_t ref() const { return ref_; }
  void Close() {
    if (ref_ <= 0) return;
    slot_ = saved_;
    CloseResFile(ref_);
    ref_ = 0;
  }

 private:
  int16_t& slot_;
  int16_t saved_;
  int16_t ref_ = 0;
};
