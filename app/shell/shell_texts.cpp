/*
 * Keeps the label and the icon name of the shell's pages in two tables read by the same page
 * index, so a change of order has to be made in both.
 */
#include "shell/shell_texts.h"

#include "kit/core/assets.h"
#include "kit/style/fonts.h"

#include <array>

namespace app::frame {

namespace {
// Each row gives English, Portuguese and Spanish, in that order.
const std::array<services::LocalizedText, 9> kLabels = {{
    {"Home", "Início", "Inicio"},
    {"Explore", "Explorar", "Explorar"},
    {"Library", "Biblioteca", "Biblioteca"},
    {"Favorites", "Favoritos", "Favoritos"},
    {"Creator Panel", "Painel do Criador", "Panel de Creadores"},
    {"Help & Suggestions", "Ajuda & Sugestões", "Ayuda y Sugerencias"},
    {"Settings", "Configurações", "Configuración"},
    {"Account", "Conta", "Cuenta"},
    {"Update", "Atualização", "Actualizar"},
}};

const std::array<const char*, 9> kGlyphs = {
    "home",         "explore",  "video_library", "favorite",      "cloud_upload",
    "help_outline", "settings", "person",        "system_update",
};
} // namespace

const services::LocalizedText& shellPageLabel(int pageIndex)
{
    // at() throws std::out_of_range outside 0..8; a negative index turns into a huge unsigned
    // value and throws as well.
    return kLabels.at(static_cast<std::size_t>(pageIndex));
}

QString shellPageGlyph(int pageIndex)
{
    return kit::materialIcon(QString::fromLatin1(kGlyphs.at(static_cast<std::size_t>(pageIndex))));
}

QString shellProductName()
{
    return QStringLiteral("Dusklane");
}

QPixmap shellAppIcon()
{
    return kit::appIconPixmap();
}

} // namespace app::frame
