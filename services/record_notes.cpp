/*
 * Converts row comments to and from text lines and moves record text in and out of a record file.
 * LoadTextList hands lines to a parse callback and charges the length it answers against the
 * record's stored length. WriteRecordText puts finished text at the entry's position.
 */
#include "services/record_notes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/memory.h"
#include "services/log.h"
#include "services/record_file.h"

std::string FormatRowCommentLine(const RowComment& c) {
  char text[sizeof c.text + 1] = {};
  std::memcpy(text, c.text, sizeof c.text);
  return std::to_string(int(c.row)) + "\t" + text;
}

RowComment ParseRowCommentLine(const std::string& line) {
  RowComment c{};
  const size_t tab = line.find('\t');
  const std::string key = line.substr(0, tab);
  c.row = key.empty() ? int16_t(-1) : int16_t(std::atoi(key.c_str()));
  if (tab != std::string::npos) {
    // A second tab ends the text: "7", tab, "abc", tab, "x" gives row 7 and text "abc".
    const size_t end = line.find('\t', tab + 1);
    const std::string text = line.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1);
    std::strncpy(c.text, text.c_str(), sizeof c.text - 1);
  }
  return c;
}

int32_t RowCommentLineLength(const RowComment& c) { return int32_t(FormatRowCommentLine(c).size()) + 2; }

int CompareRowComments(const void* a, const void* b) {
  int16_t ra, rb;
  std::memcpy(&ra, a, sizeof ra);
  std::memcpy(&rb, b, sizeof rb);
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

bool LoadTextList(RecordFile* file, int16_t index, Handle list, TextListLine parse) {
  std::string bytes;
  if (!ReadRecordBytes(file, index, &bytes)) return false;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  int32_t left = GetRecordEntry(file, index)->length;
  std::string line;
  int32_t kept = 0;
  while (left > 0) {
    bool ended = false;
    if (!NextRecordLine(&p, end, &line, &ended, kTextListLineChars) || !ended) {
      // The lines do not re-print to the stored length: what lies beyond is not this list's.
      KvLogInfo("record file: list %d of %s ends inside its bytes; %d elements kept", int(index), file->path.c_str(),
                int(kept));
      break;
    }
    // The 2 stands for CR LF: row 12 with text "ab" re-prints as 5 characters and uses up 7 of the
    // stored length.
    left -= parse(line, list) + 2;
    ++kept;
  }
  return true;
}

bool WriteRecordText(RecordFile* file, int16_t index, const std::string& text) {
  const RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return false;
  std::fstream& s = file->stream;
  // An end-of-file or failure flag left by an earlier read would make seekp fail.
  s.clear();
  return s.seekp(e->position) && s.write(text.data(), std::streamsize(text.size())) && s.flush();
}
