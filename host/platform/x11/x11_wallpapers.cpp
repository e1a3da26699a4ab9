#include "host/platform/x11/x11_wallpapers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <utility>

#include "host/platform/displays.h"
#include "host/platform/qt/picture_check.h"
#include "host/platform/registry.h"
#include "host/platform/x11/damaged_file.h"
#include "host/platform/x11/desktops/desktop_background.h"
#include "host/platform/x11/root_image.h"
#include "host/platform/x11/wallpaper_composer.h"

namespace host::platform::x11 {

namespace {

constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorNotSupported = 50;
constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057u);
constexpr HResult kFileNotFound = static_cast<HResult>(0x80070002u);

QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

FitMode FitFromPosition(WallpaperPosition position)
{
    switch (position) {
    case WallpaperPosition::Center:
        return FitMode::Center;
    case WallpaperPosition::Tile:
        return FitMode::Tile;
    case WallpaperPosition::Stretch:
        return FitMode::Stretch;
    case WallpaperPosition::Fit:
        return FitMode::Fit;
    case WallpaperPosition::Span:
        return FitMode::Span;
    case WallpaperPosition::Fill:
        break;
    }
    return FitMode::Fill;
}

QString DefaultStateFile()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + "/.local/state";
    }
    return base + "/dusklane/desktop-wallpaper.json";
}

// One operation: the pictures it decodes are kept until its end.
class DecodedHold {
public:
    explicit DecodedHold(X11Wallpapers& owner) : m_owner(owner) { m_owner.holdDecoded(); }
    ~DecodedHold() { m_owner.releaseDecoded(); }
    DecodedHold(const DecodedHold&) = delete;
    DecodedHold& operator=(const DecodedHold&) = delete;

private:
    X11Wallpapers& m_owner;
};

class X11DesktopWallpaper final : public DesktopWallpaper {
public:
    explicit X11DesktopWallpaper(X11Wallpapers& owner) : m_owner(owner), m_hold(owner) { }

    HResult setPosition(WallpaperPosition position) override { return m_owner.setPosition(position); }
    std::optional<std::uint32_t> devicePathCount() override
    {
        return static_cast<std::uint32_t>(m_owner.devices().size());
    }
    std::optional<std::u16string> devicePathAt(std::uint32_t index) override
    {
        const auto devices = m_owner.devices();
        if (index >= devices.size()) {
            return std::nullopt;
        }
        return devices[index].first;
    }
    std::optional<Rect> monitorRect(std::u16string_view devicePath) override
    {
        for (const auto& [name, rect] : m_owner.devices()) {
            if (name == devicePath) {
                return rect;
            }
        }
        return std::nullopt;
    }
    HResult setWallpaper(std::u16string_view devicePath, std::u16string_view path) override
    {
        return m_owner.setMonitorPicture(devicePath, path);
    }
    std::optional<std::u16string> getWallpaper(std::u16string_view devicePath) override
    {
        return m_owner.monitorPicture(devicePath);
    }

private:
    X11Wallpapers& m_owner;
    DecodedHold m_hold;
};

} // namespace

X11Wallpapers::X11Wallpapers(Displays& displays, Registry& registry, Config config)
    : m_displays(displays), m_registry(registry), m_config(std::move(config)), m_releaser(std::make_unique<QObject>())
{
    if (m_config.stateFile.isEmpty()) {
        m_config.stateFile = DefaultStateFile();
    }
    load();
}

bool X11Wallpapers::set(std::u16string_view path)
{
    std::lock_guard lock(m_mutex);
    const DecodedHold hold(*this);
    if (!canShow()) {
        m_lastError = kErrorNotSupported;
        return false;
    }
    // As on Windows, the whole-desktop picture replaces every monitor's own.
    DesktopPictures next = m_pictures;
    next.desktop = std::u16string(path);
    next.perMonitor = false;
    next.monitors.clear();
    if (!path.empty() && !readable(path, next)) {
        m_lastError = kErrorFileNotFound;
        return false;
    }
    m_pictures = std::move(next);
    save();
    if (!publish()) {
        m_lastError = kErrorNotSupported;
        return false;
    }
    return true;
}

