#pragma once

#include "kit/widgets/animation.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace app::kit {
class TextLabel;
}

namespace app::frame {

class UpdateActionButton;

// What UpdateService knows about a newer version: the state icon, the running and newest version, the release
// notes and one button that opens the download page or checks again. Used as the root's update gate (with
// onContinue, shown as "Continue with current version" while an update is available) and as a shell page
// (without). The content is rebuilt on every change of the service and on a language change.
class UpdatePage : public QWidget {
    Q_OBJECT
public:
    explicit UpdatePage(std::function<void()> onContinue = {}, QWidget* parent = nullptr);
    explicit UpdatePage(QWidget* parent) : UpdatePage(std::function<void()>{}, parent) { }

    static constexpr int kMaxContentWidth = 480;

    // The widgets of the current content (rebuilt; do not keep them across changes).
    [[nodiscard]] QWidget* stateIcon() const { return m_icon; }
    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] QWidget* versionLabel() const { return m_version; }
    [[nodiscard]] QWidget* notesBox() const { return m_notes; }
    [[nodiscard]] UpdateActionButton* mainButton() const { return m_button; }
    [[nodiscard]] QAbstractButton* continueButton() const { return m_continue; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitColumn();

    std::function<void()> m_onContinue;
    QWidget* m_contentHost = nullptr;
    QPointer<QWidget> m_column;
    QWidget* m_icon = nullptr;
    kit::TextLabel* m_title = nullptr;
    QWidget* m_version = nullptr;
    QWidget* m_notes = nullptr;
    UpdateActionButton* m_button = nullptr;
    QAbstractButton* m_continue = nullptr;
};

// The page's main button: 52 px high, 12 px corners, accent with black text, a dark box with grey text when
// disabled; a leading 18 px glyph, or a spinning ring while busy.
class UpdateActionButton : public QAbstractButton {
    Q_OBJECT
public:
    UpdateActionButton(QString glyphName, const QString& text, bool busy, QWidget* parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString glyphName() const { return m_glyphName; }
    [[nodiscard]] QSize sizeHint() const override { return {400, 52}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_glyphName;
    bool m_busy;
    kit::Animation m_spin;
};

} // namespace app::frame
