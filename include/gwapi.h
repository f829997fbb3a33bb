/*
 * gwapi.h - the Vesko Connector runtime interface (NGWAPI).
 *
 * A client initialises the runtime, opens the session, creates connections
 * that name a connector and drives them through the GW* functions below.
 * Every function answers a GWSTATUS (0 = success) unless its comment says it
 * answers a value (a length, a count or a truth value).
 *
 * Conventions
 *   - Records (streams, numerics, datetimes, ...) go by pointer, handles by
 *     value, out values by pointer.  Out values are cleared before any check
 *     that can fail.
 *   - Names, keys and paths in the native text of the platform are
 *     const char *, NUL-terminated.
 *   - Indexes and positions are 1-based.
 *
 * The header is grouped by family, in the order a newcomer meets them:
 * shared types and constants, system and session, status and messages,
 * streams, numbers and their text forms, and the platform layer.
 */
#ifndef GWAPI_H
#define GWAPI_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(GWAPI_BUILDING)
#define GWAPI __attribute__((visibility("default")))
#else
#define GWAPI
#endif

/* ======================================================================
 * Shared types
 * ==================================================================== */

/* Status code: low 16 bits are the message number, bit 28 marks an event. */
typedef uint32_t GWSTATUS;
#define GWSTATUS_EVENT 0x10000000u

typedef int32_t GWINT;       /* signed 32-bit integer                     */
typedef double GWFLOAT;      /* IEEE double                               */
typedef int64_t GWCURRENCY;  /* amount x 10000, two's complement         */

/* Packed decimal of up to 88 digits (48 bytes). */
typedef struct GWNUMERIC {
    uint8_t precision;  /* number of digits, 0..88                  */
    int8_t scale;       /* digits after the point, -127..127        */
    uint8_t sign;       /* 0 positive, 1 negative                   */
    uint8_t valid;      /* 0x80 in every created numeric            */
    uint8_t digits[44]; /* two digits per byte, high nibble first   */
} GWNUMERIC;

/* Datetime: ticks (hundredths of a second since midnight Greenwich time)
 * and a word holding the Julian day with the zone and DST bits. */
typedef struct GWDATETIME {
    uint32_t ticks;
    uint32_t date;
} GWDATETIME;

/* Datetime parts; -1 marks an absent part. */
typedef struct GWDATETIMEPARTS {
    int32_t gwYear;
    int32_t gwMonth;       /* 1-12                       */
    int32_t gwDay;         /* 1-31                       */
    int32_t gwWeekday;     /* 1 Sunday .. 7 Saturday     */
    int32_t gwHour;        /* 0-23                       */
    int32_t gwMinute;
    int32_t gwSecond;
    int32_t gwHundredth;   /* 0-99                       */
    int32_t gwDSTInEffect; /* 0 / 1                      */
    int32_t gwZone;        /* zone number, positive east */
} GWDATETIMEPARTS;

/* Stream: the carrier of every variable-length value.  The caller owns the
 * record; the runtime owns the buffer unless the stream only borrows it. */
typedef struct GWSTREAM {
    uint32_t maxLength; /* 0 = unlimited; the fixed length with GWSTREAMF_FIXED */
    uint32_t length;    /* data length in bytes                                 */
    uint32_t flags;     /* low 24 bits public, high 8 bits internal              */
    uint32_t format;    /* GWSTREAMFMT_* or a character set identifier           */
    char *buffer;       /* the data, followed by four zero bytes                 */
} GWSTREAM;

/* Handles. */
typedef int32_t GWCONNECTION; /* positive: connection; negative: pool handle */
typedef int32_t GWFIELD;
typedef int32_t GWFIELDLIST;
typedef uint32_t GWPROPID;

/* Data type codes. */
#define GWTYPE_INVALID    0
#define GWTYPE_INT        1
#define GWTYPE_FLOAT      2
#define GWTYPE_CURRENCY   3
#define GWTYPE_NUMERIC    4
#define GWTYPE_DATETIME   5
#define GWTYPE_TEXT       6
#define GWTYPE_BINARY     7
#define GWTYPE_FIELDLIST  8
#define GWTYPE_CONNECTION 9

/* Stream flags (public, low 24 bits). */
#define GWSTREAMF_FIXED      0x1u
#define GWSTREAMF_TRUNCATE   0x4u
#define GWSTREAMF_NOCASE     0x10u
#define GWSTREAMF_KEEPBLANKS 0x20u

/* Stream formats: text formats are character set identifiers. */
#define GWSTREAMFMT_NATIVE       0xFFFFu
#define GWSTREAMFMT_VMBCS        256u
#define GWSTREAMFMT_UNICODE      160u
#define GWSTREAMFMT_BINARY       0x40000000u
#define GWSTREAMFMT_BLOB         0x40000001u
#define GWSTREAMFMT_COMPOSITE    0x40000002u
#define GWSTREAMFMT_TEXTLIST     0x40000003u
#define GWSTREAMFMT_NUMBERLIST   0x40000004u
#define GWSTREAMFMT_DATETIMELIST 0x40000005u

/* Conversion options and case types. */
#define GWCONVF_SHARE    0x1u
#define GWCONVF_KEEPDEST 0x2u
#define GWCONVF_FORCE    0x4u
#define GWCASE_UPPER 1
#define GWCASE_LOWER 2

/* Field flags (public, low 24 bits). */
#define GWFIELDF_TRUNCATE  0x4u    /* value streams truncate                */
#define GWFIELDF_NOSELECT  0x10u   /* left out of the select mapping        */
#define GWFIELDF_NOINSERT  0x20u   /* left out of the insert mapping        */
#define GWFIELDF_NOUPDATE  0x40u   /* left out of the update mapping        */
#define GWFIELDF_NOREMOVE  0x80u   /* left out of the remove mapping        */
#define GWFIELDF_KEY       0x400u  /* key field                              */
#define GWFIELDF_KEYMOD1   0x1000u /* key comparison modifiers               */
#define GWFIELDF_KEYMOD2   0x2000u
#define GWFIELDF_KEYMOD3   0x4000u

/* Standard connector properties. */
#define GWPROP_SERVER            0x10001u
#define GWPROP_DATABASE          0x10002u
#define GWPROP_USERID            0x10003u
#define GWPROP_PASSWORD          0x10004u
#define GWPROP_METADATA          0x10005u
#define GWPROP_INDEX             0x10006u
#define GWPROP_MAPBYNAME         0x10007u
#define GWPROP_WRITEBACK         0x10008u
#define GWPROP_FIELDNAMES        0x10009u
#define GWPROP_ORDERNAMES        0x1000Au
#define GWPROP_CONDITION         0x1000Bu
#define GWPROP_STAMPFIELD        0x1000Cu
#define GWPROP_BASESTAMP         0x1000Du
#define GWPROP_MAXSTAMP          0x1000Eu
#define GWPROP_TEXTFORMAT        0x1000Fu
#define GWPROP_PROCEDURE         0x10010u
#define GWPROP_OWNER             0x10011u
#define GWPROP_SCROLLABLE        0x10012u
#define GWPROP_ALTERNATEMETADATA 0x10013u
#define GWPROP_CONNECTTIMEOUT    0x10014u
#define GWPROP_RECORDLIMIT       0x10015u
#define GWPROP_CALLCONTEXT       0x10016u
#define GWPROP_POSITION          0x10017u

/* Runtime-owned properties. */
#define GWPROP_LIBRARY               0x30001u
#define GWPROP_CONNECTOR             0x30002u
#define GWPROP_OPTION                0x30003u
#define GWPROP_NAME                  0x30004u
#define GWPROP_CONNECTORCODE         0x30005u
#define GWPROP_CONNECTIONCODE        0x30006u
#define GWPROP_EVENTERROR            0x30007u
#define GWPROP_CHARACTERSET          0x30008u
#define GWPROP_IGNOREERROR           0x30009u
#define GWPROP_GWXVERSION            0x3000Au
#define GWPROP_CONNECTORNAME         0x3000Bu
#define GWPROP_ISCONNECTED           0x3000Cu
#define GWPROP_ISPOOLED              0x3000Du
#define GWPROP_POOLTIMEOUT           0x3000Eu
#define GWPROP_POOLINTEGRITYINTERVAL 0x3000Fu
#define GWPROPF_CONNECTION           0x40000u /* connection-valued property */

/* EventError / IgnoreError value that stands for every code. */
#define GWERROR_ALL 0xFFFFu

/* ======================================================================
 * System and session
 * ==================================================================== */

#define GWSYSF_SINGLETHREADED 0x2u /* no locks; the client uses one thread */

/* Session flags: bits 31 and 30 choose the platform mode (see GWPlatInit). */
#define GWSESSF_PLATFORM_GROUPWARE 0x80000000u /* platform mode 1          */
#define GWSESSF_PLATFORM_EXPLICIT  0x40000000u /* platform mode 4, or 12 with 0x8 */
#define GWSESSF_PLATFORM_SECTION   0x8u

/* Version record answered by GWAPIGetVersion (44 bytes, little-endian). */
#define GWVERSION_SIZE 44
#define GWAPI_INTERFACE_VERSION 0x03010003u

GWAPI GWSTATUS GWSystemInit(uint32_t flags);
GWAPI GWSTATUS GWSystemTerm(void);
GWAPI GWSTATUS GWSystemSetFlag(uint32_t flags, int on);
/* Truth value: 1 when any of the bits is set in the system flags. */
GWAPI int GWSystemGetFlag(uint32_t flags);
/* Copies min(length, 44) bytes of the version record; always 0. */
GWAPI GWSTATUS GWAPIGetVersion(void *buffer, uint32_t length);

GWAPI GWSTATUS GWSessionAlloc(uint32_t flags);
GWAPI GWSTATUS GWSessionFree(void);
GWAPI GWSTATUS GWSessionSleep(uint32_t milliseconds);
GWAPI GWSTATUS GWActivitySleep(uint32_t milliseconds);

