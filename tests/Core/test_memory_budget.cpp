// The show's memory account: reservations up to the byte budget and no further, given back
// when their holder goes, started afresh when a container is read; and a spectrum history
// reserved before it is taken, so 20,000 of the longest are refused before they are held.
#include "Core/budget/FrameBudget.h"
#include "Core/budget/MemoryBudget.h"
#include "Core/container/PPCFormat.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/VariableMap.h"
#include "Math/FFTFunction.h"
#include "ParamsFixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using Core::MemoryBudget;
using Core::Ref;

constexpr double kHistoryBytes = Math::FFTFunction::maxHistoryLength * sizeof(float);

class MemoryBudgetTest : public ParamsTest {
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        MemoryBudget::reset();
    }
    void TearDown() override
    {
        Core::FrameBudget::setScale(1);
        MemoryBudget::reset();
        ParamsTest::TearDown();
    }
};

std::string over(const std::string& what, double bytes, double total)
{
    char figures[200];
    std::snprintf(figures, sizeof figures, ": %.0f bytes more would make the show hold %.0f bytes, over the budget of %.0f",
                  bytes, total, MemoryBudget::bytes());
    return what + figures;
}

// A map stream of `count` float variables, each with its own spectrum function of the
// longest history once read. The writer shares one function, so writing holds one history.
std::string spectrumMapBytes(int count)
{
    Ref<Math::FFTFunction> fft(new Math::FFTFunction);
    fft->setHistoryLength(Math::FFTFunction::maxHistoryLength);
    Core::VariableMap map;
    for (int i = 0; i < count; ++i) {
        Ref<Core::FloatVariable> v(new Core::FloatVariable);
        v->setFunction(fft);
        map.addVariable("Level" + std::to_string(i), v, "");
    }
    std::ostringstream out;
    map.write(out);
    return out.str();
}

void readMap(const std::string& bytes)
{
    Core::VariableMap map;
    std::istringstream in(bytes);
    map.read(in);
}

TEST_F(MemoryBudgetTest, ReservesUpToTheBudgetAndGivesBackWhenReleased)
{
    const double budget = MemoryBudget::bytes();
    MemoryBudget::Reservation most, more;
    most.reserve(budget - 10, "most");
    more.reserve(10, "the rest");
    EXPECT_EQ(MemoryBudget::held(), budget);

    MemoryBudget::Reservation one;
    try {
        one.reserve(1, "one byte");
        FAIL() << "a byte over the budget was reserved";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), over("one byte", 1, budget + 1));
    }
    EXPECT_EQ(one.bytes(), 0);
    EXPECT_EQ(MemoryBudget::held(), budget);

    more.reserve(4, "less"); // replaces what it held
    EXPECT_EQ(MemoryBudget::held(), budget - 6);
    {
        MemoryBudget::Reservation moved(std::move(more));
        EXPECT_EQ(more.bytes(), 0);
    } // the moved-to reservation gives it back, once
    EXPECT_EQ(MemoryBudget::held(), budget - 10);
    most.release();
    EXPECT_EQ(MemoryBudget::held(), 0);

    Core::FrameBudget::setScale(0.5);
    EXPECT_THROW(one.reserve(budget / 2 + 1, "past the scaled budget"), std::runtime_error);
}

// Reservations from before a reset give nothing back to the new account.
TEST_F(MemoryBudgetTest, ReadingAContainerStartsTheAccountAfresh)
{
    auto earlier = std::make_unique<MemoryBudget::Reservation>();
    earlier->reserve(1000, "earlier show");
    Ref<Core::PPCFormat> container(new Core::PPCFormat);
    std::ostringstream out;
    container->write(out);
    std::istringstream in(out.str());
    container->read(in);
    EXPECT_EQ(MemoryBudget::held(), 0);

    MemoryBudget::Reservation now;
    now.reserve(24, "this show");
    earlier.reset();
    EXPECT_EQ(MemoryBudget::held(), 24);
}

TEST_F(MemoryBudgetTest, SpectrumHistoryIsReservedBeforeItIsTaken)
{
    Core::FrameBudget::setScale(2.5 * kHistoryBytes / MemoryBudget::kBytes); // two histories fit
    try {
        readMap(spectrumMapBytes(3));
        FAIL() << "a third history was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), over("FFTFunction: history of 65536 samples", kHistoryBytes, 3 * kHistoryBytes));
    }
    // The map read is gone, and with it what it held.
    EXPECT_EQ(MemoryBudget::held(), 0);

    Ref<Math::FFTFunction> kept(new Math::FFTFunction);
    kept->setHistoryLength(Math::FFTFunction::maxHistoryLength);
    kept->setHistoryLength(Math::FFTFunction::maxHistoryLength); // the old history is given back first
    EXPECT_EQ(MemoryBudget::held(), kHistoryBytes);
    Ref<Math::FFTFunction> second(new Math::FFTFunction);
    second->setHistoryLength(Math::FFTFunction::maxHistoryLength);
    Ref<Math::FFTFunction> third(new Math::FFTFunction);
    EXPECT_THROW(third->setHistoryLength(Math::FFTFunction::maxHistoryLength), std::runtime_error);
    EXPECT_EQ(third->getHistoryLength(), 0);
    EXPECT_EQ(third->evaluationCost().bytes, 0);
    kept = nullptr;
    third->setHistoryLength(Math::FFTFunction::maxHistoryLength);
    EXPECT_EQ(third->getHistoryLength(), Math::FFTFunction::maxHistoryLength);
}

// 20,000 histories of 256 KB would be 5 GB: the read is refused at the budget, and the
// process that tried never held much more than the budget. Measured in a child process,
// whose peak resident size the parent reads once it has ended.
TEST_F(MemoryBudgetTest, TwentyThousandLongestHistoriesAreRefusedBeforeTheyAreHeld)
{
    const std::string bytes = spectrumMapBytes(20000);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 1;
        try {
            MemoryBudget::reset();
            readMap(bytes);
        } catch (const std::runtime_error& e) {
            status = std::string(e.what()).find("over the budget of 1073741824") != std::string::npos ? 0 : 2;
        }
        _exit(status);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reading process died";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the read was not refused; 2: refused with another error";
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    const double peakBytes = double(usage.ru_maxrss) * 1024;
    EXPECT_LT(peakBytes, 1.5 * 1024 * 1024 * 1024);
    std::printf("peak resident size of the refused read: %.0f MB\n", peakBytes / (1024 * 1024));
}

} // namespace
