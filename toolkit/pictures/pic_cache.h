#pragma once
// The program's picture cache: pictures by id for the self-drawn dialog items. The first look-up
// of an id asks the program's own named bitmaps ("ZMKPIC-<id>", turned into a picture holding a
// BMP image), then the 'PICT' resources of the layered files; the answer, a failure included, is
// kept for the rest of the run, so an id found nowhere is searched for once. A picture found
// damaged (CheckPicture) is logged once and kept as a failure.
//
// The program module ships no bitmap resources: the named bitmaps are a registry that is empty
// unless something registers one (a plug-in, a test).
#include "platform/quickdraw.h"

#include <cstdint>
#include <map>
#include <string>

class PicCache {
 public:
  PicCache() = default;
  // Empties the map; the cache's copies of the pictures go with it.
  virtual ~PicCache();
  PicCache(const PicCache&) = delete;
  PicCache& operator=(const PicCache&) = delete;

  // The picture of the id (null when none was found, now or at the first look-up). The handle
  // stays the cache's: callers draw it and never dispose of it.
  PicHandle Get(int16_t id);
  // Forgets every entry (tests that close the files the pictures came from).
  void Clear();
  size_t EntryCount() const { return map_.size(); }

 private:
  std::map<std::string, PicHandle> map_;
};

// The name of picture id n among the named bitmaps: "ZMKPIC-<n>".
std::string PicCacheName(int16_t id);

// The registry of named bitmaps the cache asks first. The bitmap stays the caller's and must
// live while it is registered; a null bitmap removes the name.
void RegisterNamedBitmap(const std::string& name, PixMapHandle bitmap);
PixMapHandle FindNamedBitmap(const std::string& name);
void ClearNamedBitmaps();

// 'PICT' id from the flavour, language, wizard, branch override (when open) and images files,
// each file alone, the first found; null when none has it. The current resource file is kept.
PicHandle GetPictFromLayers(int16_t id);

// The program's cache, made before the entry and emptied at exit.
extern PicCache gPicCache;
// gPicCache.Get(id).
PicHandle TKGetCachedPict(int16_t id);
