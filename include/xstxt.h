/*
 * xstxt.h - the character services interface (gwcmn2.so).
 *
 * A program loads a translation table file with xsTXTInit and receives an
 * anchor.  On that anchor it opens one string session per character set and
 * locale it works in (xsTXTOpenStrSession); every string operation of the
 * library takes a session.  Table files are mapped read-only and shared by
 * every process on the machine that loads the same file.
 *
 * Every function answers an XSTXTSTATUS: 0 on success, else one of the codes
 * below.  Out values are cleared before any check that can fail.  No
 * function lets an exception or a signal of its own escape.
 *
 * The header is grouped in the order a newcomer meets things: status codes
 * and constants, records, loading a table file, sessions, information,
 * memory, the session and table accessors (TNL_), and what a conversion
 * module exports.
 */
#ifndef XSTXT_H
#define XSTXT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define XSTXT_API __attribute__((visibility("default")))
#else
#define XSTXT_API
#endif

/* ======================================================================
 * Status codes and constants
 * ==================================================================== */

typedef uint32_t XSTXTSTATUS;

#define xskTXTOk                 0u
#define xskTXTErrArgument        1536u /* null pointer, kind out of range, record without signature */
#define xskTXTWarnTruncated      1537u /* output too small; the output holds what fitted */
#define xskTXTErrEndOfString     1540u /* no further character */
#define xskTXTErrFileNotFound    1543u /* a file cannot be opened */
#define xskTXTErrNotFound        1544u /* an identifier is not in a mapping table */
#define xskTXTErrBadTable        1548u /* bad file signature, body outside the file, wrong class */
#define xskTXTTrue               1550u /* the yes answer of a classification */
#define xskTXTErrCorruptTable    1553u /* a table header without its signature */
#define xskTXTErrNoTable         1554u /* no table for the request; no module library loaded */
#define xskTXTErrNoMemory        1555u /* memory or a mapping could not be obtained */
#define xskTXTErrFullPath        1560u /* the full path of a file cannot be formed */
#define xskTXTErrNullRecord      1561u /* an anchor or table library record is null */
#define xskTXTErrWriteFile       1562u /* a destination file cannot be written */
#define xskTXTErrTableVersion    1566u /* the table file's major version is not 2 */
#define xskTXTWarnTableMinor     1567u /* major version 2, minor not 1: treat as success */
#define xskTXTErrUnmap           1568u /* unmapping or closing a mapping failed */
#define xskTXTErrMutexCreate     1838u /* a named mutex could not be created */
#define xskTXTErrMutex           1840u /* waiting on or releasing a mutex failed */
#define xskTXTErrSessionSealed   1849u /* a set-up operation on an opened session */

/* Character set identifiers with a fixed meaning. */
#define XSTXT_CSID_ASCII   31u  /* also: a platform set that cannot be resolved */
#define XSTXT_CSID_UNICODE 160u /* 16-bit units, little-endian, 2-byte terminator */
#define XSTXT_CSID_VMBCS   256u /* the runtime's internal multi-byte text form */

/* Locale kinds of xsTXTOpenStrSession; any other kind reads the locale
 * argument as the platform's language name. */
#define XSTXT_LOCALE_LANGID (-1) /* a Windows language identifier, by value */
#define XSTXT_LOCALE_PAIR   (-2) /* four characters: country, then language ("USen") */
#define XSTXT_LOCALE_TAG    (-3) /* a language tag such as "en-us" */

/* Passes a Windows language identifier where the locale argument is a pointer. */
#define XSTXT_LANGID(id) ((const void *)(uintptr_t)(id))

/* Table classes the library interprets itself. */
#define XSTXT_CLASS_XLATE       1u  /* translation table (three slots per session) */
#define XSTXT_CLASS_LEADBYTE    2u
#define XSTXT_CLASS_COLLATION   4u
#define XSTXT_CLASS_UPPER       9u
#define XSTXT_CLASS_LOWER       10u
#define XSTXT_CLASS_PROPERTIES  13u
#define XSTXT_CLASS_SECONDARY   14u
#define XSTXT_CLASS_ACCENTS     15u
#define XSTXT_CLASS_THAI        19u
#define XSTXT_CLASS_VALUE       20u
#define XSTXT_CLASS_IDMAP       67u /* identifier mapping tables */

