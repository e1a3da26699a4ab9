/*
 * Finds layout faults in a live window by painting it into a device that records texts instead of
 * pixels. The probe first pauses graphics effects, records the window and then the content of each
 * scroll area, and turns the effects on again; the checks then compare the recorded texts and the
 * widget geometry and append to one list of faults. Places are judged up to the nearest scroll
 * area content, so what is merely scrolled out of view is no fault, while overlaps are judged by
 * what the window shows. Visible pop-ups are probed by the same function again.
 */
#include "layout_probe.h"

#include "kit/style/fonts.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/smooth_scroll_area.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <cxxabi.h>

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <typeinfo>

namespace screenshots {

namespace {

constexpr double kTolerance = 2.0;  // px a text or control may stray over an edge (antialiasing, rounding)
constexpr double kOverlapMin = 2.0; // px two boxes must share in both directions to count as overlapping
constexpr int kMinScrollView = 120; // px of its content a scroll area shows at least (all of it when shorter)
const QChar kEllipsis(0x2026);

// Classes whose widgets cut a text with an ellipsis by design (one-line titles of cards and tiles, file names,
// shrinking labels), as demangled names or parts of them.
const char* const kElidingClasses[] = {
    "WallpaperCard",       // card title and its chips
    "AutoSizeLabel",       // shrinks, then elides
    "PersonalCardOverlay", // file name on a personal card
    "PersonalWallpaperCard",
    "SelectMonitorDialog", // long monitor titles
    "MonitorOption",
    "UploadDetailsCard", // the creator queue's file fields
    "UploadField",
    "DetailsTitle", // the details dialog's title: at most its lines, then cut
    "ChipFlow",     // the details dialog's tag chips: a chip wider than its column
};

// One text item as the painter handed it over; a widget that draws several pieces of text has
// several of these. The guarded pointer turns null if the widget is destroyed.
struct DrawnText {
    QPointer<QWidget> widget;
    QString text;
    QRectF ink;     // in the widget's coordinates
    QRectF advance; // in the widget's coordinates
    QFont font;
};

// Claims every feature so that QPainter hands its drawing straight on instead of emulating a
// missing feature by other means. Shapes and images are swallowed; only text items are kept.
class TextRecordingEngine final : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }

    // Must return true, or QPainter would refuse to start on the device.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
    void drawPath(const QPainterPath&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
    void drawRects(const QRectF*, int) override { }
    void drawRects(const QRect*, int) override { }
    void drawLines(const QLineF*, int) override { }
    void drawLines(const QLine*, int) override { }
    void drawEllipse(const QRectF&) override { }
    void drawEllipse(const QRect&) override { }
    void drawPoints(const QPointF*, int) override { }
    void drawPoints(const QPoint*, int) override { }
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& point, const QTextItem& item) override
    {
        QPainter* painter = this->painter();
        // While a widget renders into another device, its painter still names the widget as its
        // device, which is how a text finds its owner. A painter opened on something else, such as
        // a pixmap, gives null here and its text is dropped.
        auto* widget = dynamic_cast<QWidget*>(painter->device());
        const QString text = item.text();
        if (!widget || text.trimmed().isEmpty() || painter->opacity() < 0.05 ||
            painter->pen().color().alphaF() < 0.05) {
            return;
        }
        // Carries what the widget set on its own painter, so a text drawn rotated or scaled is
        // recorded where it lands in the widget.
        const QTransform transform = painter->combinedTransform();
        const QFontMetricsF metrics(item.font());
        // The tight rectangle is relative to the baseline origin, which is what the point holds.
        // The advance box starts one ascent higher: with the baseline at 20, ascent 15 and descent
        // 4 it runs from 5 to 24.
        const QRectF ink = metrics.tightBoundingRect(text).translated(point);
        const QRectF advance(point.x(), point.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts.push_back({widget, text, transform.mapRect(ink), transform.mapRect(advance), item.font()});
    }

    std::vector<DrawnText> texts;
};

class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : m_size(size) { }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<DrawnText>& texts() { return m_engine.texts; }

protected:
    // Uses the primary screen's logical DPI for both axes, so that sizes derived from the device
    // match that screen. The millimetres are whole-number arithmetic: 960 px at 96 DPI is 960 *
    // 254 / 960 = 254 mm.
    int metric(PaintDeviceMetric metric) const override
    {
        const int dpi = static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / (10 * dpi);
        case PdmHeightMM:
            return m_size.height() * 254 / (10 * dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const but must return a pointer that can be painted
    // through. The recorded texts live as long as the device.
    mutable TextRecordingEngine m_engine;
};

// Takes the dynamic type rather than the meta-object's name, so a class without Q_OBJECT still
// shows its own name. The demangled buffer comes from malloc and is therefore released with free;
// if demangling fails, the mangled name is used. Removing "app::" leaves inner namespaces in
// place: app::kit::SmoothScrollArea becomes kit::SmoothScrollArea.
QString className(const QWidget* widget)
{
    const char* mangled = typeid(*widget).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    QString name = QString::fromUtf8(status == 0 ? demangled.get() : mangled);
    name.remove(QStringLiteral("(anonymous namespace)::"));
    name.remove(QStringLiteral("app::"));
    return name;
}

// Matches parts of names, not whole ones: "WallpaperCard" also matches PersonalWallpaperCard. A
// short entry in a list can therefore cover more classes than the one it spells out.
template <std::size_t N>
bool classNameHasOneOf(const QWidget* widget, const char* const (&names)[N])
{
    const QString name = className(widget);
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* part) { return name.contains(QLatin1String(part)); });
}

