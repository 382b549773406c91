// Slips that a run survives but a user must hear about: an image counter that
// could not be read, an MSP the walk missed, a component no reporter answers.
// Each one goes into the "warnings" array of the JSON output and, as it
// happens, onto standard error as "<tool>: warning: <text>".
//
//     session.warnings.add("ean update-count ifw1: the read failed");
//
// Whether the run as a whole still did what was asked is the caller's to say
// (its success, exit status 1 otherwise); a warning alone changes nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

class Warnings {
public:
    // Receives each warning's whole line, "<tool>: warning: <text>", without a
    // line end. None: the warnings are only kept.
    using Printer = std::function<void(const std::string& line)>;

    Warnings() = default;
    Warnings(std::string tool, Printer printer) : tool_(std::move(tool)), printer_(std::move(printer)) {}
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;

    // Keeps `text` (made one line) and prints it.
    void add(std::string_view text);

    const std::vector<std::string>& items() const noexcept { return items_; }
    bool empty() const noexcept { return items_.empty(); }

private:
    std::string tool_;
    Printer printer_;
    std::vector<std::string> items_;
};

}  // namespace tools
