// The tools' common frame naming a reporter: refused; the library: allowed.
#include "components/component_classes.hpp"
#include "nandinfo/health/ftl_gathering.hpp"
#include "tools/common/tool_runner.hpp"