/* ======================================================================
 * Records
 * ==================================================================== */

/* A table file path: zero-terminated, with a word kept beside it. */
typedef struct xsTXTTLBPath {
    char path[260];
    uint16_t word;
} xsTXTTLBPath;

/* What xsTXTInit is given.  `reserved` must be 0. */
typedef struct xsTXTInitBlock {
    const xsTXTTLBPath *tlbPath;
    uint16_t reserved;
    uint16_t unused;
} xsTXTInitBlock;

/* The loaded table file of a process; owned by the library. */
typedef struct xsTXTTableLibrary xsTXTTableLibrary;

#define XSTXT_ANCHOR_SIGNATURE 0x4241u /* "AB" in memory */
#define XSTXT_ANCHOR_VERSION   1u

/* What xsTXTInit hands back; owned by the library, released by xsTXTExit. */
typedef struct xsTXTAnchorBlock {
    uint16_t signature;
    uint16_t version;
    xsTXTTableLibrary *library;
} xsTXTAnchorBlock;

/* A string session; owned by the library. */
typedef struct xsTXTStrSession xsTXTStrSession;

/* One of a session's three translation slots. */
typedef struct xsTXTXlateSlot xsTXTXlateSlot;

/* What xsTXTGetTableInfo tells about a table of the file. */
typedef struct xsTXTTableInfo {
    uint32_t csid;
    uint32_t csid2;         /* second character set of a translation table */
    char countries[64];     /* the table's country list, entries of 3 bytes */
    char languages[64];     /* its language list, paired by position       */
    uint16_t version;
} xsTXTTableInfo;

/* ======================================================================
 * Loading a table file
 * ==================================================================== */

/* Loads (or shares the already loaded) table file and stores a new anchor.
 * Answers 1567 with the anchor stored when the file's minor version is not
 * the current one; treat it as success. */
XSTXT_API XSTXTSTATUS xsTXTInit(xsTXTAnchorBlock **anchor, const xsTXTInitBlock *init);

/* Releases the anchor's hold on its table file and sets *anchor to null.
 * Close every session opened on the anchor first. */
XSTXT_API XSTXTSTATUS xsTXTExit(xsTXTAnchorBlock **anchor);

/* ======================================================================
 * Sessions
 * ==================================================================== */

/* Opens a session on a character set.  `locale` is read by `localeKind`
 * (XSTXT_LOCALE_*; any other kind: the platform's language name such as
 * "english").  `group` is the optimization group of a VMBCS session (0 is
 * refused for csid 256).  A null `substitution` selects "?". */
XSTXT_API XSTXTSTATUS xsTXTOpenStrSession(xsTXTStrSession **session, int32_t localeKind,
                                          const void *locale, uint16_t csid, uint8_t group,
                                          const void *substitution, xsTXTAnchorBlock *anchor);

/* Closes and frees a session; null is accepted. */
XSTXT_API XSTXTSTATUS xsTXTCloseStrSession(xsTXTStrSession *session);

/* Does nothing; sessions are closed one by one. */
XSTXT_API XSTXTSTATUS xsTXTICloseAllOpenStrSessions(void);

/* Stores the anchor a session was opened on, when its table file is of the
 * current version (1566 for another major, 1567 for another minor). */
XSTXT_API XSTXTSTATUS xsTXTGetAnchorBlockFromHStr(xsTXTAnchorBlock **anchor,
                                                  xsTXTStrSession *const *session);

/* ======================================================================
 * Information
 * ==================================================================== */

/* Copies the path record the anchor's table file was loaded with. */
XSTXT_API XSTXTSTATUS xsTXTGetTLBPath(xsTXTTLBPath *out, const xsTXTAnchorBlock *anchor);

/* Copies the default table file name (at most 32 bytes with its
 * terminator): selector 1 the main file, 2 the extension file. */
