/*
 * Turns a decoded legacy context into one dictionary with two parts, for the decode command to
 * return as its result. The pairs come from walking the context's linked key and value lists, the
 * slots from reading its fixed fields one by one. The context is only read, so its owner still has
 * to release it.
 */
#include "tools/nandinfo/legacy_dictionary.hpp"

#include <cstring>
#include <string_view>

namespace tools {
namespace {

// Keys and values sit in two separate lists that belong together by position, so both pointers
// advance in step. The walk ends with the shorter list, and empty lists give an empty dictionary.
pv::Value pairsOf(const nandinfo::LegacyStatsContext& cxt) {
    pv::Value pairs = pv::Dictionary();
    const nandinfo::ContextNode* key = cxt.keyHead;
    const nandinfo::ContextNode* value = cxt.valueHead;
    for (; key != nullptr && value != nullptr; key = key->next, value = value->next) {
        // The length is capped at the size of the text array, so a key that fills it without a
        // terminating zero is not read past its end.
        pairs.set(std::string_view(key->text, strnlen(key->text, sizeof(key->text))), pv::U64(value->value));
    }
    return pairs;
}

pv::Value slotsOf(const nandinfo::LegacyStatsContext& cxt) {
    pv::Value histo = pv::Array();
    for (const std::uint64_t entry : cxt.readCountHisto) histo.append(pv::U64(entry));
    // The names are written out by hand, so a field added to the context appears here only once it
    // has a row.
    return pv::Dictionary({
        {"exportVersion", pv::U32(cxt.exportVersion)},
        {"driverVersion", pv::I32(cxt.driverVersion)},
        {"numVirtualBlocks", pv::U32(cxt.numVirtualBlocks)},
        {"blocksPerVirtualBlock", pv::U32(cxt.blocksPerVirtualBlock)},
        {"pagesPerVirtualBlock", pv::U32(cxt.pagesPerVirtualBlock)},
        {"bytesPerPage", pv::U32(cxt.bytesPerPage)},
        {"hostReads", pv::U64(cxt.hostReads)},
        {"hostWrites", pv::U64(cxt.hostWrites)},
        {"numFreeVirtualBlocks", pv::U64(cxt.numFreeVirtualBlocks)},
        {"wearLevMoves", pv::U64(cxt.wearLevMoves)},
        {"nandReads", pv::U64(cxt.nandReads)},
        {"nandWrites", pv::U64(cxt.nandWrites)},
        {"bandErases", pv::U64(cxt.bandErases)},
        {"IND_pool_free", pv::U64(cxt.IND_pool_free)},
        {"IND_pool_count", pv::U64(cxt.IND_pool_count)},
        {"utilFormatTime", pv::U64(cxt.utilFormatTime)},
        {"numSleepOps", pv::U64(cxt.numSleepOps)},
        {"maxHighEnduranceBlockErases", pv::U64(cxt.maxHighEnduranceBlockErases)},
        {"readCountHisto", histo},
    });
}

}  // namespace

pv::Value legacyContextDictionary(const nandinfo::LegacyStatsContext& cxt) {
    return pv::Dictionary({{"pairs", pairsOf(cxt)}, {"slots", slotsOf(cxt)}});
}

}  // namespace tools
