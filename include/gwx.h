/*
 * gwx.h - the connector interface: what a connector library exports and
 * what it publishes about itself.
 *
 * A connector library is a shared object named n<name>.gwx in the
 * runtime's install directory.  The runtime loads it once per session when
 * a connection, a listing or a lookup first needs it, calls GWXIdentify,
 * and from then on drives it through the entry points below on behalf of
 * connections.  Each entry point is exported under its own name; the
 * number beside it is its method code, which the runtime records on the
 * connection while the entry point runs and which messages name.
 *
 *    1 GWXIdentify     required     11 GWXCall        optional
 *    2 GWXLaunch       (activities) 12 GWXFetch       optional
 *    3 GWXInitialize   required     13 GWXInsert      optional
 *    4 GWXTerminate    required     14 GWXUpdate      optional
 *    5 GWXGetProperty  required     15 GWXRemove      optional
 *    6 GWXSetProperty  required     16 GWXAction      optional
 *    7 GWXConnect      required     17 GWXCatalog     optional
 *    8 GWXDisconnect   required     18 GWXCreate      optional
 *    9 GWXExecute      optional     19 GWXDrop        optional
 *   10 GWXSelect       optional
 *
 * A library without a required entry point is refused (12560); for a
 * missing optional one the runtime answers 12289 to the client itself.
 *
 * Every entry point but GWXIdentify receives first the connection's
 * context block: contextSize bytes (identify record), zero-filled by the
 * runtime before GWXInitialize and freed by it after GWXTerminate.  What
 * the connector allocates inside it is its own to free.
 *
 * docs/connectors.md walks through writing a connector.
 */
#ifndef GWX_H
#define GWX_H

#include "gwapi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Marks an entry point for export from the connector library. */
#define GWXEXPORT __attribute__((visibility("default")))

/* ======================================================================
 * The identify record
 * ==================================================================== */

/* Bytes the runtime hands to GWXIdentify, zero-filled. */
#define GWX_IDENTIFY_SIZE 1000

/* Interface versions the runtime accepts: 0x03000000 to 0x03FFFFFF, or the
 * older 0x00030000.  A connector built with this header reports
 * GWX_INTERFACE_VERSION. */
#define GWX_INTERFACE_VERSION GWAPI_INTERFACE_VERSION
#define GWX_VERSION_MIN       0x03000000u
#define GWX_VERSION_MAX       0x03FFFFFFu
#define GWX_VERSION_OLD       0x00030000u

/* Kinds of library. */
#define GWXKIND_ACTIVITY      1 /* n<name>.qar, loaded for named activities */
#define GWXKIND_CONNECTOR     2
#define GWXKIND_METACONNECTOR 3 /* works through a sub-connection          */

/* Identify flags.  Other bits are published (connection property 0x30801
 * and connector listings) but not interpreted. */
#define GWXF_SINGLETHREADED 0x1u    /* no two connections of the library run an
                                       entry point at the same time        */
#define GWXF_NOPOOL         0x2u    /* connections are never pooled          */
#define GWXF_NOSUBWRITEBACK 0x1000u /* metaconnector: the sub-connector's
                                       Writeback is left out of its list    */

/* An entry of the property definition table; the table ends with an entry
 * whose id is 0.  Ids with bit 0x10000 are the standard properties
 * (GWPROP_*), whose name may be null; connector-specific ids are small
 * numbers 1, 2, 3, ...  Bit 0x40000 (GWPROPF_CONNECTION) marks a
 * connection-valued property: a metaconnector's first such entry is its
 * sub-connection.  Names are text in the identify record's textFormat.
 * Flags are GWPROPF_BACKEND, GWPROPF_NOCOPY (gwapi.h) and bits of the
 * connector's own, passed on to listings. */
typedef struct GWXPROPDEF {
    uint32_t id;
    uint32_t type;       /* GWTYPE_*                                  */
    uint32_t flags;      /* GWPROPF_*                                 */
    const char *name;    /* null for a standard property              */
    uint32_t nameLength; /* bytes                                     */
} GWXPROPDEF;

