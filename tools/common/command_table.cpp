#include "tools/common/command_table.hpp"

#include <charconv>
#include <limits>
#include <memory>

#include "tools/common/suggestion.hpp"
#include "tools/common/tool_app.hpp"
#include "tools/common/usage_hints.hpp"

namespace tools {
namespace {

template <typename T> std::optional<T> parseNumber(std::string_view text) noexcept {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '-') {
        if constexpr (std::numeric_limits<T>::is_signed) {
            negative = true;
            text.remove_prefix(1);
        } else {
            return std::nullopt;
        }
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if constexpr (std::numeric_limits<T>::is_signed) {
        const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
        if (magnitude > limit) return std::nullopt;
        if (negative) return static_cast<T>(0 - magnitude);
    }
    return static_cast<T>(magnitude);
}

CLI::Validator integerCheck() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            if (parseInteger(value) || parseUnsignedInteger(value)) return {};
            return "not an integer: " + value;
        },
        "");
}

std::string joined(std::span<const std::string_view> items, std::string_view separator) {
    std::string out;
    for (std::string_view item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

// The help's second column starts where the parser's own help puts it.
constexpr std::size_t kHelpColumn = 30;

void addHelpRow(std::string& out, std::string_view indent, std::string_view label, std::string_view help) {
    std::string row = std::string(indent) + std::string(label);
    // One line per row: a long label pushes its text along rather than down.
    row.append(row.size() + 2 <= kHelpColumn ? kHelpColumn - row.size() : 2, ' ');
    row += help;
    out += '\n' + row;
}

// "--audience service|lab|ota", "KIND ftl|msp|legacy", "FILE", "--round".
std::string optionLabel(const OptionDescriptor& descriptor) {
    std::string label(descriptor.name);
    if (descriptor.kind == OptionKind::flag) return label;
    if (!descriptor.choices.empty()) return label + " " + joined(descriptor.choices, "|");
    if (descriptor.integer) return label + " INTEGER";
    if (descriptor.kind == OptionKind::value) return label + " VALUE";
    return label;
}

std::string optionHelp(const OptionDescriptor& descriptor) {
    std::string help(descriptor.help);
    if (!descriptor.defaultValue.empty()) help += " (default: " + std::string(descriptor.defaultValue) + ")";
    if (descriptor.required && descriptor.kind != OptionKind::positional && descriptor.defaultValue.empty())
        help += " (required)";
    return help;
}

// Every command of the table with its options, one line each, and an
// example, so that one --help shows the whole tool.
std::string commandListing(std::string_view tool, std::span<const Command> commands) {
    std::string out = "Commands (" + std::string(tool) + " COMMAND --help shows one command alone):";
    for (const Command& command : commands) {
        std::string synopsis(command.name);
        for (const OptionDescriptor& descriptor : command.options) {
            if (descriptor.kind == OptionKind::positional) synopsis += " " + std::string(descriptor.name);
        }
        addHelpRow(out, "  ", synopsis, command.help);
        for (const OptionDescriptor& descriptor : command.options)
            addHelpRow(out, "      ", optionLabel(descriptor), optionHelp(descriptor));
        if (!command.example.empty()) out += "\n      example: " + std::string(command.example);
    }
    return out;
}

// The tool's help ends with the listing of its commands, then the footer the
// tool set, a blank line between them.
class ListingFormatter final : public CLI::Formatter {
public:
    ListingFormatter(const CLI::App& tool, std::span<const Command> commands) : tool_(tool), commands_(commands) {}

    std::string make_footer(const CLI::App* app) const override {
        if (app != &tool_) return CLI::Formatter::make_footer(app);
        std::string footer = commandListing(tool_.get_name(), commands_);
        if (const std::string rest = tool_.get_footer(); !rest.empty()) footer += "\n\n" + rest;
        return footer + "\n";
    }

private:
    const CLI::App& tool_;
    std::span<const Command> commands_;
};

// A command's subcommand. The parser gives every subcommand it makes a help
// flag of its own at once, which costs about as much as the rest of the
// subcommand; this one is made without it and takes the tool's settings as
// the parser's own subcommands do. addOptions() gives it the help flag,
// first of its options, when the parser reaches the command.
class CommandApp final : public CLI::App {
public:
    CommandApp(CLI::App& tool, std::string name, std::string description)
        : CLI::App(std::move(description), std::move(name), nullptr) {
        *option_defaults() = *tool.option_defaults();
        allow_extras(tool.get_allow_extras());
        allow_config_extras(tool.get_allow_config_extras());
        prefix_command(tool.get_prefix_command());
        immediate_callback(tool.get_immediate_callback());
        ignore_case(tool.get_ignore_case());
        ignore_underscore(tool.get_ignore_underscore());
        fallthrough(tool.get_fallthrough());
        validate_positionals(tool.get_validate_positionals());
        configurable(tool.get_configurable());
        allow_windows_style_options(tool.get_allow_windows_style_options());
        group(tool.get_group());
        footer(tool.get_footer());
        formatter(tool.get_formatter());
        config_formatter(tool.get_config_formatter());
        require_subcommand(0, tool.get_require_subcommand_max());
        // What the parser's add_subcommand() would set; made here, since
        // only the command itself may set it.
        parent_ = &tool;
    }
};

// Whether the commands' names can be told apart as the parser compares them
// when it adds a subcommand: exact names, for a tool that neither ignores
// case nor underscores, has no commands yet and names each command once.
bool namesDiffer(const CLI::App& tool, std::span<const Command> commands) {
    if (tool.get_ignore_case() || tool.get_ignore_underscore() || !tool.get_subcommands({}).empty()) return false;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].name.empty()) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (commands[i].name == commands[j].name) return false;
    }
    return true;
}

}  // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) noexcept { return parseNumber<std::int64_t>(text); }

