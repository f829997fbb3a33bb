/* A C program that uses the character services through the public header
 * and the shared library alone: loads the table file named on the command
 * line, opens a session on each pivot and on cp850, and prints the
 * versions. */
#include <stdio.h>
#include <string.h>

#include <xstxt.h>

int main(int argc, char **argv) {
    xsTXTTLBPath path;
    xsTXTInitBlock init;
    xsTXTAnchorBlock *anchor = NULL;
    xsTXTStrSession *session = NULL;
    uint16_t library[4], file[4];
    static const uint16_t csids[] = {XSTXT_CSID_UNICODE, XSTXT_CSID_VMBCS, 9};
    size_t i;
    XSTXTSTATUS status;

    if (argc != 2) return 2;
    memset(&path, 0, sizeof path);
    strncpy(path.path, argv[1], sizeof path.path - 1);
    init.tlbPath = &path;
    init.reserved = 0;
    init.unused = 0;
    status = xsTXTInit(&anchor, &init);
    if (status != xskTXTOk && status != xskTXTWarnTableMinor) {
        fprintf(stderr, "xsTXTInit: %u\n", (unsigned)status);
        return 1;
    }
    for (i = 0; i < sizeof csids / sizeof csids[0]; ++i) {
        status = xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, "USen", csids[i], 1, NULL, anchor);
        if (status != xskTXTOk) {
            fprintf(stderr, "xsTXTOpenStrSession(%u): %u\n", (unsigned)csids[i], (unsigned)status);
            return 1;
        }
        xsTXTCloseStrSession(session);
    }
    if (xsTXTGetVersionInfo(library, file, anchor) != xskTXTOk) return 1;
    printf("library %u.%u file %u.%u\n", library[0], library[1], file[0], file[1]);
    return xsTXTExit(&anchor) == xskTXTOk && anchor == NULL ? 0 : 1;
}
