/*
 * Puts a standard stream buffer over a zlib gzFile, with two thin stream classes that turn its
 * null results into failbit. Reads go through underflow or, for large blocks, xsgetn, and both end
 * in read_file, which records damage. Writes collect in the put area until overflow hands them to
 * gzwrite; sync is overflow without a character. One array serves as both get and put area, which
 * works because a file is opened for reading or for writing, not both. Write errors can surface as
 * late as close, so a writer has to call it and test the stream.
 */
#include "Core/container/GzStream.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Core {

gzfilebuf::~gzfilebuf()
{
    close(); // an attached descriptor was duplicated, so the caller's stays open
    // Still needed after close, which returns early when no file is open: setbuf may have
    // allocated a buffer by then.
    disable_buffer();
}

// Accepts in, out, out with trunc, and out with app; other combinations of these four flags are
// refused. For example, out | trunc | binary gives "wb", and out | app gives "a".
bool gzfilebuf::open_mode(std::ios::openmode mode, char* gzmode)
{
    const bool in = mode & std::ios::in, out = mode & std::ios::out;
    const bool trunc = mode & std::ios::trunc, app = mode & std::ios::app;
    const char* m = nullptr;
    if (!in && out && !trunc && !app)
        m = "w";
    else if (!in && out && !trunc && app)
        m = "a";
    else if (!in && out && trunc && !app)
        m = "w";
    else if (in && !out && !trunc && !app)
        m = "r";
    if (!m)
        return false;
    std::strcpy(gzmode, m);
    if (mode & std::ios::binary)
        std::strcat(gzmode, "b");
    return true;
}

gzfilebuf* gzfilebuf::open(const char* name, std::ios::openmode mode)
{
    char gzmode[6];
    if (is_open() || ((mode & std::ios::in) && (mode & std::ios::out)) || !open_mode(mode, gzmode))
        return nullptr;
    file_ = gzopen(name, gzmode);
    if (!file_)
        return nullptr;
    note_file_size(name);
    enable_buffer();
    io_mode_ = mode;
    return this;
}

// The duplicate shares its file offset with the caller's descriptor, so reading or writing here
// moves the caller's position too.
gzfilebuf* gzfilebuf::attach(int fd, std::ios::openmode mode)
{
    char gzmode[6];
    if (is_open() || ((mode & std::ios::in) && (mode & std::ios::out)) || !open_mode(mode, gzmode))
        return nullptr;
    // zlib closes the descriptor it is given; hand it a duplicate so the caller's stays open.
    const int own = ::dup(fd);
    if (own < 0)
        return nullptr;
    file_ = gzdopen(own, gzmode);
    if (!file_) {
        ::close(own);
        // A failed gzdopen has not taken over the duplicate, so it is closed by hand above.
        return nullptr;
    }
    note_file_size(own);
    enable_buffer();
    io_mode_ = mode;
    return this;
}

// A failing step is remembered but does not stop the later ones, so the file is released either
// way. Returns null on failure and also when nothing was open. The destructor drops this result.
gzfilebuf* gzfilebuf::close()
{
    if (!is_open())
        return nullptr;
    // Must come before the gzip stream is finished, as the put area may still hold bytes zlib has
    // not seen. On a file open for reading that area is empty and this succeeds.
    bool failed = sync() == -1;
    // zlib forgets a failed final write by the time gzclose returns, so test it here.
    if ((io_mode_ & std::ios::out) && gzflush(file_, Z_FINISH) != Z_OK)
        failed = true;
    if (gzclose(file_) < 0)
        failed = true;
    file_ = nullptr;
    file_size_.reset();
    disable_buffer();
    return failed ? nullptr : this;
}

void gzfilebuf::note_file_size(int fd)
{
    struct stat st;
    file_size_.reset();
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        file_size_ = static_cast<uint64_t>(st.st_size);
}

void gzfilebuf::note_file_size(const char* name)
{
    struct stat st;
    file_size_.reset();
    if (::stat(name, &st) == 0 && S_ISREG(st.st_mode))
        file_size_ = static_cast<uint64_t>(st.st_size);
}

