// Puts every reporter class of the components library into the class
// registry, so that the controller finds each under its own name.
#pragma once

namespace diag {

// Safe to call any number of times, from any thread: the classes are
// registered once. The host calls it before it creates a ReportController.
void registerComponentClasses();

}  // namespace diag
