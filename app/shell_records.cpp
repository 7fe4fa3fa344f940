/*
 * Keeps each shell record in a function-local static, built on first use and handed out by
 * reference, so callers share one instance.
 */
#include "app/shell_records.h"

#include <unistd.h>

#include <cstring>

#include "services/folders.h"

namespace {

std::string ProgramFile(const char* name) {
  // An empty result means the folder lookup failed. The name is appended with no separator added.
  char folder[1024];
  if (qv_GetFolderPath(0, folder, sizeof folder) != 0) return std::string();
  return std::string(folder) + name;
}

PickCandidatePopup MakePopup() {
  PickCandidatePopup p;
  std::memset(&p.element, 0, sizeof p.element);
  p.element.type = 11;
  return p;
}

struct SubmenuIds {
  int16_t first = 5000;
  int16_t last = 5999;
  int16_t next = 5000;
};
SubmenuIds& Submenus() {
  static SubmenuIds ids;
  return ids;
}

}  // namespace

PreSelectState& GetPreSelectState() {
  static PreSelectState state;
  return state;
}

std::string PreSelectPatternPath() { return ProgramFile(kPreSelectPatternFile); }
std::string PreSelectTexturePath() { return ProgramFile(kPreSelectTextureFile); }

HeadlessPipeHandles& GetHeadlessPipeHandles() {
  static HeadlessPipeHandles handles;
  return handles;
}

HelpViewerConnection::~HelpViewerConnection() { Close(); }

void HelpViewerConnection::Attach(int32_t process, int32_t pipe, QuitSender quit) {
  // An earlier connection is ended first, or its pipe would be lost when the fields are
  // overwritten.
  Close();
  process_ = process;
  pipe_ = pipe;
  quit_ = quit;
}

void HelpViewerConnection::Close() {
  if (pipe_ != -1) {
    // The quit request travels over the pipe, so it must go before the close. The fields then
    // return to -1, which makes a second call do nothing.
    if (process_ != -1 && quit_ != nullptr) quit_(pipe_);
    ::close(pipe_);
  }
  process_ = -1;
  pipe_ = -1;
  quit_ = nullptr;
}

HelpViewerConnection& GetHelpViewerConnection() {
  static HelpViewerConnection connection;
  return connection;
}

int16_t PeekProcessSubmenuId() { return Submenus().next; }

int16_t TakeProcessSubmenuId() {
  SubmenuIds& ids = Submenus();
  // Id 5999 is still handed out; next then becomes 6000 and later calls give -1, while a peek
  // shows 6000.
  if (ids.next > ids.last) return -1;
  return ids.next++;
}

void SetProcessSubmenuRange(bool nativeToolbox) {
  SubmenuIds& ids = Submenus();
  ids.first = nativeToolbox ? 5000 : 51;
  ids.last = nativeToolbox ? 5999 : 99;
  ids.next = ids.first;
}

PickCandidatePopup& GetPickCandidatePopup() {
  static PickCandidatePopup popup = MakePopup();
  return popup;
}

void ResetShellRecords() {
  GetPreSelectState() = PreSelectState{};
  GetHeadlessPipeHandles() = HeadlessPipeHandles{};
  // The connection can't be assigned like the other records, so it is reset by closing.
  GetHelpViewerConnection().Close();
  Submenus() = SubmenuIds{};
  GetPickCandidatePopup() = MakePopup();
}
