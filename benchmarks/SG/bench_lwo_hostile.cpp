// Hostile LWO2 objects loaded as the player loads a mesh resource: the reader, its
// post-processing and the conversion. The layer bomb is 68 KB naming 4,096 empty layers and
// 1,024 surfaces with a planar image map each (4 million layer-surface pairs); its load
// should stay within about 1 s and 64 bytes per input byte plus 64 MB. Reported per input
// byte: the time ("s_per_byte") and the peak growth of the resident set during the first
// load ("peak_per_byte", with "peak_MB" the whole).
#include "Core/container/Property.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/mesh/MeshResource.h"
#include "SG/support/LwoFixtures.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <string>

namespace {

// A line "<key>: <n> kB" of /proc/self/status, in bytes; 0 when absent.
double statusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::stod(line.substr(key.size() + 1)) * 1024;
    return 0;
}

// The resident set's peak growth while `work` runs: the heap is trimmed and the kernel's
// high-water mark reset first, so what earlier work left behind does not count. -1 where
// the mark cannot be reset.
template <typename Work>
double peakGrowth(Work work)
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::flush;
    const bool reset = bool(clear);
    const double before = statusBytes("VmRSS");
    work();
    return reset ? statusBytes("VmHWM") - before : -1;
}

void BM_LwoLayerBomb(benchmark::State& state)
{
    const std::vector<uint8_t> bytes =
        LwoFixtures::emptyLayersWithProjectedSurfaces(uint32_t(state.range(0)), uint32_t(state.range(1)));
    Core::Ref<SG::MeshResource> resource(new SG::MeshResource());
    resource->setName("bomb.lwo");
    resource->setData(bytes.data(), uint32_t(bytes.size()));
    SG::MeshLibrary& library = SG::MeshLibrary::instance();
    bool loaded = true;
    auto load = [&] {
        Core::Ref<SG::Mesh> mesh = library.loadLWO(Core::Ref<Core::Resource>(resource));
        loaded = loaded && mesh;
        library.remove(mesh);
    };
    const double peak = peakGrowth(load);
    for (auto _ : state)
        load();
    if (!loaded)
        state.SkipWithError("the object did not load");
    const double size = double(bytes.size());
    state.counters["bytes"] = size;
    state.counters["s_per_byte"] =
        benchmark::Counter(size, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_per_byte"] = peak / size;
    state.counters["peak_MB"] = peak / 1e6;
    Rend::ShaderLibrary::destroyInstance();
}

} // namespace

BENCHMARK(BM_LwoLayerBomb)->Args({4096, 1024})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