// Gives the class, the object name if there is one, and the nearest named ancestor, as in
// "Class#name [in Parent#name]". The dump filter in probeLayout searches this text, so an
// ancestor's name matches there too.
QString describe(const QWidget* widget)
{
    QString name = className(widget);
    if (!widget->objectName().isEmpty()) {
        name += QLatin1Char('#') + widget->objectName();
    }
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (!up->objectName().isEmpty() && up->objectName() != QLatin1String("ScreenshotWindow")) {
            name += QStringLiteral(" [in ") + className(up) + QLatin1Char('#') + up->objectName() + QLatin1Char(']');
            break;
        }
    }
    return name;
}

bool isOrInside(const QWidget* widget, const QWidget* ancestor)
{
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

bool elidesByDesign(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget)) {
        return true; // a hint longer than its field
    }
    // Ancestors count as well, so a plain label inside a listed card may be cut with an ellipsis.
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (classNameHasOneOf(up, kElidingClasses)) {
            return true;
        }
    }
    return false;
}

// A widget counts as seen when it and its ancestors are shown and none of them is faded out by an opacity effect.
bool isSeen(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (!up->isVisible()) {
            return false;
        }
        // A disabled effect does not hide a widget, which is what lets probeLayout pause the
        // visible effects without changing the answer here.
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(up->graphicsEffect());
            effect && effect->isEnabled() && effect->opacity() < 0.05) {
            return false;
        }
        if (up == window) {
            break;
        }
    }
    return true;
}

bool isControl(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
        qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget)) {
        // Scroll bars are hidden by the style; a slider inside a scroll area is its bar.
        return !qobject_cast<const QScrollBar*>(widget);
    }
    // Any other widget is a control if it set the pointing hand itself; the attribute test leaves
    // out children that merely inherit the cursor from a parent.
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
}

// The content widget of a scroll area, when `widget` is one.
QAbstractScrollArea* scrollAreaOfContent(const QWidget* widget)
{
    const QWidget* viewport = widget->parentWidget();
    if (!viewport) {
        return nullptr;
    }
    auto* area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget());
    // Comparing with the area's own viewport rules out widgets that sit two levels below the area
    // by another way, such as inside a scroll bar's container.
    return area && area->viewport() == viewport ? area : nullptr;
}

// The widget whose coordinates a widget's place is judged in: the nearest scroll area content above it, or the window.
const QWidget* scrollRoot(const QWidget* widget, const QWidget* window)
{
    // Starts at the widget itself, so a content widget is its own root. With nested scroll areas
    // the innermost content wins.
    for (const QWidget* up = widget; up && up != window; up = up->parentWidget()) {
        if (scrollAreaOfContent(up)) {
            return up;
        }
    }
    return window;
}

