// Loading a 50 MB container of 200 resources, plain and gzip, beside the floors of a bare
// fread of the same file and a bare zlib gzread of the compressed one, each into one reused
// buffer and into fresh per-resource buffers.
#include "Core/stream/ClassRegistry.h"
#include "Core/container/PPCFormat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

constexpr int resourceCount = 200;
constexpr uint32_t resourceSize = 50u * 1024 * 1024 / resourceCount;

struct Files {
    std::string plain, gz;
    size_t plainSize = 0;
    Files()
    {
        Core::ClassRegistry::instance().registerCoreClasses();
        const auto dir = std::filesystem::temp_directory_path() / "bench_container";
        std::filesystem::create_directories(dir);
        plain = (dir / "big.ppc").string();
        gz = (dir / "big.ppz").string();

        Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
        std::mt19937 rng(1);
        std::vector<uint8_t> bytes(resourceSize);
        for (int i = 0; i < resourceCount; ++i) {
            for (auto& b : bytes)
                b = static_cast<uint8_t>(rng() % 16); // compresses about 2:1, like image data
            Core::Ref<Core::Resource> r(new Core::Resource);
            r->setName("resource" + std::to_string(i));
            r->setData(bytes.data(), resourceSize);
            c->add(r);
        }
        c->save(plain);
        c->save(gz);
        plainSize = std::filesystem::file_size(plain);
    }
};

const Files& files()
{
    static Files f;
    return f;
}

// Loads the container at `path`; throughput counts the plain bytes whatever the file holds.
void loadContainer(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
        c->load(path);
        benchmark::DoNotOptimize(c->find("resource199"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files().plainSize));
}

void BM_LoadPlain(benchmark::State& state)
{
    loadContainer(state, files().plain);
}

void BM_FreadFloor(benchmark::State& state)
{
    const Files& f = files();
    std::vector<char> buffer(f.plainSize);
    for (auto _ : state) {
        FILE* file = std::fopen(f.plain.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
        std::fclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.plainSize));
}

// Reads the resources' bytes through `read` into a fresh buffer each, as a loader must:
// first touches of new memory (page faults) dominate, so this is the floor a real load can
// reach.
template <class Read>
void readIntoFreshBuffers(Read read)
{
    std::vector<std::unique_ptr<char[]>> buffers;
    for (int i = 0; i < resourceCount; ++i) {
        buffers.emplace_back(new char[resourceSize]);
        benchmark::DoNotOptimize(read(buffers.back().get(), resourceSize));
    }
}

void BM_FreadFreshBuffersFloor(benchmark::State& state)
{
    for (auto _ : state) {
        FILE* file = std::fopen(files().plain.c_str(), "rb");
        readIntoFreshBuffers([file](char* to, unsigned size) { return std::fread(to, 1, size, file); });
        std::fclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files().plainSize));
}

void BM_LoadGzip(benchmark::State& state)
{
    loadContainer(state, files().gz);
}

void BM_GzreadFloor(benchmark::State& state)
{
    const Files& f = files();
    std::vector<char> buffer(f.plainSize);
    for (auto _ : state) {
        gzFile file = gzopen(f.gz.c_str(), "rb");
        benchmark::DoNotOptimize(gzread(file, buffer.data(), static_cast<unsigned>(buffer.size())));
        gzclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.plainSize));
}

void BM_GzreadFreshBuffersFloor(benchmark::State& state)
{
    for (auto _ : state) {
        gzFile file = gzopen(files().gz.c_str(), "rb");
        readIntoFreshBuffers([file](char* to, unsigned size) { return gzread(file, to, size); });
        gzclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files().plainSize));
}

BENCHMARK(BM_LoadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadFreshBuffersFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzreadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzreadFreshBuffersFloor)->Unit(benchmark::kMillisecond);

} // namespace
