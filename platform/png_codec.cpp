/*
 * Turns pixels into PNG bytes and PNG bytes into 8-bit RGB, with libpng doing the format work. The
 * two writers check the size, allocate a row buffer and give EncodeRows a fill callback for their
 * pixel layout; reading runs from ReadPNGFile through DecodePNG to DecodeInto. libpng moves bytes
 * through the PngWrite and PngRead callbacks, and its errors end in PngError, which jumps back to
 * the setjmp in EncodeRows or DecodeInto. Those two then free the libpng structs and return false,
 * while the buffers belong to their callers.
 */
#include "platform/png_codec.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// libpng reports through longjmp; the sinks never let an exception cross it.
void PngWrite(png_structp png, png_bytep data, png_size_t len) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  // The failure leaves the handler as a flag because png_error does not return: a longjmp out of
  // the catch block would skip the end of the exception's handling.
  bool ok = true;
  try {
    out->insert(out->end(), data, data + len);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) png_error(png, "out of memory");
}
// Nothing to flush for a vector, but a null callback would make libpng use its default, which
// takes the io pointer for a FILE.
void PngFlush(png_structp) {}

struct ErrorSink {
  // A plain array has no destructor for a longjmp to skip; longer messages are cut to 199
  // characters.
  char text[200] = {};
};
void PngError(png_structp png, png_const_charp message) {
  if (auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png))) {
    std::snprintf(sink->text, sizeof sink->text, "%s", message ? message : "");
  }
  // libpng requires that its error handler does not return.
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// Rows come from a callback so that both pixel layouts share one writer. No object with a
// destructor lives between the setjmp and the calls that may jump to it.
using RowFill = void (*)(const uint8_t* pixels, int32_t width, int32_t y, uint8_t* row);

// `row` must hold width * 3 bytes. On false, `out` may hold the start of a file, so callers must
// discard it.
bool EncodeRows(int32_t width, int32_t height, const uint8_t* pixels, RowFill fill, uint8_t* row,
                std::vector<uint8_t>* out) {
  ErrorSink sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // setjmp gives 0 on the first pass and nonzero when PngError jumps back; both structs exist by
  // then, so both are freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, PngWrite, PngFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    fill(pixels, width, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void FillFrom32(const uint8_t* pixels, int32_t width, int32_t y, uint8_t* row) {
  // Widened before multiplying: at 65535 x 65535 x 4 the offset nears 17 billion, far beyond
  // int32_t.
  const uint8_t* src = pixels + size_t(y) * size_t(width) * 4;
  for (int32_t x = 0; x < width; ++x) {
    // Memory order blue, green, red, unused; the PNG wants red, green, blue.
    row[size_t(x) * 3 + 0] = src[size_t(x) * 4 + 2];
    row[size_t(x) * 3 + 1] = src[size_t(x) * 4 + 1];
    row[size_t(x) * 3 + 2] = src[size_t(x) * 4 + 0];
  }
}

void FillFromRGB(const uint8_t* pixels, int32_t width, int32_t y, uint8_t* row) {
  std::memcpy(row, pixels + size_t(y) * size_t(width) * 3, size_t(width) * 3);
}

bool ValidSize(int32_t width, int32_t height) {
  // PNG's own limit is 2^31 - 1 a side; our images never come near this one.
  return width > 0 && height > 0 && width <= 65535 && height <= 65535;
}

struct ReadSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};
void PngRead(png_structp png, png_bytep out, png_size_t len) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  // pos never passes size, so this subtraction cannot wrap, whereas pos + len could.
  if (src->size - src->pos < len) png_error(png, "file ends early");
  std::memcpy(out, src->data + src->pos, len);
  src->pos += len;
}

bool DecodeInto(ReadSource* src, DecodedPNG* out, ErrorSink* sink) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, sink, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, src, PngRead);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  // Checked before the resize below, so the header's numbers cannot ask for more than 65535 x
  // 65535 x 3 bytes.
  if (w == 0 || h == 0 || w > 65535 || h > 65535) png_error(png, "image size out of range");
  const int type = png_get_color_type(png, info);
  // The png_set calls only register conversions; png_read_update_info puts them into effect.
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
  png_set_tRNS_to_alpha(png);
  png_set_strip_alpha(png);
  png_read_update_info(png, info);
  // The row size after conversion: 100 pixels must give 300 bytes, or png_read_row would write
  // beyond the row's place in rgb.
  if (png_get_rowbytes(png, info) != size_t(w) * 3) png_error(png, "unexpected row layout");
  out->width = int32_t(w);
  out->height = int32_t(h);
  out->rgb.resize(size_t(w) * size_t(h) * 3);
  for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, out->rgb.data() + size_t(y) * w * 3, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePNG(int32_t width, int32_t height, const uint8_t* pixels32) {
  std::vector<uint8_t> out;
  if (!pixels32 || !ValidSize(width, height)) return out;
  std::vector<uint8_t> row(size_t(width) * 3);
  if (!EncodeRows(width, height, pixels32, FillFrom32, row.data(), &out)) out.clear();
  return out;
}

bool DecodePNG(const uint8_t* data, size_t size, DecodedPNG* out, std::string* error) {
  if (!out) return false;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) {
    if (error) *error = "not a PNG file";
    return false;
  }
  ReadSource src{data, size, 0};
  ErrorSink sink;
  // Decoded aside, so the caller's image is unchanged on failure.
  DecodedPNG result;
  if (!DecodeInto(&src, &result, &sink)) {
    if (error) *error = sink.text[0] ? sink.text : "damaged PNG file";
    return false;
  }
  *out = std::move(result);
  return true;
}

bool ReadPNGFile(const char* path, DecodedPNG* out, std::string* error) {
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    if (error) *error = "cannot open the file";
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return DecodePNG(bytes.data(), bytes.size(), out, error);
}

bool WriteRGBAsPNGFile(const char* path, int32_t width, int32_t height, const uint8_t* rgb) {
  if (!path || !rgb || !ValidSize(width, height)) return false;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> row(size_t(width) * 3);
  if (!EncodeRows(width, height, rgb, FillFromRGB, row.data(), &bytes)) return false;
  // Beside the target, so that the rename stays within one file system.
  const std::string tmp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so the file is closed even after a short write; its result counts because
  // buffered bytes may fail only then.
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(tmp.c_str(), path) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}
