// Ports of the socket channels.  A channel is named by a service name
// ("GWCSMP", "GWSNMP_PIPE") whose services entry ("gw_rorez", "gw_snmp",
// protocol "tcp") gives the port on 127.0.0.1.
//
// Ports are looked up first in the file named by the environment variable
// VESKO_SERVICES (services format: "gw_rorez 47001/tcp"), then in the
// system's services database.  The port of each channel is cached for the
// process when it is first found; a missing entry is looked up again on the
// next use, so a port added later is picked up without a restart.
#pragma once

#include <cstdint>

namespace gw {

// Environment variable naming the services file consulted before the system's.
constexpr const char *kServicesOverrideVariable = "VESKO_SERVICES";

// Port (host byte order) of a channel's service name; 0 when the name is
// not a channel or its entry has no port.  A lookup that fails for want of
// memory also answers 0, so the GWIPC functions say "no port".  Throws
// nothing but the unwinding of thread cancellation, which must pass.
uint16_t ipc_service_port(const char *service);

// Port (host byte order) of a services entry name under "tcp", uncached:
// the override file first, then the system database; 0 when neither has it
// or the lookup fails.  Lines of the override file longer than 1024 bytes
// are skipped, and it is read no further than its first MiB.
uint16_t ipc_lookup_port(const char *entry);

// Forgets the cached ports, so the next use looks them up again.  For tests
// that change the override file.
void ipc_services_reset();

}  // namespace gw
