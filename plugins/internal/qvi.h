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

#include <stdbool.h>
#include <stdint.h>
#include <wchar.h>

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

/* Whole records of 3827 bytes. The getters copy the record as the program hands it out (a number
   in range without a record alerts and gives a zeroed record); the setters store it whole, with
   the custom type's registered flag computed afresh, and answer -1 when there is no such
   operation or process. */
int32_t qvi_GetTrOpInfoOp(int32_t op, void* out);
int32_t qvi_GetTrOpInfoProc(int32_t process, void* out);
int32_t qvi_SetTrOpInfoOp(int32_t op, const void* record);
int32_t qvi_SetTrOpInfoProc(int32_t process, const void* record);

/* The lock record: flag bytes 0 to 23 (one per lockable field, 21 unused), then the fields'
   values at fixed offsets, read and written by their operation field codes. */
#pragma pack(push, 1)
typedef struct QviOpLockData {
  uint8_t flags[24];
  uint8_t reserved24;
  int32_t cs;          /* 25, code 6 */
  double value99;      /* 29, code 99 */
  int32_t value18;     /* 37 */
  int32_t value101;    /* 41 */
  int32_t tlOffset;    /* 45, code 17 */
  double value98;      /* 49 */
  int32_t value100;    /* 57 */
  double value12;      /* 61 */
  double value13;      /* 69 */
  double value24;      /* 77 */
  int32_t value40;     /* 85 */
  int32_t value260;    /* 89 */
  double value19;      /* 93 */
  double value20;      /* 101 */
  double value99b;     /* 109, code 99 again */
  double value45;      /* 117 */
  int32_t value261;    /* 125 */
  int32_t value262;    /* 129 */
  double value46;      /* 133 */
  int32_t value44;     /* 141 */
  int32_t value72;     /* 145 */
  int32_t value30;     /* 149 */
  double value31;      /* 153 */
  uint8_t reserved161[8];
  int32_t value340;    /* 169 */
  int32_t value339;    /* 173 */
  uint8_t reserved177[4];
} QviOpLockData;
#pragma pack(pop)

/* -1 no such operation (its machine type cannot be read), -2 its lock mask cannot be read;
   else all 181 bytes written and 0. */
int32_t qvi_GetOpLockData(int32_t op, QviOpLockData* out);
/* Writes the flagged fields in order, each adding its mask bit; a refused write answers -2 at
   once (the fields before it stay written, the mask is not stored); -3 when the mask cannot be
   stored; -1 when it cannot be read. A zero flag never removes a lock. */
int32_t qvi_SetOpLockData(int32_t op, const QviOpLockData* record);

/* The reference from an operation to the process geometry it was made from: kind 0 none,
   1 geometry (passed as index * 20 + type), 2 slice (two values). */
int32_t qvi_GetOpProcessRef(int32_t op, int32_t* kind, int32_t* geometry, int32_t* slice1,
                            int32_t* slice2);
int32_t qvi_SetOpProcessGeoRef(int32_t op, int32_t geometry);
int32_t qvi_SetOpProcessNullRef(int32_t op);
int32_t qvi_SetOpProcessSliceRef(int32_t op, int32_t slice1, int32_t slice2);

/* The operation's match id. */
#pragma pack(push, 1)
typedef struct QviOpMatchID {
  int16_t processId;     /* the creating process group, -1 when there is no operation */
  int16_t processItem;
  int32_t refKind;
  int32_t refGeoIndex;
  int32_t refGeoType;
  int32_t refSlice1;
  int32_t refSlice2;
  uint8_t refRest[8];
  int32_t sourceIndex;   /* -1 none */
} QviOpMatchID;
#pragma pack(pop)
/* -1 for a null out or size; with *size at least 36 the id is written; *size becomes 36 and the
   answer is 0 (a size of 0 asks the size). */
int32_t qvi_GetOpProcMatchID(int32_t op, QviOpMatchID* out, int32_t* size);
/* The part version a mill operation was made in; -1 no such operation, -2 not a mill one. */
int32_t qvi_GetOpPVer(int32_t op);

/* The enable flags of the operation events 0 to 40 (-1 for another event); a state is 0 or 1
   (-2 otherwise). */
int32_t qvi_GetOpCallbackState(int32_t event, int32_t* out);
int32_t qvi_SetOpCallbackState(int32_t event, int32_t state);

/* Processes 1 to 99. */
int32_t qvi_ValidProcess(int32_t process); /* 1 when it can make operations */
/* A process of no operation kind for a tool of the list (-1 otherwise). */
int32_t qvi_CreateNoOpProcess(int32_t process, int32_t tool);
int32_t qvi_ClearProcessTool(int32_t process);
/* The next operation-creation run stores its process group even when nested; the run clears it. */
int32_t qvi_SetForceSaveProcessGroup(int32_t flag);

/* The operations selected in the operation list, or one operation. */
int32_t qvi_DoOpReverseToolPath(void);
int32_t qvi_DoOpReverseToolPathHV(void);
/* perAxis 0: values[0] is every percentage; else values[0..2] are X, Y and Z. */
int32_t qvi_DoOpScaleToolPath(int32_t perAxis, const double* values);
int32_t qvi_DupOpWNewIdx(int32_t op);
int32_t qvi_ResetRunTimeOpOrder(void);

/* The operation-modifier module's process groups (16-bit ids in an int). */
int32_t qvi_GetTPTCallbacksEnabled(int32_t* out);
int32_t qvi_SetTPTCallbacksEnabled(int32_t flag);
int32_t qvi_SetTPTProcGroupStarted(int32_t group);
int32_t qvi_CancelPendingTPTProcGroups(void);
int32_t qvi_SetTPTProcGroupStateOp(int32_t op, int32_t state);
int32_t qvi_SetTPTProcGroupStateProc(int32_t group, int32_t state);

/* A contour from count points of four doubles each (x, y, z, bulge to the next point), as
   qv_CreateShape3d makes it, with every line it creates marked a contour line (entity kind 15);
   the answer is qv_CreateShape3d's. */
int32_t qvi_CreateContourGE(int32_t count, const double* points);
/* The positions of a five-axis drilling operation from hole recognition: its process group is
   loaded with its geometry selection, and the selected points, lines and hole features become
   the operation's pattern path, in selection order; the selection is cleared. -1 when the group
   cannot be loaded or nothing was selected (no pattern is kept then). */
int32_t qvi_CreateHoleFR5AxisDrillBasePath443(int32_t op);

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

/* ---- Solid queries ----------------------------------------------------------------------------
   Solids by number in the current solid group, faces and edges by their 64-bit persistent
   reference in the solid's body. */

/* The copy of a face's B-spline handed to a module (qvi_GetFaceSpline), every array its own:
   the knot arrays with one spare slot each, the control points (x, y, z in part units, w; the
   second index fastest) with one spare point. The trim loops lie in the spline's parameter
   plane: each curve both as its points (u, v) and as a B-spline of degree 1 through them with
   controls (u, v, 0, 1). Released whole with qvi_FreeFaceSpline. */