std::optional<std::u16string> X11Wallpapers::get(std::size_t bufferChars)
{
    std::lock_guard lock(m_mutex);
    if (m_pictures.desktop.size() + 1 > bufferChars) {
        return m_pictures.desktop.substr(0, bufferChars ? bufferChars - 1 : 0);
    }
    return m_pictures.desktop;
}

std::uint32_t X11Wallpapers::lastError()
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

bool X11Wallpapers::redrawCurrent(std::size_t)
{
    std::lock_guard lock(m_mutex);
    const DecodedHold hold(*this);
    if (!m_pictures.perMonitor && m_pictures.desktop.empty()) {
        return false;
    }
    if (!canShow() || !publish()) {
        m_lastError = kErrorNotSupported;
        return false;
    }
    return true;
}

std::unique_ptr<DesktopWallpaper> X11Wallpapers::create()
{
    if (!canShow()) {
        return nullptr;
    }
    return std::make_unique<X11DesktopWallpaper>(*this);
}

std::vector<std::pair<std::u16string, Rect>> X11Wallpapers::devices()
{
    std::vector<std::pair<std::u16string, Rect>> result;
    for (const auto id : m_displays.enumerate()) {
        if (auto info = m_displays.info(id)) {
            result.emplace_back(info->deviceName, info->rect);
        }
    }
    return result;
}

HResult X11Wallpapers::setPosition(WallpaperPosition position)
{
    std::lock_guard lock(m_mutex);
    const DecodedHold hold(*this);
    if (m_pictures.position == position) {
        return kOk;
    }
    m_pictures.position = position;
    save();
    if (m_pictures.perMonitor) {
        publish();
    }
    return kOk;
}

HResult X11Wallpapers::setMonitorPicture(std::u16string_view device, std::u16string_view path)
{
    std::lock_guard lock(m_mutex);
    const DecodedHold hold(*this);
    const auto all = devices();
    const bool known = std::any_of(all.begin(), all.end(), [&](const auto& d) { return d.first == device; });
    if (!known) {
        return kInvalidArgument;
    }
    DesktopPictures next = m_pictures;
    if (!next.perMonitor) {
        // The other monitors keep what they showed.
        for (const auto& [name, rect] : all) {
            next.monitors[name] = next.desktop;
        }
        next.perMonitor = true;
    }
    next.monitors[std::u16string(device)] = std::u16string(path);
    if (!path.empty() && !readable(path, next)) {
        return kFileNotFound;
    }
    m_pictures = std::move(next);
    save();
    return publish() ? kOk : kFail;
}

std::optional<std::u16string> X11Wallpapers::monitorPicture(std::u16string_view device)
{
    std::lock_guard lock(m_mutex);
    if (!m_pictures.perMonitor) {
        return m_pictures.desktop;
    }
    const auto found = m_pictures.monitors.find(std::u16string(device));
    return found == m_pictures.monitors.end() ? std::u16string() : found->second;
}

DesktopPictures X11Wallpapers::pictures() const
{
    std::lock_guard lock(m_mutex);
    return m_pictures;
}

void X11Wallpapers::redraw(Redraw where)
{
    std::lock_guard lock(m_mutex);
    const DecodedHold hold(*this);
    if (m_pictures.perMonitor || !m_pictures.desktop.empty()) {
        publish(where);
    }
}

void X11Wallpapers::holdDecoded()
{
    std::lock_guard lock(m_mutex);
    ++m_decodedHolds;
}

void X11Wallpapers::releaseDecoded()
{
    std::lock_guard lock(m_mutex);
    if (--m_decodedHolds > 0) {
        return;
    }
    // Nothing decoded stays after the request: the tray's memory is not the pictures'.
    const auto letGo = [this] {
        m_decodesBefore += m_decoded.decodes();
        m_decoded = DecodedPictures();
    };
    if (!QCoreApplication::instance() || QThread::currentThread() != m_releaser->thread()) {
        letGo();
        return;
    }
    if (std::exchange(m_releasePending, true)) {
        return;
    }
    QTimer::singleShot(0, m_releaser.get(), [this, letGo] {
        std::lock_guard lock(m_mutex);
        m_releasePending = false;
        if (m_decodedHolds == 0) {
            letGo();
        }
    });
}

