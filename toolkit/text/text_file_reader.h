#pragma once
// The program's reader of plain text files: scripts and journals, the wizards' hole and thread
// tables, tool option files. It reads words, double-quoted texts, lines and numbers, and writes
// texts. Double-byte characters of the active code page stay whole: their lead byte is taken
// with the byte after it, unexamined. A 0x1A byte ends the text as the real end does: a read
// that meets it sets the at-end flag and stops there, leaving the file at it, so every later read
// stops there too; it is never stored.
//
// The reads store into a std::string, so nothing is cut and nothing is written past a buffer.
// They return the text of the string given, or null when the reader is not open.
#include <cstdint>
#include <cstdio>
#include <string>

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader() { Close(); }
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // fopen's modes. Without "b" the file is read in text mode: a carriage return followed by a line
  // feed reads as the line feed alone (offsets stay the file's own bytes).
  bool Open(const std::string& path, const char* mode);
  // fclose's result; 0 when not open.
  int Close();
  bool IsOpen() const { return open_; }
  // Set when a read met the end of the file or a 0x1A byte; cleared by Open and Rewind.
  bool AtEnd() const { return atEnd_; }
  void Rewind();
  // From the start; the at-end flag stays as it is.
  void Seek(long offset);
  // -1 when not open.
  long Tell() const;
  int32_t FileSize() const { return fileSize_; }

  // One word. Tabs, line feeds and carriage returns separate words, and spaces too unless
  // spacesInToken is set; other control characters are dropped. Separators before the word are
  // skipped; the run of tabs, line ends and spaces after it is consumed, so the file is left at
  // the next word. At the end of the file the word read so far, empty when there was none.
  const char* ReadToken(std::string& out, bool spacesInToken);
  // Tabs and spaces are skipped, then a text between double quotes: printable bytes (those above
  // 127 print) up to the closing quote, which is consumed. A byte that does not print ends the
  // text and is consumed too. When the byte after the blanks is not a double quote it is
  // consumed and null is returned.
  const char* ReadQuoted(std::string& out);
  // Bytes up to a carriage return or line feed met after at least one stored byte; that line end
  // is consumed, not stored. Line ends before the first other byte are stored, so a blank line
  // comes back joined to the line after it, beginning with its line end.
  const char* ReadLine(std::string& out);
  // The next word (spaces end it) converted as atof (narrowed), atol and atoi; -1 when not open.
  float ReadFloat();
  long ReadLong();
  int32_t ReadInt();
  // The text unchanged; nothing when not open.
  void WriteText(const char* text);

  // Ours, for the script player. Whether the last ReadQuoted met its closing quote.
  bool QuoteWasClosed() const { return quoteClosed_; }
  // The offset at which the last word read by ReadToken began (its first stored byte; where the
  // read ended when it stored nothing); -1 before any.
  long LastTokenOffset() const { return lastTokenOffset_; }
  // Whether the separators consumed after the last word held a line end, or the word ended at
  // the end of the text: a caller reading a line word by word stops there.
  bool LastTokenEndedLine() const { return lastTokenEndedLine_; }

 private:
  int Get();             // the next byte (text mode applied), EOF at the end or at 0x1A
  void PushBack();       // one byte back from the current position
  bool IsLeadByte(int c) const;
  bool StoreDoubleByte(std::string& out, int lead);

  std::FILE* file_ = nullptr;
  bool open_ = false;
  bool atEnd_ = false;
  bool textMode_ = true;
  int32_t fileSize_ = 0;
  uint32_t codePage_ = 0;
  bool quoteClosed_ = false;
  long lastTokenOffset_ = -1;
  bool lastTokenEndedLine_ = false;
  bool heldMark_ = false;  // the last Get met a 0x1A mark and left the file at it
};

// Whether the path opens for reading.
bool TextFileExists(const std::string& path);
