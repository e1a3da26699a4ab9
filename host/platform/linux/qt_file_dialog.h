#pragma once

#include "engine/api/plugins/file_dialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace host::platform::linux_desktop {

// The file-open dialog over Qt: the platform's dialog when the platform has one, Qt's own otherwise; modal to
// the view's window and never blocking the event loop.
class QtFileDialog final : public engine::FileDialog {
public:
    explicit QtFileDialog(QWidget* view);
    ~QtFileDialog() override;

    void openFiles(Options options, std::function<void(std::vector<std::string> paths)> done) override;

    // The dialog's file-type list for these filters, e.g. "Images (*.jpg *.JPG *.png *.PNG)".
    [[nodiscard]] static QStringList nameFilters(const std::vector<Filter>& filters);

private:
    QPointer<QWidget> m_view;
    QPointer<QFileDialog> m_dialog;
    // Cleared first when this object goes, so no answer reaches the module during teardown.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace host::platform::linux_desktop
