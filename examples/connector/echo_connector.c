/*
 * echo: a minimal connector.  It keeps Server, Userid and Password for
 * each connection, "connects" when a server has been named, and offers
 * no data operations (the runtime answers 12289 for them).
 *
 *   make                      builds necho.gwx against the installed SDK
 *   make install              copies it into the runtime's install directory
 *
 * Everything a connector needs comes from gwx.h (which includes gwapi.h).
 */
#include <string.h>

#include <gwx.h>

/* Status codes the connector answers. */
#define ECHO_NO_VALUE     12553 /* "No value supplied for required property" */
#define ECHO_BAD_PROPERTY 12555 /* "Invalid property"                         */
#define ECHO_MEMORY       258

/* Per-connection state: the runtime allocates contextSize zero-filled
 * bytes for it before GWXInitialize and frees them after GWXTerminate. */
typedef struct EchoContext {
    GWCONNECTION handle; /* for the log and property functions */
    GWFIELD server;      /* copies of the values set, 0 when unset */
    GWFIELD userid;
    GWFIELD password;    /* the protected form the runtime hands over */
} EchoContext;

static const GWXPROPDEF echo_properties[] = {
    {GWPROP_SERVER, GWTYPE_TEXT, GWPROPF_BACKEND, NULL, 0},
    {GWPROP_USERID, GWTYPE_TEXT, GWPROPF_BACKEND, NULL, 0},
    {GWPROP_PASSWORD, GWTYPE_TEXT, GWPROPF_BACKEND, NULL, 0},
    {0, 0, 0, NULL, 0},
};

static const GWXLABEL echo_labels[] = {
    {1, "Echo example connector", 22},
    {2, "ECHO", 4},
    {0, NULL, 0},
};

static GWFIELD *slot_of(EchoContext *ctx, GWPROPID id) {
    switch (id) {
    case GWPROP_SERVER: return &ctx->server;
    case GWPROP_USERID: return &ctx->userid;
    case GWPROP_PASSWORD: return &ctx->password;
    default: return NULL;
    }
}

GWXEXPORT GWSTATUS GWXIdentify(GWXIDENTIFY *identify) {
    identify->version = GWX_INTERFACE_VERSION;
    identify->kind = GWXKIND_CONNECTOR;
    identify->libraryVersion = 0x00010000;
    identify->contextSize = sizeof(EchoContext);
    identify->flags = 0;
    identify->textFormat = GWSTREAMFMT_NATIVE;
    identify->properties = echo_properties;
    identify->labels = echo_labels;
    return 0;
}

GWXEXPORT GWSTATUS GWXInitialize(void *context, GWCONNECTION handle, GWINT first) {
    (void)first;
    ((EchoContext *)context)->handle = handle;
    return 0;
}

GWXEXPORT GWSTATUS GWXTerminate(void *context, GWINT last) {
    EchoContext *ctx = context;
    (void)last;
    GWFieldFree(ctx->server);
    GWFieldFree(ctx->userid);
    GWFieldFree(ctx->password);
    return 0;
}

GWXEXPORT GWSTATUS GWXGetProperty(void *context, GWPROPID id, GWFIELD field) {
    EchoContext *ctx = context;
    GWFIELD *slot = slot_of(ctx, id);
    if (!slot) {
        /* Log the detail for our own connection; the runtime keeps it. */
        GWConnectionLogEx(ctx->handle, ECHO_BAD_PROPERTY, (GWINT)id, 0, 0, NULL, NULL, NULL);
        return ECHO_BAD_PROPERTY;
    }
    if (!*slot) return GWFieldSetNull(field, 1, 1);
    return GWFieldConvert(field, 1, *slot, 1, 1);
}

GWXEXPORT GWSTATUS GWXSetProperty(void *context, GWPROPID id, GWFIELD field) {
    EchoContext *ctx = context;
    GWFIELD *slot = slot_of(ctx, id);
    GWFIELD copy = 0;
    GWSTATUS rc;
    if (!slot) {
        GWConnectionLogEx(ctx->handle, ECHO_BAD_PROPERTY, (GWINT)id, 0, 0, NULL, NULL, NULL);
        return ECHO_BAD_PROPERTY;
    }
    rc = GWFieldCopy(&copy, field);
    if (rc != 0) return rc;
    GWFieldFree(*slot);
    *slot = copy;
    return 0;
}

GWXEXPORT GWSTATUS GWXConnect(void *context) {
    EchoContext *ctx = context;
    GWSTREAM password;
    GWSTATUS rc;
    if (!ctx->server || GWFieldIsNull(ctx->server, 1)) {
        GWConnectionLogEx(ctx->handle, ECHO_NO_VALUE, (GWINT)GWPROP_SERVER, 0, 0, NULL, NULL, NULL);
        return ECHO_NO_VALUE;
    }
    /* A real connector signs on here.  The password arrives protected;
     * the runtime turns it back into clear text on request. */
    GWStreamClear(&password);
    if (ctx->password) GWFieldGetStream(ctx->password, 1, 0, &password, NULL);
    rc = GWConnectionGetPropertyStream(ctx->handle, GWPROP_PASSWORD, GWSTREAMFMT_NATIVE, &password);
    if (password.buffer) memset(password.buffer, 0, password.length);
    GWStreamFreeBuffer(&password);
    return rc;
}

GWXEXPORT GWSTATUS GWXDisconnect(void *context, GWSTATUS sessionStatus) {
    (void)context;
    (void)sessionStatus;
    return 0;
}