XSTXT_API XSTXTSTATUS xsTXTGetTLBInfoExt(char *buffer, uint32_t selector);
XSTXT_API XSTXTSTATUS xsTXTGetTLBInfo(char *buffer);

/* The library version (2, 1, 9, 0xA450) and the four version words of the
 * anchor's table file; either output may be null. */
XSTXT_API XSTXTSTATUS xsTXTGetVersionInfo(uint16_t libraryVersion[4], uint16_t fileVersion[4],
                                          const xsTXTAnchorBlock *anchor);

/* Describes the table whose catalog entry lies at `entry` in the mapped file. */
XSTXT_API XSTXTSTATUS xsTXTGetTableInfo(xsTXTAnchorBlock *const *anchor, const void *entry,
                                        xsTXTTableInfo *out);

/* ======================================================================
 * Memory
 * ==================================================================== */

/* A zero-filled block of `size` bytes; 1555 and null when there is none. */
XSTXT_API XSTXTSTATUS xsTXTMemAllocate(uint32_t size, int32_t ignored, void **block);

/* Frees a block the library allocated (null is accepted). */
XSTXT_API XSTXTSTATUS xsTXTMemFree(void *block);

/* ======================================================================
 * Session and table accessors, for the library's own operations and for
 * conversion modules.  A table is the address of a table body (or catalog
 * entry) in the mapped file, as the slots hold it.
 * ==================================================================== */

XSTXT_API XSTXTSTATUS TNL_get_info_charset(const xsTXTStrSession *session, uint16_t *csid,
                                           uint8_t *group);

/* Slots by class: 1 (index 0-2, the translation slots) and 2 to 20 (index
 * not read).  Writing works only while the session is being opened or
 * closed (1849 otherwise). */
XSTXT_API XSTXTSTATUS TNL_get_info_table(const xsTXTStrSession *session, uint32_t tableClass,
                                         uint32_t index, const void **value);
XSTXT_API XSTXTSTATUS TNL_set_info_table(xsTXTStrSession *session, uint32_t tableClass,
                                         uint32_t index, const void *value);

XSTXT_API XSTXTSTATUS TNL_get_table_class(const void *table, uint16_t *tableClass);
XSTXT_API XSTXTSTATUS TNL_get_table_charset(const void *table, uint16_t *csid);
/* `name` receives up to 32 bytes, always terminated (33 bytes of room). */
XSTXT_API XSTXTSTATUS TNL_get_table_name(const void *table, char name[33]);
/* The two character sets and names of a translation table (1548 for
 * another class). */
XSTXT_API XSTXTSTATUS TNL_get_table_xlate_charsets(const void *table, uint16_t *first,
                                                   uint16_t *second);
XSTXT_API XSTXTSTATUS TNL_get_table_xlate_names(const void *table, char first[33],
                                                char second[33]);

/* ======================================================================
 * Conversion modules
 *
 * A table may name a conversion module that replaces or helps the
 * library's own routines.  An external module is a shared library found in
 * the search directories (the registry values LocalPath and NetworkPath of
 * Software\Vesko\Components, the program's directory, ".", $VESKO_CLS).
 * It exports up to four routines: the entry name itself (main), and the
 * entry name followed by INIT, CLEANUP and FALLBACK (Init, Cleanup and
 * Fallback when the entry name has lower-case letters).
 * ==================================================================== */

/* Counters a translation fills (the caller clears them). */
typedef struct xsTXTXlateResult {
    void *output;              /* an output the library allocated */
    uint32_t sourceBytes;
    uint32_t outputBytes;      /* terminator included */
    uint32_t charsRead;
    uint32_t charsTranslated;
    uint32_t flags;
    uint32_t reserved[4];
} xsTXTXlateResult;

/* Main routine of a translation (kind 1) module: it translates in place of
 * the library's engine.  `mainEngine` is 1 for the long form of a
 * translation, 0 for the short forms, whose output is unbounded
 * (`outputSize` 0xFFFFFFFF: never fill it up).  Answers 0, 1537 when the
 * output needs more room (result->outputBytes then holds the size needed
 * and result->reserved[0] the bytes written), or a failure code. */
