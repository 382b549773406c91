// A tool made of commands (nandinfo): each command is one row of a constant
// table naming it, its one-line help, an example, its options and the function
// that runs it. CommandSet turns the table into subcommands of the command
// line, with the common options accepted before or after the command.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pv/value.hpp"
#include "tools/common/outcome.hpp"
#include "tools/common/tool_runner.hpp"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tools {

enum class OptionKind { flag, value, positional };

struct OptionDescriptor {
    // "--audience" for flags and values; a positional's name as help shows it
    // ("KIND", "FILE"). CommandArgs looks values up by this name.
    std::string_view name;
    std::string_view help;
    OptionKind kind = OptionKind::value;
    std::span<const std::string_view> choices = {};  // allowed values; empty: any
    std::string_view defaultValue = {};              // value options: when not given
    bool integer = false;                            // decimal or 0x hex, 64 bits
    bool required = false;                           // value options; positionals always are
};

class CommandArgs {
public:
    bool flag(std::string_view name) const;
    // Whether the option or positional appeared on the command line.
    bool given(std::string_view name) const;
    // The value given, else the option's default; "" when neither.
    std::string text(std::string_view name) const;
    // The value as an integer; none when absent or not one.
    std::optional<std::int64_t> integer(std::string_view name) const;
    std::optional<std::uint64_t> unsignedInteger(std::string_view name) const;

private:
    friend class CommandSet;
    // Map nodes stay put, so the parser can write into them.
    std::map<std::string, std::string, std::less<>> values_;
    std::map<std::string, bool, std::less<>> flags_;
    std::map<std::string, const CLI::Option*, std::less<>> bound_;
};

struct CommandResult {
    pv::Value result;  // none: the output has no "result" member
    bool success = true;
    diag::Status usage;                   // failed: exit 2 with its message (Outcome::usage)
    std::optional<HealthFigures> health;  // Outcome::health
    bool verdictDecidesExit = false;      // Outcome::verdictDecidesExit
    std::optional<std::string> output;    // standard output instead of the result (Outcome::output)
};

using CommandRun = CommandResult (*)(const CommandArgs& args, Session& session);
// The headline of the text output, judged from the command's result.
using CommandHeadline = std::string (*)(const pv::Value& result);

struct Command {
    std::string_view name;
    std::string_view help;
    std::string_view example;  // a whole command line, shown in help
    std::span<const OptionDescriptor> options;
    CommandRun run = nullptr;
    CommandHeadline headline = nullptr;  // none: no headline
};

// Decimal ("-12", "40") or hexadecimal with 0x ("0x1f"), the whole text, in
// range of the type.
std::optional<std::int64_t> parseInteger(std::string_view text) noexcept;
std::optional<std::uint64_t> parseUnsignedInteger(std::string_view text) noexcept;

class CommandSet {
public:
    // Adds one subcommand per row to `app`; a command's options are made when
    // the parser reaches its name, so a run pays only for the command it
    // names. The tool's help lists every command, then the footer set on
    // `app`. The table must outlive the set.
    CommandSet(CLI::App& app, std::span<const Command> commands);
    CommandSet(const CommandSet&) = delete;
    CommandSet& operator=(const CommandSet&) = delete;

    // After parsing: the command chosen, or null.
    const Command* selected() const;
    const CommandArgs* selectedArgs() const;
    // After parsing: success when one command was chosen and nothing was
    // left over; otherwise bad usage, one line naming the problem and the
    // commands there are.
    diag::Status checkUsage() const;
    // "health, info, ..." or "none".
    std::string commandNames() const;
    // Runs the chosen command; its result goes under "result".
    Outcome run(Session& session) const;

private:
    // The options of the command at `index`, made once.
    void addOptions(std::size_t index);

    CLI::App& app_;
    std::span<const Command> commands_;
    std::vector<CLI::App*> subcommands_;
    std::vector<std::unique_ptr<CommandArgs>> args_;  // null until the command is reached
};

}  // namespace tools
