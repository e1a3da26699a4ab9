/*
 * Holds the words of the creator panel and its pickers as compile-time constants with no state.
 * The slots of a constant run English, Portuguese, Spanish, and a view looks one up through its
 * localizations, as PickerDialog and AddFilesTile do in retranslate(). A change of language
 * therefore reaches the screen only when the view looks the text up again. Texts with %1 or %2 are
 * templates: the lookup comes first, then arg() on the string it gave. A marker has to stand in
 * all three slots of its constant, or the value would drop out in one language.
 */
#pragma once

#include "services/settings/app_localizations.h"

// The texts of the creator panel and its pickers. Counts go in with QString::arg (%1, %2).
namespace app::catalogue::creator_texts {

using services::LocalizedText;

inline constexpr LocalizedText kPageTitle{"Creator Panel", "Painel do Criador", "Panel de Creadores"};
// %1 is the file limit, handed in by the caller: with 10 the English text ends "Add up to 10 files
// at once." kPromptLine states a limit too, so both need the same value.
inline constexpr LocalizedText kPageSubtitle{
    "Contribute your vision to the global gallery. Add up to %1 files at once.",
    "Contribua com sua visão para a galeria global. Adicione até %1 arquivos de uma vez.",
    "Contribuye tu visión a la galería global. Añada hasta %1 archivos a la vez."};
inline constexpr LocalizedText kPromptHeading{"Drag and Drop Wallpapers", "Arraste e Solte os Wallpapers",
                                              "Arrastra y Suelta los Fondos de Pantalla"};
inline constexpr LocalizedText kPromptHeadingHovering{"Drop files here", "Solte os arquivos aqui",
                                                      "Suelta los archivos aquí"};
// Only the limit is filled in. The formats are plain words, while pickUploadFiles() takes its
// extensions from its caller, so a change of the accepted types needs an edit here in all three
// slots.
inline constexpr LocalizedText kPromptLine{"Up to %1 files • JPG, PNG, WEBP, MP4",
                                           "Até %1 arquivos • JPG, PNG, WEBP, MP4",
                                           "Hasta %1 archivos • JPG, PNG, WEBP, MP4"};
// The capitals are part of the text itself, so the labels written this way need no case conversion
// when drawn.
inline constexpr LocalizedText kBrowse{"BROWSE FILES", "PROCURAR ARQUIVOS", "BUSCAR ARCHIVOS"};
// The bare noun without a marker: a number beside it has to be drawn or joined on by the caller.
inline constexpr LocalizedText kStripWord{"files", "arquivos", "archivos"};
inline constexpr LocalizedText kStripHint{"Drag more or click +", "Arraste mais ou clique +",
                                          "Arrastra más o haz clic +"};
inline constexpr LocalizedText kAddTile{"Add", "Adicionar", "Añadir"};
inline constexpr LocalizedText kDetailsLabel{"WALLPAPER DETAILS", "DETALHES DOS WALLPAPERS",
                                             "DETALLES DEL FONDO DE PANTALLA"};
inline constexpr LocalizedText kTitleHint{"Wallpaper title", "Título do wallpaper", "Título del fondo de pantalla"};
inline constexpr LocalizedText kTagsLabel{"TAGS", "TAGS", "ETIQUETAS"};
inline constexpr LocalizedText kCollectionsLabel{"COLLECTIONS", "COLEÇÕES", "COLECCIONES"};
inline constexpr LocalizedText kTagsNone{"Select tags...", "Selecionar tags...", "Seleccionar etiquetas..."};
// Takes the number of chosen entries, so 3 gives "3 tags selected"; kTagsNone has no marker and
// takes no arg().
inline constexpr LocalizedText kTagsChosen{"%1 tags selected", "%1 tags selecionadas", "%1 etiquetas seleccionadas"};
inline constexpr LocalizedText kCollectionsNone{"Select collections...", "Selecionar coleções...",
                                                "Seleccionar colecciones..."};
inline constexpr LocalizedText kCollectionsChosen{"%1 collections selected", "%1 coleções selecionadas",
                                                  "%1 colecciones seleccionadas"};
inline constexpr LocalizedText kUnknownError{"Erro desconhecido", "Erro desconhecido", "Erro desconhecido"};
// Both markers are needed in each language. arg() fills the lowest number first, so arg(2).arg(5)
// gives "Sending 2 of 5..."; swapping the calls swaps the meaning.
inline constexpr LocalizedText kSendingStatus{"Sending %1 of %2...", "Enviando %1 de %2...", "Enviando %1 de %2..."};
// The counts below come in pairs because noun and adjective change with the number. The form for
// one has its "1" written in and no marker, so it must be used without arg(), which would warn
// about a missing marker.
inline constexpr LocalizedText kReadyOne{"1 file ready", "1 arquivo pronto", "1 archivo listo"};
// For counts other than one: 4 gives "4 files ready".
inline constexpr LocalizedText kReadyMany{"%1 files ready", "%1 arquivos prontos", "%1 archivos listos"};
inline constexpr LocalizedText kSentOne{"1 sent", "1 enviado", "1 enviado"};
inline constexpr LocalizedText kSentMany{"%1 sent", "%1 enviados", "%1 enviados"};
inline constexpr LocalizedText kFailureOne{"1 failure", "1 falha", "1 fallo"};
inline constexpr LocalizedText kFailureMany{"%1 failures", "%1 falhas", "%1 fallos"};
inline constexpr LocalizedText kRemoveAfterUpload{"Remove after upload", "Remover após envio",
                                                  "Eliminar después de enviar"};
inline constexpr LocalizedText kClear{"Clear", "Limpar", "Limpiar"};
inline constexpr LocalizedText kSendAll{"Send All", "Enviar Todos", "Enviar Todos"};
inline constexpr LocalizedText kSending{"Sending...", "Enviando...", "Enviando..."};

// Pickers.
inline constexpr LocalizedText kCollectionPickerTitle{"Select Collections", "Selecionar Coleções",
                                                      "Seleccionar Colecciones"};
inline constexpr LocalizedText kCreateLabel{"Criar nova coleção", "Criar nova coleção", "Criar nova coleção"};
inline constexpr LocalizedText kNameHint{"Nome da nova coleção...", "Nome da nova coleção...",
                                         "Nome da nova coleção..."};
inline constexpr LocalizedText kCollectionSearchHint{"Search collections...", "Pesquisar coleções...",
                                                     "Buscar colecciones..."};
inline constexpr LocalizedText kNoResults{"No results found.", "Nenhum resultado encontrado.", "Sin resultados."};
inline constexpr LocalizedText kTagPickerTitle{"Select Tags", "Selecionar Tags", "Seleccionar Etiquetas"};
inline constexpr LocalizedText kTagSearchHint{"Search tags...", "Pesquisar tags...", "Buscar etiquetas..."};
inline constexpr LocalizedText kCancel{"Cancel", "Cancelar", "Cancelar"};
// PickerDialog measures this text in the current language to set the least width of its button, so
// a longer translation widens the button.
inline constexpr LocalizedText kApply{"Apply Selection", "Aplicar Seleção", "Aplicar Selección"};
inline constexpr LocalizedText kCreated{"Coleção criada com sucesso!", "Coleção criada com sucesso!",
                                        "Coleção criada com sucesso!"};
inline constexpr LocalizedText kNothingReturned{"Erro ao criar coleção (sem retorno).",
                                                "Erro ao criar coleção (sem retorno).",
                                                "Erro ao criar coleção (sem retorno)."};
// %1 takes the reason of the failure. It should be the last arg() on the string, since a later one
// would also replace a marker that happens to stand inside the reason.
inline constexpr LocalizedText kCreateFailed{"Erro ao criar coleção: %1", "Erro ao criar coleção: %1",
                                             "Erro ao criar coleção: %1"};

} // namespace app::catalogue::creator_texts
