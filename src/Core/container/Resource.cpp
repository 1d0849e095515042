#include "Core/container/Resource.h"

#include "Core/stream/Stream.h"

#include <cstring>
#include <optional>
#include <ostream>

namespace Core {

void Resource::read(std::istream& in)
{
    PropertyList::read(in);
    name_ = readString(in);
    const uint32_t size = readU32(in);
    if (size == 0)
        return;
    // A stream that ends inside the data is an error here and now: the last entry of a
    // container would otherwise be accepted with bytes that were never read. A size past
    // the stream's end is that error, named by readBytes; any other is counted first.
    const std::string what = "resource \"" + name_ + "\" data";
    MemoryBudget::Reservation memory;
    const std::optional<uint64_t> left = maxBytesLeft(in);
    if (!left || *left >= size)
        memory.reserve(size, what + " of " + std::to_string(size) + " bytes");
    setData(readBytes(in, size, what, "the file is cut short inside this resource"), size);
    memory_ = std::move(memory);
}

void Resource::write(std::ostream& out)
{
    PropertyList::write(out);
    writeString(out, name_);
    writeU32(out, data_ ? size_ : 0);
    if (data_ && size_ > 0)
        out.write(reinterpret_cast<const char*>(data_.get()), size_);
}

void Resource::setData(std::unique_ptr<uint8_t[]> data, uint32_t size)
{
    data_ = std::move(data);
    size_ = data_ ? size : 0;
    memory_.release();
}

void Resource::setData(const void* bytes, uint32_t size)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    if (size)
        std::memcpy(copy.get(), bytes, size);
    setData(std::move(copy), size);
}

} // namespace Core
