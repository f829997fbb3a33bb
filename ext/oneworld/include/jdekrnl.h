/* OneWorld stand-in: sign-on, tables and views, their layouts and business
 * functions (libjdekrnl), backed by one SQLite database per environment.
 * Results: 1 passed, 0 failed, unless a function says otherwise. Every handle
 * given to a function is checked against the ones this library handed out and
 * not yet freed; a null, unknown or freed one fails and changes nothing. */
#ifndef JDEKRNL_H
#define JDEKRNL_H

#include <stdint.h>

#include "jdel.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OwEnv *JDB_HENV;
typedef struct OwUser *JDB_HUSER;
typedef struct OwRequest *JDB_HREQUEST;

#define JDEDB_FAILED       0
#define JDEDB_PASSED       1
#define JDEDB_NO_MORE_DATA 2

/* Comparison codes of a selection term. */
#define JDEDB_CMP_LE     0
#define JDEDB_CMP_GE     1
#define JDEDB_CMP_EQ     2
#define JDEDB_CMP_LT     3
#define JDEDB_CMP_GT     4
#define JDEDB_CMP_NE     5
#define JDEDB_CMP_BEGINS 10

#define JDEDB_ANDOR_AND 0
#define JDEDB_ANDOR_OR  1

#define JDEDB_SEL_REPLACE 0
#define JDEDB_SEL_APPEND  1

#define ER_SUCCESS 0
#define ER_WARNING 1
#define ER_ERROR   2

typedef struct { char szTable[11]; char szAlias[11]; int16_t idInstance; } JDB_COLREF;
typedef struct {
    JDB_COLREF item1, item2;   /* item2 must be empty: terms compare with a value */
    int32_t nCmp, nAndOr;
    void *lpValue;             /* read by item1's column type */
    int32_t nValues;           /* 1 */
} JDB_SELECT;
typedef struct { JDB_SELECT sel; int32_t nGroup; } JDB_SELECTX;
typedef struct { JDB_COLREF col; int32_t nDirection; } JDB_SORT;   /* 0 ascending, 1 descending */
typedef struct {
    JDB_COLREF ref;
    char szName[21], szLongName[41];
    int32_t nType, nLength;    /* OneWorld type code; buffer size (strings count the NUL) */
    int16_t nDecimals;
} JDB_COLSPEC;
typedef struct { JDB_COLSPEC spec; int16_t bNull; void *lpValue; } JDB_COLINFO;
typedef struct { char szTable[11], szPrefix[3]; uint16_t nColumns; JDB_COLSPEC *lpColumns; } JDB_TABLESPECS;
typedef struct { char szView[11]; uint16_t nColumns; JDB_COLSPEC *lpColumns; } JDB_BOBSPECS;

/* Sign-on */
int JDB_InitEnvOvr(JDB_HENV *out, const char *env, const char *user, const char *pwd);
int JDB_InitUser(JDB_HENV env, JDB_HUSER *out, const char *app, int commitMode);
int JDEDBInitUser(JDB_HENV env, JDB_HUSER *out);
int JDB_FreeUser(JDB_HUSER user);
int JDB_FreeEnv(JDB_HENV env);

/* Tables and views */
int JDB_OpenTable(JDB_HUSER user, const char *table, int16_t index, const JDB_COLREF *cols, uint16_t nCols,
                  const char *reserved, JDB_HREQUEST *out);
int JDB_OpenView(JDB_HUSER user, const char *view, const char *reserved, JDB_HREQUEST *out);
int JDB_CloseTable(JDB_HREQUEST req);
int JDB_CloseView(JDB_HREQUEST req);
int JDB_SetSelection(JDB_HREQUEST req, const JDB_SELECT *c, uint16_t n, int mode);
int JDB_SetSelectionX(JDB_HREQUEST req, const JDB_SELECTX *c, uint16_t n, int mode);
int JDB_SetSequencing(JDB_HREQUEST req, const JDB_SORT *s, uint16_t n, int mode);
int32_t JDB_SelectKeyedGetCount(JDB_HREQUEST req, int16_t index, const void *keys, int16_t nKeys);
int JDB_SelectKeyed(JDB_HREQUEST req, int16_t index, const void *keys, int16_t nKeys);
int JDB_Fetch(JDB_HREQUEST req, void *row, int lock);
JDB_COLINFO *JDB_GetTableColInfo(JDB_HREQUEST req, const JDB_COLREF *ref);
uint16_t JDB_GetNumColumns(JDB_HREQUEST req);

/* Column layouts of tables and views */
int JDBRS_GetTableSpecs(JDB_HUSER user, const char *table, JDB_TABLESPECS **out, char yn, int reserved);
int JDBRS_GetBOBSpecs(JDB_HUSER user, const char *view, JDB_BOBSPECS **out, char yn, int reserved);
int JDBRS_FreeTableSpecs(JDB_TABLESPECS *specs);
int JDBRS_FreeBOBSpecs(JDB_BOBSPECS *specs);

/* Business functions */
typedef struct { char szDDItem[11]; int32_t nLevel; char szText[256]; } JDE_ERROR_RECORD; /* 1 warning, 2 error */
typedef struct { int32_t nPosition, nCount; JDE_ERROR_RECORD *lpRecords; } JDE_ERRLIST;
#pragma pack(push, 1)
typedef struct { uint32_t reserved[3]; int16_t nVersion; uint8_t rest[33]; } JDE_CALL_OPTIONS;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(JDE_CALL_OPTIONS) == 47, "JDE_CALL_OPTIONS is 47 bytes");
#else
_Static_assert(sizeof(JDE_CALL_OPTIONS) == 47, "JDE_CALL_OPTIONS is 47 bytes");
#endif
typedef struct { JDB_HUSER hUser; JDE_ERRLIST *lpErrList; int32_t bOwnsOptions; } JDE_BFCALL;
typedef struct { JDB_HUSER hUser; JDE_ERRLIST *lpErrList; JDE_CALL_OPTIONS *lpOptions; } JDE_BFENV;

int jdeCreateBusinessFunctionParms(JDB_HUSER user, JDE_BFCALL **call, JDE_BFENV **env);
void jdeFreeBusinessFunctionParms(JDE_BFCALL *call, JDE_BFENV *env);
JDE_ERRLIST *jdeErrorInitializeEx(void);
void jdeErrorTerminateEx(JDE_ERRLIST *list);
int jdeCallObject(const char *name, void *r1, JDE_BFCALL *call, JDE_BFENV *env, void *params, void *r5, int r6,
                  void *r7, void *r8, int r9);
int jdeErrorGetCountEx(JDE_BFCALL *call, int32_t *errors, int32_t *warnings, JDE_BFENV *env);
void jdeErrorSetToFirstEx(JDE_BFCALL *call, JDE_BFENV *env);
JDE_ERROR_RECORD *jdeErrorGetNextDDItemNameInfoEx(JDE_BFCALL *call, JDE_BFENV *env);

/* Test-only diagnostics of the stand-in; the connector never calls them. */
int OWSI_LiveObjects(void);
const char *OWSI_LastError(void);

#ifdef __cplusplus
}
#endif
#endif
