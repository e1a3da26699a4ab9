#include "engine/plugins/keychain_secure_storage.h"

#include "engine/plugins/secret_service_lock.h"

#include <qt6keychain/keychain.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace engine {

namespace {
constexpr int kLoaderNice = 10;
} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service))
{ }

void KeychainSecureStorage::loadClientLibraryInBackground()
{
    // A thread of its own: the shared pool's few threads are busy with the start's other work (fonts, icons, the
    // module's files) that the first frame waits for. At a low priority, so as not to take a core from the UI
    // thread. The name is the one QtKeychain's QLibrary("secret-1", 0) resolves to; the library stays loaded, as
    // QtKeychain keeps it, and a system without it is found out by QtKeychain's own load, as before.
    std::thread([] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kLoaderNice);
        (void)dlopen("libsecret-1.so.0", RTLD_LAZY);
    }).detach();
}

void KeychainSecureStorage::read(const std::string& key, std::function<void(std::optional<std::string>)> done)
{
    readAnswered(key, [done = std::move(done)](std::optional<std::string> value, bool) { done(std::move(value)); });
}

void KeychainSecureStorage::readAnswered(const std::string& key,
                                         std::function<void(std::optional<std::string>, bool)> done)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(key));
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
        auto* reader = static_cast<QKeychain::ReadPasswordJob*>(finished);
        if (reader->error() == QKeychain::EntryNotFound) {
            // Nothing found in a keyring that is still locked: its unlock prompt was refused, which is no answer.
            askDefaultCollectionLocked([done](bool locked) { done(std::nullopt, !locked); });
            return;
        }
        if (reader->error() != QKeychain::NoError) {
            done(std::nullopt, false);
            return;
        }
        done(reader->textData().toStdString(), true);
    });
    job->start();
}

void KeychainSecureStorage::write(const std::string& key, const std::string& value, std::function<void(bool)> done)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(key));
    job->setTextData(QString::fromStdString(value));
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
        done(finished->error() == QKeychain::NoError);
    });
    job->start();
}

void KeychainSecureStorage::remove(const std::string& key, std::function<void(bool)> done)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(key));
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
        // Deleting an absent entry leaves the store as wanted.
        done(finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound);
    });
    job->start();
}

} // namespace engine
