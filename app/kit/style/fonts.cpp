/*
 * Loads the text, icon and brand fonts once per process and builds QFont objects and icon glyphs
 * from them. startLoadingFonts does the reading on a worker thread, and whenFontsLoaded reports
 * its end to a context object. The getters call loadFonts themselves, so they work without a prior
 * start but block until the load is done. All results sit in one shared state, written under its
 * mutex before the loaded flag is set and only read afterwards.
 */
#include "kit/style/fonts.h"

#include "kit/core/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace app::kit {

namespace {

constexpr const char* kInterFolder = "/usr/share/fonts/opentype/inter/";
// The family name of the first file that loads becomes the text family, so the order matters when
// files are missing.
constexpr const char* kInterFiles[] = {"Inter-Regular.otf", "Inter-Medium.otf",    "Inter-SemiBold.otf",
                                       "Inter-Bold.otf",    "Inter-ExtraBold.otf", "Inter-Light.otf"};
constexpr const char* kMaterialIconsFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
// The package's own name-to-codepoint table (its stylesheet variables).
constexpr const char* kMaterialIconsNames = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";
constexpr const char* kFontAwesomeFile = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";

// The family names start with usable defaults, which stay in place when a font file cannot be
// loaded and let an installed font of that name still be found.
struct FontState {
    std::atomic<bool> loaded{false};
    bool started = false;  // the worker's load was started (UI thread only)
    QFuture<void> loading; // that load
    QString text = QStringLiteral("Inter");
    QString icons = QStringLiteral("Material Icons");
    QString brands = QStringLiteral("FontAwesome");
    QHash<QString, char32_t> iconCodes;
    QMutex mutex;
};

FontState& state()
{
    // C++ makes the first call of this safe across threads, so the worker and the UI thread get
    // the same fully built object.
    static FontState s;
    return s;
}

QString addFont(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    // A missing file is logged and gives an empty name; the caller then goes on with the other
    // fonts.
    if (id < 0) {
        logLine(QStringLiteral("[Fonts] Could not load %1").arg(path));
        return {};
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

void loadIconNames(QHash<QString, char32_t>& codes)
{
    QFile file(QString::fromLatin1(kMaterialIconsNames));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        logLine(QStringLiteral("[Fonts] Could not read the icon names of %1").arg(file.fileName()));
        return;
    }
    // The pattern takes a quoted lower-case name, a colon and a bare hex number: the text "face":
    // e87c gives the name face and the code 0xE87C.
    static const QRegularExpression entry(QStringLiteral("\"([a-z0-9_]+)\"\\s*:\\s*([0-9a-fA-F]+)"));
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        bool ok = false;
        const uint code = match.captured(2).toUInt(&ok, 16);
        // Conversion fails when the digits do not fit an unsigned int, and that entry is left out.
        if (ok) {
            // A name that occurs twice keeps its last code.
            codes.insert(match.captured(1), static_cast<char32_t>(code));
        }
    }
}

} // namespace

void loadFonts()
{
    FontState& s = state();
    // The acquire pairs with the release store at the end: whoever sees true also sees the
    // finished names and codes, so later calls need no lock.
    if (s.loaded.load(std::memory_order_acquire)) {
        return;
    }
    // A load running on the worker holds the lock: this waits for it instead of loading twice.
    QMutexLocker lock(&s.mutex);
    // Another thread may have finished the load while this one waited for the lock. The mutex
    // already orders the memory here, so a relaxed read is enough.
    if (s.loaded.load(std::memory_order_relaxed)) {
        return;
    }
    QString inter;
    for (const char* file : kInterFiles) {
        const QString family = addFont(QString::fromLatin1(kInterFolder) + QString::fromLatin1(file));
        if (inter.isEmpty()) {
            inter = family;
        }
    }
    if (!inter.isEmpty()) {
        s.text = inter;
    }
    if (const QString family = addFont(QString::fromLatin1(kMaterialIconsFile)); !family.isEmpty()) {
        s.icons = family;
    }
    if (const QString family = addFont(QString::fromLatin1(kFontAwesomeFile)); !family.isEmpty()) {
        s.brands = family;
    }
    loadIconNames(s.iconCodes);
    // This comes last because other threads read the state without the lock once the flag is set.
    // It is set even when files failed, so they are not tried again on each call.
    s.loaded.store(true, std::memory_order_release);
}

