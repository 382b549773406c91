/*
 * Passes each record on unchanged to the crash-report service under one fixed type.
 */
#include "nandinfo/logs/structured_record.hpp"

#include "platform/platform.hpp"

namespace nandinfo {

void logStorageStructuredRecord(const pv::Value& record) {
    platform::crashReporter().writeStructuredData(kStorageStructuredRecordType, record);
}

}  // namespace nandinfo
