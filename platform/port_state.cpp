/*
 * Saves a port's drawing state on entry and puts it back on exit, mostly through calls that act on
 * the current port.
 */
#include "platform/port_state.h"

PortDrawingScope::PortDrawingScope(GrafPtr port, bool keepClip) {
  GetPort(&saved_);
  port_ = port;
  SetPort(port_);
  if (keepClip) {
    clip_ = NewRgn();
    GetClip(clip_);
  }
  GetForeColor(&fore_);
  GetBackColor(&back_);
  GetPenState(&pen_);
  font_ = port_->txFont;
  size_ = port_->txSize;
  mode_ = port_->txMode;
  face_ = port_->txFace;
}

PortDrawingScope::~PortDrawingScope() {
  // Code within the scope may have switched ports.
  SetPort(port_);
  if (clip_) {
    SetClip(clip_);
    DisposeRgn(clip_);
  }
  RGBForeColor(&fore_);
  RGBBackColor(&back_);
  SetPenState(&pen_);
  port_->txFont = font_;
  port_->txSize = size_;
  port_->txMode = mode_;
  port_->txFace = face_;
  if (saved_) SetPort(saved_);
}
