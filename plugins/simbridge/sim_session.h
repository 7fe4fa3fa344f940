#pragma once
// The interface of the machine-simulation module ("KinemaSim.so"). The module is built apart
// from the program: it includes this header, derives one class from SimSession and exports
//
//     extern "C" SimSession* GetSimSession();
//
// The host reaches every operation by its place in the table of virtual functions, so the
// declarations below stand in slot order 0 to 82, one per slot, and none may be added, removed
// or moved. The slots the host never calls are reserved entries that keep the numbering. The
// class has no virtual destructor (it would take two slots): the module owns its object, the
// host never deletes it. Everything is called on the main thread.
//
// Only standard C++ types cross: 64-bit pointers, fixed-width integers, bool and double.
#include <cstdint>

// The host procedure the module calls back (slot 1), with a request code and two arguments:
//   0  a: void** data in/out, b: int32_t* length in/out. When the part has no record and the
//      module passes data of non-zero length, that data becomes the part's record first; then
//      the part's record is returned (its address and size; null and 0 when there is none).
//   1  a: const void* data, b: length as a value. Stores the part's record (nothing for null).
//   2  a: void** out, b: int32_t* out. The defaults file's record, or null and 0.
//   3  a: const void* data, b: length as a value. Stores the defaults file's record.
//   4  a: flags as a value. Bit 0 restarts the render display; bit 1 marks the whole render
//      out of date.
//   5  marks the whole render out of date and stops the playback, resetting its position.
//   6  stops the playback and resets its position.
//   7  hides balloon help and closes the tooltip.
//   8  a: selector, b: out. Selector 0: int32_t* gets whether the render's state flag is set;
//      selector 1: void** gets a new program iterator over all flows.
// A stored length below 0 or above 16 MiB stores nothing. Every code answers 0. The pointers
// handed out stay valid until the record next changes: the module copies what it keeps.
typedef int32_t (*SimHostProc)(int32_t code, intptr_t a, intptr_t b);

// The picture slot 40 hands out: this header, then width x height pixels of three bytes (blue,
// green, red), rows top first. byteCount is the number of pixel bytes, width x height x 3.
struct SimPreviewImage {
  int32_t byteCount;
  int32_t width;
  int32_t height;
  int32_t reserved;
};
static_assert(sizeof(SimPreviewImage) == 16);

// The interface version the host accepts from slot 0.
constexpr int32_t kSimSessionVersion = 26;

