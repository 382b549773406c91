#include "nandinfo/parsers/ftl_parser.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "nandinfo/parsers/context_list.hpp"
#include "nandinfo/parsers/ftl_keys.hpp"
#include "platform/wire.hpp"
#include "nandinfo/parsers/table_message.hpp"

namespace nandinfo {

namespace {

constexpr std::uint32_t kEndKey = 0xFFFF;
// IDs above this one end the buffer; the ID itself is ordinary.
constexpr std::uint32_t kLastOrdinaryKey = 0x30000000;
constexpr std::uint64_t kWordSize = 8;

// Walks an FTL counter buffer: a 64-bit header (key ID, element count) before
// each record's elements. A zero count is passed over; the end key, an ID past
// the ordinary ones or a record longer than the rest of the buffer ends the
// walk; an unknown key is passed over. `visit(key, n, elements)` is called for
// every other record and returns false to end the walk.
template <typename Visit> void walkRecords(std::span<const std::uint8_t> bytes, Visit&& visit) {
    const std::uint64_t words = bytes.size() / kWordSize;
    std::uint64_t word = 0;
    while (word < words) {
        const std::uint64_t header = platform::wire::loadLE64(bytes, word * kWordSize);
        ++word;
        const auto id = static_cast<std::uint32_t>(header);
        const auto n = static_cast<std::uint32_t>(header >> 32);
        if (n == 0) continue;
        if (id == kEndKey || id > kLastOrdinaryKey) break;
        if (n > words - word) break;

        const std::span<const std::uint8_t> elements = bytes.subspan(word * kWordSize, n * kWordSize);
        word += n;

        const StatsBufferKey* key = findStatsBufferKey(id);
        if (key == nullptr) continue;
        if (!visit(*key, n, elements)) break;
    }
}

}  // namespace

std::uint32_t ASPFTLParseBufferToCxt(GenericParserContext* cxt, const void* buffer, std::uint32_t size) {
    if (buffer == nullptr) return 0;
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(buffer), size);
    // Every pair takes a word of the buffer at least.
    if (cxt != nullptr) detail::adviseKeptNodes(bytes.size() / kWordSize);
    std::uint32_t count = 0;
    walkRecords(bytes, [&](const StatsBufferKey& key, std::uint32_t n, std::span<const std::uint8_t> elements) {
        if (!key.isRun()) {
            // A counter that cannot be stored is still counted and decoding
            // goes on; only the message tells that it is missing.
            if (cxt == nullptr || !detail::appendPair(*cxt, {}, key.name(), platform::wire::loadLE64(elements, 0)))
                detail::recordMessage(key.addMessage());
            ++count;
            return true;
        }

        if (n != key.count) detail::recordMessage(key.mismatchMessage(), n);
        const std::uint32_t stored = std::min(n, key.count);
        if (cxt == nullptr || !detail::appendRun(*cxt, key.prefix(), elements, kWordSize, stored)) {
            detail::recordMessage(key.addMessage());
            return false;
        }
        count += stored;
        return true;
    });
    return count;
}

namespace {

// Calls visit(text, i) for elements 0 to count - 1 of a run: the prefix with
// the element's index, cut to a node's text, as the context path writes it.
template <typename Visit> void forEachElementText(std::string_view prefix, std::uint32_t count, Visit visit) {
    // Room for the longest prefix kept and the ten digits of any index.
    char text[detail::kNodeTextLimit + 24];
    const std::size_t kept = std::min(prefix.size(), detail::kNodeTextMax);
    std::memcpy(text, prefix.data(), kept);
    // The index's digits are counted up in place, one step per element,
    // rather than formatted anew each time.
    char* const digits = text + kept;
    std::size_t length = kept + 1;
    digits[0] = '0';
    for (std::uint32_t i = 0; i < count; ++i) {
        visit(std::string_view(text, std::min(length, detail::kNodeTextMax)), i);
        char* p = text + length - 1;
        while (*p == '9' && p != digits) *p-- = '0';
        if (*p != '9') {
            ++*p;
        } else {
            // All nines: the next index has one digit more, a one and zeros.
            *p = '1';
            text[length++] = '0';
        }
    }
}

// Every key the FTL decoder can store, hashed once per process: for a single
// counter its name; for a run its prefix alone (a one-element run) and then
// the prefix with each index. The texts are those the context path writes,
// cut to a node's text.
class FTLDictKeys {
public:
    FTLDictKeys() {
        const std::span<const StatsBufferKey> table = statsBufferKeys();
        first_.reserve(table.size());
        std::size_t total = 0;
        for (const StatsBufferKey& k : table) total += k.isRun() ? std::size_t{k.count} + 1 : 1;
        keys_.reserve(total);
        for (const StatsBufferKey& k : table) {
            first_.push_back(keys_.size());
            if (!k.isRun()) {
                keys_.emplace_back(pv::Key::referring(k.name().substr(0, detail::kNodeTextMax)));
                continue;
            }
            keys_.emplace_back(pv::Key::referring(k.prefix().substr(0, detail::kNodeTextMax)));
            forEachElementText(k.prefix(), k.count,
                               [&](std::string_view text, std::uint32_t) { keys_.emplace_back(pv::Key(text)); });
        }
    }

