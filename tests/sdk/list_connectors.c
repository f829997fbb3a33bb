/*
 * Lists the connectors of the installed runtime, then makes a connection
 * to the one named on the command line: without a server its connect is
 * refused with the connector's own report, with one it connects.
 */
#include <stdio.h>
#include <string.h>

#include <gwapi.h>

/* Prints the runtime's last message and returns 1, so main can end with its result. Streams carry
   a length, hence the %.*s. */
static int fail(const char *what, GWSTATUS rc) {
    GWSTREAM message;
    GWStreamClear(&message);
    GWSessionGetStatus(&message, NULL, NULL);
    fprintf(stderr, "%s: status %lu %.*s\n", what, (unsigned long)rc, (int)message.length,
            message.buffer ? message.buffer : "");
    GWStreamFreeBuffer(&message);
    return 1;
}

int main(int argc, char **argv) {
    GWSTREAM name, value;
    GWCONNECTION connection = 0;
    GWINT code = 0;
    GWSTATUS rc;
    int direction = GWLIST_FIRST, found = 0;
    if (argc != 2) return 2;
    rc = GWSessionAlloc(0);
    if (rc != 0) return fail("GWSessionAlloc", rc);
    GWStreamClear(&name);
    GWStreamClear(&value);
    while ((rc = GWSessionListConnector(direction, &name, &code, NULL, NULL)) == 0) {
        printf("connector %.*s code 0x%lX\n", (int)name.length, name.buffer, (unsigned long)code);
        /* Lengths are compared first, so a prefix such as "sql" does not match "sqlite" and memcmp
           stays within both texts. */
        if (name.length == strlen(argv[1]) && memcmp(name.buffer, argv[1], name.length) == 0)
            found = 1;
        direction = GWLIST_NEXT;
    }
    /* The loop ends on any non-zero status; 12290 is the one that means the list is exhausted. */
    if (rc != 12290) return fail("GWSessionListConnector", rc);
    if (!found) return fail("connector not listed", 0);

    /* The enumeration reused name for each connector, so it has to be set to the requested one
       again. */
    GWStreamSet(&name, GWSTREAMFMT_NATIVE, argv[1], (uint32_t)strlen(argv[1]));
    rc = GWConnectionAlloc(&connection, &name, 0);
    if (rc != 0) return fail("GWConnectionAlloc", rc);
    rc = GWConnectionConnect(connection);
    /* A connect that succeeds here is a failure too, since no server has been set. */
    if (rc != 12553) return fail("connect without a server", rc);
    GWSessionGetStatus(&value, NULL, NULL);
    printf("%.*s\n", (int)value.length, value.buffer);
    /* Lengths leave out the terminating zero: 9 for "localhost", 6 for "secret". */
    GWStreamSet(&value, GWSTREAMFMT_NATIVE, "localhost", 9);
    rc = GWConnectionSetPropertyStream(connection, GWPROP_SERVER, &value);
    if (rc != 0) return fail("set Server", rc);
    GWStreamSet(&value, GWSTREAMFMT_NATIVE, "secret", 6);
    rc = GWConnectionSetPropertyStream(connection, GWPROP_PASSWORD, &value);
    if (rc != 0) return fail("set Password", rc);
    /* The same handle connects again, so the refused attempt must have left it usable. */
    rc = GWConnectionConnect(connection);
    if (rc != 0) return fail("connect", rc);
    rc = GWConnectionGetPropertyStream(connection, GWPROP_LABEL(1), GWSTREAMFMT_NATIVE, &value);
    if (rc != 0) return fail("label 1", rc);
    printf("label %.*s\n", (int)value.length, value.buffer);
    /* The connection is freed before the session it was allocated in. */
    GWConnectionFree(connection);
    GWStreamFreeBuffer(&name);
    GWStreamFreeBuffer(&value);
    GWSessionFree();
    return 0;
}
