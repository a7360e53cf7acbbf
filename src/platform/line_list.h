// The image list as the store of every photograph's state: an ordered, unsorted list of
// text lines with at most one current line. The desktop program wraps its list box; the
// batch tool and the tests use MemoryLineList.
#pragma once

#include <string>
#include <vector>

namespace kivo {

class LineList {
public:
    virtual ~LineList() = default;

    virtual int count() const = 0;
    virtual std::string text(int index) const = 0;
    // Inserts before index; index == count() appends. Like a list box, inserting or
    // removing above the current line keeps the same line current; removing the current
    // line leaves no current line.
    virtual void insert(int index, const std::string& line) = 0;
    virtual void remove(int index) = 0;
    virtual void clear() = 0;
    virtual int current() const = 0;  // -1 when there is none
    virtual void select(int index) = 0;  // -1 clears the selection

    // Delete the line and insert the new text at the same index, selecting it again when it
    // was the current line.
    void replace(int index, const std::string& line);
    void append(const std::string& line) { insert(count(), line); }
    bool empty() const { return count() == 0; }
    // The first line from the top that begins with prefix, or -1.
    int findPrefix(const std::string& prefix) const;
    std::vector<std::string> lines() const;
};

class MemoryLineList : public LineList {
public:
    MemoryLineList() = default;
    explicit MemoryLineList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    int count() const override { return static_cast<int>(lines_.size()); }
    std::string text(int index) const override;
    void insert(int index, const std::string& line) override;
    void remove(int index) override;
    void clear() override;
    int current() const override { return current_; }
    void select(int index) override;

private:
    std::vector<std::string> lines_;
    int current_ = -1;
};

}  // namespace kivo