// Where `rect` (in `widget`'s coordinates) is cut by an ancestor up to its scroll root: the first ancestor that
// does not hold it whole, or null. `shown` gets the part that is left, in the root's coordinates.
const QWidget* cutBy(const QWidget* widget, QRectF rect, const QWidget* root, QRectF* shown)
{
    const QWidget* current = widget;
    QRectF visible = rect;
    const QWidget* cutter = nullptr;
    while (current != root && current->parentWidget()) {
        // Each step moves the remaining part into the parent's coordinates and clips it there. A
        // box 100 px wide at x 30 in a parent 120 px wide keeps 90 px, less than 100 - 2, so that
        // parent is the cutter. The walk goes on after that, because the part left over is needed
        // in the root's coordinates. The root's own rectangle is the last to clip; a widget that
        // is itself the root is not clipped at all.
        const QRectF inParent = visible.translated(current->pos());
        const QWidget* parent = current->parentWidget();
        const QRectF held = inParent.intersected(QRectF(parent->rect()));
        if (!cutter &&
            (held.width() < inParent.width() - kTolerance || held.height() < inParent.height() - kTolerance)) {
            cutter = parent;
        }
        visible = held;
        current = parent;
    }
    if (shown) {
        *shown = visible;
    }
    return cutter;
}

// The part of `rect` (in `widget`'s coordinates) that the window shows: cut by every ancestor, viewports included.
QRectF shownInWindow(const QWidget* widget, const QRectF& rect, const QWidget* window)
{
    QRectF visible;
    cutBy(widget, rect, window, &visible);
    return visible;
}

// Moves the rectangle without clipping, so a fault's box can lie partly outside the window.
// Fractions are rounded outwards to whole pixels.
QRect inWindow(const QWidget* widget, const QRectF& rect, const QWidget* window)
{
    return rect.translated(widget->mapTo(window, QPoint(0, 0))).toAlignedRect();
}

bool overlaps(const QRectF& a, const QRectF& b)
{
    const QRectF both = a.intersected(b);
    // Both directions must reach the minimum, so boxes that only touch, or share a thin strip, do
    // not count. Boxes that are apart intersect in an empty rectangle and fail as well.
    return both.width() >= kOverlapMin && both.height() >= kOverlapMin;
}

// Layers drawn over what lies below them (dialog barriers, menus, snack bars): a text under one is covered, not
// overlapping.
const char* const kCoveringClasses[] = {"DialogLayer", "PillMenuList", "MiniOptionsMenu", "SnackBar"};

bool covers(const QWidget* widget)
{
    if (widget->autoFillBackground() || widget->testAttribute(Qt::WA_OpaquePaintEvent)) {
        return true;
    }
    return classNameHasOneOf(widget, kCoveringClasses);
}

// Whether `a` and `b` are on one layer: neither lies in a branch that is stacked above the other's and covers it.
bool sameLayer(const QWidget* a, const QWidget* b)
{
    // Both paths run from the top-level widget down. After the loop below, `common` is the length
    // of their shared start and so the index at which they part: for W, P, X and W, P, Y it is 2,
    // and X and Y are compared.
    QList<const QWidget*> upA;
    for (const QWidget* up = a; up; up = up->parentWidget()) {
        upA.prepend(up);
    }
    QList<const QWidget*> upB;
    for (const QWidget* up = b; up; up = up->parentWidget()) {
        upB.prepend(up);
    }
    int common = 0;
    while (common < upA.size() && common < upB.size() && upA[common] == upB[common]) {
        ++common;
    }
    if (common == 0 || common >= upA.size() || common >= upB.size()) {
        return true; // one holds the other
    }
    const QWidget* parent = upA[common - 1];
    // Qt keeps child widgets in stacking order, the topmost last, so the later index is the upper
    // branch.
    const QObjectList& order = parent->children();
    const bool aAbove =
        order.indexOf(const_cast<QWidget*>(upA[common])) > order.indexOf(const_cast<QWidget*>(upB[common]));
    // Anything on the upper one's way down from the branch (a dialog's barrier inside the overlay host) covers.
    const QList<const QWidget*>& upper = aAbove ? upA : upB;
    for (int i = common; i < upper.size(); ++i) {
        if (covers(upper[i])) {
            return false;
        }
    }
    return true;
}

