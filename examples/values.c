/*
 * values: the runtime's typed values from C.  Reads a datetime and amounts
 * from text, works with them and writes them back as text.
 *
 *   cc values.c $(pkg-config --cflags --libs ngwapi) -o values
 *   VESKO_CONNECTOR_INIT=<prefix>/lib/vesko/qar.ini ./values ["datetime text"]
 */
#include <stdio.h>
#include <string.h>

#include <gwapi.h>

/* Prints a stream's text (the runtime's text is ASCII-compatible here). */
static void show(const char *label, const GWSTREAM *text) {
    printf("%-28s %.*s\n", label, (int)text->length, text->buffer ? text->buffer : "");
}

static GWSTREAM text_of(const char *s) {
    GWSTREAM stream;
    GWStreamClear(&stream);
    GWStreamSet(&stream, GWSTREAMFMT_VMBCS, s, (uint32_t)strlen(s));
    return stream;
}

int main(int argc, char **argv) {
    if (GWSessionAlloc(0) != 0) {
        fprintf(stderr, "cannot open the session\n");
        return 1;
    }
    GWSTREAM out;
    GWStreamClear(&out);

    /* A datetime from text, by the process's international settings. */
    GWSTREAM when = text_of(argc > 1 ? argv[1] : "January 31, 2001 10:30 PM");
    GWDATETIME dt;
    GWSTATUS rc = GWDatetimeFromStream(&dt, &when);
    if (rc == 0) {
        GWStreamFromDatetime(&out, &dt, GWSTREAMFMT_VMBCS);
        show("read as", &out);
        GWDATETIMEPARTS month = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        GWDATETIME later = dt;
        GWDatetimeAdjust(&later, &month);
        GWStreamFromDatetime(&out, &later, GWSTREAMFMT_VMBCS);
        show("one month later", &out);
        GWINT days = 0;
        GWDatetimeGetDiff(&later, &dt, GWDTUNIT_DAY, &days);
        printf("%-28s %d\n", "days between", (int)days);
    } else {
        printf("%-28s status %lu\n", "not a datetime", (unsigned long)rc);
    }

    /* Exact amounts: currency (4 decimals) and packed decimals. */
    GWSTREAM price = text_of("19.99"), tax = text_of("1.6492");
    GWCURRENCY a, b, sum;
    GWCurrencyFromStream(&a, &price);
    GWCurrencyFromStream(&b, &tax);
    GWCurrencyAdd(&sum, &a, &b);
    GWStreamFromCurrency(&out, &sum, GWSTREAMFMT_VMBCS);
    show("19.99 + 1.6492 (currency)", &out);

    GWSTREAM big = text_of("12345678901234567890.125");
    GWNUMERIC n, total;
    GWNumericClear(&n);
    GWNumericClear(&total);
    GWNumericFromStream(&n, &big);
    GWNumericAdd(&total, &n, &n);
    GWStreamFromNumeric(&out, &total, GWSTREAMFMT_VMBCS);
    show("twice a 23-digit decimal", &out);

    GWFLOAT third = 1.0 / 3.0;
    GWStreamFromFloat(&out, &third, GWSTREAMFMT_VMBCS);
    show("1/3 as a float", &out);

    GWStreamFreeBuffer(&when);
    GWStreamFreeBuffer(&price);
    GWStreamFreeBuffer(&tax);
    GWStreamFreeBuffer(&big);
    GWStreamFreeBuffer(&out);
    GWSessionFree();
    return 0;
}
