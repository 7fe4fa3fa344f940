#pragma once
// A rectangle of a decoded screen shot, for comparing one window's area with a golden image, and
// the built program's whole-screen shot after a script.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"
#include "platform/png_codec.h"
#include "platform/tests/support/item_look.h"

namespace shottest {

// The floating windows that stand over the geometry window's 800 × 600 content on the start-up
// screen, the view palette and the tool list, as a script moves them onto the empty desk right
// of it, so that a shot shows the content alone.
inline const std::string kMoveToolListAside = "MOVE_WINDOW 4 820 100\n";
inline const std::string kMoveFloatingWindowsAside = "MOVE_WINDOW 12 900 700\n" + kMoveToolListAside;

using itemlook::Block;

// A picture from the images' source folder (resources/images/<relative>): the oracle's own copy,
// not what the program loaded.
inline DecodedPNG SourceImage(const std::string& relative) {
  DecodedPNG p;
  std::string error;
  EXPECT_TRUE(ReadPNGFile((std::string(KV_RESOURCES_SOURCE "/images/") + relative).c_str(), &p, &error))
      << relative << ": " << error;
  return p;
}

// The place (left, top) where the picture stands pixel for pixel in the shot, the first from
// the top left; false when it stands nowhere.
inline bool FindPicture(const DecodedPNG& shot, const DecodedPNG& picture, int* left, int* top) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  const size_t row = size_t(picture.width) * 3;
  for (int y = 0; y + picture.height <= shot.height; ++y)
    for (int x = 0; x + picture.width <= shot.width; ++x) {
      bool same = true;
      for (int j = 0; j < picture.height && same; ++j)
        same = std::equal(picture.rgb.begin() + j * row, picture.rgb.begin() + (j + 1) * row,
                          shot.rgb.begin() + (size_t(y + j) * shot.width + x) * 3);
      if (same) {
        *left = x;
        *top = y;
        return true;
      }
    }
  return false;
}

// The built program runs the script text (its last line "@CMD EXIT") written to <name>.txt in
// the private home and takes its whole-screen shot into <name>.png, which is read back.
inline DecodedPNG ScriptShot(const programrun::PrivateHome& where, const std::string& name, const std::string& script) {
  const std::string scriptPath = where.root + name + ".txt", shot = where.root + name + ".png";
  std::ofstream(scriptPath) << script;
  const programrun::ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", scriptPath, "-shot", shot},
                                                            where, {}, std::chrono::minutes(2));
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  DecodedPNG png;
  std::string error;
  EXPECT_TRUE(ReadPNGFile(shot.c_str(), &png, &error)) << error << "\n" << run.output;
  return png;
}

}  // namespace shottest
