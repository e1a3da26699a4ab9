#pragma once

#include "kit/widgets/animation.h"

#include <QList>
#include <QWidget>

namespace app::kit {
class TextLabel;
} // namespace app::kit

namespace app::frame {

class AccountButton;
class LinkText;

// The wizard's progress: four equal segments (the accent up to the current step, dark grey after it, changing
// over 300 ms), the step's title and "Passo N de 4".
class StepProgressHeader : public QWidget {
    Q_OBJECT
public:
    explicit StepProgressHeader(QWidget* parent = nullptr);

    void setStep(int step, const QString& title);
    [[nodiscard]] QColor segmentColor(int index) const;
    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] kit::TextLabel* stepLabel() const { return m_stepLine; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<kit::Animation*> m_segments;
    kit::TextLabel* m_title;
    kit::TextLabel* m_stepLine;
};

// The three password rules, each with a tick and green text when it holds, else a neutral mark in grey.
class PasswordRuleList : public QWidget {
    Q_OBJECT
public:
    explicit PasswordRuleList(QWidget* parent = nullptr);

    void setRules(const QList<QPair<QString, bool>>& rules);
    [[nodiscard]] QList<kit::TextLabel*> ruleLabels() const { return m_texts; }
    [[nodiscard]] bool isMet(int index) const { return m_met.value(index); }

private:
    QList<kit::TextLabel*> m_glyphs;
    QList<kit::TextLabel*> m_texts;
    QList<bool> m_met;
};

// The review of the name and the e-mail, each with an "Edit" link.
class ReviewSummaryCard : public QWidget {
    Q_OBJECT
public:
    explicit ReviewSummaryCard(QWidget* parent = nullptr);

    void setTexts(const QString& nameLabel, const QString& emailLabel, const QString& edit);
    void setValues(const QString& name, const QString& email);
    [[nodiscard]] LinkText* editNameLink() const { return m_editName; }
    [[nodiscard]] LinkText* editEmailLink() const { return m_editEmail; }
    [[nodiscard]] kit::TextLabel* nameValue() const { return m_name; }
    [[nodiscard]] kit::TextLabel* emailValue() const { return m_email; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::TextLabel* m_nameLabel;
    kit::TextLabel* m_emailLabel;
    kit::TextLabel* m_name;
    kit::TextLabel* m_email;
    LinkText* m_editName;
    LinkText* m_editEmail;
};

// What replaces the wizard once the account waits for its confirmation: "Verify your email", "Back to Login" and
// "Resend email".
class VerifyEmailPanel : public QWidget {
    Q_OBJECT
public:
    explicit VerifyEmailPanel(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& text, const QString& back, const QString& resend);
    void setResending(bool resending);
    [[nodiscard]] AccountButton* backButton() const { return m_back; }
    [[nodiscard]] AccountButton* resendButton() const { return m_resend; }
    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::TextLabel* m_title;
    kit::TextLabel* m_text;
    AccountButton* m_back;
    AccountButton* m_resend;
};

} // namespace app::frame
