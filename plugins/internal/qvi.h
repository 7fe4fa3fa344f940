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
   indexCount triangles, three point numbers each, turning outward (floats: unused). 0 when the
   solid was made, else -1. */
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

/* 1 while the package manager's "cbCreateFilePackage" runs. */
int32_t qvi_CreatingAFilePackage(void);

#ifdef __cplusplus
}
#endif

#endif /* KV_QVI_H */
