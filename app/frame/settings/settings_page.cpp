/*
 * Shows the application settings and lets the user change them, with SettingsController as the
 * source of the values. A widget's callback calls a setter on the controller; the controller's
 * changed signal runs showValues(), which writes the values back to the widgets, so a change
 * signalled from elsewhere shows up too. The constructor builds the widgets first, then calls
 * retranslate() for the texts and showValues() for the values, as both need the widgets to exist.
 * TileFlowLayout arranges the interface tiles in one or two columns by width.
 */
#include "frame/settings/settings_page.h"

#include "frame/settings/settings_tiles.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "kit/widgets/toggle_switch.h"
#include "services/settings/settings_controller.h"
#include "ui/app_snack_bar.h"
#include "ui/full_window_screen.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "ui/view_localizations.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace app::frame {

namespace {
using services::LocalizedText;
using services::SettingsController;

constexpr LocalizedText kTitle{"Settings", "Configurações", "Configuración"};
constexpr LocalizedText kSubtitle{"Manage your application performance and visual preferences.",
                                  "Gerencie o desempenho do aplicativo e preferências visuais.",
                                  "Administre el rendimiento de su aplicación y preferencias visuales."};
constexpr LocalizedText kLanguageSection{"Language / Idioma", "Idioma / Language", "Idioma"};
constexpr LocalizedText kLanguagePrompt{"Select App Language", "Selecionar Idioma do Aplicativo",
                                        "Seleccionar Idioma de la App"};
constexpr LocalizedText kInterfaceSection{"Interface", "Interface", "Interfaz"};
constexpr LocalizedText kRememberTitle{"Remember Session", "Lembrar Sessão", "Recordar Sesión"};
constexpr LocalizedText kRememberText{
    "Stay signed in between app restarts. Disable for shared computers.",
    "Permanecer conectado entre reinicializações do app. Desative em computadores compartilhados.",
    "Mantener la sesión iniciada entre reinicios de la aplicación. Desactivar en computadoras compartidas."};
constexpr LocalizedText kScaleTitle{"UI Scale", "Escala da Interface", "Escala de la Interfaz"};
constexpr LocalizedText kCompactTitle{"Compact Sidebar", "Barra Lateral Compacta", "Barra Lateral Compacta"};
constexpr LocalizedText kAutoPlayTitle{"Auto-play Preview", "Preview Automático", "Previsualización automática"};
constexpr LocalizedText kAutoPlayText{
    "Automatically animate wallpaper cards when they become visible. May increase CPU/GPU usage.",
    "Anima automaticamente os cards de wallpaper ao ficarem visíveis. Pode aumentar o uso de CPU/GPU.",
    "Anima automáticamente las tarjetas al hacerse visibles. Puede aumentar el uso de CPU/GPU."};
constexpr LocalizedText kAccentTitle{"Accent Color", "Cor de Destaque", "Color de Acento"};
constexpr LocalizedText kGeneralSection{"General", "Geral", "General"};
constexpr LocalizedText kLaunchTitle{"Launch on Startup", "Iniciar com o Sistema", "Iniciar con el Sistema"};
constexpr LocalizedText kLaunchText{"Automatically start when the computer boots.",
                                    "Iniciar automaticamente quando o computador ligar.",
                                    "Iniciar automáticamente cuando la computadora arranca."};

struct LanguageEntry {
    const char* text;
    // Kept as the item data of the language box, handed to setLanguage() and compared with
    // languageCode(), so it has to match the controller's codes exactly.
    const char* code;
};
// The same texts in every language.
constexpr LanguageEntry kLanguages[] = {{"English", "en"}, {"Português", "pt"}, {"Español", "es"}};

constexpr int kSectionGap = 32;

// The tiles of the interface section: two to a row when the area is 600 px wide or more, (width − 16) / 2 each;
// one full-width tile per row below that. 16 px apart both ways.
class TileFlowLayout : public QLayout {
public:
    // place() works on the full rectangle and does not look at contents margins, so they are set
    // to zero; other margins would not move the tiles.
    explicit TileFlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // A layout owns its items, so they are deleted here; the tile widgets belong to their parent
    // widget and are not touched.
    ~TileFlowLayout() override
    {
        while (QLayoutItem* item = takeAt(0)) {
            delete item;
        }
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    [[nodiscard]] int count() const override { return static_cast<int>(m_items.size()); }
    // value() gives null past the end, which is how QLayout's callers know that there are no more
    // items.
    [[nodiscard]] QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        // The range check gives null for an empty list, which ends the destructor's loop.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    // Makes the parent layout ask heightForWidth(), so the area gets taller when the tiles drop to
    // one column.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    // Two 292 px tiles and the 16 px gap make 600 px, the smallest width with two columns.
    [[nodiscard]] QSize sizeHint() const override { return {2 * 292 + SettingsPage::kTileGap, heightForWidth(600)}; }
    // A minimum width of zero lets the area shrink past the two-column limit.
    [[nodiscard]] QSize minimumSize() const override { return {0, heightForWidth(600)}; }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    // Walks the tiles row by row and returns the height used; with apply set it also positions
    // them, so measuring and placing share the same arithmetic. At 700 px a tile is (700 - 16) / 2
    // = 342 px wide and the second column starts at 358. Row heights of 100, 90 and 60 give 100 +
    // 16 + 90 + 16 + 60 = 282. An empty list gives 0.
    int place(const QRect& area, bool apply) const
    {
        const int width = area.width();
        const bool two = width >= SettingsPage::kTwoColumnWidth;
        const int tileWidth = two ? (width - SettingsPage::kTileGap) / 2 : width;
        const int perRow = two ? 2 : 1;
        int y = area.top();
        for (int first = 0; first < m_items.size(); first += perRow) {
            // Limits the last row to the tiles that exist: with five tiles in pairs it starts at 4
            // and ends at 5, and the single tile keeps its half width.
            const int last = std::min(static_cast<int>(m_items.size()), first + perRow);
            // The tiles of a row share its height: the tallest (a tile grows when its texts need more room).
            int height = 0;
            for (int i = first; i < last; ++i) {
                const QLayoutItem* item = m_items[i];
                // A tile with wrapping text must be asked at the real column width; its size hint
                // alone could be too short.
                height = std::max(
                    height, item->hasHeightForWidth() ? item->heightForWidth(tileWidth) : item->sizeHint().height());
            }
            if (apply) {
                for (int i = first; i < last; ++i) {
                    m_items[i]->setGeometry(
                        QRect(area.left() + (i - first) * (tileWidth + SettingsPage::kTileGap), y, tileWidth, height));
                }
            }
            // The gap goes between rows and not after the last one, so it does not add to the
            // spacing below the section.
            y += height + (last < m_items.size() ? SettingsPage::kTileGap : 0);
        }
        // Subtracting the top makes the result a pure height, the same when measuring at 0 and
        // when placing further down.
        return y - area.top();
    }

    QList<QLayoutItem*> m_items;
};

// The language card: #121212, 12 px corners, 16 px padding.
class CardBox : public QWidget {
public:
    explicit CardBox(QWidget* parent) : QWidget(parent) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::theme().color(kit::ColorToken::Card));
        // No pen is used here, so the rectangle needs no half-pixel inset.
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// Runs at construction and again on a theme change, since the style sheet holds the colours as
// fixed text. The list view is a widget of its own and gets its font separately.
void styleLanguageBox(QComboBox* box)
{
    const kit::Theme& theme = kit::theme();
    box->setFont(theme.font(14));
    box->view()->setFont(theme.font(14));
    box->setStyleSheet(
        // A plain list as its pop-up (combobox-popup: 0): the menu-like one keeps light margins of the stock palette.
        QStringLiteral("QComboBox { color: %1; background: transparent; border: none; border-bottom: 1px solid %2;"
                       " padding: 4px 4px 4px 0px; combobox-popup: 0; }"
                       "QComboBox:hover { border-bottom: 1px solid %3; }"
                       "QComboBox::drop-down { border: none; width: 20px; }"
                       "QComboBox QAbstractItemView { color: %1; background: %4; border: none;"
                       " selection-background-color: %5; selection-color: %1; outline: none; }"
                       "QComboBox QAbstractItemView::item { padding: 6px 12px; }"
                       "QComboBoxPrivateContainer { background: %4; border: 1px solid %2; padding: 0px; }")
            .arg(theme.color(kit::ColorToken::TextPrimary).name(), theme.color(kit::ColorToken::Outline).name(),
                 theme.accent().name(), theme.color(kit::ColorToken::Card).name(),
                 theme.color(kit::ColorToken::Border).name()));
}
} // namespace

// Handed to the accent tile in this order as its choices.
const QRgb SettingsPage::kAccentColors[3] = {kit::palette::kBlue, kit::palette::kLavender, kit::palette::kBrightGreen};

QString SettingsPage::scaleLabel(double value)
{
    // Cuts off instead of rounding: 1.25 gives 125% and 0.999 gives 99%. An infinite or NaN value
    // has no defined integer conversion, so it is shown as 0%.
    const double scaled = std::trunc(value * 100.0);
    return QString::number(std::isfinite(scaled) ? static_cast<long long>(scaled) : 0) + QStringLiteral("%");
}

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // autoFillBackground paints with the palette's Window role, so that role gets the theme's
    // colour.
    pal.setColor(QPalette::Window, kit::theme().color(kit::ColorToken::Window));
    setPalette(pal);