/* ======================================================================
 * Status codes and messages
 *
 * Failures are recorded in the session together with a message composed
 * from the catalog.  Connectors add detail (names, types, the back end's
 * own message and error number) through the Log functions.
 * ==================================================================== */

/* Flags of the LogStream functions. */
#define GWLOGF_EVENT 0x1u /* an external event rather than an external error */

GWAPI GWSTATUS GWSessionSetStatus(GWSTATUS code);
GWAPI GWSTATUS GWActivityLog(GWSTATUS code);
GWAPI GWSTATUS GWActivityLogEx(GWSTATUS code, GWINT arg1, GWINT arg2, GWINT arg3,
                               const GWSTREAM *text1, const GWSTREAM *text2,
                               const GWSTREAM *text3);
GWAPI GWSTATUS GWActivityLogStream(uint32_t flags, const GWSTREAM *externalText,
                                   GWINT externalCode);
GWAPI GWSTATUS GWActivityLogStreamEx(uint32_t flags, const GWSTREAM *externalText,
                                     GWINT externalCode, GWINT arg1, GWINT arg2,
                                     GWINT arg3, const GWSTREAM *text1,
                                     const GWSTREAM *text2, const GWSTREAM *text3);

GWAPI GWSTATUS GWConnectionLog(GWCONNECTION connection, GWSTATUS code);
GWAPI GWSTATUS GWConnectionLogEx(GWCONNECTION connection, GWSTATUS code, GWINT arg1,
                                 GWINT arg2, GWINT arg3, const GWSTREAM *text1,
                                 const GWSTREAM *text2, const GWSTREAM *text3);
GWAPI GWSTATUS GWConnectionLogStream(GWCONNECTION connection, uint32_t flags,
                                     const GWSTREAM *externalText, GWINT externalCode);
GWAPI GWSTATUS GWConnectionLogStreamEx(GWCONNECTION connection, uint32_t flags,
                                       const GWSTREAM *externalText, GWINT externalCode,
                                       GWINT arg1, GWINT arg2, GWINT arg3,
                                       const GWSTREAM *text1, const GWSTREAM *text2,
                                       const GWSTREAM *text3);

/* Answer the last recorded code (0 when nothing is recorded); each out
 * argument is optional. */
GWAPI GWSTATUS GWSessionGetStatus(GWSTREAM *message, GWINT *externalCode,
                                  GWSTREAM *externalText);
GWAPI GWSTATUS GWActivityGetLogLast(GWSTREAM *message, GWINT *externalCode,
                                    GWSTREAM *externalText);
/* Empty the status slot; no status (nothing happens before initialisation). */
GWAPI void GWSessionClearStatus(void);
GWAPI void GWActivityClearStatus(void);
/* Answer the session error status: the last recorded error code. */
GWAPI GWSTATUS GWActivityGetStatus(void);
/* Compose the text of a code (no arguments, no connection). */
GWAPI GWSTATUS GWSessionGetStatusStream(GWSTATUS code, GWSTREAM *text);
GWAPI GWSTATUS GWActivityGetStatusStream(GWSTATUS code, GWSTREAM *text);

/* ======================================================================
 * Connectors and connections
 *
 * A connector library n<name>.gwx in the install directory serves one
 * kind of back end (gwx.h is its side of the contract).  A connection is
 * one use of a connector: GWConnectionAlloc names the connector, the
 * client sets properties, connects, works through the data operations,
 * disconnects and frees it.  Connection handles are positive numbers
 * handed out 1, 2, 3, ... per session; negative handles belong to the
 * pool.  Properties travel in fields (element 1 carries the value); the
 * typed forms build the field themselves.
 * ==================================================================== */

/* Directions of the List functions. */
#define GWLIST_FIRST 1
#define GWLIST_NEXT  2

/* Property flags (listings, lookups and connector property tables). */
#define GWPROPF_BACKEND 0x1u /* identifies the back end and credentials    */
#define GWPROPF_STATE   0x2u /* set by the runtime on IsConnected only     */
#define GWPROPF_NOCOPY  0x4u /* not copied by GWConnectionCopy             */

/* Runtime properties without a name: the connector's identify flags and
 * four published numbers, its labels 1 to 13 (text), and the protected
 * form of the connection's password. */
#define GWPROP_IDENTIFYFLAGS      0x30801u
#define GWPROP_IDENTIFYNUMBER(n)  (0x30801u + (n)) /* n = 1..4  */
#define GWPROP_LABEL(n)           (0x30806u + (n)) /* n = 1..13 */
#define GWPROP_PROTECTEDPASSWORD  0x80A194u

/* Connector listing and lookup.  All outs are optional: the base
 * connector code, a number list of the five identify numbers (flags and
 * the four published numbers) and a text list of the labels 1 to 11 (empty
 * where the connector has none).  Listing answers 12290 after the last
 * connector and 12292 for a direction other than GWLIST_FIRST or
 * GWLIST_NEXT; GWLIST_NEXT without an open listing starts one.  Lookup
 * answers 12559 for a null name or a library that cannot be loaded, 12560
 * for an invalid library or one of the other kind, 12322 for an interface
 * version out of range.  Connector and metaconnector listings are
 * separate; every library listed or looked up stays loaded for the rest
 * of the session. */
GWAPI GWSTATUS GWSessionListConnector(int direction, GWSTREAM *name, GWINT *code,
                                      GWSTREAM *numbers, GWSTREAM *labels);
GWAPI GWSTATUS GWSessionListMetaconnector(int direction, GWSTREAM *name, GWINT *code,
                                          GWSTREAM *numbers, GWSTREAM *labels);
GWAPI GWSTATUS GWSessionLookupConnector(const GWSTREAM *name, GWINT *code, GWSTREAM *numbers,
                                        GWSTREAM *labels);
GWAPI GWSTATUS GWSessionLookupMetaconnector(const GWSTREAM *name, GWINT *code,
                                            GWSTREAM *numbers, GWSTREAM *labels);
GWAPI GWSTATUS GWActivityListConnector(int direction, GWSTREAM *name, GWINT *code,
                                       GWSTREAM *numbers, GWSTREAM *labels);
GWAPI GWSTATUS GWActivityListMetaconnector(int direction, GWSTREAM *name, GWINT *code,
                                           GWSTREAM *numbers, GWSTREAM *labels);
GWAPI GWSTATUS GWActivityLookupConnector(const GWSTREAM *name, GWINT *code,
                                         GWSTREAM *numbers, GWSTREAM *labels);
GWAPI GWSTATUS GWActivityLookupMetaconnector(const GWSTREAM *name, GWINT *code,
                                             GWSTREAM *numbers, GWSTREAM *labels);

/* Allocation flags of GWConnectionAlloc: top byte 0xFE asks the pool. */
#define GWCONNF_POOLED 0xFE000000u

/* Creates a connection of the named connector (loading its library on
 * first use): 12559 when the library cannot be loaded, 12560 when it is
 * invalid, 12322 for a wrong interface version, or GWXInitialize's
 * status. */
GWAPI GWSTATUS GWConnectionAlloc(GWCONNECTION *connection, const GWSTREAM *connector,
                                 uint32_t flags);
/* A new connection of the same connector with the source's name, password
 * and every property its connector does not mark GWPROPF_NOCOPY.  An
 * unknown source answers 0 with handle 0. */
GWAPI GWSTATUS GWConnectionCopy(GWCONNECTION *copy, GWCONNECTION source);
/* Disconnects when connected; always 0, also for unknown handles. */
GWAPI GWSTATUS GWConnectionFree(GWCONNECTION connection);
/* 0 also when already connected / not connected; 12308 for an unknown
 * handle; otherwise the connector's status.  A failing disconnect still
 * leaves the connection disconnected. */
GWAPI GWSTATUS GWConnectionConnect(GWCONNECTION connection);
GWAPI GWSTATUS GWConnectionDisconnect(GWCONNECTION connection);

/* Properties.  12308 for an unknown handle, 12555 for id 0 or a property
 * the connection does not have, 12809 for field 0, 12558 when setting a
 * read-only property.  The runtime keeps Name, EventError, IgnoreError
 * and the codes itself; CharacterSet is the connector's TextFormat by
 * name.  A password is held and handed to the connector only in its
 * protected form; reading Password turns a protected value that the
 * field (or stream) holds back into clear text. */
GWAPI GWSTATUS GWConnectionGetProperty(GWCONNECTION connection, GWPROPID id, GWFIELD field);
GWAPI GWSTATUS GWConnectionSetProperty(GWCONNECTION connection, GWPROPID id, GWFIELD field);
/* Name, IsConnected, then the connector's properties (CharacterSet after
 * TextFormat, ConnectorName after a metaconnector's sub-connection).
 * After the last: 12290 with the outs zeroed. */
GWAPI GWSTATUS GWConnectionListProperty(GWCONNECTION connection, int direction, GWPROPID *id,
                                        int *type, uint32_t *flags, GWSTREAM *name);
/* Truth value: 1 when the connection knows the property (outs filled). */
GWAPI int GWConnectionLookupProperty(GWCONNECTION connection, GWPROPID id, int *type,
                                     uint32_t *flags, GWSTREAM *name);

/* Typed forms: the out value is cleared first; a null property value
 * leaves it cleared. */
GWAPI GWSTATUS GWConnectionGetPropertyInt(GWCONNECTION connection, GWPROPID id, GWINT *value);
GWAPI GWSTATUS GWConnectionGetPropertyFloat(GWCONNECTION connection, GWPROPID id,
                                            GWFLOAT *value);
GWAPI GWSTATUS GWConnectionGetPropertyCurrency(GWCONNECTION connection, GWPROPID id,
                                               GWCURRENCY *value);
GWAPI GWSTATUS GWConnectionGetPropertyNumeric(GWCONNECTION connection, GWPROPID id,
                                              GWNUMERIC *value);
GWAPI GWSTATUS GWConnectionGetPropertyDatetime(GWCONNECTION connection, GWPROPID id,
                                               GWDATETIME *value);
GWAPI GWSTATUS GWConnectionGetPropertyFieldlist(GWCONNECTION connection, GWPROPID id,
                                                GWFIELDLIST *value);
