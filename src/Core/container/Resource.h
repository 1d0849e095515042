// Resource: one named entry of the container: raw bytes, properties and a load
// order. Subclasses turn their bytes into library objects when they are read. Bytes read
// from a stream are on the show's memory account while the resource holds them, reserved
// before they are taken (a gzip'd container's inflated bytes may be a thousand times the
// file's).
// Stream form: property list, name, size, data bytes.
#pragma once

#include "Core/budget/MemoryBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/container/PropertyList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Core {

class Resource : public PropertyList {
public:
    Resource() = default;

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // Takes ownership of the bytes (off the account: they are the caller's, not a file's).
    void setData(std::unique_ptr<uint8_t[]> data, uint32_t size);
    void setData(const void* bytes, uint32_t size); // copies
    const uint8_t* getData() const { return data_.get(); }
    uint32_t getSize() const { return size_; }

    void setOrder(int32_t order) { order_ = order > 0 ? order : 0; }
    int32_t getOrder() const { return order_; }

    bool operator<(const Ref<Resource>& other) const { return order_ < other->order_; }

private:
    int32_t order_ = 0;
    std::string name_;
    std::unique_ptr<uint8_t[]> data_;
    uint32_t size_ = 0;
    MemoryBudget::Reservation memory_; // the bytes read, while they are held
};

using ResourceCreator = CreatorOf<Resource>;

} // namespace Core
