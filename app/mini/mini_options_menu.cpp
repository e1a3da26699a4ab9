/*
 * Builds a floating menu of four rows: two hold switches bound to flags owned by the caller, two
 * run a callback. A switch and its flag follow each other in both directions, so a change made
 * elsewhere shows here too. The labels start empty and are filled by retranslate, at construction
 * and again on a language change. The widget is larger than its visible box by the shadow's width,
 * and boxRect is the shared measure for painting and for deciding which clicks the menu keeps.
 */
#include "mini/mini_options_menu.h"

#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/toggle_switch.h"
#include "mini/mini_hover_controls.h"
#include "mini/mini_texts.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace app::catalogue {

namespace {
constexpr double kRadius = 10.0;

// A 1 px divider between the rows.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kit::palette::withOpacity(kit::palette::kWhite, 0.06));
    }
};

// A switch that shows the flag and writes what the user sets into it.
kit::ToggleSwitch* flagSwitch(kit::Observable<bool>& flag, QWidget* owner)
{
    auto* toggle = new kit::ToggleSwitch(owner);
    toggle->setChecked(flag.value());
    // The clicked signal comes from the user and not from setChecked, so the update below does not
    // write back into the flag. The flag is captured by reference and must outlive the use of the
    // switch.
    QObject::connect(toggle, &QAbstractButton::clicked, owner, [&flag](bool checked) { flag.set(checked); });
    // With the switch as context, the connection ends when the switch is destroyed.
    QObject::connect(&flag, &kit::ObservableSignal::changed, toggle, [&flag, toggle] {
        // After a click the switch already agrees with the flag and is left alone. Otherwise it is
        // set with its signals blocked, so its listeners do not take the update for a new change.
        if (toggle->isChecked() != flag.value()) {
            const QSignalBlocker quiet(toggle);
            toggle->setChecked(flag.value());
        }
    });
    return toggle;
}
} // namespace

MiniOptionsMenu::MiniOptionsMenu(kit::Observable<bool>& alwaysOnTop, kit::Observable<bool>& autoplay,
                                 std::function<void()> expand, std::function<void()> minimize, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MiniOptionsMenu"));
    setFixedWidth(kWidth + 2 * kShadow);
    auto* column = new QVBoxLayout(this);
    // The margin leaves room for the shadow and one more pixel for the border, so the rows do not
    // paint over it.
    column->setContentsMargins(kShadow + 1, kShadow + 1, kShadow + 1, kShadow + 1);
    column->setSpacing(0);
    // Made before the rows, which take the switches as their trailing elements.
    m_onTopSwitch = flagSwitch(alwaysOnTop, this);
    m_autoplaySwitch = flagSwitch(autoplay, this);
    // The empty action means that a click on the row beside the switch does not change the flag;
    // the same holds for the autoplay row.
    m_onTopRow = new MenuRow(QStringLiteral("push_pin"), QString(), m_onTopSwitch, {}, this);
    m_autoplayRow = new MenuRow(QStringLiteral("play_circle_outline"), QString(), m_autoplaySwitch, {}, this);
    m_expandRow =
        new MenuRow(QString::fromLatin1(mini_texts::kExpandGlyph), QString(), nullptr, std::move(expand), this);
    m_minimizeRow =
        new MenuRow(QString::fromLatin1(mini_texts::kMinimizeGlyph), QString(), nullptr, std::move(minimize), this);
    // Named for driving the program from outside.
    m_onTopRow->setObjectName(QStringLiteral("MiniMenuAlwaysOnTopRow"));
    m_onTopSwitch->setObjectName(QStringLiteral("MiniMenuAlwaysOnTopSwitch"));
    m_autoplayRow->setObjectName(QStringLiteral("MiniMenuAutoplayRow"));
    m_autoplaySwitch->setObjectName(QStringLiteral("MiniMenuAutoplaySwitch"));
    m_expandRow->setObjectName(QStringLiteral("MiniMenuExpandRow"));
    m_minimizeRow->setObjectName(QStringLiteral("MiniMenuMinimizeRow"));
    column->addWidget(m_onTopRow);
    column->addWidget(new Divider(this));
    column->addWidget(m_autoplayRow);
    column->addWidget(new Divider(this));
    column->addWidget(m_expandRow);
    column->addWidget(new Divider(this));
    column->addWidget(m_minimizeRow);
    // The texts come before the size, because the height of the rows can depend on their labels.
    retranslate();
    adjustSize();
}

QRect MiniOptionsMenu::boxRect() const
{
    return rect().adjusted(kShadow, kShadow, -kShadow, -kShadow);
}

void MiniOptionsMenu::retranslate()
{
    const auto texts = frame::viewLocalizations(this);
    m_onTopRow->setLabel(texts.text(mini_texts::kAlwaysOnTop));
    m_autoplayRow->setLabel(texts.text(mini_texts::kAutoplay));
    m_expandRow->setLabel(texts.text(mini_texts::kExpand));
    m_minimizeRow->setLabel(texts.text(mini_texts::kMinimize));
}

void MiniOptionsMenu::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void MiniOptionsMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the 1 px border falls on whole pixels.
    const QRectF box = QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A soft shadow: rings that fade outwards, a little lower than the box.
    painter.setPen(Qt::NoPen);
    // Goes from the widest shape to the narrowest. They are filled and overlap, so the darkness
    // adds up towards the box. The outermost has a fade of 0 and an opacity of 0.02; at half of
    // kShadow the fade is 0.5 and the opacity 0.05.
    for (int step = kShadow; step > 0; step -= 2) {
        const double fade = 1.0 - static_cast<double>(step) / kShadow;
        painter.setBrush(kit::palette::withOpacity(kit::palette::kBlack, 0.06 * fade + 0.02));
        // The radius grows with the distance, which keeps the corners parallel to those of the
        // box.
        painter.drawRoundedRect(box.adjusted(-step, -step + 4, step, step + 4), kRadius + step, kRadius + step);
    }
    // Painted last, the box covers the inner part of the shadow shapes.
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    painter.setPen(QPen(kit::palette::withOpacity(kit::palette::kWhite, 0.10), 1.0));
    painter.drawRoundedRect(box, kRadius, kRadius);
}

void MiniOptionsMenu::mousePressEvent(QMouseEvent* event)
{
    // Clicks on the box never reach the surface below (which would close the menu); the shadow lets them through.
    event->setAccepted(boxRect().contains(event->position().toPoint()));
}

void MiniOptionsMenu::mouseReleaseEvent(QMouseEvent* event)
{
    // The same test as for the press, so a click within the box is kept whole and one on the
    // shadow is passed on.
    event->setAccepted(boxRect().contains(event->position().toPoint()));
}

} // namespace app::catalogue
