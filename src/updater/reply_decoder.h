#pragma once
// The body of an update reply as it decodes, taken piece by piece as it
// arrives and counted: plain, or gzip or deflate decoded here, so that a bound
// on the information holds for what the reply decodes to, not for what comes
// over the wire, and a small reply that inflates without end is cut at once.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quella::updater {

class ReplyDecoder {
public:
    enum class Coding { Plain, Gzip, Deflate };
    // The coding a Content-Encoding header names (case and blanks aside);
    // false for one this reader does not decode.
    static bool CodingOf(std::string_view contentEncoding, Coding& coding);

    // What a compressed body may bring over its decoded text: headers,
    // trailers and block framing.
    static constexpr std::size_t FramingAllowance = 1024;

    // At most `limit` decoded bytes are kept, and at most `limit` plus the
    // framing allowance received: a body that keeps coming but decodes to
    // nothing (empty members, a header that never ends) is cut there too.
    ReplyDecoder(Coding coding, std::size_t limit);
    ~ReplyDecoder();
    ReplyDecoder(const ReplyDecoder&) = delete;
    ReplyDecoder& operator=(const ReplyDecoder&) = delete;

    // Decodes the next bytes of the body; false once the decoded text or the
    // bytes received would pass their bound or the stream is damaged (nothing
    // more is decoded then).
    bool Add(std::string_view bytes);
    // Whether the body ended whole: every compressed stream closed.
    bool Complete() const;
    const std::string& Text() const { return text_; }

private:
    bool Inflate(std::string_view bytes);

    struct Stream;
    Coding coding_;
    std::size_t limit_;
    std::size_t received_ = 0;
    std::string text_;
    std::string head_;  // the first bytes of a deflate body, until its kind shows
    std::unique_ptr<Stream> stream_;
    bool failed_ = false;
    bool ended_ = false;
};

}  // namespace quella::updater