// With nothing read yet from a 1000-byte file, the bound is 0 + 1000 * 1032 + 65536 = 1097536
// bytes.
std::optional<uint64_t> gzfilebuf::maxBytesLeft() const
{
    if (!is_open() || !(io_mode_ & std::ios::in) || !file_size_)
        return std::nullopt;
    // Deflate expands at most 1032:1. zlib may also hold up to two of its 8 KiB buffers of
    // inflated output and a match in progress; the slack covers those.
    constexpr uint64_t maxRatio = 1032, slack = 64 * 1024;
    // Counts compressed bytes from the start of the file, so a descriptor attached part way
    // through is measured correctly. An error value of -1 counts as 0, which only loosens the
    // bound.
    const auto offset = gzoffset(file_);
    const uint64_t consumed = offset > 0 ? static_cast<uint64_t>(offset) : 0;
    // The size dates from opening; if the file has grown since, the unsigned difference would wrap
    // without this test.
    const uint64_t compressedLeft = *file_size_ > consumed ? *file_size_ - consumed : 0;
    const uint64_t buffered = gptr() ? static_cast<uint64_t>(egptr() - gptr()) : 0;
    return buffered + compressedLeft * maxRatio + slack;
}

// Bytes still in the put area have not reached zlib, so they are compressed with the new settings.
int gzfilebuf::setcompression(int level, int strategy)
{
    return gzsetparams(file_, level, strategy);
}

// Leaves the get area empty, so the first read goes to underflow. A null put area marks unbuffered
// output, and overflow then writes each character directly.
void gzfilebuf::enable_buffer()
{
    if (own_buffer_ && !buffer_) {
        if (buffer_size_ > 0) {
            buffer_ = new char[buffer_size_];
            setg(buffer_, buffer_, buffer_);
            setp(buffer_, buffer_ + buffer_size_ - 1); // the last slot takes overflow's character
        } else {
            // Reading needs room for at least one character even when unbuffered.
            buffer_size_ = 1;
            buffer_ = new char[1];
            setg(buffer_, buffer_, buffer_);
            setp(nullptr, nullptr); // unbuffered output
        }
    } else {
        setg(buffer_, buffer_, buffer_);
        if (buffer_ && buffer_size_ > 1)
            setp(buffer_, buffer_ + buffer_size_ - 1);
        else
            setp(nullptr, nullptr);
    }
}

void gzfilebuf::disable_buffer()
{
    if (own_buffer_ && buffer_) {
        // Puts back the 0 that enable_buffer turned into 1; otherwise the next enable_buffer would
        // set up a put area and lose the unbuffered mode.
        if (!pbase())
            buffer_size_ = 0;
        delete[] buffer_;
        buffer_ = nullptr;
        setg(nullptr, nullptr, nullptr);
        setp(nullptr, nullptr);
    } else {
        setg(buffer_, buffer_, buffer_);
        if (buffer_)
            setp(buffer_, buffer_ + buffer_size_ - 1);
        else
            setp(nullptr, nullptr);
    }
}

std::streambuf* gzfilebuf::setbuf(char* p, std::streamsize n)
{
    // Pending output lives in the old buffer and has to be written before that is replaced.
    if (sync() == -1)
        return nullptr;
    if (!p || n == 0) {
        disable_buffer();
        // disable_buffer leaves a caller's array in place, and enable_buffer allocates only when
        // this is null.
        buffer_ = nullptr;
        buffer_size_ = 0;
        own_buffer_ = true;
        enable_buffer();
    } else {
        disable_buffer();
        buffer_ = p;
        buffer_size_ = n;
        // The array stays the caller's: it is not deleted here and must outlive its use by this
        // object.
        own_buffer_ = false;
        enable_buffer();
    }
    return this;
}

int gzfilebuf::sync()
{
    return traits_type::eq_int_type(overflow(), traits_type::eof()) ? -1 : 0;
}

std::streamsize gzfilebuf::showmanyc()
{
    if (!is_open() || !(io_mode_ & std::ios::in))
        return -1;
    if (gptr() && gptr() < egptr())
        return egptr() - gptr();
    // Zero means unknown, not the end: a read may still deliver data.
    return 0;
}

// A file cut short can make gzread return 0, just like a proper end, so gzerror has to tell the
// two apart.
int gzfilebuf::read_file(char* to, unsigned size)
{
    const int got = gzread(file_, to, size);
    if (got <= 0) {
        int error = Z_OK;
        gzerror(file_, &error);
        if (got < 0 || (error != Z_OK && error != Z_STREAM_END))
            corrupt_ = true;
    }
    return got;
}

