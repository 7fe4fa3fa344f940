// Pictures of our own format (see quickdraw.h) and the PackBits scheme their rows use.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bmp_image.h"
#include "platform/memory.h"
#include "platform/quickdraw_internal.h"
#include "platform/toolbox_util.h"

namespace qdi {
namespace {

// Builds, checks and draws pictures held in handles. DrawPicture and CheckPicture both go through
// ReadPicture, which validates the whole body and hands BMP bodies to ReadBmpBody. Pictures are
// written by WritePicture, fed either with the caller's pixels by NewPictureFromPixels or with the
// port's pixels by ClosePicture through RowsFrom. OpenPicture must come before ClosePicture: the
// port's picSave links the two, and the picture's content is whatever the port holds inside the
// frame at the moment of closing. The public calls report their outcome through SetError.
constexpr uint32_t kPicMagic = FourCC("KVPC");
constexpr uint8_t kPicVersion = 1;
constexpr size_t kHeaderSize = sizeof(Picture);
constexpr size_t kPicHeadSize = 10;  // the 16-bit size and the frame, before any body
constexpr int64_t kMaxPicturePixels = int64_t(1) << 26;  // 8192 x 8192: more is refused, not allocated

// Keeps only the low 16 bits, low byte first, so -2 is stored as FE FF and Get16 reads it back as
// -2. The vector must already reach at + 2, as nothing is grown here.
void Put16(std::vector<uint8_t>& out, size_t at, int32_t v) {
  out[at] = uint8_t(v & 0xFF);
  out[at + 1] = uint8_t((uint32_t(v) >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + size_t(k)] = uint8_t((v >> (8 * k)) & 0xFF);
}
int16_t Get16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// What a reader learned about a picture. Both readers fill a local copy and assign it to the
// caller's only once every check has passed, so a failed read leaves the caller's copy untouched.
struct PicInfo {
  Rect frame;
  int16_t depth;
  int32_t width;
  int32_t height;
  int32_t rowBytes;  // raw bytes of one row
  // 0 means raw rows, 1 means each row is PackBits data behind a 16-bit count.
  uint8_t encoding;
};

// A picture whose body after the 10-byte head is a BMP file. The head's 16-bit size cannot tell
// bodies of 32 KB or more, so the body's length is the handle's size less the head, and every
// header of the file is checked against that length before a pixel is read. The frame must be
// the image's size. Rows come out as 32-bit 0x00RRGGBB words, top row first.
bool ReadBmpBody(const uint8_t* p, size_t size, PicInfo* info, std::vector<uint8_t>* rows) {
  PicInfo in{};
  in.frame = Rect{Get16(p + 2), Get16(p + 4), Get16(p + 6), Get16(p + 8)};
  BmpImage img;
  std::string error;
  if (!DecodeBmp(p + kPicHeadSize, size - kPicHeadSize, &img, &error)) return false;
  // Subtracts as 32-bit values, since the 16-bit edges can lie up to 65535 apart. A frame with top
  // 0, left 0, bottom 480, right 640 accepts only a 640 x 480 image.
  if (img.width != int32_t(in.frame.right) - in.frame.left || img.height != int32_t(in.frame.bottom) - in.frame.top)
    return false;
  if (int64_t(img.width) * img.height > kMaxPicturePixels) return false;
  in.depth = 32;
  in.encoding = 0;
  in.width = img.width;
  in.height = img.height;
  in.rowBytes = img.width * 4;
  if (rows) {
    rows->resize(img.pixels.size() * 4);
    std::memcpy(rows->data(), img.pixels.data(), rows->size());  // little-endian words (quickdraw.cpp)
  }
  *info = in;
  return true;
}

// Checks the header and every row; fills rows (rowBytes apart) when `rows` is given.
bool ReadPicture(PicHandle pic, PicInfo* info, std::vector<uint8_t>* rows) {
  // Covers both a missing handle and one whose block pointer is null.
  if (pic == nullptr || *pic == nullptr) return false;
  Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*pic);
  // The two bytes after the head choose the format, so this test has to come before the header
  // size check: a BMP body carries none of the fields read further down.
  if (size >= Size(kPicHeadSize + 2) && p[kPicHeadSize] == 'B' && p[kPicHeadSize + 1] == 'M')
    return ReadBmpBody(p, size_t(size), info, rows);
  if (size < Size(kHeaderSize)) return false;
  PicInfo in{};
  in.frame = Rect{Get16(p + 2), Get16(p + 4), Get16(p + 6), Get16(p + 8)};
  uint32_t magic = Get32(p + 10);
  uint8_t version = p[14];
  in.depth = p[15];
  in.encoding = p[16];
  // Width and height are read as signed 16-bit values, so a stored 0x8000 or more turns negative
  // and is refused by the check for <= 0 below.
  in.width = Get16(p + 18);
  in.height = Get16(p + 20);
  if (magic != kPicMagic || version != kPicVersion || (in.depth != 8 && in.depth != 32) || in.encoding > 1)
    return false;
  if (in.width <= 0 || in.height <= 0 || in.width != int32_t(in.frame.right) - in.frame.left ||
      in.height != int32_t(in.frame.bottom) - in.frame.top)
    return false;
  // Bounds the allocation that follows: at 4 bytes a pixel the limit gives 268435456 bytes, so the
  // size also fits a signed 32-bit count.
  if (int64_t(in.width) * in.height > kMaxPicturePixels) return false;
  in.rowBytes = in.width * (in.depth / 8);
  size_t total = size_t(in.rowBytes) * size_t(in.height);
  const uint8_t* data = p + kHeaderSize;
  size_t avail = size_t(size) - kHeaderSize;
  if (in.encoding == 0) {
    // Raw data must match exactly, with neither missing nor trailing bytes: 100 x 50 at depth 8
    // needs 5000, at depth 32 it needs 20000.
    if (avail != total) return false;
    if (rows) rows->assign(data, data + total);
  } else {
    // Without a caller's buffer the rows are still unpacked, into scratch, because unpacking is
    // how the packed data gets checked.
    std::vector<uint8_t> scratch;
    std::vector<uint8_t>& out = rows ? *rows : scratch;
    out.assign(total, 0);
    size_t at = 0;
    for (int32_t y = 0; y < in.height; ++y) {
      // `at` never passes `avail`, so this unsigned subtraction cannot wrap; the test on count
      // below keeps that true for the next row.
      if (avail - at < 2) return false;
      // The cast undoes Get16's sign: the bytes 00 90 mean 36864, not -28672.
      size_t count = uint16_t(Get16(data + at));
      at += 2;
      if (count > avail - at) return false;
      int32_t used = UnpackBitsChecked(data + at, int32_t(count), out.data() + size_t(y) * size_t(in.rowBytes),
                                       in.rowBytes);
      // The unpacker must report exactly the row's count, otherwise the count and the data
      // disagree and the picture is refused.
      if (used != int32_t(count)) return false;
      at += count;
    }
    if (at != avail) return false;
  }
  *info = in;
  return true;
}

// Assembles the complete picture in a vector first, so a failure before SetHandleSize leaves the
// handle as it was. rowBytes is what gets stored per row, while srcStride is the step between
// source rows and may be larger.
bool WritePicture(PicHandle pic, const Rect& frame, int16_t depth, const uint8_t* rawRows, int32_t rowBytes,
                  int32_t srcStride, bool compress) {
  int32_t width = int32_t(frame.right) - frame.left, height = int32_t(frame.bottom) - frame.top;
  std::vector<uint8_t> out(kHeaderSize, 0);
  if (compress) {
    std::vector<uint8_t> packed(size_t(PackBitsMaxSize(rowBytes)));
    for (int32_t y = 0; y < height; ++y) {
      int32_t n = PackBitsChecked(rawRows + size_t(y) * size_t(srcStride), rowBytes, packed.data(),
                                  int32_t(packed.size()));
      if (n < 0 || n > 0xFFFF) return false;  // a row of more than 64 KB packed does not fit its count
      size_t at = out.size();
      out.resize(at + 2);
      Put16(out, at, n);
      out.insert(out.end(), packed.begin(), packed.begin() + n);
    }
  } else {
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = rawRows + size_t(y) * size_t(srcStride);
      out.insert(out.end(), row, row + rowBytes);
    }
  }
  if (out.size() > size_t(INT32_MAX)) return false;
  // Only the low 16 bits fit here: a picture of 70000 bytes stores 4464. ReadPicture therefore
  // relies on the handle's size and ignores this field.
  Put16(out, 0, int32_t(out.size() & 0xFFFF));
  Put16(out, 2, frame.top);
  Put16(out, 4, frame.left);
  Put16(out, 6, frame.bottom);
  Put16(out, 8, frame.right);
  Put32(out, 10, kPicMagic);
  out[14] = kPicVersion;
  out[15] = uint8_t(depth);
  out[16] = compress ? 1 : 0;
  Put16(out, 18, width);
  Put16(out, 20, height);
  Handle h = reinterpret_cast<Handle>(pic);
  SetHandleSize(h, Size(out.size()));
  if (MemError() != noErr || GetHandleSize(h) != Size(out.size())) return false;
  // Dereferences the handle only after the resize, which may have moved its block.
  std::memcpy(*h, out.data(), out.size());
  return true;
}

// Raw rows of a picture of the given depth from any pixels (outside the target: white).
std::vector<uint8_t> RowsFrom(const PixTarget& t, const Rect& frame, int16_t depth) {
  int32_t width = int32_t(frame.right) - frame.left, height = int32_t(frame.bottom) - frame.top;
  int32_t bpp = depth / 8;
  std::vector<uint8_t> rows(size_t(width) * size_t(height) * size_t(bpp));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Goes from frame coordinates to port coordinates to a pixel offset in the target: with
      // frame.left 10, x 5 and bounds.left -20, px is 35.
      int64_t px = int64_t(frame.left) + x - t.bounds.left, py = int64_t(frame.top) + y - t.bounds.top;
      bool inside = t.valid() && px >= 0 && py >= 0 && px < t.width && py < t.height;
      uint8_t* out = rows.data() + (size_t(y) * size_t(width) + size_t(x)) * size_t(bpp);
      if (depth == 8) {
        // Equal depths copy the index unchanged; going through RGB and NearestIndex could pick
        // another index of the same colour.
        if (inside && t.depth == 8) *out = t.base[size_t(py) * size_t(t.stride) + size_t(px)];
        else *out = inside ? NearestIndex(ReadRGB(t, int32_t(px), int32_t(py))) : 0;
      } else {
        uint32_t v = inside ? ReadRGB(t, int32_t(px), int32_t(py)) : 0xFFFFFF;
        // Stores the word low byte first, so 0x112233 becomes 33 22 11 00, the same layout
        // ReadBmpBody produces.
        out[0] = uint8_t(v);
        out[1] = uint8_t(v >> 8);
        out[2] = uint8_t(v >> 16);
        out[3] = 0;
      }
    }
  }
  return rows;
}

