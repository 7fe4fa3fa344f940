// The file-dialog module. Every dialog takes its answers from a queue that tests and the script
// runner fill first; with none queued it runs the dialog the program drew for it (the host the
// program hands over with "SetDialogHost") when the host can show one now, and cancels
// otherwise. A queued answer asks the validation hook about a chosen save name, the replace
// question about an existing file, and keeps dialog positions through the position hook, as a
// shown dialog does. Refusals and questions are logged to stderr.
#include "document/partio/part_exchange_abi.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

namespace {

// One scripted reply. For a choice, folder and name are the pick and index is the filter; for the
// replace question only index is read, and nonzero means yes.
struct Answer {
  int32_t kind;
  std::string folder;
  std::string name;
  int32_t index;
};
// All the dialogs take from the front of this one queue, so a replace answer has to be queued
// right behind the choice it belongs to.
std::deque<Answer> gAnswers;
// Texts of the last name the validation hook turned down. They outlive the dialog, until the next
// refusal or ClearDialogAnswers.
std::string gRefusalTitle, gRefusalMessage;
// A copy of the caller's table, so the struct given to SetDialogHost need not outlive that call;
// the functions it points to must.
KvDialogHost gHost{};
bool gHasHost = false;

// The host's dialog runs only when nothing is queued: queued answers always come first.
bool HostShows() {
  return gAnswers.empty() && gHasHost && gHost.canShow && gHost.canShow() != 0;
}

// Cuts the text to fit and terminates it. Size must be at least 1, since size - 1 wraps at 0. With
// size 256, a text of 300 bytes keeps its first 255.
void CopyOut(char* dst, size_t size, const std::string& s) {
  const size_t n = s.size() < size - 1 ? s.size() : size - 1;
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

// Adds a slash only where the folder lacks one: "/a" and "/a/" with "b" both give "/a/b". With no
// folder the name stands alone as a relative path.
std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// True for whatever stat can reach, directories included; a failed stat counts as absent.
bool Exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

void Log(const char* what, const char* title, const std::string& text) {
  std::fprintf(stderr, "korvanex: file dialog \"%s\": %s %s\n", title ? title : "", what,
               text.c_str());
}

void KeepPosition(KvDialogPositionProc position, const char* title) {
  if (!position) return;
  int32_t pos[2] = {0, 0};
  // Both calls share the array: the one with 0 receives what the one with 1 left there, or zeros.
  position(title ? title : "", pos, 1);
  position(title ? title : "", pos, 0);
}

// The next answer that chooses, or none (cancel). Chosen answers go into the buffers.
bool NextChoice(const char* title, char* folder, char* name, int32_t* filterIndex) {
  // A front answer of another kind is used up by the cancel, so a stray replace answer costs one
  // dialog and does not block the queue.
  if (gAnswers.empty() || gAnswers.front().kind != kKvAnswerChoose) {
    if (!gAnswers.empty()) gAnswers.pop_front();
    Log("cancelled", title, "");
    return false;
  }
  // Copied before the pop, which destroys the queued element.
  const Answer a = gAnswers.front();
  gAnswers.pop_front();
  // An empty queued folder keeps the caller's starting folder. The caller's buffers must hold 512
  // bytes for the folder and 256 for the name.
  if (!a.folder.empty()) CopyOut(folder, 512, a.folder);
  if (name) CopyOut(name, 256, a.name);
  // A queued index of 0 or less keeps the filter the caller preselected.
  if (filterIndex && a.index > 0) *filterIndex = a.index;
  return true;
}

}  // namespace

extern "C" {

// Returns 0 with folder and name filled, or 1 for cancel. Each turn of the loop takes one choice,
// so refused names and replace answers of no use up the queue until a choice is accepted or none
// is left.
__attribute__((visibility("default"))) int32_t DoSaveAs(const char* title, char* folder,
                                                        char* name, const char* filters,
                                                        int32_t* filterIndex, void* owner,
                                                        KvValidateNameProc validate,
                                                        KvDialogPositionProc position) {
  // HostShows needs an empty queue, so a host that lacks this dialog falls through to a cancel.
  if (HostShows() && gHost.doSaveAs)
    return gHost.doSaveAs(title, folder, name, filters, filterIndex, owner, validate, position);
  KeepPosition(position, title);
  for (;;) {
    if (!NextChoice(title, folder, name, filterIndex)) return 1;
    const std::string path = Joined(folder, name);
    if (validate) {
      char t[256] = {}, m[256] = {};
      // Nonzero is a refusal, with its title in t and its message in m.
      if (validate(folder, name, t, m) != 0) {
        gRefusalTitle = t;
        gRefusalMessage = m;
        Log("refused", title, path + ": " + t + ": " + m);
        continue;  // the user chooses again
      }
    }
    if (Exists(path)) {
      // The replace question: only a queued yes accepts an existing file.
      if (gAnswers.empty() || gAnswers.front().kind != kKvAnswerReplace) {
        // Unlike in NextChoice, an answer of another kind stays queued here for the next dialog.
        Log("replace question unanswered; cancelled", title, path);
        return 1;
      }
      const bool yes = gAnswers.front().index != 0;
      gAnswers.pop_front();
      Log(yes ? "replace: yes" : "replace: no", title, path);
      if (!yes) continue;
    }
    Log("chose", title, path);
    return 0;
  }
}

__attribute__((visibility("default"))) int32_t DoBrowse(const char* title, char* folder, void* owner,
                                                        uint8_t flag, int32_t reserved,
                                                        KvDialogPositionProc position) {
  if (HostShows() && gHost.doBrowse) return gHost.doBrowse(title, folder, owner, flag, reserved, position);
  KeepPosition(position, title);
  if (!NextChoice(title, folder, nullptr, nullptr)) return 1;
  Log("chose", title, folder);
  return 0;
}

__attribute__((visibility("default"))) int32_t DoOpenBasic(const char* title, char* folder,
                                                           char* name, const char* filters,
                                                           int32_t* filterIndex, void* owner,
                                                           int32_t reserved,
                                                           KvDialogPositionProc position) {
  if (HostShows() && gHost.doOpenBasic)
    return gHost.doOpenBasic(title, folder, name, filters, filterIndex, owner, reserved, position);
  KeepPosition(position, title);
  if (!NextChoice(title, folder, name, filterIndex)) return 1;
  Log("chose", title, Joined(folder, name));
  return 0;
}

__attribute__((visibility("default"))) int32_t DoOpenKVX(const char* title, char* folder,
                                                         char* name, const char* filters,
                                                         int32_t* filterIndex, void* owner,
                                                         KvPartInfoProc partInfo) {
  if (HostShows() && gHost.doOpenKVX)
    return gHost.doOpenKVX(title, folder, name, filters, filterIndex, owner, partInfo);
  if (!NextChoice(title, folder, name, filterIndex)) return 1;
  if (partInfo) {
    // The four texts are discarded; the call only runs the caller's hook on the chosen file.
    char t1[256], t2[256], t3[256], note[256];
    partInfo(folder, name, t1, t2, t3, note);
  }
  Log("chose", title, Joined(folder, name));
  return 0;
}

// The two options reach only the host. A queued answer leaves them as the caller set them.
__attribute__((visibility("default"))) int32_t DoOpenPRC(const char* title, char* folder,
                                                         char* name, const char* filters,
                                                         int32_t* filterIndex, int32_t* option1,
                                                         int32_t* option2, void* owner,
                                                         int32_t reserved,
                                                         KvDialogPositionProc position) {
  if (HostShows() && gHost.doOpenPRC)
    return gHost.doOpenPRC(title, folder, name, filters, filterIndex, option1, option2, owner, reserved,
                           position);
  KeepPosition(position, title);
  if (!NextChoice(title, folder, name, filterIndex)) return 1;
  Log("chose", title, Joined(folder, name));
  return 0;
}

__attribute__((visibility("default"))) void QueueDialogAnswer(int32_t kind, const char* folder,
                                                              const char* name,
                                                              int32_t filterIndex) {
  // Null texts become empty ones, since a std::string cannot be built from null.
  gAnswers.push_back({kind, folder ? folder : "", name ? name : "", filterIndex});
}

__attribute__((visibility("default"))) void SetDialogHost(const KvDialogHost* host) {
  // Null takes the host away, after which HostShows is false whatever the queue holds.
  gHasHost = host != nullptr;
  gHost = host ? *host : KvDialogHost{};
}

__attribute__((visibility("default"))) void ClearDialogAnswers() {
  // The refusal texts go too, so LastRefusal then speaks only of dialogs run after the clear.
  gAnswers.clear();
  gRefusalTitle.clear();
  gRefusalMessage.clear();
}

// Returns -1 when both texts are empty, otherwise 0. Either buffer may be null; a given one must
// hold 256 bytes.
__attribute__((visibility("default"))) int32_t LastRefusal(char* title, char* message) {
  if (title) CopyOut(title, 256, gRefusalTitle);
  if (message) CopyOut(message, 256, gRefusalMessage);
  return gRefusalTitle.empty() && gRefusalMessage.empty() ? -1 : 0;
}

}  // extern "C"
