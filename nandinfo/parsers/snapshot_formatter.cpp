/*
 * Formats snapshot records as text lines in a caller's buffer, by one of two routes. The fixed
 * route decodes each record into a struct and prints a set line under a legend. The described
 * route reads a layout and field descriptors from a header, then prints each record field by field
 * with the header's own checked formats. Both write through a SnapshotText and stop at the first
 * piece that fails. The described route can be resumed: a cursor kept by the caller names the next
 * record, and only whole records are left in the output.
 */
#include "nandinfo/parsers/snapshot_formatter.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

#include "platform/wire.hpp"
#include "nandinfo/parsers/snapshot_format.hpp"
#include "nandinfo/parsers/snapshot_legend.hpp"
#include "nandinfo/parsers/snapshot_record.hpp"
#include "nandinfo/parsers/snapshot_text.hpp"

namespace nandinfo {
namespace {

using Bytes = std::span<const std::uint8_t>;
using detail::SnapshotText;

// A null pointer gives an empty view whatever the size, so later tests against size() also cover a
// missing buffer. For any other pointer the caller's size is taken as it is.
Bytes bytesOf(const void* p, std::uint64_t size) noexcept {
    if (p == nullptr) return {};
    return {static_cast<const std::uint8_t*>(p), static_cast<std::size_t>(size)};
}

// ---- fixed layout ----

SnapshotRecord decodeRecord(Bytes record) noexcept {
    // Each word is converted from little-endian before the whole array is reinterpreted. The
    // bit_cast compiles only while SnapshotRecord is exactly kSnapshotRecordSize bytes, and the
    // word-wise conversion suits 32-bit members only: a narrower one would land in the wrong place
    // on a big-endian host.
    std::array<std::uint32_t, kSnapshotRecordSize / 4> words{};
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = platform::wire::loadLE32(record, 4 * i);
    return std::bit_cast<SnapshotRecord>(words);
}

// One letter's four priorities: the first with `first`, the others with `rest`.
bool printPriorities(SnapshotText& text, const SnapshotPriorityStats (&stats)[kSnapshotPriorityCount],
                     std::uint32_t SnapshotPriorityStats::*member, const char* first, const char* rest) {
    // The member pointer picks the column, so the same loop serves read and write statistics. With
    // " RL=%7u" and "/%7u" only the first number carries the label and the others follow after
    // slashes.
    if (!text.print(first, stats[0].*member)) return false;
    for (std::size_t p = 1; p < kSnapshotPriorityCount; ++p) {
        if (!text.print(rest, stats[p].*member)) return false;
    }
    return true;
}

bool printFixedLine(SnapshotText& text, const SnapshotRecord& r) {
    // Arguments match conversions by position alone, so the format and the list have to change
    // together. TH is split into whole thousands and two decimals: 12345 gives 12 and 34, printed
    // as 12.34, with the last digit dropped rather than rounded.
    if (!text.print("T=%04u E=%02u HR=%4u HW=%4u NR=%4u NW=%4u TH=%8u.%02u GC=%4u W=%2u BI=%3u BU=%3u V=%5u "
                    "BF=%2u/%2u P=%2u H=%2u/%2u X=%2u/%2u L=%3u/%3u C=%2u/%2u S=%4u U=%8u RO=%4u",
                    r.timestamp, r.erasedBands, r.hostReads, r.hostWrites, r.nandReads, r.nandWrites,
                    r.hysteresisTime / 1000, r.hysteresisTime % 1000 / 10, r.gcSectors, r.wearLevelBands,
                    r.intermediateBandsPendingErase, r.userBandsPendingErase, r.freeNodes, r.bufferFragments,
                    r.bufferHighWater, r.preemptPercent, r.qosDelaysNormal, r.qosDelaysExtreme, r.expediteSuccesses,
                    r.expediteFailures, r.oldestCommandAge, r.qosInterval, r.hostTagsMin, r.hostTagsMax, r.freeSegments,
                    r.hostUnmapSectors, r.readStats[0].operations)) {
        return false;
    }
    // Priority 0 of RO was the last argument of the print above, so this loop starts at 1.
    for (std::size_t p = 1; p < kSnapshotPriorityCount; ++p) {
        if (!text.print("/%4u", r.readStats[p].operations)) return false;
    }
    // The chain stops at the first group that fails, and the newline comes last, so a line is
    // ended only when all its groups were written.
    return printPriorities(text, r.readStats, &SnapshotPriorityStats::totalLatency, " RL=%7u", "/%7u") &&
           printPriorities(text, r.readStats, &SnapshotPriorityStats::maxLatency, " RM=%5u", "/%5u") &&
           printPriorities(text, r.writeStats, &SnapshotPriorityStats::operations, " WO=%4u", "/%4u") &&
           printPriorities(text, r.writeStats, &SnapshotPriorityStats::totalLatency, " WL=%7u", "/%7u") &&
           printPriorities(text, r.writeStats, &SnapshotPriorityStats::maxLatency, " WM=%5u", "/%5u") &&
           text.append("\n");
}

// ---- layout described by the header ----

constexpr std::uint64_t kHeaderFieldsSize = offsetof(SnapshotHeader, fieldTableOffset) + 4;
constexpr std::uint64_t kDescriptorSize = sizeof(SnapshotFieldDescriptor);
constexpr std::uint64_t kPriorityStatsSize = sizeof(SnapshotPriorityStats);

// A default descriptor prints nothing: its format is empty, and parseSnapshotFormat accepts no
// type without at least one conversion. The format is a view into the header bytes, which have to
// outlive it.
struct Descriptor {
    std::uint16_t type = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::string_view format;
};

// The descriptor at `at`, or an empty one when it does not lie wholly inside
// the header.
Descriptor descriptorAt(Bytes header, std::uint64_t at) noexcept {
    // Testing the offset first keeps the subtraction from wrapping; the remaining room is then
    // compared without adding to an offset that came from the header.
    if (at > header.size() || header.size() - at < kDescriptorSize) return {};
    const Bytes entry = header.subspan(static_cast<std::size_t>(at), kDescriptorSize);
    Descriptor d;
    d.type = platform::wire::loadLE16(entry, offsetof(SnapshotFieldDescriptor, type));
    d.offset = platform::wire::loadLE32(entry, offsetof(SnapshotFieldDescriptor, offset));
    d.length = platform::wire::loadLE32(entry, offsetof(SnapshotFieldDescriptor, length));
    d.format = snapshotFormatText(entry.subspan<offsetof(SnapshotFieldDescriptor, format), kSnapshotFormatSize>());
    return d;
}

// What the header says, limited to what lies inside its bytes.
struct Layout {
    std::uint32_t version = 0;
    // Held in 64 bits although the header stores 32, so that a record index times this size cannot
    // wrap.
    std::uint64_t recordSize = 0;
    std::uint64_t recordCount = 0;
    std::string_view title;
    std::uint64_t tableOffset = 0;
    std::uint64_t fieldCount = 0;  // descriptors wholly inside the header
};

// Needs at least kHeaderFieldsSize bytes, which the checked entry point tests before it calls
// this. The title and the field table may lie beyond the given bytes, so each is tested here and
// stays empty or zero when it does.
Layout layoutOf(Bytes header) noexcept {
    Layout l;
    l.version = platform::wire::loadLE32(header, offsetof(SnapshotHeader, version));
    l.recordSize = platform::wire::loadLE32(header, offsetof(SnapshotHeader, recordSize));
    l.recordCount = platform::wire::loadLE32(header, offsetof(SnapshotHeader, recordCount));
    if (header.size() > kSnapshotHeaderTitleOffset) {
        const Bytes rest = header.subspan(kSnapshotHeaderTitleOffset);
        // A title without a zero byte runs to the end of the header instead of past it.
        const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
        l.title = {reinterpret_cast<const char*>(rest.data()), static_cast<std::size_t>(end - rest.begin())};
    }
    l.tableOffset = platform::wire::loadLE32(header, offsetof(SnapshotHeader, fieldTableOffset));
    const std::uint64_t descriptorsAt = l.tableOffset + kSnapshotFieldTableHeaderSize;
    if (descriptorsAt <= header.size()) {
        // The stored count is cut to the descriptors that fit: a count of 100 with room for 3
        // gives 3. When the table's own header does not fit, the count stays 0 and no record is
        // printed.
        const std::uint64_t fit = (header.size() - descriptorsAt) / kDescriptorSize;
        l.fieldCount = std::min<std::uint64_t>(platform::wire::loadLE32(header, l.tableOffset), fit);
    }
    return l;
}

std::uint64_t descriptorOffset(const Layout& l, std::uint64_t index) noexcept {
    return l.tableOffset + kSnapshotFieldTableHeaderSize + index * kDescriptorSize;
}

// Literal text of a checked format, with "%%" as the '%' it stands for.
bool appendLiteral(SnapshotText& text, std::string_view literal) {
    // "50%% used" is written as "50", then "%", then " used". Stepping over two characters relies
    // on parseSnapshotFormat, which leaves a '%' in literal text only as part of a pair.
    while (!literal.empty()) {
        const std::size_t percent = literal.find('%');
        if (!text.append(literal.substr(0, percent))) return false;
        if (percent == std::string_view::npos) return true;
        if (!text.append("%")) return false;
        literal.remove_prefix(percent + 2);
    }
    return true;
}

// A checked conversion with an argument of the type it converts.
bool printConversion(SnapshotText& text, const SnapshotFormatPiece& piece, std::uint32_t value, const char* label) {
    // The piece is a view without a terminator, while the print needs one. A checked piece has at
    // most kSnapshotFormatSize characters, so the extra element stays zero and ends the copy.
    std::array<char, kSnapshotFormatSize + 1> directive{};
    std::copy(piece.text.begin(), piece.text.end(), directive.begin());
    switch (piece.conversion) {
        case 's': return text.print(directive.data(), label);
        // The word as the signed 32-bit number that %d makes of it.
        case 'd':
        case 'i': return text.print(directive.data(), std::bit_cast<std::int32_t>(value));
        case 'c': {
            // The word's low byte, padded as printed; a zero byte would end
            // the zero-terminated text there, so it is the one thing left out.
            std::array<char, 1024> printed{};
            static_assert(printed.size() > 1 + 999, "room for the widest width");
            // The returned count includes a printed zero byte, so the view below is built from it
            // and not from the text's length up to the first zero.
            const int n = std::snprintf(printed.data(), printed.size(), directive.data(),
                                        static_cast<int>(std::bit_cast<std::int32_t>(value)));
            if (n < 0 || static_cast<std::size_t>(n) >= printed.size()) return false;
            const std::string_view all(printed.data(), static_cast<std::size_t>(n));
            // Copies the stretches between zero bytes. "%3c" with the value 0 prints two spaces
            // and a zero byte, of which the two spaces are kept; with 0x141 the low byte 0x41
            // gives two spaces and "A".
            for (std::size_t from = 0; from < all.size();) {
                const std::size_t zero = std::min(all.find('\0', from), all.size());
                if (!text.append(all.substr(from, zero - from))) return false;
                from = zero + 1;
            }
            return true;
        }
        // The remaining conversions (u, o, x, X) take an unsigned int, so the word goes in
        // unchanged.
        default: return text.print(directive.data(), value);
    }
}

// The format with its conversions filled from `values` in order, or with
// `label` for a text conversion.
bool printFormat(SnapshotText& text, const SnapshotFormat& format, std::span<const std::uint32_t> values,
                 const char* label = "") {
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.count; ++i) {
        const SnapshotFormatPiece& piece = format.pieces[i];
        if (piece.conversion == 0) {
            if (!appendLiteral(text, piece.text)) return false;
        } else {
            // A text conversion uses the label and consumes no value. The callers pass as many
            // values as the checked format has number conversions, so the order in the format
            // decides which value goes where.
            const std::uint32_t value = piece.conversion == 's' || next >= values.size() ? 0 : values[next++];
            if (!printConversion(text, piece, value, label)) return false;
        }
    }
    return true;
}

// Writes one group per letter, each opened by the format with the letter as its text. With the
// format " R%s=" and two entries whose operations are 5 and 6, the first group is " RO=   5/   6".
// With no entries, only the three openings are printed.
bool printPriorityStats(SnapshotText& text, const SnapshotFormat& format, Bytes field, std::uint64_t entries) {
    struct Letter {
        const char* label;
        std::uint64_t member;  // offset in an entry
        const char* first;
        const char* rest;
    };
    static constexpr Letter kLetters[] = {
        {"O", offsetof(SnapshotPriorityStats, operations), "%4u", "/%4u"},
        {"L", offsetof(SnapshotPriorityStats, totalLatency), "%7u", "/%7u"},
        {"M", offsetof(SnapshotPriorityStats, maxLatency), "%5u", "/%5u"},
    };
    for (const Letter& letter : kLetters) {
        if (!printFormat(text, format, {}, letter.label)) return false;
        for (std::uint64_t e = 0; e < entries; ++e) {
            const std::uint32_t value = platform::wire::loadLE32(field, e * kPriorityStatsSize + letter.member);
            if (!text.print(e == 0 ? letter.first : letter.rest, value)) return false;
        }
    }
    return true;
}

// One descriptor's output for a record. A field that does not lie inside its
// record, or a format that is not what the field's type prints, prints nothing.
bool printField(SnapshotText& text, const Descriptor& d, Bytes record) {
    // True also stands for a skipped field, so one unusable descriptor does not stop the record.
    // False comes only from output that failed and makes the caller drop the whole record.
    const std::optional<SnapshotFormat> format = parseSnapshotFormat(d.format, d.type);
    if (!format) return true;
    const std::uint64_t offset = d.offset;
    if (d.type == static_cast<std::uint16_t>(SnapshotFieldType::priorityStats)) {
        // A trailing part of an entry is ignored. The product tested next is never larger than the
        // 32-bit length, so it cannot wrap.
        const std::uint64_t entries = d.length / kPriorityStatsSize;
        if (offset > record.size() || entries * kPriorityStatsSize > record.size() - offset) return true;
        return printPriorityStats(text, *format, record.subspan(static_cast<std::size_t>(offset)), entries);
    }
    // Single-word fields ignore the descriptor's length and need four bytes from the offset on.
    if (offset > record.size() || record.size() - offset < 4) return true;
    const std::uint32_t word = platform::wire::loadLE32(record, offset);
    if (d.type == static_cast<std::uint16_t>(SnapshotFieldType::milliseconds)) {
        // 12345 becomes 12 and 34; the format supplies whatever stands between the two numbers.
        const std::uint32_t parts[] = {word / 1000, word % 1000 / 10};
        return printFormat(text, *format, parts);
    }
    const std::uint32_t parts[] = {word};
    return printFormat(text, *format, parts);
}

// Below kSnapshotTitledVersion the fixed legend stands in for a title, and the header's title is
// not used.
bool printOpening(SnapshotText& text, const Layout& l) {
    if (l.version < kSnapshotTitledVersion) return text.append(kSnapshotLegend);
    return text.append("- ASP Snapshot - \n") && text.append(l.title) && text.append("\n");
}

// The extent of a header by its own account: its fixed part and title up to
// the end of its field table. Only the unchecked entry point relies on it.
std::uint64_t describedHeaderSize(const void* header) noexcept {
    const Bytes fixed = bytesOf(header, kHeaderFieldsSize);
    const std::uint64_t tableOffset = platform::wire::loadLE32(fixed, offsetof(SnapshotHeader, fieldTableOffset));
    const Bytes count = bytesOf(static_cast<const std::uint8_t*>(header) + tableOffset, 4);
    // Computed in 64 bits, so a large 32-bit offset or count does not wrap. A table that ends
    // before the title's offset would make the extent too short, hence the maximum below.
    const std::uint64_t end =
        tableOffset + kSnapshotFieldTableHeaderSize + platform::wire::loadLE32(count, 0) * kDescriptorSize;
    return std::max(end, kSnapshotHeaderTitleOffset);
}

}  // namespace

