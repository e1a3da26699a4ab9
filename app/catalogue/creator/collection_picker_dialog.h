#pragma once

#include "catalogue/creator/picker_dialog.h"

#include <QCoroTask>

class QLineEdit;

namespace app::kit {
class ProgressRing;
}

namespace app::catalogue {

class SearchField;

// Chooses the collections of one queued file, and creates a new collection on the spot: the name field with the
// accent "+" button (a ring while creating), a divider, the search field, and the list of the controller's
// collections filtered by title ("No results found." when none matches). The controller's list is loaded once
// the dialog is on screen. A created collection is ticked and both fields are cleared; the outcome shows in a
// snack bar (4 s): "Coleção criada com sucesso!" on green, or a red "Erro ao criar coleção..." text.
class CollectionPickerDialog : public PickerDialog {
    Q_OBJECT
public:
    CollectionPickerDialog(CreatorPageController& controller, int position, QStringList initialSelection,
                           QWidget* parent = nullptr);

    // Shows the dialog over `context`'s window; nobody waits for it.
    static CollectionPickerDialog* open(QWidget* context, CreatorPageController& controller, int position,
                                        QStringList initialSelection);

    // Creates a collection from the trimmed name and ticks it; nothing for a blank name or while one is created.
    QCoro::Task<> createFromName(QString name);

    [[nodiscard]] const kit::Observable<QString>& searchQuery() const { return m_searchQuery; }
    [[nodiscard]] const kit::Observable<bool>& creating() const { return m_creating; }
    [[nodiscard]] QLineEdit* nameField() const { return m_name; }
    [[nodiscard]] QWidget* createButton() const { return m_create; }
    [[nodiscard]] SearchField* searchField() const { return m_search; }
    [[nodiscard]] PickerList* list() const { return m_list; }
    [[nodiscard]] kit::TextLabel* createLabel() const { return m_createLabel; }

protected:
    void write(int position, const QStringList& selection) override;
    void retranslate() override;
    [[nodiscard]] services::LocalizedText titleText() const override;

private:
    void rebuildList();
    void applyCreating();
    void showSnack(const QString& text, const QColor& background);

    kit::Observable<QString> m_searchQuery;
    kit::Observable<bool> m_creating{false};
    kit::TextLabel* m_createLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QWidget* m_create = nullptr;
    SearchField* m_search = nullptr;
    PickerList* m_list = nullptr;
    kit::TextLabel* m_noResults = nullptr;
};

} // namespace app::catalogue
