#pragma once
// Drawing goes to a small off-screen port of its own while a print job runs (the dialogs and the
// print manager leave the window ports alone), and the port current before is current again on
// every way out of the job.
#include "app/offscreen_ports.h"
#include "platform/quickdraw.h"

class PrintPortSaver {
 public:
  // Keeps the current port, opens a 32 x 32 colour off-screen port and makes it current.
  PrintPortSaver();
  // Makes the kept port current again, then frees the off-screen port.
  ~PrintPortSaver();
  PrintPortSaver(const PrintPortSaver&) = delete;
  PrintPortSaver& operator=(const PrintPortSaver&) = delete;
  CGrafPtr Port() const { return offscreen_.port; }

 private:
  GrafPtr savedPort_ = nullptr;
  OffscreenPortRec offscreen_{};
};
