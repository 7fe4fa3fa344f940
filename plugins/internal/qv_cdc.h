/* The custom drill cycles of the internal interface: the macro and stream names of a drilling
   process's or operation's cycle data, the current machine's list of drill cycles, and the cycle
   plug-in's answers about which fields of the drill dialog apply. Framing as plugins/internal/qvi.h
   describes; every function declared here is in the program's dynamic symbol table.

   A macro name is three components joined by two dots ("first.middle.last"); the middle one
   names the cycle when two names are matched loosely. The cycle's data live in the process's (and
   its operations') custom data block named "QV_CDC_" followed by the macro name. Out-buffers for a
   macro, a stream or a component name are 64 bytes: a text that would not fit them with its zero
   is refused with -2 and nothing is written.

   The cycle plug-in's named callbacks (qv_AddNamedCallback), each optional:
     "cbCustomDrillCycleFilesExist"          int32_t (const char* macro): 0 when the files are there
     "cbCustomDrillCycleGetDialogFlags"      int32_t (int32_t context, const char* macro,
                                                      uint8_t* flags, int32_t count)
     "cbCustomDrillCycleSelect"              int32_t (int32_t process, const char* macro or null)
     "cbCustomDrillCycleBuildDataDescriptor" int32_t (const char* stream, const char* macro):
                                             registers the data descriptor under the stream name,
                                             0 on success */
#ifndef KV_QV_CDC_H
#define KV_QV_CDC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Names and streams ------------------------------------------------------------------------ */
/* "QV_CDC_" and the macro name into stream64: 0; -1 for a null argument; -2 when it would not fit. */
int32_t qv_cdc_GetCustomDrillCycleStreamName(const char* macro, char* stream64);
/* At least 8 characters beginning with "QV_CDC_" (case-sensitive). */
int32_t qv_cdc_IsCustomDrillCycleStreamName(const char* name);
/* The text after the prefix into macro64: 0; -1 when the name is not a stream name (or null);
   -2 when the macro name would not fit. */
int32_t qv_cdc_GetCustomDrillCycleMacroName(const char* stream, char* macro64);
/* 5 to 64 characters with exactly two dots. */
int32_t qv_cdc_IsCustomDrillCycleMacroNameValid(const char* name);
/* The three components, each written as soon as it passes: -1 shorter than 5 characters (or a
   null argument); -2 a third dot; -3 fewer than two dots; -4, -5, -6 the first, middle, last
   component not 1 to 63 characters; 0. */
int32_t qv_cdc_ParseCustomCycleMacroName(const char* name, char* first64, char* middle64, char* last64);

/* ---- Processes, operations and the machine's list -------------------------------------------- */
/* The number of named custom data blocks (0 when none, or no such record). */
int32_t qv_cdc_GetProcessNumCustomDataStreams(int32_t process);
int32_t qv_cdc_GetOpNumCustomDataStreams(int32_t op);
/* The names one after another without zeros, each one's length into lengths: the number
   written; -1 when the record has no custom data (or an argument is bad); -2 when the names do not
   fit size bytes (nothing written). */
int32_t qv_cdc_GetProcessCustomDataStreamNames(int32_t process, char* names, int32_t* lengths, int32_t size);
int32_t qv_cdc_GetOpCustomDataStreamNames(int32_t op, char* names, int32_t* lengths, int32_t size);
/* The macro name of the first drill-cycle stream of the record into macro64: 0; -1 no such
   record or no custom data; -2 the names could not be listed, or the macro name would not fit;
   -3 no block is a drill-cycle stream. */
int32_t qv_cdc_GetProcessCustomDrillCycleMacroName(int32_t process, char* macro64);
int32_t qv_cdc_GetOpCustomDrillCycleMacroName(int32_t op, char* macro64);
/* Rebuilds the machine's drill-cycle list from the current machine definition: every cycle in
   its order, except a custom cycle with a macro name whose files "cbCustomDrillCycleFilesExist"
   does not confirm. A plug-in that registers that callback calls this afterwards. */
void qv_cdc_InitExtDrillCycles(void);
/* The 1-based number of the first entry of that kind (kind 14: with that exact macro name); -1. */
int32_t qv_cdc_GetCustomCycleNumber(int32_t kind, const char* macro);
/* Entry `entry` a custom cycle with a macro name: 0 and the name (at most 63 characters); -1. */
int32_t qv_cdc_GetCustomMacroName(int32_t entry, char* macro64);
/* The entry the process's cycle runs on the current machine: an entry with the same macro name
   (*matchKind 1), else the first whose middle component is the same (*matchKind -1); -1 no list,
   no entry or a null matchKind; -2 the process has no macro name; -3 its name does not parse. */
int32_t qv_cdc_MatchCustomCycleMacroName(int32_t process, int32_t* matchKind);

/* ---- The cycle plug-in's answers -------------------------------------------------------------
   Each query first resets the nine dialog flags (use macro 1, dwell 1, the rest 0), then asks
   "cbCustomDrillCycleGetDialogFlags" for the macro name of the process, the operation or the list
   entry: -1 without the callback; -3 when the number is not positive; -2 without a macro name;
   else the callback's answer. The getters answer the flags the last query left. */
int32_t qv_cdc_GetProcessDialogFlags(int32_t context, int32_t process);
int32_t qv_cdc_GetOpDialogFlags(int32_t context, int32_t op);
int32_t qv_cdc_GetMenuItemDialogFlags(int32_t context, int32_t entry);
int32_t qv_cdc_GetDialogUseMacro(void);
int32_t qv_cdc_GetDialogPeck(void);
int32_t qv_cdc_GetDialogClearance(void);
int32_t qv_cdc_GetDialogRetract(void);
int32_t qv_cdc_GetDialogTap(void);
int32_t qv_cdc_GetDialogRigidTap(void);
int32_t qv_cdc_GetDialogPulloff(void);
int32_t qv_cdc_GetDialogDrillUp(void);
int32_t qv_cdc_GetDialogDwell(void);
/* Hands the process the cycle of list entry `entry` (0 or less: none) through
   "cbCustomDrillCycleSelect": 0; -1 without the callback or for a bad process number; -2 when a
   positive entry is not a custom cycle with a macro name. */
int32_t qv_cdc_ChangeProcessCustomDrillCycleData(int32_t process, int32_t entry);
/* The answer of "cbCustomDrillCycleBuildDataDescriptor" for the two texts; -1 without it. */
int32_t qv_cdc_CreateCustomDrillCycleDataDescriptor(const char* stream, const char* macro);

#ifdef __cplusplus
}
#endif

#endif /* KV_QV_CDC_H */
