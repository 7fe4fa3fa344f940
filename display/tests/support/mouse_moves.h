#pragma once
// Posted mouse moves for the drag tests of a window: after a press the button follows a list of
// window-local points, one each time the event source is pumped, and comes up at the last one.
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

namespace geotest {

class MouseMoves {
 public:
  // Pumps the event source for the window's moves; none are queued yet.
  static void Start(WindowPtr window) {
    Script& s = Get();
    s.window = window;
    s.moves.clear();
    s.next = 0;
    SetEventSourcePump(Pump);
  }
  static void Stop() { SetEventSourcePump(nullptr); }
  static void Follow(std::vector<Point> moves) {
    Get().moves = std::move(moves);
    Get().next = 0;
  }
  // The window-local point in global coordinates.
  static Point Global(Point local) {
    GrafPtr saved = GetQDPort();
    SetPort(Get().window);
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
  }

 private:
  struct Script {
    std::vector<Point> moves;
    size_t next = 0;
    WindowPtr window = nullptr;
  };
  static Script& Get() {
    static Script s;
    return s;
  }
  static void Pump(bool) {
    Script& s = Get();
    if (s.moves.empty()) return;
    if (s.next < s.moves.size())
      SetMouseState(Global(s.moves[s.next++]), true);
    else
      SetMouseState(Global(s.moves.back()), false);
  }
};

}  // namespace geotest
