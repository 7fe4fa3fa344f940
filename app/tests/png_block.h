#pragma once
// A rectangle of a decoded screen shot, for comparing one window's area with a golden image, and
// the built program's whole-screen shot after a script.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "app/tests/program_run.h"
#include "platform/png_codec.h"

namespace shottest {

// The floating windows that stand over the geometry window's 800 × 600 content on the start-up
// screen, the view palette and the tool list, as a script moves them onto the empty desk right
// of it, so that a shot shows the content alone.
inline const std::string kMoveToolListAside = "MOVE_WINDOW 4 820 100\n";
inline const std::string kMoveFloatingWindowsAside = "MOVE_WINDOW 12 900 700\n" + kMoveToolListAside;

// The block of width × height pixels at (left, top); empty when it does not lie inside the shot.
inline DecodedPNG Block(const DecodedPNG& shot, int left, int top, int width, int height) {
  DecodedPNG out;
  if (left < 0 || top < 0 || left + width > shot.width || top + height > shot.height) return out;
  out.width = width;
  out.height = height;
  for (int y = 0; y < height; ++y) {
    const auto row = shot.rgb.begin() + ((top + y) * shot.width + left) * 3;
    out.rgb.insert(out.rgb.end(), row, row + width * 3);
  }
  return out;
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
