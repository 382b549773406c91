// A crash-report support service that keeps what the list handlers hand it:
// the structured records and the logs for submission with their text.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "platform/crash_reporter.hpp"
#include "platform/platform.hpp"
#include "pv/value.hpp"

namespace fuzz {

class RecordingCrashReporter final : public platform::CrashReporter {
public:
    struct SubmittedLog {
        std::string type;
        std::string name;
        std::string text;
    };

    std::vector<pv::Value> records;
    std::vector<SubmittedLog> logs;

    void clear() {
        records.clear();
        logs.clear();
    }

    bool isDiagnosticSubmissionAllowed() override { return true; }
    pv::Value copySystemIdentifier(int) override { return pv::String("FUZZ-SYSTEM"); }
    pv::Value copyHardwareModel() override { return pv::String("ZM11"); }
    pv::Value copyOSVersion() override { return pv::String("17.2"); }
    pv::Value copyNewIncidentIdentifier() override { return pv::String("00000000-0000-0000-0000-000000000000"); }

    bool writeStructuredData(std::uint32_t recordType, const pv::Value& record) override {
        FUZZ_CHECK(recordType == 176);
        FUZZ_CHECK(record.isDictionary());
        records.push_back(record);
        return true;
    }

    bool writeLogForSubmission(std::string_view logType, std::string_view logName, const pv::Value&,
                               const platform::SubmissionLogWriter& writer) override {
        class File final : public platform::SubmissionLogFile {
        public:
            std::string text;
            bool write(std::span<const std::uint8_t> bytes) override {
                text.append(bytes.begin(), bytes.end());
                return true;
            }
        };
        File file;
        writer(file);
        logs.push_back({std::string(logType), std::string(logName), std::move(file.text)});
        return true;
    }
};

// Installs, once, a platform whose only service is a recording crash
// reporter; every other service is the stand-in that fails its calls.
inline RecordingCrashReporter& installRecordingCrashReporter() {
    static const std::shared_ptr<RecordingCrashReporter> reporter = [] {
        auto r = std::make_shared<RecordingCrashReporter>();
        auto p = std::make_shared<platform::Platform>();
        p->crashReporter = r;
        platform::setCurrent(p);
        return r;
    }();
    reporter->clear();
    return *reporter;
}

}  // namespace fuzz
