/*
 * Runs each keyring operation as a separate QtKeychain job that reports through a callback. A job
 * is configured, connected and only then started, and it deletes itself after finishing. The
 * callbacks capture no pointer to the storage object, so delivering a result does not depend on
 * that object still existing. Reads that find nothing take a further step through
 * askDefaultCollectionLocked before answering.
 */
#include "engine/plugins/keychain_secure_storage.h"

#include "engine/plugins/secret_service_lock.h"

#include <qt6keychain/keychain.h>

namespace engine {

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service))
{ }

void KeychainSecureStorage::read(const std::string& key, std::function<void(std::optional<std::string>)> done)
{
    // Drops the answered flag, so an absent entry and a failed read both arrive as nullopt.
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
        // An entry holding an empty text gives an empty string with true, distinct from nullopt.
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
