#include "nandinfo/controller/library_state.hpp"

#include <vector>

#include "platform/platform.hpp"

namespace nandinfo {
namespace {

// Messages of slots that are gone; each was handed out as "never freed".
std::mutex& retiredMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::unique_ptr<char[]>>& retiredMessages() {
    static std::vector<std::unique_ptr<char[]>> retired;
    return retired;
}

}  // namespace

FirstErrorSlot::~FirstErrorSlot() {
    char* published = message.exchange(nullptr);
    if (published == nullptr) return;
    std::unique_ptr<char[]> kept(published);
    std::lock_guard lock(retiredMutex());
    try {
        retiredMessages().push_back(std::move(kept));
    } catch (...) {
        static_cast<void>(kept.release());  // never freed, as promised
    }
}

std::shared_ptr<LibraryState> libraryState() { return platform::stateSlot<LibraryState>(); }

void resetLibraryState() { platform::currentStateSlots().drop<LibraryState>(); }

}  // namespace nandinfo
