#pragma once

#include "kit/core/observable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace app::kit {
class Spinner;
}

namespace app::catalogue {

// The text of a search field, shared with the page that wants to read or set it.
class SearchTextController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const QString& text() const { return m_text; }
    void setText(const QString& text);
    void clear() { setText(QString()); }

signals:
    void changed();

private:
    QString m_text;
};

// The search input of the page headers: a 40-pixel pill with a search glyph (a small spinner while `loading`), the
// one-line input with the hint, and a clear glyph while there is text. Every edit reports the text; the clear glyph
// empties the text and reports "". It uses the page's controller when given one (never deleting it), else its own.
// A page's controller may go before the field (a sibling deleted first): the field then keeps its own text.
class SearchField : public QWidget {
    Q_OBJECT
public:
    SearchField(const QString& hint, std::function<void(const QString&)> onChanged,
                SearchTextController* controller = nullptr, const kit::Observable<bool>* loading = nullptr,
                QWidget* parent = nullptr);
    ~SearchField() override;

    void setHint(const QString& hint);
    // The width of a page header's field: `width` wherever the header has room for it; in a window too narrow for
    // the title beside it, it gives way down to kMinHeaderWidth rather than pushing the header past the page.
    static constexpr int kMinHeaderWidth = 160;
    void setHeaderWidth(int width);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] SearchTextController* controller() const { return m_controller; }
    [[nodiscard]] bool ownsController() const { return m_ownsController; }
    [[nodiscard]] bool hasText() const { return m_hasText; }
    [[nodiscard]] QLineEdit* input() const { return m_input; }
    [[nodiscard]] QWidget* clearButton() const { return m_clear; }
    [[nodiscard]] bool showsSpinner() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onControllerChanged();
    void updateLeading();
    void applyStyle();

    std::function<void(const QString&)> m_onChanged;
    QPointer<SearchTextController> m_controller;
    bool m_ownsController = false;
    bool m_hasText = false;
    const kit::Observable<bool>* m_loading = nullptr;
    kit::Observable<bool> m_noLoading{false};
    QLineEdit* m_input = nullptr;
    QWidget* m_searchGlyph = nullptr;
    kit::Spinner* m_spinner = nullptr;
    QWidget* m_clear = nullptr;
};

} // namespace app::catalogue
