#pragma once
// Fixed-length little-endian records as the record files keep them: a record is
// first filled (with blanks, or zeros) and then its fields are packed in order
// without gaps. Integer 2 bytes, Long 4, Single 4, Double 8; a fixed text its N
// Windows-1252 bytes; a variable text a 2-byte length and its bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/safe_files.h"
#include "project/fixedtext.h"

namespace quella {

class RecordWriter {
public:
    explicit RecordWriter(std::size_t length, char fill = ' ') : buf_(length, fill) {}

    void operator()(std::int16_t v) { PutUnsigned(static_cast<std::uint16_t>(v), 2); }
    void operator()(std::int32_t v) { PutUnsigned(static_cast<std::uint32_t>(v), 4); }
    void operator()(float v);
    void operator()(double v);
    template <std::size_t N>
    void operator()(const FixedText<N>& t)
    {
        PutBytes(t.bytes().data(), N);
    }
    // A variable text, converted from UTF-8 to Windows-1252.
    void operator()(const std::string& utf8);
    template <typename T, std::size_t N>
    void operator()(const std::array<T, N>& a)
    {
        for (const T& v : a) (*this)(v);
    }

    void PutBytes(const char* p, std::size_t n);

    // False once a field did not fit into the record; the record is then useless.
    bool Fits() const { return !overflow_; }
    std::size_t Position() const { return pos_; }
    const std::string& Bytes() const { return buf_; }

private:
    void PutUnsigned(std::uint64_t v, std::size_t n);

    std::string buf_;
    std::size_t pos_ = 0;
    bool overflow_ = false;
};

// Reads the fields of one record in order. A field that would run past the end
// of the record, or a variable text whose length is negative or longer than
// what is left, fails the reader; the failure sticks and later fields read 0.
class RecordReader {
public:
    explicit RecordReader(std::string_view record) : rec_(record) {}

    void operator()(std::int16_t& v) { v = static_cast<std::int16_t>(GetUnsigned(2)); }
    void operator()(std::int32_t& v) { v = static_cast<std::int32_t>(GetUnsigned(4)); }
    void operator()(float& v);
    void operator()(double& v);
    template <std::size_t N>
    void operator()(FixedText<N>& t)
    {
        if (!Take(N)) return;
        for (std::size_t i = 0; i < N; ++i) t.bytes()[i] = rec_[pos_ - N + i];
    }
    // A variable text, converted from Windows-1252 to UTF-8.
    void operator()(std::string& utf8);
    template <typename T, std::size_t N>
    void operator()(std::array<T, N>& a)
    {
        for (T& v : a) (*this)(v);
    }

    bool Ok() const { return ok_; }
    std::size_t Position() const { return pos_; }

private:
    bool Take(std::size_t n);
    std::uint64_t GetUnsigned(std::size_t n);

    std::string_view rec_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace quella