GWAPI GWSTATUS GWConnectionGetPropertyConnection(GWCONNECTION connection, GWPROPID id,
                                                 GWCONNECTION *value);
/* The value as text (or binary) in the given format.  An out stream that
 * holds a protected password is emptied first, except for Password, where
 * it is the value turned back into clear text. */
GWAPI GWSTATUS GWConnectionGetPropertyStream(GWCONNECTION connection, GWPROPID id,
                                             uint32_t format, GWSTREAM *value);
/* Truth value: the property as 0 or 1, or the default when it cannot be
 * read. */
GWAPI int GWConnectionGetPropertyBoolean(GWCONNECTION connection, GWPROPID id, int defaultValue);

/* A null value pointer sets a null value. */
GWAPI GWSTATUS GWConnectionSetPropertyInt(GWCONNECTION connection, GWPROPID id,
                                          const GWINT *value);
GWAPI GWSTATUS GWConnectionSetPropertyFloat(GWCONNECTION connection, GWPROPID id,
                                            const GWFLOAT *value);
GWAPI GWSTATUS GWConnectionSetPropertyCurrency(GWCONNECTION connection, GWPROPID id,
                                               const GWCURRENCY *value);
GWAPI GWSTATUS GWConnectionSetPropertyNumeric(GWCONNECTION connection, GWPROPID id,
                                              const GWNUMERIC *value);
GWAPI GWSTATUS GWConnectionSetPropertyDatetime(GWCONNECTION connection, GWPROPID id,
                                               const GWDATETIME *value);
GWAPI GWSTATUS GWConnectionSetPropertyFieldlist(GWCONNECTION connection, GWPROPID id,
                                                const GWFIELDLIST *value);
GWAPI GWSTATUS GWConnectionSetPropertyConnection(GWCONNECTION connection, GWPROPID id,
                                                 const GWCONNECTION *value);
GWAPI GWSTATUS GWConnectionSetPropertyStream(GWCONNECTION connection, GWPROPID id,
                                             const GWSTREAM *value);
GWAPI GWSTATUS GWConnectionSetPropertyBoolean(GWCONNECTION connection, GWPROPID id, int flag);

/* ======================================================================
 * Data operations
 *
 * The client's verbs on a connected connection; the connector does the
 * work.  Operations that move records name a fieldlist, a 1-based record
 * index into it and a count: the window must fit the fieldlist's record
 * count (12312 for an index 0 or a count larger than the capacity, 12313
 * for a window that runs past the end).  Every out count may be null and
 * is 0 until the connector sets it (-1: unknown).  Without a connection
 * the operations answer 12323, except Fetch (the connector answers) and
 * Catalog / Create / Drop of servers and databases.  A connection the
 * connector reports dropped (12336) is reconnected once and the operation
 * run again (not Fetch, Action, Create or Drop).  12290 and 12335 from
 * Fetch are not recorded in the session status.
 * ==================================================================== */

/* Actions of GWConnectionAction. */
#define GWACTION_RESET    1
#define GWACTION_TRUNCATE 2
#define GWACTION_COMMIT   3
#define GWACTION_ROLLBACK 4
#define GWACTION_CLEAR    5

/* Object types of GWConnectionCatalog, Create and Drop. */
#define GWOBJECT_SERVER    1
#define GWOBJECT_DATABASE  2
#define GWOBJECT_METADATA  3
#define GWOBJECT_PROCEDURE 4
#define GWOBJECT_INDEX     5
#define GWOBJECT_FIELD     6
#define GWOBJECT_PARAMETER 7

GWAPI GWSTATUS GWConnectionExecute(GWCONNECTION connection, const GWSTREAM *statement,
                                   GWFIELDLIST fieldlist, GWINT *count);
GWAPI GWSTATUS GWConnectionSelect(GWCONNECTION connection, GWFIELDLIST keys, GWINT index,
                                  GWFIELDLIST result, GWINT *count);
GWAPI GWSTATUS GWConnectionCall(GWCONNECTION connection, GWFIELDLIST parameters, GWINT index,
                                GWFIELDLIST result, GWINT *count);
/* A negative count fetches backward. */
GWAPI GWSTATUS GWConnectionFetch(GWCONNECTION connection, GWFIELDLIST fieldlist, GWINT index,
                                 GWINT count, GWINT *fetched);
GWAPI GWSTATUS GWConnectionInsert(GWCONNECTION connection, GWFIELDLIST fieldlist, GWINT index,
                                  GWINT count, GWINT *inserted);
GWAPI GWSTATUS GWConnectionUpdate(GWCONNECTION connection, GWFIELDLIST fieldlist, GWINT index,
                                  GWINT count, GWINT *updated);
/* The fieldlist may be 0 (the connector decides what goes). */
GWAPI GWSTATUS GWConnectionRemove(GWCONNECTION connection, GWFIELDLIST fieldlist, GWINT index,
                                  GWINT count, GWINT *removed);
GWAPI GWSTATUS GWConnectionAction(GWCONNECTION connection, GWINT action);
GWAPI GWSTATUS GWConnectionCatalog(GWCONNECTION connection, GWINT objectType,
                                   GWFIELDLIST result, GWINT *count);
GWAPI GWSTATUS GWConnectionCreate(GWCONNECTION connection, GWINT objectType,
                                  GWFIELDLIST definition);
GWAPI GWSTATUS GWConnectionDrop(GWCONNECTION connection, GWINT objectType);

/* ======================================================================
 * Connection pooling
 *
 * While pooling is enabled, GWConnectionAlloc with GWCONNF_POOLED answers
 * a pool handle (a negative number).  Connecting it attaches an idle
 * pooled connection whose identifying properties (flag GWPROPF_BACKEND)
 * match, or a new one; disconnecting hands the real connection back to
 * the pool still connected.  Every connection function accepts pool
 * handles.  Pool sizes come from the key ConnectionPool of section
 * Configuration: groups of a connector name, its size and optionally the
 * most connections it holds for one server or database.
 * ==================================================================== */

GWAPI GWSTATUS GWPoolEnable(void);
GWAPI GWSTATUS GWPoolDisable(void);
/* Truth value. */
GWAPI int GWPoolIsEnabled(void);
/* Disconnects and frees every pooled connection, the pools, the pool
 * handles and the configuration read. */
GWAPI GWSTATUS GWPoolFlush(void);
/* Counts: -1 when the connector has no pool. */
GWAPI GWINT GWPoolGetSize(const GWSTREAM *connector);
GWAPI GWINT GWPoolGetHolding(const GWSTREAM *connector);
/* Sets the size; when it shrinks and discard is non-zero, idle
 * connections are dropped, newest first, until the pool fits.  12308 for
 * a null name or a connector without a pool. */
GWAPI GWSTATUS GWPoolResize(const GWSTREAM *connector, GWINT size, GWINT discard);

/* ======================================================================
 * Streams
 * ==================================================================== */

GWAPI void GWStreamClear(GWSTREAM *stream);
GWAPI GWSTATUS GWStreamCreate(GWSTREAM *stream, uint32_t maxLength, uint32_t flags,
                              uint32_t format);
GWAPI void GWStreamFreeBuffer(GWSTREAM *stream);
GWAPI GWSTATUS GWStreamSet(GWSTREAM *stream, uint32_t format, const void *data,
                           uint32_t length);
GWAPI GWSTATUS GWStreamCopy(GWSTREAM *destination, const GWSTREAM *source);
GWAPI void GWStreamResetFormat(GWSTREAM *stream, uint32_t format);
/* Whole flags word as stored, 0 for null. */
GWAPI uint32_t GWStreamGetFlags(const GWSTREAM *stream);
/* Length in bytes, 0 for null. */
GWAPI uint32_t GWStreamGetLength(const GWSTREAM *stream);
/* Answers the length; the buffer out is never null for a valid stream. */
GWAPI uint32_t GWStreamGetBuffer(const GWSTREAM *stream, uint32_t *format, char **buffer);
GWAPI GWSTATUS GWStreamGetInfo(const GWSTREAM *stream, uint32_t *maxLength, uint32_t *flags,
                               uint32_t *format, char **buffer, uint32_t *length);
GWAPI GWSTATUS GWStreamSetFlags(GWSTREAM *stream, uint32_t flags);

/* Buffers the caller fills or resizes in place.  Out arguments may be null. */
GWAPI GWSTATUS GWStreamAllocBuffer(GWSTREAM *stream, uint32_t format, uint32_t length,
                                   char **buffer, uint32_t *grantedLength);
GWAPI GWSTATUS GWStreamReallocBuffer(GWSTREAM *stream, uint32_t length, char **buffer);

/* Conversion between formats (GWCONVF_* options; format 0 = the source's). */
GWAPI GWSTATUS GWStreamConvert(GWSTREAM *destination, const GWSTREAM *source,
                               uint32_t options, uint32_t format, char **buffer,
                               uint32_t *length);
GWAPI GWSTATUS GWStreamSetFormat(GWSTREAM *stream, uint32_t format);

/* Character-set names of text formats ("IBMCP932", "UTF8", "VMBCS", ...).
 * GetTextName writes the first name of a format as native text; an unknown
 * format empties the stream and answers 12557.  GetTextFormat reads a name
 * (any text format, case disregarded) and answers 12557 for an unknown one. */
GWAPI GWSTATUS GWStreamGetTextName(uint32_t format, GWSTREAM *stream);
GWAPI GWSTATUS GWStreamGetTextFormat(const GWSTREAM *stream, uint32_t *format);

/* Comparison: *result is -1, 0 or 1. */
GWAPI GWSTATUS GWStreamCompare(const GWSTREAM *first, const GWSTREAM *second, GWINT *result);

/* Building and taking apart.  Positions are 1-based byte offsets; the
 * destination may be one of the sources. */
GWAPI GWSTATUS GWStreamAppend(GWSTREAM *destination, const GWSTREAM *first,
                              const GWSTREAM *second);
GWAPI GWSTATUS GWStreamMerge(GWSTREAM *destination, const GWSTREAM *first, uint32_t position,
                             const GWSTREAM *second);
