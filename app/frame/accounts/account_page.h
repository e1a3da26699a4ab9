#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace app::kit {
class TextLabel;
} // namespace app::kit

namespace app::frame {

class AccountButton;
class PageHeader;

// One counter of the account page: how to read it and how to hear of its changes (`subscribe` connects the given
// callback, for the receiver's life, to every change of the list it counts).
struct AccountCounter {
    std::function<int()> count;
    std::function<void(QObject* receiver, std::function<void()> changed)> subscribe;
};

// The lists the account page counts. They live in the catalogue and the library (which the frame does not link);
// the shell's page table hands them over.
struct AccountCounters {
    AccountCounter favorites;
    AccountCounter installed;
};

// The signed-in user's profile: the avatar, the name (renamed inline) and the e-mail.
class ProfileCard : public QWidget {
    Q_OBJECT
public:
    explicit ProfileCard(QWidget* parent = nullptr);

    // The first character of the name in upper case (a whole code point), "?" for an empty name.
    [[nodiscard]] static QString initialOf(const QString& name);

    [[nodiscard]] kit::TextLabel* avatarLabel() const { return m_avatar; }
    [[nodiscard]] kit::TextLabel* nameLabel() const { return m_name; }
    [[nodiscard]] kit::TextLabel* emailLabel() const { return m_email; }
    [[nodiscard]] QLineEdit* editor() const { return m_editor; }
    [[nodiscard]] QToolButton* saveButton() const { return m_save; }
    [[nodiscard]] AccountButton* editButton() const { return m_edit; }

    // Follows AuthService.currentUser and the editing flag.
    void refresh(bool editing);
    void setEditLabel(const QString& text);

signals:
    void editRequested();
    void saveRequested();

private:
    QWidget* m_content;
    kit::TextLabel* m_avatar;
    kit::TextLabel* m_name;
    QWidget* m_editorRow;
    QLineEdit* m_editor;
    QToolButton* m_save;
    kit::TextLabel* m_email;
    AccountButton* m_edit;
};

// An icon, a label and a number on a card.
class StatCard : public QWidget {
    Q_OBJECT
public:
    StatCard(const QString& glyph, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setValue(int value);
    [[nodiscard]] kit::TextLabel* valueLabel() const { return m_value; }
    [[nodiscard]] kit::TextLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::TextLabel* m_label;
    kit::TextLabel* m_value;
};

// Page 7 of the shell, "My Account": the profile with its inline rename, the counts of favourites and library
// wallpapers, and signing out.
class AccountPage : public QWidget {
    Q_OBJECT
public:
    explicit AccountPage(QWidget* parent = nullptr);
    explicit AccountPage(AccountCounters counters, QWidget* parent = nullptr);
    ~AccountPage() override;

    [[nodiscard]] bool isEditing() const { return m_editing; }
    [[nodiscard]] ProfileCard* profile() const { return m_profile; }
    [[nodiscard]] StatCard* favoritesCard() const { return m_favorites; }
    [[nodiscard]] StatCard* installedCard() const { return m_installed; }
    [[nodiscard]] QToolButton* logOutButton() const { return m_logOut; }
    [[nodiscard]] PageHeader* header() const { return m_header; }
    // The counters stand side by side (more than 500 px inside the margins) or stacked.
    [[nodiscard]] bool countersSideBySide() const { return m_sideBySide; }

    void startEditing();
    QCoro::Task<> saveName();
    QCoro::Task<> logOut();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void refreshCounts();
    void layoutCounters();

    AccountCounters m_counters;
    bool m_editing = false;
    PageHeader* m_header = nullptr;
    QToolButton* m_logOut = nullptr;
    QWidget* m_column = nullptr;
    ProfileCard* m_profile = nullptr;
    QWidget* m_countersBox = nullptr;
    StatCard* m_favorites = nullptr;
    StatCard* m_installed = nullptr;
    bool m_sideBySide = false;
};

} // namespace app::frame
