// The option parser's application object of a tool (ToolRunner::app()).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <CLI/CLI.hpp>

namespace tools {

class ToolApp final : public CLI::App {
public:
    ToolApp(std::string description, std::string name) : CLI::App(std::move(description), std::move(name)) {}

    // Adds a command made beforehand, whose name and aliases the caller has
    // checked against every other command of the tool. The parser's own
    // add_subcommand() compares each new command with every one before it
    // through copies of both names, which cost as much as making the
    // commands themselves; CommandSet compares the names of its table once.
    CLI::App* adoptCommand(CLI::App_p command) {
        subcommands_.push_back(std::move(command));
        return subcommands_.back().get();
    }
};

}  // namespace tools
