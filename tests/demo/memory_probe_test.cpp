// The memory sample the chat-stream demo prints: read from the process itself, so its parts must
// agree with one another and with memory this test holds.
#include "demo/memory_probe.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using osvara::demo::MemorySample;

TEST(MemorySample, ItsPartsFitInsideOneAnother)
{
    const MemorySample sample = MemorySample::now();
    EXPECT_GT(sample.residentMb, 0);
    EXPECT_GE(sample.peakResidentMb, sample.residentMb);
    // The heap is anonymous memory, and not all that is resident is anonymous (the program's code).
    EXPECT_GT(sample.anonymousMb, 0);
    EXPECT_LT(sample.anonymousMb, sample.residentMb);
    EXPECT_GT(sample.heapMb, 0);
    EXPECT_GE(sample.heapHeldMb, sample.heapMb);
    EXPECT_GE(sample.heapTopFreeMb, 0);
    // The free end is part of the free memory held (equal when nothing else is free).
    EXPECT_LE(sample.heapTopFreeMb, sample.heapHeldMb - sample.heapMb + 1e-9);
}

TEST(MemorySample, TouchedMemoryShowsAsAnonymousResidentHeap)
{
    constexpr size_t kBytes = 32u * 1024 * 1024;
    const MemorySample before = MemorySample::now();
    const std::unique_ptr<char[]> block(new char[kBytes]);
    std::memset(block.get(), 1, kBytes);
    const MemorySample after = MemorySample::now();
    EXPECT_GE(after.heapMb - before.heapMb, 31.9);
    EXPECT_GE(after.anonymousMb - before.anonymousMb, 30);
    EXPECT_GE(after.residentMb - before.residentMb, 30);
    EXPECT_NE(block[kBytes - 1], 0);
}

TEST(MemorySample, DescribesEveryPart)
{
    MemorySample sample;
    sample.residentMb = 152.34;
    sample.peakResidentMb = 160.1;
    sample.anonymousMb = 98.2;
    sample.heapMb = 71.2;
    sample.heapHeldMb = 80.4;
    sample.heapTopFreeMb = 0.1;
    EXPECT_EQ(
        sample.describe().toStdString(),
        "resident 152.3 MB (peak 160.1 MB, 98.2 MB anonymous), heap 71.2 MB in use of 80.4 MB held (0.1 MB "
        "free at its top)");
}
