#pragma once

#include "kit/widgets/animation.h"
#include "services/app/help_topic_model.h"

#include <QList>
#include <QWidget>

namespace app::services {
class HelpController;
} // namespace app::services

namespace app::kit {
class CrossFadeStack;
class TextLabel;
} // namespace app::kit

namespace app::frame {

class ContactOptionRow;

// The help page's box of contact options, one row per option of the page's help controller. The row whose option
// is being opened dims, shows rings and "Opening email client..." and takes no tap.
class ContactOptionList : public QWidget {
    Q_OBJECT
public:
    explicit ContactOptionList(services::HelpController& controller, QWidget* parent = nullptr);

    // Reads the options again (language, signed-in state).
    void reload();
    [[nodiscard]] QList<ContactOptionRow*> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followOpening();

    services::HelpController& m_controller;
    QList<ContactOptionRow*> m_rows;
};

// One contact option.
class ContactOptionRow : public QWidget {
    Q_OBJECT
public:
    ContactOptionRow(const services::HelpTopicModel& option, bool first, bool last, const QString& openingText,
                     QWidget* parent = nullptr);

    void setOpening(bool opening);
    [[nodiscard]] bool isOpening() const { return m_opening; }
    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] kit::TextLabel* descriptionLabel() const { return m_description; }
    [[nodiscard]] double drawnOpacity() const { return m_opacity.value(); }
    [[nodiscard]] QWidget* trailingShown() const;

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    services::HelpTopicModel m_option;
    QString m_openingText;
    bool m_first;
    bool m_last;
    bool m_opening = false;
    bool m_hover = false;
    QWidget* m_iconBox = nullptr;
    kit::TextLabel* m_title = nullptr;
    kit::TextLabel* m_description = nullptr;
    kit::CrossFadeStack* m_trailing = nullptr;
    QWidget* m_trailingIdle = nullptr;
    QWidget* m_trailingBusy = nullptr;
    kit::Animation m_opacity{1.0};
};

} // namespace app::frame
