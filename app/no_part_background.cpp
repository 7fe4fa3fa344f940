/*
 * Chooses, loads and centres the picture shown behind everything while no part is open, unless a
 * ready start-screen module does the drawing. One picture is held in gPicture: loading releases
 * the old one and tries the sources in turn, and drawing uses whatever is held. The start-up step
 * loads it only when none is held, so a changed folder or screen size takes effect through
 * ReloadNoPartPicture.
 */
#include "app/no_part_background.h"

#include <cstdlib>

#include "app/startup_hooks.h"
#include "app/window_helpers.h"
#include "platform/bmp_image.h"
#include "platform/memory.h"
#include "services/folders.h"
#include "services/log.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/uistate/start_screen.h"

namespace {

constexpr int16_t kBackgroundWindow = 0;
constexpr int16_t kLargePict = 998;
constexpr int16_t kFallbackPict = 1000;

// Owned here: it is either built from a file or a private copy, so it can be killed without
// touching a resource.
PicHandle gPicture = nullptr;
void* (*gNativeHandleOf)(WindowPtr) = nullptr;
std::string gFolder;

std::string PictureFolder() {
  // A folder set by the caller gets a closing slash if it lacks one, because the file name is
  // appended directly. An empty result makes the loader skip the file.
  if (!gFolder.empty()) return gFolder.back() == '/' ? gFolder : gFolder + "/";
  char folder[kZmkPathMax];
  if (qv_GetFolderPath(0, folder, int32_t(sizeof folder)) != 0) return {};
  return folder;
}

// The picture of a whole BMP file; null for a missing or damaged one.
PicHandle PictureFromBmp(const std::string& path) {
  BmpImage image;
  std::string error;
  if (!ReadBmpFile(path, &image, &error)) {
    KvLogDebug("no-part picture %s not used: %s", path.c_str(), error.c_str());
    return nullptr;
  }
  // Rect runs top, left, bottom, right, so a 640 by 480 image gives {0, 0, 480, 640}.
  const Rect frame{0, 0, int16_t(image.height), int16_t(image.width)};
  // Four bytes a pixel make the row length: 640 pixels take 2560 bytes.
  return NewPictureFromPixels(&frame, 32, image.pixels.data(), image.width * 4, false);
}

// A copy of a resource picture: the resource's handle goes when its file closes, while the
// background may be drawn again later (a part closed, the screen redrawn).
PicHandle OwnCopy(PicHandle resource) {
  if (!resource || !*resource) return nullptr;
  Handle copy = reinterpret_cast<Handle>(resource);
  // HandToHand puts the new handle into copy; the resource's own handle stays as it was.
  if (HandToHand(&copy) != noErr) return nullptr;
  return reinterpret_cast<PicHandle>(copy);
}

}  // namespace

std::string NoPartPictureFile(int32_t right, int32_t bottom) {
  // For 800 by 600 the distances are 160 and 424, so the small file is taken; for 1024 by 768 they
  // are 384 and 256, so the large one. A tie goes to the large file.
  return std::abs(right - 640) < std::abs(bottom - 1024) ? "flavor/640.bmp" : "flavor/1024.bmp";
}

PicHandle NoPartPicture() { return gPicture; }

void ReleaseNoPartPicture() {
  // Ours whatever it came from: a file's picture or a copy of the resource.
  if (gPicture) KillPicture(gPicture);
  gPicture = nullptr;
}

PicHandle LoadNoPartPicture() {
  // The fallbacks below test gPicture for null, so the old picture has to be gone first.
  ReleaseNoPartPicture();
  const Rect screen = (**GetMainDevice()).gdRect;
  const std::string name = NoPartPictureFile(screen.right, screen.bottom);
  const std::string folder = PictureFolder();
  if (!folder.empty()) gPicture = PictureFromBmp(folder + name);
  // Only the large file has this middle step; a missing small file goes straight to the last
  // fallback.
  if (!gPicture && name == "flavor/1024.bmp") gPicture = OwnCopy(GetPictFromResFiles(kLargePict));
  if (!gPicture) gPicture = OwnCopy(GetPictFromResFiles(kFallbackPict));
  return gPicture;
}

void DrawNoPartBackground() {
  WindowPtr w = GetWindowOfNumber(kBackgroundWindow);
  if (!w) return;
  const Rect r = GetWindowFullRect(kBackgroundWindow, false);
  GrafPtr saved = nullptr;
  // The caller's port is put back at the end, whichever branch has drawn.
  GetPort(&saved);
  SetPortSlot(kBackgroundWindow);
  StartScreenModule& module = GetStartScreenModule();
  if (IsStartScreenModuleReady(module)) {
    module.drawNoPartBG(gNativeHandleOf ? gNativeHandleOf(w) : nullptr);
  } else if (gPicture && *gPicture) {
    // The whole window is painted first, since the picture may not cover it. With neither module
    // nor picture nothing is drawn.
    PaintRect(&r);
    Rect f = (**gPicture).picFrame;
    const int16_t pw = int16_t(f.right - f.left);
    const int16_t ph = int16_t(f.bottom - f.top);
    // A 640 wide picture in a 1000 wide window starts 180 in from the left; in a 600 wide one it
    // starts at -20 and overhangs both sides equally.
    const int16_t dh = int16_t(r.left + ((r.right - r.left) - pw) / 2);
    const int16_t dv = int16_t(r.top + ((r.bottom - r.top) - ph) / 2);
    const Rect at{dv, dh, int16_t(dv + ph), int16_t(dh + pw)};
    DrawPicture(gPicture, &at);
  }
  SetPort(saved);
}

void ReloadNoPartPicture() {
  LoadNoPartPicture();
  DrawNoPartBackground();
}

void SetNoPartNativeHandleProc(void* (*proc)(WindowPtr window)) { gNativeHandleOf = proc; }
void SetNoPartPictureFolder(const std::string& folder) { gFolder = folder; }

void WireNoPartBackground() {
  // A step registered before (a test's) stays.
  if (IsAppStepRegistered("ShowStartScreenBackground")) return;
  RegisterAppStep("ShowStartScreenBackground", [] {
    if (!NoPartPicture()) LoadNoPartPicture();
    DrawNoPartBackground();
    return true;
  });
}