GWAPI GWSTATUS GWStreamExtract(GWSTREAM *destination, const GWSTREAM *source,
                               uint32_t position, uint32_t count);
/* Copies up to count bytes from position into text (count + 1 bytes). */
GWAPI GWSTATUS GWStreamFetch(const GWSTREAM *stream, uint32_t position, uint32_t count,
                             char *text, uint32_t *fetched);
GWAPI GWSTATUS GWStreamTrim(GWSTREAM *stream);
GWAPI GWSTATUS GWStreamCase(GWSTREAM *destination, const GWSTREAM *source, int caseType,
                            char **buffer, uint32_t *length);
GWAPI GWSTATUS GWStreamSubstitute(GWSTREAM *destination, const GWSTREAM *source,
                                  const GWSTREAM *from, const GWSTREAM *to);

/* ======================================================================
 * Currency
 *
 * An amount times 10000 in 64 bits.  Results outside the range saturate
 * at +-(2^63 - 1) and answer 12801 (overflow) with that bound delivered.
 * ==================================================================== */

GWAPI void GWCurrencyClear(GWCURRENCY *currency);
/* A null source clears the destination. */
GWAPI void GWCurrencyCopy(GWCURRENCY *destination, const GWCURRENCY *source);
/* *result is -1, 0 or 1. */
GWAPI GWSTATUS GWCurrencyCompare(const GWCURRENCY *first, const GWCURRENCY *second,
                                 GWINT *result);
/* The result may be one of the operands. */
GWAPI GWSTATUS GWCurrencyAdd(GWCURRENCY *result, const GWCURRENCY *first,
                             const GWCURRENCY *second);
GWAPI GWSTATUS GWCurrencySubtract(GWCURRENCY *result, const GWCURRENCY *first,
                                  const GWCURRENCY *second);
/* Rounds to the nearest amount, ties to even; NaN answers 12805 with 0. */
GWAPI GWSTATUS GWCurrencyFromFloat(GWCURRENCY *currency, const GWFLOAT *value);
GWAPI GWSTATUS GWFloatFromCurrency(GWFLOAT *value, const GWCURRENCY *currency);
/* Reads an amount written with the international settings' currency
 * symbol and separators; "(" before the number makes it negative; at most
 * four fraction digits are taken, the rest dropped. */
GWAPI GWSTATUS GWCurrencyFromStream(GWCURRENCY *currency, const GWSTREAM *stream);

/* ======================================================================
 * Numeric
 *
 * A packed decimal of up to 88 digits with its own precision and scale.
 * A zero-filled record (GWNumericClear) is valid: on first use it becomes
 * precision 88, scale 44, value zero.  Other records need the marker 0x80,
 * a precision up to 88, a scale of -127..127 and scale - precision of at
 * least -127; anything else answers 12806.  A result that needs more
 * integer places than its record has gets all digits 9 and 12801; digits
 * below its lowest place are dropped.
 * ==================================================================== */

GWAPI void GWNumericClear(GWNUMERIC *numeric);
/* A null source zero-fills the destination. */
GWAPI void GWNumericCopy(GWNUMERIC *destination, const GWNUMERIC *source);
/* Value zero; a scale of 0x7FFFFFFF stands for 0. */
GWAPI GWSTATUS GWNumericCreate(GWNUMERIC *numeric, GWINT precision, GWINT scale);
/* Answer the precision / the scale; 0 for a null or invalid record. */
GWAPI int GWNumericGetPrecision(GWNUMERIC *numeric);
GWAPI int GWNumericGetScale(GWNUMERIC *numeric);
/* *result is -1, 0 or 1; a negative zero is below a positive zero. */
GWAPI GWSTATUS GWNumericCompare(GWNUMERIC *first, GWNUMERIC *second, GWINT *result);
/* Into the result's own precision and scale; it may be an operand. */
GWAPI GWSTATUS GWNumericAdd(GWNUMERIC *result, GWNUMERIC *first, GWNUMERIC *second);
GWAPI GWSTATUS GWNumericSubtract(GWNUMERIC *result, GWNUMERIC *first, GWNUMERIC *second);
/* The float's 15-digit text (see GWStreamFromFloat) read into the record's
 * precision and scale; NaN answers 12806, an infinity overflows. */
GWAPI GWSTATUS GWNumericFromFloat(GWNUMERIC *numeric, const GWFLOAT *value);
/* Reads "[blanks][+|-]digits[separator digits][E|e exponent]" with the
 * international settings' decimal separator (no thousands separators). */
GWAPI GWSTATUS GWNumericFromStream(GWNUMERIC *numeric, const GWSTREAM *stream);
GWAPI GWSTATUS GWFloatFromNumeric(GWFLOAT *value, GWNUMERIC *numeric);

/* ======================================================================
 * Scalar values as text
 *
 * Writers put the value's text into a stream of the given format, cut or
 * refused (12801) by the stream's maximum length like any stream write.
 * Number text never depends on the process locale.
 *   integer   "-123"
 *   float     at most 15 significant digits; fixed for decimal exponents
 *             -4 to 14 ("0.0001", "123456789012345"), else "1.5e+020",
 *             "1.e-005"; "nan", "inf", "-inf", "-0"
 *   currency  "-0.0005", always "." and four fraction digits
 *   numeric   "12.34" with the settings' decimal separator, no trailing
 *             fraction zeros, "0" for any zero
 * ==================================================================== */

GWAPI GWSTATUS GWStreamFromInt(GWSTREAM *stream, const GWINT *value, uint32_t format);
GWAPI GWSTATUS GWStreamFromFloat(GWSTREAM *stream, const GWFLOAT *value, uint32_t format);
GWAPI GWSTATUS GWStreamFromCurrency(GWSTREAM *stream, const GWCURRENCY *value,
                                   uint32_t format);
GWAPI GWSTATUS GWStreamFromNumeric(GWSTREAM *stream, GWNUMERIC *value, uint32_t format);
/* After white space: a digit or "-", then digits; "+" is refused (12803).
 * Values outside 32 bits saturate with 12801. */
GWAPI GWSTATUS GWIntFromStream(GWINT *value, const GWSTREAM *stream);
/* After white space: a digit, or "." or "-" followed by a digit, then a
 * decimal number with an optional exponent; otherwise 12804.  A magnitude
 * beyond the double range gives +-HUGE_VAL with 12801. */
GWAPI GWSTATUS GWFloatFromStream(GWFLOAT *value, const GWSTREAM *stream);

/* ======================================================================
 * Datetimes
 *
 * Julian calendar up to 2 September 1752, Gregorian from 14 September 1752.
 * A zone number is hours + 1500 x quarter hours (hours 0-15, quarters 0-3);
 * gwZone is positive east of Greenwich.  Text goes by the international
 * settings (GWPlatGetIntlFormat); two-digit years by the configuration key
 * CenturyBoundary (default 50: 49 is 2049, 50 is 1950).
 * ==================================================================== */

#define GWDTF_ZERODATE 0x1u /* an absent date reads and writes as 0/0/0    */
#define GWDTF_LOCAL    0x2u /* parts in the platform's zone and DST        */
#define GWDTF_GMT      0x4u /* parts in Greenwich time                     */
#define GWDTF_ONEDATE  0x8u /* an absent date reads and writes as 1/1/1    */

#define GWDTCONST_MINIMUM 1
#define GWDTCONST_MAXIMUM 2
#define GWDTCONST_NULL    3

#define GWDTUNIT_YEAR      1
#define GWDTUNIT_MONTH     2
#define GWDTUNIT_DAY       3
#define GWDTUNIT_WEEKDAY   4
#define GWDTUNIT_HOUR      5
#define GWDTUNIT_MINUTE    6
#define GWDTUNIT_SECOND    7
#define GWDTUNIT_HUNDREDTH 8
#define GWDTUNIT_ZONE      9

GWAPI void GWDatetimeClear(GWDATETIME *datetime);
/* Answers the destination; a null source makes it null. */
GWAPI GWDATETIME *GWDatetimeCopy(GWDATETIME *destination, const GWDATETIME *source);
GWAPI GWSTATUS GWDatetimeSetConstant(GWDATETIME *datetime, int constant);
/* The julian day (0xFFFFFFFF without a date) and the ticks; 0 for null. */
GWAPI uint32_t GWDatetimeGetJulian(const GWDATETIME *datetime);
GWAPI uint32_t GWDatetimeGetTicks(const GWDATETIME *datetime);
GWAPI GWSTATUS GWDatetimeSetJulian(GWDATETIME *datetime, uint32_t julian);
GWAPI GWSTATUS GWDatetimeSetTicks(GWDATETIME *datetime, uint32_t ticks);

GWAPI GWSTATUS GWDatetimeSetCurrent(GWDATETIME *datetime);
GWAPI GWSTATUS GWDatetimeSetParts(GWDATETIME *datetime, const GWDATETIMEPARTS *parts,
                                  uint32_t flags);
GWAPI GWSTATUS GWDatetimeGetParts(const GWDATETIME *datetime, uint32_t flags,
                                  GWDATETIMEPARTS *parts);

/* *result is -1, 0 or 1; values of which one has no date compare equal. */
GWAPI GWSTATUS GWDatetimeCompare(const GWDATETIME *first, const GWDATETIME *second,
                                 GWINT *result);
/* first - second in a GWDTUNIT_ unit, truncated toward zero. */
GWAPI GWSTATUS GWDatetimeGetDiff(const GWDATETIME *first, const GWDATETIME *second,
                                 int unit, GWINT *result);
/* Adds the signed amounts of the record's year .. hundredth members. */
GWAPI GWSTATUS GWDatetimeAdjust(GWDATETIME *datetime, const GWDATETIMEPARTS *adjustment);

GWAPI GWSTATUS GWDatetimeFromStream(GWDATETIME *datetime, const GWSTREAM *stream);
GWAPI GWSTATUS GWStreamFromDatetime(GWSTREAM *stream, const GWDATETIME *datetime,
                                    uint32_t format);

