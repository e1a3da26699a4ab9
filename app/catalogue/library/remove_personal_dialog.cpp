/*
 * Asks for confirmation before a personal wallpaper leaves the library. The constructor builds the
 * card once and wires its two buttons. Cancelling only dismisses the dialog, while confirming
 * hands the stored import id to the installed controller and then finishes with true. The card
 * draws its own border and rounded background in the theme's colours.
 */
#include "catalogue/library/remove_personal_dialog.h"

#include "catalogue/library/personal_wallpaper_section.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "services/library/installed_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::catalogue {

const services::LocalizedText RemovePersonalDialog::kQuestion{"Remove this wallpaper from your library?",
                                                              "Remover este wallpaper da biblioteca?",
                                                              "¿Eliminar este fondo de pantalla de su biblioteca?"};
const services::LocalizedText RemovePersonalDialog::kCancel{"Cancel", "Cancelar", "Cancelar"};
const services::LocalizedText RemovePersonalDialog::kRemove{"Remove", "Remover", "Eliminar"};

namespace {

constexpr int kWidth = 400;

QPushButton* makeButton(const QString& text, const QColor& textColor, const QColor& fill)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(40);
    button->setFont(kit::theme().font(14, 600));
    // Both colours are written as #AARRGGBB. The shorter #RRGGBB form drops the alpha, which would
    // turn a see-through fill like the one passed for Cancel opaque.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                         " padding: 0 20px; }")
                              .arg(fill.name(QColor::HexArgb), textColor.name(QColor::HexArgb)));
    return button;
}

} // namespace

RemovePersonalDialog::RemovePersonalDialog(QString importId, QWidget* parent)
    : kit::OverlayDialog(parent), m_importId(std::move(importId))
{
    setObjectName(QStringLiteral("RemovePersonalDialog"));
    setFixedWidth(kWidth);
    // The texts are read once, so an open dialog keeps the language it was opened in.
    const auto strings = services::AppLocalizations::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    m_title = new kit::TextLabel(strings.text(PersonalWallpaperSection::kHeading),
                                 kit::TextStyle{18, 700, 0, kit::ColorToken::TextPrimary}, this);
    column->addWidget(m_title);
    column->addSpacing(12);
    m_question =
        new kit::TextLabel(strings.text(kQuestion), kit::TextStyle{14, 400, 0, kit::ColorToken::TextSecondary}, this);
    // The fixed width of 400 less two margins of 24 leaves 352 px for the question; a longer
    // translation wraps and the card grows in height.
    m_question->setWordWrap(true);
    column->addWidget(m_question);
    column->addSpacing(24);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = makeButton(strings.text(kCancel), kit::theme().color(kit::ColorToken::TextSecondary),
                          kit::theme().color(kit::ColorToken::Transparent));
    m_cancel->setObjectName(QStringLiteral("RemovePersonalCancel"));
    m_remove = makeButton(strings.text(kRemove), kit::theme().color(kit::ColorToken::TextPrimary),
                          QColor::fromRgba(kit::palette::kLightRed));
    m_remove->setObjectName(QStringLiteral("RemovePersonalConfirm"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_remove);
    // The buttons are created without a parent. Adding their row to the dialog's own layout makes
    // them children of the dialog, which then deletes them.
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] { dismiss(); });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        // Started, not awaited: the dialog closes at once.
        services::InstalledController::instance().removePersonalWallpaper(m_importId);
        // True means that the removal was requested, not that it has succeeded.
        finish(QVariant(true));
    });
}

QString RemovePersonalDialog::titleText() const
{
    return m_title->text();
}

QString RemovePersonalDialog::questionText() const
{
    return m_question->text();
}

void RemovePersonalDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the border whole: at 400 px
    // wide the path runs from 0.5 to 399.5. Without it the outer half would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace app::catalogue
