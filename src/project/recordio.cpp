/*
 * Packs values into a fixed-length byte record and unpacks them in the same order. Each side keeps
 * a position that moves on with every field and a failure flag that, once set, stops all further
 * fields. Callers can therefore run through a whole record and check once at the end.
 */
#include "project/recordio.h"

#include <bit>
#include <cstring>
#include <string>

#include "project/textcodec.h"

namespace quella {

// ---- RecordWriter ----------------------------------------------------------

void RecordWriter::PutUnsigned(std::uint64_t v, std::size_t n)
{
    // The flag is tested first, so a small field after one that did not fit cannot slip into the
    // wrong place.
    if (overflow_ || pos_ + n > buf_.size()) {
        overflow_ = true;
        return;
    }
    // The low byte goes first whatever the machine's own order: 0x0102 is stored as 02 01.
    for (std::size_t i = 0; i < n; ++i) buf_[pos_ + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    pos_ += n;
}

void RecordWriter::operator()(float v) { PutUnsigned(std::bit_cast<std::uint32_t>(v), 4); }

void RecordWriter::operator()(double v) { PutUnsigned(std::bit_cast<std::uint64_t>(v), 8); }

void RecordWriter::PutBytes(const char* p, std::size_t n)
{
    if (overflow_ || pos_ + n > buf_.size()) {
        overflow_ = true;
        return;
    }
    std::memcpy(buf_.data() + pos_, p, n);
    pos_ += n;
}

void RecordWriter::operator()(const std::string& utf8)
{
    const std::string bytes = Utf8ToCp1252(utf8);
    // The 2-byte length is read back as a signed number, so 32767 bytes is the longest text that
    // does not turn negative.
    if (bytes.size() > 0x7FFF) {
        overflow_ = true;
        return;
    }
    PutUnsigned(bytes.size(), 2);
    PutBytes(bytes.data(), bytes.size());
}

// ---- RecordReader ----------------------------------------------------------

bool RecordReader::Take(std::size_t n)
{
    // Comparing with the bytes left avoids a sum that could wrap; pos_ never passes the end, so
    // the subtraction cannot either.
    if (!ok_ || n > rec_.size() - pos_) {
        ok_ = false;
        return false;
    }
    pos_ += n;
    return true;
}

std::uint64_t RecordReader::GetUnsigned(std::size_t n)
{
    if (!Take(n)) return 0;
    std::uint64_t v = 0;
    // Take has already moved the position past the field, hence the start at pos_ - n.
    for (std::size_t i = 0; i < n; ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(rec_[pos_ - n + i])) << (8 * i);
    return v;
}

void RecordReader::operator()(float& v) { v = std::bit_cast<float>(static_cast<std::uint32_t>(GetUnsigned(4))); }

void RecordReader::operator()(double& v) { v = std::bit_cast<double>(GetUnsigned(8)); }

void RecordReader::operator()(std::string& utf8)
{
    std::int16_t len = 0;
    (*this)(len);
    // A failed read also gives length 0, so the flag has to tell it from an empty text.
    if (!ok_) return;
    if (len < 0) {
        ok_ = false;
        return;
    }
    const auto n = static_cast<std::size_t>(len);
    if (!Take(n)) return;
    utf8 = Cp1252ToUtf8(rec_.substr(pos_ - n, n));
}

}  // namespace quella
