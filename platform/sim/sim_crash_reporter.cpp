#include "platform/sim/sim_crash_reporter.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <random>
#include <system_error>
#include <vector>

#include "platform/safe_files.hpp"
#include "platform/sim/file_io.hpp"
#include "platform/sim/unique_fd.hpp"
#include "pv/json.hpp"

namespace sim {

namespace {

// A report is a few hundred bytes; a writer that goes on far past this is
// broken, and its log is refused rather than filling the disk.
constexpr std::size_t kMaxSubmissionLogSize = 16u * 1024 * 1024;

// Sequence numbers tried for one type, name and second before giving up.
constexpr unsigned kMaxSubmissionSequence = 100000;

constexpr std::size_t kMaxNamePartLength = 64;

// Collects what the writer writes, so that the log's file is made in one step.
class CollectedLogFile final : public platform::SubmissionLogFile {
public:
    using platform::SubmissionLogFile::write;
    bool write(std::span<const std::uint8_t> bytes) override {
        if (refused_ || bytes.size() > kMaxSubmissionLogSize - bytes_.size()) {
            refused_ = true;
            return false;
        }
        bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    }
    bool refused() const noexcept { return refused_; }
    const std::string& bytes() const noexcept { return bytes_; }

private:
    std::string bytes_;
    bool refused_ = false;
};

// UTC seconds as YYYYMMDDTHHMMSSZ; dates past what ISO text carries still give
// a usable (if odd) stamp, since it only keeps names apart and in order.
std::string timeStamp(double now) {
    const double whole = std::isfinite(now) ? std::floor(now) : 0.0;
    std::string stamp;
    for (const char c : pv::formatIsoDate(whole)) {
        if (c != '-' && c != ':') stamp += c;
    }
    return submissionNamePart(stamp);
}

std::string newUUIDText() {
    std::random_device source;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = source();
        for (std::size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

constexpr std::string_view kSubmissionTemporaryPrefix = ".submission-";

bool isSubmissionTemporary(std::string_view name) {
    return name.size() == kSubmissionTemporaryPrefix.size() + 6 && name.starts_with(kSubmissionTemporaryPrefix);
}

}  // namespace

std::string submissionNamePart(std::string_view text) {
    std::string part;
    for (const char c : text.substr(0, kMaxNamePartLength)) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        part += plain ? c : '_';
    }
    return part;
}

SimCrashReporter::SimCrashReporter(FaultInjector& faults, WriteFailures& failures, platform::Clock& clock,
                                   std::function<pv::Value()> member, std::filesystem::path stateDir)
    : faults_(faults),
      failures_(failures),
      clock_(clock),
      member_(std::move(member)),
      stateDir_(stateDir.string()),
      directory_(stateDir.empty() ? std::filesystem::path() : stateDir / "crashreporter") {}

std::filesystem::path SimCrashReporter::structuredLogPath() const {
    return directory_.empty() ? directory_ : directory_ / "structured.jsonl";
}

std::filesystem::path SimCrashReporter::submissionsDirectory() const {
    return directory_.empty() ? directory_ : directory_ / "submissions";
}

bool SimCrashReporter::isDiagnosticSubmissionAllowed() { return member().get("submissionAllowed").asBool(); }

pv::Value SimCrashReporter::memberText(std::string_view key, std::string_view faultPoint) {
    if (faults_.shouldFail(faultPoint)) return {};
    const pv::Value text = member().get(key);
    return text.isString() ? pv::String(text.str()) : pv::Value();
}

pv::Value SimCrashReporter::copySystemIdentifier(int kind) {
    const pv::Value id = memberText("systemID", "crashReporter.copySystemIdentifier");
    return kind == 0 ? id : pv::Value();
}

pv::Value SimCrashReporter::copyHardwareModel() {
    return memberText("hardwareModel", "crashReporter.copyHardwareModel");
}

pv::Value SimCrashReporter::copyOSVersion() { return memberText("osVersion", "crashReporter.copyOSVersion"); }

pv::Value SimCrashReporter::copyNewIncidentIdentifier() {
    if (faults_.shouldFail("crashReporter.copyNewIncidentIdentifier")) return {};
    if (!member().isDictionary()) return {};
    return pv::String(newUUIDText());
}

bool SimCrashReporter::writeStructuredData(std::uint32_t recordType, const pv::Value& record) {
    if (faults_.shouldFail("crashReporter.writeStructuredData")) return false;
    if (!member().isDictionary() || !record.isDictionary() || directory_.empty()) return false;

    // The record type is a plain number; only the record is in typed JSON.
    std::string line = "{\"type\":" + std::to_string(recordType) + ",\"record\":";
    if (!pv::appendJson(line, record, {.form = pv::JsonForm::typed})) return false;
    line += '}';
    line += '\n';

    std::lock_guard lock(mutex_);
    // Whole lines only, flushed at once, so that a crash keeps every record
    // already taken and never leaves half of one to spoil the next.
    const diag::Result<UniqueFd> folder = platform::files::openFolderBeneath(stateDir_, "crashreporter", true);
    const diag::Status appended =
        folder ? platform::files::appendLineAt(folder->get(), "structured.jsonl", line) : folder.status();
    if (!appended) {
        failures_.add(structuredLogPath().string(), appended.message());
        return false;
    }
    return true;
}

bool SimCrashReporter::writeLogForSubmission(std::string_view logType, std::string_view logName,
                                             const pv::Value& /*options: none are understood*/,
                                             const platform::SubmissionLogWriter& writer) {
    if (faults_.shouldFail("crashReporter.writeLogForSubmission")) return false;
    if (!member().isDictionary() || directory_.empty() || !writer) return false;

    CollectedLogFile file;
    writer(file);
    if (file.refused()) return false;

    std::lock_guard lock(mutex_);
    const std::string shown = submissionsDirectory().string();
    diag::Result<UniqueFd> opened = platform::files::openFolderBeneath(stateDir_, "crashreporter/submissions", true);
    if (!opened) {
        failures_.add(shown, opened.status().message());
        return false;
    }
    const UniqueFd folder = std::move(*opened);
    platform::files::removeStaleTemporaries(folder.get(), isSubmissionTemporary);

    // The whole log goes to a hidden temporary file first and is then linked
    // under its final name: link() never replaces an existing file (nor
    // follows a link planted at the name), so a taken name moves on to the
    // next sequence number.
    std::string tempName;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        tempName = platform::files::temporaryName(kSubmissionTemporaryPrefix);
        fd = UniqueFd(
            ::openat(folder.get(), tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd && errno != EEXIST) break;
    }
    if (!fd) {
        failures_.add(shown, std::string("cannot create a temporary file: ") + std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd.get(), file.bytes()) && ::fsync(fd.get()) == 0 && fd.close();
    const int writeError = errno;

    bool linked = false;
    int linkError = 0;
    if (written) {
        const std::string stem =
            submissionNamePart(logType) + "_" + submissionNamePart(logName) + "_" + timeStamp(clock_.now()) + "_";
        for (unsigned n = 1; n <= kMaxSubmissionSequence && !linked; ++n) {
            const std::string target = stem + std::to_string(n) + ".log";
            if (::linkat(folder.get(), tempName.c_str(), folder.get(), target.c_str(), 0) == 0) {
                linked = true;
            } else if (errno != EEXIST) {
                linkError = errno;
                break;
            }
        }
    }
    ::unlinkat(folder.get(), tempName.c_str(), 0);
    if (!written || !linked) {
        failures_.add(shown, !written ? std::string("cannot write a log: ") + std::strerror(writeError)
                                      : std::string("cannot name a log: ") +
                                            (linkError != 0 ? std::strerror(linkError) : "no free name"));
        return false;
    }
    if (::fsync(folder.get()) != 0) {
        failures_.add(shown, std::string("cannot flush the folder: ") + std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace sim
