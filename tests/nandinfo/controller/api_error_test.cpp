// The first-error slot keeps the first message of the process, formatted and
// cut to the slot's size.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "nandinfo/controller/api_error.hpp"

using nandinfo::GetAPIErrorMessage;
using nandinfo::SetAPIErrorMessage;

// No test here resets the slot, so each one relies on finding it unset when it starts.
TEST(APIErrorMessage, IsNABeforeAnyFailure) { EXPECT_STREQ(GetAPIErrorMessage(), "NA"); }

TEST(APIErrorMessage, FirstFormattedMessageWins) {
    SetAPIErrorMessage("gatherASPFTLData: version(%d) %s", 7, "failed");
    SetAPIErrorMessage("executeTunnelCommand: Invalid connection");
    SetAPIErrorMessage("%s", "third");
    EXPECT_STREQ(GetAPIErrorMessage(), "gatherASPFTLData: version(7) failed");
}

// The text is passed as an argument to "%s", so its own percent signs are not read as conversions.
// As the format itself, it would make the call fetch arguments that were never passed.
TEST(APIErrorMessage, PrebuiltTextWithPercentIsStoredVerbatim) {
    const std::string name = "key %s %n 100%";
    SetAPIErrorMessage("%s", name.c_str());
    EXPECT_EQ(std::string(GetAPIErrorMessage()), name);
}

TEST(APIErrorMessage, LongMessageIsCutTo1023Characters) {
    std::string text(2000, 'x');
    // The repeating alphabet makes a shifted or damaged copy visible, which 2000 equal letters
    // would hide.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    SetAPIErrorMessage("%s", text.c_str());
    const std::string stored = GetAPIErrorMessage();
    EXPECT_EQ(stored.size(), 1023u);
    EXPECT_EQ(stored, text.substr(0, 1023));
}