PicHandle NewPictureHandle() {
  Handle h = NewHandleClear(kHeaderSize);
  if (h == nullptr) SetError(memFullErr);
  return reinterpret_cast<PicHandle>(h);
}

}  // namespace
}  // namespace qdi

using namespace qdi;

// Passes no row buffer, so the picture is validated in full, packed rows included, and the pixels
// are dropped.
OSErr CheckPicture(PicHandle pic) {
  PicInfo info;
  OSErr err = ReadPicture(pic, &info, nullptr) ? OSErr(noErr) : OSErr(badPictureErr);
  SetError(err);
  return err;
}

PicHandle NewPictureFromPixels(const Rect* frame, int16_t depth, const void* pixels, int32_t rowBytes,
                               bool compress) {
  if (frame == nullptr || pixels == nullptr || EmptyRect(frame) || (depth != 8 && depth != 32)) {
    SetError(paramErr);
    return nullptr;
  }
  int32_t width = int32_t(frame->right) - frame->left, height = int32_t(frame->bottom) - frame->top;
  // A stride wider than the row is allowed: at width 100 and depth 32 a row needs 400 bytes, and
  // with a stride of 416 the 16 padding bytes are left out of the picture.
  if (int64_t(width) * height > kMaxPicturePixels || rowBytes < width * (depth / 8)) {
    SetError(paramErr);
    return nullptr;
  }
  // Words 0x00RRGGBB in memory are their little-endian bytes on this host (asserted in quickdraw.cpp).
  PicHandle pic = NewPictureHandle();
  if (pic == nullptr) return nullptr;
  if (!WritePicture(pic, *frame, depth, static_cast<const uint8_t*>(pixels), width * (depth / 8), rowBytes,
                    compress)) {
    // The half-made picture is released here because the caller only gets nullptr. SetError
    // follows the release so that memFullErr is the status left behind.
    KillPicture(pic);
    SetError(memFullErr);
    return nullptr;
  }
  SetError(noErr);
  return pic;
}