    // The keys of table entry `key`: [0] its name or prefix, [1 + i] a run's
    // element i.
    const pv::HashedKey* of(const StatsBufferKey& key) const noexcept {
        const std::span<const StatsBufferKey> table = statsBufferKeys();
        return &keys_[first_[static_cast<std::size_t>(&key - table.data())]];
    }

private:
    std::vector<pv::HashedKey> keys_;
    std::vector<std::size_t> first_;
};

const FTLDictKeys& ftlDictKeys() {
    static const FTLDictKeys keys;
    return keys;
}

// Every distinct key the table can give, at most: the sum of the configured counts.
std::uint64_t mostFTLDictKeys() noexcept {
    static const std::uint64_t most = [] {
        std::uint64_t n = 0;
        for (const StatsBufferKey& k : statsBufferKeys()) n += k.count;
        return n;
    }();
    return most;
}

// Stores `stored` values of `key` under the texts FTLDictKeys holds for it,
// made here: the name or, for a one-element run, the prefix alone; else the
// prefix with each index.
void setMadeKeys(pv::Value& dict, const StatsBufferKey& key, std::span<const std::uint8_t> elements,
                 std::uint32_t stored) {
    if (!key.isRun() || stored == 1) {
        const std::string_view name = key.isRun() ? key.prefix() : key.name();
        dict.setU64(name.substr(0, detail::kNodeTextMax), platform::wire::loadLE64(elements, 0));
        return;
    }
    forEachElementText(key.prefix(), stored, [&](std::string_view text, std::uint32_t i) {
        dict.setU64(text, platform::wire::loadLE64(elements, std::size_t{i} * kWordSize));
    });
}

// Decodes so far in this process.
std::atomic<std::uint64_t> gDictDecodes{0};

detail::FTLDictKeySource nextDecodeKeySource() noexcept {
    const bool first = gDictDecodes.fetch_add(1, std::memory_order_relaxed) == 0;
    return first ? detail::FTLDictKeySource::madeOnTheSpot : detail::FTLDictKeySource::table;
}

}  // namespace

pv::Value ASPFTLParseBufferToDict(const void* buffer, std::uint32_t size, std::uint32_t& count) {
    return detail::parseFTLBufferToDict(buffer, size, count, nextDecodeKeySource());
}

pv::Value detail::decodeCheckedFTLBuffer(const void* buffer, std::uint32_t size, std::uint32_t& count) {
    return parseFTLBufferToDict(buffer, size, count, nextDecodeKeySource(), FTLRunMessages::alreadyRecorded);
}

std::uint32_t detail::checkFTLBuffer(const void* buffer, std::uint32_t size) {
    if (buffer == nullptr) return 0;
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(buffer), size);
    std::uint32_t count = 0;
    // The decoder's count and run messages, as long as memory does not run out.
    walkRecords(bytes, [&](const StatsBufferKey& key, std::uint32_t n, std::span<const std::uint8_t>) {
        if (!key.isRun()) {
            ++count;
            return true;
        }
        if (n != key.count) recordMessage(key.mismatchMessage(), n);
        count += std::min(n, key.count);
        return true;
    });
    return count;
}

namespace {

// The index a run element's text gives after its prefix: decimal digits as
// the decoder writes them (no sign, no leading zero), or false.
bool elementIndex(std::string_view digits, std::uint32_t& index) noexcept {
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    return error == std::errc() && end == digits.data() + digits.size();
}

// The most digits an element index has.
constexpr std::size_t kIndexDigits = 10;

// A set of text lengths, one bit a length (the last bit standing for every
// length from 63 on): most of a buffer's texts are told apart from every name
// asked for by their length alone, before any byte is compared.
class LengthSet {
public:
    void add(std::size_t length) noexcept { bits_ |= std::uint64_t{1} << bit(length); }
    bool has(std::size_t length) const noexcept { return ((bits_ >> bit(length)) & 1U) != 0; }

private:
    static unsigned bit(std::size_t length) noexcept {
        return static_cast<unsigned>(std::min<std::size_t>(length, 63));
    }
    std::uint64_t bits_ = 0;
};

}  // namespace

