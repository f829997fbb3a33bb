/* A conversion module for the tests: counts how often it is set up and
 * cleaned up, in a file named by XSTXT_TEST_MODULE_LOG, so that the test
 * process can see it after the module is unloaded. */
#include <stdio.h>
#include <stdlib.h>

#include "xstxt.h"

static void note(const char *what) {
    const char *log = getenv("XSTXT_TEST_MODULE_LOG");
    FILE *file = log ? fopen(log, "a") : NULL;
    if (!file) return;
    fprintf(file, "%s\n", what);
    fclose(file);
}

XSTXT_API XSTXTSTATUS TESTMOD(xsTXTStrSession *d, xsTXTStrSession *s, xsTXTXlateSlot *slot, uint8_t *out,
                              uint32_t size, const uint8_t *text, uint32_t length, uint32_t main_engine,
                              uint32_t flags, xsTXTXlateResult *result, uint32_t value) {
    (void)d; (void)s; (void)slot; (void)out; (void)size; (void)text; (void)length;
    (void)main_engine; (void)flags; (void)result; (void)value;
    return 0;
}

XSTXT_API XSTXTSTATUS TESTMODINIT(xsTXTStrSession *session, xsTXTXlateSlot *slot) {
    note(slot ? "init slot" : "init");
    return session ? 0 : 1536;
}

XSTXT_API XSTXTSTATUS TESTMODCLEANUP(xsTXTStrSession *session, xsTXTXlateSlot *slot) {
    (void)session;
    note(slot ? "cleanup slot" : "cleanup");
    return 0;
}

/* Lower-case entry names take capitalised suffixes. */
XSTXT_API XSTXTSTATUS testMod(void) { return 0; }
XSTXT_API XSTXTSTATUS testModInit(xsTXTStrSession *session, xsTXTXlateSlot *slot) {
    (void)session; (void)slot;
    note("Init");
    return 0;
}

/* Ordinal-based routines. */
XSTXT_API XSTXTSTATUS xsTXTOrdinal40(void) { return 0; }
XSTXT_API XSTXTSTATUS xsTXTOrdinal41(xsTXTStrSession *session, xsTXTXlateSlot *slot) {
    (void)session; (void)slot;
    note("ordinal init");
    return 0;
}

/* Translation routines.  XLMOD translates in place of the engine: it writes
 * "M", the main-engine flag and the last digit of the module value, and
 * answers 1537 (3 bytes needed) when they do not fit.  XLFB has only a
 * fallback, which takes one Unicode unit and writes "#". */
XSTXT_API XSTXTSTATUS XLMOD(xsTXTStrSession *d, xsTXTStrSession *s, xsTXTXlateSlot *slot, uint8_t *out,
                            uint32_t size, const uint8_t *text, uint32_t length, uint32_t main_engine,
                            uint32_t flags, xsTXTXlateResult *result, uint32_t value) {
    (void)d; (void)s; (void)slot; (void)text; (void)flags;
    if (size < 3 || !out) {
        result->outputBytes += 3;
        return 1537;
    }
    out[0] = 'M';
    out[1] = (uint8_t)('0' + main_engine);
    out[2] = (uint8_t)('0' + value % 10);
    result->outputBytes += 3;
    result->sourceBytes += length == 0xFFFFFFFFu ? 0 : length;
    result->charsRead += 1;
    return 0;
}

XSTXT_API XSTXTSTATUS XLFBFALLBACK(xsTXTStrSession *d, xsTXTStrSession *s, const uint8_t *text, uint32_t length,
                                   uint8_t *out, uint32_t size, uint32_t *consumed, uint32_t *written) {
    (void)d; (void)s; (void)text;
    *consumed = length >= 2 ? 2 : length;
    *written = 0;
    if (out && size >= 1) {
        out[0] = '#';
        *written = 1;
    }
    return 0;
}
