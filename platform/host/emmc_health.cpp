/*
 * Turns the text of an eMMC card's two wear attributes into checked values: malformed() builds the
 * BadInput answer for a wrong form or range, and what passes becomes a percentage or a state.
 */
#include "platform/host/emmc_health.hpp"

#include "platform/host/text_values.hpp"

namespace host {

std::optional<std::uint32_t> lifeTimePercent(std::uint32_t estimate) {
    if (estimate == 0 || estimate > 0x0B) return std::nullopt;
    // The check above has refused zero, for which this unsigned subtraction would wrap. For 0x02
    // it gives (2 - 1) * 10 = 10.
    return (estimate - 1) * 10;
}

namespace {

diag::Status malformed(std::string what) {
    return diag::Status::described(diag::Reason::BadInput, {}, std::move(what));
}

}  // namespace

diag::Result<EmmcLifeTime> parseEmmcLifeTime(std::string_view text) {
    const auto parts = words(text);
    if (parts.size() != 2) return malformed("expected two life time estimates, such as \"0x01 0x02\"");
    const auto a = parseUnsigned(parts[0]);
    const auto b = parseUnsigned(parts[1]);
    // An estimate of 0x00 passes and becomes an empty optional, so one undefined type does not
    // cost the other.
    if (!a || !b || *a > 0x0B || *b > 0x0B) return malformed("life time estimates must be numbers from 0x00 to 0x0B");
    return EmmcLifeTime{lifeTimePercent(static_cast<std::uint32_t>(*a)),
                        lifeTimePercent(static_cast<std::uint32_t>(*b))};
}

diag::Result<PreEolState> parsePreEolInfo(std::string_view text) {
    const auto value = parseUnsigned(text);
    if (!value || *value < 1 || *value > 3) return malformed("expected 0x01 (normal), 0x02 (warning) or 0x03 (urgent)");
    return *value == 1 ? PreEolState::normal : *value == 2 ? PreEolState::warning : PreEolState::urgent;
}

}  // namespace host
