// The layout sweep: every gate, page, dialog, menu and mini-mode screen of the screenshot tool, at three window
// sizes, three UI text scales and in the given languages, checked by probeLayout. Prints a table of the faults
// and saves a grab of each failing case (faults outlined in red) into --out.
//   dusklane_layout_sweep --language en --out <folder> [name filter ...]
#include "layout_probe.h"
#include "screen_registry.h"
#include "screen_session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

using screenshots::Screen;

// Screens of one element (a header, a banner, a control sheet) are not windows; they keep their own size.
const char* const kElementScreens[] = {
    "frame/page_header",
    "frame/error_banner",
    "frame/field_label",
    "frame/language_selector",
    "frame/page_scroll_body",
    "frame/snack_bar",
    "frame/window_caption_bar",
    "kit/",
    "catalogue/card_",
    "catalogue/controls",
    "catalogue/collection_tiles",
    "catalogue/empty_views",
    "catalogue/skeleton_grid",
    "catalogue/mini_mode_button",
    "catalogue/wallpaper_grid",
};

// Faults this sweep found that are not mended yet: reported in the table as "known", not counted as failures.
// Each names the screen (a prefix), the widget (a part of its description) and the text scale (0: any).
struct KnownFault {
    const char* screen;
    const char* widget;
    double scale;
};
const KnownFault kKnownFaults[] = {
    {"accounts/forgot_password_dialog", "ForgotPasswordDialog", 1.5}, // title under the close button, dialog cut
    {"accounts/register_step3", "RegisterTerms", 1.5},                // the terms sentence runs past the card
    {"accounts/register_verify_email", "VerifyEmailPanel", 1.5},      // Spanish title wider than the panel
    {"accounts/terms_gate", "AccountButton#Terms", 1.5},              // the two buttons' labels
    {"catalogue/creator_", "UploadDropZone", 0.5},                    // a label a pixel short at half size
    {"catalogue/creator_", "PickerDialog", 0},                        // the pickers taller than small windows
    {"catalogue/creator_done", "CreatorPanelPage", 1.5},              // the queue wider than the page at 800 px
    {"catalogue/library_page", "ImportTile", 1.5},                    // the import tile's texts (pt, es)
    {"shell/library_empty", "ImportTile", 1.5},
    {"catalogue/library_page_imports", "WallpaperCardDecor", 0}, // a file name under the delete button
    {"shell/explore", "ExplorePage", 1.5},                       // chips and sort tabs wider than 550 px
    {"shell/help", "HelpScrollBody", 1.5},                       // the form's button row at 800 px (pt, es)
    {"shell/main_shell", "SettingsScrollBody", 1.5},             // settings tiles at 800 px (pt)
    {"shell/settings_language_list", "SettingsScrollBody", 1.5},
    {"workspace/home_", "MonitorPanel", 1.5},                    // the monitor panel's rows
    {"workspace/home_", "PageScrollBody#PageScrollBody", 1.5},   // the home page a little wider at 800 px
    {"workspace/home_", "MonitorTile", 0},                       // small tiles of the display map
    {"workspace/home_two_monitors", "PageScrollBodyContent", 0}, // the panel's slider values
    {"workspace/merge_dialog", "", 1.5},                         // the merge dialog at large text
    {"workspace/monitor_picker_mini", "", 1.5},                  // the monitor picker in the mini window
};

bool isKnown(const Screen& screen, double scale, const screenshots::LayoutFault& fault)
{
    for (const KnownFault& known : kKnownFaults) {
        if (screen.name.startsWith(QLatin1String(known.screen)) &&
            (fault.widget.contains(QLatin1String(known.widget)) ||
             fault.detail.contains(QLatin1String(known.widget))) &&
            (known.scale == 0 || std::abs(known.scale - scale) < 1e-6)) {
            return true;
        }
    }
    return false;
}

enum class Kind { Element, Window, Mini };

Kind kindOf(const Screen& screen)
{
    for (const char* element : kElementScreens) {
        if (screen.name.startsWith(QLatin1String(element))) {
            return Kind::Element;
        }
    }
    // The mini window is 340 wide, from 480 to 2000 high.
    return screen.size.width() == 340 ? Kind::Mini : Kind::Window;
}

QList<QSize> sizesOf(Kind kind)
{
    if (kind == Kind::Mini) {
        return {{340, 540}, {340, 480}, {340, 1000}};
    }
    // The default window first: prepare steps (a menu opened under its button) run there.
    return {{1280, 720}, {800, 600}, {1920, 1080}};
}

QString sizeText(const QSizeF& size)
{
    if (size.width() < 0) {
        return QStringLiteral("?");
    }
    return QStringLiteral("%1x%2").arg(std::ceil(size.width())).arg(std::ceil(size.height()));
}