/* ======================================================================
 * Value lists
 *
 * Lists live in binary streams.  A text list (GWSTREAMFMT_TEXTLIST) holds
 * VMBCS entries; number lists (GWSTREAMFMT_NUMBERLIST) and datetime lists
 * (GWSTREAMFMT_DATETIMELIST) hold single values and ranges, the values
 * first.  A list never exceeds 65535 bytes.  Indexes start at 1; index 0
 * answers 12291 for insert and remove, 12297 elsewhere.  A stream whose
 * header claims more than it holds is no list (12294, 12295, 12296).
 * ==================================================================== */

/* Value and range counts; 0 and 0 when the stream is no such list. */
GWAPI void GWNumberListGetCount(const GWSTREAM *list, uint32_t *values, uint32_t *ranges);
/* The list's byte size, 4 + 8 x values + 16 x ranges; 0 for no list. */
GWAPI uint32_t GWNumberListGetLength(const GWSTREAM *list);
/* The first single value, or the lower bound of the first range. */
GWAPI GWSTATUS GWNumberListGetFirst(const GWSTREAM *list, GWFLOAT *value);
GWAPI GWSTATUS GWNumberListGetValue(const GWSTREAM *list, uint32_t index, GWFLOAT *value);
GWAPI GWSTATUS GWNumberListGetRange(const GWSTREAM *list, uint32_t index, GWFLOAT *lower,
                                    GWFLOAT *upper);
/* Inserts before value (range) `index`, 1 to count + 1.  A stream of the
 * list format with fewer than 4 bytes becomes a list of just this element. */
GWAPI GWSTATUS GWNumberListInsertValue(GWSTREAM *list, uint32_t index, const GWFLOAT *value);
GWAPI GWSTATUS GWNumberListInsertRange(GWSTREAM *list, uint32_t index, const GWFLOAT *lower,
                                       const GWFLOAT *upper);
GWAPI GWSTATUS GWNumberListRemoveValue(GWSTREAM *list, uint32_t index);
GWAPI GWSTATUS GWNumberListRemoveRange(GWSTREAM *list, uint32_t index);

GWAPI void GWDatetimeListGetCount(const GWSTREAM *list, uint32_t *values, uint32_t *ranges);
GWAPI uint32_t GWDatetimeListGetLength(const GWSTREAM *list);
GWAPI GWSTATUS GWDatetimeListGetFirst(const GWSTREAM *list, GWDATETIME *value);
GWAPI GWSTATUS GWDatetimeListGetValue(const GWSTREAM *list, uint32_t index, GWDATETIME *value);
GWAPI GWSTATUS GWDatetimeListGetRange(const GWSTREAM *list, uint32_t index, GWDATETIME *lower,
                                      GWDATETIME *upper);
GWAPI GWSTATUS GWDatetimeListInsertValue(GWSTREAM *list, uint32_t index,
                                         const GWDATETIME *value);
GWAPI GWSTATUS GWDatetimeListInsertRange(GWSTREAM *list, uint32_t index,
                                         const GWDATETIME *lower, const GWDATETIME *upper);
GWAPI GWSTATUS GWDatetimeListRemoveValue(GWSTREAM *list, uint32_t index);
GWAPI GWSTATUS GWDatetimeListRemoveRange(GWSTREAM *list, uint32_t index);

/* Entries of a text list; a non-empty text stream counts as one entry. */
GWAPI uint32_t GWTextListGetCount(const GWSTREAM *list);
/* Index 0: the list's byte size (a text stream: its length + 4); 1 to n:
 * the entry's byte length; anything else 0. */
GWAPI uint32_t GWTextListGetLength(const GWSTREAM *list, uint32_t index);
/* Entry `index` into `text`, as VMBCS or converted to `format`; the
 * outputs (either may be null) receive its buffer and length. */
GWAPI GWSTATUS GWTextListFetch(const GWSTREAM *list, uint32_t index, uint32_t format,
                               GWSTREAM *text, char **buffer, uint32_t *length);
/* Inserts the text as one entry before entry `index` (1 to n + 1); into a
 * list of fewer than 2 bytes the text is converted to a list instead. */
GWAPI GWSTATUS GWTextListInsert(GWSTREAM *list, uint32_t index, const GWSTREAM *text);
GWAPI GWSTATUS GWTextListRemove(GWSTREAM *list, uint32_t index);

/* ======================================================================
 * Fields
 *
 * A field is a typed column of values (one per record of the record
 * buffer it belongs to), each value with a null indicator, plus a format,
 * flags, virtual codes and named properties.  Fields are handles into a
 * store the runtime owns; handles are never 0 and never negative.  A
 * field held by a fieldlist is freed when the last one lets it go.
 * Value sizes: sizeof the value's record (a text or binary value is a
 * GWSTREAM).  Indexes start at 1: 0 answers 12297, one past the value
 * count 12291.  List types: 1 starts over, 2 continues.  An unknown
 * handle answers 12809, or 0 where a value is answered.
 * ==================================================================== */

/* Every value null, format words 0.  A count below 1 answers 12298, a
 * type outside 1-9 12810. */
GWAPI GWSTATUS GWFieldAlloc(GWFIELD *field, int type, GWINT count);
/* Does nothing to a field a fieldlist holds, or to an unknown handle. */
GWAPI GWSTATUS GWFieldFree(GWFIELD field);
/* A new field with the same type, values, flags, format, codes and
 * properties, held by no fieldlist. */
GWAPI GWSTATUS GWFieldCopy(GWFIELD *copy, GWFIELD field);
/* The type code, the value count, the size of one value (0 when unknown). */
GWAPI int GWFieldGetType(GWFIELD field);
GWAPI uint32_t GWFieldGetValueCount(GWFIELD field);
GWAPI uint32_t GWFieldGetTypeSize(GWFIELD field);
/* The low 24 bits of the flags word; setting keeps the high 8.  0x1000
 * with 0x2000, or 0x8000 with any of 0x1000, 0x2000, 0x4000, is refused
 * with 12304. */
GWAPI uint32_t GWFieldGetFlags(GWFIELD field);
GWAPI GWSTATUS GWFieldSetFlags(GWFIELD field, uint32_t flags);

/* Virtual codes.  Setting code 0 answers 12304; clearing code 0 clears
 * all; looking up code 0 asks whether there is any. */
GWAPI GWSTATUS GWFieldSetVirtualCode(GWFIELD field, GWINT code);
GWAPI GWSTATUS GWFieldClearVirtualCode(GWFIELD field, GWINT code);
/* Truth value. */
GWAPI int GWFieldLookupVirtualCode(GWFIELD field, GWINT code);
/* Past the last code: 12290 with *code 0. */
GWAPI GWSTATUS GWFieldListVirtualCode(GWFIELD field, int listType, GWINT *code);

/* Properties: named values held in fields.  A null or zero-filled name
 * means no name (12555 where a name is needed).  Values go in and come
 * out as copies: *value receives a new field the caller frees. */
GWAPI GWSTATUS GWFieldGetProperty(GWFIELD field, const GWSTREAM *name, GWFIELD *value);
/* Truth value; *type receives the property's data type. */
GWAPI int GWFieldLookupProperty(GWFIELD field, const GWSTREAM *name, int *type);
GWAPI GWSTATUS GWFieldListProperty(GWFIELD field, int listType, GWSTREAM *name,
                                   GWFIELD *value);
GWAPI GWSTATUS GWFieldSetProperty(GWFIELD field, const GWSTREAM *name, GWFIELD value);
GWAPI GWSTATUS GWFieldClearProperty(GWFIELD field, const GWSTREAM *name);

/* Formats.  Number types (1-4): flags, length, precision, scale, the last
 * two checked as by GWNumericCreate; datetimes: two words; text and
 * binary: the flags, maximum length and format of the value streams.
 * Another type answers 12546.  Setting a format makes every value null
 * (numerics take the new precision and scale; value streams are created
 * anew, with GWSTREAMF_TRUNCATE when the field has GWFIELDF_TRUNCATE). */
GWAPI GWSTATUS GWFieldGetFormatNumber(GWFIELD field, uint32_t *flags, uint32_t *length,
                                      GWINT *precision, GWINT *scale);
GWAPI GWSTATUS GWFieldSetFormatNumber(GWFIELD field, uint32_t flags, uint32_t length,
                                      GWINT precision, GWINT scale);
GWAPI GWSTATUS GWFieldGetFormatDatetime(GWFIELD field, uint32_t *first, uint32_t *second);
GWAPI GWSTATUS GWFieldSetFormatDatetime(GWFIELD field, uint32_t first, uint32_t second);
GWAPI GWSTATUS GWFieldGetFormatStream(GWFIELD field, uint32_t *flags, uint32_t *maxLength,
                                      uint32_t *format);
GWAPI GWSTATUS GWFieldSetFormatStream(GWFIELD field, uint32_t flags, uint32_t maxLength,
                                      uint32_t format);

/* Pointers into the value array and the null indicators, for reading and
 * writing in place (a text or binary value is a GWSTREAM record). */
GWAPI GWSTATUS GWFieldGetBuffer(GWFIELD field, uint32_t index, void **value,
                                uint32_t **nullIndicator);
/* Truth value; 1 also for an unknown field or a bad index (0 before
 * start-up, like every value answered then). */
GWAPI int GWFieldIsNull(GWFIELD field, uint32_t index);
/* Stores the indicator word as given: non-zero is null. */
GWAPI GWSTATUS GWFieldSetNull(GWFIELD field, uint32_t index, uint32_t indicator);

/* Typed values.  A getter's *isNull (optional) tells a null value, which
 * reads as 0, a zero-filled numeric or a null datetime; with a null value
 * pointer only the flag is reported.  Other types are converted (see
 * below); a numeric out value keeps its precision and scale unless the
 * field holds numerics, which are copied as they are.  A setter clears
 * the value's null indicator when it delivers a value (a saturated one
 * with 12801 too) and leaves value and indicator alone otherwise. */
