#pragma once
// The entries of the file-dialog module ("PartExchange.so" in the program folder) and the hooks
// the program hands to them. Plain C types only: the module is a separate shared object.
//
// Buffers: folders are 512-byte C strings, names 256-byte C strings; on success the chosen
// folder is in the folder buffer and the chosen name in the name buffer. Filter lists are
// pairs of display text and pattern, each followed by '|', and a final NUL. Filter indexes
// count from 1. Every dialog entry returns 0 when the user chose, non-zero on cancel.
#include <cstdint>

extern "C" {

// 0 accepts the name; -1 refuses it, with a title and a message (256 bytes each) to show.
using KvValidateNameProc = int32_t (*)(const char* folder, const char* name, char* title,
                                       char* message);
// Keeps a dialog's position by its title: load != 0 reads (true when a position was kept),
// load == 0 stores.
using KvDialogPositionProc = int32_t (*)(const char* dialogTitle, int32_t* position, int32_t load);
// Fills the open dialog's part pane: three texts and a note (256 bytes each); -1 for a file
// that is not a readable part.
using KvPartInfoProc = int32_t (*)(const char* folder, const char* name, char* text1,
                                   char* text2, char* text3, char* note);

using KvDoSaveAsProc = int32_t (*)(const char* title, char* folder, char* name,
                                   const char* filters, int32_t* filterIndex, void* owner,
                                   KvValidateNameProc validate, KvDialogPositionProc position);
using KvDoBrowseProc = int32_t (*)(const char* title, char* folder, void* owner, uint8_t flag,
                                   int32_t reserved, KvDialogPositionProc position);
using KvDoOpenBasicProc = int32_t (*)(const char* title, char* folder, char* name,
                                      const char* filters, int32_t* filterIndex, void* owner,
                                      int32_t reserved, KvDialogPositionProc position);
using KvDoOpenKVXProc = int32_t (*)(const char* title, char* folder, char* name,
                                    const char* filters, int32_t* filterIndex, void* owner,
                                    KvPartInfoProc partInfo);
using KvDoOpenPRCProc = int32_t (*)(const char* title, char* folder, char* name,
                                    const char* filters, int32_t* filterIndex, int32_t* option1,
                                    int32_t* option2, void* owner, int32_t reserved,
                                    KvDialogPositionProc position);

// Headless answers, used in order by the dialogs (entry "QueueDialogAnswer"):
//   kind 0: choose folder (and name, and the filter index when > 0);
//   kind 1: cancel;
//   kind 2: answer the replace question with yes (index 1) or no (index 0).
using KvQueueDialogAnswerProc = void (*)(int32_t kind, const char* folder, const char* name,
                                         int32_t filterIndex);
// Forgets queued answers and the last refusal (entry "ClearDialogAnswers").
using KvClearDialogAnswersProc = void (*)();
// The last title and message a validation hook refused a name with (entry "LastRefusal").
using KvLastRefusalProc = int32_t (*)(char* title, char* message);

// The program's drawn dialogs, handed to the module (entry "SetDialogHost") right after it is
// loaded. Each of the module's dialog entries takes a queued answer first; with none queued and
// canShow answering non-zero it runs the host's dialog of the same kind with its own arguments,
// else it cancels. A null host (or a module never given one) keeps the queue-only behaviour.
struct KvDialogHost {
  KvDoSaveAsProc doSaveAs;
  KvDoBrowseProc doBrowse;
  KvDoOpenBasicProc doOpenBasic;
  KvDoOpenKVXProc doOpenKVX;
  KvDoOpenPRCProc doOpenPRC;
  int32_t (*canShow)();
};
// The module copies the table; null forgets it.
using KvSetDialogHostProc = void (*)(const KvDialogHost* host);

}  // extern "C"

constexpr int32_t kKvAnswerChoose = 0;
constexpr int32_t kKvAnswerCancel = 1;
constexpr int32_t kKvAnswerReplace = 2;
