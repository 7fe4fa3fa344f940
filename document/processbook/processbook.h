#pragma once
// Our task manager, "ProcessBook.so": a task runner behind the program's task-manager bridge
// (document/processes/task_manager.h), loaded with dlopen and never linked into the program.
//
// What each event of "ProcessBook_Run" answers:
//   0, 1, 2  show, hide, reset: 0; a reset forgets the stops asked for and the kept failures.
//   3  0: nothing stops the program from closing.
//   4  keeps the report of the operation (the record's first number, else the payload's code)
//      and writes it to the log; 0. The program sends it when an operation failed and also when
//      the engine says an operation is finished, so the log line names no failure; a failure is
//      the report followed by its message (event 5).
//   5  keeps the operation's message (the payload's text) and writes it to the log; 0.
//   6  runs the task's stages 0, 1, 2 and 3, in this order, on the calling thread, each with the
//      task record and the task callback; a stop asked for an operation of the task before is
//      forgotten, as the task computes it again; 1.
//   7  1 (go on), or 0 once a stop was asked for the operation (ProcessBook_Stop).
//   8, 9  0: no veto on deleting an operation or a tool.
//   10, 11  1: every operation finished, as the program's senders answer without the module.
// A null record, a task without a callback and any other event code answer 0 and change nothing.
//
// The log is "ProcessBook.log" in "$XDG_STATE_HOME/korvanex/" (without XDG_STATE_HOME,
// "$HOME/.local/state/korvanex/"), one line per failure or message; a log that cannot be
// written loses only the line.
//
// A worker thread for the tasks can come later: the bridge's registries already lock.
#include <cstdint>

constexpr const char* kProcessBookStopEntry = "ProcessBook_Stop";
constexpr const char* kProcessBookFailureEntry = "ProcessBook_Failure";

// Asks for the operation to stop: its next progress event answers 0.
using ProcessBookStopProc = void (*)(int16_t op);
// What was kept for an operation: 1 with its report flag and message (copied into text, at most
// size - 1 characters and a terminator), 0 when nothing was kept.
using ProcessBookFailureProc = int32_t (*)(int16_t op, int32_t* reported, char* text, int32_t size);