class SimSession {
 public:
  virtual int32_t GetInterfaceVersion() = 0;                                      // 0
  virtual void SetHostCallback(SimHostProc proc, intptr_t zero) = 0;              // 1
  virtual int32_t OnLayoutSaved() = 0;                                            // 2
  virtual void Reserved3() {}                                                     // 3
  virtual void SetPlaybackFlag(bool playing) = 0;                                 // 4
  virtual void Reserved5() {}                                                     // 5
  virtual void Reserved6() {}                                                     // 6
  virtual int32_t ReleaseGeomWindow(int32_t zero) = 0;                            // 7
  // 0 on a plain start, -2 when the render is marked out of date, 1 when marked current.
  virtual int32_t InitRender(int32_t mode) = 0;                                   // 8
  virtual void Reserved9() {}                                                     // 9
  virtual void Reserved10() {}                                                    // 10
  virtual void Reserved11() {}                                                    // 11
  virtual void Reserved12() {}                                                    // 12
  virtual void SetPlaybackValue(int16_t value) = 0;                               // 13
  virtual void Redraw() = 0;                                                      // 14
  virtual void Reserved15() {}                                                    // 15
  virtual void Reserved16() {}                                                    // 16
  virtual void Reserved17() {}                                                    // 17
  virtual void Reserved18() {}                                                    // 18
  virtual void Reserved19() {}                                                    // 19
  virtual void SetDisplayMode(int32_t mode) = 0;                                  // 20
  virtual void Reserved21() {}                                                    // 21
  virtual void Reserved22() {}                                                    // 22
  virtual void Reserved23() {}                                                    // 23
  virtual void Reserved24() {}                                                    // 24
  virtual void Reserved25() {}                                                    // 25
  virtual void Reserved26() {}                                                    // 26
  virtual void Reserved27() {}                                                    // 27
  virtual void Reserved28() {}                                                    // 28
  virtual void Reserved29() {}                                                    // 29
  virtual void Reserved30() {}                                                    // 30
  virtual void Reserved31() {}                                                    // 31
  virtual void Reserved32() {}                                                    // 32
  virtual int32_t ShowSimWindow(void* mainWindow, int32_t flag) = 0;              // 33
  virtual void EndPlayback(int32_t zero) = 0;                                     // 34
  virtual void Reserved35() {}                                                    // 35
  virtual int32_t OnPlaybackPrefsChanged() = 0;                                   // 36
  virtual void Reserved37() {}                                                    // 37
  virtual void Reserved38() {}                                                    // 38
  virtual void Reserved39() {}                                                    // 39
  // A SimPreviewImage with its pixels, owned by the module, or null.
  virtual const void* GetPreviewImage() = 0;                                      // 40
  virtual int32_t SetDisplayToggles(bool first, bool second) = 0;                 // 41
  virtual void Reserved42() {}                                                    // 42
  virtual void Reserved43() {}                                                    // 43
  virtual void Reserved44() {}                                                    // 44
  virtual bool ProbeRender(int32_t a, int32_t b, int32_t c, int32_t count, int32_t* outA,
                           int32_t* outB, int32_t flag, intptr_t zero, void* outRecord,
                           intptr_t zero2) = 0;                                   // 45
  virtual bool SaveImage(const char* path) = 0;                                   // 46
  virtual bool PrintView(void* deviceContext, bool flag) = 0;                     // 47
  virtual bool GetViewPoint(double* point3) = 0;                                  // 48
  virtual bool DrawsGeomWindow() = 0;                                             // 49
  virtual void Reserved50() {}                                                    // 50
  virtual int32_t GetMachinePath(char* buffer) = 0;                               // 51
  virtual int32_t SetMachinePath(const char* path) = 0;                           // 52
  virtual void Reserved53() {}                                                    // 53
  virtual void Reserved54() {}                                                    // 54
  virtual bool SuppressesUserMetric() = 0;                                        // 55
  virtual bool IsStockReady(int32_t zero) = 0;                                    // 56
  virtual void Reserved57() {}                                                    // 57
  virtual int32_t RewindStock(int32_t zero) = 0;                                  // 58
  virtual int32_t ClearStock(int32_t zero) = 0;                                   // 59
  // which: 0, or 1 for render mode 4; the record is 4,042 bytes.
  virtual int32_t GetDisplaySettings(int32_t which, void* record) = 0;            // 60
  virtual int32_t SetDisplaySettings(int32_t which, const void* record) = 0;      // 61
  virtual void Reserved62() {}                                                    // 62
  virtual void Reserved63() {}                                                    // 63
  virtual void Reserved64() {}                                                    // 64
  virtual void Reserved65() {}                                                    // 65
  virtual void Reserved66() {}                                                    // 66
  virtual double GetRenderVolume(int32_t workPiece, intptr_t zero) = 0;           // 67
  virtual void Reserved68() {}                                                    // 68
  virtual void OnViewportsChanged() = 0;                                          // 69
  virtual void SetViewportState(int32_t state, intptr_t zero) = 0;                // 70
  virtual int32_t ManageCustMachComponent(void* data, int32_t code, int64_t value) = 0;  // 71
  virtual int32_t SetSimulationCallback(int32_t kind, void* proc, intptr_t user) = 0;    // 72
  virtual int32_t ClearSimulationCallback(int32_t kind, intptr_t user) = 0;              // 73
  // mode: 2 or 3 for render modes 2 and 3, 1 for render mode 4, 0 otherwise.
  virtual int32_t SetRenderPalette(bool on, int32_t mode) = 0;                    // 74
  virtual int32_t SetSimulationData(void* data, int32_t code, int64_t value) = 0; // 75
  virtual int32_t GetSimulationData(void* data, int32_t code, void* out) = 0;     // 76
  virtual int32_t AttachRenderWindow(int32_t one, void* nativeWindow, intptr_t zero) = 0;  // 77
  virtual int32_t StartRender(int32_t renderMode) = 0;                            // 78
  virtual void Reserved79() {}                                                    // 79
  virtual int32_t PreviewMessage(void* window, int32_t message, intptr_t a, intptr_t b) = 0;  // 80
  virtual void SetPlaybackState(bool first, bool second) = 0;                     // 81
  virtual int32_t FrameBufferRender(int32_t value, int64_t a, int64_t b, int64_t c) = 0;  // 82

 protected:
  ~SimSession() = default;
};

// The module's one entry point, looked up by this name.
typedef SimSession* (*GetSimSessionProc)();
