// Service name -> loopback port, with the VESKO_SERVICES override file and a
// per-process cache.
#include "plat/ipc_services.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "plat/descriptor.h"
#include "plat/guard.h"

namespace gw {
namespace {

constexpr const char *kProtocol = "tcp";
// Bounds on reading the override file, which may name anything (a device
// that never ends, a huge file): longer lines are skipped, and reading
// stops after kFileMax bytes.  Services lines are short.
constexpr size_t kLineMax = 1024;
constexpr size_t kFileMax = 1u << 20;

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
uint16_t parse_port(std::string_view text) {
    if (text.empty() || text.size() > 5) return 0;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value <= 65535 ? static_cast<uint16_t>(value) : 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The word of the line that starts at or after `at` (empty at the end);
// `at` moves past it.
std::string_view next_word(std::string_view line, size_t &at) {
    while (at < line.size() && is_blank(line[at])) ++at;
    const size_t start = at;
    while (at < line.size() && !is_blank(line[at])) ++at;
    return line.substr(start, at - start);
}

// One services line: "name port/protocol [aliases...] [# comment]".  The
// port when the line names `entry` (or has it as an alias) under "tcp".
uint16_t port_of_line(std::string_view line, const char *entry) {
    line = line.substr(0, line.find('#'));
    size_t at = 0;
    const std::string_view name = next_word(line, at);
    const std::string_view portProtocol = next_word(line, at);
    const size_t slash = portProtocol.find('/');
    if (slash == std::string_view::npos || portProtocol.substr(slash + 1) != kProtocol) return 0;
    bool named = name == entry;
    for (std::string_view alias = next_word(line, at); !named && !alias.empty();
         alias = next_word(line, at))
        named = alias == entry;
    return named ? parse_port(portProtocol.substr(0, slash)) : 0;
}

// Reads the override file line by line within kLineMax and kFileMax.
uint16_t override_port(const char *entry) {
    const char *path = std::getenv(kServicesOverrideVariable);
    if (!path || !*path) return 0;
    // Without O_NONBLOCK, opening a pipe nobody writes to would wait for good.
    const Descriptor fd(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return 0;
    char chunk[4096];
    char line[kLineMax];
    size_t length = 0;
    bool overlong = false;  // the current line is being skipped
    size_t total = 0;
    uint16_t port = 0;
    bool atEnd = false;
    while (!port && total < kFileMax) {
        const ssize_t got = read(fd.get(), chunk, std::min(sizeof chunk, kFileMax - total));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            atEnd = got == 0;
            break;
        }
        total += static_cast<size_t>(got);
        for (ssize_t i = 0; i < got && !port; ++i) {
            if (chunk[i] == '\n') {
                if (!overlong) port = port_of_line(std::string_view(line, length), entry);
                length = 0;
                overlong = false;
            } else if (length < kLineMax) {
                line[length++] = chunk[i];
            } else {
                overlong = true;
            }
        }
    }
    // A last line without a newline counts, unless reading stopped inside it.
    if (!port && atEnd && !overlong) port = port_of_line(std::string_view(line, length), entry);
    return port;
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

// For want of memory: no port, as the callers answer it.
uint16_t ipc_lookup_port(const char *entry) {
    if (!entry) return 0;
    return guarded(uint16_t(0), [&] {
        const uint16_t port = override_port(entry);
        return port ? port : system_port(entry);
    });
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