gzfilebuf::int_type gzfilebuf::underflow()
{
    if (gptr() && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!is_open() || !(io_mode_ & std::ios::in))
        return traits_type::eof();
    const int got = read_file(buffer_, static_cast<unsigned>(buffer_size_));
    if (got <= 0) {
        setg(buffer_, buffer_, buffer_);
        return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(*gptr());
}

// With 100 bytes buffered of 512, a request for 1000 copies 100 and reads the other 900 directly;
// a request for 300 takes its last 200 through a refill.
std::streamsize gzfilebuf::xsgetn(char* s, std::streamsize n)
{
    std::streamsize done = 0;
    // First what is already buffered, then large remainders straight from zlib.
    const std::streamsize buffered = gptr() ? egptr() - gptr() : 0;
    if (buffered > 0) {
        const std::streamsize take = buffered < n ? buffered : n;
        std::memcpy(s, gptr(), static_cast<size_t>(take));
        gbump(static_cast<int>(take));
        done = take;
    }
    if (done == n)
        return done;
    if (n - done < buffer_size_)
        return done + std::streambuf::xsgetn(s + done, n - done);
    if (!is_open() || !(io_mode_ & std::ios::in))
        return done;
    while (done < n) {
        // gzread returns its count as an int, so larger requests are split.
        const std::streamsize want = n - done < INT_MAX ? n - done : INT_MAX;
        const int got = read_file(s + done, static_cast<unsigned>(want));
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

// With the default 512 bytes, the put area ends at slot 511; the character that does not fit goes
// there and all 512 are written at once.
gzfilebuf::int_type gzfilebuf::overflow(int_type c)
{
    const bool isChar = !traits_type::eq_int_type(c, traits_type::eof());
    if (pbase()) {
        // After a failed write of a full buffer, pptr stands one past epptr. Refusing here keeps
        // the next character from landing beyond the array.
        if (pptr() > epptr() || pptr() < pbase())
            return traits_type::eof();
        if (isChar) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        const int n = static_cast<int>(pptr() - pbase());
        if (n > 0) {
            if (!is_open() || !(io_mode_ & std::ios::out))
                return traits_type::eof();
            if (gzwrite(file_, pbase(), static_cast<unsigned>(n)) < n)
                return traits_type::eof();
            // Empties the put area but keeps its limit, so the spare slot stays reserved.
            setp(pbase(), epptr());
        }
    } else if (isChar) {
        if (!is_open() || !(io_mode_ & std::ios::out))
            return traits_type::eof();
        const char ch = traits_type::to_char_type(c);
        if (gzwrite(file_, &ch, 1) < 1)
            return traits_type::eof();
    }
    return isChar ? c : traits_type::not_eof(c);
}

// The base is built before buf_ exists, so it starts with null; init then attaches the buffer and
// clears the badbit this caused.
gzifstream::gzifstream() : std::istream(nullptr) { std::istream::init(&buf_); }
gzifstream::gzifstream(const char* name, std::ios::openmode mode) : gzifstream() { open(name, mode); }
gzifstream::gzifstream(int fd, std::ios::openmode mode) : gzifstream() { attach(fd, mode); }

void gzifstream::open(const char* name, std::ios::openmode mode)
{
    // The in flag is added to the caller's mode, so passing out as well makes the open fail.
    // Success clears errors left from earlier use.
    if (!buf_.open(name, mode | std::ios::in))
        setstate(std::ios::failbit);
    else
        clear();
}

void gzifstream::attach(int fd, std::ios::openmode mode)
{
    if (!buf_.attach(fd, mode | std::ios::in))
        setstate(std::ios::failbit);
    else
        clear();
}

void gzifstream::close()
{
    if (!buf_.close())
        setstate(std::ios::failbit);
}

gzofstream::gzofstream() : std::ostream(nullptr) { std::ostream::init(&buf_); }
gzofstream::gzofstream(const char* name, std::ios::openmode mode) : gzofstream() { open(name, mode); }
gzofstream::gzofstream(int fd, std::ios::openmode mode) : gzofstream() { attach(fd, mode); }

void gzofstream::open(const char* name, std::ios::openmode mode)
{
    if (!buf_.open(name, mode | std::ios::out))
        setstate(std::ios::failbit);
    else
        clear();
}

void gzofstream::attach(int fd, std::ios::openmode mode)
{
    if (!buf_.attach(fd, mode | std::ios::out))
        setstate(std::ios::failbit);
    else
        clear();
}

// Sets failbit when the last bytes could not be written, and also when no file was open.
void gzofstream::close()
{
    if (!buf_.close())
        setstate(std::ios::failbit);
}

} // namespace Core
