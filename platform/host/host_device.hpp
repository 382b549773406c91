// The host platform: the platform services answered from the Linux machine
// the tools run on, or from a tree laid out like its root (--root DIR).
//
// It is built on the simulated device's service implementations (registry,
// drivers, preferences and logs in the state directory, the clock), filled
// from the machine's files instead of a profile, plus the host's own storage
// driver. Services with no Linux counterpart (activation, key attestation,
// demo mode, persistent identifiers, ...) are left out, so the reporters take
// their path for a device without them. docs/host.md lists every source.
//
// It reads only; it writes nowhere but the state directory, and needs no
// privilege except for the NVMe health log page.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/logs.hpp"
#include "platform/sim/profile.hpp"

namespace host {

// Where the host platform's error lines go, each with what it reports.
using HostLineSink = std::function<void(const std::string& line, platform::LineKind kind)>;

struct HostOptions {
    // The machine's root: "/" (the running system) or a tree laid out like it.
    std::string root = "/";
};

// The device of the machine. Never fails for what the machine lacks: a
// missing file is an absent answer, a malformed one an error line on the
// device's log ("host error: PATH: what") and an absent answer.
sim::ProfileResult loadHostDevice(const HostOptions& host, const sim::DeviceOptions& options = {});

// Copies what the host platform reads from the machine under `root` into the
// tree `dir` (created when missing): the files, the directories it walks and
// the links it follows, and the NVMe health log page when it can be read.
// Everything is written beneath `dir` without following links, each file
// through a temporary file and a rename (platform/new_folder.hpp). Error
// lines go to `errors`. False, with one line naming the file, when something
// cannot be written; nothing of the capture is then left in `dir`.
bool captureHost(const std::string& root, const std::string& dir, const HostLineSink& errors);

// The words that begin the error line for an NVMe health log page this user
// may not read (the device node on the machine, the tree's file with --root).
// The storage controller cannot be opened then; the line is of kind
// controllerAccessDenied, and tools that print the storage library's own
// lines about that take it as the explanation.
inline constexpr std::string_view kNoPermissionToReadHealthLog = "no permission to read the NVMe health log";

// The file holding the NVMe health log page in a tree (--root): "/dev/nvmeN.health-log".
std::string healthLogFileOf(const std::string& controller);

}  // namespace host