pv::Value detail::readFTLCounters(const void* buffer, std::uint32_t size, std::span<const std::string_view> names) {
    pv::Value out = pv::Dictionary();
    if (buffer == nullptr || names.empty()) return out;
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(buffer), size);
    // The lengths of the names, and those a run's prefix must have for its
    // element texts to give one of them (a name less its last digits).
    LengthSet nameLengths;
    LengthSet prefixLengths;
    for (const std::string_view name : names) {
        nameLengths.add(name.size());
        for (std::size_t d = 1; d <= std::min(kIndexDigits, name.size()); ++d) {
            const char c = name[name.size() - d];
            if (c < '0' || c > '9') break;
            prefixLengths.add(name.size() - d);
        }
    }
    const auto named = [names, &nameLengths](std::string_view text) {
        return nameLengths.has(text.size()) && std::find(names.begin(), names.end(), text) != names.end();
    };
    // The same walk as the decoder's, storing under the same texts in the
    // same order, so that a text written twice keeps the later value.
    walkRecords(bytes, [&](const StatsBufferKey& key, std::uint32_t n, std::span<const std::uint8_t> elements) {
        const std::uint32_t stored = key.isRun() ? std::min(n, key.count) : 1;
        if (!key.isRun() || stored == 1) {
            const std::string_view text = (key.isRun() ? key.prefix() : key.name()).substr(0, kNodeTextMax);
            if (named(text)) out.setU64(text, platform::wire::loadLE64(elements, 0));
            return true;
        }
        const std::string_view prefix = key.prefix().substr(0, kNodeTextMax);
        if (prefix.size() + kIndexDigits > kNodeTextMax) {
            // Element texts that may be cut short are made one by one.
            forEachElementText(key.prefix(), stored, [&](std::string_view text, std::uint32_t i) {
                if (named(text)) out.setU64(text, platform::wire::loadLE64(elements, std::uint64_t{i} * kWordSize));
            });
            return true;
        }
        if (!prefixLengths.has(prefix.size())) return true;
        for (const std::string_view name : names) {
            std::uint32_t i = 0;
            if (name.size() > prefix.size() && name.starts_with(prefix) &&
                elementIndex(name.substr(prefix.size()), i) && i < stored)
                out.setU64(name, platform::wire::loadLE64(elements, std::uint64_t{i} * kWordSize));
        }
        return true;
    });
    return out;
}

pv::Value detail::parseFTLBufferToDict(const void* buffer, std::uint32_t size, std::uint32_t& count,
                                       FTLDictKeySource source, FTLRunMessages runMessages) {
    count = 0;
    pv::Value dict = pv::Dictionary();
    if (buffer == nullptr) return dict;
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(buffer), size);
    const std::uint64_t words = bytes.size() / kWordSize;
    const FTLDictKeys* keys = source == FTLDictKeySource::table ? &ftlDictKeys() : nullptr;
    // A buffer that repeats its key set many times still makes only as many
    // entries as the table has keys.
    dict.reserve(static_cast<std::size_t>(std::min(words, mostFTLDictKeys())));

    walkRecords(bytes, [&](const StatsBufferKey& key, std::uint32_t n, std::span<const std::uint8_t> elements) {
        const pv::HashedKey* names = keys != nullptr ? keys->of(key) : nullptr;
        if (!key.isRun()) {
            try {
                if (names != nullptr)
                    dict.setU64(names[0], platform::wire::loadLE64(elements, 0));
                else
                    setMadeKeys(dict, key, elements, 1);
            } catch (const std::bad_alloc&) {
                detail::recordMessage(key.addMessage());
            }
            ++count;
            return true;
        }

        if (n != key.count && runMessages == FTLRunMessages::recorded) detail::recordMessage(key.mismatchMessage(), n);
        const std::uint32_t stored = std::min(n, key.count);
        try {
            if (names == nullptr) {
                setMadeKeys(dict, key, elements, stored);
            } else if (stored == 1) {
                dict.setU64(names[0], platform::wire::loadLE64(elements, 0));
            } else {
                for (std::uint32_t i = 0; i < stored; ++i)
                    dict.setU64(names[1 + i], platform::wire::loadLE64(elements, i * kWordSize));
            }
        } catch (const std::bad_alloc&) {
            detail::recordMessage(key.addMessage());
            return false;
        }
        count += stored;
        return true;
    });
    return dict;
}

}  // namespace nandinfo
