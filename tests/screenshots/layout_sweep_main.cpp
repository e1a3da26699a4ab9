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

#include <cstdio>

namespace {

using screenshots::Screen;

// Screens of one element (a header, a banner, a control sheet) are not windows; they keep their own size.
const char* const kElementScreens[] = {
    "frame/page_header", "frame/error_banner", "frame/field_label", "frame/language_selector",
    "frame/page_scroll_body", "frame/snack_bar", "frame/window_caption_bar", "kit/",
    "catalogue/card_", "catalogue/controls", "catalogue/collection_tiles", "catalogue/empty_views",
    "catalogue/skeleton_grid", "catalogue/mini_mode_button", "catalogue/wallpaper_grid",
};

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

bool matches(const QString& name, const QStringList& filters)
{
    if (filters.isEmpty()) {
        return true;
    }
    for (const QString& filter : filters) {
        if (name.contains(filter)) {
            return true;
        }
    }
    return false;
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
    parser.addOption({QStringLiteral("grab-all"), QStringLiteral("Save the grab of every case, not only the failing ones.")});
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
    for (const Screen& screen : screenshots::screens()) {
        const Kind kind = kindOf(screen);
        if (kind == Kind::Element || !matches(screen.name, parser.positionalArguments())) {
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
                    const auto faults = screenshots::probeLayout(built->window.get());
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
                                    qPrintable(fault.kind), qPrintable(fault.widget), qPrintable(sizeText(fault.needed)),
                                    qPrintable(sizeText(fault.given)), qPrintable(fault.detail));
                    }
                    saveGrab(built->window.get(), faults, grabFile);
                }
                built.reset();
                screenshots::runEventLoopFor(std::chrono::milliseconds(10));
            }
        }
    }
    std::printf("layout sweep: %d faults in %.1f s; grabs of failing cases in %s\n", faultCount,
                clock.elapsed() / 1000.0, qPrintable(out.absolutePath()));
    std::printf("layout sweep: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
