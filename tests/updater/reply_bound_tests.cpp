// An update reply is bounded in the bytes received as well as in what they
// decode to: a body that keeps coming but decodes to nothing is cut a little
// past the bound, whatever its coding.
#include "updater/compressed.h"
#include "updater/reply_decoder.h"
#include "updater/update_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quella::updater {
namespace {

std::string Repeated(const std::string& piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(ReplyBound, ABodyThatDecodesToNothingIsCutJustPastTheBound)
{
    using C = ReplyDecoder::Coding;
    constexpr std::size_t kLimit = MaxUpdateInformationBytes;
    constexpr std::size_t kPiece = 4096;
    // A non-final stored block of no bytes, as raw deflate frames it.
    const std::string emptyStored("\x00\x00\x00\xff\xff", 5);
    // A gzip header announcing a comment, which then never ends.
    const std::string commentHead("\x1f\x8b\x08\x10\x00\x00\x00\x00\x00\xff", 10);
    struct Case {
        const char* what;
        C coding;
        std::string start;  // sent once
        std::string again;  // then sent again and again
    };
    const Case cases[] = {
        {"empty gzip members", C::Gzip, "", Compressed("", 15 + 16)},
        {"a gzip comment that never ends", C::Gzip, commentHead, std::string(997, 'c')},
        {"empty stored blocks, raw deflate", C::Deflate, emptyStored, emptyStored},
        {"empty stored blocks, zlib", C::Deflate, std::string("\x78\x01", 2), emptyStored},
    };
    for (const Case& c : cases) {
        ReplyDecoder d(c.coding, kLimit);
        std::string body = c.start;
        while (body.size() < kPiece) body += c.again;
        std::size_t received = 0;
        bool refused = !d.Add(body);
        received += body.size();
        // Up to 64 MB, far past any bound, so a reader without one fails here
        // rather than running on.
        const std::string more = Repeated(c.again, kPiece / c.again.size() + 1);
        while (!refused && received < (64u << 20)) {
            refused = !d.Add(more);
            received += more.size();
        }
        EXPECT_TRUE(refused) << c.what;
        EXPECT_LE(received, kLimit + ReplyDecoder::FramingAllowance + more.size()) << c.what;
        EXPECT_TRUE(d.Text().empty()) << c.what;
        EXPECT_FALSE(d.Complete()) << c.what;
    }
}

// What fits still decodes: the whole information with its framing, a few empty
// members before it, and a body that fills the bound with incompressible text.
TEST(ReplyBound, AReplyWithinTheBoundStillDecodes)
{
    using C = ReplyDecoder::Coding;
    const std::string info = "[Quella 6]\nVersion=6.0.310\n";
    const std::string padded = info + std::string(MaxUpdateInformationBytes - info.size(), ';');
    std::string noisy = info;
    std::uint32_t x = 2463534242u;
    while (noisy.size() < MaxUpdateInformationBytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        noisy += static_cast<char>(' ' + x % 90);
    }
    struct Case {
        const char* what;
        C coding;
        std::string body;
        std::string text;
    };
    const Case cases[] = {
        {"plain, the whole bound", C::Plain, padded, padded},
        {"gzip after ten empty members", C::Gzip, Repeated(Compressed("", 15 + 16), 10) + Compressed(padded, 15 + 16),
         padded},
        {"incompressible gzip", C::Gzip, Compressed(noisy, 15 + 16), noisy},
        {"incompressible raw deflate", C::Deflate, Compressed(noisy, -15), noisy},
    };
    for (const Case& c : cases) {
        ReplyDecoder d(c.coding, MaxUpdateInformationBytes);
        bool ok = true;
        for (std::size_t at = 0; ok && at < c.body.size(); at += 1000)
            ok = d.Add(std::string_view(c.body).substr(at, 1000));
        EXPECT_TRUE(ok && d.Complete()) << c.what;
        EXPECT_EQ(d.Text(), c.text) << c.what;
    }
}

}  // namespace
}  // namespace quella::updater
