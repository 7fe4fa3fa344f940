/*
 * Turns a part file of an older trailer format into a current-format image held in memory.
 * ConvertOldPartFormat spills the file bytes into the working resource file and opens it, has
 * ConvertResourceOnlyPart rework the resources when the format is 0, and fills in the defaults
 * that the older formats lack. ComposePartFile then builds the new image from the open resource
 * file, and ReadPartImage must accept that image before the part record or the output arguments
 * are touched. Errors travel as text up to the caller, which logs them and clears ok.
 */
#include "document/part_old_formats.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/res_access.h"

namespace {

constexpr size_t kOldToolRecordSize = 349;
constexpr size_t kToolRecordSize = 357;
constexpr Size kPathHeaderSize = 73;
constexpr int16_t kPathHeaderVersion = 300;

// Empty when the folder has no number or no path. Callers append a bare file name to the result,
// so the path has to end in a separator.
std::string WorkingFolder() {
  char path[kZmkPathMax];
  const int16_t wd = GetSystemSubfolderVol();
  if (wd <= 0 || zmk_getWDPath(wd, path, sizeof path) != noErr) return {};
  return path;
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Reads width bytes, at most 8, lowest byte first: 2C 01 gives 0x012C, or 300.
uint64_t LE(const uint8_t* p, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

// The doubles lie at odd places in the records, such as byte 258, so the bits are assembled and
// copied instead of reading through a cast pointer.
double LEDouble(const uint8_t* p) {
  const uint64_t bits = LE(p, 8);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Removes a resource of the current file, protected or not.
void RemoveRes(Handle h) {
  if (!h) return;
  // A protected resource cannot be removed, so its attributes are cleared first. RemoveResource
  // only takes the entry out of the map; the memory is then ours to dispose of.
  SetResAttrs(h, 0);
  RemoveResource(h);
  DisposeHandle(h);
}

void RemoveAllOfType(ResType type) {
  // Counts down because each removal renumbers the resources behind it; removing the last one
  // leaves the lower indices valid.
  for (int16_t n = Count1Resources(type); n > 0; --n) {
    // With loading off, the data about to be thrown away is not read from disk.
    CResLoadSaver noLoad(false);
    RemoveRes(Get1IndResource(type, n));
  }
}

// Treats a handle without data like a missing resource, so callers may dereference any non-null
// result.
Handle Loaded(ResType type, int16_t id) {
  CResLoadSaver load(true);
  Handle h = Get1Resource(type, id);
  return h && *h ? h : nullptr;
}


}  // namespace

bool ConvertResourceOnlyPart(int16_t resFile, trPartInfo& info, std::string& legacyComment,
                             std::string* error) {
  CResFileSaver saver(resFile, true);
  // The Get1 and Count1 calls below see the current resource file only, so going on with another
  // file current would edit the wrong one.
  if (saver.state() != 0 || CurResFile() != resFile) {
    SetError(error, "the working copy cannot be opened");
    return false;
  }
  // Identity of a format-0 part: 'pver' 0 starting with 8 and 'pver' 1 starting with 4.
  Handle v0 = Loaded(FourCC("pver"), 0);
  Handle v1 = Loaded(FourCC("pver"), 1);
  if (!v0 || !v1 || uint8_t(**v0) != 8 || uint8_t(**v1) != 4) {
    SetError(error, "it has no old part version resources");
    return false;
  }
  // Check every record before anything changes, so a refusal changes nothing.
  Handle tools = Loaded(FourCC("tool"), 0);
  // Two records, 698 bytes, pass; 700 bytes leave a remainder of 2 and are refused.
  if (tools && GetHandleSize(tools) % Size(kOldToolRecordSize) != 0) {
    SetError(error, "its tool records are not whole");
    return false;
  }
  // Remembers a path by its resource type; the header is the resource with id -1 of that type.
  struct PathFix {
    ResType type;
  };
  std::vector<PathFix> paths;
  for (int16_t i = 1, n = Count1Resources(FourCC("pres")); i <= n; ++i) {
    CResLoadSaver load(true);
    Handle table = Get1IndResource(FourCC("pres"), i);
    if (!table || !*table) continue;
    // Each 'pres' resource is a table of four-byte resource types, zero marking an empty entry.
    // Odd bytes at the end are ignored.
    const Size count = GetHandleSize(table) / 4;
    for (Size k = 0; k < count; ++k) {
      const ResType t = ResType(LE(reinterpret_cast<uint8_t*>(*table) + 4 * k, 4));
      if (t == 0) continue;
      Handle header = Loaded(t, -1);
      if (!header) continue;  // a path without its header: nothing to cut
      // Checked here so that the resize further down can only shrink a header. A type listed twice
      // is harmless, as the second cut writes the same values again.
      if (GetHandleSize(header) < kPathHeaderSize) {
        SetError(error, "a stored path header is too short");
        return false;
      }
      paths.push_back({t});
    }
  }

  // Changes start here. The handles v0 and v1 are disposed of by this call and must not be used
  // below it.
  RemoveAllOfType(FourCC("pver"));
  RemoveAllOfType(FourCC("clos"));

  if (Handle part = Loaded(FourCC("PART"), 0)) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*part);
    const size_t size = size_t(GetHandleSize(part));
    // The text ends at its first zero byte or after 255 bytes, so an unterminated comment cannot
    // run into the fields behind it.
    legacyComment.assign(reinterpret_cast<const char*>(p),
                         strnlen(reinterpret_cast<const char*>(p), std::min<size_t>(size, 255)));
    // Each field is read only when the record is long enough to hold it; a shorter record leaves
    // the value info came in with. A units byte above 1 is stored as 1.
    if (size > 256) info.units = p[256] > 1 ? 1 : p[256];
    if (size > 257) info.carriedByte = p[257];
    if (size >= 274) {
      info.point[0] = LEDouble(p + 258);
      info.point[1] = LEDouble(p + 266);
    }
    // The third coordinate has its own test: a record of 274 to 281 bytes supplies only the first
    // two.
    if (size >= 282) info.point[2] = LEDouble(p + 274);
    RemoveRes(part);
  }
  if (Handle stock = Loaded(FourCC("STOK"), 0)) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*stock);
    if (GetHandleSize(stock) >= 48)
      for (int i = 0; i < 6; ++i) info.stock[i] = LEDouble(p + 8 * i);
    RemoveRes(stock);
  }
  SetOldFormatInfoDefaults(info);

  RemoveAllOfType(FourCC("ALOY"));
  RemoveAllOfType(FourCC("FMLY"));
  {
    // An old picture preview needs a picture interpreter; the part opens without a preview.
    CResLoadSaver noLoad(false);
    if (Handle pict = Get1Resource(FourCC("PICT"), 0)) RemoveRes(pict);
  }

  if (tools) {
    // The size was found to be a multiple of 349 above, so the division is exact: 698 bytes are 2
    // records and grow to 714.
    const size_t count = size_t(GetHandleSize(tools)) / kOldToolRecordSize;
    std::vector<uint8_t> widened(count * kToolRecordSize, 0);
    const double one = 1.0;
    uint64_t oneBits;
    // The double 1.0 is written byte by byte, lowest first, as six zero bytes, F0 and 3F, whatever
    // the byte order of the machine.
    std::memcpy(&oneBits, &one, 8);
    for (size_t i = 0; i < count; ++i) {
      uint8_t* to = widened.data() + i * kToolRecordSize;
      std::memcpy(to, *tools + i * kOldToolRecordSize, kOldToolRecordSize);
      for (int b = 0; b < 8; ++b) to[kOldToolRecordSize + b] = uint8_t(oneBits >> (8 * b));
    }
    // The same resource keeps its name and attributes; only its data grows.
    SetHandleSize(tools, Size(widened.size()));
    // Has to come before the copy: if the block could not grow, the widened records would run past
    // its end.
    if (MemError() != noErr) {
      SetError(error, "no memory for the tool records");
      return false;
    }
    if (!widened.empty()) std::memcpy(*tools, widened.data(), widened.size());
    ChangedResource(tools);
  }

  for (const PathFix& fix : paths) {
    Handle header = Loaded(fix.type, -1);
    if (!header) continue;
    SetHandleSize(header, kPathHeaderSize);
    uint8_t* p = reinterpret_cast<uint8_t*>(*header);
    // 300 is 0x012C, so byte 71 becomes 2C and byte 72, the last of the header, becomes 01.
    p[71] = uint8_t(kPathHeaderVersion & 0xff);
    p[72] = uint8_t(kPathHeaderVersion >> 8);
    ChangedResource(header);
  }

  // Writes the changed map and data to disk now, so that a write error shows up here and stops the
  // conversion.
  UpdateResFile(resFile);
  if (OSErr err = ResError(); err != noErr) {
    SetError(error, "the working copy cannot be written (error " + std::to_string(err) + ")");
    return false;
  }
  return true;
}

