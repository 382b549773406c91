// How a tool's process ends once its run is over.
#pragma once

namespace tools {

// Ends the process with `code`. The run has written its output, files and
// log by then and the device is gone; what the process still holds is memory
// (the option parser, the library's caches, the stream library), which the
// kernel takes back at once. So the C streams are flushed and the process
// ends without running the destructors of statics and thread-locals. Under
// a sanitizer the destructors run as usual (the leak check needs them): the
// function then returns `code` for main to return.
int endProcess(int code);

}  // namespace tools
