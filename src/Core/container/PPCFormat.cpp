#include "Core/container/PPCFormat.h"

#include "Core/ErrorContext.h"
#include "Core/budget/MemoryBudget.h"
#include "Core/container/GzStream.h"
#include "Core/container/ResourceHeader.h"
#include "Core/stream/Stream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Core {

namespace {

bool isCompressedName(const std::string& name)
{
    return name.find(".ppz") != std::string::npos;
}

bool isDirectory(const std::string& name)
{
    std::error_code ec;
    return std::filesystem::is_directory(name, ec);
}

// Why a file that was to be read could not be opened, in words.
std::string whyUnopened(const std::string& name)
{
    std::error_code ec;
    if (isDirectory(name))
        return "it is a folder, not a file";
    if (!std::filesystem::exists(name, ec))
        return "there is no such file";
    return "it cannot be read";
}

std::string entryLabel(uint32_t index, uint32_t count)
{
    return "entry " + std::to_string(index + 1) + " of " + std::to_string(count);
}

// One entry's frame. The resource is made here rather than by readObject (the frame is the
// same), so that a failing read can be told by the resource's name, read before its
// content, or else by its position. An entry is the top of its object tree, so it needs no
// nesting guard of its own; the objects inside it are read through the registry's.
Ref<Resource> readEntry(std::istream& in, uint32_t index, uint32_t count)
{
    const std::string className = readString(in);
    Ref<Resource> resource;
    if (in)
        resource = refCast<Resource>(ClassRegistry::instance().create(className));
    if (!resource) {
        const std::string found =
            in ? "its class \"" + className + "\" is no kind of resource this player knows" : "the file ends before it";
        throw std::runtime_error("unable to read " + typeName(typeid(Resource)) + " but found " +
                                 typeName(typeid(Streamable*)) + " (" + entryLabel(index, count) + ": " + found + ")");
    }
    try {
        resource->read(in);
    } catch (...) {
        // An error at the end of the file says so, unless its own message already explains.
        const std::string& name = resource->getName();
        rethrowWithContext(name.empty() ? entryLabel(index, count) : "resource \"" + name + "\"",
                           in ? "" : "the file is cut short inside this resource");
    }
    // A stream that ended inside the entry reads as zeros; never accept that as content.
    if (!in) {
        const std::string& name = resource->getName();
        throw std::runtime_error("Truncated entry " + std::to_string(index + 1) + " of " + std::to_string(count) +
                                 (name.empty() ? "" : " \"" + name + "\"") + " (the file ends inside it)");
    }
    return resource;
}

} // namespace

void PPCFormat::setProgressCallbacks(std::unique_ptr<ProgressCallback> read,
                                     std::unique_ptr<ProgressCallback> write)
{
    readCallback_ = std::move(read);
    writeCallback_ = std::move(write);
}

void PPCFormat::load(const std::string& fileName)
{
    // Every message of the read gains the file's name here, the one place that knows it.
    try {
        const bool compressed = isCompressedName(fileName);
        const std::string failure = std::string(compressed ? "Unable to open PPZ file" : "Unable to open PPC file") +
                                    " (" + whyUnopened(fileName) + ")";
        if (isDirectory(fileName))
            throw std::runtime_error(failure);
        if (compressed) {
            gzifstream in(fileName.c_str(), std::ios::in | std::ios::binary);
            if (!in.is_open())
                throw std::runtime_error(failure);
            try {
                read(in);
                in.peek(); // run to the end so the gzip trailer's checksum is verified
            } catch (const std::runtime_error&) {
                if (!in.rdbuf()->corrupt())
                    throw;
            }
            if (in.rdbuf()->corrupt())
                throw std::runtime_error("Corrupt PPZ file (its compressed data is damaged or cut short)");
        } else {
            std::ifstream in(fileName, std::ios::in | std::ios::binary);
            if (!in.is_open())
                throw std::runtime_error(failure);
            read(in);
        }
    } catch (...) {
        rethrowWithContext(fileName);
    }
    fileName_ = fileName;
}

