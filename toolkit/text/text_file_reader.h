#pragma once
// A reader of word-structured text files (scripts and journals): words separated by blanks,
// tabs, carriage returns and line feeds, texts between double quotes, and whole lines. Control
// characters inside a word are dropped; bytes above 127 (parts of multi-byte characters) are kept
// whole. A character 26 or 255 ends the file as its real end does.
#include <cstdint>
#include <cstdio>
#include <string>

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader() { Close(); }
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  bool Open(const std::string& path, const char* mode);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // One word, or with wholeLine the rest of the line up to a tab, CR or LF. Leading blanks,
  // tabs, CRs and LFs are skipped. False when the end came before any character of it.
  bool ReadLine(std::string& out, bool wholeLine);
  enum class Quoted { kText, kNoQuote, kUnclosed };
  // Skips blanks and tabs, then reads the text between double quotes. kNoQuote (nothing read but
  // the blanks) when the next character is not a double quote; kUnclosed when the line or the
  // file ended before the closing one (out holds what was read).
  Quoted ReadQuoted(std::string& out);
  // A word converted as atoi / atol; -1 when the reader is not open.
  int32_t ReadInt();
  long ReadLong();
  // The rest of the line, its line end consumed and not returned. False at the end of the file.
  bool ReadWholeLine(std::string& out);
  bool AtEnd();
  bool Seek(long offset);
  long Tell() const;
  void Print(const char* text);

 private:
  int Get();  // the next byte, EOF for the end (also for 26 and 255)
  void Unget(int c);

  std::FILE* file_ = nullptr;
};
