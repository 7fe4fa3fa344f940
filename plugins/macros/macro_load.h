#pragma once
// Loading a macro text file for the shape spreadsheet: the user chooses the file, its first
// section is read into the macro line table, and its variables and command lines become the
// spreadsheet's variables and rows.
#include <cstdint>

// Each step runs only when the one before answered 0; the first other status is the answer:
// -1 when the file choice is cancelled, -3 when the chosen file cannot be read (the macro tables
// and the spreadsheet then stay as they were), else the spreadsheet step's status (0).
int16_t LoadMacroFile();

// The macro language's and the spreadsheet's steps (they land with those subsystems).
// Rebuilds the variable table from the section's variable lines (name = expression).
int16_t CollectMacroVariables();
// Evaluates the variables in order into the later variables and the command lines' parameters.
int16_t EvaluateMacroVariables();
// Turns the command lines into spreadsheet rows from the current row on and fills the
// spreadsheet's variable list.
int16_t MacroToSpreadWalker();
