/* The program's internal interface: the functions the program's own modules (the operation and
   process dialogs, the document-control dialog, the hole recognition and operation-modifier
   modules) call by name, beside the public interface of plugins/api/qv_plugin.h. Plain C with
   fixed-width types, so that a module built in C or C++ resolves them alike; every function
   declared here is in the program's dynamic symbol table (plugins/internal/qvi_exports.cpp).

   Framing every function follows:
   - 0 is success, -1 the first refusal (a null pointer, a number out of range, no such object,
     no part open, a callback not registered), -2 the second (the object exists but the answer
     cannot be delivered, such as a buffer too small), -3 and below as a function lists them. A
     refusal changes nothing and shows nothing. Functions that answer a question return the
     answer itself, or 0 when they cannot.
   - Operations are numbered 1 to 16000, processes 1 to 99, tools by their 16-bit number.
   - A text copied into a caller's buffer of a given length needs room for its zero: -2 and
     nothing written when it does not fit, -1 when there is nothing to copy. Without a length the
     buffer holds the maximum the function documents (a path 260 bytes, a name 256, a macro or
     stream name 64); a longer text is refused with -2 rather than cut or written past it.
   - Fixed records are exchanged whole; their sizes come from the size functions.
   - Functions that forward to a module's named callback (qv_AddNamedCallback) look the name up
     at every call and do nothing else when it is not registered. */
#ifndef KV_QVI_H
#define KV_QVI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Program modes ---------------------------------------------------------------------------
   The silent flag: non-zero keeps the program, and the solid modeller with it, from showing
   anything or waiting for a person. Callers that need quiet for one computation save the old
   value and put it back. */
int32_t qvi_GetSilent(void);
void qvi_SetSilent(int32_t silent);

/* ---- Operation and process records ----------------------------------------------------------
   The information record of an operation or a process, and an operation's lock record. */
int32_t qvi_GetTrOpInfoSize(void);   /* 3827 */
int32_t qvi_GetOpLockDataSize(void); /* 181 */

/* ---- Modes, interrupts, folders and switches ------------------------------------------------ */
/* 1 while a script is played, else 0. */
int32_t qvi_IsScript(void);
/* 0, and *out 1 when the stop check of that kind finds a request to stop, else 0 (-1 for a null
   out). Kind 0: a stop click or key among the waiting events; on a stop the events are flushed
   and the pending operation-modifier groups forgotten. 1: a waiting stop key. 2: never.
   3: any waiting event. Any other kind: as 0, keeping the pending groups. */
int32_t qvi_GetInterrupt(int32_t kind, int32_t* out);
/* The AutoTrace mode's input and output folders, empty at start: -1 when the folder is empty,
   -2 when it and its zero do not fit in length bytes (nothing written), else the copy and 0.
   The setters store the text (an empty one empties the folder); -1 for null. */
int32_t qvi_GetAutoTraceInDir(char* buffer, int32_t length);
int32_t qvi_GetAutoTraceOutDir(char* buffer, int32_t length);
int32_t qvi_SetAutoTraceInDir(const char* folder);
int32_t qvi_SetAutoTraceOutDir(const char* folder);
/* The load-utility-operation-defaults flag, 1 at start; only modules read it. */
int32_t qvi_GetLoadUtilOpDefaults(void);
int32_t qvi_SetLoadUtilOpDefaults(int32_t flag);
/* The default custom name, empty at start, at most 255 characters: the getter copies it into a
   buffer of 256 bytes (0; -1 for null); the setter keeps the first 255 characters (0; -1 for
   null). */
int32_t qvi_GetDefaultCustomName(char* buffer);
int32_t qvi_SetDefaultCustomName(const char* name);
/* The usage statistics' record-only flag: 1 whatever is passed while the environment variable
   QV_RECORD_DONT_SEND_AUS begins with '1', else the flag. 0. */
int32_t qvi_SetUserStats(int32_t flag);
/* 1 when the toolbox's key preference is set, else 0. */
int32_t qvi_MarskGetKeyPref(void);
/* The selection-change notice: the selection callbacks, the selection palettes and the selection
   display are brought up to date. 0. */
int32_t qvi_CheckAllowSelected(void);

/* ---- Error-handling callbacks ---------------------------------------------------------------- */
/* The math exception a callback is handed: the kind (1 domain, 2 singularity, 3 overflow,
   4 underflow), the function's name, its arguments (0 for a second it does not have) and the
   proposed result, which the callback may replace. */
typedef struct QviMathException {
  int32_t type;
  const char* name;
  double arg1;
  double arg2;
  double retval;
} QviMathException;
/* Called in registration order when a math exception occurs, with a null text, 0, a null record
   and the exception: the first that returns 0 handles it; when none does the program alerts
   "Math Exception:" with the function and its arguments. */
typedef int32_t (*QviErrorHandlingProc)(const char* text, int32_t code, void* record, QviMathException* exception);
/* Row 0 is the only list (-1 for another row or a null function). Set: -1 when the function is
   already in the list, else appended and 0. Clear: -1 when it is not in the list, else removed
   and 0. */
int32_t qvi_SetErrorHandlingCallBack(int32_t row, QviErrorHandlingProc proc);
int32_t qvi_ClearErrorHandlingCallBack(int32_t row, QviErrorHandlingProc proc);

/* ---- Document-control and operation data dialogs --------------------------------------------- */
/* Forwarded to the named callback "cbCreateUnmanagedTab" with the four arguments unchanged: -1
   when it is not registered, else 0. */
int32_t qvi_AddUnmanagedTabToZUR(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
/* Forwarded to "cbZURShowHideIntermediateToolingTab" with the flag as a byte: -1 when it is not
   registered, else 0. */
int32_t qvi_ShowHideIntermediateToolingTab(int32_t show);
/* The flag, as a byte, to the document-control module's "SuppressZURCallbacks" entry when the
   module is loaded and has it. 0. */
int32_t qvi_SuppressZURCallbacks(int32_t flag);
/* The program catches up with what the document-control dialog changed (kind: 0 and 1 the lathe
   clearances, 2, 15 and 16 the toolpath display, 3 and 4 the whole display, 5 the stock's
   diameter or radius form, 6, 7 and 14 the stock of work piece argument, 8 the toolpaths); every
   kind ends with the document-control data callbacks of list 0. 0. */
int32_t qvi_UpdateOnZURChange(int32_t kind, int32_t argument);
/* -1 when the operation number is out of range or the operation data dialog is not open;
   otherwise the dialog is refreshed and shows the operation, which becomes the current one of
   the operation dialogs. 0. */
int32_t qvi_UpdateOpDataDlg(int32_t op);

#ifdef __cplusplus
}
#endif

#endif /* KV_QVI_H */