std::size_t X11Wallpapers::decodes() const
{
    std::lock_guard lock(m_mutex);
    return m_decodesBefore + m_decoded.decodes();
}

X11Wallpapers::Layout X11Wallpapers::layoutOf(const DesktopPictures& pictures)
{
    // The fit of the whole-desktop picture comes from the values the host wrote before setting it.
    QString style, tile;
    if (auto key = m_registry.openCurrentUser(u"Control Panel\\Desktop", Registry::Access::Read)) {
        style = Q(key->getString(u"WallpaperStyle", 32).value_or(u""));
        tile = Q(key->getString(u"TileWallpaper", 32).value_or(u""));
    }
    Layout layout;
    layout.desktopFit = FitFromStyle(style, tile);
    const FitMode monitorFit = FitFromPosition(pictures.position);
    bool first = true;
    for (const auto& [name, rect] : devices()) {
        MonitorPicture picture;
        picture.rect = rect;
        if (pictures.perMonitor) {
            const auto found = pictures.monitors.find(name);
            picture.file = found == pictures.monitors.end() ? QString() : Q(found->second);
            picture.fit = monitorFit;
        } else {
            picture.file = Q(pictures.desktop);
            picture.fit = layout.desktopFit;
        }
        layout.monitors.push_back(picture);
        layout.names.push_back(name);
        const Rect box = layout.box;
        layout.box = first ? rect
                           : Rect{std::min(box.left, rect.left), std::min(box.top, rect.top),
                                  std::max(box.right, rect.right), std::max(box.bottom, rect.bottom)};
        first = false;
    }
    return layout;
}

bool X11Wallpapers::readable(std::u16string_view path, const DesktopPictures& next)
{
    // A picture that does not decode (or is too large to) would only leave its monitors black.
    std::vector<MonitorPicture> monitors = layoutOf(next).monitors;
    const QString file = Q(path);
    if (std::none_of(monitors.begin(), monitors.end(), [&](const MonitorPicture& m) { return m.file == file; })) {
        monitors.push_back({Rect{}, file, FitMode::Fill}); // shown nowhere: checked at the smallest scale
    }
    return !m_decoded.get(file, monitors).image.isNull();
}

bool X11Wallpapers::publish(Redraw where)
{
    const DecodedHold hold(*this);
    const Layout layout = layoutOf(m_pictures);
    bool shown = false;
    if (m_config.hasX) {
        const Size root{std::max(layout.box.right, 1), std::max(layout.box.bottom, 1)};
        shown = PublishRootImage(m_config.displayName, ComposeDesktop(root, layout.monitors, m_decoded));
        if (shown && m_config.onRootChanged) {
            m_config.onRootChanged();
        }
    }
    if (!m_config.desktop || where == Redraw::RootOnly) {
        return shown;
    }
    // The desktop's background covers the root: what it shows is the answer.
    return publishToDesktop(layout.monitors, layout.names, layout.box, layout.desktopFit);
}

