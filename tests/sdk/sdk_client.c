/* A client that knows only the installed SDK: it opens a session and checks
 * the composed texts of two codes.  Exits non-zero on any difference. */
#include <gwapi.h>
#include <stdio.h>
#include <string.h>

static int expect(GWSTATUS code, const char *expected) {
    GWSTREAM text;
    GWStreamClear(&text);
    GWSTATUS rc = GWSessionGetStatusStream(code, &text);
    int ok = rc == 0 && text.length == strlen(expected) &&
             memcmp(text.buffer, expected, text.length) == 0;
    if (!ok)
        fprintf(stderr, "code %lu: status %lu, text '%.*s', expected '%s'\n", (unsigned long)code,
                (unsigned long)rc, (int)text.length, text.buffer ? text.buffer : "", expected);
    GWStreamFreeBuffer(&text);
    return ok;
}

int main(void) {
    GWSTATUS rc = GWSessionAlloc(0);
    if (rc != 0) {
        fprintf(stderr, "GWSessionAlloc: %lu\n", (unsigned long)rc);
        return 1;
    }
    int ok = expect(12559, "Error: Cannot load Connector GWX Library") &
             expect(9999, "Error: MSG# 9999 NOT FOUND");
    if (GWSessionFree() != 0) ok = 0;
    return ok ? 0 : 1;
}