void PPCFormat::save(const std::string& fileName)
{
    const bool compressed = isCompressedName(fileName);
    auto failure = [&] {
        return std::runtime_error((compressed ? "Unable to open PPZ file " : "Unable to open PPC file ") +
                                  fileName);
    };
    if (compressed) {
        gzofstream out(fileName.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
        if (!out.is_open())
            throw failure();
        write(out);
        out.close();
        if (!out)
            throw std::runtime_error("Unable to write PPZ file " + fileName);
    } else {
        std::ofstream out(fileName, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!out.is_open())
            throw failure();
        write(out);
        out.close();
        if (!out)
            throw std::runtime_error("Unable to write PPC file " + fileName);
    }
    fileName_ = fileName;
}

void PPCFormat::read(std::istream& in)
{
    entries_.clear();
    MemoryBudget::reset(); // a show read afresh: what earlier ones hold is not its to count
    Header header;
    in.read(header.magic, 4);
    const bool empty = in.gcount() == 0;
    header.version = readByte(in);
    header.flags = readByte(in);
    header.count = readU32(in);
    header_ = header;

    if (std::memcmp(header.magic, "PPFS", 4) != 0)
        throw std::runtime_error(std::string("Unknown file type (not a show container: ") +
                                 (empty ? "the file is empty)" : "it does not start with the header \"PPFS\")"));
    if (!in)
        throw std::runtime_error("Truncated file header (the file ends inside its first 10 bytes)");
    if (header.version != version)
        throw std::runtime_error("Unsupported file version (" + describeVersion(header.version, version) + ")");
    if (header.flags != 0)
        throw std::runtime_error("Unsupported file properties (" + describeFlags(header.flags) + ")");

    for (uint32_t i = 0; i < header.count; ++i) {
        Ref<Resource> resource = readEntry(in, i, header.count);
        // Just made by the read, so not held yet: no search (it would make a long read quadratic).
        entries_.push_back(Entry{resource->getName(), 0, resource});
        if (readCallback_)
            readCallback_->progress(static_cast<float>(double(i) / double(header.count)));
    }
}

void PPCFormat::write(std::ostream& out)
{
    std::memcpy(header_.magic, "PPFS", 4);
    header_.version = version;
    header_.flags = 0;
    header_.count = static_cast<uint32_t>(entries_.size());
    out.write(header_.magic, 4);
    writeByte(out, header_.version);
    writeByte(out, header_.flags);
    writeU32(out, header_.count);

    sortByOrder();
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].offset = static_cast<uint32_t>(static_cast<std::streamoff>(out.tellp()));
        writeObject(out, entries_[i].resource);
        if (writeCallback_)
            writeCallback_->progress(static_cast<float>(double(i) / double(entries_.size())));
    }
}

void PPCFormat::add(const Ref<Resource>& resource)
{
    if (resource && !contains(resource))
        entries_.push_back(Entry{resource->getName(), 0, resource});
}

void PPCFormat::remove(const Ref<Resource>& resource)
{
    if (!resource)
        return;
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.resource == resource; });
    if (it != entries_.end())
        entries_.erase(it);
}

bool PPCFormat::contains(const Ref<Resource>& resource) const
{
    if (!resource)
        return true;
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.resource == resource; });
}

Ref<Resource> PPCFormat::find(const std::string& name) const
{
    for (const Entry& e : entries_)
        if (e.name == name)
            return e.resource;
    return Ref<Resource>();
}

void PPCFormat::forEach(const std::function<void(const Ref<Resource>&)>& f) const
{
    for (const Entry& e : entries_)
        f(e.resource);
}

void PPCFormat::sortByOrder()
{
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return *a.resource < b.resource; });
}

bool PPCFormat::importFile(const Ref<Resource>& resource, const std::string& path)
{
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open() || isDirectory(path))
        throw std::runtime_error("unable to import resource");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || size > std::streamoff(UINT32_MAX))
        throw std::runtime_error("unable to import resource");
    const auto bytes = static_cast<uint32_t>(size);
    resource->setData(readBytes(in, bytes, "import of " + path), bytes);
    const size_t slash = path.find_last_of('\\');
    resource->setName(slash == std::string::npos ? path : path.substr(slash + 1));
    add(resource);
    return true;
}

Ref<Resource> PPCFormat::importFile(const std::string& path)
{
    Ref<Resource> resource(new Resource());
    importFile(resource, path);
    return resource;
}

} // namespace Core