typedef struct QviSplineCurveFaceted { /* 16 bytes */
  int32_t count;
  double* points; /* count x (u, v) */
} QviSplineCurveFaceted;
typedef struct QviSplineCurve { /* 48 bytes */
  int32_t degree;
  int32_t flag1, flag2, flag3; /* rational, closed, periodic */
  int32_t controlCount;
  double* controls; /* controlCount x (x, y, z, w) */
  int32_t knotCount;
  double* knots; /* every knot repeated by its multiplicity */
} QviSplineCurve;
typedef struct QviSplineLoop { /* 24 bytes */
  int32_t count;
  QviSplineCurveFaceted* faceted;
  QviSplineCurve* curves;
} QviSplineLoop;
typedef struct QviSplineTrimSurfs { /* 16 bytes */
  int32_t count;
  QviSplineLoop* loops;
} QviSplineTrimSurfs;
typedef struct QviSplineFace { /* 120 bytes */
  int32_t descriptor[3]; /* the modeller's: form (1 a B-spline), u degree, v degree */
  int32_t knotCount1, knotCount2;
  int32_t controlCount1, controlCount2;
  int32_t flags; /* 1 rational, 2 closed in u, 4 closed in v */
  int64_t reserved32[3];
  int32_t reserved56;
  uint8_t reserved60[20];
  double* knots1;
  double* knots2;
  double* controls;
  int32_t trimCount;
  QviSplineTrimSurfs* trims;
} QviSplineFace;

/* -1 invalid solid or a face without a spline form (a plane), -2 a null reference. */
int32_t qvi_GetFaceSpline(int32_t solid, int64_t face, QviSplineFace** out);
int32_t qvi_FreeFaceSpline(QviSplineFace* spline);
int32_t qvi_GetFaceSplineSurfInfo(QviSplineFace* spline, int32_t* descriptor1, int32_t* descriptor2,
                                  int32_t* descriptor3, int32_t* knotCount1, int32_t* knotCount2,
                                  int32_t* controlCount1, int32_t* controlCount2, double** knots1,
                                  double** knots2, double** controls, int32_t* trimCount);
int32_t qvi_GetFaceSplineTrimSurfInfo(QviSplineFace* spline, int32_t trim, int32_t* loopCount);
int32_t qvi_GetFaceSplineTrimSurfLoopInfo(QviSplineFace* spline, int32_t trim, int32_t loop, int32_t* curveCount);
int32_t qvi_GetFaceSplineTrimSurfLoopCurveInfo(QviSplineFace* spline, int32_t trim, int32_t loop, int32_t curve,
                                               int32_t* degree, int32_t* flag1, int32_t* flag2, int32_t* flag3,
                                               int32_t* controlCount, void** controls, int32_t* knotCount,
                                               void** knots);
int32_t qvi_GetFaceSplineTrimSurfLoopCurvePoints(QviSplineFace* spline, int32_t trim, int32_t loop, int32_t curve,
                                                 int32_t* count, void** points);

/* The edge's curve in Bezier form (target CS -1: the current one): the degree, the number of
   distinct knots and of control points, then the knots with their multiplicities (the first and
   the last one higher, the clamped form) and the control points (x, y, z, w, part units). -1
   invalid solid or no spline form, -2 no such edge. */
int32_t qvi_GetEdgeCurve(int32_t solid, int64_t edge, int32_t* degree, int32_t* knotCount, int32_t* controlCount);
int32_t qvi_GetEdgeCurveData(int32_t solid, int64_t edge, int32_t cs, int32_t* multiplicities, double* knots,
                             double* controls);

/* 1 when the face's normal runs with its surface's, 0 against it. */
int32_t qvi_GetFaceOrientation(int32_t solid, int64_t face, int32_t* out);
/* The direction turned for a cutaway view of the work piece (mode 0: (0, 0, 1)). 0. */
int32_t qvi_GetCutawayFaceOrientation(int32_t workPiece, int32_t mode, double* direction);
/* 1 when every region of the solid's body is a solid region, 0 for a sheet or wire. */
int32_t qvi_IsSolTopologyClosed(int32_t solid, int32_t* out);

/* The low 32 bits of the solid's body id (solid 0 to the solid count). */
int32_t qvi_GetSolidID(int32_t solid, int32_t* out);
/* The work piece of a stock or fixture solid, else of the solid's CS. 0. */
int32_t qvi_GetSolidWP(int32_t solid, int32_t* out);
/* The two solids change places in the table, undoably; -1 either invalid. */
int32_t qvi_SwapSolidIds(int32_t a, int32_t b);

/* The work piece whose stock is in effect at the operation (0 when it is the work piece itself)
   and the transfer matrix's 12 terms (row by row). -1 for a null pointer. */
int32_t qvi_GetStockBodyInfo(void* unused, int32_t workPiece, int32_t op, int32_t* outWorkPiece, double* matrix);
/* Frees a record of qvi_GetStockProfilePoints and sets the pointer null; -1 for null. */
int32_t qvi_DestroyStockProfilePoints(void** record);
/* The work piece's stock body from its stock profile, kept in the part: its solid number; -1
   when none results. */
int32_t qvi_MakeStockBodyFromProfile(int32_t workPiece, int32_t* solid);

/* The lock and thread count of a module that runs modeller work on threads of its own, forwarded
   to the entries of "StationDyn.so" in the program folder (each looked up once); null when the
   module or the entry is not there. */
void* qvi_AcquirePSLock(void);
void* qvi_YieldPSLock(void* lock);
void* qvi_IncPSThreadCount(void);
void* qvi_DecPSThreadCount(void);

/* Part units per metre (39.37007874 or 1000) and the reciprocal; 2 and 0.5 for a lathe part
   shown in diameters, else 1. */
double qvi_MetersToPartScale(void);
double qvi_PartToMetersScale(void);
double qvi_RadToDiaScale(void);
double qvi_DiaToRadScale(void);

/* ---- Solid facets -----------------------------------------------------------------------------
   One solid of the open part as triangles: the modeller's facet strips of every face of every
   region of its body, in the modeller's order; strip triangle k has points k, k+1, k+2, reversed
   for odd k. */

/* A matrix as the program keeps it: a classification word and the 3 x 4 map p -> A p + t. */
typedef struct QviMatrix {
  int16_t classification;
  double m[3][4];
} QviMatrix;

/* The FB file: int32 T, then per triangle three corners of six doubles (position, normal); 4 +
   144 T bytes. CS mode 0 keeps the solid's CS, -1 maps into the current CS, any other value into
   the base CS of the solid's work piece; positions in millimetres. -1 invalid solid, 1 the file
   cannot be written (nothing is left of it), else 0. */
int32_t qvi_ExportSolidToFBFile(int32_t solid, const char* path, int32_t csMode);
/* The FBN2 file: an indexed mesh with a colour (0xAABBGGRR) per triangle, positions merged, in
   millimetres in the base CS of the solid's work piece, then through the matrix when given. -1
   invalid solid or the file cannot be written (nothing is left of it), else 0. */
int32_t qvi_ExportSolidToFBFile2(int32_t solid, const char* path, const QviMatrix* matrix);
/* The Wavefront OBJ text, a vertex and a normal per corner, in part units (in the base CS of the
   solid's work piece when flag is set). -1 invalid solid, 1 the file cannot be written. */
int32_t qvi_ExportSolidToOBJFile(int32_t solid, const char* path, int32_t flag);
/* The triangles (of the face whose reference is face, or of all faces for 0) as one array of
   2 x 3T points of three doubles: the corner positions (millimetres, CS mode as for FB), then
   the corner normals. The array only when T > 0; freed with qvi_FreeSolidBodyFacets. -1 invalid
   solid, else 0. */
int32_t qvi_FBOut(int32_t solid, int64_t face, int32_t csMode, int32_t* count, double** points);
int32_t qvi_GetSolidBodyFacets(int32_t solid, int32_t* count, double** points);
int32_t qvi_FreeSolidBodyFacets(double** points);
/* The one solid with entries in the face and edge selection list as STL (binary non-zero: the
   binary form); 0 and an alert when not exactly one solid has entries, 0 when the file cannot be
   written, else 1. */
int32_t qvi_ExportSTL(const char* path, int32_t binary);
/* A new facet solid from count points (x, y, z; part units in the base CS of the current CS's
   work piece; the array is overwritten with the points in modeller units) and the index data:
   indexCount triangles, three point numbers each, turning outward (floats: null, or an outward
   normal of three floats a triangle). 0 when the solid was made, else -1. */
