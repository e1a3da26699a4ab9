#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/platform/x11/native_process.h"

namespace host::testing {
namespace {

constexpr std::size_t kBytes = 4u << 20;

// The resident size of the mapping that starts at `start`, from /proc/self/smaps; -1 when it is not found.
long residentKiB(const void* start)
{
    std::ifstream smaps("/proc/self/smaps");
    char head[32];
    std::snprintf(head, sizeof head, "%lx-", reinterpret_cast<unsigned long>(start));
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.rfind(head, 0) == 0) {
            inside = true;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::stol(line.substr(4));
        }
    }
    return -1;
}

// A trim drops the pages of a mapped file that only this process holds, which come back from the file when
// read; the heap's contents stay.
TEST(NativeProcess, TrimmingDropsMappedFilePagesAndKeepsTheHeap)
{
    QTemporaryDir dir(QStringLiteral("native-process-XXXXXX")); // on disk: pages of a memory file system stay
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("pages")).toStdString();
    std::vector<char> pattern(kBytes);
    for (std::size_t i = 0; i < kBytes; ++i) {
        pattern[i] = static_cast<char>(i * 131 % 251);
    }
    {
        std::ofstream out(path, std::ios::binary);
        out.write(pattern.data(), static_cast<std::streamsize>(kBytes));
        ASSERT_TRUE(out.good());
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    fdatasync(fileno(file)); // clean pages: reclaim does not wait for them to be written
    void* mapped = mmap(nullptr, kBytes, PROT_READ, MAP_PRIVATE, fileno(file), 0);
    std::fclose(file);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto* bytes = static_cast<const volatile char*>(mapped);
    long sum = 0;
    for (std::size_t i = 0; i < kBytes; i += 4096) {
        sum += bytes[i];
    }
    EXPECT_NE(sum, 0);
    const std::vector<char> heap(kBytes, 'x');
    const long before = residentKiB(mapped);
    ASSERT_GE(before, static_cast<long>(kBytes / 1024) * 3 / 4);

    platform::x11::NativeProcess process;
    EXPECT_TRUE(process.trimWorkingSet());
    EXPECT_LT(residentKiB(mapped), before / 4);

    EXPECT_EQ(std::memcmp(mapped, pattern.data(), kBytes), 0) << "the pages come back from the file";
    EXPECT_EQ(heap, std::vector<char>(kBytes, 'x'));
    munmap(mapped, kBytes);
}

} // namespace
} // namespace host::testing
