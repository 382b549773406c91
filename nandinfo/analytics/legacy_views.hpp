// The 36 views of the legacy NAND info dictionary that an analytics day with
// option bit 0 sends, shaped by the view document and sent in the order of
// kKavixEvents.
#pragma once

namespace nandinfo {

// Sends every view lazily. Nothing is sent when the analytics service cannot
// send lazily, the legacy dictionary is missing or the document does not
// parse; what the service does with each view is not examined.
void sendLegacyViews();

}  // namespace nandinfo
