// Text renderings of the controller's performance snapshots, written into a
// caller's character buffer without allocating. Nothing in the library calls
// them; clients fetch the snapshot buffer (and, for newer controllers, the
// snapshot header) with the tunnel commands of getSnapshotSelectors and
// getSnapshotHeaderSelectors.
#pragma once

#include <cstdint>

namespace nandinfo {

// Fixed-layout records (SnapshotRecord): the legend, one line per whole
// record in `size` bytes, then an empty line. On entry *length is the
// output's capacity; on success it becomes the characters written (the
// terminating zero not counted) and the result is 1. When the text does not
// fit the result is 0, *length is left as it was and the output holds the
// part that fit, zero-terminated.
int ASPParseSnapshotBuffer(const void* records, std::uint64_t size, char* output, std::uint64_t* length);

// Records laid out as the snapshot header's field table says, from record
// *cursor on (0 on the first call, which writes the opening text: the legend,
// or the title from the titled version on). On entry *length is the output's
// capacity; on return it is the text's length plus 1. The result is 1 when
// the pass is complete, 0 when the output filled up or there is no usable
// header. After a 0 from a full output the text ends after the last whole
// record line and *cursor names the record that did not fit, so the next
// call with a fresh buffer carries on with it.
//
// This form has no size for the header and so believes the header about its
// own extent (up to the end of its field table); callers that know the
// header's size use the checked form below.
int ASPParseSnapshotBufferWithInplaceParser(const void* data, std::uint64_t dataSize, char* output,
                                            std::uint64_t* length, const void* header, std::uint32_t* cursor);

// The same, reading the header only within its `headerSize` bytes: the
// title ends at the header's end at the latest, and only descriptors wholly
// inside the header are used. A header too short for its fixed fields is
// treated as absent.
int ASPParseSnapshotBufferWithInplaceParserChecked(const void* data, std::uint64_t dataSize, char* output,
                                                   std::uint64_t* length, const void* header, std::uint64_t headerSize,
                                                   std::uint32_t* cursor);

}  // namespace nandinfo