// Here *length is the capacity on entry and the text's size on success; a return of 0 leaves it
// unset by this function, and the output may then hold part of the text. Null records are accepted
// with size 0 and give the legend and a newline.
int ASPParseSnapshotBuffer(const void* records, std::uint64_t size, char* output, std::uint64_t* length) {
    if (output == nullptr || length == nullptr || *length == 0) return 0;
    if (records == nullptr && size != 0) return 0;
    SnapshotText text(output, *length);
    if (!text.append(kSnapshotLegend)) return 0;
    const Bytes bytes = bytesOf(records, size);
    // Bytes after the last whole record are ignored.
    const std::uint64_t count = size / kSnapshotRecordSize;
    for (std::uint64_t i = 0; i < count; ++i) {
        const Bytes record = bytes.subspan(static_cast<std::size_t>(i * kSnapshotRecordSize), kSnapshotRecordSize);
        if (!printFixedLine(text, decodeRecord(record))) return 0;
    }
    if (!text.append("\n")) return 0;
    *length = text.size();
    return 1;
}

// For callers that have no header size: the extent is worked out from the header itself, and the
// rest is left to the checked variant.
int ASPParseSnapshotBufferWithInplaceParser(const void* data, std::uint64_t dataSize, char* output,
                                            std::uint64_t* length, const void* header, std::uint32_t* cursor) {
    if (header == nullptr) return 0;
    return ASPParseSnapshotBufferWithInplaceParserChecked(data, dataSize, output, length, header,
                                                          describedHeaderSize(header), cursor);
}

