#pragma once
// Cuts the first statement of a units-file line into tokens.

#include <string>
#include <string_view>
#include <vector>

namespace quella {

class CLineTokenizer {
public:
    // A size below 1 means 1024 characters and 50 tokens; an empty separator set
    // means comma, blank and colon.
    explicit CLineTokenizer(int bufferSize = 1024, int tableSize = 50, std::string_view separators = {});

    // Takes at most bufferSize - 1 characters of the line and cuts its first statement.
    void SetLine(std::string_view line);

    int Count() const { return static_cast<int>(tokens_.size()); }
    // Token k counts from 1; a k outside 1..Count() reads as "", 0 and 0.0.
    std::string Text(int k) const;
    int Integer(int k) const;
    double Real(int k) const;

private:
    void Cut();
    // Records a new (empty) token and returns its place, or -1 when the table is full.
    int Record();

    std::size_t bufferSize_;
    std::size_t tableSize_;
    std::string separators_;
    std::string line_;
    std::vector<std::string> tokens_;
};

}  // namespace quella
