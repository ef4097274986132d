/*
 * Splits one line into tokens and hands them out as text or numbers. SetLine replaces the previous
 * line and its tokens, Cut walks the characters once, and the readers then work on the finished
 * table.
 */
#include "units/line_tokenizer.h"

#include "units/unit_text.h"

namespace quella {

namespace {
constexpr char kQuote = '"';
}

CLineTokenizer::CLineTokenizer(int bufferSize, int tableSize, std::string_view separators)
    : bufferSize_(bufferSize < 1 ? 1024 : static_cast<std::size_t>(bufferSize)),
      tableSize_(tableSize < 1 ? 50 : static_cast<std::size_t>(tableSize)),
      separators_(separators.empty() ? std::string(", :") : std::string(separators))
{}

void CLineTokenizer::SetLine(std::string_view line)
{
    line_.assign(line.substr(0, bufferSize_ - 1));
    tokens_.clear();
    Cut();
}

// Cutting goes on when the table is full, but characters of further tokens are dropped.
int CLineTokenizer::Record()
{
    if (tokens_.size() >= tableSize_) return -1;
    tokens_.emplace_back();
    return static_cast<int>(tokens_.size()) - 1;
}

// A comma with no token since the last comma, or since the start, records an empty token: `a,,b "c
// d"` gives a, an empty token, b and c d. A trailing comma adds none.
void CLineTokenizer::Cut()
{
    bool inToken = false;
    bool inQuote = false;
    bool commaPending = true;
    int current = -1;  // token receiving characters; -1 once the table is full
    auto append = [&](char c) {
        if (current >= 0) tokens_[static_cast<std::size_t>(current)].push_back(c);
    };

    const std::size_t n = line_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = line_[i];
        const bool hasNext = i + 1 < n;
        if (inQuote) {
            // Only a backslash before a quote is special; other backslashes are kept.
            if (c == '\\' && hasNext && line_[i + 1] == kQuote) {
                append(kQuote);
                ++i;
            } else if (c == kQuote) {
                inQuote = false;  // in-token stays false: the next character starts a token
            } else {
                append(c);
            }
            continue;
        }
        // Separators are tested first, so a set containing ';' would make it separate tokens
        // instead of ending the statement.
        if (separators_.find(c) != std::string::npos) {
            inToken = false;
            if (c == ',') {
                if (commaPending) Record();
                commaPending = true;
            }
            continue;
        }
        // A single slash stays in its token, as in m/s.
        if (c == '/' && hasNext && line_[i + 1] == '/') return;
        if (c == ';' || c == '\n') return;
        if (c == kQuote) {
            inToken = false;
            current = Record();
            inQuote = true;
            commaPending = false;
            continue;
        }
        if (!inToken) {
            current = Record();
            commaPending = false;
            inToken = true;
        }
        append(c);
    }
}

std::string CLineTokenizer::Text(int k) const
{
    if (k < 1 || k > Count()) return {};
    return tokens_[static_cast<std::size_t>(k - 1)];
}

int CLineTokenizer::Integer(int k) const { return LeadingInteger(Text(k)); }

double CLineTokenizer::Real(int k) const { return LeadingReal(Text(k)); }

}  // namespace quella
