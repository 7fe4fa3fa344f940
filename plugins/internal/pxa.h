/* The solid-access family of the internal interface: modules walk the solids of the open part and
   read or change their bodies, faces and edges through these functions instead of the modeller's
   own interface. Framing as plugins/internal/qvi.h describes; every function declared here is in
   the program's dynamic symbol table. The family's functions come with the solid access of the
   internal interface. */
#ifndef KV_PXA_H
#define KV_PXA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* KV_PXA_H */
