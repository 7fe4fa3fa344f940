/* The reference a first hole sets for the depths of the holes after it: its segment and what
   the depth queries compare of it in the holes that follow (56 bytes). Plain C: plug-ins hold
   one between calls (plugins/api/qv_plugin.h carries the same definition). */
#ifndef KV_HOLE_DEPTH_REF_DEFINED
#define KV_HOLE_DEPTH_REF_DEFINED
#include <stdint.h>
typedef struct HoleDepthRef {
  int32_t hole;
  int32_t segment;            /* 1 when the segment could not be read */
  uint8_t inch;
  uint8_t matchOthers;        /* look for a matching segment in other holes */
  uint8_t compareLength;
  uint8_t compareDiameter;    /* the start diameter */
  uint8_t compareAngle;       /* the taper half-angle */
  uint8_t compareShapeThread;
  uint8_t fill1[2];
  double length;
  double startDiameter;
  double taperAngle;          /* degrees */
  int32_t shape;              /* -1 when the segment could not be read */
  uint8_t threaded;
  uint8_t fill2[3];
  double pitch;               /* millimetres; 0 unless threaded */
} HoleDepthRef;
#endif