/* An entry of the label table: texts published under small numbers, ended
 * by label number 0.  Labels 1 to 13 are readable as connection properties
 * GWPROP_LABEL(n); labels 1 to 11 appear in connector listings. */
typedef struct GWXLABEL {
    uint32_t number;
    const char *text;
    uint32_t length; /* bytes */
} GWXLABEL;

typedef struct GWXIDENTIFY {
    uint32_t version;        /* interface version (GWX_INTERFACE_VERSION) */
    uint32_t kind;           /* GWXKIND_CONNECTOR or _METACONNECTOR       */
    uint32_t libraryVersion; /* the library's own version: GWXVersion     */
    uint32_t contextSize;    /* bytes of the per-connection context block */
    uint32_t flags;          /* GWXF_*                                    */
    uint32_t numbers[4];     /* published unchanged                       */
    uint32_t textFormat;     /* format of the table texts below           */
    const GWXPROPDEF *properties;
    const GWXLABEL *labels;
} GWXIDENTIFY;

/* ======================================================================
 * Entry points
 * ==================================================================== */

/* Method codes. */
#define GWXMETHOD_IDENTIFY    1
#define GWXMETHOD_LAUNCH      2
#define GWXMETHOD_INITIALIZE  3
#define GWXMETHOD_TERMINATE   4
#define GWXMETHOD_GETPROPERTY 5
#define GWXMETHOD_SETPROPERTY 6
#define GWXMETHOD_CONNECT     7
#define GWXMETHOD_DISCONNECT  8
#define GWXMETHOD_EXECUTE     9
#define GWXMETHOD_SELECT      10
#define GWXMETHOD_CALL        11
#define GWXMETHOD_FETCH       12
#define GWXMETHOD_INSERT      13
#define GWXMETHOD_UPDATE      14
#define GWXMETHOD_REMOVE      15
#define GWXMETHOD_ACTION      16
#define GWXMETHOD_CATALOG     17
#define GWXMETHOD_CREATE      18
#define GWXMETHOD_DROP        19
#define GWXMETHOD_COUNT       20 /* method codes run 1 to 19 */

/* GWXConnect may answer this instead of 0: the connect succeeded, and from
 * now on this connection shares one lock with every other connection of
 * the library that answered it. */
#define GWX_SINGLETHREADED 0x10003302u

/* Results the runtime treats specially besides: 12290 (end of data) and
 * 12335 (not yet available) from GWXFetch are passed to the client
 * unrecorded; 12336 (connection dropped) from a data operation makes the
 * runtime reconnect once and retry.  Any other non-zero result is
 * recorded with the connection and method unless the connector has
 * already logged that code for its connection (GWConnectionLogEx ...). */

/* Fills the identify record; called once per session right after loading. */
typedef GWSTATUS (*GWXIDENTIFYPROC)(GWXIDENTIFY *identify);
/* Activity libraries only. */
typedef GWSTATUS (*GWXLAUNCHPROC)(void);
/* A connection is created.  first is 1 when no other connection of the
 * library is open (always 0 for a copy).  Keep the handle: the log
 * functions and the property functions take it. */
typedef GWSTATUS (*GWXINITIALIZEPROC)(void *ctx, GWCONNECTION connection, GWINT first);
/* A connection is freed (after GWXDisconnect when it was connected); last
 * is 1 when it was the library's last open connection. */
typedef GWSTATUS (*GWXTERMINATEPROC)(void *ctx, GWINT last);
/* Reads / writes a property through a field of the property's type whose
 * element 1 carries the value.  The runtime answers its own properties
 * and hands everything else here. */