typedef XSTXTSTATUS (*xsTXTModuleMain)(xsTXTStrSession *destination, xsTXTStrSession *source,
                                       xsTXTXlateSlot *slot, uint8_t *output, uint32_t outputSize,
                                       const uint8_t *text, uint32_t textLength,
                                       uint32_t mainEngine, uint32_t engineFlags,
                                       xsTXTXlateResult *result, uint32_t moduleValue);

/* Called once when the module is bound, and when its session closes; `slot`
 * is the translation slot of a kind 1 module, null for the others. */
typedef XSTXTSTATUS (*xsTXTModuleInit)(xsTXTStrSession *session, xsTXTXlateSlot *slot);
typedef XSTXTSTATUS (*xsTXTModuleCleanup)(xsTXTStrSession *session, xsTXTXlateSlot *slot);

/* Handles a character the table cannot map.  It may write a replacement
 * and consume source bytes; it stores what it consumed and wrote. */
typedef XSTXTSTATUS (*xsTXTModuleFallback)(xsTXTStrSession *destination, xsTXTStrSession *source,
                                           const uint8_t *text, uint32_t textLength,
                                           uint8_t *output, uint32_t outputSize,
                                           uint32_t *consumed, uint32_t *written);


/* ======================================================================
 * Translation between character sets (xsTXTCpyXlateExt and its short
 * forms) and the small text questions: terminator size, byte length.
 * ==================================================================== */

/* Option flags of xsTXTCpyXlateExt.  Without 0x1, 0x8 and 0x20 the source
 * ends at its terminator and the output is terminated. */
#define XSTXT_XLATE_NOTERM        0x1u     /* neither read nor write a terminator */
#define XSTXT_XLATE_STOPFULL      0x2u     /* stop when the output is full (else keep measuring) */
#define XSTXT_XLATE_PAD           0x8u     /* terminated source, no terminator, zero-fill the rest */
#define XSTXT_XLATE_HANDLER1      0x10u    /* install the caller's first handler */
#define XSTXT_XLATE_RAWLENGTH     0x20u    /* the source length as given; no terminator handling */
#define XSTXT_XLATE_SUBSTITUTE    0x40u    /* write the substitution string for unmappable characters */
#define XSTXT_XLATE_NOPIVOT       0x80u    /* fail rather than translate through Unicode */
#define XSTXT_XLATE_ALLOCATE      0x200u   /* the library allocates the output (result.output) */
#define XSTXT_XLATE_KEEPSIZE      0x400u   /* with 0x200: never shrink below the given size */
#define XSTXT_XLATE_SOURCEFILE    0x800u   /* the source is the content of options.sourceFile */
#define XSTXT_XLATE_DESTFILE      0x1000u  /* the output goes to options.destinationFile */
#define XSTXT_XLATE_ENGINE2       0x2000u  /* the second engine (the short forms' one) */
#define XSTXT_XLATE_PIVOTBYTES    0x4000u  /* pivot: second pass reads the first pass's bytes */
#define XSTXT_XLATE_EXTENDED      0x20000u /* VMBCS characters of unknown groups go to handler 2 */
#define XSTXT_XLATE_HANDLER2      0x40000u /* install the caller's second handler */

/* Result flags (xsTXTXlateResult.flags). */
#define XSTXT_XRES_DROPPED        0x1u   /* a character was dropped */
#define XSTXT_XRES_SECONDARY      0x2u   /* a character went through the secondary table */
#define XSTXT_XRES_SUBSTITUTED    0x4u   /* a character was replaced by the substitution string */
#define XSTXT_XRES_ALLOCATED      0x10u  /* result.output holds an allocated output */
#define XSTXT_XRES_NOMEMORY       0x20u  /* the output could not be allocated */
#define XSTXT_XRES_WRITEFILE      0x40u  /* the destination file could not be written */
#define XSTXT_XRES_READFILE       0x80u  /* the source file could not be read */
#define XSTXT_XRES_HANDLER        0x100u /* a caller's handler could not be installed */
#define XSTXT_XRES_FILLED         0x200u /* the output filled before the source ended */
#define XSTXT_XRES_TRUNCATED      0x400u /* the output was truncated (the call still answers 0) */

