#include "toolkit/pictures/pic_cache.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/pictures/bitmap_pictures.h"
#include "toolkit/toolkit_hooks.h"

#include <cstdio>

namespace {

std::map<std::string, PixMapHandle>& NamedBitmaps() {
  static std::map<std::string, PixMapHandle> m;
  return m;
}

// Makes a file current for a scope and puts the caller's back at its end.
class CurrentResFile {
 public:
  CurrentResFile() : saved_(CurResFile()) {}
  ~CurrentResFile() { UseResFile(saved_); }
  CurrentResFile(const CurrentResFile&) = delete;
  CurrentResFile& operator=(const CurrentResFile&) = delete;

 private:
  int16_t saved_;
};

}  // namespace

std::string PicCacheName(int16_t id) {
  char name[32];
  std::snprintf(name, sizeof name, "ZMKPIC-%d", int(id));
  return name;
}

void RegisterNamedBitmap(const std::string& name, PixMapHandle bitmap) {
  if (bitmap)
    NamedBitmaps()[name] = bitmap;
  else
    NamedBitmaps().erase(name);
}

PixMapHandle FindNamedBitmap(const std::string& name) {
  auto it = NamedBitmaps().find(name);
  return it == NamedBitmaps().end() ? nullptr : it->second;
}

void ClearNamedBitmaps() { NamedBitmaps().clear(); }

PicHandle GetPictFromLayers(int16_t id) {
  CurrentResFile current;
  const ToolkitHooks& hooks = GetToolkitHooks();
  const int16_t images = hooks.imagesFile ? hooks.imagesFile() : int16_t(-1);
  // Each file alone: a chained look-up from one file would also reach the files opened before it.
  const int16_t files[] = {refnums.flavorRefNum, refnums.lumStrRefNum, refnums.wizardRefNum, gTextFileRefs.branches,
                           images};
  for (int16_t file : files) {
    if (file <= 0) continue;
    UseResFile(file);
    if (CurResFile() != file) continue;
    if (Handle h = Get1Resource(FourCC("PICT"), id)) return reinterpret_cast<PicHandle>(h);
  }
  return nullptr;
}

PicCache::~PicCache() { Clear(); }

void PicCache::Clear() {
  for (auto& [name, pic] : map_)
    if (pic) DisposeHandle(reinterpret_cast<Handle>(pic));
  map_.clear();
}

PicHandle PicCache::Get(int16_t id) {
  const std::string name = PicCacheName(id);
  if (auto it = map_.find(name); it != map_.end()) return it->second;
  PicHandle pic = nullptr;
  if (PixMapHandle bitmap = FindNamedBitmap(name)) pic = TKBitmapToPict(bitmap);
  if (!pic) {
    // The cache keeps a copy of its own: the resource goes when its file is closed or purged,
    // and an entry is never looked up again.
    if (PicHandle res = GetPictFromLayers(id); res && *res) {
      Handle copy = reinterpret_cast<Handle>(res);
      if (HandToHand(&copy) == noErr) pic = reinterpret_cast<PicHandle>(copy);
    }
  }
  // A damaged picture (a BMP body whose headers do not fit its bytes, a body of neither format)
  // is kept as a failure: nothing is drawn from it, and it is told once.
  if (pic && CheckPicture(pic) != noErr) {
    KvLogInfo("picture %d is damaged and is not drawn", int(id));
    DisposeHandle(reinterpret_cast<Handle>(pic));
    pic = nullptr;
  }
  map_[name] = pic;
  return pic;
}

PicCache gPicCache;

PicHandle TKGetCachedPict(int16_t id) { return gPicCache.Get(id); }