typedef GWSTATUS (*GWXGETPROPERTYPROC)(void *ctx, GWPROPID id, GWFIELD field);
typedef GWSTATUS (*GWXSETPROPERTYPROC)(void *ctx, GWPROPID id, GWFIELD field);
typedef GWSTATUS (*GWXCONNECTPROC)(void *ctx);
/* sessionStatus: the session's last recorded error code. */
typedef GWSTATUS (*GWXDISCONNECTPROC)(void *ctx, GWSTATUS sessionStatus);
/* Data operations.  Record indexes are 1-based; out counts are zeroed by
 * the runtime before the call (the connector sets them, -1 = unknown). */
typedef GWSTATUS (*GWXEXECUTEPROC)(void *ctx, const GWSTREAM *statement,
                                   GWFIELDLIST fieldlist, GWINT *count);
typedef GWSTATUS (*GWXSELECTPROC)(void *ctx, GWFIELDLIST keys, GWINT index,
                                  GWFIELDLIST result, GWINT *count);
typedef GWSTATUS (*GWXCALLPROC)(void *ctx, GWFIELDLIST parameters, GWINT index,
                                GWFIELDLIST result, GWINT *count);
/* GWXFetch, GWXInsert, GWXUpdate, GWXRemove. */
typedef GWSTATUS (*GWXRECORDSPROC)(void *ctx, GWFIELDLIST fieldlist, GWINT index,
                                   GWINT count, GWINT *done);
/* action: 1 reset, 2 truncate, 3 commit, 4 rollback, 5 clear. */
typedef GWSTATUS (*GWXACTIONPROC)(void *ctx, GWINT action);
/* objectType: 1 server, 2 database, 3 metadata, 4 procedure, 5 index,
 * 6 field, 7 parameter. */
typedef GWSTATUS (*GWXCATALOGPROC)(void *ctx, GWINT objectType, GWFIELDLIST result,
                                   GWINT *count);
typedef GWSTATUS (*GWXCREATEPROC)(void *ctx, GWINT objectType, GWFIELDLIST definition);
typedef GWSTATUS (*GWXDROPPROC)(void *ctx, GWINT objectType);

/* The names a connector defines (with GWXEXPORT). */
GWSTATUS GWXIdentify(GWXIDENTIFY *identify);
GWSTATUS GWXInitialize(void *ctx, GWCONNECTION connection, GWINT first);
GWSTATUS GWXTerminate(void *ctx, GWINT last);
GWSTATUS GWXGetProperty(void *ctx, GWPROPID id, GWFIELD field);
GWSTATUS GWXSetProperty(void *ctx, GWPROPID id, GWFIELD field);
GWSTATUS GWXConnect(void *ctx);
GWSTATUS GWXDisconnect(void *ctx, GWSTATUS sessionStatus);
GWSTATUS GWXExecute(void *ctx, const GWSTREAM *statement, GWFIELDLIST fieldlist,
                    GWINT *count);
GWSTATUS GWXSelect(void *ctx, GWFIELDLIST keys, GWINT index, GWFIELDLIST result,
                   GWINT *count);
GWSTATUS GWXCall(void *ctx, GWFIELDLIST parameters, GWINT index, GWFIELDLIST result,
                 GWINT *count);
GWSTATUS GWXFetch(void *ctx, GWFIELDLIST fieldlist, GWINT index, GWINT count, GWINT *fetched);
GWSTATUS GWXInsert(void *ctx, GWFIELDLIST fieldlist, GWINT index, GWINT count, GWINT *done);
GWSTATUS GWXUpdate(void *ctx, GWFIELDLIST fieldlist, GWINT index, GWINT count, GWINT *done);
GWSTATUS GWXRemove(void *ctx, GWFIELDLIST fieldlist, GWINT index, GWINT count, GWINT *done);
GWSTATUS GWXAction(void *ctx, GWINT action);
GWSTATUS GWXCatalog(void *ctx, GWINT objectType, GWFIELDLIST result, GWINT *count);
GWSTATUS GWXCreate(void *ctx, GWINT objectType, GWFIELDLIST definition);
GWSTATUS GWXDrop(void *ctx, GWINT objectType);

#ifdef __cplusplus
}
#endif

#endif /* GWX_H */
