/*
 * Shows the signed-in user's profile with an inline rename, two counters and a log-out button. The
 * page holds the editing flag; the profile card only displays what refresh() gives it and signals
 * what the user asked for. Enter, the save button and a press outside the editor all end in
 * saveName(), which closes the editor before it waits for the service. The counters are read
 * through callbacks supplied by the creator of the page, and their change notices lead back to
 * refreshCounts(). An event filter on the application, installed for the page's lifetime, detects
 * the outside press.
 */
#include "frame/accounts/account_page.h"

#include "kit/core/liveness.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/widgets/text_label.h"
#include "services/accounts/auth_service.h"
#include "ui/account_controls.h"
#include "ui/full_window_screen.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "ui/view_localizations.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace app::frame {

namespace {
using services::LocalizedText;

// Texts are given in English, Portuguese and Spanish, in that order.
constexpr LocalizedText kTitle{"My Account", "Minha Conta", "Mi Cuenta"};
constexpr LocalizedText kSubtitle{"Manage your profile and preferences.", "Gerencie seu perfil e preferências.",
                                  "Administre su perfil y preferencias."};
constexpr LocalizedText kLogOut{"Log Out", "Sair", "Cerrar Sesión"};
constexpr LocalizedText kEditProfile{"Edit Profile", "Editar Perfil", "Editar Perfil"};
constexpr LocalizedText kFavorites{"Total Favorites", "Total de Favoritos", "Total de Favoritos"};
constexpr LocalizedText kInstalled{"Wallpapers Applied", "Wallpapers Aplicados", "Fondos de Pantalla Aplicados"};

constexpr int kColumnMaxWidth = 860;
constexpr int kMargin = 40;
constexpr int kSideBySideAbove = 500;

QString iconButtonStyle()
{
    const QColor secondary = kit::theme().color(kit::ColorToken::TextSecondary);
    const QColor hover = kit::palette::withOpacity(kit::palette::kWhite, 0.08);
    // The 20 px radius is half of the 40 px button, which makes the hover fill a circle. The hover
    // colour needs the #AARRGGBB form to keep its 8% opacity.
    return QStringLiteral("QToolButton { border: none; border-radius: 20px; background: transparent; color: %1; }"
                          "QToolButton:hover { background: %2; }")
        .arg(secondary.name(), hover.name(QColor::HexArgb));
}

// One line, cut with an ellipsis when it is wider than the label (text() keeps the whole text).
class ElidedLabel : public kit::TextLabel {
public:
    using kit::TextLabel::TextLabel;

    // A minimum width of zero lets the layout make the label narrower than its text; otherwise a
    // long name would widen the whole column.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, kit::TextLabel::minimumSizeHint().height()}; }

protected:
    // The text is shortened at each paint for the width of that moment, so resizing needs no extra
    // work. The base class's painting is replaced, not extended.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect box = contentsRect();
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }
};

// The 120 px circle behind the initial.
class Avatar : public kit::TextLabel {
public:
    explicit Avatar(QWidget* parent) : kit::TextLabel(kit::TextStyle{48, 700, 0.0, kit::ColorToken::OnAccent}, parent)
    {
        setObjectName(QStringLiteral("ProfileAvatar"));
        setFixedSize(120, 120);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::theme().color(kit::ColorToken::Accent));
        painter.drawEllipse(QRectF(rect()));
        // Only one painter may be active on a widget at a time, so this one ends before the base
        // class draws the letter over the circle.
        painter.end();
        kit::TextLabel::paintEvent(event);
    }
};
} // namespace

// --- ProfileCard ---

QString ProfileCard::initialOf(const QString& name)
{
    if (name.isEmpty()) {
        return QStringLiteral("?");
    }
    // One whole code point (a surrogate pair stays together), upper-cased by its own rules.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    // Upper-casing may lengthen the result: "ana" gives "A", but a name starting with "ß" gives
    // "SS". A lone high surrogate is taken as a single unit, so left() never asks for more than
    // the name holds.
    return name.left(length).toUpper();
}

