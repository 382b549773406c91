/*
 * Explains command-line mistakes: a value outside a fixed set of choices, or an option the parser
 * left over. For options, the leftover words are taken from the parsed app, the first is compared
 * with the long names in reach, and the nearest one is offered. It has to run after parsing, since
 * both the leftovers and the chosen commands are known only then.
 */
#include "tools/common/usage_hints.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "tools/common/outcome.hpp"
#include "tools/common/suggestion.hpp"

namespace tools {
namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += ',';
        out += item;
    }
    return out;
}

// An option name shared by a command and its parent is listed once, at its first place.
void addLongNames(const CLI::App& app, std::vector<std::string>& names) {
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            const std::string dashed = "--" + name;
            if (std::find(names.begin(), names.end(), dashed) == names.end()) names.push_back(dashed);
        }
    }
}

// Called without a filter, get_subcommands() gives the commands found on the command line, so
// options of commands not typed are not suggested.
void addParsed(const CLI::App& app, std::vector<std::string>& names) {
    addLongNames(app, names);
    for (const CLI::App* sub : app.get_subcommands()) addParsed(*sub, names);
}

}  // namespace

CLI::Validator choiceCheck(std::vector<std::string> choices) {
    // The parser takes an empty string as acceptance and other text as the error. The lambda owns
    // its choices, as it runs after this function has returned.
    return CLI::Validator(
        [choices = std::move(choices)](std::string& value) -> std::string {
            if (std::find(choices.begin(), choices.end(), value) != choices.end()) return {};
            return value + " not in {" + joined(choices) + "}" + didYouMean(value, choices);
        },
        "");
}

std::vector<std::string> optionsInReach(const CLI::App& app) {
    std::vector<std::string> names;
    addParsed(app, names);
    return names;
}

std::vector<std::string> leftOverWords(const CLI::App& app) {
    std::vector<std::string> words = app.remaining(true);
    // The end-of-options mark did its work while parsing.
    std::erase(words, "--");
    return words;
}

diag::Status checkUnknownOption(const CLI::App& app) {
    const std::vector<std::string> extras = leftOverWords(app);
    if (extras.empty()) return diag::Status::success();
    const std::string& first = extras.front();
    // Only the first leftover word is judged. A plain word or a lone "-" is no option and is left
    // to the caller.
    if (first.size() < 2 || first.front() != '-') return diag::Status::success();
    // "--formt=json" means the option "--formt"; the dashes are not part of
    // the typo.
    std::string_view name = std::string_view(first).substr(0, first.find('='));
    while (!name.empty() && name.front() == '-') name.remove_prefix(1);
    std::vector<std::string> bare;
    // Names in reach start with "--", so dropping two characters leaves "format" to compare with
    // "formt"; the message puts the dashes back.
    for (const std::string& option : optionsInReach(app)) bare.push_back(option.substr(2));
    std::string problem = "unknown option " + first;
    if (const std::optional<std::string> nearest = nearestWord(name, bare)) {
        problem += "; did you mean '--" + *nearest + "'?";
    }
    return badUsage(std::move(problem));
}

}  // namespace tools