int32_t qvi_CreateFBImportSolid(int32_t count, float* points, int32_t indexCount, int32_t* indices, float* floats);

/* ---- Holder back-end types ------------------------------------------------------------------ */
/* 33, the number of back-end kinds. */
int32_t qvi_GetNumBackends(void);
/* The kind shown at display position 0 to 32 into *kind, and 0; -1 for another position. */
int32_t qvi_GetBackendIndexByDisplayIndex(int32_t position, int32_t* kind);
/* The position's offered switch (0 or 1) into *offered and a name into text (256 bytes): with
   byKind the name of the kind shown there, else the name of the kind equal to the position. 0;
   -1 for a position outside 0 to 32 (nothing written). */
int32_t qvi_GetBackendStringByIndex(int32_t position, int32_t* offered, char* text, uint8_t byKind);

/* ---- Solid thumbnails for modules ------------------------------------------------------------ */
/* A new 32-bit top-down bitmap (an HBITMAP of the native layer, 0x00RRGGBB pixels) of the solid's
   thumbnail into *out, which the caller owns (DeleteObject); null when the solid has no picture.
   -1 for a solid outside 1..count or not live, -2 for a null out; 0. */
int32_t qvi_GetSolidThumbnail(int32_t solid, void** out);


/* ---- Tool geometry ----------------------------------------------------------------------------
   Tools by number (1 to 999 in the tool list). A tool's frames are named by a kind 0 to 4 (4
   counts as 2), a side 0 or 1 and, for lathe tools, an orientation 0 to 3. Matrices are twelve
   doubles row by row (3 x 4), vectors three. */

/* A tool's profile as paths from its axis (radius, height in the XY plane); the caller owns the
   record and gives it back through qvi_DestroyToolProfilePoints. 56 bytes. */
typedef struct QviToolProfile {
  void* tip;      /* the mill tool's non-cutting tip, or null */
  void* shank;    /* the non-cutting shank */
  void* profile;  /* the cutting part, or a lathe tool's outline */
  void* backBore; /* a back bore's head */
  void* lathe2;   /* a lathe tool's second outline */
  double clipLength;
  uint8_t noTip;  /* 1 when the mill profile has no tip part */
  uint8_t unused[7];
} QviToolProfile;

/* -1 for a null out (nothing else done); *out is null first. A tolerance of 0 or less is ten
   part tolerances. -1 when a lathe tool's shape cannot be built; else 0 and the record. */
int32_t qvi_GetToolProfilePoints(int32_t tool, int32_t workPiece, int32_t op, double tolerance,
                                 int32_t profileOnly, QviToolProfile** out);
/* -1 for a null pointer or record; else frees it, nulls *record and 0. */
int32_t qvi_DestroyToolProfilePoints(QviToolProfile** record);
/* The length of a mill tool that its stock can reach over the operations that follow; 0 when
   the playback does not clip or the tool is no mill tool. */
double qvi_GetMaxClipToolLen(int32_t tool, int32_t workPiece, int32_t op);

/* The matrix from frame (from, side) to frame (to, side). -1 for no such tool; -2 a kind
   outside 0 to 4, -3 a side other than 0 or 1, -5 any other failure; nothing written then. */
int32_t qvi_GetToolCSConvertMatrix(int32_t tool, int32_t fromKind, int32_t toKind, int32_t side,
                                   double out[12]);
/* A lathe tool's matrix from frame (kind, side, from) to (kind, side, to); codes as above, -4
   an orientation outside 0 to 3. */
int32_t qvi_GetLTlRotMatrix(int32_t tool, int32_t fromOrient, int32_t toOrient, int32_t kind,
                            int32_t side, double out[12]);
/* A lathe tool's centre-to-preset vector, and the vector from the gauge insert's radius centre
   to the real tip radius's, in frame (kind, side, orientation); zero for other tools (the first)
   or equal radii (the second). -1 for no such tool or a bad kind, -2 a bad side, -3 a bad
   orientation, -4 any other failure. */
int32_t qvi_GetToolCenterToPreset(int32_t tool, int32_t kind, int32_t side, int32_t orient,
                                  double out[3]);
int32_t qvi_GetGageCenterToTipCenterVec(int32_t tool, int32_t kind, int32_t side, int32_t orient,
                                        double out[3]);
/* The turn (no translation) from frame (3, 0, 0) to frame (4, 0, 2) of a tool; the identity for
   no such tool. */
void qvi_GetLTlStdOrientToCuttingAngleMatrix(int32_t tool, double out[12]);
/* The tool definition to the cutting plane of the tool's position on the turret group's work
   piece (the identity for no tool); false when there is no tool. */
bool qvi_GetToolDefToCuttingPlaneMatrix(int32_t tool, int32_t workPiece, double out[12]);
/* The inverse of the tool's cutting-plane matrix; false, nothing written, without one. */
bool qvi_GetSpecialWPToCuttingPlaneMatrix(int32_t tool, int32_t workPiece, double out[12]);
/* The dialog matrix of a tool position of a turret group; -1 for a group below 1 or a null out. */
int32_t qvi_GetToolGroupDlogMatrix(int32_t turretGroup, int32_t position, double out[12]);

/* The preset offset as the tool dialog shows it: the delta form, and the full form in the tool
   definition's frame (zero without a tool position). The setters take the same forms and do
   nothing for no such tool. All 0. */
int32_t qvi_GetToolDlgDeltaOffset(int32_t tool, double out[3]);
int32_t qvi_GetToolDlgFullOffset(int32_t tool, double out[3]);
int32_t qvi_SetToolDlgDeltaOffset(int32_t tool, const double point[3]);
int32_t qvi_SetToolDlgFullOffset(int32_t tool, const double point[3]);

/* The radius of the circle through the origin tangent to both flanks of a form of half width w,
   flank angle a (degrees) and height h; -1 no circle, -2 none with its centre in (0, h]. */
int32_t qvi_CalcBEMTipRad(double halfWidth, double angleDeg, double height, double* radius);
/* A copy of the tool (empty name) at the lowest free number 1 to 999: that number, or -1. */
int32_t qvi_CreateTrochoidTool(int32_t tool);
/* The importing part's number kept in the tool's material: material + 100 x part. -1 no such
   tool, -2 a material other than 1 to 8 (already carrying a number). The remover keeps the
   material alone. */
int32_t qvi_ImportKVXAddPartNumToTool(int32_t tool, int32_t partNumber);
int32_t qvi_ImportKVXRemovePartNumFromTool(int32_t tool);
/* The tool-file importer that qv_ImportToolIntermediateFile hands its file and options to,
   unchanged; replaces the stored one (null: none). 0. */
typedef int32_t (*QviImportToolProc)(const char* path, void* options);
int32_t qvi_SetImportToolCB(QviImportToolProc proc);
/* A pinch-turn module is present: the lathe roughing leaves its passes to it. */
void qvi_SetLRoughPinchTurnPlugin(int32_t on);
/* The tool-change notice (the tool dialog host, then the tool callbacks of row 0 to 9). */
int32_t qvi_TriggerToolCallback(int32_t row, int32_t argument);
/* True for a lollipop on a tapered shank. The name (256 bytes; empty when longer) and the record
   of eight doubles when given: the ball diameter three times, the length, the shank length, the
   flute length, the ball height (sqrt(R^2 - r^2) + R over a neck of radius r below the ball
   radius R, else 2R) and the rest of the length. */
