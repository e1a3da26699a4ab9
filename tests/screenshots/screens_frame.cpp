// The shared page elements with demo texts.
#include "screen_registry.h"

#include "ui/app_snack_bar.h"
#include "ui/error_banner.h"
#include "ui/field_label.h"
#include "frame/accounts/language_selector.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "ui/window_caption_bar.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/shimmer_box.h"
#include "kit/style/stock_style.h"
#include "kit/widgets/virtual_grid.h"
#include "kit/style/fonts.h"
#include "kit/widgets/text_label.h"
#include "kit/style/theme.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using app::services::LocalizedText;
using screenshots::ScreenContext;

// The three texts stand in the order English, Portuguese, Spanish, and c.language.text() picks one
// for the language being shown. Swapping two of them would compile and show the wrong language.
const LocalizedText kTitle{"Settings", "Configurações", "Configuración"};
const LocalizedText kSubtitle{"Customize your experience", "Personalize sua experiência", "Personaliza tu experiencia"};
const LocalizedText kError{"Invalid email or password. Please check your credentials and try again.",
                           "E-mail ou senha inválidos. Verifique suas credenciais e tente novamente.",
                           "Correo o contraseña no válidos. Verifica tus credenciales e inténtalo de nuevo."};
const LocalizedText kLabel{"EMAIL ADDRESS", "ENDEREÇO DE E-MAIL", "CORREO ELECTRÓNICO"};
const LocalizedText kCouldNotOpen{"Could not open the link.", "Não foi possível abrir o link.",
                                  "No se pudo abrir el enlace."};

// Puts content into a new holder with margins around it and a stretch below, so spare height goes
// under the content instead of pulling it taller. With the default margins a 520-pixel-wide screen
// leaves 520 - 40 - 40 = 440 pixels for the content. The layout makes content a child of the
// holder; the holder itself has no parent, so whoever receives it takes it over.
QWidget* column(QWidget* content, const QMargins& margins = QMargins(40, 40, 40, 40))
{
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
    layout->addStretch(1);
    return holder;
}