/* Translation options (caller-owned, read only). */
typedef struct xsTXTXlateOptions {
    uint32_t flags;                  /* XSTXT_XLATE_* */
    uint32_t reserved;
    const char *sourceFile;          /* with XSTXT_XLATE_SOURCEFILE */
    const char *destinationFile;     /* with XSTXT_XLATE_DESTFILE */
    const uint16_t *state;           /* nine words of ISO-2022 shift state, or null */
} xsTXTXlateOptions;

/* A caller's handlers for one call.  Both have the fallback routine's form:
 * handler 1 (option 0x10) is asked first for every character the table
 * cannot map; handler 2 (option 0x40000) receives, with option 0x20000,
 * the VMBCS characters of groups the library does not know.  A handler that
 * takes the character stores the source bytes it consumed (at least 1) and
 * the output bytes it wrote, and answers 0. */
typedef struct xsTXTXlateHandlers {
    xsTXTModuleFallback first;
    xsTXTModuleFallback second;
} xsTXTXlateHandlers;

/* Translates text from the source session's character set to the
 * destination's.  `sourceLength` points to the source length in bytes
 * (0xFFFFFFFF: up to the terminator); `output` may be null with
 * XSTXT_XLATE_ALLOCATE, and is then returned in result->output (free it with
 * xsTXTMemFree); with XSTXT_XLATE_ALLOCATE a given output must itself be a
 * block of xsTXTMemAllocate, since it may be reallocated.  The result record
 * is cleared first.  A truncated output answers 0 with XSTXT_XRES_TRUNCATED. */
XSTXT_API XSTXTSTATUS xsTXTCpyXlateExt(xsTXTStrSession *destination, xsTXTStrSession *source,
                                       void *output, uint32_t outputSize, const void *text,
                                       const uint32_t *sourceLength, const xsTXTXlateOptions *options,
                                       const xsTXTXlateHandlers *handlers, xsTXTXlateResult *result);

/* Short forms: the output is unbounded (the caller guarantees the room) and
 * no pass goes through Unicode.  xsTXTCpyXlate reads a terminated source
 * and terminates the output. */
XSTXT_API XSTXTSTATUS xsTXTnCpyXlate(xsTXTStrSession *destination, xsTXTStrSession *source,
                                     void *output, const void *text, uint32_t sourceLength,
                                     uint32_t engineFlags);
XSTXT_API XSTXTSTATUS xsTXTCpyXlate(xsTXTStrSession *destination, xsTXTStrSession *source,
                                    void *output, const void *text, uint32_t engineFlags);

/* Engine flags of the short forms. */
#define XSTXT_ENGINE_TERMINATE  0x2u  /* read up to the terminator and terminate the output */
#define XSTXT_ENGINE_DROP       0x4u  /* drop unmappable characters (else substitute) */
#define XSTXT_ENGINE_PAD        0x8u  /* terminated source, zeros after the output */

/* Stores the terminator size of the session's set: 2 for Unicode, else 1. */
XSTXT_API XSTXTSTATUS xsTXTSizeofNull(const xsTXTStrSession *session, uint16_t *size);

/* Stores the byte length of a terminated text, terminator included. */
XSTXT_API XSTXTSTATUS xsTXTLenBytes(const xsTXTStrSession *session, const void *text, uint32_t *length);

/* ======================================================================
 * Identifiers, equality and case
 *
 * Character set identifiers from and to the platform's code page numbers
 * and names (xsTXTCsidConv, xsTXTCsidConvExt), the collation comparison of
 * two strings (xsTXTEqual and its relatives) and case, width and accent
 * conversion (xsTXTConv and its relatives).
 * ==================================================================== */

/* Directions of xsTXTCsidConvExt.  Numbers (code pages, csids) are read as
 * u16 and written as 32-bit words; names are zero-terminated, outputs take
 * XSTXT_NAME_SIZE bytes. */
