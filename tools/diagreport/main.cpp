// diagreport: a small stand-in for the diagnostics host. For each component it
// sets the identity on a ReportController and makes the host's three calls in
// order, whatever isPresent answers, then prints one report per component.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "components/component_classes.hpp"
#include "pv/value.hpp"
#include "reporter/class_registry.hpp"
#include "reporter/host_calls.hpp"
#include "reporter/report_controller.hpp"
#include "tools/common/health_verdict.hpp"
#include "tools/common/process_end.hpp"
#include "tools/common/suggestion.hpp"
#include "tools/common/tool_runner.hpp"

namespace {

// The components --all reports, in this order.
constexpr std::array<std::string_view, 9> kAllComponents = {
    "System", "Storage", "Display", "Sensor:Temperature", "Fan", "WiFi", "Bluetooth", "MLB", "Audio",
};

// "Type" or "Type:Identifier", split at the first ':'; "Type:" names an
// empty identifier, which is not the same as none.
diag::RHComponentIdentity parseComponent(std::string_view text) {
    diag::RHComponentIdentity identity;
    const std::size_t colon = text.find(':');
    identity.type = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) identity.identifier = std::string(text.substr(colon + 1));
    return identity;
}

// The names users type for the classes whose name alone does not show where
// the type ends; any other class "ComponentX" answers the type "X".
constexpr std::array<std::string_view, 2> kSplitNames = {"System:Base", "Sensor:Temperature"};

// "Storage" for ComponentStorage, "System:Base" for ComponentSystemBase.
std::string componentName(const std::string& className) {
    for (std::string_view name : kSplitNames) {
        std::string joined(name);
        joined.erase(joined.find(':'), 1);
        if ("Component" + joined == className) return std::string(name);
    }
    constexpr std::string_view prefix = "Component";
    if (className.rfind(prefix, 0) == 0 && className.size() > prefix.size()) return className.substr(prefix.size());
    return className;
}

std::vector<std::string> componentNames() {
    std::vector<std::string> names;
    for (const std::string& name : diag::ClassRegistry::shared().reporterClassNames()) {
        names.push_back(componentName(name));
    }
    return names;
}

pv::Value optionalString(const std::optional<std::string>& text) { return text ? pv::String(*text) : pv::Null(); }

pv::Value report(std::string_view component) {
    const diag::RHComponentIdentity identity = parseComponent(component);
    const diag::HostCallsResult calls = diag::makeHostCalls(identity);

    pv::Value reporter = pv::Null();
    if (calls.hasReporter) {
        if (const auto name = diag::ReportController::reporterClassName(identity)) reporter = pv::String(*name);
    }
    return pv::Dictionary({
        {"type", optionalString(identity.type)},
        {"identifier", optionalString(identity.identifier)},
        {"reporter", reporter},
        {"present", pv::Bool(calls.present)},
        {"attributes", calls.attributes},
    });
}

}  // namespace

int main(int argc, char** argv) {
    tools::ToolRunner runner(
        {"diagreport", DIAG_VERSION},
        "Reports the attributes of the device's components, as the diagnostics host asks for them.");
    CLI::App& app = runner.app();
    std::vector<std::string> components;
    bool all = false;
    bool list = false;
    app.add_option("COMPONENT", components, "Type or Type:Identifier (Storage, Sensor:Temperature, System:Base)")
        ->type_name("");
    app.add_flag("--all", all, "Report System, Storage, Display, Sensor:Temperature, Fan, WiFi, Bluetooth, MLB, Audio");
    app.add_flag("--list", list, "List the component names to type, each with its reporter class");
    app.footer(std::string(tools::kLogLinesHelp) + "\n\n" + tools::kExitCodesHelp +
               "\n\nExamples:\n  diagreport Storage\n  diagreport --all -j\n  diagreport --list");

    const auto validate = [&]() -> diag::Status {
        const int modes = (components.empty() ? 0 : 1) + (all ? 1 : 0) + (list ? 1 : 0);
        if (modes == 0) return tools::badUsage("name a component (Type or Type:Identifier), or use --all or --list");
        if (modes > 1) return tools::badUsage("components, --all and --list do not go together");
        return diag::Status::success();
    };
    const auto run = [&](tools::Session& session) {
        diag::registerComponentClasses();
        tools::Outcome outcome;
        if (list) {
            outcome.resultKey = "reporters";
            pv::Value names = pv::Array();
            for (const std::string& name : diag::ClassRegistry::shared().reporterClassNames()) {
                names.append(
                    pv::Dictionary({{"component", pv::String(componentName(name))}, {"reporter", pv::String(name)}}));
            }
            outcome.result = names;
            return outcome;
        }
        outcome.resultKey = "reports";
        pv::Value reports = pv::Array();
        if (all) {
            for (std::string_view component : kAllComponents) reports.append(report(component));
        } else {
            for (const std::string& component : components) reports.append(report(component));
        }
        outcome.result = reports;
        // A name that no reporter answers is still reported, as the host
        // would see it, but it is a slip the user hears about.
        const std::vector<std::string> known = componentNames();
        for (const pv::Value& each : reports.elements()) {
            if (!each.get("reporter").isNull()) continue;
            const pv::Value type = each.get("type");
            const pv::Value identifier = each.get("identifier");
            std::string name = type.isString() ? type.str() : std::string();
            if (identifier.isString()) name += ":" + identifier.str();
            session.warnings.add("no reporter for '" + name + "'" + tools::didYouMean(name, known));
            outcome.success = false;
        }
        // The storage verdict beside the reports, judged from the summary the
        // storage reporter stored.
        for (const pv::Value& each : reports.elements()) {
            if (each.get("reporter") == pv::String("ComponentStorage")) {
                outcome.health = tools::healthFigures(each.get("attributes").get("nandInfo"));
                break;
            }
        }
        return outcome;
    };
    return tools::endProcess(runner.main(argc, argv, validate, run));
}
