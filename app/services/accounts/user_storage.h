#pragma once

#include "kit/core/singleton.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace app::services {

// The folder of the signed-in user under the application-support folder, named by the SHA-256 of the user id:
//   .sys/runtime/<hashName(userId)>/            baseDir
//       manifest.dat
//       data/config/{pref,state,lib,personal}.dat
//       data/assets/res/<hashName(wallpaperId)><ext>
//       data/.cache/render/
// Every per-user reader and writer asks for its path here and acts only while isReady(). UI thread only.
class UserStorage : public QObject {
    Q_OBJECT
public:
    static UserStorage& instance();

    // Lowercase hex SHA-256 of the UTF-8 bytes of `text` (64 characters).
    [[nodiscard]] static QString hashName(const QString& text);

    // Selects the folder of `userId` and creates its subfolders (existing ones are kept). A failure to create a
    // folder raises kit::Failure and leaves isReady() as it was. Switching from another ready user keeps isReady()
    // true while the paths already name the new folder. An init overtaken by reset() or by a later init leaves
    // isReady() alone when it completes.
    QCoro::Task<> init(QString userId);
    // Clears the selection and drops the asset manifest's cached map.
    void reset();

    [[nodiscard]] const std::optional<QString>& userHash() const { return m_userHash; }
    [[nodiscard]] const std::optional<QString>& baseDir() const { return m_baseDir; }
    [[nodiscard]] bool isReady() const { return m_isReady; }

    // Paths of the current user; empty while no folder is selected.
    [[nodiscard]] QString configDir() const;
    [[nodiscard]] QString prefPath() const;
    [[nodiscard]] QString statePath() const;
    [[nodiscard]] QString libraryPath() const;
    [[nodiscard]] QString personalPath() const;
    [[nodiscard]] QString resDir() const;
    // resDir()/<hashName(wallpaperId)><ext>; a "." is put in front of an extension without one.
    [[nodiscard]] QString assetPath(const QString& wallpaperId, const QString& extension) const;
    // baseDir/manifest.dat; raises kit::Failure while no folder is selected.
    [[nodiscard]] QString manifestPath() const;

private:
    friend UserStorage& app::kit::singleton<UserStorage>();
    UserStorage() = default;

    [[nodiscard]] QString underBase(const QString& relative) const;

    std::optional<QString> m_userHash;
    std::optional<QString> m_baseDir;
    bool m_isReady = false;
};

} // namespace app::services