#define XSTXT_CSID_FROM_CODEPAGE  1u  /* platform code page -> csid            */
#define XSTXT_CSID_TO_CODEPAGE    2u  /* csid -> platform code page            */
#define XSTXT_CSID_FROM_NAME      3u  /* character-set name -> csid            */
#define XSTXT_CSID_TO_NAME        4u  /* csid -> its preferred name            */
#define XSTXT_LOCALE_FROM_NAME    5u  /* language name or tag -> 4 locale characters */
#define XSTXT_ISO_LANGUAGE        6u  /* platform language name -> ISO language code */
#define XSTXT_PLATFORM_NAME       7u  /* platform name lookup of the locale conversions */
#define XSTXT_ISO_COUNTRY         8u  /* platform country name -> ISO country code */
#define XSTXT_ISO_TO_PLATFORM     9u  /* ISO language or country code -> platform name */
#define XSTXT_CSID_PLATFORM_CHECK 16u /* platform 144: its own code table */
#define XSTXT_NAME_SIZE 48u

/* Platforms of xsTXTCsidConvExt; 16, 32 and 256 share their code page
 * tables, and so do 64 and 112.  xsTXTCsidConv uses platform 32. */
#define XSTXT_PLATFORM_WIN32 32u

/* direction 1: `first` receives the csid (uint32_t *), `second` points to
 * the u16 code page; direction 2: `first` points to the u16 csid, `second`
 * receives the code page (uint32_t *).  Direction 1 stores 31 (ASCII) with
 * 1544 for an unknown code page, 1554 when the file holds no translation
 * table for the set. */
XSTXT_API XSTXTSTATUS xsTXTCsidConv(void *first, void *second, uint32_t direction,
                                    const xsTXTAnchorBlock *anchor);
/* Directions 1, 3, 5, 6, 8 and 16: `first` is the output and `second` the
 * input; the others the other way round. */
XSTXT_API XSTXTSTATUS xsTXTCsidConvExt(void *first, void *second, uint32_t direction, uint32_t platform,
                                       const xsTXTAnchorBlock *anchor);

/* Comparison flags of xsTXTEqual and its relatives. */
#define XSTXT_CMP_IGNORECASE    0x1u    /* case does not count */
#define XSTXT_CMP_IGNOREACCENTS 0x2u    /* accents and width variants do not count */
#define XSTXT_CMP_PRIMARY       0x4u    /* keep only the combined groups */
#define XSTXT_CMP_DIGITSAFTER   0x8u    /* digit words move up by bound B */
#define XSTXT_CMP_LENGTHONLY    0x10u   /* a zero unit within a given length is text */
#define XSTXT_CMP_NOEXTRA       0x20u   /* the extra groups do not count */
#define XSTXT_CMP_SKIPSEPARATORS 0x40u  /* spaces, apostrophes and hyphens are skipped */
#define XSTXT_CMP_JAPANESE      0x80u   /* locale JPja: the Japanese group does not count */
#define XSTXT_CMP_SKIPWIDTH     0x200u  /* tables that allow it: skip width-variant words */
#define XSTXT_CMP_SKIPACCENT    0x400u  /* tables that allow it: skip accent words */
#define XSTXT_CMP_BYTELENGTHS   0x4000u /* Unicode lengths are given in bytes */
#define XSTXT_CMP_NOMODULE      0x8000u /* never hand the comparison to a module */

/* Compares two terminated strings by collation: *result is 0 when they are
 * equal, else -1 or 1 by the first difference.  Flag 0x10 is ignored. */
XSTXT_API XSTXTSTATUS xsTXTEqual(xsTXTStrSession *session, const void *first, const void *second,
                                 uint32_t flags, int16_t *result);
/* The same with lengths: units for a Unicode session (bytes with flag
 * 0x4000), bytes otherwise; -1 for a terminated string.  Two lengths of 0
 * compare equal.  xsTXTnEqual and xsTXTnEqualExt are the same function. */
XSTXT_API XSTXTSTATUS xsTXTnEqual(xsTXTStrSession *session, const void *first, const void *second,
                                  int32_t firstLength, int32_t secondLength, uint32_t flags, int16_t *result);
