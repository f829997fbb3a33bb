// jvmpi_host: plays a VM with the version 1 profiler interface, for testing
// a profiler agent without such a VM.
//
//   jvmpi_host [--no-profiler] AGENT.so SCRIPT
//
// Loads the agent, calls its JVM_OnLoad with a VM whose GetEnv hands out the
// profiler interface (or, with --no-profiler, refuses every version), then
// delivers the events of the script that the agent has enabled.  Reports on
// standard output, one line each:
//   onload RC          what JVM_OnLoad answered
//   enable TYPE        each EnableEvent call, in order
//   delivered N        events handed to the agent
//
// Script, one command a line ('#' starts a comment line):
//   load CLASS [ID NAME SIGNATURE]...   class load event with its methods
//   enter ID                            method entry event
//   shutdown                            VM shutdown event
//   broken-load N                       class load with no class name and N
//                                       methods without names (a faulty VM)
//   addClassref NAME                    calls the agent's exported table
//   addMethodref ID NAME SIGNATURE INDEX  operations directly and reports
//   addMethodID ID                      "call NAME RESULT"
//   @T COMMAND                          COMMAND runs on thread T; a run of
//                                       such lines is one block whose threads
//                                       start together and are all joined
//                                       before the next line
// Identifiers are unsigned 32-bit numbers, decimal or 0x-hexadecimal.
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "jvmpi.h"

namespace {

// What the VM knows of its profiler.
struct Vm {
    bool offer_profiler = true;
    JVMPI_Interface profiler{};
    std::mutex lock;
    std::vector<jint> enabled;  // in order of EnableEvent calls
    std::atomic<long> delivered{0};
};

Vm vm_state;

// The agent's exported table operations.
struct AgentTables {
    jint(JNICALL *add_class)(const char *) = nullptr;
    jint(JNICALL *add_method)(jvmpi_method_id, const char *, const char *, jint) = nullptr;
    jint(JNICALL *add_method_id)(jvmpi_method_id) = nullptr;
};

AgentTables agent_tables;
std::mutex report_lock;

void report_call(const char *name, jint result) {
    std::lock_guard<std::mutex> guard(report_lock);
    std::printf("call %s %d\n", name, static_cast<int>(result));
}

jint JNICALL get_env(JavaVM *, void **env, jint version) {
    if (vm_state.offer_profiler && version == JVMPI_VERSION_1) {
        *env = &vm_state.profiler;
        return JNI_OK;
    }
    *env = nullptr;
    return JNI_EVERSION;
}

jint enable_event(jint type, void *) {
    std::lock_guard<std::mutex> guard(vm_state.lock);
    vm_state.enabled.push_back(type);
    return JVMPI_SUCCESS;
}

jint disable_event(jint type, void *) {
    std::lock_guard<std::mutex> guard(vm_state.lock);
    for (auto it = vm_state.enabled.begin(); it != vm_state.enabled.end();) {
        if (*it == type)
            it = vm_state.enabled.erase(it);
        else
            ++it;
    }
    return JVMPI_SUCCESS;
}

bool is_enabled(jint type) {
    std::lock_guard<std::mutex> guard(vm_state.lock);
    for (jint t : vm_state.enabled)
        if (t == type)
            return true;
    return false;
}

void deliver(JVMPI_Event &event) {
    if (!is_enabled(event.event_type) || vm_state.profiler.NotifyEvent == nullptr)
        return;
    vm_state.profiler.NotifyEvent(&event);
    ++vm_state.delivered;
}

[[noreturn]] void fail(const std::string &message) {
    std::fprintf(stderr, "jvmpi_host: %s\n", message.c_str());
    std::exit(2);
}

jvmpi_method_id parse_id(const std::string &text) {
    char *end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno != 0 || value > UINT32_MAX)
        fail("bad method identifier: " + text);
    return static_cast<jvmpi_method_id>(value);
}

