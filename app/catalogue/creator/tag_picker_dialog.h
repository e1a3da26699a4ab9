#pragma once

#include "catalogue/creator/picker_dialog.h"

#include <QCoroTask>

#include <chrono>

namespace app::catalogue {

class SearchField;

// Chooses the tags of one queued file from the catalogue's tags: the search field (the server is asked 500 ms
// after the last change) and the list, loaded 20 at a time as it is scrolled to within 50 px of its end, with a
// small ring as the last row while more may come. Opening it resets the controller's list to the first page of
// all tags. A search still waiting when the dialog closes never reaches the server.
class TagPickerDialog : public PickerDialog {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSearchDebounce{500};
    static constexpr int kLoadMoreDistance = 50;

    TagPickerDialog(CreatorPageController& controller, int position, QStringList initialSelection,
                    QWidget* parent = nullptr);
    ~TagPickerDialog() override;

    static TagPickerDialog* open(QWidget* context, CreatorPageController& controller, int position,
                                 QStringList initialSelection);

    // Restarts the 500 ms wait; when it ends, the text as typed is the controller's new query.
    void onSearchChanged(const QString& text);
    [[nodiscard]] bool searchPending() const { return m_searchPending; }
    [[nodiscard]] SearchField* searchField() const { return m_search; }
    [[nodiscard]] PickerList* list() const { return m_list; }
    // The ring row at the end of the list, null when there is none.
    [[nodiscard]] QWidget* moreRow() const { return m_moreRow; }

protected:
    void write(int position, const QStringList& selection) override;
    void retranslate() override;
    [[nodiscard]] services::LocalizedText titleText() const override;

private:
    QCoro::Task<> debounce(QString text, quint64 generation);
    void rebuildList();
    void maybeLoadMore();

    SearchField* m_search = nullptr;
    PickerList* m_list = nullptr;
    QWidget* m_moreRow = nullptr;
    quint64 m_searchGeneration = 0;
    bool m_searchPending = false;
};

} // namespace app::catalogue