XSTXT_API XSTXTSTATUS xsTXTnEqualExt(xsTXTStrSession *session, const void *first, const void *second,
                                     int32_t firstLength, int32_t secondLength, uint32_t flags,
                                     int16_t *result);

/* The comparison masks of a session as a collation module (kind 4) sees
 * them: M1 to M7 in m[1] to m[7], the bounds, the extra groups, the
 * combined masks, the class 4 table's option bits (0x1 M3 and M4 always
 * ignored, 0x2 no direct word array, 0x4 skip flags allowed) and the mask
 * the caller's flags leave. */
typedef struct xsTXTCollationMasks {
    uint32_t m[8];
    uint32_t lowBoundA, highBoundA, boundB;
    uint32_t extra1, extra2, japaneseGroup;
    uint32_t c1, c2, c3, call, cextra;
    uint32_t options;
    uint32_t mask;
} xsTXTCollationMasks;

typedef XSTXTSTATUS (*xsTXTEqualFunction)(xsTXTStrSession *session, const void *first, const void *second,
                                          int32_t firstLength, int32_t secondLength, uint32_t flags,
                                          int16_t *result);

/* Main routine of a collation (kind 4) module, called in place of the
 * library's comparison.  `fallback` is xsTXTnEqual (call it with *flags,
 * which carry 0x8000); mode 0 compares, mode 1 makes a collation key. */
typedef XSTXTSTATUS (*xsTXTCollationModule)(xsTXTStrSession *session, const void *first, const void *second,
                                            xsTXTCollationMasks *masks, int32_t firstLength,
                                            int32_t secondLength, int16_t *result,
                                            xsTXTEqualFunction fallback, uint32_t *flags, uint32_t mode,
                                            uintptr_t argument1, uintptr_t argument2);

/* Conversion flags of xsTXTConv and its relatives. */
#define XSTXT_CONV_UPPER       0x1u   /* to upper case */
#define XSTXT_CONV_LOWER       0x2u   /* to lower case (upper case wins) */
#define XSTXT_CONV_HALFWIDTH   0x4u   /* to half width */
#define XSTXT_CONV_FULLWIDTH   0x8u   /* to full width (half width wins) */
#define XSTXT_CONV_NOACCENTS   0x10u  /* strip accents */
#define XSTXT_CONV_SHORTFORM   0x100u /* added by xsTXTConv and xsTXTnConv */
#define XSTXT_CONV_BYTELENGTH  0x200u /* the length is in bytes (Unicode: halved to units) */
#define XSTXT_CONV_LENGTHONLY  0x400u /* zero characters within the length are text */
#define XSTXT_CONV_NOTERM      0x800u /* the output is not terminated */

/* What xsTXTConvExt reports. */
typedef struct xsTXTConvResult {
    uint32_t status;       /* 0, or 1024 when the output was too small */
    uint32_t sourceBytes;  /* source bytes converted */
    uint32_t outputBytes;  /* output bytes needed, those that did not fit included */
} xsTXTConvResult;
#define XSTXT_CONV_OUTPUT_SHORT 1024u

/* Converts a terminated string into an unbounded output, which may be the
 * source itself. */
XSTXT_API XSTXTSTATUS xsTXTConv(xsTXTStrSession *session, void *output, const void *source, uint32_t flags);
/* The same with a source length (-1: terminated). */
XSTXT_API XSTXTSTATUS xsTXTnConv(xsTXTStrSession *session, void *output, const void *source, uint32_t flags,
                                 int32_t length);
/* The full form: output size in bytes (-1 unbounded), a pointer to the
 * source length (-1 or a null pointer: terminated), and a result record
 * that may be null. */
XSTXT_API XSTXTSTATUS xsTXTConvExt(xsTXTStrSession *session, void *output, int32_t outputSize,
                                   const void *source, const int32_t *sourceLength, uint32_t flags,
                                   xsTXTConvResult *result);

#ifdef __cplusplus
}
#endif

#endif /* XSTXT_H */
