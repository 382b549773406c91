// The command table of a command-driven tool, with a small table of its own.
#include "tools/common/command_table.hpp"

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tools/common/state_dir.hpp"

namespace {

using tools::Command;
using tools::CommandArgs;
using tools::CommandResult;
using tools::OptionDescriptor;
using tools::OptionKind;

// Runs a small tool of two commands, health and decode, through ToolRunner and CommandSet, and
// checks parsing, refusals, help text and integer reading. parse() takes one command line from
// start to end: it builds a runner, adds the commands, parses, and copies the outcome into a
// Parsed for the tests to compare. The help and subcommand tests build their own runner, because
// they look at the output stream or at the CLI11 app itself. The last test is apart from the table
// and covers the default state directory.
constexpr std::string_view kAudiences[] = {"service", "lab", "ota"};
constexpr std::string_view kKinds[] = {"ftl", "msp"};
constexpr OptionDescriptor kHealthOptions[] = {
    {"--audience", "who reads it", OptionKind::value, kAudiences, "service"},
    {"--round", "round", OptionKind::flag},
};
// KIND has a list of choices and FILE has none, so "decode ftl f" passes while "decode raw f" is
// refused. The value of --options is read as an integer: 0x1f is taken and 12abc refused, though
// its default is written here as text.
constexpr OptionDescriptor kDecodeOptions[] = {
    {"KIND", "buffer kind", OptionKind::positional, kKinds},
    {"FILE", "buffer file", OptionKind::positional},
    {"--options", "bits", OptionKind::value, {}, "0", true},
};

// Fills the function slot of both commands. The tests look at parsing and help, not at what a
// command returns.
CommandResult runNothing(const CommandArgs&, tools::Session&) { return {}; }

// The order matters to the tests: messages list "health, decode", and the help listing ends with
// the example of the last row. A row added at the end changes both expectations.
constexpr Command kCommands[] = {
    {"health", "health summary", "tool health --audience lab", kHealthOptions, runNothing},
    {"decode", "decode a buffer", "tool decode ftl ftl.bin", kDecodeOptions, runNothing},
};

// Holds copies of what the tests need, since the runner and the command set are gone once parse()
// returns. An empty exit means the line was accepted and the tool could go on; 2 means a usage
// problem.
struct Parsed {
    std::optional<int> exit;
    std::string err;
    std::string command;
    std::string audience;
    bool round = false;
    std::string format;
    std::string kind, file;
    std::optional<std::uint64_t> options;
};

Parsed parse(std::vector<std::string> args) {
    tools::ToolRunner runner({"tool", "1"}, "test tool");
    const tools::CommandSet set(runner.app(), kCommands);
    args.insert(args.begin(), "tool");
    std::vector<const char*> argv;
    // The tool name is inserted before this loop because an insertion moves the strings, and
    // pointers taken earlier would dangle. After it args stays untouched, so argv remains valid
    // through the parse.
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Parsed p;
    // The table's own usage check is handed in as a callback, so a missing or unknown command
    // comes out through the same exit code and error stream as a bad option.
    p.exit = runner.parse(
        static_cast<int>(argv.size()), argv.data(), [&] { return set.checkUsage(); }, out, err);
    p.err = err.str();
    p.format = runner.options().format;
    // With no command chosen, the remaining fields keep their defaults; selectedArgs() is
    // dereferenced only behind this check.
    if (const Command* c = set.selected()) {
        p.command = std::string(c->name);
        const CommandArgs& a = *set.selectedArgs();
        // The names of both commands are asked for whichever one was chosen, so a lookup must
        // tolerate an option the command does not declare: a health run also asks for KIND.
        p.audience = a.text("--audience");
        p.round = a.flag("--round");
        p.kind = a.text("KIND");
        p.file = a.text("FILE");
        p.options = a.unsignedInteger("--options");
    }
    return p;
}

TEST(CommandTable, CommonOptionsStandBeforeOrAfterTheCommand) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--format", "json", "health", "--audience", "lab", "--round"},
             {"health", "--format", "json", "--round", "--audience", "lab"},
             {"health", "--audience", "lab", "--round", "--format", "json"},
         }) {
        const Parsed p = parse(args);
        // This asks whether an exit code is present, not whether it is zero, so an early exit with
        // 0 would fail here too.
        EXPECT_FALSE(p.exit) << p.err;
        EXPECT_EQ(p.command, "health");
        EXPECT_EQ(p.audience, "lab");
        EXPECT_TRUE(p.round);
        EXPECT_EQ(p.format, "json");
    }
}

TEST(CommandTable, DefaultsPositionalsAndIntegers) {
    const Parsed health = parse({"health"});
    EXPECT_FALSE(health.exit) << health.err;
    EXPECT_EQ(health.audience, "service");
    EXPECT_FALSE(health.round);

    const Parsed decode = parse({"decode", "msp", "b.bin", "--options", "0x1f"});
    EXPECT_FALSE(decode.exit) << decode.err;
    EXPECT_EQ(decode.kind, "msp");
    EXPECT_EQ(decode.file, "b.bin");
    // The hexadecimal 0x1f arrives as 31, which shows that the text went through the integer
    // reader with its prefix.
    EXPECT_EQ(decode.options, 0x1fu);
}

