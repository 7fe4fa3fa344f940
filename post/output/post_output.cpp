#include "post/output/post_output.h"

#include "post/interp/destinations.h"

void PostOutputFileStack::Init(const std::string& folder, const std::string& mainName) {
  folder_ = folder;
  main_ = mainName;
  open_ = false;
  lines_.clear();
  lineBuffer.clear();
}

void PostOutputFileStack::NewMain(const std::string& name) {
  main_ = name;
  open_ = true;
  lines_.clear();
  lineBuffer.clear();
}

void PostOutputFileStack::Cleanup() { open_ = false; }

PostOutputFileStack& PostFiles() {
  static PostOutputFileStack files;
  return files;
}

static bool& TapeOpen() {
  static bool open = false;
  return open;
}

void OpenNcTape() { TapeOpen() = true; }
void CloseNcTape() { TapeOpen() = false; }
bool NcTapeIsOpen() { return TapeOpen(); }

void ClosePost(bool) {
  auto& files = PostFiles();
  if (!files.lineBuffer.empty()) {
    files.Emit(files.lineBuffer);
    files.lineBuffer.clear();
  }
}

void Add(const char* text, bool) {
  if (!text) return;
  // A pending string destination captures the text; none of it reaches the NC output.
  if (IsStringDestinationPending()) {
    DeliverString(text);
    return;
  }
  PostFiles().lineBuffer += text;
}

void Add(const std::string& text, bool verbatim) { Add(text.c_str(), verbatim); }

void EmitLine(const std::string& line) { PostFiles().Emit(line); }