// Paints `root` (and its children) into the recording device; keeps the texts of widgets whose scroll root it is.
void recordTexts(QWidget* root, const QWidget* window, std::vector<DrawnText>& into)
{
    // An empty widget still gets a device of one pixel each way, so that there is something to
    // paint on.
    RecordingDevice device(root->size().expandedTo(QSize(1, 1)));
    root->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    for (DrawnText& text : device.texts()) {
        // The window's pass also paints the visible part of scroll area content. Keeping only the
        // texts whose root is the one being painted records each of them in a single pass, and the
        // content's own pass reaches the parts that are scrolled out of view.
        if (text.widget && scrollRoot(text.widget, window) == root && isSeen(text.widget, window)) {
            into.push_back(std::move(text));
        }
    }
}

// Tests each text against its own widget first, then for an unwanted ellipsis, then against its
// ancestors, and reports at most one of these for it. Overlaps come afterwards in a separate pass,
// so a text can appear there too.
void checkTexts(const std::vector<DrawnText>& texts, const QWidget* window, std::vector<LayoutFault>& faults)
{
    for (const DrawnText& text : texts) {
        const QWidget* widget = text.widget;
        // An empty field goes on to the tests below, since the text it draws is then its hint.
        if (auto* edit = qobject_cast<const QLineEdit*>(widget); edit && !edit->text().isEmpty()) {
            continue; // typed text scrolls inside its field
        }
        const QRectF own(widget->rect());
        const QRectF box = text.ink;
        const bool cutSideways = box.left() < own.left() - kTolerance || box.right() > own.right() + kTolerance;
        const bool cutBelow = box.top() < own.top() - kTolerance || box.bottom() > own.bottom() + kTolerance;
        if (cutSideways || cutBelow) {
            faults.push_back(
                {QStringLiteral("cut"), describe(widget),
                 text.text + QStringLiteral(" (at %1,%2)").arg(box.left(), 0, 'f', 0).arg(box.top(), 0, 'f', 0),
                 box.size(), own.size(), inWindow(widget, box, window)});
            continue;
        }
        if (text.text.contains(kEllipsis) && !elidesByDesign(widget)) {
            // The full text comes from the elision record and is empty when no elision was
            // recorded for the shown text. The needed width is then given as -1 and the fault
            // carries the shown text instead.
            const QString full = fullTextOfElided(text.text);
            const QFontMetricsF metrics(text.font);
            const QSizeF needed(full.isEmpty() ? -1.0 : metrics.horizontalAdvance(full), box.height());
            faults.push_back({QStringLiteral("elided"), describe(widget), full.isEmpty() ? text.text : full, needed,
                              QSizeF(text.advance.width(), box.height()), inWindow(widget, box, window)});
            continue;
        }
        // The text fits its own widget; now look for an ancestor that cuts it, but not beyond its
        // scroll area's content, where scrolling can bring it into view.
        const QWidget* root = scrollRoot(widget, window);
        QRectF shown;
        if (const QWidget* cutter = cutBy(widget, box, root, &shown)) {
            faults.push_back({QStringLiteral("cut"), describe(widget) + QStringLiteral(" by ") + describe(cutter),
                              text.text, box.size(), shown.size(), inWindow(widget, box, window)});
        }
    }
    // Two texts of different widgets on top of each other, as the window shows them.
    std::vector<QRectF> shown;
    // Runs parallel to the texts: the same index must mean the same text in the pair loop below.
    shown.reserve(texts.size());
    for (const DrawnText& text : texts) {
        shown.push_back(shownInWindow(text.widget, text.ink, window));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        const QWidget* a = texts[i].widget;
        // Starting after i takes each pair once. Texts of one widget are not compared with each
        // other, so a widget may draw its own pieces close together.
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const QWidget* b = texts[j].widget;
            if (a == b || !overlaps(shown[i], shown[j]) || !sameLayer(a, b)) {
                continue;
            }
            faults.push_back({QStringLiteral("overlap"), describe(a),
                              texts[i].text + QStringLiteral(" / ") + texts[j].text + QStringLiteral(" (") +
                                  describe(b) + QLatin1Char(')'),
                              shown[i].size(), shown[j].size(), shown[i].toAlignedRect()});
        }
    }
}