bool qvi_IsTaperedLollipopTool(int32_t tool, double* record, char* name);
/* True when a turret group of the machine has a position that spins its tool. */
bool qvi_HasLiveTool(void);
/* The flow of the tool's turret group (0 without one); -1 for a null out, else 0. */
int32_t qvi_GetFlowFromTool(int32_t tool, int32_t* flow);
/* The group's holder lock as 1 or 0; -1 for a group the machine does not define. */
int32_t qvi_GetTGHolderLocked(int32_t turretGroup, int32_t* locked);
/* The group's shank size in part units (0.0254 m without a definition); 0. */
int32_t qvi_GetTGShankSize(int32_t turretGroup, double* size);
/* Stores a new shank size (part units), sends the part-data notice of list 0, marks the part
   changed; 0 and nothing done when it equals the current one. -1 for a group the machine does
   not define or a size that is not positive. */
int32_t qvi_SetTGShankSize(int32_t turretGroup, double size);
/* Deletes the tool's stored holder shape; -1 for no such tool, else 0. */
int32_t qvi_ClearToolHolderPath(int32_t tool);
/* Shows (non-zero) or hides the intermediate-tooling offset page of the open tool dialog; -1
   while the dialog is not open. */
int32_t qvi_ToggleToolITOffsetDlg(int32_t show);
/* The lathe tool's holder orientation set to the default its holder type and turret group have
   (the first argument is not used); -1 for a tool that is not a lathe tool, else 0. */
int32_t qvi_SetLatheHolderOrientFromDefault(int32_t ignored, int32_t tool);

/* A ready tool's (1 to 999, status 2) section as the plug-in interface hands it out (a lathe tool
   placed, others turned into the XY plane), checked for cutting: -1 bad tool, -2 no elements,
   -3 an element of no length (a circle of radius 5e-5 or less, or ends that meet in X and Y
   within the part tolerance); 0. */
int32_t qvi_CheckToolProfilePath(int32_t tool);
/* A boring bar's holder as the cut-part render draws it: one 160-byte entry per piece (a shank
   step, the neck, the head), each its placement (3 x 4), the depth it is drawn to, the scales
   and centres of x and y and its outline as (x, y) pairs. */
typedef struct QviBoringBarEntry {
  int32_t made; /* 1 */
  int32_t pad;
  double matrix[12];
  double depth;
  double scaleX, scaleY;
  double centreX, centreY;
  int32_t pointCount;
  int32_t pad2;
  double* points;
} QviBoringBarEntry;
typedef struct QviBoringBarProfile {
  int32_t count;
  QviBoringBarEntry* entries;
} QviBoringBarProfile;
/* The profile of a lathe tool on a boring-bar holder (holder type 1, not kind 16), its round
   steps drawn with arcs of about `step` (0 or less: the render's own steps); null for any other
   tool or number. The caller gives it back through qvi_DestroyLatheToolHolderProfile (null: no
   effect). */
QviBoringBarProfile* qvi_GetBoringBarProfile(int32_t tool, double step);
void qvi_DestroyLatheToolHolderProfile(QviBoringBarProfile* profile);
/* A lathe tool's holder profile (qv_GetToolHolderPath) as a new path into *out (the caller's,
   freed with qv_PathDelete); a custom holder on the insert set up at an angle is turned back to
   its unturned orientation. -1 for a number without a lathe tool or a null out, else the negative
   status of qv_GetToolHolderPath (-3 no holder); -2 when the turn cannot be made (nothing handed
   out); 0. */
int32_t qvi_GetLatheToolHolderPathAtZero(int32_t tool, void** out);
/* The tap table of the part's units ("e_ttbl.qtd" or "m_ttbl.qtd" in the working folder), read
   once and kept until the part's units change or command 1 drops it (0). Command 0: the row
   whose third value (column 2) lies nearest to size (the first of equals) into the outs given:
   column 1 (divided by 25.4 in an inch part), 3, 4, 0 and 2. -1 for another command, a size that
   is not a number, or a table without rows. */
int32_t qvi_ManageTapTable(int32_t command, double size, double* col1, double* col3,
                           double* col4, double* col0, double* col2);
/* 1 when the tool preview draws a simplified holder (the graphics preferences; on by default),
   else 0. */
int32_t qvi_DisplayToolPreviewPseudoHolder(void);

/* ---- Hole recognition ------------------------------------------------------------------------
   The hole recognition module's numbered values, program-wide, all 0 at start: integers 1000 to
   1006, 1100, 1101, 1600 to 1606, 1700, 1701, 3000 to 3003, 3100, 3200 to 3202; doubles 1102,
   1702, 3101, 3102, 4000 to 4003, 4080. -1 for a code not among its kind (or a null out); 0. */
int32_t qvi_GetHoleFrDataI(int32_t code, int32_t* out);
int32_t qvi_SetHoleFrDataI(int32_t code, int32_t value);
int32_t qvi_GetHoleFrDataD(int32_t code, double* out);
int32_t qvi_SetHoleFrDataD(int32_t code, double value);
/* There are no text values: -1. */
int32_t qvi_GetHoleFrDataS(void);
int32_t qvi_SetHoleFrDataS(void);
/* The module's "cbRunHoleFr" (stage 1 begin, 2 one solid with its number, 999 end); -1 when it
   is not registered. */
int32_t qvi_cbRunHoleFr(int32_t stage, int32_t argument);
/* Runs the module over the part's solids, each selected alone for its stage 2; more solids than
   the threshold ask "Detect Holes" first (also when silent; any answer but yes: -1). Resets the
   values 1000, 1100, 1101, 1102, 4000, 4001 and 4002, then answers the first non-zero stage 1,
   or stage 999's result. 0 without solids. */
int32_t qvi_DetectHoles(int32_t threshold);
/* A hole record for the hole wizard (at least 212 bytes): version 3, bytes 4 to 63 zero, 1 at
   64, eighteen integers 0 from 68 and eighteen -1 from 140. -1 for null; 0. */
int32_t qvi_InitBoreInfoIO(void* record);
/* A toolpath element (a CFeature) made a reference to a hole feature: type 6, its source the
   entity of geometry code (entity index * 20 + entity type). -1 for null; 0. */
int32_t qvi_SetFeatHoleFeature(void* feature, int32_t code);
/* For a part importer: the pending imported hole (qv_InitImportedHole, hole 0) added as a new
   hole, its top, its bottom and its axis moved by the 3 x 4 matrix (row by row). 0; -1 when no
   import runs, for a null matrix or no free slot; -2, -3, -4 when the top, the bottom, the axis
   could not be moved. */
int32_t qvi_ImportKvxAddHole(const double* matrix);
/* For a part importer: the hole import record (hole 0, composed as for qv_AddImportedHole) added
   as a new hole without matching, its top, bottom and axis then moved by the 4 x 4 matrix (row
   by row; the upper three rows are used). The new hole's number, or -1 (no import runs, a null
   matrix or no slot), -2, -3, -4 (top, bottom, axis not moved). */
int32_t qvi_AddImportedHoleTransformed(const double* matrix);

/* ---- The open part and the application's named data --------------------------------------- */
/* The part's changed flag (0 or 1); -1 with no part open (or a null out). */
int32_t qvi_GetPartDirty(char* out);
int32_t qvi_SetPartDirty(int32_t changed);
/* The hidden-save flag: a save under a new name that the person does not see. */
int32_t qvi_GetHiddenSave(void);
void qvi_SetHiddenSave(int32_t hidden);
/* The save-as dialog has no extra choices (0); the save-copy dialog has 15 (-1 for null). */
int32_t qvi_GetNumSaveAsOpts(void);
int32_t qvi_GetSaveAsOpts(void);
int32_t qvi_GetNumSaveCopyOpts(int32_t* count);
/* Named byte blocks kept with the program's settings: the size (0 when absent), a copy into a
   buffer of that size (nothing when absent), and a replacement. -1 for a null name, a null out,
   a negative length or a missing block of a positive length; else 0. */
