/*
 * Captions and icon names defined once, so that elements showing the same words cannot drift
 * apart. The title bar, the previous/next bar and the wallpaper view do not keep these as finished
 * text: they pass a constant to the text() of frame::viewLocalizations(widget), and do so again on
 * a language change.
 */
#pragma once

#include "services/settings/app_localizations.h"

// The texts of the mini window (its elements share several of them).
namespace app::catalogue::mini_texts {

using services::LocalizedText;

// The strings go by position: English, Portuguese, Spanish. All three have the same type, so two
// in the wrong order still compile and only show up as the wrong language on screen.
inline constexpr LocalizedText kExpand{"Expand app", "Expandir app", "Expandir app"};
inline constexpr LocalizedText kSettings{"Settings", "Configurações", "Configuración"};
inline constexpr LocalizedText kMinimize{"Minimize window", "Minimizar janela", "Minimizar ventana"};
inline constexpr LocalizedText kClose{"Close", "Fechar", "Cerrar"};
inline constexpr LocalizedText kAlwaysOnTop{"Always on Top", "Sempre no topo", "Siempre encima"};
inline constexpr LocalizedText kAutoplay{"Autoplay video", "Autoplay vídeo", "Reproducción automática"};
inline constexpr LocalizedText kApply{"Set as Wallpaper", "Definir como Fundo", "Establecer como Fondo de Pantalla"};
inline constexpr LocalizedText kPrevious{"Previous", "Anterior", "Anterior"};
inline constexpr LocalizedText kNext{"Next", "Próximo", "Siguiente"};
inline constexpr LocalizedText kEmptyTitle{"No wallpaper selected", "Nenhum wallpaper selecionado",
                                           "No hay fondo seleccionado"};
inline constexpr LocalizedText kEmptyText{"Select a wallpaper from your library to preview here.",
                                          "Selecione um wallpaper da sua biblioteca para pré-visualizar aqui.",
                                          "Seleccione un fondo de su biblioteca para previsualizarlo aquí."};
inline constexpr LocalizedText kOpenLibrary{"Open Library", "Abrir Biblioteca", "Abrir Biblioteca"};
// The same in every language.
inline constexpr LocalizedText kMiniModeTooltip{"Mini mode", "Mini mode", "Mini mode"};

// The glyphs the title bar and the menu share.
inline constexpr char kExpandGlyph[] = "open_in_full";
// The title bar reads these names with QString::fromLatin1, so they must stay within Latin-1,
// unlike the texts above.
inline constexpr char kSettingsGlyph[] = "tune";
inline constexpr char kMinimizeGlyph[] = "remove";
inline constexpr char kCloseGlyph[] = "close";

} // namespace app::catalogue::mini_texts