// Start with *cursor at 0. When 0 is returned with *length above 1, whole records or text were
// delivered and a further call with the same cursor goes on from there; *length was overwritten
// and has to be set to the capacity again. If *length is 1, not even the next piece fitted and a
// larger buffer is needed. Rejected arguments return 0 without touching *length or the cursor.
int ASPParseSnapshotBufferWithInplaceParserChecked(const void* data, std::uint64_t dataSize, char* output,
                                                   std::uint64_t* length, const void* header, std::uint64_t headerSize,
                                                   std::uint32_t* cursor) {
    if (header == nullptr || headerSize < kHeaderFieldsSize || cursor == nullptr) return 0;
    if (output == nullptr || length == nullptr || *length == 0) return 0;

    const Bytes headerBytes = bytesOf(header, headerSize);
    const Layout layout = layoutOf(headerBytes);
    const Bytes records = bytesOf(data, data == nullptr ? 0 : dataSize);
    // Records that lie wholly inside the data; without a record size or a
    // first descriptor there is no record to speak of.
    std::uint64_t end = 0;
    if (layout.recordSize != 0 && layout.fieldCount != 0) {
        // With a count of 10, a record size of 300 and 1000 bytes of data, end is 3. It never
        // exceeds the 32-bit count, so storing an index in the cursor loses nothing.
        end = std::min(layout.recordCount, records.size() / layout.recordSize);
    }

    SnapshotText text(output, *length);
    const std::uint32_t start = *cursor;
    if (start == 0) {
        if (!printOpening(text, layout)) {
            text.cutTo(0);
            *length = 1;
            return 0;
        }
    } else if (start >= end) {
        *length = 1;
        return 1;
    }

    // Marks the end of the text that may be kept: the opening at first, then each finished record.
    // A failure cuts back to it.
    std::uint64_t complete = text.size();
    bool keptRecord = false;
    const Descriptor first = descriptorAt(headerBytes, descriptorOffset(layout, 0));
    // The cursor is set before the record is formatted, so a failure leaves it on the record to be
    // retried.
    for (std::uint64_t index = start; index < end; ++index) {
        *cursor = static_cast<std::uint32_t>(index);
        const Bytes record = records.subspan(static_cast<std::size_t>(index * layout.recordSize), layout.recordSize);
        // A record whose first described field is 0 is an empty slot of the ring.
        if (platform::wire::loadLE32(record, first.offset) == 0) continue;
        bool fits = true;
        for (std::uint64_t f = 0; fits && f < layout.fieldCount; ++f) {
            fits = printField(text, descriptorAt(headerBytes, descriptorOffset(layout, f)), record);
        }
        if (!fits || !text.append("\n")) {
            // The opening text goes with the record that did not fit, so that
            // the call that formats this record writes it again.
            if (start == 0 && !keptRecord) {
                // Going back to 0 also passes over any empty slots again, which print nothing.
                complete = 0;
                *cursor = 0;
            }
            // If the opening takes 50 characters and each record 100, a failure in the third
            // record cuts the text to 250, sets *length to 251 and leaves the cursor at 2. The
            // next call then writes no opening.
            text.cutTo(complete);
            *length = complete + 1;
            return 0;
        }
        complete = text.size();
        keptRecord = true;
    }
    *cursor = static_cast<std::uint32_t>(std::max<std::uint64_t>(end, start));
    *length = complete + 1;
    // With the cursor now at end, another call reports an empty result, unless end is 0, in which
    // case the opening is written again.
    return 1;
}

}  // namespace nandinfo
