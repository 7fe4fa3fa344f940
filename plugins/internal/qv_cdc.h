/* The custom drill cycles of the internal interface: the macro and stream names of a drilling
   process's or operation's cycle data, the current machine's list of drill cycles, and the cycle
   plug-in's answers about which fields of the drill dialog apply. Framing as plugins/internal/qvi.h
   describes; every function declared here is in the program's dynamic symbol table. */
#ifndef KV_QV_CDC_H
#define KV_QV_CDC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* KV_QV_CDC_H */
