// Owners of the parser contexts the decoders fill: the contexts are plain
// exported records that must be emptied with their release operation, so
// each lives in one of these for exactly as long as it is used.
#pragma once

#include "nandinfo/parsers/legacy_context.hpp"
#include "nandinfo/parsers/legacy_parser.hpp"
#include "nandinfo/parsers/parser_context.hpp"

namespace tools {

class ScopedGenericContext {
public:
    ScopedGenericContext() noexcept = default;
    ~ScopedGenericContext() { nandinfo::ReleaseGenericParserCxt(&cxt_); }
    ScopedGenericContext(const ScopedGenericContext&) = delete;
    ScopedGenericContext& operator=(const ScopedGenericContext&) = delete;

    nandinfo::GenericParserContext* get() noexcept { return &cxt_; }
    const nandinfo::GenericParserContext* get() const noexcept { return &cxt_; }
    // Empties the context for the next use.
    void release() noexcept { nandinfo::ReleaseGenericParserCxt(&cxt_); }

private:
    nandinfo::GenericParserContext cxt_{};
};

class ScopedLegacyContext {
public:
    ScopedLegacyContext() noexcept = default;
    ~ScopedLegacyContext() { nandinfo::ASPReleaseContext(&cxt_); }
    ScopedLegacyContext(const ScopedLegacyContext&) = delete;
    ScopedLegacyContext& operator=(const ScopedLegacyContext&) = delete;

    nandinfo::LegacyStatsContext* get() noexcept { return &cxt_; }
    const nandinfo::LegacyStatsContext* get() const noexcept { return &cxt_; }

private:
    nandinfo::LegacyStatsContext cxt_{};
};

}  // namespace tools
