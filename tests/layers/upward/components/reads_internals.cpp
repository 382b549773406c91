// A reporter reaching past the storage library's health summary: refused,
// however the include is written.
#include <nandinfo/controller/api_error.hpp>

#include "../nandinfo/parsers/ftl_parser.hpp"
#include "nandinfo/health/ftl_gathering.hpp"
#include "nandinfo/health/health_summary.hpp"