GWAPI GWSTATUS GWFieldGetInt(GWFIELD field, uint32_t index, GWINT *value, int *isNull);
GWAPI GWSTATUS GWFieldGetFloat(GWFIELD field, uint32_t index, GWFLOAT *value, int *isNull);
GWAPI GWSTATUS GWFieldGetCurrency(GWFIELD field, uint32_t index, GWCURRENCY *value,
                                  int *isNull);
GWAPI GWSTATUS GWFieldGetNumeric(GWFIELD field, uint32_t index, GWNUMERIC *value,
                                 int *isNull);
GWAPI GWSTATUS GWFieldGetDatetime(GWFIELD field, uint32_t index, GWDATETIME *value,
                                  int *isNull);
/* Into the caller's stream in `format` (0: a text or binary value's own
 * format; other types as text, or as binary for a binary format).  A null
 * value empties the stream. */
GWAPI GWSTATUS GWFieldGetStream(GWFIELD field, uint32_t index, uint32_t format,
                                GWSTREAM *stream, int *isNull);
/* Fieldlist and connection fields only (12293 otherwise). */
GWAPI GWSTATUS GWFieldGetFieldlist(GWFIELD field, uint32_t index, GWFIELDLIST *value,
                                   int *isNull);
GWAPI GWSTATUS GWFieldGetConnection(GWFIELD field, uint32_t index, GWCONNECTION *value,
                                    int *isNull);
GWAPI GWSTATUS GWFieldSetInt(GWFIELD field, uint32_t index, const GWINT *value);
GWAPI GWSTATUS GWFieldSetFloat(GWFIELD field, uint32_t index, const GWFLOAT *value);
GWAPI GWSTATUS GWFieldSetCurrency(GWFIELD field, uint32_t index, const GWCURRENCY *value);
GWAPI GWSTATUS GWFieldSetNumeric(GWFIELD field, uint32_t index, const GWNUMERIC *value);
GWAPI GWSTATUS GWFieldSetDatetime(GWFIELD field, uint32_t index, const GWDATETIME *value);
/* A text (binary) stream by its format's binary bit; into a text or
 * binary field it keeps its own format. */
GWAPI GWSTATUS GWFieldSetStream(GWFIELD field, uint32_t index, const GWSTREAM *value);
GWAPI GWSTATUS GWFieldSetFieldlist(GWFIELD field, uint32_t index, const GWFIELDLIST *value);
GWAPI GWSTATUS GWFieldSetConnection(GWFIELD field, uint32_t index, const GWCONNECTION *value);

/* Conversions between types, used by every getter, setter, comparison
 * and conversion of values of two types:
 *   numbers to Int       truncated toward zero; outside 32 bits saturated
 *                        with 12801; NaN gives 0 with 12803
 *   numbers among        through doubles; currency and numeric through
 *   themselves           their exact decimal text
 *   Text to a scalar     the scalar's text reader (GWIntFromStream, ...)
 *   Binary to a scalar   a blob's leading bytes (zero-filled), or the
 *                        first element of a number (datetime) list, with
 *                        12801 when the list holds more
 *   scalar to Text       the scalar's text writer
 *   scalar to Binary     a blob of the value's bytes, or a one-value
 *                        number (datetime) list
 *   Text and Binary      GWStreamConvert
 * Datetimes and numbers do not convert (12293), nor fieldlist and
 * connection values; a target of those types answers 12810. */

/* Comparison flags. */
#define GWCOMPAREF_LOCALTIME    0x1u /* datetimes by their local wall-clock parts */
#define GWCOMPAREF_NOHUNDREDTHS 0x2u /* ... leaving out the hundredths            */
#define GWCOMPAREF_APPROX       0x4u /* floats within 1e-9 of each other are equal */

/* Compares up to `count` value pairs from the two indexes: *result is -1,
 * 0 or 1.  A null sorts after every value; when all pairs are equal, a
 * field that ran out of values first is less. */
GWAPI GWSTATUS GWFieldCompare(GWFIELD first, uint32_t firstIndex, GWFIELD second,
                              uint32_t secondIndex, uint32_t count, uint32_t flags,
                              GWINT *result);
/* Converts up to `count` values (as many as both fields have from their
 * indexes); a null source value makes the destination value null.  Runs
 * within one field may overlap.  The first failure ends the run; earlier
 * values stay converted. */
GWAPI GWSTATUS GWFieldConvert(GWFIELD destination, uint32_t destinationIndex, GWFIELD source,
                              uint32_t sourceIndex, uint32_t count);

/* ======================================================================
 * Fieldlists
 *
 * A fieldlist is an ordered set of named slots sharing one record count:
 * the description of a table or result set and its record buffer.  Each
 * slot holds a field (none in a name-only list, record count 0) and its
 * name in every text format asked for so far.  Fields are shared by
 * reference: a field lives until the last list holding it lets go, and a
 * field included in a list belongs to the lists from then on.  Names
 * compare without regard to letter case; a lookup also needs the same byte
 * length.  Name pointers handed out by GWFieldlistList and
 * GWFieldlistGetField point into the list and stay valid until the list
 * changes.
 * ==================================================================== */

/* Merge flags. */
#define GWMERGEF_BYNAME    0x1u   /* data fields placed by name, not position      */
#define GWMERGEF_FEWERDATA 0x2u   /* fewer data fields than slots: slots stay empty */
#define GWMERGEF_MOREDATA  0x4u   /* more data fields than slots: extras left out  */
#define GWMERGEF_SELECTION 0x3F0u /* field flags 0x10-0x200: fields carrying all
                                     of the given ones are left out              */
#define GWMERGEF_FLAG400   0x400u /* alone: only key fields (0x400) are taken;
                                     with selection bits: key fields are taken
                                     even when they carry all of those          */

/* recordCount 0 makes a name-only list; defaultFlags go to the fields the
 * list creates. */
GWAPI GWSTATUS GWFieldlistAlloc(GWFIELDLIST *fieldlist, GWINT recordCount,
                                uint32_t defaultFlags);
GWAPI GWSTATUS GWFieldlistFree(GWFIELDLIST fieldlist);
/* Count of slots holding a field (all slots of a name-only list); 0 for an
 * unknown list. */
GWAPI GWINT GWFieldlistGetCount(GWFIELDLIST fieldlist);
/* The record count; 0 for a name-only or unknown list, 1546 before
 * initialisation. */
GWAPI GWINT GWFieldlistGetRecordCount(GWFIELDLIST fieldlist);
/* A number that grows whenever the list or the definition of one of its
 * fields (flags, virtual codes, properties) changed since the last call;
 * 0 for an unknown list, 1546 before initialisation. */
GWAPI uint32_t GWFieldlistGetSequence(GWFIELDLIST fieldlist);

/* Slots.  The new field (0 for a name-only list) goes to *field when given. */
GWAPI GWSTATUS GWFieldlistAppend(GWFIELDLIST fieldlist, const GWSTREAM *name, GWINT type,
                                 GWFIELD *field);
/* index up to the slot count + 1 (which appends). */
GWAPI GWSTATUS GWFieldlistInsert(GWFIELDLIST fieldlist, uint32_t index, const GWSTREAM *name,
                                 GWINT type, GWFIELD *field);
GWAPI GWSTATUS GWFieldlistReplace(GWFIELDLIST fieldlist, uint32_t index, const GWSTREAM *name,
                                  GWINT type, GWFIELD *field);
GWAPI GWSTATUS GWFieldlistRemove(GWFIELDLIST fieldlist, uint32_t index);
/* Places an existing field by reference; its value count must equal the
 * record count (12548); an unknown field answers 12809. */
GWAPI GWSTATUS GWFieldlistIncludeField(GWFIELDLIST fieldlist, uint32_t index, GWFIELD field,
                                       const GWSTREAM *name);
/* Inserts a new field with the source's type, flags, virtual codes,
 * properties and format, all values null. */
GWAPI GWSTATUS GWFieldlistCopyField(GWFIELDLIST fieldlist, uint32_t index, GWFIELD source,
                                    const GWSTREAM *name, GWFIELD *field);

/* Names.  A format picks the name column of that text format, created from
 * the existing names when the list has none yet; 0 answers 12300. */
/* Renames the slot in every column, or (on failure) in none. */
GWAPI GWSTATUS GWFieldlistSetName(GWFIELDLIST fieldlist, uint32_t index, const GWSTREAM *name);
/* Sum of the byte lengths of the names in that format; 0 on any failure. */
GWAPI uint32_t GWFieldlistGetNameLength(GWFIELDLIST fieldlist, uint32_t format);
GWAPI GWSTATUS GWFieldlistListSetup(GWFIELDLIST fieldlist, uint32_t format);
/* listType 1 starts, 2 continues; slots without a field are skipped; each
 * out argument is optional.  Past the last slot everything is 0 and 12290. */
GWAPI GWSTATUS GWFieldlistList(GWFIELDLIST fieldlist, int listType, GWFIELD *field,
                               GWINT *index, GWINT *type, uint32_t *flags,
                               const GWSTREAM **name);
/* index counts the slots holding a field, 1 to GWFieldlistGetCount. */
GWAPI GWSTATUS GWFieldlistGetField(GWFIELDLIST fieldlist, uint32_t index, uint32_t format,
                                   GWFIELD *field, const GWSTREAM **name);
GWAPI GWSTATUS GWFieldlistGetName(GWFIELDLIST fieldlist, uint32_t index, uint32_t format,
                                  GWSTREAM *name);
/* The first slot holding a field (any slot of a name-only list) whose name
 * has the same byte length and compares equal; not found: 12809. */
GWAPI GWSTATUS GWFieldlistLookup(GWFIELDLIST fieldlist, const GWSTREAM *name, GWFIELD *field,
                                 GWINT *index);

/* Copies: CopyRef shares the fields, Copy gives the new list copies. */
GWAPI GWSTATUS GWFieldlistCopyRef(GWFIELDLIST *copy, GWFIELDLIST fieldlist);
GWAPI GWSTATUS GWFieldlistCopy(GWFIELDLIST *copy, GWFIELDLIST fieldlist);

