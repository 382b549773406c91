// nandinfo completion bash|zsh: a completion script for the shell, made from
// the command table, so that every command, option and choice the tool has
// completes, and nothing it does not.
#include <cstdio>
#include <set>
#include <string>

#include "tools/nandinfo/commands.hpp"

namespace tools {
namespace {

// The options both tools take (common_options.cpp), by what follows them.
constexpr std::string_view kCommonOptions[] = {"--device", "--state", "--tmp",     "--now",   "--format", "-j",
                                               "--log",    "-v",      "--verbose", "--quiet", "--help",   "--version"};

// Joins the items with single spaces, the form in which both scripts hold their word lists. The
// separator goes in before an item once there is text, so {"ftl", "msp"} gives "ftl msp" with no
// space at either end, and an empty span gives "".
std::string words(std::span<const std::string_view> items) {
    std::string out;
    for (std::string_view item : items) {
        if (!out.empty()) out += ' ';
        out += item;
    }
    return out;
}

// The script is built from two passes over the table. The first makes the arms that look at the
// word before the cursor and return when it is an option awaiting a value; the second makes one
// arm per command, reached when no value is awaited.
std::string bashScript(std::span<const Command> commands) {
    std::string names;
    // Joined with "|", the names form a single case pattern that matches whichever command was
    // typed; the list below has the same names with spaces, for compgen.
    for (const Command& command : commands) names += (names.empty() ? "" : "|") + std::string(command.name);
    std::string namesWords;
    for (const Command& command : commands) namesWords += (namesWords.empty() ? "" : " ") + std::string(command.name);

    // The generated loop stops before the cursor's word, so a name still being typed does not
    // count as the command. The arms for values of common options are written by hand, not derived
    // from the table, and they come first: a shell case takes the first match, so they win over a
    // command's option of the same name.
    std::string out =
        "# bash completion for nandinfo, made by `nandinfo completion bash` from its command table.\n"
        "_nandinfo() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local common=\"" +
        words(kCommonOptions) +
        "\"\n"
        "    local command=\"\" i\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "            " +
        names +
        ") command=${COMP_WORDS[i]}; break ;;\n"
        "        esac\n"
        "    done\n"
        "    case $prev in\n"
        "        --format) COMPREPLY=($(compgen -W \"text json typed csv\" -- \"$cur\")); return ;;\n"
        "        --state|--tmp) COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
        "        --device|--log) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
        "        --now) return ;;\n";
    // Value options with choices complete the choices; others a file name.
    std::set<std::string> seen;
    for (const Command& command : commands) {
        for (const OptionDescriptor& spec : command.options) {
            // All commands share this one case, so an option name gets its arm from the first
            // command that has it. The kind is tested before the insert, so a flag or positional
            // does not claim a name that a later value option needs.
            if (spec.kind != OptionKind::value || !seen.insert(std::string(spec.name)).second) continue;
            out += "        " + std::string(spec.name) + ") ";
            if (!spec.choices.empty()) {
                out += "COMPREPLY=($(compgen -W \"" + words(spec.choices) + "\" -- \"$cur\")); return ;;\n";
            } else if (spec.integer) {
                // A number has nothing to suggest, so the arm returns early and keeps file names
                // and command words from being offered.
                out += "return ;;\n";
            } else {
                out += "COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
            }
        }
    }
    // The command is still empty while no command name stands before the cursor; command names and
    // common options are then offered together.
    out +=
        "    esac\n"
        "    case $command in\n"
        "        \"\") COMPREPLY=($(compgen -W \"" +
        namesWords + " $common\" -- \"$cur\")) ;;\n";
    for (const Command& command : commands) {
        std::string options;
        std::string choices;
        bool files = false;
        for (const OptionDescriptor& spec : command.options) {
            if (spec.kind == OptionKind::positional) {
                // A positional with choices adds them to the word list, while a free one turns on
                // file names. A command with one of each, such as a kind followed by a file,
                // offers both, whichever position the cursor is at.
                if (!spec.choices.empty())
                    choices += (choices.empty() ? "" : " ") + words(spec.choices);
                else
                    files = true;
            } else {
                options += " " + std::string(spec.name);
            }
        }
        // The options carry their own leading space, so they can follow the choices directly. The
        // array's parenthesis stays open here, so that file names can be added as a second
        // substitution before it is closed.
        out += "        " + std::string(command.name) + ") COMPREPLY=($(compgen -W \"" + choices + options +
               " $common\" -- \"$cur\")";
        if (files) out += " $(compgen -f -- \"$cur\")";
        out += ") ;;\n";
    }
    out +=
        "    esac\n"
        "}\n"
        "complete -F _nandinfo nandinfo\n";
    return out;
}

// zsh quoting: the help text in single quotes, each ' written as '\''.
std::string zshQuoted(std::string_view text) {
    std::string out = "'";
    // Square brackets become spaces, so the text does not come through unchanged: it's [x] turns
    // into 'it'\''s  x '.
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else if (c == '[' || c == ']')
            out += ' ';
        else
            out += c;
    }
    return out + "'";
}

std::string zshScript(std::span<const Command> commands) {
    std::string out =
        "#compdef nandinfo\n"
        "# zsh completion for nandinfo, made by `nandinfo completion zsh` from its command table.\n"
        "_nandinfo() {\n"
        "    local -a commands common\n"
        "    commands=(\n";
    for (const Command& command : commands) {
        std::string help(command.help);
        for (char& c : help) {
            if (c == ':') c = ' ';
        }
        // "name:description", as _describe reads it; the help's own colons went above.
        out += "        " + zshQuoted(std::string(command.name) + ":" + help) + "\n";
    }
    // Zsh counts words from 1, so word 1 is the tool and word 2 the command. With the cursor on
    // word 2 the commands are listed with their help, and the function returns before the arms per
    // command.
    out +=
        "    )\n"
        "    common=(" +
        words(kCommonOptions) +
        ")\n"
        "    if (( CURRENT == 2 )); then\n"
        "        _describe 'command' commands\n"
        "        compadd -- $common\n"
        "        return\n"
        "    fi\n"
        "    case $words[2] in\n";
    for (const Command& command : commands) {
        std::string items;
        for (const OptionDescriptor& spec : command.options) {
            if (spec.kind == OptionKind::positional && !spec.choices.empty()) items += " " + words(spec.choices);
            if (spec.kind != OptionKind::positional) items += " " + std::string(spec.name);
        }
        // The "--" ends compadd's own options, so that names beginning with dashes are added as
        // matches. The items start with a space or are empty, which lets them follow it directly.
        out += "        " + std::string(command.name) + ") compadd --" + items + " $common; _files ;;\n";
    }
    // Zsh loads a #compdef file as the body of the function on first use, so the closing call is
    // what answers that first completion.
    out +=
        "    esac\n"
        "}\n"
        "_nandinfo \"$@\"\n";
    return out;
}

}  // namespace

std::string completionScript(std::string_view shell) {
    if (shell == "bash") return bashScript(nandinfoCommands());
    if (shell == "zsh") return zshScript(nandinfoCommands());
    // main takes the empty script as the sign of an unknown shell and exits with the usage status.
    return {};
}

// main answers a plain "completion SHELL" itself, before a session exists, so this serves command
// lines of another form. The script goes straight to standard output and the returned result stays
// empty.
CommandResult runCompletion(const CommandArgs& args, Session&) {
    const std::string script = completionScript(args.text("SHELL"));
    std::fwrite(script.data(), 1, script.size(), stdout);
    return {};
}

}  // namespace tools
