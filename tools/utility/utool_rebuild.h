#pragma once
// Utility tools rebuilt from a freshly generated toolpath: the control features of the stored
// path (feed, spindle and compensation CTOOLs, tool-offset markers, dwells) leave it and, with
// recreate, become utility tools at the positions where they stood.
#include <cstdint>

class CPath;
class CRandomReader;

// One tracked command: a run of changes leaves one net change against the value before the run.
template <typename T>
struct UToolTracked {
  bool changed = false;
  T current{};
  T previous{};
  void Update(const T& v) {
    if (changed && !(v == current)) {
      changed = false;
      current = previous;
    }
    if (!(v == current)) {
      changed = true;
      previous = current;
      current = v;
    }
  }
};

struct UToolFeedSetting {
  int32_t mode = 2;
  double value = 0;
  bool operator==(const UToolFeedSetting&) const = default;
};
struct UToolSpindle {
  double speed = -1.0;
  bool reverse = false;
  bool operator==(const UToolSpindle&) const = default;
};

struct UToolState {
  explicit UToolState(int16_t op, CPath* out);
  int16_t op;
  UToolTracked<UToolFeedSetting> feed;
  UToolTracked<double> secondFeed;
  UToolTracked<UToolSpindle> spindle;
  bool opDirection = false;  // the operation's spindle direction is 1
  UToolTracked<int32_t> compensation;
  UToolTracked<int32_t> offset;
  CPath* out;
};

// The marker that carries a tool-length offset number (int32 payload).
inline constexpr const char* kUToolTlOffsetMarker = "MRK.UTool.TlOffset";

void ScanUToolRun(CRandomReader& reader, UToolState& state);
void EmitUTools(UToolState& state, int16_t op, int32_t feature, double parameter);
void RebuildOpUTools(int16_t op, bool recreate);
