// Service name -> loopback port, with the VESKO_SERVICES override file and a
// per-process cache.
#include "plat/ipc_services.h"

#include <netdb.h>
#include <netinet/in.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gw {
namespace {

constexpr const char *kProtocol = "tcp";

struct Channel {
    const char *service;  // name the callers use
    const char *entry;    // name in the services database
    std::atomic<uint16_t> port;  // 0 = not found yet
};

// Filled on first use from any thread.  Racing fillers store the same value,
// so a plain atomic store is enough; no lock is needed.
Channel g_channels[] = {
    {"GWCSMP", "gw_rorez", {0}},
    {"GWSNMP_PIPE", "gw_snmp", {0}},
};

// Decimal port 1..65535; 0 for anything else.
uint16_t parse_port(const std::string &text) {
    if (text.empty() || text.size() > 5) return 0;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value <= 65535 ? static_cast<uint16_t>(value) : 0;
}

// One services line: "name port/protocol [aliases...] [# comment]".  The
// port when the line names `entry` (or has it as an alias) under "tcp".
uint16_t port_of_line(std::string line, const char *entry) {
    std::string::size_type hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string name, portProtocol;
    if (!(words >> name >> portProtocol)) return 0;
    std::string::size_type slash = portProtocol.find('/');
    if (slash == std::string::npos || portProtocol.compare(slash + 1, std::string::npos, kProtocol) != 0)
        return 0;
    bool named = name == entry;
    for (std::string alias; !named && words >> alias;) named = alias == entry;
    return named ? parse_port(portProtocol.substr(0, slash)) : 0;
}

uint16_t override_port(const char *entry) {
    const char *path = std::getenv(kServicesOverrideVariable);
    if (!path || !*path) return 0;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        uint16_t port = port_of_line(line, entry);
        if (port) return port;
    }
    return 0;
}

uint16_t system_port(const char *entry) {
    servent record;
    servent *found = nullptr;
    std::vector<char> buffer(1024);
    for (;;) {
        int rc = getservbyname_r(entry, kProtocol, &record, buffer.data(), buffer.size(), &found);
        if (rc != ERANGE) break;
        if (buffer.size() >= 1u << 20) return 0;
        buffer.resize(buffer.size() * 2);
    }
    return found ? ntohs(static_cast<uint16_t>(found->s_port)) : 0;
}

}  // namespace

uint16_t ipc_lookup_port(const char *entry) {
    if (!entry) return 0;
    uint16_t port = override_port(entry);
    return port ? port : system_port(entry);
}

uint16_t ipc_service_port(const char *service) {
    if (!service) return 0;
    for (Channel &channel : g_channels) {
        if (std::strcmp(service, channel.service) != 0) continue;
        uint16_t port = channel.port.load(std::memory_order_relaxed);
        if (!port) {
            port = ipc_lookup_port(channel.entry);
            if (port) channel.port.store(port, std::memory_order_relaxed);
        }
        return port;
    }
    return 0;
}

void ipc_services_reset() {
    for (Channel &channel : g_channels) channel.port.store(0, std::memory_order_relaxed);
}

}  // namespace gw
