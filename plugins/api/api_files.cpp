/*
 * Answers plug-in requests about import file types, writes 8-bit images as BMP files and saves the
 * open part under a path. The filter query walks a fixed table and counts only the rows whose
 * presence test passes, using replaceable tests held in one shared set. The image path goes from
 * the plug-in's plain record through a pixel map to a byte buffer built in memory, which reaches
 * the disk in one write. Failures come back as negative codes, with arguments checked before files
 * are touched.
 */
#include "plugins/api/api_files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "document/partio/part_document.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/progress.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/exchange/import_kinds.h"

namespace {

// Shared by every filter query and not locked. A null member falls through to the program's own
// test, so a caller may replace one answer and keep the rest.
ImportFilterSeams gSeams;

bool ExchangeOpen() { return gSeams.exchange ? gSeams.exchange() : refnums.exchangeRefNum > 0; }
bool ModellerLoaded() { return gSeams.modeller ? gSeams.modeller() : IsModellerLoaded(); }
bool CatiaReader() { return gSeams.catia ? gSeams.catia() : IsCatiaReaderAvailable(); }
bool VdaReader() { return gSeams.vda ? gSeams.vda() : IsVdaReaderAvailable(); }

struct FilterRow {
  int16_t nameEntry;  // of string list 6
  int32_t slot;       // of the default extension table
  // Asked anew on each query, so a filter's index can shift when a module or resource file becomes
  // available.
  bool (*present)();
};

bool Never() { return false; }
bool Catia() { return ExchangeOpen() && ModellerLoaded() && CatiaReader(); }
bool Vda() { return ExchangeOpen() && ModellerLoaded() && VdaReader(); }

// In the order the open dialog lists them: SAT, CATIA, DXF, IGES, body files, text, VDA.
constexpr FilterRow kFilters[] = {
    {20, 5, Never}, {62, 11, Catia}, {17, 2, ExchangeOpen}, {16, 1, ExchangeOpen},
    {19, 4, ModellerLoaded}, {18, 3, ExchangeOpen}, {52, 8, Vda},
};

// out must have room for 256 bytes. The length scan stops at 255, so a longer text is cut and
// still ends in a NUL.
void CopyCapped(const char* text, char* out) {
  const size_t n = strnlen(text, 255);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// Low byte first, whatever the host's byte order, as BMP fields require: 1078 (0x0436) is stored
// as 36 04.
void PutU16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}

}  // namespace

void SetImportFilterSeams(const ImportFilterSeams& seams) { gSeams = seams; }

int32_t GetDefaultImportFilter(char* name256, char* extensions256, int32_t index, int32_t* count) {
  if (!name256 && !count) return -1;
  int32_t n = 0;
  const FilterRow* chosen = nullptr;
  for (const FilterRow& f : kFilters) {
    if (!f.present()) continue;
    // index counts present filters, not table rows. With the exchange file open, the modeller
    // loaded and neither reader available, DXF is 0, IGES 1, body files 2 and text 3; index 4
    // leaves chosen null and gives -2.
    if (n == index) chosen = &f;
    ++n;
  }
  // A non-null count takes precedence: the name and extension buffers are then not written, even
  // when supplied.
  if (count) {
    *count = n;
    return 0;
  }
  if (index < 0 || !chosen) return -2;
  char text[256] = {};
  getlocalresstr(text, 6, chosen->nameEntry);
  text[255] = '\0';
  CopyCapped(text, name256);
  if (extensions256) {
    char ext[kImportExtensionEntrySize + 1];
    CopyCapped(ImportExtensionEntry(chosen->slot, ext), extensions256);
  }
  return 0;
}

bool LoadImagePalette(uint8_t table[1024]) {
  // 'pltt': a 16-bit count, 14 bytes, then 16 bytes per colour (red, green, blue, 16 bits each).
  Handle h = GetResource(FourCC("pltt"), 5);
  if (!h || !*h) return false;
  const Size size = GetHandleSize(h);
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  // The count sits in the first 16 bytes, so the size is tested before it is read. A full table
  // needs 16 + 256 * 16 = 4112 bytes.
  if (size < 16) return false;
  const int32_t count = int16_t(p[0] | (p[1] << 8));
  if (count != 256 || size < 16 + 256 * 16) return false;
  for (int32_t i = 0; i < 256; ++i) {
    const uint8_t* e = p + 16 + 16 * i;
    // The high byte of each 16-bit component, little-endian in the record.
    table[4 * i + 0] = e[5];
    table[4 * i + 1] = e[3];
    table[4 * i + 2] = e[1];
    table[4 * i + 3] = 0;
  }
  return true;
}

