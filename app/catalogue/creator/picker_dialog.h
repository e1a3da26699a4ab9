#pragma once

#include "catalogue/creator/creator_page_controller.h"
#include "kit/core/observable.h"
#include "kit/widgets/overlay_host.h"
#include "services/settings/app_localizations.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace app::frame {
class CheckMark;
}

namespace app::kit {
class SmoothScrollArea;
class TextLabel;
} // namespace app::kit

namespace app::catalogue {

// One row of a picker's list: a check box and the name in grey; a click on the row or the box toggles it.
class PickerCheckRow : public QWidget {
    Q_OBJECT
public:
    PickerCheckRow(QString id, const QString& name, bool checked, std::function<void(const QString&)> onToggle,
                   QWidget* parent = nullptr);

    [[nodiscard]] const QString& id() const { return m_id; }
    [[nodiscard]] QString name() const;
    [[nodiscard]] bool isChecked() const;
    void setChecked(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_id;
    frame::CheckMark* m_check = nullptr;
    kit::TextLabel* m_name = nullptr;
    std::function<void(const QString&)> m_onToggle;
};

// The list area of the pickers: a box 250 high (dark, thin border, radius 8) with a scrolling column of rows, or
// one centred element instead (a ring, a notice).
class PickerList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 250;

    explicit PickerList(QWidget* parent = nullptr);

    // Replaces the rows (the scroll offset stays where the new content allows).
    void setRows(const QList<QWidget*>& rows);
    // Shows `centred` instead of the rows (null: an empty box).
    void setCentred(QWidget* centred);
    [[nodiscard]] QList<QWidget*> rows() const { return m_rows; }
    [[nodiscard]] QWidget* centred() const { return m_centred; }
    [[nodiscard]] kit::SmoothScrollArea* scroll() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clearRows();

    QStackedLayout* m_stack = nullptr;
    kit::SmoothScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_centreHolder = nullptr;
    QVBoxLayout* m_centreLayout = nullptr;
    QList<QWidget*> m_rows;
    QWidget* m_centred = nullptr;
};

// The common frame of the collection and tag pickers: 400 wide, dark, radius 12, margin 24; the bold title, the
// picker's content, then "Cancel" and "Apply Selection" at the bottom right. The dialog edits a copy of the
// item's selection and writes it only on Apply. It is bound to the queue item at the position it was opened for:
// Apply writes to that item wherever it is now, and writes nothing when it has left the queue.
class PickerDialog : public kit::OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    PickerDialog(CreatorPageController& controller, int position, QStringList initialSelection,
                 QWidget* parent = nullptr);

    [[nodiscard]] const kit::Observable<QStringList>& selection() const { return m_selection; }
    // Adds the id when absent, removes it when present (a new list each time).
    void toggle(const QString& id);
    // Writes the selection into the item's holder and the item, then closes.
    void apply();
    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QPushButton* applyButton() const { return m_apply; }

protected:
    // The body between the title and the buttons.
    [[nodiscard]] QVBoxLayout* body() const { return m_body; }
    // Valid while the dialog is open (it is dismissed when the controller goes).
    [[nodiscard]] CreatorPageController& controller() const { return *m_controller; }
    [[nodiscard]] bool hasController() const { return !m_controller.isNull(); }
    // Where Apply writes: the holder of the item's current position, and the item.
    virtual void write(int position, const QStringList& selection) = 0;
    virtual void retranslate();
    [[nodiscard]] virtual services::LocalizedText titleText() const = 0;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<CreatorPageController> m_controller;
    std::weak_ptr<UploadItem> m_item;
    kit::Observable<QStringList> m_selection;
    kit::TextLabel* m_title = nullptr;
    QVBoxLayout* m_body = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
};

} // namespace app::catalogue
