// The host stand-in: the reporters and the tools' frame, not the library.
#include "components/component_classes.hpp"
#include "nandinfo/health/health_summary.hpp"
#include "tools/common/tool_runner.hpp"
