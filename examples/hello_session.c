/*
 * hello_session: opens the runtime's session, prints the runtime version
 * and the composed text of a few status codes.
 *
 *   cc hello_session.c $(pkg-config --cflags --libs ngwapi) -o hello_session
 *   VESKO_CONNECTOR_INIT=<prefix>/lib/vesko/qar.ini ./hello_session
 */
#include <stdio.h>
#include <stdlib.h>

#include <gwapi.h>

/* The stream is cleared before the call and its buffer freed after both outcomes, so each code
   starts with an empty text. */
static void print_message(GWSTATUS code) {
    GWSTREAM text;
    GWStreamClear(&text);
    GWSTATUS rc = GWSessionGetStatusStream(code, &text);
    char number[16];
    /* Codes above 0xFFFF print as eight hex digits and smaller ones in decimal: 0x10003305 stays
       0x10003305, while 12559 prints as 12559. */
    snprintf(number, sizeof number, code > 0xFFFFu ? "0x%08lX" : "%lu", (unsigned long)code);
    if (rc == 0)
        printf("%10s  %.*s\n", number, (int)text.length, text.buffer);
    else
        printf("%10s  (cannot compose: status %lu)\n", number, (unsigned long)rc);
    GWStreamFreeBuffer(&text);
}

int main(int argc, char **argv) {
    GWSTATUS rc = GWSessionAlloc(0);
    if (rc != 0) {
        fprintf(stderr, "GWSessionAlloc failed with status %lu\n", (unsigned long)rc);
        return 1;
    }

    unsigned char version[GWVERSION_SIZE];
    GWAPIGetVersion(version, sizeof version);
    /* The three version numbers print from the single bytes at offsets 0, 4 and 8. Bytes 40 to 43
       form the interface number, lowest byte first: 05 33 00 10 gives 0x10003305. The cast keeps
       the shift by 24 out of the sign bit. */
    printf("Vesko Connector runtime %u.%u.%u, build %s, interface 0x%08X\n",
           (unsigned)version[0], (unsigned)version[4], (unsigned)version[8],
           (const char *)version + 12,
           (unsigned)(version[40] | version[41] << 8 | version[42] << 16 |
                      (unsigned)version[43] << 24));
    printf("install directory: %s\n", GWFileExeDir());

    if (argc > 1) {
        /* Base 0 takes decimal, 0x hex and leading-zero octal, so "010" means 8; text without a
           number becomes 0. */
        for (int i = 1; i < argc; ++i) print_message((GWSTATUS)strtoul(argv[i], NULL, 0));
    } else {
        GWSTATUS codes[] = {0, 12559, 9999, 0x10003305u, 12551, 1546};
        for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i) print_message(codes[i]);
    }

    GWSessionFree();
    return 0;
}