void checkControls(const QWidget* window, const std::vector<DrawnText>& texts, std::vector<LayoutFault>& faults)
{
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!isControl(control) || !isSeen(control, window) || control->width() <= 0 || control->height() <= 0) {
            continue;
        }
        // Judged within its scroll content, so a control that is only scrolled away is not
        // reported as outside. Its box for the overlap test is clipped by the window's ancestors
        // instead; when scrolled away that box is empty and overlaps nothing.
        const QWidget* root = scrollRoot(control, window);
        QRectF shown;
        if (const QWidget* cutter = cutBy(control, QRectF(control->rect()), root, &shown)) {
            faults.push_back({QStringLiteral("outside"), describe(control) + QStringLiteral(" by ") + describe(cutter),
                              QString(), QSizeF(control->size()), shown.size(),
                              inWindow(control, control->rect(), window)});
        }
        // A text of another widget under the control (its own texts and those of its children are its label).
        const QRectF controlBox = shownInWindow(control, QRectF(control->rect()), window);
        for (const DrawnText& text : texts) {
            const QWidget* owner = text.widget;
            // The second test also skips texts drawn by a container around the control.
            if (isOrInside(owner, control) || isOrInside(control, owner)) {
                continue;
            }
            const QRectF box = shownInWindow(owner, text.ink, window);
            if (overlaps(box, controlBox) && sameLayer(owner, control)) {
                faults.push_back({QStringLiteral("overlap"), describe(owner),
                                  text.text + QStringLiteral(" under ") + describe(control), box.size(),
                                  controlBox.size(), box.toAlignedRect()});
            }
        }
    }
}

void checkScrollAreas(const QList<QAbstractScrollArea*>& areas, const QWidget* window, std::vector<LayoutFault>& faults)
{
    for (QAbstractScrollArea* area : areas) {
        // Other kinds of scroll area, such as text edits, have no content widget to measure and
        // are skipped.
        auto* scroll = qobject_cast<QScrollArea*>(area);
        if (!scroll || !scroll->widget() || !isSeen(area, window)) {
            continue;
        }
        const QWidget* content = scroll->widget();
        const QWidget* viewport = area->viewport();
        // A smooth scroll area moves along its axis only (its bars are hidden; the wheel drives that axis).
        auto* smooth = qobject_cast<app::kit::SmoothScrollArea*>(area);
        const bool sideways = !smooth || smooth->axis() == app::kit::ScrollAxis::Horizontal;
        const bool upDown = !smooth || smooth->axis() == app::kit::ScrollAxis::Vertical;
        // The furthest the content can be brought into view is the viewport plus the bar's
        // maximum: 400 px with a maximum of 500 reaches 900. An axis along which a smooth area
        // does not move adds nothing, so content larger than the viewport there is unreachable.
        const int reachWidth = viewport->width() + (sideways ? area->horizontalScrollBar()->maximum() : 0);
        const int reachHeight = viewport->height() + (upDown ? area->verticalScrollBar()->maximum() : 0);
        const bool wide = content->width() > reachWidth + 1;
        const bool tall = content->height() > reachHeight + 1;
        if (wide || tall) {
            faults.push_back({QStringLiteral("unreachable"), describe(area),
                              QStringLiteral("content beyond the scroll range"), QSizeF(content->size()),
                              QSizeF(reachWidth, reachHeight), inWindow(area, area->rect(), window)});
        }
        // Short content needs only its own height: 60 px of content asks for 60, 500 px asks for
        // 120.
        const int wanted = std::min(content->height(), kMinScrollView);
        if (viewport->height() < wanted - 1) {
            faults.push_back({QStringLiteral("unreachable"), describe(area),
                              QStringLiteral("scroll area too low to use"), QSizeF(content->width(), wanted),
                              QSizeF(viewport->size()), inWindow(area, area->rect(), window)});
        }
    }
}

// The account forms' columns stand centred in their scroll view while shorter than it.
const char* const kCentredColumns[] = {"LoginScrollBody", "RegisterScrollBody"};

