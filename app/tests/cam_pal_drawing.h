#pragma once
// The CAM palette drawn as the shell's update of window 13 draws it (the frame and background,
// the toolkit's items, then the palette's own custom tiles), compared with the golden PNG `name`
// of app/tests/data/: empty when equal, else what differs.
#include <gtest/gtest.h>

#include <string>

#include "platform/dialogs.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/golden_png.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cam_pal.h"

inline std::string CamPalAgainstGolden(CCAMPal* palette, const std::string& name) {
  WindowPtr w = GetWindowOfNumber(kCamPalWindow);
  if (!w || !palette) return "no palette";
  InvalWindowRect(w, &w->portRect);
  DrawDialog(w);
  TKDrawVisibleItems(kCamPalWindow);
  palette->Update();
  const std::string drawn = ::testing::TempDir() + name + ".png";
  if (!SavePortAsPNG(GetWindowPort(w), drawn.c_str())) return "cannot write " + drawn;
  DecodedPNG shown;
  std::string error;
  if (!ReadPNGFile(drawn.c_str(), &shown, &error)) return error;
  return kvtest::CompareImageWithGolden(shown, std::string(KV_APP_TEST_DATA) + "/" + name + ".png", name, drawn);
}