ProfileCard::ProfileCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProfileCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything sits in an inner widget, so refresh() can hide the contents when nobody is signed
    // in while the card itself stays in the page's layout.
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(32);
    m_avatar = new Avatar(m_content);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout();
    column->setSpacing(8);
    m_name = new ElidedLabel(kit::TextStyle{28, 700, -0.5, kit::ColorToken::TextPrimary}, m_content);
    m_name->setObjectName(QStringLiteral("ProfileName"));
    // The name's own width is ignored, so it takes the width of the column and is elided there.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_name);
    m_editorRow = new QWidget(m_content);
    auto* editorRow = new QHBoxLayout(m_editorRow);
    editorRow->setContentsMargins(0, 0, 0, 0);
    editorRow->setSpacing(8);
    m_editor = new QLineEdit(m_editorRow);
    m_editor->setObjectName(QStringLiteral("ProfileNameEditor"));
    editorRow->addWidget(m_editor, 1);
    m_save = new QToolButton(m_editorRow);
    m_save->setObjectName(QStringLiteral("ProfileSaveButton"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setFixedSize(48, 48);
    m_save->setFont(kit::iconFont(22));
    m_save->setText(kit::materialIcon(QStringLiteral("check")));
    m_save->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; background: %1; color: %2; }")
                              .arg(kit::theme().color(kit::ColorToken::Accent).name(),
                                   kit::theme().color(kit::ColorToken::OnAccent).name()));
    editorRow->addWidget(m_save);
    m_editorRow->hide();
    column->addWidget(m_editorRow);
    m_email = new kit::TextLabel(kit::TextStyle{15, 400, 0.0, kit::ColorToken::TextSecondary}, m_content);
    m_email->setObjectName(QStringLiteral("ProfileEmail"));
    column->addWidget(m_email);
    column->addSpacing(8);
    m_edit = new AccountButton(QString(),
                               {.kind = AccountButton::Kind::Dark,
                                .height = 40,
                                .label = kit::TextStyle{13, 600, 0.3, kit::ColorToken::TextPrimary}},
                               m_content);
    m_edit->setObjectName(QStringLiteral("EditProfileButton"));
    column->addWidget(m_edit, 0, Qt::AlignLeft);
    row->addLayout(column, 1);

    connect(m_edit, &QAbstractButton::clicked, this, &ProfileCard::editRequested);
    // The button and the Enter key raise the same signal, so the page has one path for saving.
    connect(m_save, &QToolButton::clicked, this, &ProfileCard::saveRequested);
    connect(m_editor, &QLineEdit::returnPressed, this, &ProfileCard::saveRequested);
}

// Shows either the name with its edit button or the editor row, never both. The editor's text is
// left alone, so a change of user data during a rename does not overwrite what is being typed.
void ProfileCard::refresh(bool editing)
{
    const auto& user = services::AuthService::instance().currentUser();
    // Without a user the contents are hidden and the labels keep their earlier texts until the
    // next refresh with a user.
    m_content->setVisible(user.has_value());
    if (!user) {
        return;
    }
    m_avatar->setText(initialOf(user->name));
    m_name->setText(user->name);
    m_name->setVisible(!editing);
    m_editorRow->setVisible(editing);
    m_email->setText(user->email);
    m_edit->setVisible(!editing);
}

void ProfileCard::setEditLabel(const QString& text)
{
    m_edit->setText(text);
}

// --- StatCard ---

StatCard::StatCard(const QString& glyph, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    auto* icon = new kit::TextLabel(kit::TextStyle{14, 400, 0.0, kit::ColorToken::Accent}, this);
    // The icon font replaces the font of the text style, which is passed here for its accent
    // colour.
    icon->setFont(kit::iconFont(24));
    icon->setText(kit::materialIcon(glyph));
    icon->setFixedSize(28, 28);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(6);
    m_label = new kit::TextLabel(kit::TextStyle{13, 500, 0.0, kit::ColorToken::TextSecondary}, this);
    column->addWidget(m_label);
    m_value =
        new kit::TextLabel(QStringLiteral("0"), kit::TextStyle{32, 700, -0.5, kit::ColorToken::TextPrimary}, this);
    m_value->setObjectName(QStringLiteral("StatValue"));
    column->addWidget(m_value);
    row->addLayout(column, 1);
}

void StatCard::setLabel(const QString& label)
{
    m_label->setText(label);
}

void StatCard::setValue(int value)
{
    m_value->setText(QString::number(value));
}

void StatCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1.0));
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// --- AccountPage ---

AccountPage::AccountPage(QWidget* parent) : AccountPage(AccountCounters{}, parent)
{ }

