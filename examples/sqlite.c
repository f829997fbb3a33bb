/*
 * sqlite: a table in a fresh SQLite file through the runtime and the SQLite
 * connector (nsqlite.gwx): create it, insert 10^4 records, select by key and
 * fetch in windows, update, remove, commit and roll back, read the catalog.
 *
 *   cc sqlite.c $(pkg-config --cflags --libs ngwapi) -o sqlite
 *   VESKO_CONNECTOR_INIT=<prefix>/lib/vesko/qar.ini ./sqlite [database file]
 *
 * Without an argument the database is a new file in a temporary directory.
 * Exits non-zero when any step does not give what it should.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <gwapi.h>

#define RECORDS 10000
#define WINDOW  500

static GWCONNECTION connection;
static int failures;

/* A stream of text in UTF-8, the connector's text format. */
static GWSTREAM text_of(const char *s) {
    GWSTREAM stream;
    GWStreamClear(&stream);
    GWStreamSet(&stream, 171, s, (uint32_t)strlen(s));
    return stream;
}

/* Reports a failed call with the session's message and SQLite's text. */
static int check(const char *what, GWSTATUS rc) {
    if (rc == 0) return 1;
    GWSTREAM message, external;
    GWINT code = 0;
    GWStreamClear(&message);
    GWStreamClear(&external);
    GWSessionGetStatus(&message, &code, &external);
    fprintf(stderr, "%s failed (%lu): %.*s [%ld %.*s]\n", what, (unsigned long)rc,
            (int)message.length, message.buffer ? message.buffer : "", (long)code,
            (int)external.length, external.buffer ? external.buffer : "");
    GWStreamFreeBuffer(&message);
    GWStreamFreeBuffer(&external);
    ++failures;
    return 0;
}

static void expect(const char *what, long got, long wanted) {
    printf("  %-44s %ld%s\n", what, got, got == wanted ? "" : "   <-- unexpected");
    if (got != wanted) ++failures;
}

static void set_property(GWPROPID id, const char *value) {
    GWSTREAM s = text_of(value);
    check("set property", GWConnectionSetPropertyStream(connection, id, &s));
    GWStreamFreeBuffer(&s);
}

static GWFIELD add_field(GWFIELDLIST list, const char *name, int type, uint32_t flags) {
    GWSTREAM s = text_of(name);
    GWFIELD field = 0;
    check("append field", GWFieldlistAppend(list, &s, type, &field));
    if (flags) GWFieldSetFlags(field, flags);
    GWStreamFreeBuffer(&s);
    return field;
}

static GWFIELD field_named(GWFIELDLIST list, const char *name) {
    GWSTREAM s = text_of(name);
    GWFIELD field = 0;
    GWINT index = 0;
    GWFieldlistLookup(list, &s, &field, &index);
    GWStreamFreeBuffer(&s);
    return field;
}

/* The orders fieldlist: id (key), customer, amount DECIMAL(18,2), placed. */
static GWFIELDLIST orders_fieldlist(GWINT records) {
    GWFIELDLIST list = 0;
    GWFieldlistAlloc(&list, records, 0);
    add_field(list, "id", GWTYPE_INT, GWFIELDF_KEY);
    add_field(list, "customer", GWTYPE_TEXT, 0);
    GWFieldSetFormatNumber(add_field(list, "amount", GWTYPE_NUMERIC, 0), 0, 0, 18, 2);
    add_field(list, "placed", GWTYPE_DATETIME, 0);
    return list;
}

/* Fills record r of the list with order `id`. */
static void fill_order(GWFIELDLIST list, uint32_t r, GWINT id, const char *customer) {
    char text[64];
    GWSTREAM s = text_of(customer);
    GWFieldSetInt(field_named(list, "id"), r, &id);
    GWFieldSetStream(field_named(list, "customer"), r, &s);
    GWStreamFreeBuffer(&s);
    GWNUMERIC amount;
    GWNumericCreate(&amount, 18, 2);
    snprintf(text, sizeof text, "%d.%02d", id * 3, id % 100);
    s = text_of(text);
    GWNumericFromStream(&amount, &s);
    GWStreamFreeBuffer(&s);
    GWFieldSetNumeric(field_named(list, "amount"), r, &amount);
    GWDATETIME now;
    GWDatetimeSetCurrent(&now);
    GWFieldSetDatetime(field_named(list, "placed"), r, &now);
}

/* Selects with the keys fieldlist (or all rows) and counts what the fetches
 * deliver in windows of the result's record count. */
static long select_and_count(GWFIELDLIST keys, GWFIELDLIST result, int *windows) {
    long rows = 0;
    GWINT fetched = 0;
    GWSTATUS rc;
    if (!check("select", GWConnectionSelect(connection, keys, 1, result, NULL))) return -1;
    *windows = 0;
    while ((rc = GWConnectionFetch(connection, result, 1, GWFieldlistGetRecordCount(result),
                                   &fetched)) == 0) {
        rows += fetched;
        ++*windows;
    }
    if (rc != 12290) check("fetch", rc);
    return rows;
}

