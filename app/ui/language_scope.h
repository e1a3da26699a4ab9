#pragma once

class QWidget;

namespace app::frame {

// Makes `root` the localisation scope of everything under it, following SettingsController: the scope is installed
// at once with the current language, and on every change of language it is installed again and every widget under
// `root` (root included) receives a QEvent::LanguageChange, after the new scope is in place. A widget re-reads its
// texts in changeEvent():
//
//   void MyPage::changeEvent(QEvent* event) {
//       if (event->type() == QEvent::LanguageChange) retranslate();   // AppLocalizations::of(this) is the new one
//       QWidget::changeEvent(event);
//   }
//
// The app root calls it once on its root widget.
void installLanguageScope(QWidget* root);

// Sends QEvent::LanguageChange to `root` and every widget under it.
void sendLanguageChange(QWidget* root);

} // namespace app::frame
