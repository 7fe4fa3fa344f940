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

/* ---- Error-handling callbacks ---------------------------------------------------------------- */

/* ---- Document-control and operation data dialogs --------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* KV_QVI_H */
