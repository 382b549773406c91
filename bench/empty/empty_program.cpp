// A C++ program that does nothing: the floor that a tool's start-up is
// measured against.
#include <string>

int main() {
    std::string nothing;
    return static_cast<int>(nothing.size());
}