    auto& settings = SettingsController::instance();
    m_header = new PageHeader({.title = QString(), .subtitle = QString()}, this);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Language.
    m_languageSection = new SettingsSectionLabel(QString(), content);
    column->addWidget(m_languageSection);
    auto* card = new CardBox(content);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(16, 16, 16, 16);
    cardRow->setSpacing(16);
    m_languagePrompt = new kit::TextLabel(kit::TextStyle{14, 400, 0.0, kit::ColorToken::TextPrimary}, card);
    cardRow->addWidget(m_languagePrompt, 1);
    m_language = new QComboBox(card);
    m_language->setObjectName(QStringLiteral("SettingsLanguageBox"));
    m_language->setCursor(Qt::PointingHandCursor);
    for (const auto& entry : kLanguages) {
        // The names have accented letters, so the bytes are read as UTF-8.
        m_language->addItem(QString::fromUtf8(entry.text), QString::fromUtf8(entry.code));
    }
    styleLanguageBox(m_language);
    cardRow->addWidget(m_language, 0, Qt::AlignVCenter);
    // activated is sent for a choice by the user and not for setCurrentIndex(), so showValues()
    // cannot start another language change through here.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        const QString code = m_language->itemData(index).toString();
        // An index without data gives an empty string, which is not passed on as a language.
        if (!code.isEmpty()) {
            SettingsController::instance().setLanguage(code);
        }
    });
    column->addWidget(card);
    column->addSpacing(kSectionGap);

    // Interface.
    m_interfaceSection = new SettingsSectionLabel(QString(), content);
    column->addWidget(m_interfaceSection);
    auto* tiles = new QWidget(content);
    auto* flow = new TileFlowLayout(tiles);
    // The empty title and description are filled in by retranslate(). The callback captures
    // nothing and fetches the controller when it runs.
    m_remember = new SettingsSwitchTile(
        QString(), QString(), settings.rememberMe(), [](bool on) { SettingsController::instance().setRememberMe(on); },
        tiles);
    // The stored scale is brought into the slider's range before it is shown, here and in
    // showValues().
    m_scale = new SettingsSliderTile(
        QString(), SettingsController::clampUiScale(settings.uiScale()),
        [](double scale) { SettingsController::instance().setUiScale(scale); }, SettingsController::kMinUiScale,
        SettingsController::kMaxUiScale, &SettingsPage::scaleLabel, tiles);
    // nullopt in place of an empty string: this tile has no description, and retranslate() sets
    // none for it.
    m_compact = new SettingsSwitchTile(
        QString(), std::nullopt, settings.compactSidebar(),
        [](bool on) { SettingsController::instance().setCompactSidebar(on); }, tiles);
    m_autoPlay = new SettingsSwitchTile(
        QString(), QString(), settings.autoPlayPreview(),
        [](bool on) { SettingsController::instance().setAutoPlayPreview(on); }, tiles);
    std::vector<QColor> colors;
    for (QRgb rgb : kAccentColors) {
        colors.push_back(QColor::fromRgba(rgb));
    }
    m_accent = new AccentColorTile(
        QString(), settings.accentColor(), [](QColor color) { SettingsController::instance().setAccentColor(color); },
        colors, tiles);
    m_compact->toggle()->setObjectName(QStringLiteral("CompactSidebarSwitch"));
    for (std::size_t i = 0; i < m_accent->swatches().size(); ++i) {
        m_accent->swatches()[i]->setObjectName(QStringLiteral("AccentSwatch%1").arg(i));
    }
    // The order decides the places: at two columns the rows are remember and scale, compact and
    // auto-play, then accent alone. The casts give the list one element type, which the loop
    // needs.
    for (QWidget* tile :
         {static_cast<QWidget*>(m_remember), static_cast<QWidget*>(m_scale), static_cast<QWidget*>(m_compact),
          static_cast<QWidget*>(m_autoPlay), static_cast<QWidget*>(m_accent)}) {
        flow->addWidget(tile);
    }
    column->addWidget(tiles);
    column->addSpacing(kSectionGap);

    // General.
    m_generalSection = new SettingsSectionLabel(QString(), content);
    column->addWidget(m_generalSection);
    // Added to the column and not to the tile layout, so it takes the full width at any window
    // size.
    m_launch = new SettingsSwitchTile(
        QString(), QString(), settings.launchOnStartup(),
        [](bool on) { SettingsController::instance().setLaunchOnStartup(on); }, content);
    column->addWidget(m_launch);
    column->addStretch(1);

    m_body = new PageScrollBody(content, QMargins(40, 0, 40, 40), this);
    m_body->setObjectName(QStringLiteral("SettingsScrollBody"));
    makeTransparent(m_body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_body, 1);

    connect(&settings, &SettingsController::changed, this, &SettingsPage::showValues);
    // The host could not add or remove the start-up entry: its message, and the switch is back where it was.
    connect(&settings, &SettingsController::launchOnStartupFailed, this, [this](const QString& message) {
        showAppSnackBar(QPointer<QWidget>(this), message, kit::theme().color(kit::ColorToken::ErrorText));
    });
    connect(&kit::theme(), &kit::Theme::changed, this, [this] { styleLanguageBox(m_language); });
    retranslate();
    showValues();
}

void SettingsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void SettingsPage::retranslate()
{
    const auto texts = viewLocalizations(this);
    m_header->setTitle(texts.text(kTitle));
    m_header->setSubtitle(texts.text(kSubtitle));
    m_languageSection->setText(texts.text(kLanguageSection));
    m_languagePrompt->setText(texts.text(kLanguagePrompt));
    m_interfaceSection->setText(texts.text(kInterfaceSection));
    m_remember->setTitle(texts.text(kRememberTitle));
    m_remember->setDescription(texts.text(kRememberText));
    m_scale->setTitle(texts.text(kScaleTitle));
    m_compact->setTitle(texts.text(kCompactTitle));
    m_autoPlay->setTitle(texts.text(kAutoPlayTitle));
    m_autoPlay->setDescription(texts.text(kAutoPlayText));
    m_accent->setTitle(texts.text(kAccentTitle));
    m_generalSection->setText(texts.text(kGeneralSection));
    m_launch->setTitle(texts.text(kLaunchTitle));
    m_launch->setDescription(texts.text(kLaunchText));
}

// Copies the controller's values to the widgets; a language code that is not in the list leaves
// the box on its present entry.
void SettingsPage::showValues()
{
    const auto& settings = SettingsController::instance();
    const QString code = settings.languageCode();
    for (int i = 0; i < m_language->count(); ++i) {
        if (m_language->itemData(i).toString() == code && m_language->currentIndex() != i) {
            // Blocks the box's signals while the index is set, so currentIndexChanged does not go
            // out for a change the user did not make here; the guard ends with this block.
            const QSignalBlocker quiet(m_language);
            m_language->setCurrentIndex(i);
        }
    }
    m_remember->setValue(settings.rememberMe());
    m_scale->setValue(SettingsController::clampUiScale(settings.uiScale()));
    m_compact->setValue(settings.compactSidebar());
    m_autoPlay->setValue(settings.autoPlayPreview());
    m_accent->setSelected(settings.accentColor());
    m_launch->setValue(settings.launchOnStartup());
}

} // namespace app::frame