int32_t qvi_GetAppCustomDataSize(const char* name, int32_t* size);
int32_t qvi_GetAppCustomData(const char* name, void* buffer);
int32_t qvi_SetAppCustomData(const char* name, int32_t length, const void* bytes);
/* The save-copy dialog's 15 filter pairs, "<label> (.ekvx)|.ekvx|" each, and a zero after the
   last: -1 for a null buffer, -2 for a length of 0 or less or one the pairs and the zero do not
   fit (nothing written); 0. */
int32_t qvi_GetSaveCopyOpts(char* buffer, int32_t length);
/* The part machining preferences, 28 bytes: double tolerance, int32 mill and lathe modes, three
   int32 flags 0 or 1. The setter stores them into the user defaults (and the open part's copy);
   a flag is on only when it holds 1. -1 for null; 0. */
int32_t qvi_GetPartPref(void* record);
int32_t qvi_SetPartPref(const void* record);
/* The open part believes it lives at the full path: the folder (up to the last '/') becomes the
   current and the last folder, the name goes into the part-file location, the part's lock moves
   to the path (an empty file is made there when none is). -1 with no part open or for null; -2
   for a path without '/', without a name after it, or whose folder cannot be reached (nothing
   changed); 0. */
int32_t qvi_SetFileLoc(const char* fullPath);
/* The open part set aside: saved quietly into a new file "kvx..." of the run's working folder
   while it keeps its own file, name, lock and changed flag; a part set aside before and not
   brought back is forgotten and its file deleted. -1 with no part open; -2 when the save fails
   (the record then says not saved, and no file is left); 0. */
int32_t qvi_SaveTempPart(void);
/* The part set aside brought back from its file with its own file identity and changed flag,
   and the file deleted. -1 while a part is open; -2 without a saved record or when its file
   does not open; 0. */
int32_t qvi_OpenTempPart(void);
/* The set-aside file deleted and the record forgotten; -2 without a saved record; 0. */
int32_t qvi_DeleteTempPart(void);
/* A named block of the open part. write non-zero: *size bytes of buffer stored (a null size or
   buffer clears the block); in the transfer-device mode the cache keeps the copy too. Reading
   (-1 for a null size): with a null buffer *size becomes the block's length (0 when absent) and
   0; otherwise *size becomes the length and the block is copied (0) when the caller's *size
   held at least that length and it is not empty, else nothing is copied (-1). In the
   transfer-device mode the cache answers first, the part for names it does not hold. */
int32_t qvi_SerializePartCustomData(const char* name, int32_t* size, void* buffer, int32_t write);

/* ---- Transfer-device mode --------------------------------------------------------------------
   The mode value (0 off), the part-convert and read-only flags, and the transfer file's path. */
void qvi_SetFrankenDev(int32_t mode);
int32_t qvi_GetFrankenDev(void);
void qvi_SetFrankenDevPartConvert(int32_t on);
int32_t qvi_GetFrankenDevPartConvert(void);
void qvi_SetFrankenDevReadOnly(int32_t on);
int32_t qvi_GetFrankenDevReadOnly(void);
/* The transfer folder (folder code 6), the base name and "_simulator" into a buffer of 260
   bytes, also kept as the transfer file's path: -1 for a null base name or buffer; -2 when the
   folder cannot be read or is empty, or the path does not fit (nothing written); 0. */
int32_t qvi_GetFrankenDevFilename(const char* base, char* buffer);
/* Keeps the path (null: none) as the transfer file's path; 0. */
int32_t qvi_UpdateFrankenDevFilename(const char* path);
/* Deletes the file at the transfer file's path and forgets the path; 0. */
int32_t qvi_FrankenDevDeleteTransferFile(void);

/* ---- Parking ---------------------------------------------------------------------------------
   User-axis records of 32 bytes: int32 park location index, int32 mode (0 no park, 1 at the
   value, 2 at a fixed machine value, 3 with the machine's park type 1), the axis name (16 bytes)
   and the double value. */
/* Loads the records of a flow axis set: their number (0 for a negative set). */
int32_t qvi_LoadParkingPositionInfo(int32_t axisSet);
/* Record `index` of the loaded set into out: out, or null (nothing written) for an index outside
   the set or a null out. */
void* qvi_GetUserAxisResInfo(void* out, int32_t index);
/* Stores a record (for every park location of its set with allLocations) and marks the part
   changed; true when every store succeeded. */
bool qvi_SetUserAxisResInfo(int32_t axisSet, const void* record, int32_t allLocations);
/* True when the machine definition has the record's park location. */
bool qvi_IsUserAxisResInfoInMTK(const void* record);
/* True when some set has a valid record in mode 1; the setter gives every valid record mode 1
   or 0 (lathe parts) or 1 or 3 and answers the number of sets. */
bool qvi_GetUseParkingPositions(void);
int32_t qvi_SetUseParkingPositions(int32_t on);
/* The park type (mode) or value of one axis (key: its name) of the park location named parkLoc
   of the flow axis set (axisSet, number), from the loaded user-axis records: false, nothing
   written, when there is no such record or a pointer is null. */
bool qvi_GetUserParkingPositionType(const char* axisSet, const char* parkLoc, int32_t number, const char* key,
                                    int32_t* type);
bool qvi_GetUserParkingPositionVal(const char* axisSet, const char* parkLoc, int32_t number, const char* key,
                                   double* value);
/* The shared user-axis byte of a flow axis set: the part's (when open and it holds one), else the
   program's default; false (nothing written) when neither holds one, for a negative set or a null
   out. The setter writes the low byte to the part (when open) and the default; -1 for a negative
   set. */
bool qvi_GetShareUserAxisVals(int32_t axisSet, uint8_t* out);
int32_t qvi_SetShareUserAxisVals(int32_t axisSet, int32_t value);

/* ---- Work pieces -----------------------------------------------------------------------------
   Work pieces numbered from 1, axes 0 to 2; -1 for a work piece the machine lacks, an axis out of
   range or a null pointer, nothing changed. A lathe (part-spinning) work piece keeps its radial
   box symmetric: its minimum of axis 0 or 1 is minus the maximum of axis 0, and a set of axis 0
   or 1 writes |v| to both radial maxima and -|v| to both minima (a |v| below the tolerance is
   ignored). A stored value sends the document-control data notice (list 0). */
/* The stock box, min x, y, z then max x, y, z (48 bytes); unless raw, a lathe work piece's box
   is the turned stock's. */
int32_t qvi_GetWPStockBoxEx(int32_t wp, double* out, int32_t raw);
int32_t qvi_GetWPStockMax(int32_t wp, int32_t axis, double* out);
int32_t qvi_GetWPStockMin(int32_t wp, int32_t axis, double* out);
int32_t qvi_SetWPStockMax(int32_t wp, int32_t axis, double value);
int32_t qvi_SetWPStockMin(int32_t wp, int32_t axis, double value);
/* A new path (freed with qv_PathDelete) holding the stock outline in the coordinate system at
   the middle height of work piece 1's stock box; -1 (out set to null) without a part, for a
   work piece outside 1 to the highest id or without an outline. */
int32_t qvi_GetWPStockPath(int32_t wp, int32_t cs, void** out);
bool qvi_IsRotaryWP(int32_t wp);
/* The first (second with secondAxis) axis of the work piece's rotary chain: -2 for a work piece
   without a chain, -3 when that entry is empty. The position (relative to the work piece's
   origin; lathe work pieces and machines with editable rotary axes only), then work piece 1's
   third direction made the cross product of its first two again, then the direction. With
   redraw the part is marked changed and the display cache and the saved iterator state are
   cleared. 0. */
int32_t qvi_SetWPRotAxisInfo(int32_t wp, int32_t secondAxis, const double* position, const double* direction,
                             int32_t redraw);
