#pragma once

#include "engine/api/plugins/file_drop.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace host::platform::linux_desktop {

// File drops onto the module's view: the view accepts drops, and its drag events that carry local files are
// turned into the facility's events. Widgets of the module that accept drops themselves get theirs first.
class ViewFileDrop final : public QObject, public engine::FileDrop {
public:
    explicit ViewFileDrop(QWidget* view);
    ~ViewFileDrop() override;

    ListenerId addListener(Handlers handlers) override;
    void removeListener(ListenerId id) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Call>
    void notify(Call call);

    QPointer<QWidget> m_view;
    std::vector<std::pair<ListenerId, Handlers>> m_listeners;
    ListenerId m_nextId = 1;
    bool m_dragging = false;
};

} // namespace host::platform::linux_desktop
