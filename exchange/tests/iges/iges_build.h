#pragma once
// Small IGES files built in memory for the reader's tests: Start, Global, Directory and
// Parameter records in fixed columns, and the Terminate line that counts them.
#include <cstdio>
#include <string>
#include <vector>

namespace igestest {

inline std::string Record(const std::string& content, char letter, int seq) {
  std::string s = content;
  s.resize(72, ' ');
  char tail[16];
  std::snprintf(tail, sizeof tail, "%c%7d", letter, seq);
  return s + tail;
}

// A small IGES file: Directory entries as their two 72-column texts, Parameter texts as given.
struct IgesBuild {
  std::vector<std::string> start{"in-memory file"};
  std::string global =
      "1H,,1H;,4HPart,8Hpart.igs,6HWriter,3H1.0,32,38,6,308,15,4HPart,1.0,2,2HMM,1,1.0,"
      "15H20261220.050000,0.001,100.0,1Ha,1Hb,11,0,15H20261220.050000;";
  std::vector<std::string> dir;
  std::vector<std::string> param;  // one record each, with its Directory back pointer

  // Adds an entry; returns its Directory pointer.
  int Entry(int type, const std::string& params, const char* status = "00000000", int level = 1,
            int colour = 0, int form = 0, int paramPointer = -1, int matrix = 0) {
    const int pointer = int(dir.size()) + 1;
    const int p = paramPointer >= 0 ? paramPointer : int(param.size()) + 1;
    char l1[80], l2[80];
    std::snprintf(l1, sizeof l1, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", type, p, 0, 0, level, 0, matrix, 0,
                  status);
    std::snprintf(l2, sizeof l2, "%8d%8d%8d%8d%8d%8s%8s%8s%8d", type, 0, colour, 1, form, "",
                  "", "E", 0);
    dir.push_back(l1);
    dir.push_back(l2);
    for (size_t k = 0; k < params.size() || k == 0; k += 64) {
      std::string chunk = params.substr(k, 64);
      chunk.resize(64, ' ');
      char back[16];
      std::snprintf(back, sizeof back, "%8d", pointer);
      param.push_back(chunk + back);
    }
    return pointer;
  }

  std::string Text(const char* eol = "\n") const {
    std::vector<std::string> lines;
    for (size_t k = 0; k < start.size(); ++k) lines.push_back(Record(start[k], 'S', int(k + 1)));
    int g = 0;
    for (size_t k = 0; k < global.size(); k += 72) {
      lines.push_back(Record(global.substr(k, 72), 'G', ++g));
    }
    for (size_t k = 0; k < dir.size(); ++k) lines.push_back(Record(dir[k], 'D', int(k + 1)));
    for (size_t k = 0; k < param.size(); ++k) {
      std::string s = param[k];
      char tail[16];
      std::snprintf(tail, sizeof tail, "P%7d", int(k + 1));
      lines.push_back(s + tail);
    }
    char t[80];
    std::snprintf(t, sizeof t, "S%7dG%7dD%7dP%7d", int(start.size()), g, int(dir.size()),
                  int(param.size()));
    lines.push_back(Record(t, 'T', 1));
    std::string out;
    for (const std::string& l : lines) out += l + eol;
    return out;
  }
};

}  // namespace igestest