// The lambda is called on the spot to initialise this constant, so the screens are registered
// before main() does its work. No QApplication exists that early and Qt widgets cannot be created
// without one, so they are made only inside the builder lambdas. The order in which different
// files run such initialisers is not fixed, so nothing here may count on another file's screens
// being registered already.
const bool registered = [] {
    screenshots::addScreen({"frame/page_header_title", {1000, 160}, [](ScreenContext& c) -> QWidget* {
                                auto* box = new QWidget();
                                auto* layout = new QVBoxLayout(box);
                                layout->setContentsMargins(0, 0, 0, 0);
                                layout->addWidget(new app::frame::PageHeader(c.language.text(kTitle)));
                                // The stretch takes the height the header does not need; without
                                // it the header would be given the full 160 pixels.
                                layout->addStretch(1);
                                return box;
                            }});
    screenshots::addScreen({"frame/page_header_full", {1000, 200}, [](ScreenContext& c) -> QWidget* {
                                app::frame::PageHeader::Options options;
                                options.title = c.language.text(kTitle);
                                options.subtitle = c.language.text(kSubtitle);
                                // The icon is drawn as text in a label, so the string from
                                // materialIcon() and the icon font on the next line belong
                                // together; in an ordinary text font the string would not appear
                                // as the icon.
                                auto* glyph = new QLabel(app::kit::materialIcon(QStringLiteral("settings")));
                                glyph->setFont(app::kit::iconFont(32));
                                app::kit::setTextColor(glyph, app::kit::theme().color(app::kit::ColorToken::Accent));
                                options.leading = glyph;
                                // Both side widgets are created without a parent and reach the
                                // header through the options, so they must be set before the
                                // header is constructed from them.
                                options.trailing = new app::frame::LanguageSelector();
                                auto* box = new QWidget();
                                auto* layout = new QVBoxLayout(box);
                                layout->setContentsMargins(0, 0, 0, 0);
                                layout->addWidget(new app::frame::PageHeader(options));
                                layout->addStretch(1);
                                return box;
                            }});
    screenshots::addScreen({"frame/error_banner", {520, 160}, [](ScreenContext& c) -> QWidget* {
                                return column(new app::frame::ErrorBanner(c.language.text(kError)));
                            }});
    screenshots::addScreen({"frame/field_label", {520, 140}, [](ScreenContext& c) -> QWidget* {
                                // The label and the field sit in a box of their own, which keeps
                                // the 8-pixel gap between them apart from the 40-pixel margins
                                // that column() adds around the pair.
                                auto* box = new QWidget();
                                auto* layout = new QVBoxLayout(box);
                                layout->setContentsMargins(0, 0, 0, 0);
                                layout->setSpacing(8);
                                layout->addWidget(new app::frame::FieldLabel(c.language.text(kLabel)));
                                auto* field = new QLineEdit(QStringLiteral("name@example.com"));
                                field->setMinimumHeight(48);
                                layout->addWidget(field);
                                return column(box);
                            }});
    // Smaller margins than the default: in a 320-pixel-wide screen 24 on each side leaves 272 for
    // the selector, where 40 would leave 240.
    screenshots::addScreen({"frame/language_selector", {320, 80}, [](ScreenContext&) -> QWidget* {
                                return column(new app::frame::LanguageSelector(), QMargins(24, 28, 24, 24));
                            }});
    screenshots::addScreen(
        {"frame/page_scroll_body", {900, 500}, [](ScreenContext& c) -> QWidget* {
             auto* content = new QWidget();
             auto* layout = new QVBoxLayout(content);
             layout->setContentsMargins(0, 0, 0, 0);
             layout->setSpacing(16);
             // The header options are filled by position here: title, subtitle, no leading widget,
             // no trailing widget, then margins with 16 pixels at the bottom. A change in the
             // order of the fields has to be followed in this list.
             layout->addWidget(new app::frame::PageHeader(
                 {c.language.text(kTitle), c.language.text(kSubtitle), nullptr, nullptr, QMargins(0, 0, 0, 16)}));
             // With the header, the twelve rows make thirteen items and so twelve gaps of 16, or
             // 192 pixels of spacing alone. That is nearly half of the 410 pixels left of the 500
             // after the margins of 50 and 40, before any text is counted.
             for (int i = 0; i < 12; ++i) {
                 // Gives "EMAIL ADDRESS 1" to "EMAIL ADDRESS 12" in English. Each arg() fills the
                 // lowest-numbered marker still in the string, so a label text that itself held a
                 // percent marker would disturb the numbering.
                 auto* label =
                     new app::kit::TextLabel(QStringLiteral("%1 %2").arg(c.language.text(kLabel)).arg(i + 1),
                                             app::kit::TextStyle{14, 500, 0, app::kit::ColorToken::TextSecondary});
                 layout->addWidget(label);
             }
             return new app::frame::PageScrollBody(content, QMargins(40, 50, 40, 40));
         }});
    screenshots::addScreen({"frame/snack_bar_could_not_open", {900, 300}, [](ScreenContext& c) -> QWidget* {
                                auto* page = new QWidget();
                                // The bar is attached to the context's window because the page has
                                // no parent yet while its builder runs. The page stays blank,
                                // which leaves the bar as the only thing to look at.
                                app::frame::showAppSnackBar(c.window, c.language.text(kCouldNotOpen),
                                                            QColor::fromRgba(app::kit::palette::kOrange));
                                return page;
                            }});
    screenshots::addScreen({"frame/window_caption_bar", {900, 120}, [](ScreenContext&) -> QWidget* {
                                auto* box = new QWidget();
                                auto* layout = new QVBoxLayout(box);
                                layout->setContentsMargins(0, 0, 0, 0);
                                layout->addWidget(new app::frame::WindowCaptionBar());
                                layout->addStretch(1);
                                return box;
                            }});
    screenshots::addScreen(
        {"kit/stock_controls", {420, 300}, [](ScreenContext& c) -> QWidget* {
             auto* box = new QWidget();
             auto* layout = new QVBoxLayout(box);
             layout->setContentsMargins(40, 40, 40, 40);
             layout->setSpacing(16);
             // No text is set, since a line edit shows its placeholder only while it is empty.
             auto* field = new QLineEdit();
             field->setPlaceholderText(QStringLiteral("name@example.com"));
             layout->addWidget(field);
             // choose() takes its texts in the same order as the constants at the top: English,
             // Portuguese, Spanish.
             auto* raised = app::kit::makeRaisedButton(c.language.choose(
                 QStringLiteral("SIGN IN"), QStringLiteral("ENTRAR"), QStringLiteral("INICIAR SESIÓN")));
             raised->setFixedHeight(48);
             layout->addWidget(raised);
             auto* outlined = app::kit::makeOutlinedButton(
                 c.language.choose(QStringLiteral("Cancel"), QStringLiteral("Cancelar"), QStringLiteral("Cancelar")));
             outlined->setFixedHeight(48);
             layout->addWidget(outlined);
             layout->addStretch(1);
             return box;
         }});
    screenshots::addScreen({"kit/shimmer_grid", {1280, 720}, [](ScreenContext&) -> QWidget* {
                                // The first callback creates a cell under the parent the grid
                                // hands it. The second receives a cell and an index and does
                                // nothing, because the placeholder cells look alike and have no
                                // data to fill in.
                                auto* grid = new app::kit::VirtualGrid(
                                    app::kit::GridGeometry{280, 24, 16, 1.2, QMargins(40, 0, 40, 0)},
                                    [](QWidget* parent) -> QWidget* {
                                        auto* cell = new QWidget(parent);
                                        auto* layout = new QVBoxLayout(cell);
                                        layout->setContentsMargins(0, 0, 0, 0);
                                        auto* box = new app::kit::ShimmerBox();
                                        box->setFixedHeight(120);
                                        layout->addWidget(box);
                                        layout->addStretch(1);
                                        return cell;
                                    },
                                    [](QWidget*, int) {});
                                grid->setCount(8);
                                // The side margins are zero because the grid's own geometry
                                // already has 40 pixels left and right; giving them here too would
                                // indent the cells twice. The top and bottom margins come from the
                                // scroll body instead.
                                return new app::frame::PageScrollBody(grid, QMargins(0, 50, 0, 40));
                            }});
    // The builder makes only the page underneath. The dialog comes from the last callback, which
    // receives the built page and therefore runs after it exists.
    screenshots::addScreen(
        {"kit/dialog_over_page",
         {1000, 600},
         [](ScreenContext& c) -> QWidget* { return new app::frame::PageHeader(c.language.text(kTitle)); },
         std::chrono::milliseconds(100),
         [](ScreenContext& c, QWidget*) {
             auto* dialog = new app::kit::OverlayDialog();
             dialog->setFixedSize(420, 220);
             // With this flag Qt fills the widget's background from the Window role of its
             // palette, which is why the card colour is stored under that role below. Changing one
             // without the other would lose the card background.
             dialog->setAutoFillBackground(true);
             QPalette palette = dialog->palette();
             palette.setColor(QPalette::Window, app::kit::theme().color(app::kit::ColorToken::Card));
             dialog->setPalette(palette);
             auto* layout = new QVBoxLayout(dialog);
             layout->setContentsMargins(24, 24, 24, 24);
             layout->addWidget(new app::frame::ErrorBanner(c.language.text(kError)));
             layout->addStretch(1);
             // The result is held in a local until the callback ends and is not waited for, so the
             // callback returns with the dialog still open.
             auto showing = app::kit::OverlayHost::of(c.window).showDialog(dialog);
             Q_UNUSED(showing);
         }});
    return true;
}();

} // namespace