/* Merge: a new list with the slots and names of `names` holding the fields
 * of `data` (by reference), placed by position or by name (GWMERGEF_*).
 * With a virtual code, data fields carrying it (or a code 0xHHHH0000 of its
 * family) go to *virtualList instead, at their own positions.  A failure
 * frees everything built and leaves the outputs 0. */
GWAPI GWSTATUS GWFieldlistMerge(GWFIELDLIST *merged, GWFIELDLIST names, GWFIELDLIST data,
                                uint32_t flags);
GWAPI GWSTATUS GWFieldlistMergeVirtual(GWFIELDLIST *merged, GWFIELDLIST names,
                                       GWFIELDLIST data, uint32_t flags, GWINT virtualCode,
                                       GWFIELDLIST *virtualList);
/* Map: a new list of the source's fields (by reference) found by the
 * source names, under the target names.  Names come as text lists or as
 * text such as "A, B, C". */
GWAPI GWSTATUS GWFieldlistMap(GWFIELDLIST *mapped, GWFIELDLIST source, const GWSTREAM *names);
GWAPI GWSTATUS GWFieldlistMapName(GWFIELDLIST *mapped, GWFIELDLIST source,
                                  const GWSTREAM *sourceNames, const GWSTREAM *targetNames);

/* Kept for connectors written against older runtimes: do nothing, answer 0. */
GWAPI GWSTATUS GWFieldlistGetDefinition(GWFIELDLIST fieldlist, GWSTREAM *definition);
GWAPI GWSTATUS GWFieldlistSetDefinition(GWFIELDLIST fieldlist, const GWSTREAM *definition);
GWAPI GWSTATUS GWFieldlistGetStream(GWFIELDLIST fieldlist, GWSTREAM *stream);

/* ======================================================================
 * Platform layer: memory
 * ==================================================================== */

/* Blocks are the C heap's (free() and GWMemFree are interchangeable); a
 * size of 0 counts as 1. */
GWAPI void *GWMemAlloc(size_t size);
GWAPI void *GWMemCalloc(size_t size);
/* A null block answers null; on failure the old block stays the caller's. */
GWAPI void *GWMemRealloc(void *block, size_t oldSize, size_t newSize);
GWAPI void GWMemFree(void *block);

/* ======================================================================
 * Platform layer: libraries
 * ==================================================================== */

typedef void *GWLIBRARY;

#define GWLIBF_QUIET     0x1u /* load failures are not reported on stderr  */
#define GWLIBF_CONNECTOR 0x4u /* <install dir>/n<name>.gwx                 */
#define GWLIBF_ACTIVITY  0x8u /* <install dir>/n<name>.qar                 */

GWAPI GWLIBRARY GWLibraryLoad(const char *name, uint32_t flags);
/* Address of the named entry; entries cannot be found by ordinal on this
 * platform, so a null name answers null. */
GWAPI void *GWLibraryLoadProc(GWLIBRARY library, const char *name, uint32_t ordinal);
/* Non-zero on success. */
GWAPI int GWLibraryFree(GWLIBRARY library);
/* Catalog text of a message number into the buffer; answers the number of
 * characters, 0 when there is no such text.  The buffer is always
 * terminated (when size > 0). */
GWAPI uint32_t GWLibraryLoadString(uint32_t number, char *buffer, uint32_t size);

/* ======================================================================
 * Platform layer: files and directories
 * ==================================================================== */

/* Longest path the platform layer keeps (install, configuration and other
 * directories, including the terminating NUL). */
#define GW_PATH_MAX 1024
/* Size of the out name buffers of GWFileListFirst / GWFileListNext. */
#define GW_NAME_MAX 256

#define GWFILE_READ   0x1u
#define GWFILE_WRITE  0x2u
#define GWFILE_CREATE 0x4u
#define GWFILE_APPEND 0x8u
#define GWFILE_BINARY 0x10u

#define GWSEEK_START   1
#define GWSEEK_CURRENT 2
#define GWSEEK_END     3

typedef struct GWFileListContext *GWFILELIST;

GWAPI GWSTATUS GWFileOpen(const char *path, uint32_t mode, FILE **file);
GWAPI int GWFileClose(FILE *file);
GWAPI uint32_t GWFileRead(FILE *file, uint32_t count, void *buffer);
GWAPI uint32_t GWFileWrite(FILE *file, uint32_t count, const void *buffer);
/* Position after the seek; an unknown origin answers 0 without seeking, a
 * null file or a refused seek -1. */
GWAPI long GWFileSeek(FILE *file, int origin, long offset);
GWAPI int GWFileFlush(FILE *file);
GWAPI int GWFileExist(const char *path);
/* Deletes a file (not a directory); 1 when deleted. */
GWAPI int GWFileDelete(const char *path);
GWAPI int GWFileGetDir(char *buffer, uint32_t size);
GWAPI int GWFileSetDir(const char *path);
GWAPI const char *GWFileExeDir(void);
GWAPI const char *GWFileIniDir(void);
GWAPI const char *GWFilePipeDir(void);
GWAPI int GWMkDir(const char *path);
/* Names of the entries matching a shell pattern (fnmatch, default "*"),
 * without "." and ".."; name must hold GW_NAME_MAX bytes. */
GWAPI GWSTATUS GWFileListFirst(const char *directory, const char *pattern, char *name,
                               GWFILELIST *context);
GWAPI GWSTATUS GWFileListNext(char *name, GWFILELIST context);
GWAPI GWSTATUS GWFileListClose(GWFILELIST context);

/* ======================================================================
 * Platform layer: environment
 * ==================================================================== */

/* Copies at most *length characters and a NUL: buffer must hold *length + 1
 * bytes; *length becomes the count copied. */
GWAPI GWSTATUS GWPlatGetEnv(const char *name, char *buffer, uint32_t *length);
GWAPI GWSTATUS GWPlatPutEnv(const char *name, const char *value);
/* Truth value; the variable lists directories separated by ':' or ';'.
 * directory must hold GW_PATH_MAX bytes and is written only on success. */
GWAPI int GWFindPath(const char *variable, char *directory, const char *file, int readOnly);

/* ======================================================================
 * Platform layer: configuration file and registry
 *
 * A file named without a '/' is looked for in the configuration directory.
 * A null file reads the runtime's own configuration (see GWPlatInit).
 * ==================================================================== */

/* Writes at most size bytes, always terminated: a longer value is cut.  A
 * null key lists the section's entries, each followed by a NUL, with a
 * further NUL at the end; only entries that fit whole are listed. */
GWAPI GWSTATUS GWINIGetString(const char *section, const char *key, char *value,
                              uint32_t size, const char *file);
GWAPI GWSTATUS GWINISetString(const char *section, const char *key, const char *value,
                              const char *file);
GWAPI GWSTATUS GWINIRemoveString(const char *section, const char *key, const char *file);
/* Truth value: 1 when the file was deleted. */
GWAPI int GWINIDelete(const char *file);

GWAPI GWSTATUS GWRegistrySetString(const char *keyPath, const char *valueName,
                                   const char *data);
GWAPI GWSTATUS GWRegistryGetString(const char *keyPath, const char *valueName,
                                   char *buffer, uint32_t size);
GWAPI GWSTATUS GWRegistryRemoveString(const char *keyPath, const char *valueName);

/* ======================================================================
 * Platform layer: international settings and time
 * ==================================================================== */

#define GWINTLF_24HOUR 0x8u
#define GWINTLF_DST    0x10u

#define GWDATEORDER_MDY 1
#define GWDATEORDER_DMY 2
#define GWDATEORDER_YMD 3

#pragma pack(push, 1)
/* International format record (121 bytes, no gaps). */
typedef struct GWINTLFORMAT {
    uint32_t flags;
    uint32_t dateOrder;
    uint32_t currencyDigits;
    int32_t timeZone;
    char amString[11];
    uint32_t amLength;
    char pmString[11];
    uint32_t pmLength;
    char currencySymbol[11];
    uint32_t currencySymbolLength;
    char thousandSeparator[11];
    uint32_t thousandSeparatorLength;
    char decimalSeparator[11];
    uint32_t decimalSeparatorLength;
    char dateSeparator[11];
    uint32_t dateSeparatorLength;
    char timeSeparator[11];
    uint32_t timeSeparatorLength;
} GWINTLFORMAT;
#pragma pack(pop)

GWAPI GWSTATUS GWPlatSetIntlFormat(const GWINTLFORMAT *format);
GWAPI GWINTLFORMAT *GWPlatGetIntlFormat(void);
/* Zone of local standard time as the record holds it (hours + 1500 x
 * quarters, positive west) and 1 when the zone observes daylight-saving
 * time; 533 and zeros before the settings are loaded. */
GWAPI GWSTATUS GWPlatGetTimeZone(int32_t *zone, int32_t *dst);
/* Local time into the parts, gwZone positive east; gwWeekday is left as it
 * was. */
GWAPI GWSTATUS GWPlatGetDatetime(GWDATETIMEPARTS *parts);
/* Each out argument is optional; language receives up to 8 bytes. */
GWAPI GWSTATUS GWCharInfo(uint32_t *codePage, int32_t *country, char *language);
/* -1, 0 or 1, comparing the texts as floating-point numbers written with
 * '.' whatever the locale; a null text reads as 0. */
GWAPI int GWCmpVerStr(const char *first, const char *second);

/* ======================================================================
 * Platform layer: set-up
 *
 * Modes: 1 configuration from the groupware runtime; 2 the configuration
 * file qar.ini; 4 like 1, but a file named by VESKO_CONNECTOR_INIT takes
 * over; 12 every lookup reads the section VeskoConnector of that file.
 * ==================================================================== */

#define GWPLAT_GROUPWARE 0x1u
#define GWPLAT_QARINI    0x2u
#define GWPLAT_EXPLICIT  0x4u
#define GWPLAT_SECTION   0x8u

GWAPI GWSTATUS GWPlatInit(const char *programPath, uint32_t mode);
GWAPI GWSTATUS GWPlatTerm(void);
GWAPI uint32_t GWPlatInitTestFlags(uint32_t bits);

