#include "engine/detail/module_library.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include <dlfcn.h>
#include <elf.h>

namespace engine::detail {
namespace {

// The loader maps a library's segments by the sizes its headers give; pages past the end of a cut file fault
// with SIGBUS when first touched. So every table and segment the headers describe must lie within the file.
// Empty when the file is whole or is no 64-bit ELF file at all (the loader then gives its own reason).
QString TruncatedElfReason(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const quint64 size = static_cast<quint64>(file.size());
    const QByteArray head = file.read(sizeof(Elf64_Ehdr));
    if (head.size() < SELFMAG || std::memcmp(head.constData(), ELFMAG, SELFMAG) != 0) {
        return {};
    }
    const auto cut = [&](quint64 needed) {
        return QStringLiteral("%1: the file is cut short (%2 bytes, its headers need %3)")
            .arg(path)
            .arg(size)
            .arg(needed);
    };
    if (static_cast<std::size_t>(head.size()) < sizeof(Elf64_Ehdr)) {
        return head.size() > EI_CLASS && head[EI_CLASS] != ELFCLASS64 ? QString() : cut(sizeof(Elf64_Ehdr));
    }
    if (head[EI_CLASS] != ELFCLASS64) {
        return {};
    }
    Elf64_Ehdr header;
    std::memcpy(&header, head.constData(), sizeof header);
    // Sizes are added in 64 bits from 16- and 32-bit fields and file offsets, so nothing here overflows for
    // any file that could exist.
    const auto past = [](quint64 offset, quint64 length) { return offset + length; };
    quint64 needed = 0;
    if (header.e_phnum > 0) {
        if (header.e_phentsize != sizeof(Elf64_Phdr)) {
            return QStringLiteral("%1: the file's program headers are damaged").arg(path);
        }
        needed = std::max(needed, past(header.e_phoff, quint64{header.e_phnum} * sizeof(Elf64_Phdr)));
        if (needed > size) {
            return cut(needed);
        }
        if (!file.seek(static_cast<qint64>(header.e_phoff))) {
            return cut(needed);
        }
        const QByteArray table = file.read(static_cast<qint64>(header.e_phnum) * qint64{sizeof(Elf64_Phdr)});
        if (static_cast<quint64>(table.size()) != quint64{header.e_phnum} * sizeof(Elf64_Phdr)) {
            return cut(needed);
        }
        for (int i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr segment;
            std::memcpy(&segment, table.constData() + i * sizeof(Elf64_Phdr), sizeof segment);
            if (segment.p_offset > size || segment.p_filesz > size) {
                return cut(std::max(segment.p_offset, segment.p_filesz));
            }
            needed = std::max(needed, past(segment.p_offset, segment.p_filesz));
        }
    }
    if (header.e_shoff != 0 && header.e_shnum > 0) {
        if (header.e_shoff > size) {
            return cut(header.e_shoff);
        }
        needed = std::max(needed, past(header.e_shoff, quint64{header.e_shnum} * header.e_shentsize));
    }
    return needed > size ? cut(needed) : QString();
}

} // namespace

std::unique_ptr<ModuleLibrary> ModuleLibrary::open(const QString& path, QString& error)
{
    if (path.isEmpty()) {
        error = QStringLiteral("the UI module cannot be found: the program's own folder is unknown");
        return nullptr;
    }
    const QFileInfo file(path);
    if (!file.exists()) {
        error = QStringLiteral("the UI module is missing: %1").arg(path);
        return nullptr;
    }
    if (const QString reason = TruncatedElfReason(path); !reason.isEmpty()) {
        error = QStringLiteral("the UI module cannot be loaded: %1").arg(reason);
        return nullptr;
    }
    // RTLD_NODELETE: Qt keeps pointers into the module (meta-objects, posted events) that may outlive the engine,
    // so its code stays mapped after dlclose.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* reason = dlerror();
        error =
            QStringLiteral("the UI module cannot be loaded: %1").arg(reason ? QString::fromLocal8Bit(reason) : path);
        return nullptr;
    }
    void* symbol = dlsym(handle, kModuleEntryPointName);
    if (!symbol) {
        dlclose(handle);
        error = QStringLiteral("the UI module has no entry point %1: %2")
                    .arg(QString::fromLatin1(kModuleEntryPointName), path);
        return nullptr;
    }
    return std::unique_ptr<ModuleLibrary>(
        new ModuleLibrary(handle, reinterpret_cast<DusklaneModuleEntryPoint>(symbol)));
}

ModuleLibrary::~ModuleLibrary()
{
    dlclose(m_handle);
}

} // namespace engine::detail
