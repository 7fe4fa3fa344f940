#pragma once
// What the Duz3 engine asks of the subsystems around it: the solid selection, the solid-based
// machining support (flat-face levels, process geometry levels and regions, solid outlines, the
// pass mode), the classification caches and the geometry window's drawing port. Each service
// that has not landed answers as its hook's comment says until its subsystem installs the call.
#include <cstdint>
#include <functional>
#include <vector>

class SolidBodyRef;
struct CRgnContainer;

struct Duz3ServiceHooks {
  // The levels of the process geometry; false when it has no valid geometry. Default: false.
  std::function<bool(int16_t process, std::vector<double>& levels)> processGeoLevels;
  // The process geometry as regions at every level (flag set: both geometries into a and b;
  // clear: one multi-Z geometry per level into a). Default: nothing written.
  std::function<void(int16_t process, const std::vector<double>& levels, bool flag, CRgnContainer** a,
                     CRgnContainer** b)>
      processGeoRegions;
  // The sections of the process's outline solid at every level; a status. Default: nothing
  // written, 0.
  std::function<int32_t(int16_t process, const std::vector<double>& levels, CRgnContainer** set)> solidOutlines;
  // The geometry window: whether drawing goes to its offscreen port, and the switch. Default
  // (headless): a flag of the engine's own, no port to select.
  bool (*isGeoOffscreen)() = nullptr;
  void (*useGeoOffscreen)(bool on) = nullptr;
  static Duz3ServiceHooks& Get();
};

// A solid that the current face selection list refers to is not a true solid (a sheet, wire or
// facet body); false for an empty list.
bool HasNonSolidBody();
// Appends the middle Z of every selected upward flat face of the bodies (one per level), then
// sorts the list highest first.
void CollectFlatFaceZs(const std::vector<SolidBodyRef>& bodies, std::vector<double>& levels);
// Empties the list; true with the process geometry's levels in it.
bool GetProcessGeoZs(int16_t process, std::vector<double>& levels);
void WriteBoundaryRegions(int16_t process, const std::vector<double>& levels, bool flag, CRgnContainer** a,
                          CRgnContainer** b);
int32_t WriteSolidOutlines(int16_t process, const std::vector<double>& levels, CRgnContainer** set);
// The mode the pass and link routines of the solid support read: whether passes are shown.
void SetSolidPassMode(int32_t flag);

// The drawing port: the current offscreen flag saved into *saved, then `offscreen` applied.
void BeginGeoWindowPortDraw(bool* saved, bool offscreen);
// Drawing to the offscreen port (on) or to the window.
void SetGeoOffscreen(bool on);
bool GeoOffscreen();

// The solid support's face-side and edge-class caches emptied.
void ClearSolidClassCaches();
