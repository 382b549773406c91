// Runs one of the built tools as a child process and captures what it wrote.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pv/value.hpp"

namespace tooltest {

struct ToolRun {
    int exitCode = -1;  // -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `args`; `env` entries ("NAME=value") are added to (or
// replace those of) this process's environment, and names listed in `unset`
// are removed from it. DIAGREPORTER_VERBOSE is never passed on unless `env`
// sets it, so each run starts at the default verbosity.
ToolRun runTool(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {}, const std::vector<std::string>& unset = {});

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const noexcept { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;

private:
    std::string path_;
};

// The nandinfo tool, its state in `dir`'s "state" folder and its output in
// `format` ("json", "typed", ...), then `args`.
ToolRun runNandinfo(const TempDir& dir, const std::string& format, std::vector<std::string> args);

// The "result" member of a run's JSON output; none when the output is not JSON.
pv::Value resultOf(const ToolRun& run);

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

}  // namespace tooltest
