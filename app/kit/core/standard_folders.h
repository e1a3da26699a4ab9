#pragma once

#include <QString>

namespace app::kit {

// The standard folders of the UI module. On Linux the application-support folder is $XDG_DATA_HOME/dusklane
// (~/.local/share/dusklane when unset), the cache folder $XDG_CACHE_HOME/dusklane (~/.cache/dusklane) and the
// temporary folder is $TMPDIR (/tmp when unset). Tests override them.
class StandardFolders {
public:
    static StandardFolders& instance();

    [[nodiscard]] QString applicationSupport() const;
    [[nodiscard]] QString temporary() const;
    [[nodiscard]] QString cache() const;
    // The module's asset folder ("assets/..." names are read from it): data/assets beside the program unless the
    // engine or a test set another.
    [[nodiscard]] QString assets() const;

    // Empty restores the default.
    void setApplicationSupport(const QString& path) { m_applicationSupport = path; }
    void setTemporary(const QString& path) { m_temporary = path; }
    void setCache(const QString& path) { m_cache = path; }
    void setAssets(const QString& path) { m_assets = path; }

    [[nodiscard]] static QString defaultApplicationSupport();
    [[nodiscard]] static QString defaultTemporary();
    [[nodiscard]] static QString defaultCache();

private:
    QString m_applicationSupport;
    QString m_temporary;
    QString m_cache;
    QString m_assets;
};

} // namespace app::kit