void saveGrab(QWidget* window, const std::vector<screenshots::LayoutFault>& faults, const QString& file)
{
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    for (const auto& fault : faults) {
        painter.drawRect(fault.where.adjusted(-1, -1, 0, 0));
    }
    painter.end();
    image.save(file);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("language"), QStringLiteral("en, pt or es (repeatable; all three when absent)."),
                      QStringLiteral("code")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the grabs of failing cases."),
                      QStringLiteral("folder"), QStringLiteral("build/layout-sweep")});
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Only this UI scale in percent (repeatable)."),
                      QStringLiteral("percent")});
    parser.addOption(
        {QStringLiteral("grab-all"), QStringLiteral("Save the grab of every case, not only the failing ones.")});
    parser.addPositionalArgument(QStringLiteral("filter"), QStringLiteral("Only screens whose name has one of these."));
    parser.process(application);

    QStringList languages = parser.values(QStringLiteral("language"));
    if (languages.isEmpty()) {
        languages = {QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("es")};
    }
    QList<double> scales;
    for (const QString& percent : parser.values(QStringLiteral("scale"))) {
        scales.append(percent.toDouble() / 100.0);
    }
    if (scales.isEmpty()) {
        scales = {0.5, 1.0, 1.5};
    }
    const QDir out(parser.value(QStringLiteral("out")));
    QDir().mkpath(out.absolutePath());
    const bool grabAll = parser.isSet(QStringLiteral("grab-all"));
    QTemporaryDir scratch;
    QElapsedTimer clock;
    clock.start();

    int passed = 0;
    int failed = 0;
    int faultCount = 0;
    int knownCount = 0;
    struct Seen {
        QString screen;
        QSize size;
        double scale;
        QString code;
        screenshots::LayoutFault fault;
    };
    std::vector<Seen> knownFaults;
    for (const Screen& screen : screenshots::screens()) {
        const Kind kind = kindOf(screen);
        if (kind == Kind::Element || !screenshots::matchesFilters(screen.name, parser.positionalArguments())) {
            continue;
        }
        const QList<QSize> sizes = sizesOf(kind);
        for (const QString& code : languages) {
            for (const double scale : scales) {
                QString error;
                auto built = screenshots::buildScreen(screen, code, scale, sizes.front(), scratch.path(), true, &error);
                if (!built) {
                    std::printf("FAIL %s %s %.0f%%: build threw: %s\n", qPrintable(screen.name), qPrintable(code),
                                scale * 100, qPrintable(error));
                    failed += static_cast<int>(sizes.size());
                    continue;
                }
                for (const QSize size : sizes) {
                    if (built->window->size() != size) {
                        built->window->resize(size);
                        screenshots::runEventLoopFor(std::chrono::milliseconds(30));
                        if (screen.opensPopup) {
                            screenshots::prepareScreen(screen, *built);
                        }
                    }
                    std::vector<screenshots::LayoutFault> faults;
                    for (auto& fault : screenshots::probeLayout(built->window.get())) {
                        if (isKnown(screen, scale, fault)) {
                            ++knownCount;
                            fault.kind = QStringLiteral("known ") + fault.kind;
                            knownFaults.push_back({screen.name, size, scale, code, std::move(fault)});
                        } else {
                            faults.push_back(std::move(fault));
                        }
                    }
                    const QString grabFile = out.filePath(QStringLiteral("%1_%2x%3_%4_%5.png")
                                                              .arg(QString(screen.name).replace('/', '_'))
                                                              .arg(size.width())
                                                              .arg(size.height())
                                                              .arg(scale * 100)
                                                              .arg(code));
                    if (faults.empty()) {
                        ++passed;
                        if (grabAll) {
                            saveGrab(built->window.get(), faults, grabFile);
                        }
                        continue;
                    }
                    ++failed;
                    faultCount += static_cast<int>(faults.size());
                    const QString where = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
                    const QString scaleText = QString::number(scale * 100) + QLatin1Char('%');
                    for (const auto& fault : faults) {
                        std::printf("| %-40s | %-9s | %4s | %s | %-11s | %s | needs %s, has %s | %s\n",
                                    qPrintable(screen.name), qPrintable(where), qPrintable(scaleText), qPrintable(code),
                                    qPrintable(fault.kind), qPrintable(fault.widget),
                                    qPrintable(sizeText(fault.needed)), qPrintable(sizeText(fault.given)),
                                    qPrintable(fault.detail));
                    }
                    saveGrab(built->window.get(), faults, grabFile);
                }
                built.reset();
                screenshots::runEventLoopFor(std::chrono::milliseconds(10));
            }
        }
    }
    if (!knownFaults.empty()) {
        std::printf("known faults, not counted:\n");
        for (const Seen& seen : knownFaults) {
            std::printf("| %-40s | %dx%d | %4.0f%% | %s | %s | %s | needs %s, has %s | %s\n", qPrintable(seen.screen),
                        seen.size.width(), seen.size.height(), seen.scale * 100, qPrintable(seen.code),
                        qPrintable(seen.fault.kind), qPrintable(seen.fault.widget),
                        qPrintable(sizeText(seen.fault.needed)), qPrintable(sizeText(seen.fault.given)),
                        qPrintable(seen.fault.detail));
        }
    }
    std::printf("layout sweep: %d known faults not counted\n", knownCount);
    std::printf("layout sweep: %d faults in %.1f s; grabs of failing cases in %s\n", faultCount,
                clock.elapsed() / 1000.0, qPrintable(out.absolutePath()));
    std::printf("layout sweep: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