// Runs one command on the calling thread.
void run_command(const std::string &line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    JVMPI_Event event;
    std::memset(&event, 0, sizeof event);
    if (verb == "load") {
        std::string class_name;
        if (!(in >> class_name))
            fail("load without a class name");
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        if (words.size() % 3 != 0)
            fail("load: methods come as ID NAME SIGNATURE");
        std::vector<JVMPI_Method> methods;
        for (size_t i = 0; i < words.size(); i += 3)
            methods.push_back({words[i + 1].c_str(), words[i + 2].c_str(), parse_id(words[i])});
        event.event_type = JVMPI_EVENT_CLASS_LOAD;
        event.u.class_load.class_name = class_name.c_str();
        event.u.class_load.num_methods = static_cast<jint>(methods.size());
        event.u.class_load.methods = methods.data();
        deliver(event);
    } else if (verb == "broken-load") {
        int count = 0;
        in >> count;
        std::vector<JVMPI_Method> methods(static_cast<size_t>(count > 0 ? count : 0));
        event.event_type = JVMPI_EVENT_CLASS_LOAD;
        event.u.class_load.num_methods = count;
        event.u.class_load.methods = methods.empty() ? nullptr : methods.data();
        deliver(event);
    } else if (verb == "enter") {
        std::string id;
        in >> id;
        event.event_type = JVMPI_EVENT_METHOD_ENTRY;
        event.u.method.method_id = parse_id(id);
        deliver(event);
    } else if (verb == "addClassref") {
        std::string name;
        in >> name;
        report_call("addClassref", agent_tables.add_class(name.c_str()));
    } else if (verb == "addMethodref") {
        std::string id, name, signature;
        jint index = 0;
        if (!(in >> id >> name >> signature >> index))
            fail("addMethodref ID NAME SIGNATURE INDEX");
        report_call("addMethodref",
                    agent_tables.add_method(parse_id(id), name.c_str(), signature.c_str(), index));
    } else if (verb == "addMethodID") {
        std::string id;
        in >> id;
        report_call("addMethodID", agent_tables.add_method_id(parse_id(id)));
    } else if (verb == "shutdown") {
        event.event_type = JVMPI_EVENT_JVM_SHUT_DOWN;
        deliver(event);
    } else {
        fail("unknown command: " + line);
    }
}

// Runs a block of per-thread commands: all threads start together.
void run_block(const std::map<int, std::vector<std::string>> &block) {
    std::mutex lock;
    std::condition_variable go;
    size_t waiting = 0;
    std::vector<std::thread> threads;
    for (const auto &entry : block) {
        const std::vector<std::string> *lines = &entry.second;
        threads.emplace_back([&, lines] {
            {
                std::unique_lock<std::mutex> hold(lock);
                if (++waiting == block.size())
                    go.notify_all();
                else
                    go.wait(hold, [&] { return waiting == block.size(); });
            }
            for (const std::string &line : *lines)
                run_command(line);
        });
    }
    for (std::thread &t : threads)
        t.join();
}

void run_script(std::istream &script) {
    std::map<int, std::vector<std::string>> block;
    for (std::string line; std::getline(script, line);) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        if (line[start] == '@') {
            char *end = nullptr;
            long thread = std::strtol(line.c_str() + start + 1, &end, 10);
            if (end == line.c_str() + start + 1 || thread < 0)
                fail("bad thread number: " + line);
            block[static_cast<int>(thread)].push_back(end);
            continue;
        }
        if (!block.empty()) {
            run_block(block);
            block.clear();
        }
        run_command(line.substr(start));
    }
    if (!block.empty())
        run_block(block);
}

}  // namespace

int main(int argc, char **argv) {
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--no-profiler") == 0) {
        vm_state.offer_profiler = false;
        ++arg;
    }
    if (argc - arg != 2)
        fail("usage: jvmpi_host [--no-profiler] AGENT.so SCRIPT");
    std::ifstream script(argv[arg + 1]);
    if (!script)
        fail(std::string("cannot read ") + argv[arg + 1]);

    void *agent = dlopen(argv[arg], RTLD_NOW | RTLD_LOCAL);
    if (agent == nullptr)
        fail(dlerror());
    using OnLoad = jint(JNICALL *)(JavaVM *, char *, void *);
    auto on_load = reinterpret_cast<OnLoad>(dlsym(agent, "JVM_OnLoad"));
    if (on_load == nullptr)
        fail("the agent has no JVM_OnLoad");
    agent_tables.add_class = reinterpret_cast<decltype(agent_tables.add_class)>(dlsym(agent, "addClassref"));
    agent_tables.add_method = reinterpret_cast<decltype(agent_tables.add_method)>(dlsym(agent, "addMethodref"));
    agent_tables.add_method_id = reinterpret_cast<decltype(agent_tables.add_method_id)>(dlsym(agent, "addMethodID"));
    if (dlsym(agent, "notifyEvent") == nullptr || agent_tables.add_class == nullptr ||
        agent_tables.add_method == nullptr || agent_tables.add_method_id == nullptr)
        fail("the agent lacks notifyEvent, addClassref, addMethodref or addMethodID");

    vm_state.profiler.version = JVMPI_VERSION_1;
    vm_state.profiler.EnableEvent = enable_event;
    vm_state.profiler.DisableEvent = disable_event;
    JNIInvokeInterface_ functions{};
    functions.GetEnv = get_env;
    JavaVM vm{};
    vm.functions = &functions;

    char options[] = "";
    jint rc = on_load(&vm, options, nullptr);
    std::printf("onload %d\n", static_cast<int>(rc));
    {
        std::lock_guard<std::mutex> guard(vm_state.lock);
        for (jint type : vm_state.enabled)
            std::printf("enable %d\n", static_cast<int>(type));
    }
    if (rc == 0)
        run_script(script);
    std::printf("delivered %ld\n", vm_state.delivered.load());
    return 0;
}
