// Usage errors that point at the word the user most likely meant: values
// outside a list of choices, and options the command line does not know.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/result.hpp"

namespace tools {

// Accepts exactly one of `choices`; the complaint for anything else names
// them and the nearest one ("labb not in {service,lab,ota}; did you mean 'lab'?").
CLI::Validator choiceCheck(std::vector<std::string> choices);

// The long options ("--format") of `app` and of every subcommand it parsed:
// the ones a word left over on the command line could have meant.
std::vector<std::string> optionsInReach(const CLI::App& app);

// The words the parser left over, in order, without end-of-options marks.
std::vector<std::string> leftOverWords(const CLI::App& app);

// When the first word the parser left over looks like an option, bad usage
// (`BadInput`) whose message is one line saying so with the nearest option in
// reach ("unknown option --formt; did you mean '--format'?"); success
// otherwise.
diag::Status checkUnknownOption(const CLI::App& app);

}  // namespace tools
