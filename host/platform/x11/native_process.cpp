#include "host/platform/x11/native_process.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <system_error>

namespace host::platform::x11 {

namespace {

// Blocks this large (video frames, decoded pictures) get mappings of their own, unmapped when freed. Left to
// glibc, the threshold grows with the first large frees, and such blocks then stay in the players' arenas after
// the players have gone, at the top of each arena, where malloc_trim does not reach.
constexpr int kOwnMappingBytes = 1 << 20;
// Every thread of the process allocates from the one main heap. Each player brings a score of threads, and glibc
// would give them arenas of their own; once a player has gone, the free memory at the top of each such arena
// stays resident (malloc_trim returns only the free blocks inside an arena, and the top of the main heap), some
// 50 MiB after a few videos. Large blocks bypass the heap anyway (above), so the threads rarely wait on its lock.
constexpr int kArenas = 1;

// Under AddressSanitizer or ThreadSanitizer another allocator serves malloc: glibc's arenas hold nothing to give
// back, and walking them while threads come and go crashes inside glibc (mtrim, arena_thread_freeres).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kGlibcAllocator = false;
#else
constexpr bool kGlibcAllocator = true;
#endif

// Pages of the program's own mapped files (its code and read-only data, the libraries', fonts) that only this
// process maps leave its resident set; the kernel reads them from their files again when they are touched, so
// what a hidden program still runs comes back by itself. Writable mappings and memory of no file (the heap,
// shared memory) stay: without swap they could not go anyway.
void PageOutMappedFiles()
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) {
        return;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0;
        char permissions[5] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &start, &end, permissions, &pathAt) < 3 || pathAt <= 0) {
            continue;
        }
        const char* path = line + pathAt;
        const bool ownFile = path[0] == '/' && !std::strstr(path, "(deleted)");
        if (!ownFile || permissions[1] == 'w' || permissions[3] != 'p' || end <= start) {
            continue;
        }
        // A mapping that went away meanwhile only makes madvise fail.
        madvise(reinterpret_cast<void*>(start), end - start, MADV_PAGEOUT);
    }
    std::fclose(maps);
}

} // namespace

NativeProcess::NativeProcess()
{
    if (!kGlibcAllocator) {
        return;
    }
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    mallopt(M_ARENA_MAX, kArenas);
}

std::optional<std::uint64_t> NativeProcess::workingSetBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) {
        return std::nullopt;
    }
    unsigned long long size = 0, resident = 0;
    const bool read = std::fscanf(file, "%llu %llu", &size, &resident) == 2;
    std::fclose(file);
    if (!read) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(resident) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool NativeProcess::trimWorkingSet()
{
    releaseFreedMemory();
    PageOutMappedFiles();
    return true;
}

void NativeProcess::releaseFreedMemory()
{
    // glibc keeps freed memory of its arenas mapped; a closed player leaves tens of MiB there.
    if (kGlibcAllocator) {
        malloc_trim(0);
    }
}

bool NativeProcess::startThread(std::function<void()> body, std::thread& thread)
{
    try {
        thread = std::thread(std::move(body));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace host::platform::x11
