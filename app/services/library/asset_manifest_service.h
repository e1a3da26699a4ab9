#pragma once

#include "kit/core/json.h"
#include "kit/core/singleton.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace app::services {

// Per user, which media files the library holds and with which extension: manifest.dat in the user's base folder,
// {"<hashName(id)>": {"id": <id>, "ext": ".mp4"|".jpg"}, ...} in insertion order. Read once per user and kept in
// memory; rewritten whole after every change. UI thread only.
class AssetManifestService : public QObject {
    Q_OBJECT
public:
    static AssetManifestService& instance();

    // The manifest map. Before sign-in: an empty map, nothing cached. A file that cannot be read or is not a JSON
    // object is logged, kept aside, and gives (and caches) an empty map.
    QCoro::Task<kit::Json> load();
    // The stored extension of a wallpaper, with its leading full stop. Raises kit::JsonTypeError for an entry that
    // is not an object or an "ext" that is not a text. An extension that is not "." plus 1 to 5 lowercase letters
    // or digits counts as none, so a tampered file cannot steer a path.
    QCoro::Task<std::optional<QString>> getExtension(QString wallpaperId);
    QCoro::Task<> put(QString wallpaperId, QString extension);
    // Rewrites the file even when the id had no entry.
    QCoro::Task<> remove(QString wallpaperId);
    // Writes the cached map (an empty object when none) and flushes it to the disk; raises kit::Failure when the
    // write fails. Does nothing before sign-in.
    QCoro::Task<> save();
    // Drops the cached map so the next load reads the current user's file.
    void clearCache();

private:
    friend AssetManifestService& app::kit::singleton<AssetManifestService>();
    AssetManifestService() = default;

    std::optional<kit::Json> m_cache;
    // Bumped by clearCache(), so a load that straddles a user switch never caches the previous user's map.
    quint64 m_generation = 0;
};

} // namespace app::services
