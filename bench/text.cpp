// Text drawing timings of the port layer: entity labels (a letter and a number, the geometry
// window's most frequent text), a 40-character line measured and drawn, and a ten-line text edit
// record wrapped and drawn. The first call of each font loads it; the figures are of the runs
// after that.
//   bench_text
#include "platform/quickdraw.h"
#include "platform/textedit.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

template <typename F>
void Time(const char* what, int runs, F f) {
  f(0);  // loads the fonts and their glyphs
  const auto t0 = Clock::now();
  for (int i = 0; i < runs; ++i) f(i);
  const double s = Seconds(t0, Clock::now());
  std::printf("%-44s %8d runs  %9.3f us each\n", what, runs, 1e6 * s / runs);
}

}  // namespace

int main() {
  InitGraf();
  Rect r{0, 0, 600, 800};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  if (port == nullptr) return 1;
  SetPort(port);
  Time("label: DrawChar + DrawString of a number", 200000, [](int i) {
    TextFont(0);
    TextSize(i % 2 ? 10 : 9);
    MoveTo(int16_t(i % 780), int16_t(20 + i % 560));
    DrawChar('P');
    Str255 n;
    NumToString(i % 5000, n);
    DrawString(n);
  });
  const char* line = "Operation 12: contour, tool 4, depth 2.50";
  const int16_t n = int16_t(std::strlen(line));
  Time("TextWidth of a 40-character line", 200000, [&](int) { (void)TextWidth(line, 0, n); });
  Time("DrawText of a 40-character line", 50000, [&](int i) {
    TextSize(12);
    MoveTo(5, int16_t(20 + i % 560));
    DrawText(line, 0, n);
  });
  std::string text;
  for (int k = 0; k < 10; ++k) text += "A text annotation of a few words on each line. ";
  Time("TENew + TESetText + TEUpdate + TEDispose", 5000, [&](int) {
    Rect d{40, 40, 400, 300};
    TEHandle te = TENew(&d, &d);
    TESetText(text.data(), int32_t(text.size()), te);
    TESetSelect(10, 90, te);
    TEUpdate(nullptr, te);
    TEDispose(te);
  });
  DisposeOffscreenPort(port);
  QDShutdown();
  return 0;
}
