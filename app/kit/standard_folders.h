#pragma once

#include <QString>

namespace app::kit {

// The two standard folders of the UI module. On Linux the application-support folder is $XDG_DATA_HOME/dusklane
// (~/.local/share/dusklane when unset) and the temporary folder is $TMPDIR (/tmp when unset). Tests override both.
class StandardFolders {
public:
    static StandardFolders& instance();

    [[nodiscard]] QString applicationSupport() const;
    [[nodiscard]] QString temporary() const;

    // Empty restores the default.
    void setApplicationSupport(const QString& path) { m_applicationSupport = path; }
    void setTemporary(const QString& path) { m_temporary = path; }

    [[nodiscard]] static QString defaultApplicationSupport();
    [[nodiscard]] static QString defaultTemporary();

private:
    QString m_applicationSupport;
    QString m_temporary;
};

} // namespace app::kit
