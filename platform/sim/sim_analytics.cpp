#include "platform/sim/sim_analytics.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/safe_files.hpp"
#include "platform/sim/unique_fd.hpp"
#include "pv/json.hpp"

namespace sim {

namespace {

enum class BuilderTiming { Now, Later, Never };

BuilderTiming builderTiming(const pv::Value& member) {
    const std::string& timing = member.get("builderTiming").str();
    if (timing == "later") return BuilderTiming::Later;
    if (timing == "never") return BuilderTiming::Never;
    return BuilderTiming::Now;
}

bool declines(const pv::Value& member, std::string_view event) {
    // A profile declines a handful of events at most.
    for (const pv::Value& name : member.get("declined").elements()) {
        if (name.isString() && name.str() == event) return true;
    }
    return false;
}

}  // namespace

SimAnalytics::SimAnalytics(FaultInjector& faults, WriteFailures& failures, std::function<pv::Value()> member,
                           std::filesystem::path stateDir)
    : faults_(faults),
      failures_(failures),
      stateDir_(stateDir.string()),
      member_(std::move(member)),
      eventsPath_(stateDir.empty() ? std::filesystem::path() : stateDir / "analytics" / "events.jsonl") {}

SimAnalytics::~SimAnalytics() {
    try {
        flush();
    } catch (...) {
        // A builder that throws while the device shuts down loses its event,
        // nothing more.
    }
}

bool SimAnalytics::sendEventLazilyAvailable() {
    const pv::Value member = member_ ? member_() : pv::Value();
    return member.get("available").asBool();
}

bool SimAnalytics::isEventUsed(std::string_view event) {
    const pv::Value member = member_ ? member_() : pv::Value();
    return member.get("available").asBool() && !declines(member, event);
}

bool SimAnalytics::sendEventLazily(std::string_view event, std::function<pv::Value()> builder) {
    const pv::Value member = member_ ? member_() : pv::Value();
    if (!member.get("available").asBool() || !builder) return false;
    if (faults_.shouldFail("analytics.sendEventLazily")) return false;
    if (declines(member, event)) return false;
    switch (builderTiming(member)) {
        case BuilderTiming::Now: record(event, builder); break;
        case BuilderTiming::Later: {
            std::lock_guard lock(mutex_);
            pending_.emplace_back(std::string(event), std::move(builder));
            break;
        }
        case BuilderTiming::Never:
            // Taken, but the payload is never asked for: the builder and what
            // it holds are let go here.
            break;
    }
    return true;
}

void SimAnalytics::flush() {
    std::vector<std::pair<std::string, std::function<pv::Value()>>> due;
    {
        std::lock_guard lock(mutex_);
        due.swap(pending_);
    }
    // Outside the lock: a builder may send further events.
    for (auto& [event, builder] : due) record(event, builder);
    writeGathered();
}

std::size_t SimAnalytics::pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::string SimAnalytics::unwrittenLines() const {
    std::lock_guard lock(mutex_);
    std::string text;
    if (!batch_.spool) return batch_.held;
    text.resize(static_cast<std::size_t>(batch_.bytes));
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::pread(batch_.spool.get(), text.data() + at, text.size() - at, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    text.resize(at);
    return text;
}

void SimAnalytics::record(std::string_view event, std::function<pv::Value()>& builder) {
    const pv::Value payload = builder();
    // The service asks for a builder's payload once.
    builder = nullptr;
    if (!payload.isDictionary() || eventsPath_.empty()) return;

    // A payload nested too deep for the file's reader is not stored at all.
    std::string line;
    if (!pv::appendJson(line, pv::Dictionary({{"event", pv::String(event)}, {"payload", payload}}),
                        {.form = pv::JsonForm::typed})) {
        return;
    }
    line += '\n';
    bool full = false;
    {
        std::lock_guard lock(mutex_);
        gather(line);
        full = batch_.bytes >= kBatchBytes;
    }
    if (full) writeGathered();
}

void SimAnalytics::gather(std::string_view line) {
    if (batch_.lost) return;
    if (!batch_.spool && batch_.bytes == 0) {
        const diag::Result<UniqueFd> folder = platform::files::openFolderBeneath(stateDir_, "analytics", true);
        if (!folder) {
            loseBatch(folder.status());
            return;
        }
        // A folder that takes no new file may still hold an events file that
        // takes lines: then the batch waits on the heap instead.
        diag::Result<UniqueFd> spool = platform::files::openUnnamedFileAt(folder->get(), "events.jsonl");
        if (spool) batch_.spool = std::move(*spool);
    }
    if (!batch_.spool) {
        batch_.held += line;
        batch_.bytes += line.size();
        return;
    }
    const diag::Status written = platform::files::writeWhole(batch_.spool.get(), line);
    if (!written) {
        loseBatch(written);
        return;
    }
    batch_.bytes += line.size();
}

void SimAnalytics::loseBatch(const diag::Status& why) {
    failures_.add(eventsPath_.string(), why.message());
    batch_ = Batch{};
    batch_.lost = true;
}

void SimAnalytics::writeGathered() {
    std::lock_guard writing(writing_);
    Batch batch;
    {
        std::lock_guard lock(mutex_);
        batch = std::exchange(batch_, Batch{});
    }
    if (batch.bytes == 0) return;
    // One append for the whole batch: one flush to the disk per run rather
    // than one per event, and all of it or none of it in the file.
    const diag::Result<UniqueFd> folder = platform::files::openFolderBeneath(stateDir_, "analytics", true);
    diag::Status appended = folder.status();
    if (folder && batch.spool) {
        appended = platform::files::appendFileAt(folder->get(), "events.jsonl", batch.spool.get(), batch.bytes);
    } else if (folder) {
        appended = platform::files::appendLinesAt(folder->get(), "events.jsonl", batch.held);
    }
    if (!appended) failures_.add(eventsPath_.string(), appended.message());
}

}  // namespace sim