void startLoadingFonts()
{
    FontState& s = state();
    // After a direct loadFonts there is nothing left to start, and a second call during a load
    // must not replace the future that others wait on.
    if (s.loaded.load(std::memory_order_acquire) || s.started) {
        return;
    }
    s.started = true;
    // The font database may be filled from any thread; the files and fontconfig's set-up are read there.
    s.loading = QtConcurrent::run([] { loadFonts(); });
    // A load still running when the application goes would register fonts with a GUI already taken down: the
    // application waits for it while it still stands.
    qAddPostRoutine([] { state().loading.waitForFinished(); });
}

bool fontsLoaded()
{
    return state().loaded.load(std::memory_order_acquire);
}

void whenFontsLoaded(QObject* context, std::function<void()> done)
{
    // Without a context or a callback the call does nothing, and no load is started.
    if (!context || !done) {
        return;
    }
    // With the fonts ready, done runs before this function returns; otherwise it runs later from
    // the event loop. Callers must cope with both.
    if (fontsLoaded()) {
        done();
        return;
    }
    startLoadingFonts();
    FontState& s = state();
    // The watcher goes with the context: nothing is called for a context that is gone.
    auto* watcher = new QFutureWatcher<void>(context);
    // The connection is made before setFuture so that the end of a very short load is not missed.
    // The watcher is deleted later, not at once, because it is still sending this signal.
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done();
    });
    watcher->setFuture(s.loading);
}

QString textFontFamily()
{
    // On the UI thread this may wait for the disk when the load has not finished; whenFontsLoaded
    // avoids that.
    loadFonts();
    return state().text;
}

QString iconFontFamily()
{
    loadFonts();
    return state().icons;
}

QString brandFontFamily()
{
    loadFonts();
    return state().brands;
}

QFont::Weight qtWeight(int cssWeight)
{
    // The limits lie halfway between the CSS hundreds, so odd weights go to the nearest step: 430
    // gives Normal, 460 gives Medium, and 450 itself still gives Normal. Anything above 850 is
    // Black.
    if (cssWeight <= 150)
        return QFont::Thin;
    if (cssWeight <= 250)
        return QFont::ExtraLight;
    if (cssWeight <= 350)
        return QFont::Light;
    if (cssWeight <= 450)
        return QFont::Normal;
    if (cssWeight <= 550)
        return QFont::Medium;
    if (cssWeight <= 650)
        return QFont::DemiBold;
    if (cssWeight <= 750)
        return QFont::Bold;
    if (cssWeight <= 850)
        return QFont::ExtraBold;
    return QFont::Black;
}

QFont textFont(int pixelSize, int weight, double letterSpacing)
{
    QFont font(textFontFamily());
    // Inter has Latin, Greek and Cyrillic only: titles and file names in other scripts take their glyphs from the
    // Noto families (fonts-noto-core, fonts-noto-cjk), then from whatever fontconfig offers.
    font.setFamilies({textFontFamily(), QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC")});
    // Qt refuses a pixel size of 0 or less and would keep the font's default size, so the smallest
    // size is 1.
    font.setPixelSize(std::max(1, pixelSize));
    font.setWeight(qtWeight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Spacing is in pixels; at 0 the font's default spacing is left untouched.
    if (letterSpacing != 0.0) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return font;
}

// Meant for the strings of materialIcon, whose codes belong to this font and mean nothing in the
// text font.
QFont iconFont(int pixelSize)
{
    QFont font(iconFontFamily());
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont brandFont(int pixelSize)
{
    QFont font(brandFontFamily());
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QString materialIcon(const QString& name)
{
    // Looking a name up before the load is done would find an empty table and report each icon as
    // missing. Afterwards the table no longer changes, so it is read without the lock.
    loadFonts();
    FontState& s = state();
    const auto it = s.iconCodes.constFind(name);
    if (it == s.iconCodes.constEnd()) {
        // The set lives across calls, so a widget that asks for the same missing icon at each
        // repaint logs it once.
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            logLine(QStringLiteral("[Fonts] No icon named %1").arg(name));
        }
        return {};
    }
    const char32_t code = *it;
    // Converting from UCS-4 also covers codes above 0xFFFF, which take two UTF-16 units and would
    // not fit a single QChar.
    return QString::fromUcs4(&code, 1);
}

} // namespace app::kit
