// Analytics of the simulated device, from the profile's "analytics" member:
// {"available": BOOL, "declined": [EVENT NAME...], "builderTiming": "now" |
// "later" | "never"}. Without the member, send-lazily is unavailable.
//
// An event is taken when send-lazily is available, the event is not declined
// and no injected fault fails the call ("analytics.sendEventLazily"). When
// its payload builder runs depends on "builderTiming": "now" (the default)
// during the send, "later" when the device is flushed or destroyed, "never"
// not at all. Every taken event whose builder gave a dictionary becomes one
// line {"event": NAME, "payload": {...}} of analytics/events.jsonl in the
// state directory, the payload in typed JSON.
//
// The lines are gathered in an unnamed file beside the events file (kept off
// the heap, and gone with the process; on the heap where the folder takes no
// new file) and appended together when the device
// is flushed (the tools do so once at the end of each run) or destroyed, or
// when they reach kBatchBytes: one lock, one copy and one flush to the disk
// for the lot, and on any failure the file is cut back to where the batch
// began, so the file never keeps part of a batch, nor loses another writer's
// lines. The price is that a process killed before then sends none of its
// gathered events; what it sent in earlier batches stays. (One killed in the
// middle of the batch's copy may leave its first lines and a cut-off one,
// which the next appender ends.) A link anywhere below the state directory is
// not followed. A batch that cannot be gathered or written is noted in the
// device's write failures and dropped whole: nothing of it is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/analytics.hpp"
#include "platform/result.hpp"
#include "platform/sim/device.hpp"
#include "platform/sim/unique_fd.hpp"
#include "platform/sim/write_failures.hpp"

namespace sim {

class SimAnalytics final : public platform::Analytics {
public:
    // `member` gives the current "analytics" member, or none; events go to
    // `stateDir`/analytics/events.jsonl.
    SimAnalytics(FaultInjector& faults, WriteFailures& failures, std::function<pv::Value()> member,
                 std::filesystem::path stateDir);
    // Builders still held back get their turn: a taken event is not lost
    // because the device went away first.
    ~SimAnalytics() override;
    SimAnalytics(const SimAnalytics&) = delete;
    SimAnalytics& operator=(const SimAnalytics&) = delete;

    bool sendEventLazilyAvailable() override;
    bool isEventUsed(std::string_view event) override;
    bool sendEventLazily(std::string_view event, std::function<pv::Value()> builder) override;

    // The size of gathered lines at which the service appends them at once.
    static constexpr std::size_t kBatchBytes = std::size_t{1} << 20;

    // Runs the builders held back by "later", in the order their events were
    // taken, records their events, and appends every gathered line to the
    // events file.
    void flush();
    // Builders waiting for a flush.
    std::size_t pending() const;
    // The lines taken and not yet appended, in order: what a reader of the
    // events file during the run has to add to what it finds there.
    std::string unwrittenLines() const;
    const std::filesystem::path& eventsPath() const noexcept { return eventsPath_; }

private:
    void record(std::string_view event, std::function<pv::Value()>& builder);
    // Adds a line to the batch; the caller holds mutex_.
    void gather(std::string_view line);
    // Notes why the batch cannot be stored and drops it; the caller holds mutex_.
    void loseBatch(const diag::Status& why);
    // Appends the gathered lines as one batch.
    void writeGathered();

    FaultInjector& faults_;
    WriteFailures& failures_;
    std::string stateDir_;
    std::function<pv::Value()> member_;
    std::filesystem::path eventsPath_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::function<pv::Value()>>> pending_;
    // The lines taken and not yet written, under mutex_.
    struct Batch {
        UniqueFd spool;           // the lines, one after the other
        std::string held;         // or here, where no spool could be made
        std::uint64_t bytes = 0;  // how much they fill
        bool lost = false;        // a line could not be gathered: none will be written
    };
    Batch batch_;
    // Held while a batch is written, so that batches reach the file in the
    // order their lines were taken.
    std::mutex writing_;
};

}  // namespace sim
