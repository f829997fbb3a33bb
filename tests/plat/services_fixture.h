// A temporary services file named by VESKO_SERVICES, for the tests of the
// socket channels, and a way to find a free loopback port.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "plat/ipc_services.h"
#include "support/temp_dir.h"

namespace gwtest {

class ServicesFile {
public:
    ServicesFile() : path_(dir_.file("services")) {
        unsetenv(gw::kServicesOverrideVariable);  // start from the system database
        gw::ipc_services_reset();
    }
    ~ServicesFile() {
        unsetenv(gw::kServicesOverrideVariable);
        gw::ipc_services_reset();
    }
    ServicesFile(const ServicesFile &) = delete;
    ServicesFile &operator=(const ServicesFile &) = delete;

    // Writes the file, points VESKO_SERVICES at it and forgets cached ports.
    void write(const std::string &text) {
        write_file(path_, text);
        setenv(gw::kServicesOverrideVariable, path_.c_str(), 1);
        gw::ipc_services_reset();
    }
    // Rewrites the file only: cached ports stay.
    void rewrite(const std::string &text) { write_file(path_, text); }

    const std::string &path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
};

// A loopback port nobody listens on right now: bind port 0, read back the
// port the system chose, release it.
inline uint16_t free_loopback_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

}  // namespace gwtest
