// gzfilebuf, gzifstream, gzofstream: standard streams over zlib's gzip file functions.
// Reading decompresses, writing compresses at zlib's default level. Positioning is
// not supported: every seek or position query reports the invalid position.
#pragma once

#include <cstdint>
#include <ios>
#include <istream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <zlib.h>

namespace Core {

class gzfilebuf : public std::streambuf {
public:
    gzfilebuf() = default;
    ~gzfilebuf() override;
    gzfilebuf(const gzfilebuf&) = delete;
    gzfilebuf& operator=(const gzfilebuf&) = delete;

    bool is_open() const { return file_ != nullptr; }
    gzfilebuf* open(const char* name, std::ios::openmode mode);
    gzfilebuf* attach(int fd, std::ios::openmode mode);
    gzfilebuf* close();
    int setcompression(int level, int strategy = Z_DEFAULT_STRATEGY);
    // True once zlib reported corrupt or truncated data while reading.
    bool corrupt() const { return corrupt_; }
    // An upper bound on the bytes that reading can still deliver: what is buffered plus
    // the most the rest of the compressed file can expand to. Empty when the file is not
    // a regular file (its size is unknown) or is not open for reading.
    std::optional<uint64_t> maxBytesLeft() const;

protected:
    std::streambuf* setbuf(char* p, std::streamsize n) override;
    int sync() override;
    std::streamsize showmanyc() override;
    int_type underflow() override;
    int_type overflow(int_type c = traits_type::eof()) override;
    std::streamsize xsgetn(char* s, std::streamsize n) override; // large reads bypass the buffer

private:
    static bool open_mode(std::ios::openmode mode, char* gzmode);
    void enable_buffer();
    void disable_buffer();
    int read_file(char* to, unsigned size);
    void note_file_size(int fd);
    void note_file_size(const char* name);

    gzFile file_ = nullptr;
    std::ios::openmode io_mode_{};
    char* buffer_ = nullptr;
    std::streamsize buffer_size_ = 512;
    bool own_buffer_ = true;
    bool corrupt_ = false;
    std::optional<uint64_t> file_size_; // of a regular file opened for reading
};

class gzifstream : public std::istream {
public:
    gzifstream();
    explicit gzifstream(const char* name, std::ios::openmode mode = std::ios::in);
    explicit gzifstream(int fd, std::ios::openmode mode = std::ios::in);

    gzfilebuf* rdbuf() const { return const_cast<gzfilebuf*>(&buf_); }
    bool is_open() const { return buf_.is_open(); }
    void open(const char* name, std::ios::openmode mode = std::ios::in);
    void attach(int fd, std::ios::openmode mode = std::ios::in);
    void close();

private:
    gzfilebuf buf_;
};

class gzofstream : public std::ostream {
public:
    gzofstream();
    explicit gzofstream(const char* name, std::ios::openmode mode = std::ios::out);
    explicit gzofstream(int fd, std::ios::openmode mode = std::ios::out);

    gzfilebuf* rdbuf() const { return const_cast<gzfilebuf*>(&buf_); }
    bool is_open() const { return buf_.is_open(); }
    void open(const char* name, std::ios::openmode mode = std::ios::out);
    void attach(int fd, std::ios::openmode mode = std::ios::out);
    void close();

private:
    gzfilebuf buf_;
};

} // namespace Core