void checkCentredColumns(const QList<QAbstractScrollArea*>& areas, const QWidget* window,
                         std::vector<LayoutFault>& faults)
{
    for (QAbstractScrollArea* area : areas) {
        auto* scroll = qobject_cast<QScrollArea*>(area);
        const bool listed = std::any_of(std::begin(kCentredColumns), std::end(kCentredColumns),
                                        [&](const char* name) { return area->objectName() == QLatin1String(name); });
        if (!listed || !scroll || !scroll->widget() || !isSeen(area, window)) {
            continue;
        }
        const QWidget* holder = scroll->widget();
        QRect shown;
        // Direct children are enough, because the column is the union of their places in the
        // holder; hidden ones would shift its edges.
        for (const QWidget* child : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                shown |= child->geometry();
            }
        }
        const QWidget* viewport = area->viewport();
        if (shown.isEmpty() || holder->height() > viewport->height()) {
            continue; // it scrolls
        }
        const QMargins padding = holder->layout() ? holder->layout()->contentsMargins() : QMargins();
        // Both gaps are measured inside the layout's padding. QRect's bottom is the last pixel
        // inside, hence the 1: in a holder 400 px high with padding 10 and 10, a column from 100
        // to 299 gives 100 - 10 = 90 above and 400 - 10 - 1 - 299 = 90 below.
        const int above = shown.top() - padding.top();
        const int below = holder->height() - padding.bottom() - 1 - shown.bottom();
        if (std::abs(above - below) > 2) {
            faults.push_back({QStringLiteral("not centred"), describe(area),
                              QStringLiteral("%1 px above the column, %2 px below").arg(above).arg(below),
                              QSizeF(shown.size()), QSizeF(viewport->size()), inWindow(holder, QRectF(shown), window)});
        }
    }
}

void checkDialogs(QWidget* window, std::vector<LayoutFault>& faults)
{
    app::kit::OverlayHost* host = app::kit::OverlayHost::find(window);
    if (!host) {
        return;
    }
    for (app::kit::OverlayDialog* dialog : host->dialogs()) {
        if (!dialog->isVisible()) {
            continue;
        }
        const QRect box(dialog->mapTo(window, QPoint(0, 0)), dialog->size());
        // The larger of the layout's minimum and a minimum set on the dialog, taken separately for
        // width and height.
        const QSize needed = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
        const bool whole =
            window->rect().contains(box) && box.width() >= needed.width() && box.height() >= needed.height();
        // The difference between the two side margins, so a dialog that is off centre by one pixel
        // gives 2 and still passes. In a window 800 px wide, a dialog from 200 to 599 gives 200 -
        // (800 - 1 - 599) = 0.
        const int horizontal = std::abs(box.left() - (window->width() - 1 - box.right()));
        const int vertical = std::abs(box.top() - (window->height() - 1 - box.bottom()));
        if (!whole || horizontal > 2 || vertical > 2) {
            faults.push_back({QStringLiteral("dialog"), describe(dialog),
                              whole ? QStringLiteral("not centred") : QStringLiteral("not whole"), QSizeF(needed),
                              QSizeF(box.size()), box});
        }
    }
}

// A pop-up window of its own (a combo box's list): inside the main window, and drawn in the theme's dark colours
// to its edges.
void checkPopups(QWidget* window, std::vector<LayoutFault>& faults)
{
    // Pop-ups are top-level windows, so both boxes are compared in global coordinates and moved
    // back to the window's for the report.
    const QRect windowBox(window->mapToGlobal(QPoint(0, 0)), window->size());
    for (QWidget* popup : QApplication::topLevelWidgets()) {
        if (popup == window || !popup->isVisible() || popup->windowType() != Qt::Popup) {
            continue;
        }
        const QRect box = popup->frameGeometry();
        if (!windowBox.contains(box)) {
            faults.push_back({QStringLiteral("popup"), describe(popup), QStringLiteral("outside the window"),
                              QSizeF(box.size()), QSizeF(windowBox.intersected(box).size()),
                              box.translated(-windowBox.topLeft())});
        }
        const QImage image = popup->grab().toImage();
        // Setting this variable to a folder keeps the grabbed picture for inspection. The file
        // name is fixed, so a later pop-up overwrites an earlier one.
        if (const QByteArray folder = qgetenv("DUSKLANE_SWEEP_POPUPS"); !folder.isEmpty()) {
            image.save(QString::fromUtf8(folder) + QStringLiteral("/popup.png"));
        }
        for (int y = 0; y < image.height(); ++y) {
            int light = 0;
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) > 160) {
                    ++light;
                }
            }
            // A row is a light strip when more than nine tenths of it is light: at 200 px wide,
            // 181 pixels are needed. The first such row ends the search, so a pop-up yields at
            // most one of these faults.
            if (image.width() > 0 && light * 10 > image.width() * 9) {
                faults.push_back(
                    {QStringLiteral("popup"), describe(popup), QStringLiteral("light strip at row %1").arg(y),
                     QSizeF(image.width(), 1), QSizeF(image.width(), 0),
                     QRect(box.left() - windowBox.left(), box.top() - windowBox.top() + y, box.width(), 1)});
                break;
            }
        }
        // The pop-up is probed as a window of its own, so the boxes of these faults are in its
        // coordinates, not the main window's.
        std::vector<LayoutFault> inside = probeLayout(popup);
        faults.insert(faults.end(), inside.begin(), inside.end());
    }
}

} // namespace

