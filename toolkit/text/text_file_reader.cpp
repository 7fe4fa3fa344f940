#include "toolkit/text/text_file_reader.h"

#include <cstdlib>

namespace {

bool IsSeparator(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsControl(int c) { return (c >= 0 && c < 0x20) || c == 0x7f; }

}  // namespace

bool TextFileReader::Open(const std::string& path, const char* mode) {
  Close();
  // "t" is the text mode of the platform the files come from; here text and binary are one.
  std::string m;
  for (const char* p = mode ? mode : "r"; *p; ++p)
    if (*p != 't') m += *p;
  file_ = std::fopen(path.c_str(), m.c_str());
  return file_ != nullptr;
}

void TextFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

int TextFileReader::Get() {
  if (!file_) return EOF;
  const int c = std::fgetc(file_);
  if (c == 26 || c == 255) {
    // The end mark stays where it is, so every later read ends there too.
    std::ungetc(c, file_);
    return EOF;
  }
  return c;
}

void TextFileReader::Unget(int c) {
  if (file_ && c != EOF) std::ungetc(c, file_);
}

bool TextFileReader::ReadLine(std::string& out, bool wholeLine) {
  out.clear();
  int c = Get();
  while (c != EOF && IsSeparator(c)) c = Get();
  if (c == EOF) return false;
  for (; c != EOF; c = Get()) {
    if (c == '\t' || c == '\r' || c == '\n' || (!wholeLine && c == ' ')) {
      Unget(c);
      break;
    }
    if (!IsControl(c)) out += char(c);
  }
  return true;
}

TextFileReader::Quoted TextFileReader::ReadQuoted(std::string& out) {
  out.clear();
  int c = Get();
  while (c == ' ' || c == '\t') c = Get();
  if (c != '"') {
    Unget(c);
    return Quoted::kNoQuote;
  }
  for (c = Get(); c != EOF; c = Get()) {
    if (c == '"') return Quoted::kText;
    if (c == '\n' || c == '\r') {
      Unget(c);
      return Quoted::kUnclosed;
    }
    if (!IsControl(c)) out += char(c);
  }
  return Quoted::kUnclosed;
}

int32_t TextFileReader::ReadInt() {
  if (!file_) return -1;
  std::string word;
  ReadLine(word, false);
  return int32_t(std::atoi(word.c_str()));
}

long TextFileReader::ReadLong() {
  if (!file_) return -1;
  std::string word;
  ReadLine(word, false);
  return std::atol(word.c_str());
}

bool TextFileReader::ReadWholeLine(std::string& out) {
  out.clear();
  int c = Get();
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = Get())
    if (c != '\r') out += char(c);
  return true;
}

bool TextFileReader::AtEnd() {
  const int c = Get();
  if (c == EOF) return true;
  Unget(c);
  return false;
}

bool TextFileReader::Seek(long offset) { return file_ && std::fseek(file_, offset, SEEK_SET) == 0; }

long TextFileReader::Tell() const { return file_ ? std::ftell(file_) : -1; }

void TextFileReader::Print(const char* text) {
  if (file_ && text) std::fputs(text, file_);
}
