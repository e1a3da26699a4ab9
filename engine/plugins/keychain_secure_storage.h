#pragma once

#include "engine/api/plugins/secure_storage.h"

#include <QString>

namespace engine {

// The secure key-value store over the desktop's Secret Service (QtKeychain), with no plain-text fallback: when
// no keyring answers, every operation reports failure. Entries live under one service name ("dusklane").
class KeychainSecureStorage final : public SecureStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("dusklane"));

    void read(const std::string& key, std::function<void(std::optional<std::string> value)> done) override;
    // An absent entry is an answer; any other error (no Secret Service on the bus, a locked keyring) is not.
    void readAnswered(const std::string& key,
                      std::function<void(std::optional<std::string> value, bool answered)> done) override;
    void write(const std::string& key, const std::string& value, std::function<void(bool ok)> done) override;
    void remove(const std::string& key, std::function<void(bool ok)> done) override;

private:
    QString m_service;
};

} // namespace engine