/* ======================================================================
 * Platform layer: threads and processes
 *
 * Handles are references the functions close and clear; NULL = none.
 * ==================================================================== */

typedef void *GWTHREAD;
typedef void *GWPROCESS;
typedef void (*GWTHREADPROC)(void *argument);

#define GWPRIORITY_IDLE 1
#define GWPRIORITY_HIGH 3
#define GWSHELLF_NEWCONSOLE 0x1u
#define GWSHELLF_HIDDEN     0x2u

GWAPI GWSTATUS GWProcThreadCreate(GWTHREADPROC start, void *argument, GWTHREAD *thread);
GWAPI GWSTATUS GWProcThreadWait(GWTHREAD *thread);
/* Kill is cancellation: the thread ends at its next cancellation point. */
GWAPI GWSTATUS GWProcThreadKill(GWTHREAD *thread);
GWAPI GWSTATUS GWProcThreadFree(GWTHREAD *thread);
GWAPI GWSTATUS GWProcThreadSleep(uint32_t seconds);
GWAPI void GWProcThreadSleepMsec(uint32_t milliseconds);
GWAPI GWSTATUS GWKeyboardSleep(void);

/* The command line is split at white space, double quotes grouping; the
 * program is looked up in PATH.  A child nobody waits for is reaped by the
 * runtime.  GWSHELLF_NEWCONSOLE starts a new session; GWSHELLF_HIDDEN has no
 * effect. */
GWAPI GWSTATUS GWProcShellExec(const char *commandLine, GWPROCESS *process, int priority,
                               uint32_t flags);
GWAPI GWSTATUS GWProcProcessWait(GWPROCESS *process);
GWAPI GWSTATUS GWProcProcessKill(GWPROCESS *process);
GWAPI GWSTATUS GWProcProcessFree(GWPROCESS *process);
/* Runs a command through /bin/sh -c; with a buffer, the output of a failing
 * command is delivered there on one line (size bytes counting the NUL). */
GWAPI GWSTATUS GWProcCommandExec(const char *command, int *exitCode, uint32_t size,
                                 char *buffer);
GWAPI GWSTATUS GWProcSigHndlrSet(void);
GWAPI GWSTATUS GWProcSigHndlrUnset(void);

/* ======================================================================
 * Platform layer: locks
 *
 * Critical sections are re-entrant and local to the process.  Named
 * mutexes, events and read/write locks work between processes; their name
 * is the text followed by the number in decimal (no digits for 0).
 * ==================================================================== */

typedef struct GWCRITSEC {
    void *impl;
} GWCRITSEC;

typedef struct GWMUTEX {
    void *handle;
    uint32_t reserved;
} GWMUTEX;

typedef struct GWEVENT {
    void *handle;
    uint32_t reserved;
} GWEVENT;

typedef struct GWRWLOCK {
    GWMUTEX mutex;
    int32_t readers;        /* -1 while a writer holds the lock */
    int32_t waitingWriters;
    GWEVENT readersEvent;   /* readers may go on when signalled */
    GWEVENT writerEvent;    /* a writer may go on when signalled */
    struct GWRWLOCK *creator; /* null in the creating record */
} GWRWLOCK;

GWAPI GWSTATUS GWProcCritSecInit(GWCRITSEC *section);
GWAPI int GWProcCritSecWait(GWCRITSEC *section);
GWAPI int GWProcCritSecRelease(GWCRITSEC *section);
GWAPI GWSTATUS GWProcCritSecClose(GWCRITSEC *section);

GWAPI GWSTATUS GWProcMutexCreate(const char *name, uint32_t number, int initiallyOwned,
                                 GWMUTEX *mutex);
GWAPI GWSTATUS GWProcMutexOpen(const char *name, uint32_t number, GWMUTEX *mutex);
/* 1 when acquired (waiting without limit when wait is non-zero), else 0. */
GWAPI int GWProcMutexRequest(GWMUTEX *mutex, int wait);
GWAPI int GWProcMutexRelease(GWMUTEX *mutex);
GWAPI GWSTATUS GWProcMutexClose(GWMUTEX *mutex);

/* Manual-reset events; a null name makes an unnamed event. */
GWAPI GWSTATUS GWProcEventCreate(const char *name, uint32_t number, int signalled,
                                 GWEVENT *event);
GWAPI GWSTATUS GWProcEventOpen(const char *name, uint32_t number, GWEVENT *event);
GWAPI int GWProcEventSignal(GWEVENT *event);
GWAPI int GWProcEventReset(GWEVENT *event);
/* Releases the mutex, waits for the event, requests the mutex again;
 * 1 when the event was signalled. */
GWAPI int GWProcEventWait(GWMUTEX *mutex, GWEVENT *event, int wait);
GWAPI GWSTATUS GWProcEventClose(GWEVENT *event);

GWAPI GWSTATUS GWProcRWCreate(const char *name, uint32_t number, GWRWLOCK *lock);
GWAPI GWSTATUS GWProcRWOpen(GWRWLOCK *creator, const char *name, uint32_t number,
                            GWRWLOCK *lock);
GWAPI int GWProcRWWaitToRead(GWRWLOCK *lock);
GWAPI int GWProcRWWaitToWrite(GWRWLOCK *lock);
GWAPI int GWProcRWDoneReading(GWRWLOCK *lock);
GWAPI int GWProcRWDoneWriting(GWRWLOCK *lock);
GWAPI GWSTATUS GWProcRWClose(GWRWLOCK *lock);

/* ======================================================================
 * Platform layer: shared memory and pipes
 * ==================================================================== */

typedef struct GWSHMEM {
    void *handle;
    uint32_t size;
    void *address;
    uint32_t reserved;
} GWSHMEM;

typedef struct GWPIPE {
    int readHandle;
    int writeHandle;
    uint32_t size;
} GWPIPE;

/* Names of shared memory have at most 9 characters (number included).
 * Create (526: it already existed) and Open hold the object; Map maps its
 * bytes (page-aligned) and answers the address, or NULL.  The object goes
 * when the last record holding it, in any process, is unmapped or
 * destroyed. */
GWAPI GWSTATUS GWProcShmemCreate(uint32_t size, const char *name, uint32_t number,
                                 GWSHMEM *memory);
GWAPI GWSTATUS GWProcShmemOpen(uint32_t size, const char *name, uint32_t number,
                               GWSHMEM *memory);
GWAPI void *GWProcShmemMap(int access, int share, void *reserved, GWSHMEM *memory);
GWAPI GWSTATUS GWProcShmemUnmap(GWSHMEM *memory);
GWAPI GWSTATUS GWProcShmemDestroy(GWSHMEM *memory);
GWAPI uint32_t GWProcShmemGetSize(const GWSHMEM *memory);

/* Pipe ends are inheritable descriptors; 0 in a record means no descriptor. */
GWAPI GWSTATUS GWProcPipeCreate(uint32_t size, GWPIPE *pipe);
GWAPI GWSTATUS GWProcPipeFill(uint32_t count, const void *buffer, GWPIPE *pipe);
GWAPI GWSTATUS GWProcPipeEmpty(uint32_t count, void *buffer, GWPIPE *pipe);
GWAPI int GWProcPipePeek(GWPIPE *pipe);
GWAPI GWSTATUS GWProcPipeDestroy(GWPIPE *pipe);

/* ======================================================================
 * Platform layer: loopback socket channels
 *
 * A channel is named by a service name ("GWCSMP", "GWSNMP_PIPE") that maps
 * to a TCP port on 127.0.0.1 through the services entries "gw_rorez" and
 * "gw_snmp"; the file named by VESKO_SERVICES is consulted before the
 * system's services database.  Socket 0 means none.  Functions that answer
 * int answer 1 for success, 0 for failure; sockets are close-on-exec.
 * ==================================================================== */

typedef int GWSOCKET;

/* 837 when "GWCSMP" has no port. */
GWAPI GWSTATUS GWIPCStartup(void);
GWAPI GWSTATUS GWIPCCleanup(void);
/* 1 when a connection to the service can be made (it is closed again). */
GWAPI int GWIPCExists(const char *service, int reserved);
/* Listening socket; 0 when the port is in use or cannot be bound. */
GWAPI GWSOCKET GWIPCCreate(const char *service);
GWAPI GWSOCKET GWIPCWaitForConnection(GWSOCKET listener);
/* Accepts a pending connection without waiting; 0 when none is pending. */
GWAPI GWSOCKET GWIPCCheckForConnection(GWSOCKET listener);
GWAPI int GWIPCAllowClientConnections(void);
GWAPI int GWIPCSetNoWait(void);
GWAPI int GWIPCFlush(void);
/* 1 when a read would not block within 50 microseconds. */
GWAPI int GWIPCPeek(GWSOCKET socket);
GWAPI GWSOCKET GWIPCOpen(const char *service, int reserved);
/* Receives once.  Length 0 with answer 1: the peer closed.  *more is 1 when
 * further data arrives within one second. */
GWAPI int GWIPCRead(GWSOCKET socket, void *buffer, uint32_t size, uint32_t *length, int *more);
GWAPI int GWIPCReadNW(GWSOCKET socket, void *buffer, uint32_t size, uint32_t *length,
                      int *more);
/* Sends all of the data; *sent = bytes sent, also after a failure. */
GWAPI int GWIPCWrite(GWSOCKET socket, const void *data, uint32_t length, uint32_t *sent);
GWAPI int GWIPCWriteNW(GWSOCKET socket, const void *data, uint32_t length, uint32_t *sent);
/* Writes the request, then reads the first reply chunk as GWIPCRead. */
GWAPI int GWIPCTransact(GWSOCKET socket, void *reply, uint32_t replySize, const void *request,
                        uint32_t requestLength, uint32_t *length, int *more);
/* Shut down sending and close; socket 0 answers 1. */
GWAPI int GWIPCClose(GWSOCKET socket);
GWAPI int GWIPCDisconnect(GWSOCKET socket);
GWAPI int GWIPCShutdown(GWSOCKET socket, const char *service);

#ifdef __cplusplus
}
#endif

#endif /* GWAPI_H */
