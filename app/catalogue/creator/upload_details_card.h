#pragma once

#include "catalogue/creator/creator_page_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace app::kit {
class ProgressRing;
class TextLabel;
} // namespace app::kit

namespace app::catalogue {

class UploadThumbnail;

// A labelled box that opens a picker: the small upper-case label over a rounded box with a leading glyph, one
// line of text cut with an ellipsis and a chevron. A locked field has a lighter fill and ignores clicks.
class SelectionField : public QWidget {
    Q_OBJECT
public:
    SelectionField(const QString& glyph, std::function<void()> onTap, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // `active`: white text (a selection on an unlocked item), else grey.
    void setText(const QString& text, bool active);
    void setLocked(bool locked);
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] bool isLocked() const { return m_locked; }
    [[nodiscard]] QWidget* box() const { return m_box; }

private:
    friend class SelectionBox;
    kit::TextLabel* m_label = nullptr;
    QWidget* m_box = nullptr;
    QString m_glyph;
    QString m_text;
    bool m_active = false;
    bool m_locked = false;
    std::function<void()> m_onTap;
};

// The status of one upload at the right of its card: nothing while pending, a white ring while uploading, a green
// mark after success, a red mark after an error with the error text as its tool tip.
class UploadStatusIcon : public QWidget {
    Q_OBJECT
public:
    explicit UploadStatusIcon(QWidget* parent = nullptr);

    void setItem(const UploadItem& item);
    [[nodiscard]] services::UploadItemStatus status() const { return m_status; }
    [[nodiscard]] bool showsRing() const;
    // The tool tip's text as shown (empty unless failed).
    [[nodiscard]] QString toolTipText() const { return m_toolTipText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyToolTip();

    services::UploadItemStatus m_status = services::UploadItemStatus::pending;
    std::optional<QString> m_error;
    QString m_toolTipText;
    kit::ProgressRing* m_ring = nullptr;
};

// The details of one queued file: its picture, the title field, the TAGS and COLLECTIONS fields that open the
// pickers, the status icon and, while pending, a remove icon. The border shows the status. The card is bound to
// its item, not to a position: it finds the item's position when it acts.
class UploadDetailsCard : public QWidget {
    Q_OBJECT
public:
    UploadDetailsCard(CreatorPageController& controller, CreatorPageController::Item item, QWidget* parent = nullptr);

    // Re-reads the item (status, still, selections).
    void refresh();
    [[nodiscard]] const CreatorPageController::Item& item() const { return m_item; }
    [[nodiscard]] bool isLocked() const;
    [[nodiscard]] QLineEdit* titleField() const { return m_title; }
    [[nodiscard]] SelectionField* tagsField() const { return m_tags; }
    [[nodiscard]] SelectionField* collectionsField() const { return m_collections; }
    [[nodiscard]] UploadStatusIcon* statusIcon() const { return m_status; }
    [[nodiscard]] QWidget* removeIcon() const { return m_remove; }
    [[nodiscard]] UploadThumbnail* thumbnail() const { return m_thumbnail; }
    [[nodiscard]] QColor borderColor() const;
    // The item's place in the queue now, -1 when it left.
    [[nodiscard]] int position() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void openTags();
    void openCollections();
    void remove();

    CreatorPageController& m_controller;
    CreatorPageController::Item m_item;
    QPointer<kit::Observable<QString>> m_editor;
    QPointer<kit::Observable<QStringList>> m_tagSelection;
    QPointer<kit::Observable<QStringList>> m_collectionSelection;
    UploadThumbnail* m_thumbnail = nullptr;
    QLineEdit* m_title = nullptr;
    SelectionField* m_tags = nullptr;
    SelectionField* m_collections = nullptr;
    UploadStatusIcon* m_status = nullptr;
    QWidget* m_remove = nullptr;
};

} // namespace app::catalogue
