#include "platform/sim/buffer_generators.hpp"

#include <deque>
#include <mutex>

namespace sim {
namespace {

struct RegisteredGenerator {
    std::string name;  // owns what row.name views
    BufferGenerator row;
};

// Rows are only ever added, never moved or freed, so a pointer handed out by
// findBufferGenerator stays good while another thread registers.
struct Registrations {
    std::mutex mutex;
    std::deque<RegisteredGenerator> rows;
};

Registrations& registrations() {
    static Registrations r;
    return r;
}

}  // namespace

void registerBufferGenerator(BufferGenerator generator) {
    // A row without a function would be found and then called.
    if (generator.generate == nullptr) return;
    Registrations& r = registrations();
    const std::lock_guard lock(r.mutex);
    for (auto it = r.rows.rbegin(); it != r.rows.rend(); ++it) {
        if (it->name != generator.name) continue;
        // Registering the same function again changes nothing; keep the rows few.
        if (it->row.generate == generator.generate && it->row.prepare == generator.prepare) return;
        break;
    }
    RegisteredGenerator& added = r.rows.emplace_back();
    added.name = std::string(generator.name);
    added.row = BufferGenerator{added.name, generator.generate, generator.prepare};
}

// A handful of rows, asked once per generated buffer of a profile.
const BufferGenerator* findBufferGenerator(std::string_view name) {
    Registrations& r = registrations();
    const std::lock_guard lock(r.mutex);
    for (auto it = r.rows.rbegin(); it != r.rows.rend(); ++it) {
        if (it->name == name) return &it->row;
    }
    return nullptr;
}

}  // namespace sim