int32_t WriteOffscreenBmp(const char* path, const PixMap* image) {
  if (!image || !path || image->pixelSize != 8 || !image->baseAddr) return -1;
  // The palette is checked before anything is created, so a refusal leaves no file.
  uint8_t palette[1024];
  if (!LoadImagePalette(palette)) return -1;
  const int32_t width = image->bounds.right - image->bounds.left;
  const int32_t height = image->bounds.bottom - image->bounds.top;
  // The top two bits of rowBytes are flags, not length: 0x8064 means 100 bytes per row.
  const int32_t rowBytes = image->rowBytes & 0x3FFF;
  const int32_t copied = width * image->pixelSize / 8;
  // Rejects empty or inverted bounds, and a width beyond the row length, which would make the row
  // copy below read past the end of a source row.
  if (width <= 0 || height <= 0 || copied > rowBytes) return -1;

  // A BMP reader takes every row as padded to 4 bytes: the source's rows are written with that
  // padding, zeros beyond the pixels in use.
  const int32_t stride = (rowBytes + 3) & ~3;
  std::vector<uint8_t> b;
  // 1078 is where the pixels start: 14 bytes of file header, 40 of info header and 1024 of
  // palette.
  b.reserve(size_t(1078 + height * stride));
  b.push_back('B');
  b.push_back('M');
  PutU32(b, uint32_t(1078 + height * stride));
  PutU16(b, 0);
  PutU16(b, 0);
  PutU32(b, 1078);
  PutU32(b, 40);
  PutU32(b, uint32_t(width));
  PutU32(b, uint32_t(height));
  PutU16(b, 1);
  PutU16(b, uint32_t(image->pixelSize));
  PutU32(b, 0);
  PutU32(b, uint32_t(height * stride));
  PutU32(b, 3780);
  PutU32(b, 3780);
  PutU32(b, 0);
  PutU32(b, 0);
  b.insert(b.end(), palette, palette + 1024);
  const auto* pixels = reinterpret_cast<const uint8_t*>(image->baseAddr);
  // The positive height in the header declares a bottom-up image, so the last source row is
  // written first.
  for (int32_t r = height - 1; r >= 0; --r) {
    const uint8_t* row = pixels + size_t(r) * size_t(rowBytes);
    b.insert(b.end(), row, row + copied);
    b.insert(b.end(), size_t(stride - copied), uint8_t(0));
  }

  // The temporary file sits beside the target, so the rename stays within one folder and an
  // existing target is replaced only by a complete file.
  const std::string tmp = std::string(path) + ".kvtmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return -2;
  const bool written = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // Closing flushes buffered data and can fail by itself, so its result counts too. It is a
  // separate statement so that the file is closed even after a short write.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(tmp.c_str(), path) != 0) {
    unlink(tmp.c_str());
    return -2;
  }
  return 0;
}

int32_t SavePartAsForApi(const char* path, int32_t mode) {
  if (!path || !*path || !ApiPartOpen()) return -1;
  const std::string full = path;
  const size_t slash = full.rfind('/');
  const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
  // A path ending in '/' leaves an empty name. The 255 limit comes from the single length byte of
  // the counted string below.
  if (name.empty() || name.size() > 255) return -1;
  int16_t folder = 0;
  if (slash == std::string::npos) {
    folder = GetCatVol();
  } else {
    // The slash is kept so that a file directly under the root gives "/" and not an empty folder.
    const std::string dir = full.substr(0, slash + 1);
    char here[kZmkPathMax];
    // The folder must exist and be enterable, as making it current would show.
    if (!OSKGetCurrentDirectory(here, sizeof here) || !OSKSetCurrentDirectory(dir.c_str())) return -1;
    OSKSetCurrentDirectory(here);
    folder = zmk_storeWD(dir.c_str());
  }
  if (folder == 0) return -1;
  Str255 counted{};
  // A counted string holds its length in byte 0 and the characters from byte 1, without needing a
  // NUL; 255 characters exactly fill the 256 bytes.
  counted[0] = uint8_t(name.size());
  std::memcpy(counted + 1, name.data(), name.size());
  const bool saved = mode == 0 ? SavePartAs(counted, folder) : SaveCopyOfPart(counted, folder, mode);
  return saved ? 0 : -2;
}

int32_t qv_SavePartAsForApi(const char* path, int32_t mode) { return SavePartAsForApi(path, mode); }

int32_t qv_WriteOffscreenBmp(const char* path, const qv_OffscreenImage* image) {
  if (!image || !image->pixels) return -1;
  const int32_t rowBytes = image->rowBytes & 0x3FFF;
  if (rowBytes == 0 || image->pixelSize != 8) return -1;
  // The plug-in's record is plain C; the writer takes the toolbox's pixel map.
  PixMap map{};
  map.baseAddr = reinterpret_cast<Ptr>(const_cast<void*>(image->pixels));
  // The high bit marks the record as a pixel map in QuickDraw; WriteOffscreenBmp masks it off
  // again, so 100 becomes 0x8064 and then 100.
  map.rowBytes = int16_t(0x8000 | rowBytes);
  map.bounds = Rect{image->top, image->left, image->bottom, image->right};
  map.pixelSize = int16_t(image->pixelSize);
  map.cmpCount = 1;
  map.cmpSize = int16_t(image->pixelSize);
  return WriteOffscreenBmp(path, &map);
}
