// The parser contexts' node pool across threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "nandinfo/parsers/context_pairs.hpp"
#include "nandinfo/parsers/parser_context.hpp"

namespace nandinfo {
namespace {

using test::Pairs;
using test::pairsOf;
using test::ScopedGenericContext;

// Nodes taken on one thread may be released on another and reused there, and
// a thread that ends frees what it kept.
TEST(ParserContext, NodesMoveBetweenThreads) {
    constexpr unsigned kPairs = 1000;
    auto fill = [](GenericParserContext& cxt, std::uint64_t base) {
        for (unsigned i = 0; i < kPairs; ++i)
            ASSERT_EQ(AddSingleValueToGenericContext(&cxt, "n", std::to_string(i).c_str(), base + i), 1);
    };
    auto expected = [](std::uint64_t base) {
        Pairs pairs;
        for (unsigned i = 0; i < kPairs; ++i) pairs.emplace_back("n" + std::to_string(i), base + i);
        return pairs;
    };

    ScopedGenericContext cxt;
    std::thread([&] { fill(cxt, 0); }).join();
    EXPECT_EQ(pairsOf(cxt), expected(0));
    ReleaseGenericParserCxt(&cxt);

    std::thread([&] {
        ScopedGenericContext own;
        fill(own, 5000);
        EXPECT_EQ(pairsOf(own), expected(5000));
    }).join();

    fill(cxt, 9000);
    EXPECT_EQ(pairsOf(cxt), expected(9000));
}

}  // namespace
}  // namespace nandinfo