PicHandle OpenPicture(const Rect* picFrame) {
  GrafPtr p = qd.thePort;
  // A non-null picSave means a picture is already open on this port, and a second one is refused.
  if (p == nullptr || picFrame == nullptr || EmptyRect(picFrame) || p->picSave != nullptr) {
    SetError(paramErr);
    return nullptr;
  }
  PicHandle pic = NewPictureHandle();
  if (pic == nullptr) return nullptr;
  (**pic).picFrame = *picFrame;  // the rest of the header is written by ClosePicture
  // The port only borrows the handle until ClosePicture; the caller receives the same handle and
  // later disposes of it with KillPicture.
  p->picSave = reinterpret_cast<Handle>(pic);
  SetError(noErr);
  return pic;
}

void ClosePicture() {
  GrafPtr p = qd.thePort;
  if (p == nullptr || p->picSave == nullptr) return;
  PicHandle pic = reinterpret_cast<PicHandle>(p->picSave);
  // Cleared before anything can fail, so that every return below leaves the port ready for another
  // OpenPicture.
  p->picSave = nullptr;
  // Copied out because WritePicture resizes the handle and overwrites its header.
  Rect frame = (**pic).picFrame;
  PixTarget t = TargetOf(p->pixMapRec);
  // Any target that is not 32 bits deep is saved as 8-bit indices.
  int16_t depth = t.depth == 32 ? 32 : 8;
  int32_t width = int32_t(frame.right) - frame.left, height = int32_t(frame.bottom) - frame.top;
  if (int64_t(width) * height > kMaxPicturePixels) {
    SetError(paramErr);
    return;
  }
  std::vector<uint8_t> rows = RowsFrom(t, frame, depth);
  int32_t rowBytes = width * (depth / 8);
  SetError(WritePicture(pic, frame, depth, rows.data(), rowBytes, rowBytes, true) ? noErr : memFullErr);
}

