#include "app/printing/print_port_saver.h"

PrintPortSaver::PrintPortSaver() {
  GetPort(&savedPort_);
  const Rect r{0, 0, 32, 32};
  if (OpenOffscreenPort(&offscreen_, &r, true, false, false) != noErr) {
    // No port: drawing stays where it was; the record is closed already.
    CloseOffscreenPort(&offscreen_);
    return;
  }
  ZMKSetPort(offscreen_.port);
}

PrintPortSaver::~PrintPortSaver() {
  ZMKSetPort(savedPort_);
  CloseOffscreenPort(&offscreen_);
}