bool X11Wallpapers::publishToDesktop(const std::vector<MonitorPicture>& layout,
                                     const std::vector<std::u16string>& names, Rect box, FitMode desktopFit)
{
    DesktopBackground& desktop = *m_config.desktop;
    // Composed pictures take two names in turn, so that a new picture is a new address and the desktop loads it.
    const int turn = m_composedTurn;
    m_composedTurn ^= 1;
    const auto composed = [&](const std::vector<MonitorPicture>& monitors) {
        std::vector<MonitorPicture> shifted = monitors;
        for (auto& m : shifted) {
            m.rect = {m.rect.left - box.left, m.rect.top - box.top, m.rect.right - box.left, m.rect.bottom - box.top};
        }
        return ComposeDesktop({box.width(), box.height()}, shifted, m_decoded);
    };
    const auto save = [&](const QImage& image, const QString& name) {
        const QString file = composedFile(QStringLiteral("%1-%2.png").arg(name).arg(turn));
        QDir().mkpath(QFileInfo(file).absolutePath());
        // Written beside and renamed over: a desktop may be showing the file of that name.
        QSaveFile out(file);
        return out.open(QIODevice::WriteOnly) && image.save(&out, "PNG") && out.commit() ? file : QString();
    };

    std::vector<BackgroundPicture> pictures;
    if (!desktop.perMonitor()) {
        if (!m_pictures.perMonitor) {
            pictures.push_back({QString(), box, Q(m_pictures.desktop), desktopFit});
        } else {
            // One picture for the whole desktop: the composed one, spanned.
            const QString file = save(composed(layout), QStringLiteral("desktop-composed"));
            if (file.isEmpty()) {
                return false;
            }
            pictures.push_back({QString(), box, file, FitMode::Span});
        }
    } else if (!m_pictures.perMonitor && desktopFit == FitMode::Span && !desktop.spans() && layout.size() > 1 &&
               !m_pictures.desktop.empty()) {
        // A desktop without a placement over all monitors: the spanned picture cut per monitor.
        const QImage whole = composed(layout);
        for (std::size_t i = 0; i < layout.size(); ++i) {
            const Rect r = layout[i].rect;
            const QImage part = whole.copy(r.left - box.left, r.top - box.top, r.width(), r.height());
            const QString file = save(part, QStringLiteral("desktop-part-%1").arg(i));
            if (file.isEmpty()) {
                return false;
            }
            pictures.push_back({Q(names[i]), r, file, FitMode::Stretch});
        }
    } else {
        for (std::size_t i = 0; i < layout.size(); ++i) {
            pictures.push_back({Q(names[i]), layout[i].rect, layout[i].file, layout[i].fit});
        }
    }
    return desktop.show(pictures);
}

QString X11Wallpapers::composedFile(const QString& name) const
{
    return QFileInfo(m_config.stateFile).absolutePath() + QLatin1Char('/') + name;
}

void X11Wallpapers::load()
{
    const OwnFile file = ReadOwnFile(m_config.stateFile, "[WallpaperAPI]", m_config.log);
    if (file.state != OwnFile::State::Read) {
        m_lostSaved = file.state == OwnFile::State::Damaged;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
    // Every value of the wrong type counts: taking it as empty would lose the monitors' pictures with the next
    // write without a word.
    bool sound = error.error == QJsonParseError::NoError && document.isObject();
    const QJsonObject root = document.object();
    const auto typed = [&root](const char* key, QJsonValue::Type type) {
        const QJsonValue value = root.value(QLatin1String(key));
        return value.isUndefined() || value.type() == type;
    };
    sound = sound && typed("desktop", QJsonValue::String) && typed("perMonitor", QJsonValue::Bool) &&
        typed("position", QJsonValue::Double) && typed("monitors", QJsonValue::Object);
    const QJsonObject monitors = root.value("monitors").toObject();
    for (auto m = monitors.begin(); sound && m != monitors.end(); ++m) {
        sound = m.value().isString();
    }
    if (!sound) {
        // Every monitor's picture would be lost with the next write.
        KeepDamagedFile(m_config.stateFile, "[WallpaperAPI]", m_config.log);
        m_lostSaved = true;
        return;
    }
    m_pictures.desktop = root.value("desktop").toString().toStdU16String();
    m_pictures.perMonitor = root.value("perMonitor").toBool();
    const int position = root.value("position").toInt(static_cast<int>(WallpaperPosition::Fill));
    if (position >= 0 && position <= static_cast<int>(WallpaperPosition::Span)) {
        m_pictures.position = static_cast<WallpaperPosition>(position);
    }
    for (auto m = monitors.begin(); m != monitors.end(); ++m) {
        m_pictures.monitors[m.key().toStdU16String()] = m.value().toString().toStdU16String();
    }
}

bool X11Wallpapers::lostSavedPictures() const
{
    std::lock_guard lock(m_mutex);
    return m_lostSaved;
}

void X11Wallpapers::save()
{
    QJsonObject monitors;
    for (const auto& [name, path] : m_pictures.monitors) {
        monitors.insert(Q(name), Q(path));
    }
    QJsonObject root{{"desktop", Q(m_pictures.desktop)},
                     {"perMonitor", m_pictures.perMonitor},
                     {"position", static_cast<int>(m_pictures.position)},
                     {"monitors", monitors}};
    QDir().mkpath(QFileInfo(m_config.stateFile).absolutePath());
    QSaveFile file(m_config.stateFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(root).toJson());
        if (file.commit()) {
            m_lostSaved = false;
        }
    }
}

} // namespace host::platform::x11