void KillPicture(PicHandle pic) {
  if (pic == nullptr) return;
  // Detaches a picture still open on the current port, or ClosePicture would later write through a
  // disposed handle.
  if (qd.thePort && qd.thePort->picSave == reinterpret_cast<Handle>(pic)) qd.thePort->picSave = nullptr;
  DisposeHandle(reinterpret_cast<Handle>(pic));
}

void DrawPicture(PicHandle pic, const Rect* dstRect) {
  GrafPtr p = qd.thePort;
  PicInfo info;
  std::vector<uint8_t> rows;
  if (!ReadPicture(pic, &info, &rows)) {
    SetError(badPictureErr);
    return;
  }
  // From here on the picture is known to be good, so a missing port or an empty destination draws
  // nothing yet still counts as success.
  SetError(noErr);
  if (p == nullptr || dstRect == nullptr || EmptyRect(dstRect)) return;
  PixTarget src;
  // src points into rows without owning them, so rows must live until TransferPixels returns.
  src.base = rows.data();
  src.stride = info.rowBytes;
  src.width = info.width;
  src.height = info.height;
  src.depth = info.depth;
  // Giving the source the frame as its bounds makes info.frame, passed below as the source
  // rectangle, cover the whole picture even when the frame does not start at 0, 0.
  src.bounds = info.frame;
  PixTarget dst = TargetOf(p->pixMapRec);
  // Drawing is limited to the area common to the port's pixel bounds, its visRgn and its clipRgn.
  RgnData clip = Combine(Combine(FromRect(p->pixMapRec.bounds), Decode(p->visRgn), RgnOp::Sect),
                         Decode(p->clipRgn), RgnOp::Sect);
  TransferPixels(src, dst, info.frame, *dstRect, srcCopy, &clip, false, 0, 0xFFFFFF, nullptr, nullptr);
}
