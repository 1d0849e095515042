// PPCFormat: the resource container in memory, read from and written to "PPFS" files,
// plain or gzip-compressed (any name containing ".ppz").
//
// File: "PPFS", version 0x10, flags 0, entry count (u32 LE), then one resource object
// frame per entry. Entries are written in ascending load order and read in file order.
// Reading starts the show's memory account afresh (Core/budget/MemoryBudget.h).
#pragma once

#include "Core/container/ProgressCallback.h"
#include "Core/container/Resource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Core {

class PPCFormat : public virtual Streamable {
public:
    struct Header {
        char magic[4] = {0, 0, 0, 0};
        uint8_t version = 0;
        uint8_t flags = 0;
        uint32_t count = 0;
    };
    struct Entry {
        std::string name;    // the resource's name when it was added; lookups use this copy
        uint32_t offset = 0; // stream position of the frame while writing; never stored
        Ref<Resource> resource;
    };

    static constexpr uint8_t version = 0x10;

    PPCFormat() = default;

    // Takes ownership of both (either may be null).
    void setProgressCallbacks(std::unique_ptr<ProgressCallback> read,
                              std::unique_ptr<ProgressCallback> write);

    void load(const std::string& fileName);
    void save(const std::string& fileName);
    void read(std::istream& in) override;
    void write(std::ostream& out) override; // sorts the entries by load order first

    void add(const Ref<Resource>& resource); // no-op for null or a resource already held
    void remove(const Ref<Resource>& resource);
    bool contains(const Ref<Resource>& resource) const;
    Ref<Resource> find(const std::string& name) const;
    void forEach(const std::function<void(const Ref<Resource>&)>& f) const;
    void clear() { entries_.clear(); }
    void sortByOrder();

    // Reads a whole file into the resource, names it after the path's last
    // backslash-separated part and adds it. Throws "unable to import resource".
    bool importFile(const Ref<Resource>& resource, const std::string& path);
    Ref<Resource> importFile(const std::string& path);

    const std::string& getFileName() const { return fileName_; }
    const Header& getHeader() const { return header_; }
    const std::vector<Entry>& getEntries() const { return entries_; }

private:
    std::string fileName_ = "default.ppc";
    Header header_;
    std::vector<Entry> entries_;
    std::unique_ptr<ProgressCallback> readCallback_;
    std::unique_ptr<ProgressCallback> writeCallback_;
};

} // namespace Core