// The window must be shown: in a hidden one nothing counts as seen, and the text and control
// checks then find nothing.
std::vector<LayoutFault> probeLayout(QWidget* window)
{
    // DUSKLANE_SWEEP_DUMP=<part of a class or object name>: the geometry of those widgets and their ancestors.
    if (const QByteArray dump = qgetenv("DUSKLANE_SWEEP_DUMP"); !dump.isEmpty()) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!describe(widget).contains(QString::fromUtf8(dump))) {
                continue;
            }
            // Walks up to the window so that the ancestor which forces a size shows in the output.
            // The value in brackets is the height for the present width, or -1 where height does
            // not depend on width.
            for (QWidget* up = widget; up && up != window; up = up->parentWidget()) {
                std::fprintf(stderr, "  %s geometry %d,%d %dx%d hfw %d(%d) min %dx%d hint %dx%d\n",
                             qPrintable(describe(up)), up->x(), up->y(), up->width(), up->height(),
                             up->hasHeightForWidth(), up->hasHeightForWidth() ? up->heightForWidth(up->width()) : -1,
                             up->minimumSizeHint().width(), up->minimumSizeHint().height(), up->sizeHint().width(),
                             up->sizeHint().height());
            }
            std::fprintf(stderr, "\n");
        }
    }
    std::vector<LayoutFault> faults;
    // Faded-in widgets keep an opacity effect, which paints them through a pixmap the recorder cannot read.
    std::vector<QPointer<QGraphicsEffect>> paused;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        QGraphicsEffect* effect = widget->graphicsEffect();
        auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(effect);
        // Effects that fade a widget out almost wholly stay on, so that isSeen still leaves that
        // widget out. The others are paused and remembered, so that only those are turned on
        // again.
        if (effect && effect->isEnabled() && !(opacity && opacity->opacity() < 0.05)) {
            effect->setEnabled(false);
            paused.emplace_back(effect);
        }
    }
    std::vector<DrawnText> texts;
    recordTexts(window, window, texts);
    const QList<QAbstractScrollArea*> areas = window->findChildren<QAbstractScrollArea*>();
    for (QAbstractScrollArea* area : areas) {
        // The content is painted whole on its own, beyond what the viewport shows; nested areas
        // are in the list too and get their own pass.
        auto* scroll = qobject_cast<QScrollArea*>(area);
        if (scroll && scroll->widget() && isSeen(scroll, window)) {
            recordTexts(scroll->widget(), window, texts);
        }
    }
    // Restored before the checks run. A resumed effect is one that isSeen accepts, so the checks
    // see the same widgets as the recording did. The guarded pointer skips an effect that was
    // deleted meanwhile.
    for (const auto& effect : paused) {
        if (effect) {
            effect->setEnabled(true);
        }
    }
    // The checks use the recorded widgets without testing the pointers again, so nothing that
    // could delete widgets belongs between recording and here.
    checkTexts(texts, window, faults);
    checkControls(window, texts, faults);
    checkScrollAreas(areas, window, faults);
    checkCentredColumns(areas, window, faults);
    checkDialogs(window, faults);
    // Ends the recursion: checkPopups calls this function for each pop-up, and a pop-up does not
    // look for further ones.
    if (window->windowType() != Qt::Popup) {
        checkPopups(window, faults);
    }
    return faults;
}

} // namespace screenshots