std::optional<std::uint64_t> parseUnsignedInteger(std::string_view text) noexcept {
    return parseNumber<std::uint64_t>(text);
}

bool CommandArgs::flag(std::string_view name) const {
    const auto it = flags_.find(name);
    return it != flags_.end() && it->second;
}

bool CommandArgs::given(std::string_view name) const {
    const auto it = bound_.find(name);
    return it != bound_.end() && it->second->count() > 0;
}

std::string CommandArgs::text(std::string_view name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
}

std::optional<std::int64_t> CommandArgs::integer(std::string_view name) const { return parseInteger(text(name)); }

std::optional<std::uint64_t> CommandArgs::unsignedInteger(std::string_view name) const {
    return parseUnsignedInteger(text(name));
}

CommandSet::CommandSet(CLI::App& app, std::span<const Command> commands) : app_(app), commands_(commands) {
    // Left-over words are judged by checkUsage(), which can name the
    // commands there are instead of the parser's generic complaint.
    app_.allow_extras();
    // The listing of the commands is made only when the help is shown. The
    // subcommands share the formatter, so it is set before they are added.
    if (!commands_.empty()) app_.formatter(std::make_shared<ListingFormatter>(app_, commands_));
    subcommands_.reserve(commands_.size());
    args_.reserve(commands_.size());
    // Names checked once here need no check as each command is added;
    // anything else goes through the parser's own checks and errors.
    ToolApp* const tool = namesDiffer(app_, commands_) ? dynamic_cast<ToolApp*>(&app_) : nullptr;
    for (std::size_t index = 0; index < commands_.size(); ++index) {
        const Command& command = commands_[index];
        auto made = std::make_shared<CommandApp>(app_, std::string(command.name), std::string(command.help));
        CLI::App* sub = tool != nullptr ? tool->adoptCommand(std::move(made)) : app_.add_subcommand(std::move(made));
        sub->fallthrough();
        // The tool's help lists the commands itself, with their options.
        sub->group("");
        // A run names one command at most: only that one needs its options,
        // its example and its help, so they are made when the parser
        // reaches its name, before it reads the words that follow.
        sub->preparse_callback([this, index](std::size_t) { addOptions(index); });
        subcommands_.push_back(sub);
        args_.push_back(nullptr);
    }
}

