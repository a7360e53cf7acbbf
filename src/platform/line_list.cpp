/*
 * Builds the shared list operations from the virtual primitives, so they work on any list, and
 * implements the in-memory list. The in-memory list adjusts its current index on each change, so
 * the index stays with its line or becomes -1.
 */
#include "platform/line_list.h"

#include <stdexcept>

namespace kivo {

void LineList::replace(int index, const std::string& line) {
    // Asked before the removal, which clears the current line when it is this one.
    const bool wasCurrent = current() == index;
    remove(index);
    insert(index, line);
    if (wasCurrent) {
        select(index);
    }
}

int LineList::findPrefix(const std::string& prefix) const {
    const int n = count();
    for (int i = 0; i < n; ++i) {
        // A line shorter than prefix compares unequal, and an empty prefix matches the first line.
        if (text(i).compare(0, prefix.size(), prefix) == 0) {
            return i;
        }
    }
    return -1;
}

std::vector<std::string> LineList::lines() const {
    std::vector<std::string> all;
    const int n = count();
    all.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        all.push_back(text(i));
    }
    return all;
}

std::string MemoryLineList::text(int index) const {
    if (index < 0 || index >= count()) {
        throw std::out_of_range("no list line " + std::to_string(index));
    }
    return lines_[static_cast<size_t>(index)];
}

void MemoryLineList::insert(int index, const std::string& line) {
    if (index < 0 || index > count()) {
        throw std::out_of_range("cannot insert at list line " + std::to_string(index));
    }
    lines_.insert(lines_.begin() + index, line);
    if (current_ >= index) {
        ++current_;
    }
}

void MemoryLineList::remove(int index) {
    if (index < 0 || index >= count()) {
        throw std::out_of_range("no list line " + std::to_string(index));
    }
    lines_.erase(lines_.begin() + index);
    if (current_ == index) {
        current_ = -1;
    } else if (current_ > index) {
        --current_;
    }
}

void MemoryLineList::clear() {
    lines_.clear();
    current_ = -1;
}

void MemoryLineList::select(int index) { current_ = index >= 0 && index < count() ? index : -1; }

}  // namespace kivo
