// The fuzz input layout of the structured log's list handlers: a flags byte
// (bit 0: the controller class is "RIRArozida" rather than
// "ZorvaANS3NVMeController"; bit 1: the validity list is wanted), the
// controller's characteristics as typed JSON up to a zero byte, then the
// fetched list. Characteristics that do not read are none; without a zero
// byte the whole rest is the list and the characteristics are none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.hpp"
#include "fuzz/fuzz_input_writer.hpp"
#include "pv/json.hpp"
#include "pv/value.hpp"

namespace fuzz {

inline constexpr std::uint8_t kListFlagUnadjustedClass = 1;
inline constexpr std::uint8_t kListFlagNeedValidity = 2;

struct ListInput {
    std::uint8_t flags = 0;
    pv::Value characteristics;
    std::span<const std::uint8_t> list;

    std::string_view className() const {
        return (flags & kListFlagUnadjustedClass) != 0 ? "RIRArozida" : "ZorvaANS3NVMeController";
    }

    static ListInput read(const std::uint8_t* data, std::size_t size) {
        FuzzInput input(data, size);
        ListInput out;
        out.flags = input.u8();
        const std::span<const std::uint8_t> rest = input.rest();
        const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
        const std::size_t zero = text.find('\0');
        if (zero == std::string_view::npos) {
            out.list = rest;
            return out;
        }
        out.characteristics = pv::fromJson(text.substr(0, zero)).valueOr(pv::Value());
        out.list = rest.subspan(zero + 1);
        return out;
    }

    static std::vector<std::uint8_t> encode(std::uint8_t flags, const pv::Value& characteristics,
                                            std::span<const std::uint8_t> list) {
        FuzzInputWriter out;
        out.u8(flags).append(pv::toJson(characteristics, {pv::JsonForm::typed})).u8(0).append(list);
        return out.bytes();
    }
};

}  // namespace fuzz