bool ConvertOldPartFormat(const std::vector<uint8_t>& file, const PartImage& image, trPart& part,
                          bool& ok, std::vector<uint8_t>& rewritten, PartImage& rewrittenImage) {
  if (image.formatVersion >= kPartFileFormatVersion) return false;
  const std::string folder = WorkingFolder();
  if (folder.empty()) {
    ok = false;
    return true;
  }
  const std::string work = folder + kWorkingResFileName;
  const std::string scratch = folder + kRewrittenPartFileName;
  if (CreateWorkingResFile() != noErr) {
    ok = false;
    return true;
  }
  // The working copy takes the whole file: the resource part ends where its own extent says.
  {
    FILE* f = std::fopen(work.c_str(), "wb");
    // Both the write and the close are checked, because buffered bytes may reach the disk, and
    // fail, only at the close.
    const bool written = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!written) ok = false;
  }
  CResFileSaver saver(true);
  // The caller must pass ok as true: it is only ever cleared in here, and a false value skips the
  // open and ends in the failure branch below.
  const int16_t ref = ok ? openresfile(work.c_str(), fsRdWrPerm) : int16_t(-1);
  if (ref <= 0) {
    ::unlink(work.c_str());
    ok = false;
    return true;
  }

  // Works on copies, so a failure further down leaves the caller's part record as it was.
  trPartInfo info = image.info;
  std::string legacy = image.legacyComment;
  std::string why;
  if (image.formatVersion <= 0 && !ConvertResourceOnlyPart(ref, info, legacy, &why)) {
    KvLogInfo("old part: %s", why.c_str());
    CloseResFile(ref);
    ::unlink(work.c_str());
    ok = false;
    return true;
  }
  // The defaults add up by age: format 1 gets material keys and tolerances, format 3 only
  // tolerances, format 5 neither.
  if (image.formatVersion <= 1) {
    SetDefaultMaterialKeys(info);
  }
  if (image.formatVersion <= 4) SetDefaultPartTolerances(info);

  PartFileContent content;
  content.info = info;
  if (image.previewSize > 0)
    content.preview.assign(file.begin() + long(image.previewOffset),
                           file.begin() + long(image.previewOffset + image.previewSize));
  std::vector<uint8_t> out;
  // Only the file format moves up. The part version is passed on unchanged, so the later resource
  // upgrade still knows where to start.
  const bool composed = ComposePartFile(ref, scratch.c_str(), content, kPartFileFormatVersion,
                                        image.partVersion, out, &why);
  // Composing reads from the open working copy, so it is closed only now. The result is wholly in
  // memory, and both scratch files can go even after a failure.
  CloseResFile(ref);
  ::unlink(work.c_str());
  ::unlink(scratch.c_str());
  PartImage again;
  PartReadFault fault;
  if (!composed || !ReadPartImage(out.data(), out.size(), again, fault, &why)) {
    KvLogInfo("old part: the rewrite failed: %s", why.c_str());
    ok = false;
    return true;
  }
  // Nothing can fail from here on, so the results are handed over together.
  rewritten.swap(out);
  rewrittenImage = std::move(again);
  part.info = info;
  // Clearing first and copying at most 255 bytes keeps the comment zero-terminated.
  std::memset(part.legacyComment, 0, sizeof part.legacyComment);
  std::memcpy(part.legacyComment, legacy.data(),
              std::min(legacy.size(), sizeof part.legacyComment - 1));
  return true;
}