// Either callback of a counter may be empty: without `count` the card shows 0, and without
// `subscribe` it is not updated after construction. The constructor that takes only a parent
// relies on this.
AccountPage::AccountPage(AccountCounters counters, QWidget* parent) : QWidget(parent), m_counters(std::move(counters))
{
    setObjectName(QStringLiteral("AccountPage"));
    m_logOut = new QToolButton();
    m_logOut->setObjectName(QStringLiteral("LogOutButton"));
    m_logOut->setCursor(Qt::PointingHandCursor);
    m_logOut->setFixedSize(40, 40);
    m_logOut->setFont(kit::iconFont(22));
    m_logOut->setText(kit::materialIcon(QStringLiteral("logout")));
    m_logOut->setStyleSheet(iconButtonStyle());
    // The header starts with empty texts; retranslate() fills them at the end of the constructor
    // and again after a language change.
    m_header = new PageHeader({.title = QString(), .subtitle = QString(), .trailing = m_logOut}, this);

    auto* content = new QWidget();
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(content);
    // When the page is wider than this limit, the layout centres the column: at 1000 px, 70 px
    // stay free on each side.
    m_column->setMaximumWidth(kColumnMaxWidth);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(kMargin, 24, kMargin, 40);
    column->setSpacing(40);
    m_profile = new ProfileCard(m_column);
    column->addWidget(m_profile);
    m_countersBox = new QWidget(m_column);
    // The grid attaches itself to the box, which owns it. layoutCounters() casts the box's layout
    // back to QGridLayout, so no other kind of layout may be set here. The cards are placed in it
    // by the first layoutCounters() call.
    new QGridLayout(m_countersBox);
    m_countersBox->layout()->setContentsMargins(0, 0, 0, 0);
    static_cast<QGridLayout*>(m_countersBox->layout())->setSpacing(24);
    m_favorites = new StatCard(QStringLiteral("favorite_border"), m_countersBox);
    m_favorites->setObjectName(QStringLiteral("FavoritesStat"));
    m_installed = new StatCard(QStringLiteral("wallpaper"), m_countersBox);
    m_installed->setObjectName(QStringLiteral("InstalledStat"));
    column->addWidget(m_countersBox);
    column->addStretch(1);
    centre->addWidget(m_column, 1);

    auto* body = new PageScrollBody(content, QMargins(0, 0, 0, 0), this);
    makeTransparent(body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(body, 1);

    if (const auto& user = services::AuthService::instance().currentUser()) {
        m_profile->editor()->setText(user->name);
    }
    // The returned task is dropped: a QCoro::Task starts running when it is called and goes on
    // without being awaited.
    connect(m_logOut, &QToolButton::clicked, this, [this] { logOut(); });
    connect(m_profile, &ProfileCard::editRequested, this, &AccountPage::startEditing);
    connect(m_profile, &ProfileCard::saveRequested, this, [this] { saveName(); });
    // Passing the current flag keeps an open editor open when the user data changes.
    connect(&services::AuthService::instance(), &services::AuthService::currentUserChanged, this,
            [this] { m_profile->refresh(m_editing); });
    for (AccountCounter* counter : {&m_counters.favorites, &m_counters.installed}) {
        if (counter->subscribe) {
            counter->subscribe(this, [this] { refreshCounts(); });
        }
    }
    // The filter goes on the application because a press that ends the rename can land anywhere in
    // the window, including on widgets outside this page.
    qApp->installEventFilter(this);
    // These calls use the child widgets created above, so they must stay at the end of the
    // constructor.
    retranslate();
    refreshCounts();
    m_profile->refresh(m_editing);
    layoutCounters();
}

AccountPage::~AccountPage()
{
    // Removed while the object is still a complete AccountPage, before its members and base class
    // are torn down.
    qApp->removeEventFilter(this);
}

void AccountPage::startEditing()
{
    m_editing = true;
    // The editor row is shown before the focus is set. The focus matters later too, as
    // eventFilter() saves on an outside press only while the editor has it.
    m_profile->refresh(m_editing);
    m_profile->editor()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> AccountPage::saveName()
{
    if (!m_editing) {
        co_return;
    }
    // Read and trimmed before the wait, so later typing cannot change the name that is sent.
    const QString name = m_profile->editor()->text().trimmed();
    // The editor closes at once, so a second trigger (Enter, then a click outside) sends nothing more.
    m_editing = false;
    m_profile->refresh(m_editing);
    // A name of spaces only trims to nothing: the editor closes, no request is sent and the card
    // shows the old name again.
    if (name.isEmpty()) {
        co_return;
    }
    // The page may be destroyed while the request runs. The guard is taken before the wait and
    // tested after it, and no member may be touched between the two.
    kit::LivenessGuard guard(this);
    auto task = services::AuthService::instance().updateProfile(name);
    co_await std::move(task);
    if (!guard) {
        co_return;
    }
    // The flag is read afresh, because the user may have opened the editor again during the wait.
    m_profile->refresh(m_editing);
}

// Nothing of the page is used after the wait, so unlike saveName() this takes no guard. The card
// follows the service's currentUserChanged signal instead.
QCoro::Task<> AccountPage::logOut()
{
    auto task = services::AuthService::instance().logout();
    co_await std::move(task);
}

void AccountPage::retranslate()
{
    const auto texts = viewLocalizations(this);
    m_header->setTitle(texts.text(kTitle));
    m_header->setSubtitle(texts.text(kSubtitle));
    m_logOut->setToolTip(texts.text(kLogOut));
    m_profile->setEditLabel(texts.text(kEditProfile));
    m_favorites->setLabel(texts.text(kFavorites));
    m_installed->setLabel(texts.text(kInstalled));
}

void AccountPage::refreshCounts()
{
    // Calling an empty std::function throws, hence the test before each call.
    m_favorites->setValue(m_counters.favorites.count ? m_counters.favorites.count() : 0);
    m_installed->setValue(m_counters.installed.count ? m_counters.installed.count() : 0);
}

void AccountPage::layoutCounters()
{
    // The width available to the cards: a page of 1200 px counts as 860, less two margins of 40,
    // which gives 780 and puts them side by side. At 580 px exactly 500 is left, which still
    // stacks them; 581 is the first width that does not.
    const int inner = std::min(width(), kColumnMaxWidth) - 2 * kMargin;
    const bool side = inner > kSideBySideAbove;
    auto* grid = static_cast<QGridLayout*>(m_countersBox->layout());
    // The count test matters on the first call: m_sideBySide starts as false, so a narrow page
    // would otherwise return here with the grid still empty.
    if (side == m_sideBySide && grid->count() == 2) {
        return;
    }
    m_sideBySide = side;
    // Both cards are taken out before being placed again, so neither has two entries in the grid.
    // On the first call there is nothing to remove and these lines do nothing.
    grid->removeWidget(m_favorites);
    grid->removeWidget(m_installed);
    grid->addWidget(m_favorites, 0, 0);
    grid->addWidget(m_installed, side ? 0 : 1, side ? 1 : 0);
    grid->setColumnStretch(0, 1);
    // When stacked, the second column gets no stretch, so the first one takes the full width.
    grid->setColumnStretch(1, side ? 1 : 0);
}

void AccountPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void AccountPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCounters();
}

// While a rename is open, a press elsewhere in this window saves it. The press is not consumed
// here, so the widget under the pointer still receives it.
bool AccountPage::eventFilter(QObject* watched, QEvent* event)
{
    if (m_editing && event->type() == QEvent::MouseButtonPress) {
        // A real press reaches the window first; by the time the widget under it sees the press, a focusable
        // ancestor (the scroll body) has already taken the focus from the editor. So the window's press decides.
        auto* mouse = static_cast<QMouseEvent*>(event);
        QWidget* target = nullptr;
        if (auto* handle = qobject_cast<QWindow*>(watched)) {
            // Presses on other windows, such as a separate dialog, leave target null and so do not
            // end the rename.
            if (handle == this->window()->windowHandle()) {
                target = this->window()->childAt(this->window()->mapFromGlobal(mouse->globalPosition().toPoint()));
            }
        } else if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == window()) {
            target = widget;
        }
        // The save button counts as inside because its own click saves. Saving on the press
        // already would hide the button before its release arrived.
        QLineEdit* editor = m_profile->editor();
        const bool inside =
            target && (target == editor || editor->isAncestorOf(target) || target == m_profile->saveButton());
        if (target && !inside && editor->hasFocus()) {
            // saveName() clears m_editing before its first wait, so when the same press comes by
            // again on its way to a widget, the outer test fails and nothing is saved twice.
            saveName();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app::frame
