#include "toolkit/text/text_file_reader.h"

#include "platform/codepage.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kEndMark = 0x1A;

// What the separator run after a word consumes, whatever the spaces-in-token flag says.
bool IsRunByte(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// isprint of the C locale for the ASCII bytes; the bytes above 127 are the characters of the
// active code page (or parts of UTF-8 characters in the names of our own files) and print too.
bool IsPrintable(int c) { return (c >= 0x20 && c < 0x7f) || c >= 0x80; }

}  // namespace

bool TextFileReader::Open(const std::string& path, const char* mode) {
  Close();
  // "t" asks the runtime of the files' first platform for text mode; ours reads text mode itself.
  std::string m;
  textMode_ = true;
  for (const char* p = mode ? mode : "r"; *p; ++p) {
    if (*p == 'b') textMode_ = false;
    if (*p != 't') m += *p;
  }
  file_ = std::fopen(path.c_str(), m.c_str());
  open_ = file_ != nullptr;
  atEnd_ = false;
  quoteClosed_ = false;
  lastTokenOffset_ = -1;
  lastTokenEndedLine_ = false;
  fileSize_ = 0;
  if (!open_) return false;
  codePage_ = GetACP();
  const long at = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  const long end = std::ftell(file_);
  std::fseek(file_, at < 0 ? 0 : at, SEEK_SET);
  fileSize_ = end < 0 ? 0 : int32_t(end);
  std::rewind(file_);
  return true;
}

int TextFileReader::Close() {
  if (!open_) return 0;
  std::fflush(file_);
  const int result = std::fclose(file_);
  file_ = nullptr;
  open_ = false;
  return result;
}

void TextFileReader::Rewind() {
  if (!open_) return;
  std::fseek(file_, 0, SEEK_SET);
  atEnd_ = false;
}

void TextFileReader::Seek(long offset) {
  if (open_) std::fseek(file_, offset, SEEK_SET);
}

long TextFileReader::Tell() const { return open_ ? std::ftell(file_) : -1; }

int TextFileReader::Get() {
  int c = std::fgetc(file_);
  heldMark_ = c == kEndMark;
  if (c == kEndMark) {
    // The mark stays where it is, so every later read ends there too.
    std::fseek(file_, -1, SEEK_CUR);
    return EOF;
  }
  if (c == '\r' && textMode_) {
    const int next = std::fgetc(file_);
    if (next == '\n') return '\n';
    if (next != EOF) std::fseek(file_, -1, SEEK_CUR);
  }
  return c;
}

void TextFileReader::PushBack() {
  // At the end of the file this steps back onto the last byte of the run, so the next read
  // starts there and is the one that meets the end. A 0x1A mark was not taken: nothing to undo.
  if (!heldMark_ && std::ftell(file_) > 0) std::fseek(file_, -1, SEEK_CUR);
}

bool TextFileReader::IsLeadByte(int c) const {
  return c >= 0x80 && c <= 0xff && IsDBCSLeadByteEx(codePage_, uint8_t(c));
}

// The lead byte and the byte after it, taken as they are; false (the at-end flag set) when the
// file ends after the lead byte.
bool TextFileReader::StoreDoubleByte(std::string& out, int lead) {
  out += char(lead);
  const int trail = std::fgetc(file_);
  if (trail == EOF) {
    atEnd_ = true;
    return false;
  }
  out += char(trail);
  return true;
}

const char* TextFileReader::ReadToken(std::string& out, bool spacesInToken) {
  out.clear();
  lastTokenEndedLine_ = false;
  if (!open_) return nullptr;
  lastTokenOffset_ = -1;
  auto noteStart = [&](long before) {
    if (out.empty()) lastTokenOffset_ = before;
  };
  long before = std::ftell(file_);
  int c = Get();
  for (;;) {
    if (c == EOF) {
      atEnd_ = true;
      lastTokenEndedLine_ = true;
      break;
    }
    if (IsLeadByte(c)) {
      noteStart(before);
      if (!StoreDoubleByte(out, c)) {
        lastTokenEndedLine_ = true;
        break;
      }
      before = std::ftell(file_);
      c = Get();
      continue;
    }
    const bool separator = c == '\t' || c == '\n' || c == '\r' || (c == ' ' && !spacesInToken);
    if (separator && out.empty()) {
      do {
        before = std::ftell(file_);
        c = Get();
      } while (IsRunByte(c));
      continue;
    }
    if (separator) {
      bool lineEnd = false;
      do {
        if (c == '\n' || c == '\r') lineEnd = true;
        c = Get();
      } while (IsRunByte(c));
      PushBack();
      lastTokenEndedLine_ = lineEnd || c == EOF;
      break;
    }
    if (c >= 0x20) {
      noteStart(before);
      out += char(c);
    }
    before = std::ftell(file_);
    c = Get();
  }
  if (lastTokenOffset_ < 0) lastTokenOffset_ = std::ftell(file_);
  return out.c_str();
}

const char* TextFileReader::ReadQuoted(std::string& out) {
  out.clear();
  quoteClosed_ = false;
  if (!open_) return nullptr;
  int c = Get();
  while (c == ' ' || c == '\t') c = Get();
  if (c == EOF) {
    atEnd_ = true;
    return nullptr;
  }
  if (c != '"') {
    if (IsLeadByte(c) && std::fgetc(file_) == EOF) atEnd_ = true;
    return nullptr;
  }
  for (;;) {
    c = Get();
    if (c == EOF) {
      atEnd_ = true;
      break;
    }
    if (IsLeadByte(c)) {
      if (!StoreDoubleByte(out, c)) break;
      continue;
    }
    if (c == '"') {
      quoteClosed_ = true;
      break;
    }
    if (!IsPrintable(c)) break;  // taken, and it ends the text
    out += char(c);
  }
  return out.c_str();
}

const char* TextFileReader::ReadLine(std::string& out) {
  out.clear();
  if (!open_) return nullptr;
  for (;;) {
    const int c = Get();
    if (c == EOF) {
      atEnd_ = true;
      break;
    }
    if (IsLeadByte(c)) {
      if (!StoreDoubleByte(out, c)) break;
      continue;
    }
    if ((c == '\r' || c == '\n') && !out.empty()) break;
    out += char(c);
  }
  return out.c_str();
}

float TextFileReader::ReadFloat() {
  if (!open_) return -1.0f;
  std::string word;
  ReadToken(word, false);
  return float(std::atof(word.c_str()));
}

long TextFileReader::ReadLong() {
  if (!open_) return -1;
  std::string word;
  ReadToken(word, false);
  return std::atol(word.c_str());
}

int32_t TextFileReader::ReadInt() {
  if (!open_) return -1;
  std::string word;
  ReadToken(word, false);
  return int32_t(std::atoi(word.c_str()));
}

void TextFileReader::WriteText(const char* text) {
  if (open_ && text) std::fprintf(file_, "%s", text);
}

bool TextFileExists(const std::string& path) {
  TextFileReader r;
  r.Open(path, "r");
  const bool found = r.IsOpen();
  r.Close();
  return found;
}
