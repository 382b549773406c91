/*
 * Starts a tool with its own arguments and environment, collects both output streams through pipes
 * and turns its end into an exit code. runTool prepares everything before the fork, reads until
 * both streams are closed and only then waits for the child. The other helpers give tests a
 * scratch directory for the tool's state and take the captured output apart.
 */
#include "tool_process.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pv/json.hpp"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace tooltest {
namespace {

// Owns both ends of a pipe. An end set to -1 is already closed, which keeps the destructor from
// closing a number that may since belong to another descriptor.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        if (::pipe(fd) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
        for (int f : fd) {
            if (f >= 0) ::close(f);
        }
    }
    void closeEnd(int i) {
        if (fd[i] >= 0) ::close(fd[i]);
        fd[i] = -1;
    }
};

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Inherited entries are dropped when `unset` or `env` names them, then `env` is appended whole.
// With PATH=/a inherited and PATH=/b in `env`, the child sees just PATH=/b; a name in both lists
// keeps its `env` value.
std::vector<std::string> childEnvironment(const std::vector<std::string>& env, const std::vector<std::string>& unset) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = nameOf(entry);
        // The verbosity a harness may set for itself is not the tools' under test.
        bool drop = name == "DIAGREPORTER_VERBOSE";
        for (const std::string& u : unset) drop = drop || u == name;
        for (const std::string& o : env) drop = drop || nameOf(o) == name;
        if (!drop) out.push_back(entry);
    }
    out.insert(out.end(), env.begin(), env.end());
    return out;
}

}  // namespace

ToolRun runTool(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
                const std::vector<std::string>& unset) {
    // argv points into these strings, so the vector must be complete before the first pointer is
    // taken and must outlive the execve call.
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = childEnvironment(env, unset);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    Pipe out;
    Pipe err;
    // A child whose execve fails leaves with 127 through _exit, which skips the exit handlers and
    // the stdio buffers copied from the test process.
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(out.fd[1], STDOUT_FILENO);
        ::dup2(err.fd[1], STDERR_FILENO);
        ::close(out.fd[0]);
        ::close(err.fd[0]);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent has to give up its write ends, or the reads below would not see end of file.
    out.closeEnd(1);
    err.closeEnd(1);

    ToolRun run;
    // Both pipes are watched together: reading one to its end first could hang once the child
    // fills the other.
    std::array<pollfd, 2> fds{{{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                // poll ignores negative descriptors; the Pipe still owns the real one and closes
                // it.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tooltest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    std::ofstream(file(name), std::ios::binary) << content;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // A last line counts with or without its line end: "a" and "a\n" both give one line, and an
    // empty text gives none.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

ToolRun runNandinfo(const TempDir& dir, const std::string& format, std::vector<std::string> args) {
    args.insert(args.begin(), {"--state", dir.file("state"), "--format", format});
    return runTool(DIAG_TOOL_NANDINFO, args);
}

pv::Value resultOf(const ToolRun& run) { return pv::fromJson(run.out).valueOr(pv::Value()).get("result"); }

}  // namespace tooltest
