/*
 * translate: text in any character set through the runtime's streams.
 * Converts a Cyrillic and a Japanese string from UTF-8 into the runtime's
 * internal VMBCS form, into UCS-2 and back, and compares two spellings of
 * one word without regard to case.
 *
 *   cc translate.c $(pkg-config --cflags --libs ngwapi) -o translate
 *   VESKO_CONNECTOR_INIT=<prefix>/lib/vesko/qar.ini ./translate
 */
#include <stdio.h>
#include <string.h>

#include <gwapi.h>

#define UTF8 171u /* the character-set name table's "UTF8" */

static void show_bytes(const char *label, const GWSTREAM *s) {
    printf("  %-7s", label);
    for (uint32_t i = 0; i < s->length; ++i) printf(" %02X", (unsigned char)s->buffer[i]);
    printf("\n");
}

static void show_units(const char *label, const GWSTREAM *s) {
    printf("  %-7s", label);
    for (uint32_t i = 0; i + 1 < s->length; i += 2)
        printf(" U+%04X", (unsigned)((unsigned char)s->buffer[i] | (unsigned char)s->buffer[i + 1] << 8));
    printf("\n");
}

/* Converts `from` into a fresh stream of `format`; 0 on success. */
static GWSTATUS convert(GWSTREAM *to, const GWSTREAM *from, uint32_t format) {
    GWStreamClear(to);
    return GWStreamConvert(to, from, GWCONVF_KEEPDEST, format, NULL, NULL);
}

static int round_trip(const char *utf8) {
    GWSTREAM text, vmbcs, wide, back, name;
    GWStreamClear(&text);
    GWStreamClear(&name);
    GWStreamSet(&text, UTF8, utf8, (uint32_t)strlen(utf8));
    GWStreamGetTextName(text.format, &name);
    printf("%s (%.*s, %u bytes)\n", utf8, (int)name.length, name.buffer, (unsigned)text.length);
    GWSTATUS rc = convert(&vmbcs, &text, GWSTREAMFMT_VMBCS);
    if (rc == 0) rc = convert(&wide, &vmbcs, GWSTREAMFMT_UNICODE);
    if (rc == 0) rc = convert(&back, &wide, UTF8);
    if (rc != 0) {
        fprintf(stderr, "conversion failed: %u\n", (unsigned)rc);
        return 1;
    }
    show_bytes("VMBCS", &vmbcs);
    show_units("UCS-2", &wide);
    printf("  back    %.*s (%s)\n", (int)back.length, back.buffer,
           back.length == text.length && memcmp(back.buffer, text.buffer, text.length) == 0
               ? "identical" : "DIFFERENT");
    GWStreamFreeBuffer(&text);
    GWStreamFreeBuffer(&vmbcs);
    GWStreamFreeBuffer(&wide);
    GWStreamFreeBuffer(&back);
    GWStreamFreeBuffer(&name);
    return 0;
}

int main(void) {
    if (GWSessionAlloc(0) != 0) {
        fprintf(stderr, "cannot open the session\n");
        return 1;
    }
    int failed = round_trip("Привет, мир") | round_trip("日本語のテキスト");

    /* NOCASE on either operand makes the comparison disregard letter case. */
    GWSTREAM upper, lower;
    GWStreamClear(&upper);
    GWStreamClear(&lower);
    GWStreamSet(&upper, UTF8, "МОСКВА", (uint32_t)strlen("МОСКВА"));
    GWStreamSet(&lower, GWSTREAMFMT_UNICODE, "\x3C\x04\x3E\x04\x41\x04\x3A\x04\x32\x04\x30\x04", 12);
    GWINT exact = 0, nocase = 0;
    GWStreamCompare(&upper, &lower, &exact);
    GWStreamSetFlags(&upper, GWSTREAMF_NOCASE);
    GWStreamCompare(&upper, &lower, &nocase);
    printf("МОСКВА (UTF-8) vs москва (UCS-2): %d exactly, %d without case\n", (int)exact, (int)nocase);
    GWStreamFreeBuffer(&upper);
    GWStreamFreeBuffer(&lower);

    GWSessionFree();
    return failed;
}