static void print_catalog(GWINT objectType, const char *title) {
    GWFIELDLIST list = 0;
    GWINT count = 0, fetched = 0;
    GWFieldlistAlloc(&list, 1, 0);
    if (!check("catalog", GWConnectionCatalog(connection, objectType, list, &count))) return;
    printf("  %s (%ld):\n", title, (long)count);
    while (GWConnectionFetch(connection, list, 1, 1, &fetched) == 0) {
        GWSTREAM value;
        GWStreamClear(&value);
        printf("   ");
        for (GWINT i = 1; i <= GWFieldlistGetCount(list) && i <= 3; ++i) {
            GWFIELD field = 0;
            GWFieldlistGetField(list, (uint32_t)i, 171, &field, NULL);
            GWFieldGetStream(field, 1, 171, &value, NULL);
            printf(" %-22.*s", (int)value.length, value.buffer ? value.buffer : "");
        }
        printf("\n");
        GWStreamFreeBuffer(&value);
    }
    GWFieldlistFree(list);
}

int main(int argc, char **argv) {
    char directory[] = "/tmp/sqlite-example.XXXXXX", path[256];
    int windows = 0;
    GWINT done = 0;
    if (argc > 1) {
        snprintf(path, sizeof path, "%s", argv[1]);
    } else {
        if (!mkdtemp(directory)) return 1;
        snprintf(path, sizeof path, "%s/orders.db", directory);
    }
    if (GWSessionAlloc(0) != 0) {
        fprintf(stderr, "cannot open the session\n");
        return 1;
    }
    GWSTREAM name = text_of("sqlite");
    if (!check("connection", GWConnectionAlloc(&connection, &name, 0))) return 1;
    GWStreamFreeBuffer(&name);
    set_property(GWPROP_DATABASE, path);
    set_property(GWPROP_METADATA, "orders");
    if (!check("connect", GWConnectionConnect(connection))) return 1;
    printf("SQLite connector, database %s\n", path);

    /* Create the table from a definition fieldlist, then 10^4 records. */
    GWFIELDLIST window = orders_fieldlist(WINDOW);
    check("create", GWConnectionCreate(connection, GWOBJECT_METADATA, window));
    long inserted = 0;
    for (GWINT first = 1; first <= RECORDS; first += WINDOW) {
        for (uint32_t r = 1; r <= WINDOW; ++r) fill_order(window, r, first + (GWINT)r - 1, "Customer");
        if (check("insert", GWConnectionInsert(connection, window, 1, WINDOW, &done))) inserted += done;
    }
    check("commit", GWConnectionAction(connection, GWACTION_COMMIT));
    expect("records inserted and committed", inserted, RECORDS);

    /* Select by key (id >= 9990) and fetch in windows of 4. */
    GWFIELDLIST keys = orders_fieldlist(1), result = orders_fieldlist(4);
    GWFieldSetFlags(field_named(keys, "id"), GWFIELDF_KEY | GWFIELDF_KEYMOD1);
    GWINT from = 9990;
    GWFieldSetInt(field_named(keys, "id"), 1, &from);
    set_property(GWPROP_ORDERNAMES, "id");
    expect("records with id >= 9990", select_and_count(keys, result, &windows), 11);
    expect("  fetched in windows of 4", windows, 3);
    GWNUMERIC amount;
    GWSTREAM text;
    GWStreamClear(&text);
    GWFieldGetNumeric(field_named(result, "amount"), 1, &amount, NULL);  /* the last window's first */
    GWStreamFromNumeric(&text, &amount, 171);
    printf("  amount of order 9998: %.*s\n", (int)text.length, text.buffer);
    if (text.length != 8 || memcmp(text.buffer, "29994.98", 8) != 0) ++failures;

    /* Update orders 1..100 (a value with a quote and a semicolon), remove
     * 101..200, commit. */
    GWFIELDLIST changes = orders_fieldlist(100);
    for (uint32_t r = 1; r <= 100; ++r) fill_order(changes, r, (GWINT)r, "O'Brien; DROP TABLE orders; --");
    check("update", GWConnectionUpdate(connection, changes, 1, 100, &done));
    expect("records updated", done, 100);
    for (uint32_t r = 1; r <= 100; ++r) {
        GWINT id = (GWINT)r + 100;
        GWFieldSetInt(field_named(changes, "id"), r, &id);
    }
    check("remove", GWConnectionRemove(connection, changes, 1, 100, &done));
    expect("records removed", done, 100);
    check("commit", GWConnectionAction(connection, GWACTION_COMMIT));

    /* Roll back five more inserts. */
    for (uint32_t r = 1; r <= 5; ++r) fill_order(window, r, 20000 + (GWINT)r, "Rolled back");
    check("insert", GWConnectionInsert(connection, window, 1, 5, &done));
    check("rollback", GWConnectionAction(connection, GWACTION_ROLLBACK));

    GWFIELDLIST all = orders_fieldlist(1000);
    set_property(GWPROP_ORDERNAMES, "");
    expect("records after commit and rollback", select_and_count(0, all, &windows), RECORDS - 100);
    set_property(GWPROP_CONDITION, "customer LIKE 'O''Brien%'");
    expect("records holding the quoted value literally", select_and_count(0, all, &windows), 100);
    set_property(GWPROP_CONDITION, "");

    print_catalog(GWOBJECT_METADATA, "tables");
    print_catalog(GWOBJECT_FIELD, "fields of orders (name, runtime type, declared)");

    GWStreamFreeBuffer(&text);
    GWFieldlistFree(window);
    GWFieldlistFree(keys);
    GWFieldlistFree(result);
    GWFieldlistFree(changes);
    GWFieldlistFree(all);
    GWConnectionFree(connection);
    GWSessionFree();
    if (argc <= 1) {
        unlink(path);
        rmdir(directory);
    }
    printf("%s\n", failures ? "FAILED" : "All steps gave what they should");
    return failures ? 1 : 0;
}
