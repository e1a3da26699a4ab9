/*
 * Holds the wording that several account screens have in common, so that a label or an error reads
 * the same on each of them. The entries give English, Portuguese and Spanish in that order.
 */
#pragma once

#include "services/settings/app_localizations.h"

// Texts the sign-in, sign-up and forgot-password screens share.
namespace app::frame::account_texts {

using services::LocalizedText;

inline constexpr LocalizedText kEmailLabel{"Email Address", "Endereço de E-mail", "Dirección de Correo"};
inline constexpr LocalizedText kEmailError{"Enter a valid email address", "Insira um e-mail válido",
                                           "Ingrese un correo electrónico válido"};
inline constexpr LocalizedText kEmailHint{"name@example.com", "nome@exemplo.com", "nombre@ejemplo.com"};
inline constexpr LocalizedText kPasswordLabel{"Password", "Senha", "Contraseña"};
// The same in each language, so it is a plain string. The bullets are not Latin-1, so it has to be
// read with QString::fromUtf8().
inline constexpr char kPasswordHint[] = "••••••••";
inline constexpr LocalizedText kResendButton{"Resend email", "Reenviar e-mail", "Reenviar correo"};
inline constexpr LocalizedText kResendDone{"Verification email sent!", "E-mail de verificação reenviado!",
                                           "¡Correo de verificación enviado!"};

} // namespace app::frame::account_texts