/* True when two work pieces face each other on one line (main and sub spindle). */
bool qvi_AllowWPDisplayOverride(void);

/* ---- Machine definition and the machine manager ------------------------------------------- */
/* The current machine definition's comment; null without an open part. */
const char* qvi_GetMTKComment(void);
/* Rebuilds the machine list; with keep, the machine selected before is selected again when the
   rebuild selected another. 0. */
int32_t qvi_UpdateMTKList(int32_t keep);
/* Forwarded to "cbMachineManagerGUIUpdate", "cbUsingFixtureChuckWidth" and
   "cbUsingFixtureGuideBushing": 0 or false when not registered. */
int32_t qvi_MM_GUI_Update(int32_t value);
bool qvi_UsingFixtureChuckWidth(int32_t value);
bool qvi_UsingFixtureGuideBushing(int32_t value);
/* The open part's local CP1 option for Haas controls (0 or 1; 0 without a part) into *out: -1
   for a null out, else 0. The setter stores the flag as 0 or 1 in the part. 0. */
int32_t qvi_GetHaasLocalCP1(int32_t* out);
int32_t qvi_SetHaasLocalCP1(int32_t flag);

/* ---- Viewport sets ----------------------------------------------------------------------------
   The viewport manager's four sets (0 to 3, -1 the active one), each a current record and a
   stored initial record, exchanged whole: a set record of 32951 bytes and a viewport record of
   962 (display/viewports/viewport_records.h). The int32 at offset 8 of a record is its command
   word, read by these functions and always handed out and stored as 0. Set records: 0x2 rebuild
   the layout, 0x4 show or hide the viewports by their flags, 0x8 refresh the viewport windows,
   0x10 make current the last of viewports 0 to 31 whose current flag (offset 961) is set, or
   viewport 0; 0x1000 on reading: do not capture the live view first, on writing: do not tell
   the machine-simulation module. */
/* what 0: viewport record `index` (0 to 32) of the active set, its number field (957) set to
   index. what 1: the current record of set index, captured first. what 2: the stored initial
   record. -1 for another what, set or viewport, or a null record. */
int32_t qvi_GetMultiViewportAttributeData(int32_t what, int32_t index, void* record);
/* what 0: the viewport named by the record's number field replaces the stored one (its view is
   applied when its current flag is set). what 1: set index's current record, the command word
   carried out when it is the active set. what 2: the stored initial record. -1 as above. */
int32_t qvi_SetMultiViewportAttributeData(int32_t what, int32_t index, const void* record);
/* By UUID: the first set carrying it, else the stored initial record of the built-in set with
   that fixed UUID; -1 when neither (or a null pointer). The setter replaces every set carrying
   it and a built-in set's initial record; -1 when none, nothing changed. */
int32_t qvi_GetCurrentMultiViewportSetDataFromUUID(const char* uuid, void* out);
int32_t qvi_SetCurrentMultiViewportSetDataFromUUID(const char* uuid, const void* record);
/* The active set 0 to 3; making one active (-1 for a set outside 0 to 3, nothing changed). */
int32_t qvi_GetActiveMultiViewportSet(int32_t* out);
int32_t qvi_SetActiveMultiViewportSet(int32_t set);
int32_t qvi_GetMultiViewportCount(void); /* 31 */
/* A set's UUID into a buffer of 64 bytes; the setter refuses (-1) a UUID of 64 characters or
   more and keeps the stored one. -1 for a set outside -1 to 3 or a null pointer. */
int32_t qvi_GetMultiViewportSetUUID(int32_t set, char* out);
int32_t qvi_SetMultiViewportSetUUID(int32_t set, const char* uuid);
/* The lock of the set attributes (locked viewports follow the current one). */
int32_t qvi_GetMultiViewportAttributeSetLock(uint8_t* out);
int32_t qvi_SetMultiViewportAttributeSetLock(int32_t flag);
/* The viewport manager's dialog shows the sets as they are now. 0. */
int32_t qvi_SetMultiViewportManagerDialogState(void);

/* ---- Display, views and OpenGL ------------------------------------------------------------- */
typedef struct QviPoint {
  double x, y, z;
} QviPoint;
/* A colour attribute's value: red, green, blue, alpha in 0..1. */
typedef struct QviColor {
  double red, green, blue, alpha;
} QviColor;
/* The current view, 128 bytes: the orientation (part to view, rows of 3 x 4), the scale in
   pixels per part unit, the screen position of the view origin, the standard view last chosen
   (0 after a free rotation) and the orientation's classification word. */
typedef struct QviViewRecord {
  double orientation[12];
  double zoom;
  double panX;
  double panY;
  int32_t kind;
  int32_t classification;
} QviViewRecord;
int32_t qvi_GetViewRecordSize(void); /* 128 */
int32_t qvi_GetCurView(QviViewRecord* out);
/* The view is replaced and the window redrawn; -2 for a record no view can be built from (a
   scale that is not above 0, a value that is not finite), the view kept. */
int32_t qvi_SetCurView(const QviViewRecord* record);
/* Right and up of a standard view: type 1 the isometric one, 2 top, 3 front, 4 and 5 side, any
   other top. Either pointer may be null. */
int32_t qvi_GetViewAxes(int32_t type, QviPoint* right, QviPoint* up);
bool qvi_IsZoomToCursor(void);
double qvi_GetViewZClipDist(void); /* no Z clipping: 0 */
/* The cut-part render mode number (0 none, 1 to 4) while the render or a control mode is on,
   else -1. */
int32_t qvi_GetRenderMode(void);
/* The render is marked out of date (and redrawn when flag is set). 0. */
int32_t qvi_RenderReset(int32_t flag);
/* The render's skip test of a flow's current feature for a program-iterator handle (a cell
   holding the iterator); 0 for a null handle or an empty cell. */
int32_t qvi_RenderSkipFeature(void* iterator, int32_t feature, int32_t options, uint8_t* state);
/* The render's post-draw procedures (list 7 of the geometry window's draw-callback lists), each
   with p, the GL state made current first; the first argument is not used. 0. */
int32_t qvi_ExecuteRenderPostDrawCBs(intptr_t unused, void* p);
/* Under OpenGL, while the window shows the render's image and no render mode is on, the
   off-screen image is copied onto the window. 0. */
int32_t qvi_SyncDisplay(void);
/* The geometry window's native drawable while OpenGL draws it, else null; the renderer's context
   then, else 0; the driver type of the renderer's device (0 none, 1 accelerated, 2 software). */
void* qvi_GetCurrentGLDC(void);
uint64_t qvi_GetCurrentGLRC(void);
int32_t qvi_GetCurrentGLDriverType(void);
bool qvi_IsCurrentGLHardwareAccelerated(void);
int32_t qvi_InitGLEnvironment(void);
/* The native drawable of a window by number (below 1: the geometry window); null when closed. */
void* qvi_GetPermanentHDC(int32_t window);
/* -1 without a geometry window. */
int32_t qvi_GetGeomWindowHandle(void** out);
/* An image over the geometry window: rect is {left, top, right, bottom} in window pixels (each
   truncated to 16 bits), image and mask (may be null) BMP files in memory (uncompressed, 1, 24
   or 32 bits, "BM" first); the image is scaled to the rectangle and, with a mask, copied where
   the mask is dark. -1 for an image that is no such BMP (or no window), -2 for such a mask. */
