/*
 * Turns the pieces of a reply body into text under two bounds, one on bytes received and one on
 * bytes decoded. Add checks the first bound, then appends plain text directly or sets up zlib on
 * the first usable bytes and goes on through Inflate, which checks the second. A failure is final:
 * later calls to Add return false. Add returning true does not mean the body is whole, so Complete
 * has to be asked after the last piece.
 */
#include "updater/reply_decoder.h"

#include <algorithm>
#include <cctype>

#include <zlib.h>

namespace quella::updater {

// The flag is set only once inflateInit2 has succeeded, so the destructor never ends a stream that
// was not set up.
struct ReplyDecoder::Stream {
    z_stream z{};
    bool open = false;
    ~Stream()
    {
        if (open) inflateEnd(&z);
    }
};

// Blanks are dropped inside the value too, so a list such as "gzip, deflate" becomes
// "gzip,deflate" and is refused. On false, coding is left as it was.
bool ReplyDecoder::CodingOf(std::string_view contentEncoding, Coding& coding)
{
    std::string name;
    for (const char c : contentEncoding)
        if (!std::isspace(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.empty() || name == "identity") {
        coding = Coding::Plain;
    } else if (name == "gzip" || name == "x-gzip") {
        coding = Coding::Gzip;
    } else if (name == "deflate") {
        coding = Coding::Deflate;
    } else {
        return false;
    }
    return true;
}

ReplyDecoder::ReplyDecoder(Coding coding, std::size_t limit) : coding_(coding), limit_(limit) {}

// Defined here because unique_ptr needs the complete Stream type to delete it.
ReplyDecoder::~ReplyDecoder() = default;

bool ReplyDecoder::Add(std::string_view bytes)
{
    if (failed_) return false;
    // Counted as received, whatever it decodes to.
    if (bytes.size() > limit_ + FramingAllowance - std::min(limit_ + FramingAllowance, received_)) {
        failed_ = true;
        return false;
    }
    received_ += bytes.size();
    if (coding_ == Coding::Plain) {
        // Written as a subtraction so no sum can overflow, with min keeping it from wrapping below
        // zero. With a limit of 1000 and 990 bytes kept, 10 more fit and 11 fail.
        if (bytes.size() > limit_ - std::min(limit_, text_.size())) {
            failed_ = true;
            return false;
        }
        text_.append(bytes);
        return true;
    }
    if (bytes.empty()) return true;
    if (!stream_) {
        // "deflate" is a zlib stream, though some servers send it raw: the
        // first two bytes tell which.
        head_.append(bytes);
        // A lone first byte waits in head_ for the next piece; if none comes, Complete reports the
        // body as cut short.
        if (coding_ == Coding::Deflate && head_.size() < 2) return true;
        stream_ = std::make_unique<Stream>();
        const auto b0 = static_cast<unsigned char>(head_[0]);
        const auto b1 = head_.size() > 1 ? static_cast<unsigned char>(head_[1]) : 0u;
        // A zlib header has method 8 in its low four bits and, read as a big-endian number,
        // divides by 31: 0x78 0x9C is 30876, or 31 * 996.
        const bool zlibHeader = (b0 & 0x0f) == 8 && ((b0 << 8) | b1) % 31 == 0;
        // zlib reads the wrapper from this number: 16 added means gzip, a plain 15 zlib, a
        // negative value raw deflate.
        const int windowBits = coding_ == Coding::Gzip ? 15 + 16 : zlibHeader ? 15 : -15;
        if (inflateInit2(&stream_->z, windowBits) != Z_OK) {
            failed_ = true;
            return false;
        }
        stream_->open = true;
        std::string first;
        // The held bytes already include the current piece, so they are inflated in place of it,
        // not before it.
        first.swap(head_);
        return Inflate(first);
    }
    return Inflate(bytes);
}

bool ReplyDecoder::Inflate(std::string_view bytes)
{
    z_stream& z = stream_->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    unsigned char out[16384];
    while (z.avail_in > 0) {
        if (ended_) {
            // A gzip body may hold several members one after the other.
            if (coding_ != Coding::Gzip || inflateReset(&z) != Z_OK) {
                failed_ = true;
                return false;
            }
            ended_ = false;
        }
        z.next_out = out;
        z.avail_out = sizeof out;
        const int r = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only says that no progress was possible, so it is no damage; any other code,
        // a request for a preset dictionary included, ends the decoding.
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
            failed_ = true;
            return false;
        }
        const std::size_t got = sizeof out - z.avail_out;
        // Counted as it decodes: past the limit nothing more is inflated.
        if (got > limit_ - std::min(limit_, text_.size())) {
            failed_ = true;
            return false;
        }
        text_.append(reinterpret_cast<const char*>(out), got);
        // Input left after this point starts another gzip member, which clears the flag again, so
        // a second member cut short leaves the body incomplete. For deflate such input is an
        // error.
        if (r == Z_STREAM_END) ended_ = true;
        if (r == Z_BUF_ERROR && got == 0) break;  // needs more input than was given
    }
    return true;
}

// Plain text has no end mark of its own, so its length is for the caller to check. A compressed
// body that brought no bytes at all counts as whole.
bool ReplyDecoder::Complete() const
{
    if (failed_) return false;
    if (coding_ == Coding::Plain) return true;
    return ended_ || (!stream_ && head_.empty());
}

}  // namespace quella::updater
