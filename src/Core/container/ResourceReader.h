// ResourceReader / ResourceWriter: the container interfaces the application uses,
// with their one implementation over PPCFormat.
#pragma once

#include "Core/container/PPCFormat.h"

#include <string>

namespace Core {

class ResourceReader : public Countable {
public:
    virtual void open(const std::string& fileName) = 0;
    virtual void close() = 0;
    virtual Ref<Resource> get(const std::string& name) = 0;
};

class ResourceWriter : public Countable {
public:
    virtual void open(const std::string& fileName) = 0;
    virtual void save() = 0;
    virtual void add(const Ref<Resource>& resource) = 0;
};

class ResourceReaderPPC : public ResourceReader {
public:
    explicit ResourceReaderPPC(Ref<PPCFormat> container) : container_(std::move(container)) {}
    void open(const std::string& fileName) override { container_->load(fileName); }
    void close() override {} // the resources stay in the container
    Ref<Resource> get(const std::string& name) override { return container_->find(name); }

private:
    Ref<PPCFormat> container_;
};

class ResourceWriterPPC : public ResourceWriter {
public:
    explicit ResourceWriterPPC(Ref<PPCFormat> container) : container_(std::move(container)) {}
    // Reads the existing container of that name so resources can be added to it.
    void open(const std::string& fileName) override { container_->load(fileName); }
    void save() override { container_->save(container_->getFileName()); }
    void add(const Ref<Resource>& resource) override { container_->add(resource); }

private:
    Ref<PPCFormat> container_;
};

} // namespace Core