int32_t qvi_Draw2DBitmap(const double* rect, const void* image, const void* mask);
/* The current workgroup's geometry alone, drawn on the window in viewport 0 to 31 (another
   number: the current one), which is current again afterwards. With a program-iterator handle
   (a cell holding an iterator, as the iterator functions give it) the geometry is drawn as the
   iterator's machine tree holds the parts with every axis at zero, each CS moved through the
   frame of its work piece's part node about the reference point (the work-piece node of work
   piece 1, or its part node at the stock's lowest Z in a guide bushing); the tree's axis values
   are as they were afterwards. keep: leave the display's CS-drawing flag as it is (while it is
   off the geometry is drawn unmoved). -1 without a geometry window. */
int32_t qvi_RedrawOnlyGeometry(int32_t viewport, void* iterator, int32_t keep);
/* The axes of a CS (a part or machine CS; 0 the current one) as the view shows them, red X,
   green Y, blue Z, from window pixel (h, v) counted from the top left (as qvi_WorldToScreen
   gives points), each shaft size pixels long (1 to 4096), its head up to a fifth more; options
   bit 1: solid shafts and heads, else lines. dc is the drawable qvi_GetCurrentGLDC answers, or
   null for it. Drawn over the scene through OpenGL; the lighting, culling and material state
   are as they were. 0 drawn; -1 OpenGL does not draw the geometry window or dc is another
   drawable; -2 a size out of range or no such CS. */
int32_t qvi_DrawOpenGLAxisBlock(void* dc, int32_t h, int32_t v, int32_t size, int32_t cs, int32_t options);
int32_t qvi_ValidateGeomWindow(void);
/* x and y of the point (z taken as 0) to window pixels, clamped to -32768..32767. */
int32_t qvi_WorldToScreen(const QviPoint* point, int32_t* h, int32_t* v);
int32_t qvi_GetGeomWindowControlMode(int32_t* out);
/* A negative mode changes nothing (0). */
int32_t qvi_SetGeomWindowControlMode(int32_t mode);
int32_t qvi_GetCurrentPreselectMode(uint8_t* out);
int32_t qvi_SetCurrentPreselectMode(int32_t mode);
/* -1 when no entity is under the cursor. */
int32_t qvi_GetCurrentPreselectTargetRef(int32_t* index, int32_t* type);
bool qvi_GetPreselectContourTrace(void);
void qvi_SetPreselectContourTrace(int32_t on);
/* Display controls by type (0 to 15, 22; -1 for another). A control of a window that is not open
   reads 0 and is not changed. */
int32_t qvi_GetDisplayEnabledState(int32_t type, int32_t* out);
int32_t qvi_SetDisplayEnabledState(int32_t type, int32_t enabled);
/* The dimension font's name into a buffer of 256 bytes and its size. */
int32_t qvi_GetDimFont(char* name, int16_t* size, intptr_t a, intptr_t b);
/* -1 for a null or too long name (255 characters at most) or a size outside 1..32767. */
int32_t qvi_SetDimFont(const char* name, int32_t size);
/* The axis letters of axis 0 to 2 of a CS (bit 15 set: the current CS) into a buffer of 256
   bytes. -1 for a CS that is not in use, -2 for another axis. */
int32_t qvi_GetCSAxisLabel(int32_t cs, int32_t axis, char* out);
/* The user colour of a thing (kind, owner and id as the attribute component names them). Get:
   -2 for a null out, -1 when the thing has no colour. Set: -2 for a null colour; the attribute
   "UserCOLOR" is defined once, the display shows attribute colours, and the answer is that of
   writing the attribute onto the thing. */
int32_t qvi_GetGeosUserColor(int32_t kind, int32_t owner, int64_t id, QviColor* out);
int32_t qvi_SetGeosUserColor(int32_t kind, int32_t owner, int64_t id, const QviColor* colour);

/* ---- Windows, palettes, clipboard and UI state ----------------------------------------------
   The actions palette's controls are its items 1 to 16 (-1 for another control). Module windows
   are windows 234 to 333, named by their native handle (-1 for a handle no such window has). */
int32_t qvi_GetActionPaletteControlActive(int32_t control, uint8_t* out);
int32_t qvi_GetActionPaletteControlState(int32_t control, uint8_t* out);
/* The control is clicked through the palette's own handler when its state differs. */
int32_t qvi_SetActionPaletteControlState(int32_t control, int32_t state);
/* Controls 2 to 16 and the simulation's item 4 saved; restoring sets only the controls saved
   on, and leaves those saved off as they are. */
int32_t qvi_SaveActionPaletteStates(void);
int32_t qvi_SetByActionPaletteStates(void);
/* Left, top, right, bottom on the screen (null: the window's own content), stored as the
   window's default rectangle in the main window's client coordinates. */