void CommandSet::addOptions(std::size_t index) {
    if (args_[index] != nullptr) return;
    const Command& command = commands_[index];
    CLI::App* sub = subcommands_[index];
    auto args = std::make_unique<CommandArgs>();
    if (const CLI::Option* help = app_.get_help_ptr(); help != nullptr)
        sub->set_help_flag(help->get_name(false, true), help->get_description());
    if (!command.example.empty()) sub->footer("Example:\n  " + std::string(command.example));
    for (const OptionDescriptor& descriptor : command.options) {
        const std::string name(descriptor.name);
        CLI::Option* option = nullptr;
        if (descriptor.kind == OptionKind::flag) {
            option = sub->add_flag(name, args->flags_[name], std::string(descriptor.help));
        } else {
            std::string& storage = args->values_[name];
            storage = std::string(descriptor.defaultValue);
            option = sub->add_option(name, storage, std::string(descriptor.help));
            if (!descriptor.defaultValue.empty()) option->default_str(storage);
            if (descriptor.kind == OptionKind::positional || descriptor.required) option->required();
            if (!descriptor.choices.empty()) {
                option->check(
                    choiceCheck(std::vector<std::string>(descriptor.choices.begin(), descriptor.choices.end())));
                option->type_name(joined(descriptor.choices, "|"));
            }
            if (descriptor.integer) option->check(integerCheck())->type_name("INTEGER");
        }
        args->bound_[name] = option;
    }
    args_[index] = std::move(args);
}

const Command* CommandSet::selected() const {
    for (std::size_t i = 0; i < subcommands_.size(); ++i) {
        if (subcommands_[i]->parsed()) return &commands_[i];
    }
    return nullptr;
}

const CommandArgs* CommandSet::selectedArgs() const {
    for (std::size_t i = 0; i < subcommands_.size(); ++i) {
        if (subcommands_[i]->parsed()) return args_[i].get();
    }
    return nullptr;
}

std::string CommandSet::commandNames() const {
    std::vector<std::string_view> names;
    for (const Command& command : commands_) names.push_back(command.name);
    return names.empty() ? std::string("none") : joined(names, ", ");
}

diag::Status CommandSet::checkUsage() const {
    const std::vector<std::string> extras = leftOverWords(app_);
    const Command* command = selected();
    const std::string available = "available commands: " + commandNames();
    if (!extras.empty()) {
        const std::string& first = extras.front();
        if (!first.empty() && first.front() == '-') {
            if (diag::Status unknown = checkUnknownOption(app_); !unknown.ok()) return unknown;
            return badUsage("unknown option " + first);
        }
        if (command == nullptr) {
            std::vector<std::string> names;
            for (const Command& each : commands_) names.emplace_back(each.name);
            if (const std::optional<std::string> nearest = nearestWord(first, names))
                return badUsage("unknown command '" + first + "'; did you mean '" + *nearest + "'? " + available);
            return badUsage("unknown command '" + first + "'; " + available);
        }
        return badUsage("unexpected argument '" + first + "' for " + std::string(command->name));
    }
    if (command == nullptr) return badUsage("no command given; " + available);
    return diag::Status::success();
}

Outcome CommandSet::run(Session& session) const {
    Outcome outcome;
    outcome.resultKey = "result";
    const Command* command = selected();
    const CommandArgs* args = selectedArgs();
    if (command == nullptr || args == nullptr || command->run == nullptr) {
        outcome.success = false;
        return outcome;
    }
    const CommandResult result = command->run(*args, session);
    outcome.result = result.result;
    outcome.success = result.success;
    outcome.usage = result.usage;
    outcome.health = result.health;
    outcome.verdictDecidesExit = result.verdictDecidesExit;
    outcome.output = result.output;
    return outcome;
}

}  // namespace tools
