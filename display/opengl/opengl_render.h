#pragma once
// The one renderer of the geometry window, reached through GetOpenGLRender. This share holds its
// display preferences record (colour table, gradient and OpenGL switches) and the questions
// every drawing pass asks first: is OpenGL selected (UseOpenGL) and can it draw now
// (IsGLActive). Without a GL drawable IsGLActive is false, so every pass takes the port path.
#include "platform/rgb_color.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t kDisplayPrefsSize = 4042;
constexpr int kColorTableEntries = 55;

// Offsets of the fields read here (little-endian, packed).
enum : size_t {
  kPrefsOpenGLSwitch = 3108,
  kPrefsGradient = 3140,
  kPrefsColorTable = 3238,  // 55 entries of three floats R, G, B (0 to 1)
  kPrefsPreSelectWidth = 3902,
  kPrefsSetName = 3914,
};

class COpenGLRender {
 public:
  COpenGLRender();  // the record's defaults

  // OpenGL is selected: the switch holds exactly 1.
  bool UseOpenGL() const;
  bool GradientBackground() const;
  int32_t PreSelectLineWidth() const;
  // The line width the pen of draw kind 25 takes.
  int32_t LineWidthSetting() const;
  // Entry n of the colour table as 16-bit components (float x 65535, truncated); black for a
  // number outside the table.
  RGBColor TableColor(int n) const;
  // The same as 8-bit components, each 0 to 255 (float x 255, truncated).
  void TableColor8(int n, uint8_t* r, uint8_t* g, uint8_t* b) const;

  // Colours the table does not hold: air geometry (attribute bit 7 clear), second-mode
  // geometry (attribute bit 5 set), and toolpaths of a path kind without a table entry.
  RGBColor FirstFixedColor() const;
  RGBColor SecondFixedColor() const;
  RGBColor ThirdFixedColor() const;

  std::array<uint8_t, kDisplayPrefsSize>& Prefs() { return prefs_; }
  const std::array<uint8_t, kDisplayPrefsSize>& Prefs() const { return prefs_; }
  int32_t GetPrefsInt(size_t offset) const;
  void SetPrefsInt(size_t offset, int32_t value);
  void ResetPrefs();

  // Whether a valid drawable is current: never here until a GL drawable exists.
  bool HasCurrentDrawable() const { return false; }

 private:
  std::array<uint8_t, kDisplayPrefsSize> prefs_{};
};

COpenGLRender* GetOpenGLRender();
// The current drawable is valid and OpenGL is selected.
bool IsGLActive();
