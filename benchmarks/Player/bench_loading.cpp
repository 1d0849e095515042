// Reading a gzip container of 100,000 empty resources, in one run:
//   LoadWithLoadingBar: with the loading bar drawn into a window as the player does;
//   LoadWithoutProgress: the same read with no progress callback, the floor.
// LoadWithLoadingBar / LoadWithoutProgress is what the bar costs a load of many small
// resources.
#include "Player/support/ManyResources.h"
#include "Player/ReadProgress.h"

#include "Core/container/PPCFormat.h"
#include "Rend/ApplicationAdapter.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr uint32_t kResources = 100000;

class LoadingWindow : public Rend::ApplicationAdapter {
public:
    void onIdle(float) override {}
};

// The window the bar draws into; opens on first use, closes with the process.
LoadingWindow& window()
{
    static std::unique_ptr<LoadingWindow> shared = [] {
        auto made = std::make_unique<LoadingWindow>();
        made->open();
        return made;
    }();
    return *shared;
}

const std::string& containerPath()
{
    static const std::string path = [] {
        const std::string made = (std::filesystem::temp_directory_path() /
                                  ("loading-bench-" + std::to_string(getpid()) + ".ppz"))
                                     .string();
        PlayerTest::saveGzip(made, PlayerTest::emptyResourcesContainer(kResources, kResources));
        std::atexit([] { std::remove(containerPath().c_str()); });
        // The heap keeps what a read freed, and one read comes before any timing, so that
        // neither case pays for growing the heap again (page faults would swamp the figures).
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        Core::Ref<Core::PPCFormat>(new Core::PPCFormat)->load(made);
        return made;
    }();
    return path;
}

void load(benchmark::State& state, bool withBar)
{
    window();
    const std::string& path = containerPath();
    for (auto _ : state) {
        Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
        ReadProgress* bar = nullptr;
        if (withBar) {
            auto progress = std::make_unique<ReadProgress>();
            bar = progress.get();
            container->setProgressCallbacks(std::move(progress), nullptr);
        }
        container->load(path);
        if (bar)
            bar->finish();
        benchmark::DoNotOptimize(container->getEntries().size());
    }
    state.SetItemsProcessed(state.iterations() * kResources);
}

void LoadWithLoadingBar(benchmark::State& state) { load(state, true); }
void LoadWithoutProgress(benchmark::State& state) { load(state, false); }

BENCHMARK(LoadWithLoadingBar)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadWithoutProgress)->Unit(benchmark::kMillisecond);

} // namespace
