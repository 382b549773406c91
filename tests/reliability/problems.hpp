// What is wrong with a run or a result: nothing, or one phrase for each
// problem found, in the order found. The sweep asks none(); the test's
// failure message shows text().
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sweep {

class Problems {
public:
    // Nothing wrong.
    Problems() = default;

    bool none() const noexcept { return phrases_.empty(); }
    const std::vector<std::string>& phrases() const noexcept { return phrases_; }

    Problems& add(std::string phrase) {
        phrases_.push_back(std::move(phrase));
        return *this;
    }
    Problems& operator+=(const Problems& more) {
        phrases_.insert(phrases_.end(), more.phrases_.begin(), more.phrases_.end());
        return *this;
    }
    friend Problems operator+(Problems a, const Problems& b) { return a += b; }

    // "PHRASE; PHRASE; ".
    std::string text() const {
        std::string out;
        for (const std::string& phrase : phrases_) out += phrase + "; ";
        return out;
    }

private:
    std::vector<std::string> phrases_;
};

// One problem.
inline Problems problem(std::string phrase) { return Problems().add(std::move(phrase)); }

}  // namespace sweep