TEST(CommandTable, UsageProblemsAreOneLineExitTwo) {
    // The mentions text is a fragment to be found in the error, so a case can pin a whole message
    // or just the word that matters.
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    const std::vector<Case> cases = {
        {{}, "no command given; available commands: health, decode"},
        {{"frob"}, "unknown command 'frob'; available commands: health, decode"},
        {{"health", "--audience", "everyone"}, "--audience"},
        {{"health", "--bogus"}, "unknown option --bogus"},
        {{"helth"}, "unknown command 'helth'; did you mean 'health'? available commands: health, decode"},
        {{"decode", "fxl", "f"}, "KIND: fxl not in {ftl,msp}; did you mean 'ftl'?"},
        {{"health", "--audience", "labb"}, "did you mean 'lab'?"},
        {{"health", "--rond"}, "unknown option --rond; did you mean '--round'?"},
        {{"--formt=json", "health"}, "unknown option --formt=json; did you mean '--format'?"},
        {{"--format", "jsno", "health"}, "did you mean 'json'?"},
        // Only the chosen command's options are in reach.
        {{"decode", "ftl", "f", "--rond"}, "unknown option --rond"},
        {{"decode", "ftl", "f", "--optinos", "1"}, "did you mean '--options'?"},
        {{"decode", "ftl"}, "FILE"},
        {{"decode", "raw", "f"}, "KIND"},
        {{"decode", "ftl", "f", "--options", "12abc"}, "not an integer"},
        {{"health", "extra"}, "unexpected argument 'extra'"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        // An accepted line leaves exit empty, and an empty optional does not equal 2, so a case
        // that slips through fails here.
        EXPECT_EQ(p.exit, 2) << c.mentions;
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
        EXPECT_EQ(p.err.rfind("tool: ", 0), 0u) << p.err;
        EXPECT_NE(p.err.find(c.mentions), std::string::npos) << p.err;
    }
    // The table above finds "unknown option --rond" even with a hint behind it, so the missing
    // hint needs its own check: --round belongs to health, and decode must not suggest it.
    EXPECT_EQ(parse({"decode", "ftl", "f", "--rond"}).err.find("did you mean"), std::string::npos);
}

TEST(CommandTable, HelpListsEveryCommandAndOptionOnOneLineWithAnExample) {
    tools::ToolRunner runner({"tool", "1"}, "test tool");
    const tools::CommandSet set(runner.app(), kCommands);
    const char* argv[] = {"tool", "--help"};
    std::ostringstream out, err;
    // No usage check is passed: asking for help ends the parse with exit 0 although no command was
    // given.
    EXPECT_EQ(runner.parse(2, argv, {}, out, err), 0);
    const std::string help = out.str();
    // Cuts the help from the first match of start to the end of that line. When start is absent it
    // gives an empty string, so the searches below fail instead of reading past the end.
    const auto line = [&](std::string_view start) {
        const std::size_t at = help.find(std::string(start));
        return at == std::string::npos ? std::string() : help.substr(at, help.find('\n', at) - at);
    };
    // The two spaces pick the listing row; a single space would also match "tool health --audience
    // lab" in an example.
    EXPECT_NE(line("health  ").find("health summary"), std::string::npos) << help;
    EXPECT_NE(line("decode KIND FILE").find("decode a buffer"), std::string::npos) << help;
    EXPECT_NE(line("--audience service|lab|ota").find("who reads it (default: service)"), std::string::npos) << help;
    EXPECT_NE(line("--round").find("round"), std::string::npos) << help;
    EXPECT_NE(line("KIND ftl|msp").find("buffer kind"), std::string::npos) << help;
    EXPECT_NE(line("--options INTEGER").find("bits (default: 0)"), std::string::npos) << help;
    EXPECT_NE(help.find("example: tool health --audience lab"), std::string::npos) << help;
    EXPECT_NE(help.find("example: tool decode ftl ftl.bin"), std::string::npos) << help;
    EXPECT_NE(help.find("--format"), std::string::npos) << help;
}

TEST(CommandTable, HelpEndsWithTheListingThenTheToolsFooter) {
    // The first round sets no footer, so the help must end with the last example; the second
    // expects a blank line and the tool's own text after it.
    for (const std::string tail : {"", "Exit codes: none"}) {
        tools::ToolRunner runner({"tool", "1"}, "test tool");
        const tools::CommandSet set(runner.app(), kCommands);
        if (!tail.empty()) runner.app().footer(tail);
        const char* argv[] = {"tool", "--help"};
        std::ostringstream out, err;
        EXPECT_EQ(runner.parse(2, argv, {}, out, err), 0);
        // The parentheses make the footer part optional as a unit. With a tail the wanted ending
        // is the example line, an empty line, then "Exit codes: none" and a newline.
        const std::string want = "example: tool decode ftl ftl.bin\n" + (tail.empty() ? "" : "\n" + tail + "\n");
        const std::string help = out.str();
        ASSERT_GE(help.size(), want.size()) << help;
        EXPECT_EQ(help.substr(help.size() - want.size()), want) << help;
    }
}

// A run pays for the options of the command it names alone; the others are
// never made, and a command's own help still shows all of its options.
TEST(CommandTable, OnlyTheNamedCommandGetsItsOptions) {
    // Counts what CLI11 holds for a subcommand, its help option included.
    const auto optionCount = [](CLI::App& app, const std::string& name) {
        return app.get_subcommand(name)->get_options().size();
    };
    {
        tools::ToolRunner runner({"tool", "1"}, "test tool");
        const tools::CommandSet set(runner.app(), kCommands);
        const char* argv[] = {"tool", "health", "--round"};
        std::ostringstream out, err;
        EXPECT_EQ(runner.parse(
                      3, argv, [&] { return set.checkUsage(); }, out, err),
                  std::nullopt)
            << err.str();
        EXPECT_TRUE(set.selectedArgs()->flag("--round"));
        // Two options from the table and the subcommand's own --help make three.
        EXPECT_EQ(optionCount(runner.app(), "health"), 1 + std::size(kHealthOptions));
        EXPECT_EQ(optionCount(runner.app(), "decode"), 0u);  // not even its --help
    }
    // Help is asked for after the command and before it. In both orders decode is named, so its
    // options must have been made by the time its help is printed.
    for (const std::vector<const char*>& argv :
         {std::vector<const char*>{"tool", "decode", "--help"}, std::vector<const char*>{"tool", "--help", "decode"}}) {
        tools::ToolRunner runner({"tool", "1"}, "test tool");
        const tools::CommandSet set(runner.app(), kCommands);
        std::ostringstream out, err;
        EXPECT_EQ(runner.parse(3, argv.data(), {}, out, err), 0);
        for (const char* shown : {"KIND ftl|msp REQUIRED", "FILE TEXT REQUIRED", "--options INTEGER", "Example:"})
            EXPECT_NE(out.str().find(shown), std::string::npos) << shown << "\n" << out.str();
    }
}

// The commands of a table with distinct names are added without the
// parser's pairwise name check; they must still hang from the tool as the
// parser's own subcommands do, and a table that repeats a name still gets
// the parser's refusal.
TEST(CommandTable, CommandsAreTheToolsSubcommandsAndARepeatedNameIsRefused) {
    tools::ToolRunner runner({"tool", "1"}, "test tool");
    const tools::CommandSet set(runner.app(), kCommands);
    // The empty filter makes CLI11 return every subcommand; without an argument it would return
    // those seen in a parse, and nothing has been parsed here.
    ASSERT_EQ(runner.app().get_subcommands({}).size(), std::size(kCommands));
    for (const Command& command : kCommands) {
        const CLI::App* sub = runner.app().get_subcommand(std::string(command.name));
        ASSERT_NE(sub, nullptr) << command.name;
        EXPECT_EQ(sub->get_parent(), &runner.app()) << command.name;
    }

    // Both rows share the name health, so the set must refuse them while it is being built, before
    // any parse.
    constexpr Command kTwice[] = {
        {"health", "health summary", "", {}, runNothing},
        {"health", "again", "", {}, runNothing},
    };
    tools::ToolRunner other({"tool", "1"}, "test tool");
    EXPECT_THROW(tools::CommandSet(other.app(), kTwice), CLI::OptionAlreadyAdded);
}

// The limits are tried from both sides: 9223372036854775807 fits a signed 64-bit value and one
// more does not, while the negative side reaches one further.
TEST(CommandTable, IntegersAreWholeAndInRange) {
    EXPECT_EQ(tools::parseInteger("-12"), -12);
    EXPECT_EQ(tools::parseInteger("0x7fffffffffffffff"), INT64_MAX);
    EXPECT_EQ(tools::parseInteger("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(tools::parseUnsignedInteger("18446744073709551615"), UINT64_MAX);
    // Besides overflow, these cover a sign or prefix without digits, a trailing space, a plus
    // sign, a doubled sign, and a sign placed after the 0x prefix.
    for (const char* bad : {"", "-", "0x", "1 ", "+1", "--1", "0x-1", "9223372036854775808"}) {
        EXPECT_FALSE(tools::parseInteger(bad)) << bad;
    }
    for (const char* bad : {"-1", "18446744073709551616", "12abc"}) {
        EXPECT_FALSE(tools::parseUnsignedInteger(bad)) << bad;
    }
}

// A relative XDG path is passed over, not joined to the home directory. With neither path usable
// the result is nullopt, so a caller has to handle having no directory.
TEST(StateDir, XdgWhenAbsoluteElseHome) {
    EXPECT_EQ(tools::defaultStateDir("/x/state", "/home/u"), "/x/state/diagreporter");
    EXPECT_EQ(tools::defaultStateDir("relative", "/home/u"), "/home/u/.local/state/diagreporter");
    EXPECT_EQ(tools::defaultStateDir(nullptr, "/home/u"), "/home/u/.local/state/diagreporter");
    EXPECT_EQ(tools::defaultStateDir("", ""), std::nullopt);
    EXPECT_EQ(tools::defaultStateDir(nullptr, nullptr), std::nullopt);
}

}  // namespace
