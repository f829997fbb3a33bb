// Names for the status codes the runtime itself answers.  The texts live in
// the message catalog (catalog.cpp); these are only the numbers.
#pragma once

#include "gwapi.h"

namespace gw {

// Gives the status numbers symbolic names so that code can return and compare them without
// literals. With 0 as success, a code up to 16 bits wide is also the number its text is filed
// under in the message catalog, except for the two marked as having no text. The set covers only
// part of that catalog: 517, for example, has a text but no name here. As namespace-scope
// constexpr constants they have internal linkage, so any number of sources can include them.
constexpr GWSTATUS GW_OK = 0;
constexpr GWSTATUS GWE_INTERNAL = 257;
constexpr GWSTATUS GWE_MEMORY = 258;

// Platform layer.
constexpr GWSTATUS GWE_FILELIST_CONTEXT = 528;
constexpr GWSTATUS GWE_ENV_READ = 530;
constexpr GWSTATUS GWE_ENV_WRITE = 531;
constexpr GWSTATUS GWE_INTL_LOAD = 532;
constexpr GWSTATUS GWE_TIMEZONE = 533;
constexpr GWSTATUS GWE_INI_MISSING_KEY = 534;
constexpr GWSTATUS GWE_INI_READ_UPDATE = 535;
constexpr GWSTATUS GWE_INI_ACCESS = 536;
constexpr GWSTATUS GWE_INI_TEMPFILE = 537;
constexpr GWSTATUS GWE_REG_READ_UPDATE = 538;
constexpr GWSTATUS GWE_REG_MISSING_KEY = 539;
constexpr GWSTATUS GWE_INI_INVALID_VALUE = 540;
constexpr GWSTATUS GWE_INI_DIRECTORY = 541;
// Looking up 544 or 545 finds no entry, so GWLibraryLoadString returns 0 and leaves an empty
// string; whoever reports these two needs wording from elsewhere.
constexpr GWSTATUS GWE_REG_ACCESS_DENIED = 544;  // no catalog text
constexpr GWSTATUS GWE_REG_NO_VALUE = 545;       // no catalog text
constexpr GWSTATUS GWE_CRITSEC = 546;
constexpr GWSTATUS GWE_FILE_OPEN = 552;

// Activities and libraries.
constexpr GWSTATUS GWE_ACTIVITY_STOP = 1542;
constexpr GWSTATUS GWE_ACTIVITY_TIMEOUT = 1543;
constexpr GWSTATUS GWE_NOT_INITIALISED = 1546;

// Interface errors.
constexpr GWSTATUS GWE_UNAVAILABLE = 12289;
constexpr GWSTATUS GWE_LAST_VALUE = 12290;
constexpr GWSTATUS GWE_NO_ELEMENT = 12291;
constexpr GWSTATUS GWE_INVALID_CONVERSION = 12293;
constexpr GWSTATUS GWE_ZERO_INDEX = 12297;
constexpr GWSTATUS GWE_ZERO_OFFSET = 12299;
constexpr GWSTATUS GWE_NO_FORMAT = 12300;
constexpr GWSTATUS GWE_NULL_BUFFER = 12301;
constexpr GWSTATUS GWE_NO_RETURN = 12302;
constexpr GWSTATUS GWE_FIXED_ZERO = 12303;
constexpr GWSTATUS GWE_BAD_FLAGS = 12304;
constexpr GWSTATUS GWE_TRANSLATION = 12305;
constexpr GWSTATUS GWE_INVALID_CONNECTION = 12308;
constexpr GWSTATUS GWE_NO_SESSION = 12321;
constexpr GWSTATUS GWE_EXTERNAL = 12325;
constexpr GWSTATUS GWE_NO_TABLES = 12327;

// Metadata, property and library errors.
constexpr GWSTATUS GWE_NO_METADATA = 12545;
constexpr GWSTATUS GWE_CONNECTOR_LOAD = 12559;

// Data value errors.
constexpr GWSTATUS GWE_OVERFLOW = 12801;
constexpr GWSTATUS GWE_INVALID_DATETIME = 12807;
constexpr GWSTATUS GWE_INVALID_STREAM = 12808;

// External events.
constexpr GWSTATUS GWE_EXTERNAL_EVENT = 0x10003301;
// The low 16 bits hold the catalog number: 0x3305 is 13061, the reestablished connection text, and
// 0x3301 above is 13057. The catalog lookup rejects the full value, so the high bits have to be
// masked off first.
constexpr GWSTATUS GWE_RECONNECTED = 0x10003305;

}  // namespace gw

namespace gw {

// Processes, threads, synchronisation, shared memory, pipes, sockets.
constexpr GWSTATUS GWE_THREAD_CREATE = 513;
// These numbers interleave with the platform layer block above, which holds 528 and 546 for
// instance, so check both blocks before assigning a new one.
constexpr GWSTATUS GWE_THREAD_WAIT = 514;
constexpr GWSTATUS GWE_THREAD_KILL = 515;
constexpr GWSTATUS GWE_EXEC = 516;
constexpr GWSTATUS GWE_PROCESS_WAIT = 518;
constexpr GWSTATUS GWE_PROCESS_KILL = 519;
constexpr GWSTATUS GWE_PIPE_CREATE = 520;
constexpr GWSTATUS GWE_PIPE_WRITE = 521;
constexpr GWSTATUS GWE_PIPE_READ = 522;
constexpr GWSTATUS GWE_PIPE_DESTROY = 523;
constexpr GWSTATUS GWE_SHMEM_CREATE = 525;
constexpr GWSTATUS GWE_SHMEM_EXISTS = 526;
constexpr GWSTATUS GWE_SHMEM_DESTROY = 527;
constexpr GWSTATUS GWE_MUTEX_CREATE = 542;
constexpr GWSTATUS GWE_MUTEX_OPEN = 543;
constexpr GWSTATUS GWE_EVENT_CREATE = 547;
constexpr GWSTATUS GWE_EVENT_OPEN = 548;
constexpr GWSTATUS GWE_RWLOCK_CREATE = 549;
constexpr GWSTATUS GWE_RWLOCK_OPEN = 550;
constexpr GWSTATUS GWE_SHMEM_OPEN = 551;
constexpr GWSTATUS GWE_IPC_NO_PORT = 837;
constexpr GWSTATUS GWE_IPC_STARTUP = 838;

}  // namespace gw