int32_t qvi_SetWindowDefaultRect(void* window, const int32_t* rect);
int32_t qvi_GetWindowCaptionSize(void* window, int32_t* height, int32_t* width);
int32_t qvi_UncollapseManagedWindow(void* window);
int32_t qvi_GetAppHWND(void** out);
bool qvi_IsAppIconic(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
/* The message to the window's procedure through the native-window layer; its answer (0 for a
   null window). */
intptr_t qvi_RouteWinMsg(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
/* Balloon slot 0 (the help balloon) or 1 (the alert balloon) at the global point, shown or
   hidden, with the tail variant and the text. */
int32_t qvi_ShowBalloon(int32_t slot, int32_t x, int32_t y, int32_t show, int32_t variant, const wchar_t* text);
/* -1 the arrow, 1 to 4 the toolbox cursors; -1 for any other. */
int32_t qvi_SetCursor(int32_t cursor);
/* One step of 32 of the spinning cursor, at most every 20 ticks. */
int32_t qvi_SpinCursor(void);
/* The program's event loop until a handler ends it or idle (may be null) answers non-zero; 1
   when a handler ended it, else 0. */
int32_t qvi_EventLoop(int32_t (*idle)(void));
int32_t qvi_SetSyncDialogShown(int32_t shown);
int32_t qvi_GetSyncDialogShown(int32_t* out);
int32_t qvi_UpdateTlDlog(int32_t value);
int32_t qvi_ShowMaterialDialog(int32_t force);
/* what 0 the tool dialog, 1 a process or lathe contour dialog, 2 the operation dialog; -1 for
   another. */
int32_t qvi_GetTileListDialogState(int32_t what, int32_t* out);
/* The clipboard under a private format name: Item puts length bytes (the clipboard emptied
   first), ClipboardToItem copies at most length bytes; -1 for a null pointer, an empty name, a
   negative length or a format the clipboard does not hold, -2 when the clipboard is in use. */
int32_t qvi_ItemToClipboard(const void* data, const char* format, int32_t length);
int32_t qvi_ClipboardToItem(void* destination, const char* format, int32_t length);
/* Edit Copy, Cut and Paste of the selected geometry; Paste -1 when the clipboard holds none. */
int32_t qvi_DoCopy(void);
int32_t qvi_DoCut(void);
int32_t qvi_DoPaste(void);
int32_t qvi_ChangeInchMetric(void);
/* The folder of the part files' location into a buffer of 260 bytes, made the current one. */
int32_t qvi_GetFileOpenDialogInitialPath(char* out);
/* The folder chooser; folder is 512 bytes in and out. 1 chosen, 0 cancelled. */
int32_t qvi_BrowseFolderDialog(const char* title, char* folder);
/* The debug dialog's check and real items of type 1 to 4 while it is open. */
bool qvi_DebugDlog_CK(int32_t type);
double qvi_DebugDlog_ET(int32_t type);
void qvi_SetDebugDlog_ET(int32_t type, double value);
/* The crash-report record, 3096 bytes, into the buffer; -1 for null. */
int32_t qvi_GetWERData(void* buffer);

/* ---- Part, path and machine-axis utilities -------------------------------------------------- */
/* The work-from-solids preference, 36 bytes: the mode (kept as one byte; 0 off) and four values
   the modules that set them give their meaning. */
#pragma pack(push, 1)
typedef struct QviWorkFromSolidsPref {
  int32_t mode;
  double values[4];
} QviWorkFromSolidsPref;
#pragma pack(pop)
int32_t qvi_GetWorkFromSolidsPref(QviWorkFromSolidsPref* out);
/* A changed mode reaches the open process dialog: switched off, the current process of kind 1,
   2 or 4 takes tolerances of its own (stored and saved as the kind's defaults). */
int32_t qvi_SetWorkFromSolidsPref(const QviWorkFromSolidsPref* pref);
/* The preference taken again from the part-information defaults. */
int32_t qvi_LoadWorkFromSolidFromUnits(void);
/* The value with the default precision, trailing zeros and point removed ("-0" is "0"), into a
   buffer of 256 bytes: a C string with asCString set, else a length-prefixed text. */
char* qvi_PrecisionString(char* buffer, double value, int32_t asCString);
/* True when the values differ by the global length tolerance at most. */
bool qvi_EqualCoord(double a, double b);
/* 5e-05 and 2.6e-07, whatever the units. */
int32_t qvi_GetLinAngTol(double* linear, double* angular);
/* Stored paths (CPath*): out 1 when the first loop lies inside the second, 0 when not or when
   they cross; -1 when the test cannot decide. */
int32_t qvi_IsPathInsidePath(void* inner, void* outer, uint8_t* out);
/* 1 when the loop crosses itself and cleaning it drops elements, else 0; the path is not
   changed. */
int32_t qvi_CleanPathSelfSect(void* path);
/* One bore of the hole radius with the tool radius, by the drill defaults and the two parameter
   records (plugins/internal/part_utilities.cpp lists their fields: integers[0] must be 1), into
   a new path handle *out the caller frees with qv_PathDelete; centreEnds starts and ends at the
   centre. The bore generator's status: 0, -22 no depth, -30 the tool is too large, -31 a bad
   helix pitch; -1 (no path) for a null pointer or another record layout. */
int32_t qvi_Create5AxisBorePath(double toolRadius, double holeRadius, int32_t centreEnds, const int32_t* integers,
                                const double* reals, void** out);
/* The module's "cbAutoCS" with the flag as 0 or 1 and the three values; -1 when it is not
   registered. */
int32_t qvi_AutoCS(int32_t flag, intptr_t a, intptr_t b, intptr_t c);
/* The solid profiler's CS, 0 without one. */
int32_t qvi_GetSliceCS(int32_t* out);
/* True when the axis of the named axis set may show its values as diameters: a linear axis,
   not a turret's tool-change axis, that every work piece its turret groups reach spins, with no
   rotary axis turning it out of the part's radial plane. False for an axis the set does not
   hold. */
bool qvi_AxisDisplayableAsDiam(const char* axisSet, int32_t unused, const char* axis);

/* 1 while the package manager's "cbCreateFilePackage" runs. */
int32_t qvi_CreatingAFilePackage(void);

/* The point (three doubles, in the work piece's CS) becomes the origin of the work piece: the
   part's contents tied to its part zero follow, as one undo step. -1 for a null point or a work
   piece that does not exist. */
int32_t qvi_MovePartOrigin(const double* point, int32_t workpiece);

/* ---- Post debugger ---------------------------------------------------------------------------
   What a debugger module reads of the post program while the interpreter is stopped in it (or
   between runs for the loaded program): none of these functions changes the run. Texts go into
   buffers of 256 bytes; a longer text answers -2 and writes nothing. */

/* The code segments of the loaded post program in number order, the root first. */
int32_t qvi_GetPostProgSubCount(void);
/* -1 for a null buffer, -2 for an index outside 0 to count - 1; else the name and 0. */
int32_t qvi_GetPostProgSubName(int32_t index, char* buffer);
/* A segment's debug offsets: the source lines of its records, one per record (none for a
   segment made without a source). -1 for an index outside the segments, else their number. */
int32_t qvi_GetPostDebugOffsetsSize(int32_t index);
/* -1 for a bad index, -2 for a null array; else the offsets (as many as the size says) and 0. */
int32_t qvi_GetPostDebugOffsets(int32_t index, int32_t* offsets);
bool qvi_PostHasDebugOffsets(void);

/* The names of the segments the interpreter has entered, root 0, running segment last. */
int32_t qvi_GetPostCallstackDepth(void);
/* -1 for an index outside the stack, an unnamed entry or a null buffer; else the name and 0. */
int32_t qvi_GetPostCallstackItem(int32_t index, char* buffer);
/* The record being executed: *a its number (built-in, literal or segment), *b its index in the
   running segment, *c its type (13 before the first record); -1, -1, 13 without one. Null
   pointers are passed over. 0. */
int32_t qvi_GetPostCommandState(int32_t* a, int32_t* b, int32_t* c);

/* The post's boolean and numeric variables by name (any case). -1 for a null out, and before the
   run's operation table holds the current operation (as instance 1 for a flag, as the current
   instance for a number); else the value (0 or false for a missing variable) and 0. */
int32_t qvi_GetPostDebugFlag(const char* name, uint8_t* out);
int32_t qvi_GetPostDebugVar(const char* name, double* out);

/* Numbered state values. The doubles and the integers answer -1 without writing for a null out
   and before the run's operation table holds the current operation (its current instance).
   Doubles by code (sub-index):
     1  0-2 the linear axis values of the move's start, 3-5 its rotary axis values;
     2  the numbered variable whose name is the sub-index's decimal text;
     9  the feed of the state the feed words read;       11  0;
     12 linear axis 0-2 at the current state, 13 the same at the start of the current move;
     14 linear axis 0-2 at stepper state 21, its sign turned for a mirrored axis;
     25 the move's start on the rotary axis that turns the current operation's work piece;
     26 the first coordinate of the post point in the operation's path CS.
   Codes 1, 12, 13 and 14 answer 0 without writing for another sub-index. 18 answers -1 without
   writing; any other code writes 0 and answers -1; the listed ones 0. */
int32_t qvi_GetPostDebugD(int32_t code, int32_t subIndex, double* out);
/* Integers by code (argument): 3 the numbered flag named by the argument (0 or 1); 4 and 7 the
   current operation while a post runs, else -1; 5 the call depth; 6 the stepper state the words
   read at; 8 the operation loop kind; 15 the current feature's element type; 19 0; 23 1 unless
   the run is held at a break; 27 the source line of the running record. Any other code writes 0
   and answers -1; the listed ones 0. */
int32_t qvi_GetPostDebugI(int32_t code, int32_t argument, int32_t* out);
/* Texts by code (argument), into 256 bytes: 0 the run's post definition file, 16 its NC file,
   21 literal (argument modulo 1000) of the program, 20 nothing, 22 the name of post command
   `argument` or "Unkown Prog Command"; any other code "What??:: Enum not known". -1 for a null
   buffer, else 0. */
int32_t qvi_GetPostDebugS(int32_t code, int32_t argument, char* buffer);
/* The output's debug values: codes 0, 1 and 2 write the version, the post line and the output
   line number to *out, code 3 copies the last NC line to the buffer (256 bytes); 0 for these,
   -1 for a null pointer or any other code. */
int32_t qvi_GetPostDebugData(int32_t code, int32_t* out, char* buffer);

/* The APT CL generator a module installs (null removes it); 0. The program calls it through
   qvi_GenerateAPTCL with the four arguments: -1 when no part is open, -2 without a generator,
   else the generator's answer. */
typedef int32_t (*QviAPTCLGenerator)(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
int32_t qvi_SetAPTCL(QviAPTCLGenerator generator);
int32_t qvi_GenerateAPTCL(intptr_t a, intptr_t b, intptr_t c, intptr_t d);

#ifdef __cplusplus
}
#endif

#endif /* KV_QVI_H */
